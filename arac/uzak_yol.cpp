#include "uzak_yol.h"

namespace arac {

std::string uzakYol(std::string_view arguman) {
  if (!arguman.starts_with('/')) return std::string(arguman);
  std::string s = "Z:";
  for (char c : arguman) s += c == '/' ? '\\' : c;
  return s;
}

std::pair<std::string, std::string> klasorVeAd(std::string_view yol) {
  // The folder keeps its separator, so that "Z:\a" gives the drive root "Z:\", not "Z:".
  auto p = yol.find_last_of("\\/");
  if (p == std::string_view::npos) return {std::string(), std::string(yol)};
  return {std::string(yol.substr(0, p + 1)), std::string(yol.substr(p + 1))};
}

}  // namespace arac
