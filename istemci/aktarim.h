#pragma once
// Whole-file transfers over the chunked operations "oku" and "yaz".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "istemci.h"

namespace istemci {

inline constexpr std::int64_t parcaBoyutu = 524288;  // the largest chunk, either way

// Transfers through one plugin; its buffers serve transfer after transfer.
class Aktarim {
 public:
  explicit Aktarim(Istemci& i) : i_(i) {}

  // Reads the plugin-side file `yol` into `yerelDosya` (created or emptied),
  // keeping `k` chunk requests in flight; gives the byte count.
  [[nodiscard]] sdk::Sonuc<std::int64_t> indir(std::string_view yol, const std::string& yerelDosya, int k = 4);
  // Writes `yerelDosya` to the plugin-side `yol`, each chunk after the reply to
  // the one before; gives the size the plugin reports.
  [[nodiscard]] sdk::Sonuc<std::int64_t> yukle(const std::string& yerelDosya, std::string_view yol, bool uzerineYaz);

 private:
  struct OkumaParcasi;

  Istemci& i_;
  // Kept from chunk to chunk and transfer to transfer: fresh chunk-sized
  // buffers would fault in new pages every time.
  std::vector<std::shared_ptr<OkumaParcasi>> bosParcalar_;
  std::string cerceve_, parca_, params_;
};

}  // namespace istemci
