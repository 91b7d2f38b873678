// Windows path rules on arbitrary text: volume names are prefixes, cleaning
// is idempotent and keeps a path absolute, and the root guard holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gerekli.h"
#include "yol.h"

namespace {

std::string tersEgikli(std::string_view s) {
  std::string t(s);
  std::replace(t.begin(), t.end(), '/', '\\');
  return t;
}

bool ayirac(char c) { return c == '\\' || c == '/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::string_view p(reinterpret_cast<const char*>(veri), boyut);
  (void)dosya::surucuKokuMu(p);

  const std::string_view hacim = dosya::hacimAdi(p);
  GEREKLI(hacim.data() == p.data() && hacim.size() <= p.size());

  const std::string t = dosya::temizle(p);
  (void)dosya::surucuKokuMu(t);
  GEREKLI(t.compare(0, hacim.size(), tersEgikli(hacim)) == 0);
  if (!dosya::mutlakMi(p)) return 0;

  GEREKLI(t.find('/') == std::string::npos);
  GEREKLI(dosya::mutlakMi(t));
  GEREKLI(dosya::temizle(t) == t);

  // After the volume no element is empty, "." or "..".
  const std::string_view kalan = std::string_view(t).substr(hacim.size());
  for (std::size_t i = 0; i < kalan.size();) {
    GEREKLI(ayirac(kalan[i]));
    const std::size_t j = std::min(kalan.find('\\', i + 1), kalan.size());
    const std::string_view oge = kalan.substr(i + 1, j - i - 1);
    GEREKLI(oge != "." && oge != "..");
    GEREKLI(!oge.empty() || j == kalan.size());
    i = j;
  }

  // Climbing out of everything lands on a root, which the guard must refuse.
  std::string yukari = t;
  for (std::size_t k = 0; k <= static_cast<std::size_t>(std::count(t.begin(), t.end(), '\\')); ++k)
    yukari += "\\..";
  GEREKLI(dosya::surucuKokuMu(dosya::temizle(yukari)));
  GEREKLI(dosya::surucuKokuMu(dosya::temizle(std::string(hacim) + "\\")));
  return 0;
}
