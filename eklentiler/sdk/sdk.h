#pragma once
// The plugin object and its run loop: built-in methods, settings, reply
// routing, and registered operations run on a pool of `havuz` workers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "akis.h"
#include "cerceve.h"
#include "json.h"
#include "sorun.h"

namespace sdk {

inline constexpr std::int64_t ProtokolSurumu = 2;
inline constexpr std::int64_t MaksParca = 262144;
inline constexpr std::int64_t varsayilanHavuz = 4;
inline constexpr std::int64_t gunlukButcesi = 65536;
inline constexpr std::int64_t onayZamanAsimiSaniye = 60;
inline constexpr std::int64_t KodIslemYok = -32601;
inline constexpr std::int64_t KodIslemHatasi = -32000;
inline constexpr std::int64_t MaksOlay = 65536;

class Eklenti;

// The call's context: never cancelled, no deadline, no values.
struct Baglam {
  bool iptalEdildi() const { return false; }
};

// One handler call.
struct Cagri {
  Baglam Ctx;
  std::string Veri;  // the request's "params" as raw JSON text, empty when absent
  std::string Ayar;  // a private copy of the settings when the handler started
  Eklenti* e = nullptr;
};

// A handler: a JSON value, or a failure whose text becomes the reply's message.
using Isleyici = std::function<Sonuc<json::Deger>(Cagri&)>;

class Eklenti {
 public:
  explicit Eklenti(std::string ad);
  Eklenti(const Eklenti&) = delete;
  Eklenti& operator=(const Eklenti&) = delete;
  ~Eklenti();

  Eklenti& Havuz(std::int64_t n);
  Eklenti& Kayit(std::string islem, Isleyici f);
  // Serves `in` until reading fails, waits for every started operation to
  // reply, and returns what stopped the reading.
  Sorun Calistir(GirisAkisi& in, CikisAkisi& out);

  std::function<void()> acilis;  // start-up hook, called by Calistir when set

  // Internal, public for tests of the runtime.
  void ayarAyarla(std::string p);
  std::string ayarOku() const;
  void cevapYonlendir(Mesaj m);
  [[nodiscard]] Hatasiz yaz(const Mesaj& m);

 private:
  struct Havuzu;
  void calistirIsleyici(CerceveTamponu& tampon, Mesaj& m, const Isleyici& isl);
  void yanitla(CerceveTamponu& tampon, const std::string& id, const json::Deger* v, const sdk::Hata* hata);
  [[nodiscard]] Hatasiz cerceveYaz(std::string_view cerceve);

  std::string ad_;
  std::int64_t havuz_;
  std::map<std::string, Isleyici> isleyiciler_;

  // Locks: yazMu_, ayarMu_ and istekMu_ are never held together.
  std::mutex yazMu_;
  CikisAkisi* out_ = nullptr;
  mutable std::shared_mutex ayarMu_;
  std::string ayar_;
  std::mutex istekMu_;
  std::int64_t sonrakiId_ = 0;
  std::map<std::string, std::shared_ptr<std::function<void(Mesaj)>>> bekleyen_;
};

std::unique_ptr<Eklenti> Yeni(std::string ad);

}  // namespace sdk
