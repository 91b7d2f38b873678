#include "ilerleme.h"

#include <gtest/gtest.h>

namespace arac {
namespace {

TEST(Ilerleme, Boyutlar) {
  struct {
    std::int64_t bayt;
    std::string_view beklenen;
  } durumlar[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {1572864, "1.5 MiB"},
      {std::int64_t{5} << 30, "5.0 GiB"},
      {std::int64_t{3} << 40, "3.0 TiB"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(boyutMetni(d.bayt), d.beklenen) << d.bayt;
}

TEST(Ilerleme, Sureler) {
  struct {
    double saniye;
    std::string_view beklenen;
  } durumlar[] = {
      {0, "0:00"}, {7.4, "0:07"}, {754, "12:34"}, {3723, "1:02:03"}, {-1, "--:--"}, {1e12, "--:--"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(sureMetni(d.saniye), d.beklenen) << d.saniye;
}

TEST(Ilerleme, CubukYuzdeHizVeKalanSureyiGosterir) {
  // 1 MiB of 4 MiB in 2 s: 512 KiB/s, 3 MiB left, 6 s.
  std::string s = cubukMetni({1 << 20, 4 << 20, 0, 2.0}, 100);
  EXPECT_EQ(s, " 25% [##########..............................]  1.0 MiB / 4.0 MiB  512.0 KiB/s  kalan 0:06");
  // Resumed bytes do not count towards the rate: 1 MiB in 1 s on top of 2 MiB.
  EXPECT_EQ(cubukMetni({3 << 20, 4 << 20, 2 << 20, 1.0}, 60),
            " 75% [########...]  3.0 MiB / 4.0 MiB  1.0 MiB/s  kalan 0:01");
  // Too narrow for a useful bar: the numbers stay.
  EXPECT_EQ(cubukMetni({3 << 20, 4 << 20, 2 << 20, 1.0}, 50), " 75%   3.0 MiB / 4.0 MiB  1.0 MiB/s  kalan 0:01");
  // Done, and an empty file.
  EXPECT_TRUE(cubukMetni({10, 10, 0, 0.5}, 100).starts_with("100% [########################################]"));
  EXPECT_TRUE(cubukMetni({0, 0, 0, 0.0}, 100).starts_with("100% ["));
  // Nothing moved yet: time left unknown.
  EXPECT_TRUE(cubukMetni({0, 100, 0, 0.0}, 100).ends_with("kalan --:--"));
}

TEST(Ilerleme, CubukGenisligiAsmaz) {
  for (int genislik : {0, 5, 30, 60, 79, 120, 400}) {
    std::string s = cubukMetni({123456789, 987654321, 0, 3.5}, genislik);
    EXPECT_LE(static_cast<int>(s.size()), genislik) << genislik;
  }
}

TEST(Ilerleme, TerminalDegilkenHicbirSeyCizmez) {
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  {
    Ilerleme il(fd[1]);
    EXPECT_FALSE(il.etkin());
    il.guncelle(5, 10);
    il.guncelle(10, 10);
  }
  close(fd[1]);
  char c;
  EXPECT_EQ(read(fd[0], &c, 1), 0);
  close(fd[0]);
}

}  // namespace
}  // namespace arac
