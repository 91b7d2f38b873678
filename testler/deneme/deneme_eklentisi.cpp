// A plugin for the end-to-end tests of the runtime: each handler provokes one
// behaviour of the runtime that a host can observe.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "sdk.h"

namespace {

using sdk::json::Deger;
using sdk::json::Nesne;

std::atomic<std::int64_t> calisan{0}, azami{0}, baslayan{0}, biten{0};

// A map result built in place: GCC 12 at -O3 takes a moved-in nested variant
// for uninitialised memory.
sdk::Sonuc<Deger> nesneSonucu() { return sdk::Sonuc<Deger>{Deger{Nesne{}}}; }
Nesne& nesne(sdk::Sonuc<Deger>& s) { return std::get<Nesne>(s->v); }

sdk::Sorun gecersizVeri() { return {sdk::SorunTuru::Cozme, "gecersiz veri"}; }

// Runs until the file "bekle" exists. Creates "isaret" once it has started,
// after its counts are taken. Tells how many ran at once at most, its start
// order and how many had finished before it started.
sdk::Sonuc<Deger> engel(sdk::Cagri& c) {
  std::string bekle, isaret;
  if (sdk::json::kayitCoz(c.Veri, {{"bekle", &bekle}, {"isaret", &isaret}})) return gecersizVeri();
  std::int64_t simdi = ++calisan;
  for (std::int64_t a = azami; a < simdi && !azami.compare_exchange_weak(a, simdi);) {
  }
  std::int64_t sira = baslayan++;
  std::int64_t bitenOnce = biten;
  if (!isaret.empty()) std::ofstream{std::filesystem::path(isaret)};
  std::error_code e;
  while (!std::filesystem::exists(std::filesystem::path(bekle), e)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  --calisan;
  ++biten;
  auto s = nesneSonucu();
  nesne(s).emplace("azami", azami.load());
  nesne(s).emplace("bitenOnce", bitenOnce);
  nesne(s).emplace("sira", sira);
  return s;
}

sdk::Sonuc<Deger> hata(sdk::Cagri& c) {
  std::string mesaj;
  if (sdk::json::kayitCoz(c.Veri, {{"mesaj", &mesaj}})) return gecersizVeri();
  return sdk::Sorun{sdk::SorunTuru::Diger, mesaj};
}

struct OzelCokus {
  int kod;
};

// Throws a value of the kind "tur" names.
sdk::Sonuc<Deger> cokus(sdk::Cagri& c) {
  std::string tur, mesaj;
  if (sdk::json::kayitCoz(c.Veri, {{"tur", &tur}, {"mesaj", &mesaj}})) return gecersizVeri();
  if (tur == "runtime_error") throw std::runtime_error(mesaj);
  if (tur == "string") throw mesaj;
  if (tur == "cstr") throw "sabit metin";
  if (tur == "int") throw 42;
  throw OzelCokus{7};
}

sdk::Sonuc<Deger> bos(sdk::Cagri&) { return Deger(); }

sdk::Sonuc<Deger> kodlanamaz(sdk::Cagri&) { return Deger(sdk::json::Ham{"{bozuk"}); }

// A string result sized so that the reply body is exactly "govde" bytes for an
// id text of "idUzunluk" bytes.
sdk::Sonuc<Deger> boyut(sdk::Cagri& c) {
  std::int64_t govde = 0, idUzunluk = 0;
  if (sdk::json::kayitCoz(c.Veri, {{"govde", &govde}, {"idUzunluk", &idUzunluk}})) return gecersizVeri();
  // {"jsonrpc":"2.0","id":<id>,"result":"<x...>"}
  std::int64_t x = govde - std::int64_t{35} - idUzunluk;
  if (x < 0) return gecersizVeri();
  return Deger(sdk::json::DuzMetin{std::string(static_cast<std::size_t>(x), 'x')});
}

// The settings copy the call got: {} when empty, else {"ayar": <settings>}.
sdk::Sonuc<Deger> ayar(sdk::Cagri& c) {
  auto s = nesneSonucu();
  if (!c.Ayar.empty()) nesne(s).emplace("ayar", sdk::json::Ham{c.Ayar});
  return s;
}

// Registered under a built-in name, so never called.
sdk::Sonuc<Deger> sahtePing(sdk::Cagri&) {
  auto s = nesneSonucu();
  nesne(s).emplace("sahte", true);
  return s;
}

}  // namespace

int main() {
  auto e = sdk::Yeni("deneme");
  e->Havuz(4)
      .Kayit("engel", engel)
      .Kayit("hata", hata)
      .Kayit("cokus", cokus)
      .Kayit("bos", bos)
      .Kayit("kodlanamaz", kodlanamaz)
      .Kayit("boyut", boyut)
      .Kayit("ayar", ayar)
      .Kayit("dorlan/ping", sahtePing);
  (void)e->Calistir(sdk::standartGiris(), sdk::standartCikis());
  return 0;
}
