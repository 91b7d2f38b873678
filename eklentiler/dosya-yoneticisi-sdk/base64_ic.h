#pragma once
// Inside of the base64 codec: each code path on its own, so tests and
// benchmarks can hold the vector paths against the table-driven one.
#include <cstddef>
#include <string>
#include <string_view>

namespace dosya::base64::ic {

enum class Yol { skaler, ssse3, avx2 };

// Whether this build and this processor can run `yol`.
bool destekli(Yol yol);
// The fastest supported path; the one kodla and coz take.
Yol secilen();
// kodla through `yol`, which must be supported.
void kodla(Yol yol, std::string& cikis, const char* p, std::size_t n);
// coz through `yol`, which must be supported.
[[nodiscard]] bool coz(Yol yol, std::string& cikis, std::string_view metin);

}  // namespace dosya::base64::ic
