#pragma once
// Which plugin dy starts and how.
#include <string>
#include <string_view>
#include <vector>

#include "surec.h"

namespace arac {

// The plugin beside dy in the build tree, relative to dy's own program file.
inline constexpr std::string_view varsayilanEklenti = "../eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi";

// Splits a command into words as a POSIX shell does, without expansions:
// blanks separate words, '...' keeps its bytes as they are, "..." keeps them
// but for \" and \\, and a backslash elsewhere keeps the byte after it.
// An unclosed quote is a failure.
[[nodiscard]] sdk::Sonuc<std::vector<std::string>> komutBol(std::string_view komut);

// `komut` split into words, or the build's own plugin when it has none; Wine
// is told to keep quiet unless WINEDEBUG is already set.
[[nodiscard]] sdk::Sonuc<istemci::SurecAyari> eklentiAyari(std::string_view komut);

}  // namespace arac
