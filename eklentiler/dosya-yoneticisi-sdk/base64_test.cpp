#include "base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "base64_ic.h"

namespace dosya::base64 {
namespace {

using ic::Yol;

constexpr std::string_view kAlfabe =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string rastgeleBaytlar(std::mt19937& r, std::size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(r() & 0xFF);
  return s;
}

// Puts a CR, an LF or a CR LF pair before about one character in `sik`.
std::string satirlaraBol(std::mt19937& r, std::string_view metin, unsigned sik) {
  static constexpr std::string_view kKirimlar[] = {"\r", "\n", "\r\n"};
  std::string s;
  for (const char c : metin) {
    if (r() % sik == 0) s += kKirimlar[r() % 3];
    s += c;
  }
  if (r() % 2 == 0) s += "\r\n";
  return s;
}

class Base64 : public testing::TestWithParam<Yol> {
 protected:
  void SetUp() override {
    if (!ic::destekli(GetParam())) GTEST_SKIP() << "processor lacks this path";
  }
  std::string kodlanmis(std::string_view ham) const {
    std::string s;
    ic::kodla(GetParam(), s, ham.data(), ham.size());
    return s;
  }
  testing::AssertionResult cozulur(std::string_view metin, std::string_view istenen) const {
    std::string s = "onceki";
    if (!ic::coz(GetParam(), s, metin)) return testing::AssertionFailure() << "refused";
    if (s != istenen) return testing::AssertionFailure() << "decoded to \"" << s << '"';
    return testing::AssertionSuccess();
  }
  bool reddedilir(std::string_view metin) const {
    std::string s;
    return !ic::coz(GetParam(), s, metin);
  }
};

struct Ornek {
  std::string_view ham, metin;
};
constexpr Ornek kRfcOrnekleri[] = {
    {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST_P(Base64, RfcOrnekleriIkiYondeTutar) {
  for (const auto& [ham, metin] : kRfcOrnekleri) {
    EXPECT_EQ(kodlanmis(ham), metin);
    EXPECT_TRUE(cozulur(metin, ham)) << metin;
  }
}

// Bytes whose base64 is the alphabet in order, repeated: every character
// in every place of a group, over lengths the vector paths take in blocks.
TEST_P(Base64, TumAlfabeHerKonumda) {
  std::string metin, ham;
  for (int tur = 0; tur < 12; ++tur) metin += kAlfabe;
  unsigned birikim = 0;
  int bit = 0;
  for (const char c : metin) {
    birikim = birikim << 6 | static_cast<unsigned>(kAlfabe.find(c));
    bit += 6;
    if (bit >= 8) {
      bit -= 8;
      ham += static_cast<char>(birikim >> bit & 0xFF);
    }
  }
  ASSERT_EQ(ham.size(), metin.size() / 4 * 3);
  EXPECT_EQ(kodlanmis(ham), metin);
  EXPECT_TRUE(cozulur(metin, ham));
}

TEST_P(Base64, KodlaSonunaEkler) {
  std::string s = "icerik:";
  ic::kodla(GetParam(), s, "foobar", 6);
  ic::kodla(GetParam(), s, "f", 1);
  EXPECT_EQ(s, "icerik:Zm9vYmFyZg==");
}

TEST_P(Base64, GidisDonusHerKucukBoyutta) {
  std::mt19937 r(1);
  for (std::size_t n = 0; n <= 200; ++n) {
    const std::string ham = rastgeleBaytlar(r, n);
    const std::string metin = kodlanmis(ham);
    ASSERT_EQ(metin.size(), kodluBoyut(n));
    ASSERT_TRUE(cozulur(metin, ham)) << "n=" << n;
    ASSERT_TRUE(cozulur(satirlaraBol(r, metin, 7), ham)) << "n=" << n;
  }
}

TEST_P(Base64, GidisDonusBuyukBoyutlarda) {
  std::mt19937 r(2);
  for (const std::size_t n : {1000u, 4095u, 65536u, 524287u, 524288u, 524289u}) {
    const std::string ham = rastgeleBaytlar(r, n);
    const std::string metin = kodlanmis(ham);
    ASSERT_EQ(metin.size(), kodluBoyut(n));
    EXPECT_TRUE(cozulur(metin, ham)) << "n=" << n;
    EXPECT_TRUE(cozulur(satirlaraBol(r, metin, 300), ham)) << "n=" << n;
    // Lines of 76 characters, as mail and PEM texts break them.
    std::string satirli;
    for (std::size_t i = 0; i < metin.size(); i += 76) satirli.append(metin, i, 76) += "\r\n";
    EXPECT_TRUE(cozulur(satirli, ham)) << "n=" << n;
  }
}

TEST_P(Base64, KabulEdilenler) {
  constexpr Ornek kOrnekler[] = {
      {"", "\r\n"},
      {"", "\n\n\r"},
      {"a", "YR=="},  // padding bits not zero
      {"fo", "Zm9="},
      {"foobar", "Zm9v\r\nYmFy"},
      {"foo", "\nZ\rm\n9\rv\n"},
      {"foo", "Zm\r\n9v"},
      {"f", "Zg=\r\n="},
      {"f", "Zg==\r\n\r\n"},
      {"foob", "Zm9vYg==\n"},
  };
  for (const auto& [ham, metin] : kOrnekler) EXPECT_TRUE(cozulur(metin, ham)) << metin;
}

TEST_P(Base64, Reddedilenler) {
  constexpr std::string_view kOrnekler[] = {
      "A", "AB", "ABC", "ABCDE", "Zm9vYmF",  // group left incomplete
      "Zg", "Zm8", "Zm9vYg",                 // padding missing
      "Zg=", "Zg===", "Zm9vYg=",             // padding short or long
      "A===", "====", "=ABC", "A=BC", "AB=C", "Zm=v", "Zm9v=mFy",  // padding misplaced
      "Zg==Zg==", "Zg==Zm9v", "Zm8=\nA", "Zg==\r\n=", "Zm8= ",      // data after padding
      "Zm9v-mFy", "Zm9v_mFy", "Zm9v YmFy", "Zm9v\tYmFy", " Zm9v", "Zm9v ", "Zm9v\v",
      std::string_view("Zm9v\0mFy", 8), "Zm9v\x80mFy", "Zm9v\xffmFy", "Zm9v\xc3\xa7mFy",
  };
  for (const auto t : kOrnekler) EXPECT_TRUE(reddedilir(t)) << testing::PrintToString(t);
}

// Every byte value at every place of texts long enough for the vector
// blocks: bytes outside the alphabet are refused wherever they stand. Each
// text is one alphabet character repeated, so that the rest of its block is
// valid under every high nibble and only the stray byte can stop a block.
TEST_P(Base64, YabanciBaytHerYerdeReddedilir) {
  for (const char dolgu : kAlfabe) {
    const std::string gecerli(80, dolgu);
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      if (kAlfabe.find(c) != std::string_view::npos || c == '\r' || c == '\n') continue;
      for (std::size_t i = 0; i < gecerli.size(); ++i) {
        // A "=" in the last place of this unpadded text is a correct padding.
        if (c == '=' && i + 1 == gecerli.size()) continue;
        std::string t = gecerli;
        t[i] = c;
        ASSERT_TRUE(reddedilir(t)) << "byte " << b << " at " << i << " among " << dolgu;
      }
    }
  }
}

TEST_P(Base64, CozEskiIcerigiDegistirir) {
  std::string s(1000, 'x');
  ASSERT_TRUE(ic::coz(GetParam(), s, "Zm8="));
  EXPECT_EQ(s, "fo");
  ASSERT_TRUE(ic::coz(GetParam(), s, ""));
  EXPECT_EQ(s, "");
}

// The vector paths must agree with the table path on any input, valid or
// not: alphabet runs laced with line breaks, padding and stray bytes.
TEST_P(Base64, TabloYoluylaAyniSonuc) {
  std::mt19937 r(4);
  for (int tur = 0; tur < 3000; ++tur) {
    const std::string ham = rastgeleBaytlar(r, r() % 700);
    std::string metin;
    ic::kodla(Yol::skaler, metin, ham.data(), ham.size());
    ASSERT_EQ(kodlanmis(ham), metin);

    const unsigned bozma = r() % 4;
    for (unsigned k = 0; k < bozma && !metin.empty(); ++k) {
      static constexpr char kKatkilar[] = {'\r', '\n', '=', '-', ' ', '\x80', 'A'};
      metin.insert(metin.begin() + static_cast<std::ptrdiff_t>(r() % metin.size()),
                   kKatkilar[r() % sizeof kKatkilar]);
    }
    std::string skaler, bu;
    const bool skalerTamam = ic::coz(Yol::skaler, skaler, metin);
    ASSERT_EQ(ic::coz(GetParam(), bu, metin), skalerTamam) << metin;
    if (skalerTamam) {
      ASSERT_EQ(bu, skaler);
    }
  }
}

std::string yolAdi(const testing::TestParamInfo<Yol>& i) {
  switch (i.param) {
    case Yol::ssse3:
      return "ssse3";
    case Yol::avx2:
      return "avx2";
    default:
      return "skaler";
  }
}
INSTANTIATE_TEST_SUITE_P(Yollar, Base64, testing::Values(Yol::skaler, Yol::ssse3, Yol::avx2),
                         yolAdi);

TEST(Base64Secim, SecilenYolDestekliVeGenelArayuzOnuKullanir) {
  ASSERT_TRUE(ic::destekli(ic::secilen()));
  std::string s = ">";
  kodla(s, "foobar", 6);
  EXPECT_EQ(s, ">Zm9vYmFy");
  ASSERT_TRUE(coz(s, "Zm9v\r\nYmE="));
  EXPECT_EQ(s, "fooba");
  EXPECT_FALSE(coz(s, "Zm9vYmE"));
}

}  // namespace
}  // namespace dosya::base64
