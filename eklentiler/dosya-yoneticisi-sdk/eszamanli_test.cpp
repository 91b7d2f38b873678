// The runtime with the real file operations under concurrent load, in one
// process so that ThreadSanitizer sees every thread: host threads send
// "yaz", "oku", "kopyala", "listele" and "sil" on folders of their own and on
// shared paths while settings are pushed and read. Every request is answered
// exactly once, every write is one whole frame, and results on private paths
// are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "adaptor.h"
#include "base64.h"
#include "bellek_akis.h"

namespace dosya {
namespace {

namespace fs = std::filesystem;
namespace json = sdk::json;
using namespace std::chrono_literals;

// Long enough never to fail a healthy run, under ThreadSanitizer or Wine included.
constexpr auto askiSuresi = 120s;

// A fresh folder under the system's temporary folder, removed with its
// contents (plain files and folders only).
class GeciciKlasor {
 public:
  GeciciKlasor() {
    std::random_device r;
    yerel_ = fs::temp_directory_path() / ("eszamanli_test-" + std::to_string(r()) + std::to_string(r()));
    fs::create_directory(yerel_);
  }
  ~GeciciKlasor() {
    std::error_code e;
    fs::remove_all(yerel_, e);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;

  const fs::path& yerel() const { return yerel_; }
  // The path as the plugin takes it: a Windows path, where the POSIX build maps Z: to /.
  std::string yol(std::string_view goreli = {}) const {
    std::string s = (goreli.empty() ? yerel_ : yerel_ / goreli).string();
    if (s.starts_with('/')) s = "Z:" + s;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
  }

 private:
  fs::path yerel_;
};

// The plugin's output: takes each write as one whole frame and files the
// reply under its id, for the host threads that wait for it.
class YanitKutusu : public sdk::CikisAkisi {
 public:
  sdk::Hatasiz yaz(std::string_view v) override {
    std::lock_guard l(mu_);
    const auto ayrac = v.find("\r\n\r\n");
    const std::string_view govde = ayrac == v.npos ? std::string_view() : v.substr(ayrac + 4);
    auto m = sdk::govdeCoz(govde);
    if (ayrac == v.npos || v.substr(0, ayrac + 4) != "Content-Length: " + std::to_string(govde.size()) + "\r\n\r\n" ||
        !m) {
      ++bozuk_;
    } else {
      yanitlar_[m->Id].push_back(std::move(*m));
    }
    cv_.notify_all();
    return std::nullopt;
  }

  // The first reply to `id`, or nothing when none came within askiSuresi.
  std::optional<sdk::Mesaj> bekle(const std::string& id) {
    std::unique_lock l(mu_);
    if (!cv_.wait_for(l, askiSuresi, [&] { return yanitlar_.count(id) > 0; })) return std::nullopt;
    return yanitlar_[id].front();
  }
  std::map<std::string, std::size_t> sayilar() const {
    std::lock_guard l(mu_);
    std::map<std::string, std::size_t> s;
    for (const auto& [id, v] : yanitlar_) s[id] = v.size();
    return s;
  }
  int bozuk() const {
    std::lock_guard l(mu_);
    return bozuk_;
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, std::vector<sdk::Mesaj>> yanitlar_;
  int bozuk_ = 0;
};

std::string b64(std::string_view s) {
  std::string t;
  base64::kodla(t, s.data(), s.size());
  return t;
}

std::string kodla(json::Nesne n) {
  auto s = json::kodla(json::Deger(std::move(n)));
  return s ? *s : std::string();
}

// Sends requests from several threads into one run and waits for replies by id.
class Yuk {
 public:
  Yuk() {
    e_->Havuz(4);
    kaydet(*e_);
    // Returns the settings copy the call got, so that a torn copy would show.
    e_->Kayit("ayar", [](sdk::Cagri& c) -> sdk::Sonuc<json::Deger> { return json::Deger(c.Ayar); });
    calisma_ = std::async(std::launch::async, [this] { (void)e_->Calistir(giris_, cikis_); });
  }

  // Sends a request under a fresh id and returns the id.
  std::string gonder(std::string_view yontem, const std::string& params, bool yanitBekle = true) {
    const std::string id = std::to_string(++sonId_);
    if (yanitBekle) {
      std::lock_guard l(mu_);
      beklenen_.push_back(id);
    }
    giris_.gonder(sdk::cerceveMetni(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + std::string(yontem) +
                                    R"(","params":)" + params + "}"));
    return id;
  }
  void bildir(std::string_view yontem, const std::string& params) {
    giris_.gonder(
        sdk::cerceveMetni(R"({"jsonrpc":"2.0","method":")" + std::string(yontem) + R"(","params":)" + params + "}"));
  }
  // Sends and waits; a missing reply fails the test and gives an empty message.
  sdk::Mesaj sor(std::string_view yontem, const std::string& params) {
    auto y = cikis_.bekle(gonder(yontem, params));
    if (!y) ADD_FAILURE() << yontem << " " << params << ": yanit gelmedi";
    return y.value_or(sdk::Mesaj{});
  }

  // Ends the input and waits for the run to drain; then every expected id was answered once and nothing else.
  void bitir() {
    giris_.kapat();
    if (calisma_.wait_for(askiSuresi) != std::future_status::ready) {
      ADD_FAILURE() << "Calistir girdi bittikten sonra donmedi";
      std::abort();  // the run cannot be stopped from outside
    }
    EXPECT_EQ(cikis_.bozuk(), 0);
    std::map<std::string, std::size_t> beklenen;
    for (const auto& id : beklenen_) beklenen[id] = 1;
    EXPECT_EQ(cikis_.sayilar(), beklenen);
  }

 private:
  std::unique_ptr<sdk::Eklenti> e_ = sdk::Yeni("dosya-yoneticisi");
  sdk::KanalGiris giris_;
  YanitKutusu cikis_;
  std::future<void> calisma_;
  std::atomic<std::int64_t> sonId_{0};
  std::mutex mu_;
  std::vector<std::string> beklenen_;
};

testing::AssertionResult sonucEsit(const sdk::Mesaj& m, const std::string& beklenen) {
  if (m.Error) return testing::AssertionFailure() << m.Error->Mesaj;
  if (m.Result != beklenen) return testing::AssertionFailure() << m.Result << " != " << beklenen;
  return testing::AssertionSuccess();
}

// On shared paths the file system decides: a result, or an operation's error.
testing::AssertionResult yanitVar(const sdk::Mesaj& m) {
  if (m.Error && (m.Error->Kod != sdk::KodIslemHatasi || m.Error->Mesaj.empty()))
    return testing::AssertionFailure() << m.Error->Error();
  if (!m.Error && m.Result.empty()) return testing::AssertionFailure() << "ne sonuc ne hata";
  return testing::AssertionSuccess();
}

// Bytes on the shared target are whole pieces "<thread>.<round>;" that writers
// appended, possibly into one shared temporary file: never a torn or foreign piece.
bool parcalardanMi(std::string_view s) {
  while (!s.empty()) {
    const auto son = s.find(';');
    if (son == s.npos) return false;
    const auto nokta = s.substr(0, son).find('.');
    if (nokta == s.npos || nokta == 0 || nokta + 1 == son) return false;
    for (std::size_t i = 0; i < son; ++i)
      if (i != nokta && (s[i] < '0' || s[i] > '9')) return false;
    s.remove_prefix(son + 1);
  }
  return true;
}

TEST(Eszamanli, IslemlerAyarlarVeYanitlar) {
  constexpr int ozelIs = 4, ortakIs = 2, tur = 30;
  GeciciKlasor k;
  for (int t = 0; t < ozelIs; ++t) fs::create_directory(k.yerel() / ("t" + std::to_string(t)));
  std::ofstream(k.yerel() / "ortak", std::ios::binary) << "0.0;";
  Yuk y;

  std::vector<std::thread> isler;
  // Private folders: every result is exact.
  for (int t = 0; t < ozelIs; ++t)
    isler.emplace_back([&, t] {
      const std::string klasor = "t" + std::to_string(t);
      const std::string d = k.yol(klasor + "/d"), kopya = k.yol(klasor + "/kopya");
      for (int r = 0; r < tur; ++r) {
        const std::string icerik = "icerik " + std::to_string(t) + " " + std::to_string(r) +
                                   std::string(static_cast<std::size_t>(r) * 97, 'x');
        const auto n = static_cast<std::int64_t>(icerik.size());
        EXPECT_TRUE(sonucEsit(
            y.sor("yaz",
                  kodla({{"yol", d}, {"icerik", b64(icerik)}, {"ilk", true}, {"bitti", true}, {"uzerineYaz", true}})),
            kodla({{"bitti", true}, {"boyut", n}, {"yol", d}})));
        EXPECT_TRUE(sonucEsit(
            y.sor("oku", kodla({{"yol", d}})),
            kodla({{"bitti", true}, {"boyut", n}, {"icerik", b64(icerik)}, {"ofset", 0}, {"uzunluk", n}, {"yol", d}})));
        EXPECT_TRUE(sonucEsit(y.sor("kopyala", kodla({{"kaynak", d}, {"hedef", kopya}, {"uzerineYaz", true}})),
                              kodla({{"boyut", n}, {"hedef", kopya}, {"kaynak", d}})));
        auto liste = y.sor("listele", kodla({{"yol", k.yol(klasor)}}));
        EXPECT_FALSE(liste.Error);
        EXPECT_NE(liste.Result.find(R"({"ad":"d","tip":"dosya","boyut":)" + std::to_string(n)), std::string::npos)
            << liste.Result;
        EXPECT_NE(liste.Result.find(R"({"ad":"kopya","tip":"dosya","boyut":)" + std::to_string(n)), std::string::npos)
            << liste.Result;
        EXPECT_NE(liste.Result.find(R"("toplam":2,)"), std::string::npos) << liste.Result;
        EXPECT_TRUE(sonucEsit(y.sor("sil", kodla({{"yol", kopya}})), kodla({{"yol", kopya}})));
      }
    });
  // Shared paths: several writers, readers, copies and deletions at once.
  for (int t = 0; t < ortakIs; ++t)
    isler.emplace_back([&, t] {
      const std::string ortak = k.yol("ortak"), ortak2 = k.yol("ortak2");
      for (int r = 0; r < tur; ++r) {
        const std::string parca = std::to_string(t + 1) + "." + std::to_string(r) + ";";
        EXPECT_TRUE(yanitVar(y.sor(
            "yaz",
            kodla({{"yol", ortak}, {"icerik", b64(parca)}, {"ilk", true}, {"bitti", true}, {"uzerineYaz", true}}))));
        auto o = y.sor("oku", kodla({{"yol", ortak}}));
        EXPECT_TRUE(yanitVar(o));
        std::string metin, veri;
        if (!o.Error && !json::kayitCoz(o.Result, {{"icerik", &metin}}) && base64::coz(veri, metin)) {
          EXPECT_TRUE(parcalardanMi(veri)) << veri;
        }
        EXPECT_TRUE(yanitVar(y.sor("kopyala", kodla({{"kaynak", ortak}, {"hedef", ortak2}, {"uzerineYaz", true}}))));
        EXPECT_TRUE(yanitVar(y.sor("sil", kodla({{"yol", ortak2}}))));
        EXPECT_TRUE(yanitVar(y.sor("listele", kodla({{"yol", k.yol()}}))));
      }
    });
  // Settings pushed while handlers copy them; built-ins answered by the reading thread.
  isler.emplace_back([&] {
    for (int r = 0; r < tur * 4; ++r) {
      const std::string ayar = kodla({{"surum", r}, {"dolgu", std::string(static_cast<std::size_t>(r) * 13, 'a')}});
      y.bildir("dorlan/ayar", ayar);
      (void)y.gonder("dorlan/ayar", ayar, false);  // never answered, even with an id
      // This thread alone pushes settings, so the call sees exactly the last push.
      auto a = y.sor("ayar", "{}");
      std::string kopya;
      EXPECT_FALSE(json::kayitCoz("{\"a\":" + a.Result + "}", {{"a", &kopya}})) << a.Result;
      EXPECT_EQ(kopya, ayar);
      EXPECT_TRUE(sonucEsit(y.sor("dorlan/ping", "{}"), "{}"));
    }
  });
  for (auto& t : isler) t.join();
  y.bitir();
}

}  // namespace
}  // namespace dosya
