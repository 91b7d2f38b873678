// base64 over one full chunk (524288 bytes, about 700 KB of text): the public
// entry points, then each code path on its own for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "base64.h"
#include "base64_ic.h"
#include "ornek_parca.h"

namespace {

using dosya::base64::ic::Yol;

using bench::hamParca;
using bench::kodluParca;

// The same text broken into lines of 76 characters by CR LF.
const std::string& satirliParca() {
  static const std::string s = [] {
    const std::string& t = kodluParca();
    std::string u;
    for (std::size_t i = 0; i < t.size(); i += 76) u.append(t, i, 76) += "\r\n";
    return u;
  }();
  return s;
}

bool yolYok(benchmark::State& durum, Yol yol) {
  if (dosya::base64::ic::destekli(yol)) return false;
  durum.SkipWithError("processor lacks this path");
  return true;
}

// Counts raw input bytes.
template <class Kodlayici>
void kodlaOlc(benchmark::State& durum, Kodlayici kodla) {
  const std::string& ham = hamParca();
  std::string metin;
  for (auto _ : durum) {
    metin.clear();
    kodla(metin, ham.data(), ham.size());
    benchmark::DoNotOptimize(metin.data());
    benchmark::ClobberMemory();
  }
  durum.SetBytesProcessed(static_cast<std::int64_t>(durum.iterations() * ham.size()));
}

// Counts input text bytes.
template <class Cozucu>
void cozOlc(benchmark::State& durum, const std::string& metin, Cozucu coz) {
  std::string ham;
  for (auto _ : durum) {
    if (!coz(ham, metin)) durum.SkipWithError("refused");
    benchmark::DoNotOptimize(ham.data());
    benchmark::ClobberMemory();
  }
  durum.SetBytesProcessed(static_cast<std::int64_t>(durum.iterations() * metin.size()));
}

void BM_Kodla(benchmark::State& durum) { kodlaOlc(durum, dosya::base64::kodla); }
BENCHMARK(BM_Kodla);

void BM_Coz(benchmark::State& durum) { cozOlc(durum, kodluParca(), dosya::base64::coz); }
BENCHMARK(BM_Coz);

void BM_CozSatirli(benchmark::State& durum) { cozOlc(durum, satirliParca(), dosya::base64::coz); }
BENCHMARK(BM_CozSatirli);

// Arguments are Yol values: 0 table-driven, 1 SSSE3, 2 AVX2.
void BM_KodlaYol(benchmark::State& durum) {
  const auto yol = static_cast<Yol>(durum.range(0));
  if (yolYok(durum, yol)) return;
  kodlaOlc(durum, [yol](std::string& c, const char* p, std::size_t n) {
    dosya::base64::ic::kodla(yol, c, p, n);
  });
}
BENCHMARK(BM_KodlaYol)->DenseRange(0, 2);

void BM_CozYol(benchmark::State& durum) {
  const auto yol = static_cast<Yol>(durum.range(0));
  if (yolYok(durum, yol)) return;
  cozOlc(durum, kodluParca(), [yol](std::string& c, std::string_view m) {
    return dosya::base64::ic::coz(yol, c, m);
  });
}
BENCHMARK(BM_CozYol)->DenseRange(0, 2);

}  // namespace
