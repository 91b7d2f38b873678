/*
 * The default buffered copy for any Dosya: reads from this file's position into the buffer and
 * writes each piece to the target, until end of file.
 */
#include "dosya_sistemi.h"

namespace dosya {

FsDurum Dosya::kopyala(Dosya& hedef, std::span<char> tampon) {
  for (;;) {
    auto r = oku(tampon.data(), tampon.size());
    if (!r.tamam()) return r.hata;
    if (r.deger == 0) return std::nullopt;
    auto w = hedef.yaz(tampon.data(), r.deger);
    if (!w.tamam()) return w.hata;
    // A short write carries no native error, so it fails with a default FsHata, kind Diger and
    // code 0.
    if (w.deger != r.deger) return FsHata{};
  }
}

}  // namespace dosya
