/*
 * Buffers a GirisAkisi: tampon_[bas_, son_) holds bytes read but not yet handed out, and the line,
 * exact-length and plain reads all draw on that range before refilling it.
 */
#include "akis.h"

#include <algorithm>
#include <cstring>

namespace sdk {

TamponluOkuyucu::TamponluOkuyucu(GirisAkisi& kaynak, std::size_t boyut) : kaynak_(kaynak), tampon_(boyut, '\0') {}

Hatasiz TamponluOkuyucu::doldur() {
  auto n = kaynak_.oku(tampon_.data(), tampon_.size());
  if (!n) return n.sorun();
  // A zero-byte read becomes GirdiSonu; bas_ and son_ change only after a successful read.
  if (*n == 0) return Sorun{SorunTuru::GirdiSonu, "EOF"};
  bas_ = 0;
  son_ = *n;
  return std::nullopt;
}

Sonuc<std::size_t> TamponluOkuyucu::oku(char* p, std::size_t n) {
  if (bas_ == son_) {
    // A large read goes straight to the caller's memory.
    if (n >= tampon_.size()) return kaynak_.oku(p, n);
    if (auto s = doldur()) {
      // End of input is the stream's 0 here, not an error.
      if (s->tur == SorunTuru::GirdiSonu) return std::size_t{0};
      return *s;
    }
  }
  std::size_t k = std::min(n, son_ - bas_);
  std::memcpy(p, tampon_.data() + bas_, k);
  bas_ += k;
  return k;
}

Hatasiz TamponluOkuyucu::satirOku(std::string& satir, std::size_t sinir) {
  for (;;) {
    if (bas_ == son_)
      if (auto s = doldur()) return s;
    // Never take more than one byte past the limit: the line is refused then.
    std::size_t izin = sinir + 1 - std::min(satir.size(), sinir + 1);
    std::size_t k = std::min(son_ - bas_, izin);
    const char* p = tampon_.data() + bas_;
    const void* lf = std::memchr(p, '\n', k);
    if (lf) k = static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1;
    satir.append(p, k);
    bas_ += k;
    if (satir.size() > sinir) return ErrCerceve;
    if (lf) return std::nullopt;
  }
}

char* TamponluOkuyucu::govdeTamponu(std::size_t n) {
  // The buffer only grows, so a request no larger than an earlier one reuses it.
  if (n > govdeBoyu_) {
    govde_.reset(new char[n]);  // uninitialised: every byte is about to be read into
    govdeBoyu_ = n;
  }
  return govde_.get();
}

std::pair<std::size_t, Hatasiz> TamponluOkuyucu::tamOku(char* p, std::size_t n) {
  std::size_t alinan = 0;
  while (alinan < n) {
    auto k = oku(p + alinan, n - alinan);
    if (!k) return {alinan, k.sorun()};
    // The count returned tells callers whether any bytes came before the end.
    if (*k == 0) return {alinan, Sorun{SorunTuru::GirdiSonu, "EOF"}};
    alinan += *k;
  }
  return {alinan, std::nullopt};
}

}  // namespace sdk
