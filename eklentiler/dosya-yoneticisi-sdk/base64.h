#pragma once
// base64 with the standard alphabet and "=" padding (RFC 4648, section 4).
#include <cstddef>
#include <string>
#include <string_view>

namespace dosya::base64 {

constexpr std::size_t kodluBoyut(std::size_t n) { return (n + 2) / 3 * 4; }

// Appends the encoding of p[0..n) on one line to `cikis`.
void kodla(std::string& cikis, const char* p, std::size_t n);
// Decodes `metin` into `cikis` (replacing its contents). Carriage returns and
// line feeds are skipped; any other byte outside the alphabet, missing or
// misplaced padding and an incomplete last group fail. Non-zero padding bits
// are accepted.
[[nodiscard]] bool coz(std::string& cikis, std::string_view metin);

}  // namespace dosya::base64
