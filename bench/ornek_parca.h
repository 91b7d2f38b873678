#pragma once
// One full chunk of random bytes (524288, the largest chunk) and its base64
// text, shared by the benchmarks; made once, on first use.
#include <cstddef>
#include <random>
#include <string>

#include "base64.h"

namespace bench {

inline constexpr std::size_t kParca = 524288;

inline const std::string& hamParca() {
  static const std::string s = [] {
    std::mt19937 r(7);
    std::string b(kParca, '\0');
    for (char& c : b) c = static_cast<char>(r() & 0xFF);
    return b;
  }();
  return s;
}

inline const std::string& kodluParca() {
  static const std::string s = [] {
    std::string t;
    dosya::base64::kodla(t, hamParca().data(), hamParca().size());
    return t;
  }();
  return s;
}

}  // namespace bench
