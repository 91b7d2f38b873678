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

// The id of a body that begins the way the plugin writes replies,
// {"jsonrpc":"2.0","id":N, with N an integer; empty for any other body.
std::string_view onekId(std::string_view govde) {
  constexpr std::string_view onek = R"({"jsonrpc":"2.0","id":)";
  if (!govde.starts_with(onek)) return {};
  std::size_t son = onek.size();
  while (son < govde.size() && govde[son] >= '0' && govde[son] <= '9') ++son;
  if (son == onek.size() || son == govde.size() || govde[son] != ',') return {};
  return govde.substr(onek.size(), son - onek.size());
}

}  // namespace

// govdeCoz's fields with "result" decoded in place into an AlanliIstek's
// fields. Built once per reading thread: its strings keep their memory.
struct Istemci::HizliCozucu {
  std::string jsonrpc, id, method, params;
  std::optional<sdk::Hata> hata;
  AlanliIstek* hedef = nullptr;
  int sonuclar = 0;       // result objects met; the later of two would win over the first
  bool sonucBos = false;  // a null result met
  std::vector<sdk::json::Alan> tablo{
      {"jsonrpc", &jsonrpc},
      {"id", sdk::json::HamHedef{&id}},
      {"method", &method},
      {"params", sdk::json::HamHedef{&params}},
      {"result", sdk::json::AltKayit{[this] {
                                       ++sonuclar;
                                       return hedef->alanlar();
                                     },
                                     [this] { sonucBos = true; }}},
      {"error", sdk::json::AltKayit{[this]() -> std::vector<sdk::json::Alan> {
                                      if (!hata) hata.emplace();
                                      return {{"code", &hata->Kod}, {"message", &hata->Mesaj}};
                                    },
                                    [this] { hata.reset(); }}},
  };

  HizliCozucu() = default;
  HizliCozucu(const HizliCozucu&) = delete;
  HizliCozucu& operator=(const HizliCozucu&) = delete;

  // True when `govde` is a reply with id `beklenen`, no error and one result
  // object, now in a's fields. False says nothing of the body's validity.
  bool coz(std::string_view govde, std::string_view beklenen, AlanliIstek& a) {
    jsonrpc.clear();
    id.clear();
    method.clear();
    params.clear();
    hata.reset();
    hedef = &a;
    sonuclar = 0;
    sonucBos = false;
    if (sdk::json::kayitCoz(govde, tablo)) return false;
    return id == beklenen && sonuclar == 1 && !sonucBos && !hata;
  }
};

bool AlanliIstek::bekle() {
  geldi_.wait(0, std::memory_order_acquire);
  return cozuldu_;
}

void AlanliIstek::bitir(Yanit y, bool cozuldu) {
  yanit_ = std::move(y);
  cozuldu_ = cozuldu;
  geldi_.store(1, std::memory_order_release);
  geldi_.notify_all();
}

sdk::Sonuc<sdk::json::Deger> Yanit::coz() const {
  if (!geldi) return yanitSorunu(*this);
  if (hata) return sdk::Sorun{sdk::SorunTuru::Diger, hata->Error()};
  return sdk::json::coz(sonuc);
}

sdk::Sorun yanitSorunu(const Yanit& y) {
  if (!y.geldi) return {yanitYok, "eklenti yanit vermeden kapandi"};
  return {sdk::SorunTuru::Diger, y.hata ? y.hata->Mesaj : std::string()};
}

sdk::Sonuc<std::string> sonucu(Yanit y) {
  if (!y.tamam()) return yanitSorunu(y);
  return std::move(y.sonuc);
}

void Istemci::yanitla(Bekleyen& b, Yanit y) {
  if (auto* p = std::get_if<std::promise<Yanit>>(&b)) p->set_value(std::move(y));
  else std::get<std::shared_ptr<AlanliIstek>>(b)->bitir(std::move(y), false);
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
  return gonderId(yeniId(), method, params);
}

std::future<Yanit> Istemci::gonderId(std::string id, std::string_view method, std::string_view params) {
  Bekleyen b = std::promise<Yanit>();
  auto f = std::get<0>(b).get_future();
  sdk::Mesaj m;
  m.Id = std::move(id);
  m.Method = method;
  m.Params = params;
  // A request that never reached the plugin resolves, unanswered, when reading ends.
  (void)mesajYaz(m, &b);
  return f;
}

void Istemci::gonderAlanli(std::string_view method, std::string_view params, std::shared_ptr<AlanliIstek> a) {
  a->yanit_ = Yanit{};
  a->cozuldu_ = false;
  a->geldi_.store(0, std::memory_order_relaxed);
  Bekleyen b = std::move(a);
  sdk::Mesaj m;
  m.Id = yeniId();
  m.Method = method;
  m.Params = params;
  (void)mesajYaz(m, &b);
}

std::future<Yanit> Istemci::cerceveGonder(std::string id, std::string_view cerceve) {
  Bekleyen b = std::promise<Yanit>();
  auto f = std::get<0>(b).get_future();
  std::lock_guard y(yazMu_);
  (void)cerceveYaz(cerceve, id, &b);
  return f;
}

sdk::Hatasiz Istemci::bildir(std::string_view method, std::string_view params) {
  sdk::Mesaj m;
  m.Method = method;
  m.Params = params;
  return mesajYaz(m, nullptr);
}

sdk::Hatasiz Istemci::mesajYaz(const sdk::Mesaj& m, Bekleyen* b) {
  std::lock_guard y(yazMu_);
  sdk::Hatasiz sorun = sdk::govdeYaz(tampon_.govdeBaslat(), m);
  std::string_view cerceve;
  if (!sorun) {
    auto c = tampon_.bitir();
    if (c) cerceve = *c;
    else sorun = c.sorun();
  }
  if (sorun) {
    if (b) yanitla(*b, Yanit{});
    return sorun;
  }
  return cerceveYaz(cerceve, m.Id, b);
}

sdk::Hatasiz Istemci::cerceveYaz(std::string_view cerceve, std::string_view id, Bekleyen* b) {
  if (b) {
    std::lock_guard k(bekleyenMu_);
    if (okumaBitti_) yanitla(*b, Yanit{});
    else bekleyen_.emplace(id, std::move(*b));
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
  HizliCozucu hizli;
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
    if (yerindeDagit(hizli, govde, satir)) continue;
    auto m = sdk::govdeCoz(govde);
    if (!m) {
      sorun = "govde cozulemedi: " + gorunur(govde);
      break;
    }
    dagit(ayar_.cerceveleriTut ? satir + bos + govde : std::string(), std::move(*m));
  }
  decltype(bekleyen_) kalan;
  {
    std::lock_guard b(bekleyenMu_);
    okumaBitti_ = true;
    if (okumaSorunu_.empty()) okumaSorunu_ = sorun;
    kalan.swap(bekleyen_);
  }
  for (auto& [id, b] : kalan) yanitla(b, Yanit{});
}

bool Istemci::yerindeDagit(HizliCozucu& c, std::string_view govde, const std::string& baslik) {
  const std::string_view id = onekId(govde);
  if (id.empty()) return false;
  decltype(bekleyen_)::iterator it;
  std::shared_ptr<AlanliIstek> a;
  {
    std::lock_guard b(bekleyenMu_);
    it = bekleyen_.find(id);
    if (it == bekleyen_.end()) return false;
    auto* p = std::get_if<std::shared_ptr<AlanliIstek>>(&it->second);
    if (!p) return false;
    a = *p;
  }
  // Decoded unlocked: only this thread erases entries, so `it` stays valid.
  // On failure the fields may hold part of this body; alanlar() resets them
  // before they are decoded again.
  if (!c.coz(govde, id, *a)) return false;
  {
    std::lock_guard b(bekleyenMu_);
    bekleyen_.erase(it);
    if (ayar_.cerceveleriTut) {
      // Only tests keep frames: decoding the body a second time costs nothing that matters.
      auto m = sdk::govdeCoz(govde);
      if (m) cerceveler_.push_back({baslik + "\r\n" + std::string(govde), std::move(*m)});
    }
  }
  a->bitir(Yanit{true, {}, std::nullopt}, true);
  return true;
}

void Istemci::dagit(std::string ham, sdk::Mesaj m) {
  std::optional<Bekleyen> b;
  {
    std::lock_guard k(bekleyenMu_);
    auto it = m.Id.empty() ? bekleyen_.end() : bekleyen_.find(m.Id);
    if (it != bekleyen_.end()) {
      b = std::move(it->second);
      bekleyen_.erase(it);
    }
    if (!b) sahipsizler_.push_back(m);
    if (ayar_.cerceveleriTut) cerceveler_.push_back({std::move(ham), b ? m : std::move(m)});
  }
  // Transfers carry chunks of half a megabyte: the result is moved, not copied.
  if (b) yanitla(*b, Yanit{true, std::move(m.Result), std::move(m.Error)});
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
