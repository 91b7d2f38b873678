/*
 * Tests the JSON writer and reader with gtest: escaping and compaction on output, field decoding,
 * key folding, null and wrong-kind handling, depth limits, the tree decoder, and a folder of
 * conformance cases. The decode tests pass field tables whose pointers refer to locals, so the
 * decoded values can be checked afterwards.
 */
#include "json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sdk::json {
namespace {

// Flags a failed encode and returns an empty text, so the caller's comparison also fails instead
// of reading an error as a value.
std::string yazilmis(const Deger& d) {
  auto s = kodla(d);
  EXPECT_TRUE(s.tamam());
  return s ? *s : std::string();
}

TEST(JsonYazma, MetinKacislari) {
  struct Durum {
    std::string girdi, beklenen;
  } durumlar[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"<a>&", R"("\u003ca\u003e\u0026")"},
      {"\x7f/", "\"\x7f/\""},
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
      {"sürücü 😀", "\"sürücü 😀\""},
      {"a\xFF" "b", R"("a\ufffdb")"},
      {"\xC3", R"("\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate is no valid UTF-8
      {std::string(100, 'x') + "<" + std::string(9, 'y'), "\"" + std::string(100, 'x') + "\\u003c" + std::string(9, 'y') + "\""},
  };
  // 100 plain bytes before '<' make the wide scan find its hit past the first blocks, and the 9
  // bytes after it, fewer than one block, go through the byte loop; a lone \xC3 has no
  // continuation byte, so utf8Boyu returns 0.
  for (const auto& d : durumlar) EXPECT_EQ(yazilmis(Deger(d.girdi)), d.beklenen) << d.girdi;
}

TEST(JsonYazma, DegerTurleri) {
  EXPECT_EQ(yazilmis(Deger()), "null");
  EXPECT_EQ(yazilmis(Deger(true)), "true");
  EXPECT_EQ(yazilmis(Deger(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(yazilmis(Deger(std::int64_t{0})), "0");
  EXPECT_EQ(yazilmis(Deger(Dizi{})), "[]");
  EXPECT_EQ(yazilmis(Deger(Nesne{})), "{}");
  // Map keys by bytes (capitals first, non-ASCII last); records in their own order.
  Nesne n{{"yol", "x"}, {"Z", 1}, {"a", Dizi{1, false}}, {"é", Deger()}};
  // Byte order puts Z (0x5A) before a and yol, and é, whose first byte is 0xC3, last.
  EXPECT_EQ(yazilmis(Deger(n)), R"({"Z":1,"a":[1,false],"yol":"x","é":null})");
  Kayit k{{"ad", "b"}, {"tip", "dosya"}, {"boyut", 3}};
  EXPECT_EQ(yazilmis(Deger(k)), R"({"ad":"b","tip":"dosya","boyut":3})");
  EXPECT_EQ(yazilmis(Deger(DuzMetin{"YWJj"})), R"("YWJj")");
  EXPECT_EQ(yazilmis(Deger(Nesne{{"a", Yazici{[](std::string& c) { c += "[1]"; }}}})), R"({"a":[1]})");
}

TEST(JsonYazma, HamMetinSikistirilir) {
  struct Durum {
    std::string ham, beklenen;
  } durumlar[] = {
      {" { \"a\" : [ 1 , 2 ] ,\n\"b\":\t\"x y\" } ", R"({"a":[1,2],"b":"x y"})"},
      {"\"<&>\"", R"("\u003c\u0026\u003e")"},
      {R"("\u003c\n\"")", R"("\u003c\n\"")"},  // escapes already present stay
      {"\"\xE2\x80\xA8\"", R"("\u2028")"},
      {"1.0e3", "1.0e3"},
      {"null", "null"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(yazilmis(Deger(Ham{d.ham})), d.beklenen) << d.ham;
  // Each bad text fails gecerli inside hamYaz, so the whole encoding fails.
  for (std::string kotu : {"", "{", "[1,]", "nul", "1 2", "\"a"}) EXPECT_FALSE(kodla(Deger(Ham{kotu})).tamam()) << kotu;
  // A bad raw value deep inside fails the whole encoding.
  EXPECT_FALSE(kodla(Deger(Nesne{{"a", Dizi{Ham{"x"}}}})).tamam());
}

struct Kayitli {
  std::string metin, ham;
  std::int64_t sayi = 0;
  bool bayrak = false;
  // The fields point into this object, so it must outlive each kayitCoz call that uses them.
  std::vector<Alan> alanlar() {
    return {{"metin", &metin}, {"ham", HamHedef{&ham}}, {"sayi", &sayi}, {"bayrak", &bayrak}};
  }
};

TEST(JsonOkuma, AlanlarDoldurulur) {
  Kayitli k;
  ASSERT_FALSE(kayitCoz(R"( {"metin":"a\u00e9\ud83d\ude00","ham": [1, {"x" : 2}] ,"sayi":-42,"bayrak":true,"fazla":{"a":[]}} )",
                        k.alanlar()));
  EXPECT_EQ(k.metin, "aé😀");
  EXPECT_EQ(k.ham, R"([1, {"x" : 2}])");  // exact text, white space inside kept
  EXPECT_EQ(k.sayi, -42);
  EXPECT_TRUE(k.bayrak);
}

TEST(JsonOkuma, AnahtarEslestirme) {
  Kayitli k;
  // METIN and BAYRAK match by folding; Sayi and sayi both reach the sayi field, and the second
  // write stays.
  ASSERT_FALSE(kayitCoz(R"({"METIN":"a","Sayi":1,"sayi":2,"BAYRAK":true,"bayrak":false})", k.alanlar()));
  EXPECT_EQ(k.metin, "a");
  EXPECT_EQ(k.sayi, 2);  // the later of two keys wins
  EXPECT_FALSE(k.bayrak);
  // The Kelvin sign folds to k and the long s to s; other look-alikes do not.
  EXPECT_TRUE(anahtarEsit("\xE2\x84\xAA" "aynak", "kaynak"));
  EXPECT_TRUE(anahtarEsit("\xC5\xBF" "il", "sil"));
  EXPECT_TRUE(anahtarEsit("uzerineyaz", "uzerineYaz"));
  // U+0131 is not folded by katla, so it stays apart from i.
  EXPECT_FALSE(anahtarEsit("\xC4\xB1lk", "ilk"));  // dotless i
  EXPECT_FALSE(anahtarEsit("yo", "yol"));
  // The invalid byte gives the first text one more code point, so the two differ.
  EXPECT_FALSE(anahtarEsit("yol\xFF", "yol"));
}

TEST(JsonOkuma, BosDegerVeYanlisTur) {
  Kayitli k;
  k.metin = "once";
  k.sayi = 7;
  // null leaves the text and integer fields as set above and the flag untouched, while the raw
  // field receives null.
  ASSERT_FALSE(kayitCoz(R"({"metin":null,"sayi":null,"bayrak":null,"ham":null})", k.alanlar()));
  EXPECT_EQ(k.metin, "once");
  EXPECT_EQ(k.sayi, 7);
  EXPECT_EQ(k.ham, "null");
  ASSERT_FALSE(kayitCoz("null", k.alanlar()));

  for (std::string kotu : {R"({"metin":5})", R"({"metin":{}})", R"({"sayi":"5"})", R"({"sayi":1.5})", R"({"sayi":1e3})",
                           R"({"sayi":1.0})", R"({"sayi":9223372036854775808})", R"({"sayi":-9223372036854775809})",
                           R"({"bayrak":1})", R"({"bayrak":"true"})", "[]", "\"x\"", "5", "true", "", " ", "{} {}",
                           "{\"metin\":\"a\"", R"({"a":1,})",
                           // syntax met while decoding a known field or key
                           "{\"metin\":\"a\x01\"}", R"({"metin":"\q"})", R"({"metin":"\u12G4"})", R"({"sayi":01})",
                           R"({"sayi":-})", R"({"sayi":1.})", R"({"ham":[1,]})", R"({"ham":nul})", R"({"bayrak":tru})",
                           R"({"metin" "a"})", R"({"metin":"a" "sayi":1})", R"({,})", R"({"metin":"a"}x)", "{\"me\x1ftin\":1}"}) {
    Kayitli b;
    // Each text must fail: wrong kinds, numbers with a fraction, an exponent or out of range,
    // top-level values other than an object or null, trailing text, and syntax errors met while
    // decoding known fields and keys.
    EXPECT_TRUE(kayitCoz(kotu, b.alanlar()).has_value()) << kotu;
  }
  Kayitli s;
  ASSERT_FALSE(kayitCoz(R"({"sayi":-9223372036854775808})", s.alanlar()));
  EXPECT_EQ(s.sayi, INT64_MIN);
}

TEST(JsonOkuma, GecersizUtf8VeVekiller) {
  Kayitli k;
  ASSERT_FALSE(kayitCoz("{\"metin\":\"a\xFF\\ud800b\\udc00\xC3\"}", k.alanlar()));
  EXPECT_EQ(k.metin, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(JsonOkuma, IcIceKayit) {
  std::optional<std::int64_t> kod;
  bool var = false;
  std::int64_t deger = 0;
  std::vector<Alan> alanlar{{"hata", AltKayit{[&]() -> std::vector<Alan> {
                                                var = true;
                                                return {{"kod", &deger}};
                                              },
                                              [&] { var = false; }}}};
  // ac marks the record present and gives its one field; null then calls kaldir, an array fails as
  // the wrong kind, and 1.5 fails inside the nested record.
  ASSERT_FALSE(kayitCoz(R"({"hata":{"kod":3}})", alanlar));
  EXPECT_TRUE(var);
  EXPECT_EQ(deger, 3);
  ASSERT_FALSE(kayitCoz(R"({"hata":null})", alanlar));
  EXPECT_FALSE(var);
  EXPECT_TRUE(kayitCoz(R"({"hata":[1]})", alanlar).has_value());
  EXPECT_TRUE(kayitCoz(R"({"hata":{"kod":1.5}})", alanlar).has_value());
}

TEST(JsonOkuma, DerinlikSiniri) {
  auto ic = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(gecerli(ic(maksDerinlik)));
  EXPECT_FALSE(gecerli(ic(maksDerinlik + 1)));
  // A million '[' stop at the depth limit on degerAtla's own stack instead of recursing.
  EXPECT_FALSE(gecerli(std::string(1000000, '[')));  // must not overflow the stack
  std::string nesneler;
  for (int i = 0; i < 200000; ++i) nesneler += "{\"a\":";
  EXPECT_FALSE(gecerli(nesneler));
  // Records count their own object as the first level.
  std::string ham;
  // The outer object is level 1, so maksDerinlik - 1 inner brackets is the deepest that fits; the
  // unknown key b gets the same limit.
  EXPECT_FALSE(kayitCoz("{\"a\":" + ic(maksDerinlik - 1) + "}", {{"a", HamHedef{&ham}}}).has_value());
  EXPECT_TRUE(kayitCoz("{\"a\":" + ic(maksDerinlik) + "}", {{"a", HamHedef{&ham}}}).has_value());
  EXPECT_TRUE(kayitCoz("{\"b\":" + ic(maksDerinlik) + "}", {{"a", HamHedef{&ham}}}).has_value());
  // The innermost of n brackets is at recursion depth n - 1, so maksAgacDerinligi + 2 brackets
  // reach one past the limit.
  EXPECT_TRUE(coz(ic(maksAgacDerinligi)).tamam());
  EXPECT_FALSE(coz(ic(maksAgacDerinligi + 2)).tamam());
}

TEST(JsonOkuma, Agac) {
  auto d = coz(R"({"a":[1,-2,"x",true,null,1.5],"b":{}})");
  ASSERT_TRUE(d.tamam());
  // 1.5 is kept as Ham text, so the tree writes back to the same bytes.
  EXPECT_EQ(yazilmis(*d), R"({"a":[1,-2,"x",true,null,1.5],"b":{}})");
}

// Every case of the public conformance corpus, standing as the "params" of a record.
TEST(JsonOkuma, UyumlulukDerlemi) {
  std::filesystem::path klasor = std::filesystem::path(DY_VERI_KLASORU) / "jsontestsuite";
  int sayi = 0;
  for (const auto& g : std::filesystem::directory_iterator(klasor)) {
    std::string ad = g.path().filename().string();
    if (g.path().extension() != ".json") continue;
    std::ifstream f(g.path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    // Each case is wrapped as the params value of a request-shaped object, so it is read through
    // HamHedef and degerAtla.
    std::string govde = R"({"jsonrpc":"2.0","id":1,"method":"x","params":)" + ss.str() + "}";
    std::string params, yontem;
    auto s = kayitCoz(govde, {{"params", HamHedef{&params}}, {"method", &yontem}});
    ++sayi;
    // y_ cases must decode, keep the method field and stay valid after hamYaz compaction; n_ cases
    // must fail; all other cases are only counted.
    if (ad.starts_with("y_")) {
      EXPECT_FALSE(s.has_value()) << ad;
      EXPECT_EQ(yontem, "x") << ad;
      EXPECT_TRUE(gecerli(params)) << ad;
      std::string c;
      EXPECT_FALSE(hamYaz(c, params).has_value()) << ad;
      EXPECT_TRUE(gecerli(c)) << ad;
    } else if (ad.starts_with("n_")) {
      EXPECT_TRUE(s.has_value()) << ad;
    }
  }
  // More than 300 cases shows the folder was found and read.
  EXPECT_GT(sayi, 300);
}

}  // namespace
}  // namespace sdk::json
