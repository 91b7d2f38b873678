// The adapters: each decodes "params" into a fresh veriIslem, calls its
// operation and turns the outcome into the runtime's value-or-failure.
#include "adaptor.h"

#include <utility>

namespace dosya {

namespace json = sdk::json;

sdk::Hatasiz veriCoz(std::string_view params, veriIslem& v) {
  return json::kayitCoz(params, {
                                    {"yol", &v.Yol},
                                    {"ofset", &v.Ofset},
                                    {"uzunluk", &v.Uzunluk},
                                    {"kaynak", &v.Kaynak},
                                    {"hedef", &v.Hedef},
                                    {"icerik", &v.Icerik},
                                    {"ilk", &v.Ilk},
                                    {"bitti", &v.Bitti},
                                    {"uzerineYaz", &v.UzerineYaz},
                                });
}

sdk::Sonuc<json::Deger> ciktiSonuc(cikti c) {
  if (!c.Tamam) return sdk::Sorun{sdk::SorunTuru::Diger, std::move(c.Hata)};
  // Swapped into place rather than moved: GCC 12 at -O3 warns (falsely) that a
  // moved variant may be uninitialised, and warnings are errors.
  sdk::Sonuc<json::Deger> r{json::Deger{}};
  std::swap(*r, c.Veri);
  return r;
}

namespace {

template <class Islem>
sdk::Isleyici adaptor(Islem islem) {
  return [islem](sdk::Cagri& c) -> sdk::Sonuc<json::Deger> {
    veriIslem v;
    if (veriCoz(c.Veri, v)) return sdk::Sorun{sdk::SorunTuru::Diger, "gecersiz veri"};
    return ciktiSonuc(islem(v));
  };
}

}  // namespace

void kaydet(sdk::Eklenti& e) {
  e.Kayit("listele", adaptor([](const veriIslem& v) { return listele(v.Yol); }));
  e.Kayit("oku", adaptor([](const veriIslem& v) { return oku(v); }));
  e.Kayit("yaz", adaptor([](const veriIslem& v) { return yaz2(v); }));
  e.Kayit("kopyala", adaptor([](const veriIslem& v) { return kopyala(v); }));
  e.Kayit("sil", adaptor([](const veriIslem& v) { return sil(v); }));
}

}  // namespace dosya
