// base64 on arbitrary bytes, through every code path this processor runs:
// each is held against a plain reference coder written here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base64.h"
#include "base64_ic.h"
#include "gerekli.h"

namespace {

namespace b64 = dosya::base64;
using b64::ic::Yol;

constexpr std::string_view kAlfabe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int degeri(char c) {
  const std::size_t k = kAlfabe.find(c);
  return k == std::string_view::npos ? -1 : static_cast<int>(k);
}

// Six bits at a time into an accumulator: slow and plain.
std::string referansKodla(std::string_view x) {
  std::string o;
  std::uint32_t acc = 0;
  int bit = 0;
  for (unsigned char c : x) {
    acc = acc << 8 | c;
    bit += 8;
    while (bit >= 6) {
      bit -= 6;
      o += kAlfabe[acc >> bit & 63];
    }
  }
  if (bit > 0) o += kAlfabe[acc << (6 - bit) & 63];
  while (o.size() % 4 != 0) o += '=';
  return o;
}

std::string satirsiz(std::string_view m) {
  std::string t;
  for (char c : m)
    if (c != '\r' && c != '\n') t += c;
  return t;
}

std::optional<std::string> referansCoz(std::string_view m) {
  const std::string t = satirsiz(m);
  if (t.size() % 4 != 0) return std::nullopt;
  std::size_t dolgu = 0;
  while (dolgu < t.size() && t[t.size() - 1 - dolgu] == '=') ++dolgu;
  if (dolgu > 2) return std::nullopt;
  std::string o;
  std::uint32_t acc = 0;
  int bit = 0;
  for (std::size_t i = 0; i + dolgu < t.size(); ++i) {
    const int v = degeri(t[i]);
    if (v < 0) return std::nullopt;
    acc = (acc << 6 | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
    bit += 6;
    if (bit >= 8) {
      bit -= 8;
      o += static_cast<char>(acc >> bit & 0xFF);
    }
  }
  // The bits left over are the padding bits, which may be anything.
  return o;
}

// Every path this processor can run.
const std::vector<Yol>& yollar() {
  static const std::vector<Yol> v = [] {
    std::vector<Yol> r;
    for (Yol y : {Yol::skaler, Yol::ssse3, Yol::avx2})
      if (b64::ic::destekli(y)) r.push_back(y);
    return r;
  }();
  return v;
}

void kodlamaDenetle(Yol y, std::string_view x, const std::string& beklenen) {
  std::string c = "on";
  b64::ic::kodla(y, c, x.data(), x.size());
  GEREKLI(c == "on" + beklenen);
  std::string d = "eski icerik";
  GEREKLI(b64::ic::coz(y, d, beklenen));
  GEREKLI(d == x);
}

// An accepted text: groups of four alphabet characters, at most two '=' and
// only at the very end, and its bytes encode to it again up to padding bits.
void kabulDenetle(std::string_view m, const std::string& cozulen) {
  const std::string t = satirsiz(m);
  GEREKLI(t.size() % 4 == 0);
  const std::size_t ilkEsit = std::min(t.find('='), t.size());
  const std::size_t dolgu = t.size() - ilkEsit;
  GEREKLI(dolgu <= 2);
  for (std::size_t i = 0; i < t.size(); ++i) GEREKLI(i >= ilkEsit ? t[i] == '=' : degeri(t[i]) >= 0);
  GEREKLI(cozulen.size() == t.size() / 4 * 3 - dolgu);

  const std::string e = referansKodla(cozulen);
  GEREKLI(e.size() == t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (dolgu > 0 && i == ilkEsit - 1) {
      // The last character before '=' carries 2 or 4 padding bits.
      const int dolguBiti = dolgu == 1 ? 2 : 4;
      GEREKLI(degeri(e[i]) >> dolguBiti == degeri(t[i]) >> dolguBiti);
      GEREKLI((degeri(e[i]) & ((1 << dolguBiti) - 1)) == 0);
    } else {
      GEREKLI(e[i] == t[i]);
    }
  }
}

void cozDenetle(std::string_view m) {
  const std::optional<std::string> beklenen = referansCoz(m);
  std::string d = "eski icerik";
  GEREKLI(b64::coz(d, m) == beklenen.has_value());
  if (beklenen) {
    GEREKLI(d == *beklenen);
    kabulDenetle(m, d);
  }
  for (Yol y : yollar()) {
    std::string e = "eski icerik";
    GEREKLI(b64::ic::coz(y, e, m) == beklenen.has_value());
    if (beklenen) GEREKLI(e == *beklenen);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::string_view x(reinterpret_cast<const char*>(veri), boyut);

  const std::string kodlu = referansKodla(x);
  GEREKLI(kodlu.size() == b64::kodluBoyut(x.size()));
  std::string c;
  b64::kodla(c, x.data(), x.size());
  GEREKLI(c == kodlu);
  for (Yol y : yollar()) kodlamaDenetle(y, x, kodlu);

  cozDenetle(x);
  // Raw bytes seldom form a long valid text, which the vector paths need:
  // the same bytes mapped mostly into the alphabet reach them.
  std::string m;
  for (unsigned char b : x) m += b < 250 ? kAlfabe[b % 64] : "=\r\n*=\n"[b - 250];
  cozDenetle(m);
  return 0;
}
