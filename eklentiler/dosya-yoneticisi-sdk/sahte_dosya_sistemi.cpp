/*
 * Wraps a real DosyaSistemi so tests can fail chosen calls: each override first asks `sor` with
 * the operation and path, returns the injected error if one comes back, and otherwise delegates.
 * Folder reads and opened files are wrapped in turn, so calls on their entries and handles pass
 * through the same decision, keyed by the path they were opened under. The wrappers keep a
 * reference to the double, so it must outlive every folder and file it handed out.
 */
#include "sahte_dosya_sistemi.h"

#include <algorithm>
#include <utility>

namespace dosya {
namespace {

// A folder read whose entries' status can be failed one by one.
class SahteKlasor final : public Klasor {
 public:
  SahteKlasor(std::unique_ptr<Klasor> gercek, std::string yol, const SahteDosyaSistemi& fs)
      : gercek_(std::move(gercek)), yol_(std::move(yol)), fs_(fs) {}

  std::size_t sayi() const override { return gercek_->sayi(); }
  std::string_view ad(std::size_t i) const override { return gercek_->ad(i); }
  FsSonuc<Durum> durum(std::size_t i) override {
    // A root such as Z:\ already ends with the separator.
    const bool ayiracli = !yol_.empty() && yol_.back() == '\\';
    // Example: folder "Z:\a" and entry "x" are asked as "Z:\a\x"; folder "Z:\" and "x" as "Z:\x",
    // with no doubled separator.
    if (auto h = fs_.sor(FsIslem::GirdiDurumu, yol_ + (ayiracli ? "" : "\\") + std::string(ad(i)))) return {{}, h};
    return gercek_->durum(i);
  }

 private:
  std::unique_ptr<Klasor> gercek_;
  std::string yol_;
  const SahteDosyaSistemi& fs_;
};

// An open file whose calls can be failed, asked with the path it was opened under.
class SahteDosya final : public Dosya {
 public:
  SahteDosya(std::unique_ptr<Dosya> gercek, std::string yol, const SahteDosyaSistemi& fs)
      : gercek_(std::move(gercek)), yol_(std::move(yol)), fs_(fs) {}

  FsSonuc<Durum> durum() override {
    if (auto h = fs_.sor(FsIslem::DosyaDurum, yol_)) return {{}, h};
    return gercek_->durum();
  }
  FsSonuc<std::size_t> konumluOku(char* p, std::size_t n, std::int64_t ofset) override {
    if (auto h = fs_.sor(FsIslem::DosyaKonumluOku, yol_)) return {0, h};
    return gercek_->konumluOku(p, n, ofset);
  }
  FsSonuc<std::size_t> oku(char* p, std::size_t n) override {
    if (auto h = fs_.sor(FsIslem::DosyaOku, yol_)) return {0, h};
    return gercek_->oku(p, n);
  }
  FsSonuc<std::size_t> yaz(const char* p, std::size_t n) override {
    if (auto h = fs_.sor(FsIslem::DosyaYaz, yol_)) return {0, h};
    // With a limit of 3, a 10-byte write passes only 3 bytes to the real file and reports 3, so
    // the caller must loop for the rest.
    if (auto sinir = fs_.kisaYazSiniri()) n = std::min(n, *sinir);
    return gercek_->yaz(p, n);
  }
  // An injected failure leaves the real file open; the destructor still closes it.
  FsDurum kapat() override {
    if (auto h = fs_.sor(FsIslem::DosyaKapat, yol_)) return h;
    return gercek_->kapat();
  }

 private:
  std::unique_ptr<Dosya> gercek_;
  std::string yol_;
  const SahteDosyaSistemi& fs_;
};

}  // namespace

void SahteDosyaSistemi::bozuk(FsIslem islem, std::string son, FsHata hata) {
  // The new rule is checked first and the earlier chain only when it does not match; an empty
  // `son` matches every path, since any string ends with "".
  karar_ = [onceki = std::move(karar_), islem, son = std::move(son), hata](
               FsIslem i, std::string_view yol) -> std::optional<FsHata> {
    if (i == islem && yol.ends_with(son)) return hata;
    return onceki ? onceki(i, yol) : std::nullopt;
  };
}

FsSonuc<std::unique_ptr<Klasor>> SahteDosyaSistemi::klasorOku(std::string_view yol) {
  if (auto h = sor(FsIslem::KlasorOku, yol)) return {nullptr, h};
  auto r = gercek_.klasorOku(yol);
  // A real failure is passed back unwrapped, with its null value.
  if (!r.tamam()) return r;
  // Wrapping the listing lets GirdiDurumu failures be injected per entry.
  return {std::make_unique<SahteKlasor>(std::move(r.deger), std::string(yol), *this), {}};
}

FsSonuc<Durum> SahteDosyaSistemi::durum(std::string_view yol) {
  if (auto h = sor(FsIslem::Durum, yol)) return {{}, h};
  return gercek_.durum(yol);
}

FsSonuc<std::unique_ptr<Dosya>> SahteDosyaSistemi::ac(std::string_view yol, AcmaKipi kip) {
  if (auto h = sor(FsIslem::Ac, yol)) return {nullptr, h};
  auto r = gercek_.ac(yol, kip);
  if (!r.tamam()) return r;
  return {std::make_unique<SahteDosya>(std::move(r.deger), std::string(yol), *this), {}};
}

FsDurum SahteDosyaSistemi::yenidenAdlandir(std::string_view eski, std::string_view yeni, bool degistir) {
  // The old path is asked before the new one; a failure on either stops before the real rename
  // runs.
  if (auto h = sor(FsIslem::Yeniden, eski)) return h;
  if (auto h = sor(FsIslem::Yeniden, yeni)) return h;
  return gercek_.yenidenAdlandir(eski, yeni, degistir);
}

FsDurum SahteDosyaSistemi::sil(std::string_view yol) {
  if (auto h = sor(FsIslem::Sil, yol)) return h;
  return gercek_.sil(yol);
}

FsDurum SahteDosyaSistemi::agacSil(std::string_view yol) {
  if (auto h = sor(FsIslem::AgacSil, yol)) return h;
  return gercek_.agacSil(yol);
}

}  // namespace dosya
