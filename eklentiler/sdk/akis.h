#pragma once
// Byte streams of the runtime and the process's standard streams.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "sorun.h"

namespace sdk {

class GirisAkisi {
 public:
  virtual ~GirisAkisi() = default;
  // Reads up to n bytes; 0 means end of input.
  [[nodiscard]] virtual Sonuc<std::size_t> oku(char* p, std::size_t n) = 0;
};

class CikisAkisi {
 public:
  virtual ~CikisAkisi() = default;
  // Writes every byte or fails; short writes are continued inside.
  [[nodiscard]] virtual Hatasiz yaz(std::string_view veri) = 0;
};

// The process's standard streams: raw, binary, unbuffered. The first call also
// makes a vanished reader a write error instead of a fatal signal.
GirisAkisi& standartGiris();
CikisAkisi& standartCikis();
// Process-wide preparation for serving bulk data: freed memory is kept for
// reuse rather than handed back, since chunk-sized buffers handed back and
// taken again fault in fresh pages on every request.
void surecHazirla();

// A buffered reader over a stream: line reads with a cap, exact-length reads.
class TamponluOkuyucu : public GirisAkisi {
 public:
  explicit TamponluOkuyucu(GirisAkisi& kaynak, std::size_t boyut = 4096);

  std::size_t tamponBoyutu() const { return tampon_.size(); }
  [[nodiscard]] Sonuc<std::size_t> oku(char* p, std::size_t n) override;
  // Appends bytes up to and including the next line feed to `satir`. Fails
  // with SorunTuru::Cerceve as soon as the line passes `sinir` bytes, so it
  // never holds more than sinir + 1 bytes of one line. End of input before a
  // line feed is GirdiSonu; the incomplete line is discarded.
  [[nodiscard]] Hatasiz satirOku(std::string& satir, std::size_t sinir);
  // Fills exactly n bytes; returns how many arrived before a failure.
  [[nodiscard]] std::pair<std::size_t, Hatasiz> tamOku(char* p, std::size_t n);
  // Room for one frame body of n bytes, reused from frame to frame: a fresh
  // 700 KB buffer per chunk would fault in new pages every time. Messages
  // never point into it; they copy what they keep.
  char* govdeTamponu(std::size_t n);

 private:
  [[nodiscard]] Hatasiz doldur();

  GirisAkisi& kaynak_;
  std::string tampon_;
  std::unique_ptr<char[]> govde_;
  std::size_t govdeBoyu_ = 0;
  std::size_t bas_ = 0, son_ = 0;
};

}  // namespace sdk
