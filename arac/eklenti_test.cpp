/*
 * Tests komutBol's shell-like splitting against a table of inputs and expected words, and its
 * rejection of unclosed quotes with one fixed message. Also checks that eklentiAyari keeps a
 * quoted path containing a space as one argument.
 */
#include "eklenti.h"

#include <gtest/gtest.h>

namespace arac {
namespace {

using Kelimeler = std::vector<std::string>;

TEST(KomutBol, KabukGibiBolunur) {
  struct {
    std::string_view komut;
    Kelimeler beklenen;
  } durumlar[] = {
      {"wine x.exe", {"wine", "x.exe"}},
      {"  wine \t x.exe\n", {"wine", "x.exe"}},
      {R"(wine "/tmp/a b/x.exe")", {"wine", "/tmp/a b/x.exe"}},
      {"wine '/tmp/a b/x.exe'", {"wine", "/tmp/a b/x.exe"}},
      {R"(/tmp/a\ b/x)", {"/tmp/a b/x"}},
      {R"('a b'c"d e")", {"a bcd e"}},
      {R"("a\"b\\c\d")", {R"(a"b\c\d)"}},
      {R"('a\b"c')", {R"(a\b"c)"}},
      {R"(a "" b)", {"a", "", "b"}},
      {R"(a\)", {R"(a\)"}},
      {"", {}},
      {"   ", {}},
  };
  // Each case's command is streamed into the failure message, so a failing row names itself.
  for (const auto& d : durumlar) {
    auto k = komutBol(d.komut);
    ASSERT_TRUE(k) << d.komut;
    EXPECT_EQ(*k, d.beklenen) << d.komut;
  }
}

TEST(KomutBol, KapanmamisTirnakReddedilir) {
  // The third case fails because its backslash escapes the only closing quote.
  for (std::string_view komut : {R"(wine "x.exe)", "wine 'x.exe", R"("a\")"}) {
    auto k = komutBol(komut);
    ASSERT_FALSE(k) << komut;
    EXPECT_EQ(k.sorun().metin, "--eklenti: kapanmamis tirnak");
  }
}

TEST(EklentiAyari, BoslukluYolTekArgumanOlur) {
  auto a = eklentiAyari(R"(wine "/tmp/bir klasor/dosya-yoneticisi.exe")");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->argv, (Kelimeler{"wine", "/tmp/bir klasor/dosya-yoneticisi.exe"}));
}

}  // namespace
}  // namespace arac
