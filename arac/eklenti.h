#pragma once
// Which plugin dy starts and how.
#include <string_view>

#include "surec.h"

namespace arac {

// The plugin beside dy in the build tree, relative to dy's own program file.
inline constexpr std::string_view varsayilanEklenti = "../eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi";

// `komut` split on spaces, or the build's own plugin when it is empty; Wine
// is told to keep quiet unless WINEDEBUG is already set.
[[nodiscard]] sdk::Sonuc<istemci::SurecAyari> eklentiAyari(std::string_view komut);

}  // namespace arac
