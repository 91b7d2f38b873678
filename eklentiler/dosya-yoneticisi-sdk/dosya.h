#pragma once
// The five file operations and the path check they share.
#include <cstdint>
#include <string>
#include <string_view>

#include "dosya_sistemi.h"
#include "json.h"
#include "sorun.h"

namespace dosya {

inline constexpr std::int64_t maksListeKaydi = 2000;
inline constexpr std::int64_t maksParcaBoyutu = 524288;
inline constexpr std::string_view geciciEki = ".dorlan-gecici";
inline constexpr std::size_t kopyaTamponu = 32768;

// The parameters of a request; each operation reads its own fields.
struct veriIslem {
  std::string Yol;
  std::int64_t Ofset = 0;
  std::int64_t Uzunluk = 0;
  std::string Kaynak;
  std::string Hedef;
  std::string Icerik;
  bool Ilk = false;
  bool Bitti = false;
  bool UzerineYaz = false;
};

// The outcome of one operation.
struct cikti {
  bool Tamam = false;
  sdk::json::Deger Veri;
  std::string Hata;
};

// A path the host names must be non-empty and absolute; it is used cleaned.
[[nodiscard]] sdk::Sonuc<std::string> yolKontrol(std::string_view yol);

cikti listele(std::string_view yol, DosyaSistemi& fs = sistem());
cikti oku(const veriIslem& v, DosyaSistemi& fs = sistem());
cikti yaz2(const veriIslem& v, DosyaSistemi& fs = sistem());
cikti kopyala(const veriIslem& v, DosyaSistemi& fs = sistem());
cikti sil(const veriIslem& v, DosyaSistemi& fs = sistem());

}  // namespace dosya
