// The two bodies that carry file data, one full chunk each (524288 bytes,
// 699052 base64 characters): decoding a "yaz" request the way the plugin
// does, and writing an "oku" result. Bytes are counted on the JSON text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "adaptor.h"
#include "base64.h"
#include "cerceve.h"
#include "dosya.h"
#include "ornek_parca.h"

namespace {

namespace json = sdk::json;

using bench::hamParca;
using bench::kodluParca;
using bench::kParca;

// The body the host sends for one chunk of an upload.
const std::string& yazGovdesi() {
  static const std::string s = "{\"jsonrpc\":\"2.0\",\"id\":4711,\"method\":\"yaz\",\"params\":"
                               "{\"yol\":\"Z:\\\\tmp\\\\x\",\"icerik\":\"" +
                               kodluParca() + "\",\"ilk\":true,\"bitti\":false}}";
  return s;
}

json::Deger okuSonucu(std::string icerik) {
  return json::Nesne{
      {"bitti", false},
      {"boyut", std::int64_t{1} << 30},
      {"icerik", json::DuzMetin{std::move(icerik)}},
      {"ofset", std::int64_t{524288} * 1000},
      {"uzunluk", static_cast<std::int64_t>(kParca)},
      {"yol", "Z:\\tmp\\dy-bench\\buyuk"},
  };
}

sdk::Mesaj yanitMesaji() {
  sdk::Mesaj m;
  m.Id = "4711";
  return m;
}

void hataVarsa(benchmark::State& durum, bool hata, const char* ne) {
  if (hata) durum.SkipWithError(ne);
}

// Writes the reply frame into the reused buffer; gives its size.
std::size_t yanitYaz(benchmark::State& durum, sdk::CerceveTamponu& tampon, const sdk::Mesaj& m,
                     const json::Deger& sonuc) {
  const bool hata = sdk::govdeYaz(tampon.govdeBaslat(), m, &sonuc).has_value();
  auto c = tampon.bitir();
  hataVarsa(durum, hata || !c, "govdeYaz");
  benchmark::DoNotOptimize(c);
  return c ? c->size() : 0;
}

// Frame body to message only.
void BM_YazGovdeCoz(benchmark::State& durum) {
  const std::string& g = yazGovdesi();
  for (auto _ : durum) {
    auto m = sdk::govdeCoz(g);
    hataVarsa(durum, !m, "govdeCoz");
    benchmark::DoNotOptimize(m);
  }
  durum.SetBytesProcessed(static_cast<std::int64_t>(durum.iterations() * g.size()));
}
BENCHMARK(BM_YazGovdeCoz);

// The params text to the operation's record only.
void BM_YazVeriCoz(benchmark::State& durum) {
  auto m = sdk::govdeCoz(yazGovdesi());
  if (!m) {
    durum.SkipWithError("govdeCoz");
    return;
  }
  const std::string& p = m->Params;
  for (auto _ : durum) {
    dosya::veriIslem v;
    hataVarsa(durum, dosya::veriCoz(p, v).has_value(), "veriCoz");
    benchmark::DoNotOptimize(v.Icerik.data());
  }
  durum.SetBytesProcessed(static_cast<std::int64_t>(durum.iterations() * p.size()));
}
BENCHMARK(BM_YazVeriCoz);

// What the plugin does with one upload chunk before touching the disk: body,
// then params, then base64.
void BM_YazCozTumu(benchmark::State& durum) {
  const std::string& g = yazGovdesi();
  std::string parca;
  for (auto _ : durum) {
    auto m = sdk::govdeCoz(g);
    dosya::veriIslem v;
    const bool hata = !m || dosya::veriCoz(m->Params, v) || !dosya::base64::coz(parca, v.Icerik);
    hataVarsa(durum, hata, "cozulemedi");
    benchmark::DoNotOptimize(parca.data());
  }
  durum.SetBytesProcessed(static_cast<std::int64_t>(durum.iterations() * g.size()));
}
BENCHMARK(BM_YazCozTumu);

// The result already built, written into a reused frame buffer with its header.
void BM_OkuYanitYaz(benchmark::State& durum) {
  const json::Deger sonuc = okuSonucu(kodluParca());
  const sdk::Mesaj m = yanitMesaji();
  sdk::CerceveTamponu tampon;
  std::size_t boyut = 0;
  for (auto _ : durum) boyut = yanitYaz(durum, tampon, m, sonuc);
  durum.SetBytesProcessed(static_cast<std::int64_t>(durum.iterations() * boyut));
}
BENCHMARK(BM_OkuYanitYaz);

// The whole reply side of one "oku" after the file read: base64, the result
// map, the frame.
void BM_OkuYanitTumu(benchmark::State& durum) {
  const std::string& ham = hamParca();
  const sdk::Mesaj m = yanitMesaji();
  sdk::CerceveTamponu tampon;
  std::size_t boyut = 0;
  for (auto _ : durum) {
    std::string icerik;
    icerik.reserve(dosya::base64::kodluBoyut(ham.size()));
    dosya::base64::kodla(icerik, ham.data(), ham.size());
    boyut = yanitYaz(durum, tampon, m, okuSonucu(std::move(icerik)));
  }
  durum.SetBytesProcessed(static_cast<std::int64_t>(durum.iterations() * boyut));
}
BENCHMARK(BM_OkuYanitTumu);

}  // namespace
