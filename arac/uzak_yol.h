#pragma once
// Plugin-side paths as text: the Linux form turned into the Z: form, and the
// folder and name of a Windows path.
#include <string>
#include <string_view>
#include <utility>

namespace arac {

// "/tmp/a" becomes "Z:\tmp\a" (Wine's drive for the Linux root); any other text is kept.
std::string uzakYol(std::string_view arguman);
// The folder of `yol`, with its closing separator, and the last name; no separator: ("", yol).
std::pair<std::string, std::string> klasorVeAd(std::string_view yol);

}  // namespace arac
