#pragma once
// The result of "listele" read from its JSON text and laid out like `ls -l`.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sorun.h"

namespace arac {

struct ListeKaydi {
  std::string ad;
  bool klasor = false;
  std::int64_t boyut = 0;
  std::int64_t degisim = 0;  // seconds since 1970 (UTC)
};

struct Liste {
  std::vector<ListeKaydi> kayitlar;  // in the plugin's order
  std::int64_t toplam = 0;           // entries in the folder, listed or not
  std::string yol;                   // the cleaned path the plugin listed
};

// The most entries one listing carries.
inline constexpr std::int64_t maksListe = 2000;

// Reads the result object of "listele".
[[nodiscard]] sdk::Sonuc<Liste> listeCoz(std::string_view sonuc);
// "YYYY-MM-DD HH:MM" in the local time zone (TZ).
std::string yerelZaman(std::int64_t unixSaniye);
// One line per entry (type, size right-aligned, local time, name), then the
// total, then a line saying the list was cut when the total exceeds it.
std::string tablo(const Liste& l);

}  // namespace arac
