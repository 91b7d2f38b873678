#include "yol.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace dosya {
namespace {

struct Durum {
  std::string_view girdi;
  std::string_view beklenen;
};

TEST(HacimAdi, Kurallar) {
  const Durum durumlar[] = {
      // A second character ':' makes a drive, whatever comes first.
      {"C:", "C:"},
      {R"(c:\x)", "c:"},
      {"C:x", "C:"},
      {R"(1:\x)", "1:"},
      {"::", "::"},
      {R"(\:x)", R"(\:)"},
      // No leading separator, or nothing at all: no volume.
      {"", ""},
      {":", ""},
      {"C", ""},
      {R"(x\y)", ""},
      {" :", " :"},
      {"x:y:z", "x:"},
      // \\.\UNC: server and share belong to the volume.
      {R"(\\.\UNC\srv\pay\x)", R"(\\.\UNC\srv\pay)"},
      {R"(\\.\UNC\srv\pay\)", R"(\\.\UNC\srv\pay)"},
      {R"(\\.\UNC\srv\pay)", R"(\\.\UNC\srv\pay)"},
      {R"(\\.\UNC\srv)", R"(\\.\UNC\srv)"},
      {R"(\\.\UNC\srv\)", R"(\\.\UNC\srv\)"},
      {R"(\\.\UNC\)", R"(\\.\UNC\)"},
      {R"(\\.\UNC)", R"(\\.\UNC)"},
      {R"(\\.\unc\srv\pay\x)", R"(\\.\unc\srv\pay)"},
      {R"(//./Unc/srv/pay/x)", R"(//./Unc/srv/pay)"},
      {R"(\/.\uNC/srv\pay/x)", R"(\/.\uNC/srv\pay)"},
      // UNC must be a whole component; otherwise it is an ordinary device.
      {R"(\\.\UNCX\y)", R"(\\.\UNCX)"},
      // \\.  \\?  \??: exactly three characters, or the prefix and one component.
      {R"(\\.)", R"(\\.)"},
      {R"(\\?)", R"(\\?)"},
      {R"(\??)", R"(\??)"},
      {R"(//.)", R"(//.)"},
      {R"(/??)", R"(/??)"},
      {R"(\\.\)", R"(\\.\)"},
      {R"(\\?\)", R"(\\?\)"},
      {R"(\??\)", R"(\??\)"},
      {R"(\\?\\x)", R"(\\?\)"},
      {R"(\\.\COM1)", R"(\\.\COM1)"},
      {R"(\\.\COM1\x)", R"(\\.\COM1)"},
      {R"(\\.\C:\x)", R"(\\.\C:)"},
      {R"(\\?\C:\x)", R"(\\?\C:)"},
      {R"(\\?\C:)", R"(\\?\C:)"},
      {R"(\??\C:\x)", R"(\??\C:)"},
      {R"(\??\C:)", R"(\??\C:)"},
      {R"(/\?/c:/x/y)", R"(/\?/c:)"},
      {R"(\??/C:\x)", R"(\??/C:)"},
      // Through \\? and \?? the volume stops at UNC; only \\.\UNC takes the share.
      {R"(\\?\UNC\srv\pay\x)", R"(\\?\UNC)"},
      {R"(\??\UNC\srv\pay)", R"(\??\UNC)"},
      // A prefix not followed by a separator is no device prefix.
      {R"(\\.x\y\z)", R"(\\.x\y)"},
      {R"(\\?x)", R"(\\?x)"},
      {R"(\??x\y)", ""},
      // Case folding is for A to Z only: 0x1F differs from '?' in the case bit alone.
      {"\\\x1F\x1F\\x\\y", ""},
      // Share paths: up to the second separator after the leading two.
      {R"(\\srv\pay\x\y)", R"(\\srv\pay)"},
      {R"(\\srv\pay\)", R"(\\srv\pay)"},
      {R"(\\srv\pay)", R"(\\srv\pay)"},
      {R"(\\srv\)", R"(\\srv\)"},
      {R"(\\srv)", R"(\\srv)"},
      {R"(\\)", R"(\\)"},
      {R"(//srv/pay/x)", R"(//srv/pay)"},
      {R"(\/srv/pay\x)", R"(\/srv/pay)"},
      {R"(\\\x\y)", R"(\\\x)"},
      // One leading separator: no volume.
      {R"(\)", ""},
      {R"(\x)", ""},
      {"/x/y", ""},
      {R"(\?)", ""},
  };
  for (const auto& d : durumlar) {
    const std::string_view hacim = hacimAdi(d.girdi);
    EXPECT_EQ(hacim, d.beklenen) << d.girdi;
    // The volume is a view into the text as given, separators untouched.
    if (!hacim.empty()) {
      EXPECT_EQ(hacim.data(), d.girdi.data()) << d.girdi;
    }
  }
}

TEST(MutlakMi, MutlakOlanlar) {
  const std::string_view yollar[] = {
      R"(C:\)",     "C:/x",          R"(\\srv\pay)",
      R"(\\srv)",   R"(\\?\C:\x)",   R"(\??\C:\x)",
      R"(1:\x)",    R"(c:\a\..\b)",  "//",
      R"(\\?\C:)",  R"(\\.)",        R"(\\.\COM1)",
      R"(\\.\UNC)", R"(//srv/pay/)", R"(\\?\UNC\srv\pay\x)",
  };
  for (const auto yol : yollar) EXPECT_TRUE(mutlakMi(yol)) << yol;
}

TEST(MutlakMi, MutlakOlmayanlar) {
  const std::string_view yollar[] = {
      "",  "C:",  "C:x",  R"(\x)", "/x",      R"(x\y)",    R"(\??\C:)", R"(\??)",
      " ", "   ", R"(\)", "x",     R"(\??\)", R"(\??x\y)", "C",         R"(\??\C:x)",
  };
  for (const auto yol : yollar) EXPECT_FALSE(mutlakMi(yol)) << yol;
}

TEST(Temizle, Tablo) {
  const Durum durumlar[] = {
      {"C:/Users//a/./b/../c/", R"(C:\Users\a\c)"},
      {R"(c:\..\..\)", R"(c:\)"},
      {"d:/A/B/..", R"(d:\A)"},
      {R"(D:\a\.\b\\)", R"(D:\a\b)"},
      {R"(\\srv\pay\..\..\a)", R"(\\srv\pay\a)"},
      {"//srv/pay", R"(\\srv\pay)"},
      {R"(\\?\C:\a\..\b)", R"(\\?\C:\b)"},
      {R"(C:\a. \b)", R"(C:\a. \b)"},
      {R"(1:\x)", R"(1:\x)"},
      {"//", R"(\\)"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(temizle(d.girdi), d.beklenen) << d.girdi;
}

TEST(Temizle, KenarDurumlari) {
  const Durum durumlar[] = {
      {R"(C:\)", R"(C:\)"},
      {"C:/", R"(C:\)"},
      {R"(C:\..)", R"(C:\)"},
      {R"(C:\.)", R"(C:\)"},
      {R"(C:\\\)", R"(C:\)"},
      {R"(C:\a\..\..\b\..\c)", R"(C:\c)"},
      {R"(C:\a\b\c\..\..)", R"(C:\a)"},
      // Only "." and ".." are special; other dots and spaces are names.
      {R"(C:\...\..a\a..\b)", R"(C:\...\..a\a..\b)"},
      {R"(C:\ a \ \b )", R"(C:\ a \ \b )"},
      {R"(C:\A\B\..\b)", R"(C:\A\b)"},
      {"C:\\\xC3\x9Cn\xC3\xBC\\..\\\xC3\xA7", "C:\\\xC3\xA7"},
      // Nothing after the volume: the whole path, separators made '\'.
      {R"(\\srv\pay)", R"(\\srv\pay)"},
      {R"(\\srv)", R"(\\srv)"},
      {"//srv/", R"(\\srv\)"},
      {R"(\\?\C:)", R"(\\?\C:)"},
      {R"(\\.)", R"(\\.)"},
      {R"(\\.\COM1)", R"(\\.\COM1)"},
      {"//./unc/srv", R"(\\.\unc\srv)"},
      // A trailing separator after a share stays as its root.
      {R"(\\srv\pay\)", R"(\\srv\pay\)"},
      {R"(\\srv\pay\.\x\..)", R"(\\srv\pay\)"},
      {R"(\\?\C:\)", R"(\\?\C:\)"},
      {R"(\\?\C:\..\..)", R"(\\?\C:\)"},
      {"/\\?/c:/x//y/", R"(\\?\c:\x\y)"},
      {R"(\??\C:\a\.\b)", R"(\??\C:\a\b)"},
      {R"(\\.\UNC\srv\pay\a\..\..\b)", R"(\\.\UNC\srv\pay\b)"},
      // Through \\?\UNC the volume ends at UNC, so ".." may take the share.
      {R"(\\?\UNC\srv\pay\..\x)", R"(\\?\UNC\srv\x)"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(temizle(d.girdi), d.beklenen) << d.girdi;
}

TEST(SurucuKokuMu, Kokler) {
  const std::string_view yollar[] = {
      // A drive, in any letter, and any path of three bytes or fewer.
      R"(C:\)",
      R"(c:\)",
      R"(1:\)",
      "C:",
      R"(\)",
      "",
      R"(\\)",
      R"(\\x)",
      "x",
      R"(C:x)",
      // Device-prefixed drives and volumes, with and without the backslash.
      R"(\\?\C:)",
      R"(\\?\C:\)",
      R"(\??\C:)",
      R"(\??\C:\)",
      R"(\\.\C:)",
      R"(\\.\C:\)",
      R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\)",
      R"(\\.\COM1)",
      R"(\\.)",
      R"(\\?)",
      R"(\??)",
      R"(\\?\)",
      // Shares, with and without the closing backslash, and a server alone.
      R"(\\srv\pay)",
      R"(\\srv\pay\)",
      R"(\\srv)",
      R"(\\srv\)",
      // Shares through device prefixes, and their incomplete forms.
      R"(\\.\UNC\srv\pay)",
      R"(\\.\UNC\srv\pay\)",
      R"(\\?\UNC\srv\pay)",
      R"(\\?\UNC\srv\pay\)",
      R"(\??\UNC\srv\pay)",
      R"(\??\UNC\srv\pay\)",
      R"(\\?\unc\srv\pay\)",
      R"(\??\Unc\srv\pay)",
      R"(\\?\UNC)",
      R"(\\?\UNC\)",
      R"(\\?\UNC\srv)",
      R"(\\?\UNC\srv\)",
      R"(\??\UNC)",
      R"(\\.\UNC)",
      R"(\\.\UNC\srv)",
      // Uncleaned spellings are still refused.
      "//srv/pay/",
      "c:/",
      R"(\\?\C:/)",
      "//?/UNC/srv/pay",
      R"(C:\\)",
      R"(\\srv\pay\\)",
  };
  for (const auto yol : yollar) EXPECT_TRUE(surucuKokuMu(yol)) << yol;
}

TEST(SurucuKokuMu, KokOlmayanlar) {
  const std::string_view yollar[] = {
      R"(C:\x)",
      R"(c:\ab)",
      R"(C:\x\)",
      "C:/x",
      R"(\\srv\pay\x)",
      R"(\\srv\pay\x\)",
      R"(\\?\UNC\srv\pay\x)",
      R"(\??\UNC\srv\pay\x)",
      R"(\\.\UNC\srv\pay\x)",
      R"(\\?\unc\srv\pay\x\y)",
      R"(\\?\C:\x)",
      R"(\??\C:\x)",
      R"(\\.\C:\x)",
      R"(\\.\COM1\x)",
      R"(\\?\UNCX\srv)",
      R"(\abcd)",
      "abcd",
      "C:\\\xC3\xBC",
  };
  for (const auto yol : yollar) EXPECT_FALSE(surucuKokuMu(yol)) << yol;
}

// What deletion sees: the guard on the cleaned form of what the host sent.
TEST(SurucuKokuMu, TemizlenmisYollarda) {
  const struct {
    std::string_view girdi;
    bool kok;
  } durumlar[] = {
      {"c:/", true},
      {R"(C:\a\..)", true},
      {R"(C:\.\)", true},
      {R"(\\server\share\)", true},
      {R"(\\server\share\x\..)", true},
      {"//server/share", true},
      {R"(\\?\C:\x\..\)", true},
      {R"(\\?\UNC\srv\pay\)", true},
      {R"(\\.\UNC\srv\pay\x\..)", true},
      {R"(C:\x)", false},
      {R"(C:\x\y\..)", false},
      {R"(\\server\share\x)", false},
      {R"(\\?\UNC\srv\pay\x\y\..)", false},
  };
  for (const auto& d : durumlar) {
    ASSERT_TRUE(mutlakMi(d.girdi)) << d.girdi;
    EXPECT_EQ(surucuKokuMu(temizle(d.girdi)), d.kok) << d.girdi;
  }
}

}  // namespace
}  // namespace dosya
