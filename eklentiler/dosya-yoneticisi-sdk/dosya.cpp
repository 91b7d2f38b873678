// The path check and the five file operations. Every operation checks its
// paths first, then acts only through the DosyaSistemi it is given; failures
// become the short messages the host sees.
#include "dosya.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base64.h"
#include "yol.h"

namespace dosya {

namespace json = sdk::json;

namespace {

cikti basarisiz(std::string hata) { return cikti{false, {}, std::move(hata)}; }
cikti basarili(json::Nesne veri) { return cikti{true, std::move(veri), {}}; }

bool varMi(DosyaSistemi& fs, std::string_view yol) { return fs.durum(yol).tamam(); }

// Chunk buffers are kept for the next call: a fresh 512 KiB per call would
// fault in new pages every time. A buffer goes back to its pool when its last
// owner drops it ("oku": once the reply that carries its bytes is encoded).
// The workers share the pools instead of keeping thread_local buffers, whose
// destructors mingw-w64 runs on storage it has already freed.
template <class T>
std::shared_ptr<T> havuzdan(std::unique_ptr<T> (*yeni)()) {
  static std::mutex mu;
  static std::vector<std::unique_ptr<T>> bos;
  std::unique_ptr<T> t;
  {
    std::lock_guard l(mu);
    if (!bos.empty()) {
      t = std::move(bos.back());
      bos.pop_back();
    }
  }
  if (!t) t = yeni();
  return std::shared_ptr<T>(t.release(), [](auto* p) {
    std::lock_guard l(mu);
    bos.emplace_back(p);
  });
}

std::shared_ptr<char[]> okumaTamponu() {
  return havuzdan<char[]>([] { return std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(maksParcaBoyutu)); });
}

std::shared_ptr<std::string> cozumTamponu() {
  return havuzdan<std::string>([] { return std::make_unique<std::string>(); });
}

std::string geciciYolu(std::string_view hedef) {
  std::string g;
  g.reserve(hedef.size() + geciciEki.size());
  g.append(hedef).append(geciciEki);
  return g;
}

// The temporary file is removed only once its handle is gone: Windows refuses
// to delete a file that is still open without delete sharing.
void geciciAt(DosyaSistemi& fs, std::unique_ptr<Dosya>& f, const std::string& gecici) {
  f.reset();
  (void)fs.sil(gecici);
}

// Writes all of p[0..n); a write that takes nothing at all counts as a failure,
// so a file system that keeps refusing cannot spin this loop forever.
bool hepsiniYaz(Dosya& f, const char* p, std::size_t n) {
  while (n > 0) {
    auto w = f.yaz(p, n);
    if (!w.tamam() || w.deger == 0 || w.deger > n) return false;
    p += w.deger;
    n -= w.deger;
  }
  return true;
}

// The non-replacing rename reports a target that appeared after the existence
// check as Var; it is the same refusal as the check's.
bool varYuzunden(const FsDurum& h, bool degistir) { return !degistir && h && h->tur == FsHataTuru::Var; }

}  // namespace

sdk::Sonuc<std::string> yolKontrol(std::string_view yol) {
  if (yol.empty()) return sdk::Sorun{sdk::SorunTuru::Diger, "yol bos"};
  if (!mutlakMi(yol)) return sdk::Sorun{sdk::SorunTuru::Diger, "yol mutlak olmali"};
  return temizle(yol);
}

cikti listele(std::string_view yol, DosyaSistemi& fs) {
  auto t = yolKontrol(yol);
  if (!t) return basarisiz(t.sorun().metin);
  auto okunan = fs.klasorOku(*t);
  if (!okunan.tamam() || !okunan.deger) return basarisiz("klasor okunamadi");
  Klasor& k = *okunan.deger;

  // Names in byte order (string_view compares as unsigned bytes). Only the
  // first ones are ever visited, so they are put in order a batch at a time:
  // the next batch is picked out of the rest and sorted alone.
  struct Ad {
    std::string_view ad;
    std::size_t i;
  };
  std::vector<Ad> sira(k.sayi());
  for (std::size_t i = 0; i < sira.size(); ++i) sira[i] = {k.ad(i), i};
  const auto once = [](const Ad& a, const Ad& b) { return a.ad < b.ad; };
  constexpr std::size_t parti = static_cast<std::size_t>(maksListeKaydi) + 64;
  std::size_t sirali = 0;

  // The cut at the limit is made in name order, before folders move forward;
  // each group keeps the name order it was filled in.
  json::Dizi klasorler;
  json::Dizi digerleri;
  std::size_t eklenen = 0;
  for (std::size_t j = 0; j < sira.size(); ++j) {
    if (eklenen == static_cast<std::size_t>(maksListeKaydi)) break;
    if (j == sirali) {
      sirali = std::min(sira.size(), j + parti);
      std::nth_element(sira.begin() + j, sira.begin() + sirali - 1, sira.end(), once);
      std::sort(sira.begin() + j, sira.begin() + sirali - 1, once);
    }
    const std::size_t i = sira[j].i;
    auto d = k.durum(i);
    if (!d.tamam()) continue;
    const bool klasor = d.deger.klasor;
    (klasor ? klasorler : digerleri)
        .emplace_back(json::Kayit{
            {"ad", std::string(sira[j].ad)},
            {"tip", json::DuzMetin{klasor ? "klasor" : "dosya"}},
            {"boyut", d.deger.boyut},
            {"degisim", d.deger.degisim.saniye},
        });
    ++eklenen;
  }
  klasorler.insert(klasorler.end(), std::make_move_iterator(digerleri.begin()),
                   std::make_move_iterator(digerleri.end()));

  return basarili({
      {"kayitlar", std::move(klasorler)},
      {"toplam", static_cast<std::int64_t>(k.sayi())},
      {"yol", std::move(*t)},
  });
}

cikti oku(const veriIslem& v, DosyaSistemi& fs) {
  auto t = yolKontrol(v.Yol);
  if (!t) return basarisiz(t.sorun().metin);
  auto ac = fs.ac(*t, AcmaKipi::Oku);
  if (!ac.tamam() || !ac.deger) return basarisiz("dosya acilamadi");
  std::unique_ptr<Dosya> f = std::move(ac.deger);  // closed on every way out
  auto bilgi = f->durum();
  if (!bilgi.tamam() || bilgi.deger.klasor) return basarisiz("dosya degil");

  const std::int64_t boyut = bilgi.deger.boyut;
  const std::int64_t ofset = std::clamp<std::int64_t>(v.Ofset, 0, std::max<std::int64_t>(boyut, 0));
  const std::size_t uzunluk =
      static_cast<std::size_t>(v.Uzunluk >= 1 && v.Uzunluk <= maksParcaBoyutu ? v.Uzunluk : maksParcaBoyutu);

  auto tampon = okumaTamponu();
  std::size_t n = 0;
  while (n < uzunluk) {
    auto r = f->konumluOku(tampon.get() + n, uzunluk - n, ofset + static_cast<std::int64_t>(n));
    if (!r.tamam()) return basarisiz("okunamadi");
    if (r.deger == 0) break;
    n += r.deger;
  }
  (void)f->kapat();

  // The base64 text is written straight into the reply when it is encoded.
  json::Yazici icerik{[tampon, n](std::string& c) {
    c += '"';
    base64::kodla(c, tampon.get(), n);
    c += '"';
  }};
  return basarili({
      {"bitti", ofset + static_cast<std::int64_t>(n) >= boyut},
      {"boyut", boyut},
      {"icerik", std::move(icerik)},
      {"ofset", ofset},
      {"uzunluk", static_cast<std::int64_t>(n)},
      {"yol", std::move(*t)},
  });
}

cikti yaz2(const veriIslem& v, DosyaSistemi& fs) {
  auto t = yolKontrol(v.Yol);
  if (!t) return basarisiz(t.sorun().metin);
  const std::string& hedef = *t;
  const auto tampon = cozumTamponu();
  std::string& parca = *tampon;
  if (!base64::coz(parca, v.Icerik) || parca.size() > static_cast<std::size_t>(maksParcaBoyutu)) {
    return basarisiz("gecersiz parca");
  }
  const std::string gecici = geciciYolu(hedef);

  if (v.Ilk) {
    if (!v.UzerineYaz && varMi(fs, hedef)) return basarisiz("dosya zaten var");
    auto yeni = fs.ac(gecici, AcmaKipi::OlusturYaz);
    if (!yeni.tamam() || !yeni.deger || yeni.deger->kapat()) return basarisiz("dosya olusturulamadi");
  }

  auto ac = fs.ac(gecici, AcmaKipi::Ekle);
  if (!ac.tamam() || !ac.deger) return basarisiz("yazma oturumu bulunamadi");
  std::unique_ptr<Dosya> f = std::move(ac.deger);
  if (!hepsiniYaz(*f, parca.data(), parca.size()) || f->kapat()) {
    geciciAt(fs, f, gecici);
    return basarisiz("yazılamadı");
  }
  f.reset();

  if (!v.Bitti) return basarili({{"bitti", false}, {"yol", hedef}});

  if (!v.UzerineYaz && varMi(fs, hedef)) {
    geciciAt(fs, f, gecici);
    return basarisiz("dosya zaten var");
  }
  // The size of the finished temporary file is what the rename puts in place;
  // it answers for the target when the target's own status cannot be read
  // after the rename (something removed it in that instant). Without it no
  // size could ever be reported, so the file is not put in place at all.
  auto geciciDurum = fs.durum(gecici);
  if (!geciciDurum.tamam()) {
    geciciAt(fs, f, gecici);
    return basarisiz("dosya kaydedilemedi");
  }
  // Without "uzerineYaz" the rename itself refuses an existing target, so a
  // target created after the check above is never replaced.
  if (auto h = fs.yenidenAdlandir(gecici, hedef, v.UzerineYaz)) {
    geciciAt(fs, f, gecici);
    return basarisiz(varYuzunden(h, v.UzerineYaz) ? "dosya zaten var" : "dosya kaydedilemedi");
  }
  auto son = fs.durum(hedef);
  const std::int64_t boyut = son.tamam() ? son.deger.boyut : geciciDurum.deger.boyut;
  return basarili({{"bitti", true}, {"boyut", boyut}, {"yol", hedef}});
}

cikti kopyala(const veriIslem& v, DosyaSistemi& fs) {
  auto k = yolKontrol(v.Kaynak);
  if (!k) return basarisiz("kaynak: " + k.sorun().metin);
  auto h = yolKontrol(v.Hedef);
  if (!h) return basarisiz("hedef: " + h.sorun().metin);
  const std::string& kaynak = *k;
  const std::string& hedef = *h;

  auto kb = fs.durum(kaynak);
  if (!kb.tamam() || kb.deger.klasor) return basarisiz("kaynak dosya degil");
  if (!v.UzerineYaz && varMi(fs, hedef)) return basarisiz("hedef dosya zaten var");

  // The source stays open until the very end, after the rename: on Windows a
  // copy of a file onto itself is then refused by the rename, not half done.
  auto srcAc = fs.ac(kaynak, AcmaKipi::Oku);
  if (!srcAc.tamam() || !srcAc.deger) return basarisiz("kaynak acilamadi");
  std::unique_ptr<Dosya> src = std::move(srcAc.deger);

  const std::string gecici = geciciYolu(hedef);
  auto dstAc = fs.ac(gecici, AcmaKipi::OlusturOkuYaz);
  if (!dstAc.tamam() || !dstAc.deger) return basarisiz("hedef olusturulamadi");
  std::unique_ptr<Dosya> dst = std::move(dstAc.deger);

  std::array<char, kopyaTamponu> tampon;
  if (src->kopyala(*dst, tampon) || dst->kapat()) {
    geciciAt(fs, dst, gecici);
    return basarisiz("kopyalanamadi");
  }
  dst.reset();

  if (auto hata = fs.yenidenAdlandir(gecici, hedef, v.UzerineYaz)) {
    (void)fs.sil(gecici);
    return basarisiz(varYuzunden(hata, v.UzerineYaz) ? "hedef dosya zaten var" : "hedef kaydedilemedi");
  }
  (void)src->kapat();
  return basarili({{"boyut", kb.deger.boyut}, {"hedef", hedef}, {"kaynak", kaynak}});
}

cikti sil(const veriIslem& v, DosyaSistemi& fs) {
  auto t = yolKontrol(v.Yol);
  if (!t) return basarisiz(t.sorun().metin);
  auto bilgi = fs.durum(*t);
  if (!bilgi.tamam()) return basarisiz("dosya bulunamadi");
  if (bilgi.deger.klasor) {
    if (surucuKokuMu(*t)) return basarisiz("sürücü kökü silinemez");
    if (fs.agacSil(*t)) return basarisiz("klasör silinemedi");
    return basarili({{"klasor", true}, {"yol", std::move(*t)}});
  }
  if (fs.sil(*t)) return basarisiz("silinemedi");
  return basarili({{"yol", std::move(*t)}});
}

}  // namespace dosya
