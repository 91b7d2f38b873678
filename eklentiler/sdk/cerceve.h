#pragma once
// Wire messages and framing: Content-Length framed JSON-RPC 2.0.
#include <cstdint>
#include <optional>
#include <string>

#include "akis.h"
#include "json.h"
#include "sorun.h"

namespace sdk {

inline constexpr std::int64_t MaksMesaj = 4194304;      // largest body, both ways
inline constexpr std::size_t maksBaslikSatiri = 1024;   // longest header line, line end included

// The error object of a reply.
struct Hata {
  std::int64_t Kod = 0;
  std::string Mesaj;

  // "rpc <code>: <message>"
  std::string Error() const;
};

// One JSON-RPC message. Raw fields hold the undecoded JSON text of their value;
// empty means the member was absent (the text null is not empty).
struct Mesaj {
  std::string JSONRPC;
  std::string Id;
  std::string Method;
  std::string Params;
  std::string Result;
  std::optional<sdk::Hata> Error;
};

// The complete frame for `m` (header and body), or the encoder's error, or
// ErrCerceve when the body would pass MaksMesaj.
[[nodiscard]] Sonuc<std::string> cerceve(Mesaj m);
// Reads exactly one frame from `r` and decodes it.
[[nodiscard]] Sonuc<Mesaj> oku(TamponluOkuyucu& r);

// Frame building into a reused buffer: the body is appended after room for the
// header, which is then written right before it, so the frame leaves in one
// piece without a second copy of the body.
class CerceveTamponu {
 public:
  static constexpr std::size_t baslikPayi = 40;
  // Clears the buffer and returns it with the header room in front.
  std::string& govdeBaslat();
  // Puts the header before the body; fails with ErrCerceve past MaksMesaj.
  [[nodiscard]] Sonuc<std::string_view> bitir();
  // Drops the memory when it grew past `tut` bytes.
  void birak(std::size_t tut) {
    if (t_.capacity() > tut) std::string().swap(t_);
  }

 private:
  std::string t_;
};

// Writes the body of `m` (JSONRPC forced to "2.0") after whatever `cikis`
// holds; a given `sonuc` is encoded straight in as the result.
[[nodiscard]] Hatasiz govdeYaz(std::string& cikis, const Mesaj& m, const json::Deger* sonuc = nullptr);
// Decodes one body into a message by the reading rules.
[[nodiscard]] Sonuc<Mesaj> govdeCoz(std::string_view govde);

}  // namespace sdk
