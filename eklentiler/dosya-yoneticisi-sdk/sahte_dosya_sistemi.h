#pragma once
// A fault-injecting double for tests: delegates to a real DosyaSistemi and
// fails the calls a test chooses, so every failure branch can be reached.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dosya_sistemi.h"

namespace dosya {

// Every call the double can fail. Dosya* calls are made on an open file,
// with the path it was opened under.
enum class FsIslem {
  KlasorOku, GirdiDurumu, Durum, Ac, Yeniden, Sil, AgacSil,
  DosyaDurum, DosyaKonumluOku, DosyaOku, DosyaYaz, DosyaKapat,
};

class SahteDosyaSistemi : public DosyaSistemi {
 public:
  // Decides, per call, whether it fails: return a failure to inject it. For
  // GirdiDurumu the path is the folder path joined to the entry name by '\';
  // Yeniden is asked with the old path, then with the new one.
  using Karar = std::function<std::optional<FsHata>(FsIslem, std::string_view yol)>;

  explicit SahteDosyaSistemi(DosyaSistemi& gercek = sistem()) : gercek_(gercek) {}
  void kararVer(Karar k) { karar_ = std::move(k); }
  // Shorthand: fail every call of `islem` whose path ends with `son` (any path
  // when empty); adds to the decisions set before, which are asked after it.
  void bozuk(FsIslem islem, std::string son = {}, FsHata hata = {FsHataTuru::Diger, 5});
  // A short write: DosyaYaz takes at most `n` bytes per call.
  void kisaYaz(std::size_t n) { kisaYaz_ = n; }

  FsSonuc<std::unique_ptr<Klasor>> klasorOku(std::string_view yol) override;
  FsSonuc<Durum> durum(std::string_view yol) override;
  FsSonuc<std::unique_ptr<Dosya>> ac(std::string_view yol, AcmaKipi kip) override;
  FsDurum yenidenAdlandir(std::string_view eski, std::string_view yeni, bool degistir) override;
  FsDurum sil(std::string_view yol) override;
  FsDurum agacSil(std::string_view yol) override;

  std::optional<FsHata> sor(FsIslem islem, std::string_view yol) const {
    return karar_ ? karar_(islem, yol) : std::nullopt;
  }
  std::optional<std::size_t> kisaYazSiniri() const { return kisaYaz_; }

 private:
  DosyaSistemi& gercek_;
  Karar karar_;
  std::optional<std::size_t> kisaYaz_;
};

}  // namespace dosya
