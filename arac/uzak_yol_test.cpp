/*
 * Table tests for the path helpers: uzakYol rewrites only text starting with '/', leaving drive,
 * UNC, relative and empty paths as they are. klasorVeAd splits at the last separator of either
 * kind, keeping that separator with the folder.
 */
#include "uzak_yol.h"

#include <gtest/gtest.h>

namespace arac {
namespace {

TEST(UzakYol, LinuxYoluZSurucusuneCevrilir) {
  struct {
    std::string_view girdi, beklenen;
  } durumlar[] = {
      {"/tmp/a b/c.txt", "Z:\\tmp\\a b\\c.txt"},
      {"/", "Z:\\"},
      {"/tmp/", "Z:\\tmp\\"},
      {"Z:\\tmp", "Z:\\tmp"},
      {"C:/Temp", "C:/Temp"},
      {"\\\\sunucu\\pay\\x", "\\\\sunucu\\pay\\x"},
      {"goreli/yol", "goreli/yol"},
      {"", ""},
  };
  for (const auto& d : durumlar) EXPECT_EQ(uzakYol(d.girdi), d.beklenen) << d.girdi;
}

TEST(UzakYol, KlasorVeAdAyrilir) {
  struct {
    std::string_view yol, klasor, ad;
  } durumlar[] = {
      {"Z:\\tmp\\a.txt", "Z:\\tmp\\", "a.txt"},
      {"Z:\\a.txt", "Z:\\", "a.txt"},
      {"C:/Temp/x.bin", "C:/Temp/", "x.bin"},
      {"C:\\a/b\\c", "C:\\a/b\\", "c"},
      {"\\\\?\\C:\\uzun\\ad", "\\\\?\\C:\\uzun\\", "ad"},
      {"adsiz", "", "adsiz"},
  };
  // A name with no separator gives an empty folder.
  for (const auto& d : durumlar) {
    auto [klasor, ad] = klasorVeAd(d.yol);
    EXPECT_EQ(klasor, d.klasor) << d.yol;
    EXPECT_EQ(ad, d.ad) << d.yol;
  }
}

}  // namespace
}  // namespace arac
