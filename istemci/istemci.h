#pragma once
// The host's side of the wire: starts a plugin, sends requests and matches the
// replies by id on a reading thread of its own, several requests in flight.
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "cerceve.h"
#include "fd_akis.h"
#include "json.h"
#include "surec.h"

namespace istemci {

// The answer to one request.
struct Yanit {
  bool geldi = false;             // false when the plugin's output ended without it
  std::string sonuc;              // the raw JSON text of "result"
  std::optional<sdk::Hata> hata;  // the "error" of the reply

  bool tamam() const { return geldi && !hata; }
  // The result as a tree; a failure for an error reply or a missing one.
  [[nodiscard]] sdk::Sonuc<sdk::json::Deger> coz() const;
};

// The kind of failure when the plugin's output ended without the reply.
inline constexpr sdk::SorunTuru yanitYok = sdk::SorunTuru::Okuma;

// Why a reply carries no result: the plugin's error message as it came, or a
// failure of kind yanitYok when no reply came.
[[nodiscard]] sdk::Sorun yanitSorunu(const Yanit& y);
// The raw result text of a reply, else yanitSorunu.
[[nodiscard]] sdk::Sonuc<std::string> sonucu(Yanit y);

// A request whose result object the reading thread decodes straight from the
// reply's frame into fields the caller keeps: a large reply costs no copy of
// its result text and no fresh memory. Sent again once its reply is in.
class AlanliIstek {
 public:
  virtual ~AlanliIstek() = default;
  // Waits for the reply. True when it came without an error and its result,
  // an object, is decoded into the fields (yanit().sonuc stays empty);
  // otherwise yanit() holds the reply as gonder would give it.
  bool bekle();
  Yanit& yanit() { return yanit_; }

 protected:
  // Sets the fields to their defaults and gives the table that decodes a
  // result object into them; called on the reading thread.
  virtual std::vector<sdk::json::Alan> alanlar() = 0;

 private:
  friend class Istemci;
  void bitir(Yanit y, bool cozuldu);

  std::atomic<int> geldi_{0};
  bool cozuldu_ = false;
  Yanit yanit_;
};

// One frame the plugin wrote.
struct Cerceve {
  std::string ham;  // every byte of it, header included
  sdk::Mesaj mesaj;
};

struct IstemciAyari {
  bool cerceveleriTut = false;        // keep every frame read (for tests; transfers leave it off)
  std::size_t okumaTamponu = 1 << 16;  // the reading thread's buffer
};

class Istemci {
 public:
  // Starts the plugin and the thread that reads its frames.
  [[nodiscard]] static sdk::Sonuc<std::unique_ptr<Istemci>> baslat(const SurecAyari& s, IstemciAyari a = {});
  // Kills a plugin still running and stops reading.
  ~Istemci();
  Istemci(const Istemci&) = delete;
  Istemci& operator=(const Istemci&) = delete;

  // Sends a request under the next integer id (1, 2, ...); `params` is raw JSON text, empty for none.
  std::future<Yanit> gonder(std::string_view method, std::string_view params = {});
  // Sends a request under the raw id text `id`, matched against the id text the reply carries.
  std::future<Yanit> gonderId(std::string id, std::string_view method, std::string_view params = {});
  // Sends a request under the next integer id whose reply goes to `a`, which
  // must not be waiting for another reply.
  void gonderAlanli(std::string_view method, std::string_view params, std::shared_ptr<AlanliIstek> a);
  // The next integer id, for a body written by hand.
  std::string yeniId() { return std::to_string(++sonId_); }
  // Sends a request as a whole frame the caller built, carrying the id `id`;
  // it goes out as it is, in one write.
  std::future<Yanit> cerceveGonder(std::string id, std::string_view cerceve);
  // Sends a message without an id.
  [[nodiscard]] sdk::Hatasiz bildir(std::string_view method, std::string_view params = {});
  // Writes bytes as they are, in one piece with respect to other writers.
  [[nodiscard]] sdk::Hatasiz hamYaz(std::string_view bytes);
  // Ends the plugin's input.
  void girisiKapat();
  // Stops reading and closes the host's read end; requests in flight get no reply.
  void cikisiKapat();
  // Waits for the exit, takes in everything written before it, and resolves
  // every request still in flight as not answered.
  [[nodiscard]] sdk::Sonuc<Cikis> bekle();

  // Every frame read so far, when kept.
  std::vector<Cerceve> cerceveler() const;
  // Frames whose id matched no request in flight, or that carried no id.
  std::vector<sdk::Mesaj> sahipsizler() const;
  // The first way the output broke the framing (anything but "Content-Length: N\r\n\r\n"
  // and N bytes of one JSON object), empty when it never did.
  std::string okumaSorunu() const;
  // The child process, for its status, its stderr and its descriptors.
  Surec& surec() { return *surec_; }

 private:
  // Who waits for a reply: a future's promise or a request decoded in place.
  using Bekleyen = std::variant<std::promise<Yanit>, std::shared_ptr<AlanliIstek>>;
  struct HizliCozucu;

  Istemci(std::unique_ptr<Surec> s, std::unique_ptr<FdGiris> g, IstemciAyari a);
  // Frames and writes one message; a request's waiter is filed under its id first.
  [[nodiscard]] sdk::Hatasiz mesajYaz(const sdk::Mesaj& m, Bekleyen* b);
  // Files the waiter under `id`, then writes the frame; yazMu_ is held.
  [[nodiscard]] sdk::Hatasiz cerceveYaz(std::string_view cerceve, std::string_view id, Bekleyen* b);
  void okuyucu();
  // Takes a reply for an AlanliIstek straight from its body; false leaves it to the general way.
  bool yerindeDagit(HizliCozucu& c, std::string_view govde, const std::string& baslik);
  void dagit(std::string ham, sdk::Mesaj m);
  static void yanitla(Bekleyen& b, Yanit y);

  IstemciAyari ayar_;
  std::unique_ptr<Surec> surec_;
  std::unique_ptr<FdGiris> giris_;
  std::thread okuyucu_;

  // Locks: yazMu_ may be held while bekleyenMu_ is taken, never the other way round.
  std::mutex yazMu_;
  FdCikis cikis_;
  bool girisKapali_ = false;  // the descriptor is closed and its number may be reused
  sdk::CerceveTamponu tampon_;
  std::atomic<std::int64_t> sonId_{0};

  mutable std::mutex bekleyenMu_;
  // Entries are erased by the reading thread alone, so it may hold on to one while unlocked.
  std::multimap<std::string, Bekleyen, std::less<>> bekleyen_;
  bool okumaBitti_ = false;
  std::vector<Cerceve> cerceveler_;
  std::vector<sdk::Mesaj> sahipsizler_;
  std::string okumaSorunu_;
};

}  // namespace istemci
