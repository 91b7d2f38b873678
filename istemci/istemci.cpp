#include "istemci.h"

#include <utility>

namespace istemci {
namespace {

constexpr std::string_view uzunlukOneki = "Content-Length: ";

// The body length of "Content-Length: N\r\n", the one header line a plugin writes.
std::optional<std::size_t> uzunlukSatiri(std::string_view s) {
  if (!s.starts_with(uzunlukOneki) || !s.ends_with("\r\n")) return std::nullopt;
  s = s.substr(uzunlukOneki.size(), s.size() - uzunlukOneki.size() - 2);
  if (s.empty() || s.size() > 7 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::size_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n > static_cast<std::size_t>(sdk::MaksMesaj)) return std::nullopt;
  return n;
}

std::string gorunur(std::string_view s) { return std::string(s.substr(0, 80)); }

}  // namespace

sdk::Sonuc<sdk::json::Deger> Yanit::coz() const {
  if (!geldi) return sdk::Sorun{sdk::SorunTuru::Okuma, "yanit gelmedi"};
  if (hata) return sdk::Sorun{sdk::SorunTuru::Diger, hata->Error()};
  return sdk::json::coz(sonuc);
}

sdk::Sonuc<std::unique_ptr<Istemci>> Istemci::baslat(const SurecAyari& s, IstemciAyari a) {
  auto surec = Surec::baslat(s);
  if (!surec) return surec.sorun();
  auto giris = FdGiris::ac((*surec)->okumaFd());
  if (!giris) return giris.sorun();
  std::unique_ptr<Istemci> i(new Istemci(std::move(*surec), std::move(*giris), a));
  i->okuyucu_ = std::thread([p = i.get()] { p->okuyucu(); });
  return i;
}

Istemci::Istemci(std::unique_ptr<Surec> s, std::unique_ptr<FdGiris> g, IstemciAyari a)
    : ayar_(a), surec_(std::move(s)), giris_(std::move(g)), cikis_(surec_->yazmaFd()) {}

Istemci::~Istemci() {
  giris_->durdur();
  if (okuyucu_.joinable()) okuyucu_.join();
}

std::future<Yanit> Istemci::gonder(std::string_view method, std::string_view params) {
  return gonderId(std::to_string(++sonId_), method, params);
}

std::future<Yanit> Istemci::gonderId(std::string id, std::string_view method, std::string_view params) {
  std::promise<Yanit> p;
  auto f = p.get_future();
  sdk::Mesaj m;
  m.Id = std::move(id);
  m.Method = method;
  m.Params = params;
  // A request that never reached the plugin resolves, unanswered, when reading ends.
  (void)mesajYaz(m, &p);
  return f;
}

sdk::Hatasiz Istemci::bildir(std::string_view method, std::string_view params) {
  sdk::Mesaj m;
  m.Method = method;
  m.Params = params;
  return mesajYaz(m, nullptr);
}

sdk::Hatasiz Istemci::mesajYaz(const sdk::Mesaj& m, std::promise<Yanit>* p) {
  std::lock_guard y(yazMu_);
  auto& govde = tampon_.govdeBaslat();
  sdk::Hatasiz sorun = sdk::govdeYaz(govde, m);
  std::string_view cerceve;
  if (!sorun) {
    auto c = tampon_.bitir();
    if (c) cerceve = *c;
    else sorun = c.sorun();
  }
  if (sorun) {
    if (p) p->set_value(Yanit{});
    return sorun;
  }
  if (p) {
    std::lock_guard b(bekleyenMu_);
    if (okumaBitti_) p->set_value(Yanit{});
    else bekleyen_.emplace(m.Id, std::move(*p));
  }
  if (girisKapali_) return sdk::Sorun{sdk::SorunTuru::Yazma, "girdi kapatildi"};
  return cikis_.yaz(cerceve);
}

sdk::Hatasiz Istemci::hamYaz(std::string_view bytes) {
  std::lock_guard y(yazMu_);
  if (girisKapali_) return sdk::Sorun{sdk::SorunTuru::Yazma, "girdi kapatildi"};
  return cikis_.yaz(bytes);
}

void Istemci::girisiKapat() {
  std::lock_guard y(yazMu_);
  girisKapali_ = true;
  surec_->girisiKapat();
}

void Istemci::cikisiKapat() {
  giris_->durdur();
  if (okuyucu_.joinable()) okuyucu_.join();
  surec_->cikisiKapat();
}

sdk::Sonuc<Cikis> Istemci::bekle() {
  auto c = surec_->bekle();
  // Everything the plugin wrote is in the channel now; what a process it
  // left behind might still hold open must not keep the reader waiting.
  giris_->tuket();
  if (okuyucu_.joinable()) okuyucu_.join();
  return c;
}

void Istemci::okuyucu() {
  sdk::TamponluOkuyucu r(*giris_, ayar_.okumaTamponu);
  std::string satir, bos, govde, sorun;
  for (;;) {
    satir.clear();
    if (auto s = r.satirOku(satir, sdk::maksBaslikSatiri)) {
      if (s->tur != sdk::SorunTuru::GirdiSonu && !giris_->durdurulduMu()) sorun = s->metin;
      break;
    }
    auto n = uzunlukSatiri(satir);
    if (!n) {
      sorun = "gecersiz baslik satiri: " + gorunur(satir);
      break;
    }
    bos.clear();
    if (auto s = r.satirOku(bos, sdk::maksBaslikSatiri); s || bos != "\r\n") {
      sorun = "baslik bos satirla bitmedi: " + gorunur(bos);
      break;
    }
    govde.resize(*n);
    if (auto [alinan, s] = r.tamOku(govde.data(), *n); s) {
      if (!giris_->durdurulduMu()) sorun = "govde yarida kaldi: " + std::to_string(alinan) + " / " + std::to_string(*n);
      break;
    }
    auto m = sdk::govdeCoz(govde);
    if (!m) {
      sorun = "govde cozulemedi: " + gorunur(govde);
      break;
    }
    dagit(ayar_.cerceveleriTut ? satir + bos + govde : std::string(), std::move(*m));
  }
  std::multimap<std::string, std::promise<Yanit>> kalan;
  {
    std::lock_guard b(bekleyenMu_);
    okumaBitti_ = true;
    if (okumaSorunu_.empty()) okumaSorunu_ = sorun;
    kalan.swap(bekleyen_);
  }
  for (auto& [id, p] : kalan) p.set_value(Yanit{});
}

void Istemci::dagit(std::string ham, sdk::Mesaj m) {
  std::optional<std::promise<Yanit>> p;
  {
    std::lock_guard b(bekleyenMu_);
    auto it = m.Id.empty() ? bekleyen_.end() : bekleyen_.find(m.Id);
    if (it != bekleyen_.end()) {
      p = std::move(it->second);
      bekleyen_.erase(it);
    }
    if (!p) sahipsizler_.push_back(m);
    if (ayar_.cerceveleriTut) cerceveler_.push_back({std::move(ham), p ? m : std::move(m)});
  }
  // Transfers carry chunks of half a megabyte: the result is moved, not copied.
  if (p) p->set_value(Yanit{true, std::move(m.Result), std::move(m.Error)});
}

std::vector<Cerceve> Istemci::cerceveler() const {
  std::lock_guard b(bekleyenMu_);
  return cerceveler_;
}

std::vector<sdk::Mesaj> Istemci::sahipsizler() const {
  std::lock_guard b(bekleyenMu_);
  return sahipsizler_;
}

std::string Istemci::okumaSorunu() const {
  std::lock_guard b(bekleyenMu_);
  return okumaSorunu_;
}

}  // namespace istemci
