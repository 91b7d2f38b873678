#include "komutlar.h"

#include <chrono>

#include "aktarim_komutlari.h"
#include "cagri.h"
#include "tablo.h"

namespace arac {
namespace {

using sdk::json::Nesne;

sdk::Sonuc<std::string> listele(istemci::Istemci& i, const Secenekler& s) {
  auto sonuc = cagir(i, "listele", Nesne{{"yol", s.yollar[0]}});
  if (!sonuc) return sonuc.sorun();
  if (s.json) return *sonuc + "\n";
  auto liste = listeCoz(*sonuc);
  if (!liste) return liste.sorun();
  return tablo(*liste);
}

sdk::Sonuc<std::string> kopyala(istemci::Istemci& i, const Secenekler& s) {
  auto sonuc =
      cagir(i, "kopyala", Nesne{{"hedef", s.yollar[1]}, {"kaynak", s.yollar[0]}, {"uzerineYaz", s.uzerineYaz}});
  if (!sonuc) return sonuc.sorun();
  if (s.json) return *sonuc + "\n";
  std::int64_t boyut = -1;
  std::string kaynak, hedef;
  if (auto e = sdk::json::kayitCoz(*sonuc, {{"boyut", &boyut}, {"hedef", &hedef}, {"kaynak", &kaynak}})) return *e;
  return "kopyalandi: " + kaynak + " -> " + hedef + " (" + std::to_string(boyut) + " bayt)\n";
}

// Whether the plugin sees a folder at `yol`: it lists only folders, and a
// folder it cannot list it still refuses to read as "dosya degil".
sdk::Sonuc<bool> klasorMu(istemci::Istemci& i, const std::string& yol) {
  auto liste = cagir(i, "listele", Nesne{{"yol", yol}});
  if (liste) return true;
  if (liste.sorun().tur == yanitYok) return liste.sorun();
  auto oku = cagir(i, "oku", Nesne{{"uzunluk", 1}, {"yol", yol}});
  if (!oku && oku.sorun().tur == yanitYok) return oku.sorun();
  return !oku && oku.sorun().metin == "dosya degil";
}

sdk::Sonuc<std::string> sil(istemci::Istemci& i, const Secenekler& s) {
  const std::string& yol = s.yollar[0];
  // Nothing in "sil" itself tells a file from a folder tree before it is gone.
  // Between this check and the deletion another program may swap one for the other.
  if (!s.klasor) {
    auto k = klasorMu(i, yol);
    if (!k) return k.sorun();
    if (*k) return sdk::Sorun{sdk::SorunTuru::Diger, yol + " bir klasor; icindekilerle silmek icin --klasor verin"};
  }
  auto sonuc = cagir(i, "sil", Nesne{{"yol", yol}});
  if (!sonuc) return sonuc.sorun();
  if (s.json) return *sonuc + "\n";
  bool klasor = false;
  std::string silinen;
  if (auto e = sdk::json::kayitCoz(*sonuc, {{"klasor", &klasor}, {"yol", &silinen}})) return *e;
  return (klasor ? "silindi (klasor): " : "silindi: ") + silinen + "\n";
}

sdk::Sonuc<std::string> merhaba(istemci::Istemci& i, const Secenekler& s) {
  auto sonuc = sonucu(i.gonder("dorlan/merhaba").get());
  if (!sonuc) return sonuc.sorun();
  if (s.json) return *sonuc + "\n";
  std::string eklenti;
  std::int64_t protokol = 0;
  if (auto e = sdk::json::kayitCoz(*sonuc, {{"eklenti", &eklenti}, {"protokol", &protokol}})) return *e;
  return "eklenti: " + eklenti + "\nprotokol: " + std::to_string(protokol) + "\n";
}

sdk::Sonuc<std::string> ping(istemci::Istemci& i, const Secenekler& s) {
  // A first exchange waits for the plugin to start (tens of milliseconds under
  // Wine), which is no part of a round trip.
  if (auto ilk = sonucu(i.gonder("dorlan/merhaba").get()); !ilk) return ilk.sorun();
  auto bas = std::chrono::steady_clock::now();
  auto sonuc = sonucu(i.gonder("dorlan/ping").get());
  auto sure = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - bas);
  if (!sonuc) return sonuc.sorun();
  if (s.json) return *sonuc + "\n";
  return "ping: " + std::to_string(sure.count()) + " µs\n";
}

}  // namespace

sdk::Sonuc<std::string> komutCalistir(istemci::Istemci& i, const Secenekler& s) {
  switch (s.komut) {
    case Komut::Listele: return listele(i, s);
    case Komut::Indir: return indir(i, s);
    case Komut::Yukle: return yukle(i, s);
    case Komut::Kopyala: return kopyala(i, s);
    case Komut::Sil: return sil(i, s);
    case Komut::Ping: return ping(i, s);
    case Komut::Merhaba: return merhaba(i, s);
  }
  return sdk::Sorun{sdk::SorunTuru::Diger, "bilinmeyen komut"};
}

}  // namespace arac
