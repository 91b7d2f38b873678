#pragma once
// Chunked transfers over "oku" and "yaz": whole files, or a range that starts
// part-way in, with progress reported after each chunk.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "istemci.h"
#include "yerel_dosya.h"

namespace istemci {

inline constexpr std::int64_t parcaBoyutu = 524288;  // the largest chunk, either way

// Told after each chunk how many bytes of the file are done and how many there are.
using IlerlemeBildirimi = std::function<void(std::int64_t yapilan, std::int64_t toplam)>;
// Takes the chunks of a read in file order; a failure stops the read.
using ParcaAlici = std::function<sdk::Hatasiz(std::int64_t ofset, std::string_view veri)>;

struct OkumaIstegi {
  std::string_view yol;        // the plugin-side file
  std::int64_t baslangic = 0;  // the first byte to read
  std::int64_t sinir = -1;     // no byte at or beyond this offset is read; -1: up to the end
  int yolda = 4;               // requests in flight
};

struct OkumaSonucu {
  std::int64_t boyut = 0;   // the file's size as the plugin reported it
  std::int64_t okunan = 0;  // bytes handed to the receiver
  std::string yol;          // the path as the plugin cleaned it
};

struct YazmaIstegi {
  const YerelDosya* kaynak = nullptr;  // the local file; its bytes from `baslangic` on are sent
  std::int64_t boyut = 0;              // its size
  std::string_view yol;                // the plugin-side target
  std::int64_t baslangic = 0;          // bytes already in the target's temporary file; 0 starts a new session
  bool uzerineYaz = false;
};

// Transfers through one plugin; its buffers serve chunk after chunk and
// transfer after transfer, since fresh chunk-sized buffers would fault in new
// pages every time.
class Aktarim {
 public:
  explicit Aktarim(Istemci& i) : i_(i) {}

  // Reads with "oku", keeping `yolda` requests in flight; nothing is requested
  // when the range is empty. A start beyond the end of the file is a failure.
  [[nodiscard]] sdk::Sonuc<OkumaSonucu> oku(const OkumaIstegi& istek, const ParcaAlici& al,
                                            const IlerlemeBildirimi& bildir = {});
  // Writes with "yaz", each chunk after the reply to the one before; gives the
  // raw result of the last chunk.
  [[nodiscard]] sdk::Sonuc<std::string> yaz(const YazmaIstegi& istek, const IlerlemeBildirimi& bildir = {});

  // The whole plugin-side file `yol` into `yerelDosya` (created or emptied),
  // `k` requests in flight; gives the byte count.
  [[nodiscard]] sdk::Sonuc<std::int64_t> indir(std::string_view yol, const std::string& yerelDosya, int k = 4);
  // The whole of `yerelDosya` to the plugin-side `yol`; gives the size the plugin reports.
  [[nodiscard]] sdk::Sonuc<std::int64_t> yukle(const std::string& yerelDosya, std::string_view yol, bool uzerineYaz);

 private:
  struct OkumaParcasi;

  Istemci& i_;
  std::vector<std::shared_ptr<OkumaParcasi>> bosParcalar_;
  std::string cerceve_, parca_, params_;
};

}  // namespace istemci
