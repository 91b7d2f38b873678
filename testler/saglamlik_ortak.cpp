/*
 * Robustness-test helpers: seeded random bytes, whole-file writes and reads, "params" JSON text, a
 * polling exit wait, the check of one "oku" reply and a bounded shutdown. okuDogru works out from
 * the known file content what the plugin must return. sinirliBitir pairs cikisBekle with
 * e2e::bitir, killing a plugin that hangs before bitir's blocking wait.
 */
#include "saglamlik_ortak.h"

#include <signal.h>

#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "base64.h"
#include "oturum.h"

namespace saglamlik {

std::string rastgele(std::size_t n, std::uint64_t tohum) {
  std::mt19937_64 r(tohum);
  std::string s(n, '\0');
  // Each 64-bit draw is cut to its low byte; the same seed always gives the same string.
  for (char& c : s) c = static_cast<char>(r());
  return s;
}

bool dosyaYaz(const std::filesystem::path& p, std::string_view icerik) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(icerik.data(), static_cast<std::streamsize>(icerik.size()));
  // close flushes, so checking the stream after it catches open, write and flush failures
  // together.
  f.close();
  return static_cast<bool>(f);
}

std::optional<std::string> dosyaOku(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string parametre(sdk::json::Nesne n) {
  auto s = sdk::json::kodla(sdk::json::Deger(std::move(n)));
  // A failed encoding yields an empty string, not an error.
  return s ? *s : std::string();
}

bool cikisBekle(const istemci::Surec& s, std::chrono::milliseconds sure) {
  auto son = std::chrono::steady_clock::now() + sure;
  while (s.calisiyor()) {
    if (std::chrono::steady_clock::now() > son) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

testing::AssertionResult okuDogru(const istemci::Yanit& y, std::string_view icerik, std::int64_t ofset,
                                  std::int64_t uzunluk) {
  // A missing reply and an error reply both fail; the error's message is shown when there is one.
  if (!y.tamam()) return testing::AssertionFailure() << (y.hata ? y.hata->Mesaj : "yanit gelmedi");
  bool bitti = false;
  std::int64_t boyut = -1, o = -1, n = -1;
  std::string metin, yol;
  if (auto s = sdk::json::kayitCoz(
          y.sonuc,
          {{"bitti", &bitti}, {"boyut", &boyut}, {"icerik", &metin}, {"ofset", &o}, {"uzunluk", &n}, {"yol", &yol}}))
    return testing::AssertionFailure() << s->metin;
  const auto toplam = static_cast<std::int64_t>(icerik.size());
  // Short last chunk: for a 4*C+123 byte file and ofset 4*C, beklenen is min(C, 123) = 123, and
  // bitti must then be true since ofset+123 equals the size.
  const std::int64_t beklenen = std::min(uzunluk, toplam - ofset);
  std::string veri;
  if (!dosya::base64::coz(veri, metin)) return testing::AssertionFailure() << "icerik base64 degil";
  // The path is only required to be non-empty.
  if (boyut != toplam || o != ofset || n != beklenen || bitti != (ofset + beklenen >= toplam) || yol.empty())
    return testing::AssertionFailure() << "alanlar: " << y.sonuc.substr(0, 200);
  if (veri != icerik.substr(static_cast<std::size_t>(ofset), static_cast<std::size_t>(beklenen)))
    return testing::AssertionFailure() << "icerik " << ofset << " konumunda farkli";
  return testing::AssertionSuccess();
}

void sinirliBitir(istemci::Istemci& i) {
  i.girisiKapat();
  if (!cikisBekle(i.surec(), e2e::askiSuresi)) {
    ADD_FAILURE() << "eklenti girdisi bittikten sonra " << e2e::askiSuresi.count() << " s icinde cikmadi";
    // After the kill the process has surely exited, so bitir's wait returns and reports the
    // signal.
    kill(i.surec().pid(), SIGKILL);
  }
  e2e::bitir(i);
}

}  // namespace saglamlik
