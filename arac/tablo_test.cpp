/*
 * Checks yerelZaman across time zones, a parsed result rendered line by line, the closing notes
 * about unlisted entries, and rejection of malformed results. SaatDilimi sets TZ for the life of
 * one object, then restores the earlier value or removes TZ if there was none, so no test leaks
 * its zone into the next.
 */
#include "tablo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace arac {
namespace {

// Sets TZ for one test and puts the old value back.
class SaatDilimi {
 public:
  explicit SaatDilimi(const char* tz) {
    if (const char* e = std::getenv("TZ")) eski_ = e;
    setenv("TZ", tz, 1);
    // tzset makes the C library reread TZ; without it localtime_r may keep using the old zone.
    tzset();
  }
  ~SaatDilimi() {
    if (eski_) setenv("TZ", eski_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> eski_;
};

// A POSIX TZ offset counts west as positive: XYZ-3 moves 22:13 UTC to 01:13 the next day, and
// XYZ+5 moves midnight back to 19:00 the day before.
TEST(Tablo, YerelZamanSaatDiliminiIzler) {
  struct {
    const char* tz;
    std::int64_t saniye;
    std::string_view beklenen;
  } durumlar[] = {
      {"UTC0", 0, "1970-01-01 00:00"},  {"UTC0", 1700000000, "2023-11-14 22:13"},
      {"UTC0", -1, "1969-12-31 23:59"}, {"XYZ-3", 1700000000, "2023-11-15 01:13"},
      {"XYZ+5", 0, "1969-12-31 19:00"},
  };
  for (const auto& d : durumlar) {
    SaatDilimi z(d.tz);
    EXPECT_EQ(yerelZaman(d.saniye), d.beklenen) << d.tz << " " << d.saniye;
  }
}

TEST(Tablo, SonucSatirlaraDoner) {
  SaatDilimi z("UTC0");
  auto l = listeCoz(R"({"kayitlar":[{"ad":"alt","tip":"klasor","boyut":0,"degisim":0},)"
                    R"({"ad":"b\u0001c","tip":"dosya","boyut":12345,"degisim":1700000000},)"
                    R"({"ad":"ç.txt","tip":"dosya","boyut":7,"degisim":60}],"toplam":3,"yol":"C:\\veri"})");
  ASSERT_TRUE(l) << l.sorun().metin;
  EXPECT_EQ(l->yol, "C:\\veri");
  EXPECT_EQ(tablo(*l),
            "d     0 1970-01-01 00:00 alt\n"
            "- 12345 2023-11-14 22:13 b?c\n"
            "-     7 1970-01-01 00:01 ç.txt\n"
            "toplam 3\n");
}

TEST(Tablo, EksikKayitlarIcinSatir) {
  Liste l;
  // Exactly maksListe entries with one more in the total picks the cut-off line; below the limit,
  // as with 1 of 3, the 2 missing are put down to entries that could not be read.
  l.kayitlar.assign(static_cast<std::size_t>(maksListe), ListeKaydi{"f", false, 1, 0});
  l.toplam = maksListe + 1;
  std::string t = tablo(l);
  EXPECT_TRUE(t.ends_with("toplam 2001\nliste 2000 kayitta kesildi: 1 kayit gosterilmedi\n"))
      << t.substr(t.size() - 80);

  Liste az{{{"a", false, 1, 0}}, 3, "C:\\"};
  EXPECT_TRUE(tablo(az).ends_with("toplam 3\n2 kayit okunamadigi icin gosterilmedi\n")) << tablo(az);

  Liste bos{{}, 0, "C:\\"};
  EXPECT_EQ(tablo(bos), "toplam 0\n");
}

TEST(Tablo, BozukSonucReddedilir) {
  // Each text lacks one requirement: an object root, kayitlar, toplam, an object record, an
  // integer size, degisim, or complete JSON.
  for (std::string_view metin : {
           R"([])",
           R"({"toplam":0,"yol":"C:\\"})",
           R"({"kayitlar":[],"yol":"C:\\"})",
           R"({"kayitlar":[1],"toplam":1,"yol":"C:\\"})",
           R"({"kayitlar":[{"ad":"a","tip":"dosya","boyut":"1","degisim":0}],"toplam":1,"yol":"C:\\"})",
           R"({"kayitlar":[{"ad":"a","tip":"dosya","boyut":1}],"toplam":1,"yol":"C:\\"})",
           R"({"kayitlar":)",
       }) {
    EXPECT_FALSE(listeCoz(metin)) << metin;
  }
}

}  // namespace
}  // namespace arac
