#include "calistir.h"

#include <cstdio>
#include <string>

#include "cagri.h"
#include "eklenti.h"
#include "istemci.h"
#include "komutlar.h"
#include "secenekler.h"

namespace arac {
namespace {

void yaz(std::FILE* f, std::string_view s) { std::fwrite(s.data(), 1, s.size(), f); }

int hata(std::string_view metin) {
  yaz(stderr, "dy: " + std::string(metin) + "\n");
  return cikisHata;
}

// How the plugin ended and what it said on stderr, for when it went without answering.
std::string bitisNotu(const sdk::Sonuc<istemci::Cikis>& c, const std::string& hataCiktisi) {
  std::string not_;
  if (c)
    not_ = c->sinyal ? " (sinyal " + std::to_string(c->sinyal) + ")" : " (cikis kodu " + std::to_string(c->kod) + ")";
  if (!hataCiktisi.empty()) not_ += "\neklentinin stderr'i:\n" + hataCiktisi;
  return not_;
}

}  // namespace

int calistir(const std::vector<std::string_view>& argumanlar) {
  if (argumanlar.empty()) {
    yaz(stdout, yardimMetni());
    return cikisKullanim;
  }
  auto s = secenekleriOku(argumanlar);
  if (!s) {
    yaz(stderr, "dy: " + s.sorun().metin + "\n" + std::string(kullanimSatiri()) + "\n");
    return cikisKullanim;
  }
  if (s->yardim) {
    yaz(stdout, yardimMetni());
    return cikisBasari;
  }
  auto ayar = eklentiAyari(s->eklenti);
  if (!ayar) return hata(ayar.sorun().metin);
  auto i = istemci::Istemci::baslat(*ayar);
  if (!i) return hata("eklenti baslatilamadi: " + i.sorun().metin);
  auto cikti = komutCalistir(**i, *s);
  // Closing the input lets the plugin finish the requests still in flight and exit on its own.
  (*i)->girisiKapat();
  auto cikis = (*i)->bekle();
  if (!cikti) {
    std::string metin = cikti.sorun().metin;
    if (cikti.sorun().tur == yanitYok) metin += bitisNotu(cikis, (*i)->surec().hataCiktisi());
    return hata(metin);
  }
  yaz(stdout, *cikti);
  return cikisBasari;
}

}  // namespace arac
