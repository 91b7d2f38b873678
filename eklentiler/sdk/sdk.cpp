#include "sdk.h"

#include <condition_variable>
#include <deque>
#include <thread>
#include <typeinfo>
#include <vector>

namespace sdk {
namespace {

constexpr std::string_view merhabaYontemi = "dorlan/merhaba";
constexpr std::string_view pingYontemi = "dorlan/ping";
constexpr std::string_view ayarYontemi = "dorlan/ayar";

// Each replying thread keeps one frame buffer: a fresh 700 KB buffer per reply
// costs a page fault every 4 KiB. The threads own them as locals, never as
// thread_local objects, whose destructors mingw-w64 runs on storage it has
// already freed when a thread ends. Room for a full chunk's reply (which grows the
// buffer to 1.3 MB) is kept; larger ones are let go so that one big reply does
// not hold its memory for ever.
constexpr std::size_t tutulacakTampon = 2 << 20;

// The decimal form of a thrown whole number of type T or one of Diger;
// "bilinmeyen istisna" for any other value. Called inside a handler.
template <class T, class... Diger>
std::string sayiMetni() {
  try {
    throw;
  } catch (T n) {
    return std::to_string(n);
  } catch (...) {
    if constexpr (sizeof...(Diger) > 0) return sayiMetni<Diger...>();
    return "bilinmeyen istisna";
  }
}

// The text of whatever a handler threw.
std::string cokusMetni() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (const Hata& h) {
    return h.Error();
  } catch (const Sorun& s) {
    return s.Error();
  } catch (const std::string& s) {
    return s;
  } catch (std::string_view s) {
    return std::string(s);
  } catch (const char* s) {
    return s ? s : "";
  } catch (...) {
    // Catching does not convert: a thrown short is caught by `short` alone.
    return sayiMetni<signed char, unsigned char, short, unsigned short, int, unsigned, long, unsigned long, long long,
                     unsigned long long>();
  }
}

}  // namespace

// The pool: a FIFO of jobs served by `havuz` workers. A worker that runs a
// handler is a taken slot, and the longest queued job is the next to start.
// `bekle` counts queued and running jobs alike.
struct Eklenti::Havuzu {
  struct Is {
    Mesaj m;
    const Isleyici* isl;
  };

  std::mutex mu;
  std::condition_variable isVar, bitti;
  std::deque<Is> kuyruk;
  std::int64_t bekle = 0;
  bool dur = false;
  std::vector<std::thread> isciler;

  Havuzu(Eklenti& e, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) isciler.emplace_back([this, &e] { calis(e); });
  }

  void ekle(Mesaj m, const Isleyici* isl) {
    std::lock_guard l(mu);
    ++bekle;
    kuyruk.push_back(Is{std::move(m), isl});
    isVar.notify_one();
  }

  void calis(Eklenti& e) {
    CerceveTamponu tampon;
    std::unique_lock l(mu);
    for (;;) {
      isVar.wait(l, [&] { return dur || !kuyruk.empty(); });
      if (kuyruk.empty()) return;
      Is is = std::move(kuyruk.front());
      kuyruk.pop_front();
      l.unlock();
      e.calistirIsleyici(tampon, is.m, *is.isl);
      l.lock();
      if (--bekle == 0) bitti.notify_all();
    }
  }

  // Waits until every started job has replied, then stops the workers.
  void bosalt() {
    std::unique_lock l(mu);
    bitti.wait(l, [&] { return bekle == 0; });
    dur = true;
    isVar.notify_all();
    l.unlock();
    for (auto& t : isciler) t.join();
  }
};

Eklenti::Eklenti(std::string ad) : ad_(std::move(ad)), havuz_(varsayilanHavuz) {}
Eklenti::~Eklenti() = default;

std::unique_ptr<Eklenti> Yeni(std::string ad) { return std::make_unique<Eklenti>(std::move(ad)); }

Eklenti& Eklenti::Havuz(std::int64_t n) {
  havuz_ = n < 1 ? 1 : n;  // a pool of zero would never run a handler
  return *this;
}

Eklenti& Eklenti::Kayit(std::string islem, Isleyici f) {
  isleyiciler_[std::move(islem)] = std::move(f);
  return *this;
}

Sorun Eklenti::Calistir(GirisAkisi& in, CikisAkisi& out) {
  {
    std::lock_guard l(yazMu_);
    out_ = &out;
  }
  if (acilis) acilis();
  std::unique_ptr<TamponluOkuyucu> sarici;
  auto* r = dynamic_cast<TamponluOkuyucu*>(&in);
  if (!r || r->tamponBoyutu() < 4096) {
    sarici = std::make_unique<TamponluOkuyucu>(in, 4096);
    r = sarici.get();
  }
  Havuzu havuz(*this, havuz_);
  CerceveTamponu tampon;
  for (;;) {
    auto m = oku(*r);
    if (!m) {
      havuz.bosalt();
      return m.sorun();
    }
    if (m->Method.empty() && !m->Id.empty()) {
      cevapYonlendir(std::move(*m));
      continue;
    }
    if (m->Method == merhabaYontemi) {
      json::Deger v(json::Nesne{{"eklenti", ad_}, {"protokol", ProtokolSurumu}});
      yanitla(tampon, m->Id, &v, nullptr);
      continue;
    }
    if (m->Method == pingYontemi) {
      json::Deger v(json::Nesne{});
      yanitla(tampon, m->Id, &v, nullptr);
      continue;
    }
    if (m->Method == ayarYontemi) {
      ayarAyarla(std::move(m->Params));
      continue;
    }
    auto it = isleyiciler_.find(m->Method);
    if (it == isleyiciler_.end()) {
      sdk::Hata h{KodIslemYok, "islem desteklenmiyor"};
      yanitla(tampon, m->Id, nullptr, &h);
      continue;
    }
    havuz.ekle(std::move(*m), &it->second);
  }
}

void Eklenti::ayarAyarla(std::string p) {
  std::unique_lock l(ayarMu_);
  ayar_ = std::move(p);
}

std::string Eklenti::ayarOku() const {
  std::shared_lock l(ayarMu_);
  return ayar_;
}

void Eklenti::cevapYonlendir(Mesaj m) {
  std::shared_ptr<std::function<void(Mesaj)>> ch;
  {
    std::lock_guard l(istekMu_);
    auto it = bekleyen_.find(m.Id);
    if (it == bekleyen_.end()) return;  // nobody waits for it: dropped
    ch = std::move(it->second);
    bekleyen_.erase(it);
  }
  (*ch)(std::move(m));
}

void Eklenti::calistirIsleyici(CerceveTamponu& tampon, Mesaj& m, const Isleyici& isl) {
  try {
    Cagri c{Baglam{}, std::move(m.Params), ayarOku(), this};
    auto s = isl(c);
    if (!s) {
      sdk::Hata h{KodIslemHatasi, s.sorun().metin};
      yanitla(tampon, m.Id, nullptr, &h);
    } else {
      yanitla(tampon, m.Id, &*s, nullptr);
    }
  } catch (...) {
    try {
      sdk::Hata h{KodIslemHatasi, "islem cokustu: " + cokusMetni()};
      yanitla(tampon, m.Id, nullptr, &h);
    } catch (...) {
      // Not even the crash reply could be built (out of memory): the job still ends.
    }
  }
}

void Eklenti::yanitla(CerceveTamponu& tampon, const std::string& id, const json::Deger* v,
                      const sdk::Hata* hata) {
  if (id.empty()) return;
  Mesaj y;
  y.Id = id;
  if (hata) y.Error = *hata;
  const json::Deger bos;
  Hatasiz s = govdeYaz(tampon.govdeBaslat(), y, hata ? nullptr : (v ? v : &bos));
  if (s) {
    y.Error = sdk::Hata{KodIslemHatasi, "sonuc kodlanamadi"};
    if (govdeYaz(tampon.govdeBaslat(), y)) return;
  }
  auto cerceve = tampon.bitir();
  if (cerceve) (void)cerceveYaz(*cerceve);
  tampon.birak(tutulacakTampon);
}

Hatasiz Eklenti::yaz(const Mesaj& m) {
  auto c = cerceve(m);
  if (!c) return c.sorun();
  return cerceveYaz(*c);
}

Hatasiz Eklenti::cerceveYaz(std::string_view c) {
  std::lock_guard l(yazMu_);
  if (!out_) return Sorun{SorunTuru::Yazma, "sdk: cikis henuz baslatilmadi (Calistir cagrilmadi)"};
  return out_->yaz(c);
}

}  // namespace sdk
