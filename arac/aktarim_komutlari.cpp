/*
 * Implements the "indir" and "yukle" commands on top of the chunked transfers, each able to
 * resume. A resumed download starts at the local file's current size. A resumed upload first finds
 * the temporary file an interrupted upload left beside its target and reads all of it back,
 * comparing it with the local file. Only when every byte matches does it send the rest from that
 * size. Progress goes to standard error, and the result is a line of text or, with --json, JSON.
 */
#include "aktarim_komutlari.h"

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "aktarim.h"
#include "cagri.h"
#include "ilerleme.h"
#include "tablo.h"
#include "uzak_yol.h"

namespace arac {
namespace {

using istemci::YerelDosya;
using sdk::json::Nesne;

// Appended to the target path; hedef gives hedef.dorlan-gecici.
inline constexpr std::string_view geciciEki = ".dorlan-gecici";

sdk::Sorun reddet(std::string metin) { return {sdk::SorunTuru::Diger, std::move(metin)}; }

// The callback holds il by reference, so il must outlive the transfer that calls it.
istemci::IlerlemeBildirimi bildirim(Ilerleme& il) {
  return [&il](std::int64_t yapilan, std::int64_t toplam) { il.guncelle(yapilan, toplam); };
}

// The size of `gecici`, the temporary file an interrupted upload left, as a
// listing of its folder shows it; asked of "oku" when the listing was cut.
sdk::Sonuc<std::int64_t> geciciBoyutu(istemci::Istemci& i, const std::string& gecici) {
  auto [klasor, ad] = klasorVeAd(gecici);
  auto sonuc = cagir(i, "listele", Nesne{{"yol", klasor}});
  if (!sonuc) return sonuc.sorun();
  auto liste = listeCoz(*sonuc);
  if (!liste) return liste.sorun();
  for (const auto& k : liste->kayitlar) {
    if (k.ad != ad) continue;
    if (k.klasor) return reddet(gecici + " bir klasor; devam edilemez");
    return k.boyut;
  }
  // A listing with fewer entries than its total may have cut the file off. In that case a 1-byte
  // read is made only for the size its reply reports.
  if (liste->toplam > static_cast<std::int64_t>(liste->kayitlar.size())) {
    auto oku = cagir(i, "oku", Nesne{{"uzunluk", 1}, {"yol", gecici}});
    // A lost reply is passed on; any other refusal of the read falls through to the "not found"
    // message.
    if (!oku && oku.sorun().tur == yanitYok) return oku.sorun();
    std::int64_t boyut = -1;
    if (oku && !sdk::json::kayitCoz(*oku, {{"boyut", &boyut}})) return boyut;
  }
  return reddet("yarim kalmis yukleme yok (" + gecici + " bulunamadi); --devam olmadan yukleyin");
}

// Where an interrupted upload of `f` to `hedef` goes on: the size of its
// temporary file, once every byte of it has been read back and found equal
// to the start of `f`.
sdk::Sonuc<std::int64_t> devamNoktasi(istemci::Istemci& i, const YerelDosya& f, std::int64_t boyut,
                                      const std::string& hedef, int yolda) {
  const std::string gecici = hedef + std::string(geciciEki);
  auto geciciBoyut = geciciBoyutu(i, gecici);
  if (!geciciBoyut) return geciciBoyut.sorun();
  // A temporary file longer than the local one cannot be a start of it.
  if (*geciciBoyut > boyut)
    return reddet(gecici + " (" + std::to_string(*geciciBoyut) + " bayt) yerel dosyadan (" + std::to_string(boyut) +
                  " bayt) uzun; devam edilemez");
  // An empty temporary file needs no reading back.
  if (*geciciBoyut == 0) return std::int64_t{0};
  std::string yerel;
  auto karsilastir = [&](std::int64_t ofset, std::string_view veri) -> sdk::Hatasiz {
    if (auto e = f.oku(ofset, veri.size(), yerel)) return *e;
    // Reports the file offset of the first differing byte. A mismatch 17 bytes into the chunk at
    // ofset C gives C+17.
    auto [a, b] = std::mismatch(veri.begin(), veri.end(), yerel.begin());
    if (a != veri.end())
      return reddet(gecici + " yerel dosyayla uyusmuyor (ilk fark " + std::to_string(ofset + (a - veri.begin())) +
                    ". baytta); devam edilemez");
    return std::nullopt;
  };
  Ilerleme il(STDERR_FILENO);
  auto okunan = istemci::Aktarim(i).oku({gecici, 0, *geciciBoyut, yolda}, karsilastir, bildirim(il));
  if (!okunan) return okunan.sorun();
  // Fewer bytes read than the listed size means the file shrank while it was compared.
  if (okunan->okunan != *geciciBoyut) return reddet(gecici + " okunurken degisti; devam edilemez");
  return *geciciBoyut;
}

}  // namespace

sdk::Sonuc<std::string> indir(istemci::Istemci& i, const Secenekler& s) {
  const std::string &uzak = s.yollar[0], &yerel = s.yollar[1];
  std::int64_t baslangic = 0;
  if (s.devam) {
    // The local size becomes the offset asked of the plugin; a size beyond the remote end makes
    // the plugin refuse the read.
    auto b = YerelDosya::boyutu(yerel);
    if (!b) return b.sorun();
    baslangic = *b;
  }
  // Opened at the first chunk, so that a refused read leaves no empty file behind.
  std::optional<YerelDosya> f;
  auto al = [&](std::int64_t ofset, std::string_view veri) -> sdk::Hatasiz {
    if (!f) {
      auto a = YerelDosya::yazmaya(yerel, s.devam);
      if (!a) return a.sorun();
      f.emplace(std::move(*a));
    }
    return f->yaz(ofset, veri);
  };
  Ilerleme il(STDERR_FILENO, baslangic);
  auto sonuc = istemci::Aktarim(i).oku({uzak, baslangic, -1, s.yolda}, al, bildirim(il));
  // Called before the result is checked, so the bar is ended on failure as well.
  il.bitir();
  if (!sonuc) return sonuc.sorun();
  // "oku" has no result worth passing on whole (its last chunk); this summary stands in for it.
  if (s.json) {
    auto j = sdk::json::kodla(Nesne{{"boyut", sonuc->boyut}, {"yerel", yerel}, {"yol", sonuc->yol}});
    if (!j) return j.sorun();
    return *j + "\n";
  }
  std::string metin = "indirildi: " + sonuc->yol + " -> " + yerel + " (" + std::to_string(sonuc->boyut) + " bayt";
  if (baslangic > 0) metin += ", " + std::to_string(baslangic) + " bayttan devam edildi";
  return metin + ")\n";
}

sdk::Sonuc<std::string> yukle(istemci::Istemci& i, const Secenekler& s) {
  const std::string &yerel = s.yollar[0], &uzak = s.yollar[1];
  auto f = YerelDosya::okumaya(yerel);
  if (!f) return f.sorun();
  auto boyut = f->boyut();
  if (!boyut) return boyut.sorun();
  std::int64_t baslangic = 0;
  if (s.devam) {
    auto d = devamNoktasi(i, *f, *boyut, uzak, s.yolda);
    if (!d) return d.sorun();
    baslangic = *d;
  }
  Ilerleme il(STDERR_FILENO, baslangic);
  // &*f stays valid because f lives until this function returns.
  auto sonuc = istemci::Aktarim(i).yaz({&*f, *boyut, uzak, baslangic, s.uzerineYaz}, bildirim(il));
  il.bitir();
  if (!sonuc) return sonuc.sorun();
  // With --json, the plugin's reply to the last "yaz" is printed as it came.
  if (s.json) return *sonuc + "\n";
  std::int64_t yazilan = -1;
  std::string yol;
  if (auto e = sdk::json::kayitCoz(*sonuc, {{"boyut", &yazilan}, {"yol", &yol}})) return *e;
  std::string metin = "yuklendi: " + yerel + " -> " + yol + " (" + std::to_string(yazilan) + " bayt";
  if (baslangic > 0) metin += ", " + std::to_string(baslangic) + " bayttan devam edildi";
  return metin + ")\n";
}

}  // namespace arac
