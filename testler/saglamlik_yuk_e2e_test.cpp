// The file-manager plugin under load: thousands of mixed requests sent without
// waiting (operations on a scratch folder, built-in and unknown methods,
// notifications, malformed parameters). Every request with an id is answered
// exactly once and correctly, and the plugin's memory stays bounded.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "aktarim.h"
#include "base64.h"
#include "oturum.h"
#include "saglamlik_ortak.h"

namespace saglamlik {
namespace {

using e2e::windowsYolu;
using istemci::Yanit;
namespace json = sdk::json;

// Natively 10000; under Wine, where each start and each contended lock costs more, 2000.
int istekSayisi() {
  if (const char* s = std::getenv("DY_YUK_SAYISI"); s && *s) return std::atoi(s);
  return e2e::ortam().wine ? 2000 : 10000;
}

// Four workers each hold at most one chunk (512 KiB), its base64 text (700 KB)
// and the frame built from it, and keep a frame buffer of up to 1 MiB: some
// 12 MB with the program itself. The queue of waiting requests adds a few
// hundred bytes per request, 3 MB for 10000. 64 MB leaves room for the
// allocator and fails on anything that grows with the number of requests or
// with the bytes read (about 18 MB measured natively, 20 MB under Wine, and
// no growth from 10000 to 50000 requests).
constexpr long tepeSiniriKb = 64 * 1024;

testing::AssertionResult sonucEsit(const Yanit& y, const std::string& beklenen) {
  if (!y.tamam()) return testing::AssertionFailure() << (y.hata ? y.hata->Mesaj : "yanit gelmedi");
  if (y.sonuc != beklenen) return testing::AssertionFailure() << y.sonuc << " != " << beklenen;
  return testing::AssertionSuccess();
}

testing::AssertionResult hataEsit(const Yanit& y, std::int64_t kod, std::string_view mesaj) {
  if (!y.geldi) return testing::AssertionFailure() << "yanit gelmedi";
  if (!y.hata) return testing::AssertionFailure() << "sonuc geldi: " << y.sonuc;
  if (y.hata->Kod != kod || y.hata->Mesaj != mesaj) return testing::AssertionFailure() << y.hata->Error();
  return testing::AssertionSuccess();
}

// A listing of `liste`: the folder first, then the two files, each by name.
testing::AssertionResult listeDogru(const Yanit& y) {
  auto d = y.coz();
  if (!d) return testing::AssertionFailure() << d.sorun().metin;
  const auto& n = std::get<json::Nesne>(d->v);
  std::string adlar;
  for (const auto& k : std::get<json::Dizi>(n.at("kayitlar").v)) {
    const auto& kn = std::get<json::Nesne>(k.v);
    adlar += std::get<std::string>(kn.at("ad").v) + ":" + std::get<std::string>(kn.at("tip").v) + " ";
  }
  if (adlar != "alt:klasor a:dosya b:dosya " || std::get<std::int64_t>(n.at("toplam").v) != 3)
    return testing::AssertionFailure() << y.sonuc;
  return testing::AssertionSuccess();
}

std::string b64(std::string_view s) {
  std::string t;
  dosya::base64::kodla(t, s.data(), s.size());
  return t;
}

// One request of the mix and what must come back for it.
struct Istek {
  std::string id;  // raw id text; empty: a notification
  std::string method, params;
  std::function<testing::AssertionResult(const Yanit&)> denetle;  // none: must not be answered
};

class YukTesti : public e2e::EklentiTesti {
 protected:
  YukTesti() : EklentiTesti(e2e::dosyaYoneticisi) {}

  void SetUp() override {
    EklentiTesti::SetUp();
    for (const char* a : {"liste/alt", "yaz", "kopya", "sil", "bildirim"}) std::filesystem::create_directories(k_ / a);
    ASSERT_TRUE(dosyaYaz(k_ / "kucuk", kucuk_));
    ASSERT_TRUE(dosyaYaz(k_ / "orta", orta_));
    ASSERT_TRUE(dosyaYaz(k_ / "liste/a", "a"));
    ASSERT_TRUE(dosyaYaz(k_ / "liste/b", "bb"));
  }

  std::string yol(std::string_view goreli) const { return windowsYolu(k_ / goreli); }
  std::string ad(std::string_view onek, int i) const { return std::string(onek) + std::to_string(i); }

  // The i-th request: a kind by turns, and every fiftieth a full-chunk read.
  Istek istek(int i) {
    const std::string sayi = std::to_string(i + 1);
    if (i % 50 == 49)
      return {sayi, "oku", parametre({{"yol", yol("orta")}, {"uzunluk", istemci::parcaBoyutu}}),
              [this](const Yanit& y) { return okuDogru(y, orta_, 0, istemci::parcaBoyutu); }};
    switch (i % 18) {
      case 0:
        return {sayi, "dorlan/ping", "", [](const Yanit& y) { return sonucEsit(y, "{}"); }};
      case 1:
        return {"\"m" + sayi + "\"", "dorlan/merhaba", "",
                [](const Yanit& y) { return sonucEsit(y, R"({"eklenti":"dosya-yoneticisi","protokol":2})"); }};
      case 2:
        return {sayi, "listele", parametre({{"yol", yol("liste")}}), listeDogru};
      case 3: {
        const std::int64_t ofset = i % 1000;
        return {sayi, "oku", parametre({{"yol", yol("kucuk")}, {"ofset", ofset}, {"uzunluk", 100}}),
                [this, ofset](const Yanit& y) { return okuDogru(y, kucuk_, ofset, 100); }};
      }
      case 4: {
        const std::string hedef = yol("yaz/" + ad("y", i)), icerik = ad("yaz ", i);
        const std::string beklenen =
            parametre({{"bitti", true}, {"boyut", static_cast<std::int64_t>(icerik.size())}, {"yol", hedef}});
        return {sayi, "yaz", parametre({{"yol", hedef}, {"icerik", b64(icerik)}, {"ilk", true}, {"bitti", true}}),
                [beklenen](const Yanit& y) { return sonucEsit(y, beklenen); }};
      }
      case 5: {
        const std::string hedef = yol("kopya/" + ad("c", i));
        const std::string beklenen = parametre({{"boyut", 1000}, {"hedef", hedef}, {"kaynak", yol("kucuk")}});
        return {sayi, "kopyala", parametre({{"kaynak", yol("kucuk")}, {"hedef", hedef}}),
                [beklenen](const Yanit& y) { return sonucEsit(y, beklenen); }};
      }
      case 6: {
        const std::string hedef = yol("sil/" + ad("s", i));
        if (!dosyaYaz(k_ / "sil" / ad("s", i), "silinecek")) ADD_FAILURE() << hedef;
        return {sayi, "sil", parametre({{"yol", hedef}}),
                [beklenen = parametre({{"yol", hedef}})](const Yanit& y) { return sonucEsit(y, beklenen); }};
      }
      case 7:
        return {sayi, ad("yok/", i), "{}", [](const Yanit& y) { return hataEsit(y, -32601, "islem desteklenmiyor"); }};
      case 8:
        return {"",
                "yaz",
                parametre({{"yol", yol("bildirim/" + ad("b", i))},
                           {"icerik", b64(ad("bildirim ", i))},
                           {"ilk", true},
                           {"bitti", true}}),
                {}};
      case 9:
        return {"", "dorlan/ping", "", {}};
      case 10:
        return {sayi, "oku", "[1]", [](const Yanit& y) { return hataEsit(y, -32000, "gecersiz veri"); }};
      case 11:
        return {sayi, "yaz", R"({"yol":5})", [](const Yanit& y) { return hataEsit(y, -32000, "gecersiz veri"); }};
      case 12:
        return {sayi, "listele", R"({"yol":"a\\b"})",
                [](const Yanit& y) { return hataEsit(y, -32000, "yol mutlak olmali"); }};
      case 13:
        return {"", "dorlan/ayar", parametre({{"n", i}}), {}};
      case 14:
        // Settings are never answered, not even with an id.
        return {"\"a" + sayi + "\"", "dorlan/ayar", parametre({{"n", i}}), {}};
      case 15:
        return {sayi, "oku", parametre({{"yol", yol("hic-yok")}}),
                [](const Yanit& y) { return hataEsit(y, -32000, "dosya acilamadi"); }};
      case 16:
        return {sayi, "sil", "", [](const Yanit& y) { return hataEsit(y, -32000, "gecersiz veri"); }};
      default:
        return {sayi, "kopyala", parametre({{"kaynak", yol("kucuk")}, {"hedef", yol("orta")}}),
                [](const Yanit& y) { return hataEsit(y, -32000, "hedef dosya zaten var"); }};
    }
  }

  e2e::GeciciKlasor k_;
  const std::string kucuk_ = rastgele(1000, 1), orta_ = rastgele(600000, 2);
};

TEST_F(YukTesti, KarisikIsteklerBeklemedenGonderilir) {
  const int n = istekSayisi();
  ASSERT_GT(n, 0);
  std::vector<Istek> istekler;
  for (int i = 0; i < n; ++i) istekler.push_back(istek(i));
  auto i = baslat(istemci::Kanal::Boru, false);
  ASSERT_TRUE(i);
  const auto bas = std::chrono::steady_clock::now();
  std::vector<std::future<Yanit>> f;
  for (const auto& s : istekler) {
    if (s.id.empty())
      ASSERT_FALSE(i->bildir(s.method, s.params));
    else
      f.push_back(i->gonderId(s.id, s.method, s.params));
  }
  sinirliBitir(*i);
  const auto sure = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - bas);

  std::size_t j = 0, yanitlanan = 0;
  for (const auto& s : istekler) {
    if (s.id.empty()) continue;
    auto y = e2e::al(f[j++]);
    ASSERT_TRUE(y);
    yanitlanan += y->geldi;
    if (s.denetle)
      EXPECT_TRUE(s.denetle(*y)) << s.id << " " << s.method;
    else
      EXPECT_FALSE(y->geldi) << s.id << " " << s.method;
  }
  // A second reply to an id, or one to an id never sent, has no request to go to.
  EXPECT_TRUE(i->sahipsizler().empty()) << i->sahipsizler().size() << " sahipsiz, ilki " << i->sahipsizler()[0].Id;

  for (int x = 0; x < n; ++x) {
    if (x % 50 == 49) continue;
    switch (x % 18) {
      case 4:
        EXPECT_EQ(dosyaOku(k_ / "yaz" / ad("y", x)), ad("yaz ", x));
        break;
      case 5:
        EXPECT_EQ(dosyaOku(k_ / "kopya" / ad("c", x)), kucuk_);
        break;
      case 6:
        EXPECT_FALSE(std::filesystem::exists(k_ / "sil" / ad("s", x)));
        break;
      case 8:
        EXPECT_EQ(dosyaOku(k_ / "bildirim" / ad("b", x)), ad("bildirim ", x));
        break;
    }
  }

  auto c = i->bekle();
  ASSERT_TRUE(c);
  std::cout << "[ yuk ] " << n << " istek, " << yanitlanan << " yanit, " << sure.count()
            << " ms, eklentinin tepe bellegi " << c->tepeBellekKb << " kB (sinir " << tepeSiniriKb << " kB)\n";
  RecordProperty("tepeBellekKb", std::to_string(c->tepeBellekKb));
  EXPECT_LT(c->tepeBellekKb, tepeSiniriKb);
}

}  // namespace
}  // namespace saglamlik
