#include "base64.h"

#include <array>
#include <cstdint>

#include "base64_ic.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define DY_BASE64_X86 1
#include <immintrin.h>
#endif

namespace dosya::base64 {
namespace {

using ic::Yol;
using Bayt = unsigned char;

constexpr char kAlfabe[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One decoding table per place in a group, each holding the 6-bit value
// already shifted into that place, so a group is four loads and three ORs.
// Bytes outside the alphabet carry kYabanci, which no valid group reaches.
constexpr std::uint32_t kYabanci = 0x80000000u;
using CozTablosu = std::array<std::uint32_t, 256>;

constexpr CozTablosu cozTablosu(int kayma) {
  CozTablosu t{};
  for (auto& x : t) x = kYabanci;
  for (int i = 0; i < 64; ++i)
    t[static_cast<Bayt>(kAlfabe[i])] = static_cast<std::uint32_t>(i) << kayma;
  return t;
}
constexpr CozTablosu kT0 = cozTablosu(18);
constexpr CozTablosu kT1 = cozTablosu(12);
constexpr CozTablosu kT2 = cozTablosu(6);
constexpr CozTablosu kT3 = cozTablosu(0);

// A vector store may write this many bytes past the last decoded one.
constexpr std::size_t kPay = 8;

struct Ilerleme {
  std::size_t okunan;   // characters consumed, always whole groups
  std::size_t yazilan;  // bytes written
};

// Encodes as many leading bytes as it likes; returns how many (a multiple of 3).
using BlokKodlayici = std::size_t (*)(char* o, const Bayt* p, std::size_t n);
// Decodes leading groups of four alphabet characters, stopping before the
// first group that holds anything else (CR, LF, "=", a stray byte).
using BlokCozucu = Ilerleme (*)(Bayt* o, const Bayt* s, std::size_t n);

std::size_t kodlaYok(char*, const Bayt*, std::size_t) { return 0; }

void kodlaSkaler(char* o, const Bayt* p, std::size_t n) {
  std::size_t i = 0;
  for (; n - i >= 3; i += 3, o += 4) {
    const std::uint32_t x = std::uint32_t{p[i]} << 16 |
                            std::uint32_t{p[i + 1]} << 8 | p[i + 2];
    o[0] = kAlfabe[x >> 18];
    o[1] = kAlfabe[x >> 12 & 63];
    o[2] = kAlfabe[x >> 6 & 63];
    o[3] = kAlfabe[x & 63];
  }
  if (i == n) return;
  const bool iki = n - i == 2;
  const std::uint32_t x =
      std::uint32_t{p[i]} << 16 | (iki ? std::uint32_t{p[i + 1]} << 8 : 0);
  o[0] = kAlfabe[x >> 18];
  o[1] = kAlfabe[x >> 12 & 63];
  o[2] = iki ? kAlfabe[x >> 6 & 63] : '=';
  o[3] = '=';
}

Ilerleme cozSkaler(Bayt* o, const Bayt* s, std::size_t n) {
  std::size_t i = 0, w = 0;
  for (; n - i >= 4; i += 4, w += 3) {
    const std::uint32_t x = kT0[s[i]] | kT1[s[i + 1]] | kT2[s[i + 2]] | kT3[s[i + 3]];
    if (x & kYabanci) break;
    o[w] = static_cast<Bayt>(x >> 16);
    o[w + 1] = static_cast<Bayt>(x >> 8);
    o[w + 2] = static_cast<Bayt>(x);
  }
  return {i, w};
}

bool satirSonu(Bayt b) { return b == '\r' || b == '\n'; }

enum class Adim { devam, son, hata };

// The careful path: gathers the next four characters that are not CR or LF
// from s[i..n), wherever the line breaks fall, and decodes them with the
// padding rules. A padded group must be the last one.
Adim dikkatliGrup(const Bayt* s, std::size_t n, std::size_t& i, Bayt* o,
                  std::size_t& w) {
  Bayt c[4];
  int k = 0;
  while (k < 4 && i < n) {
    const Bayt b = s[i++];
    if (!satirSonu(b)) c[k++] = b;
  }
  if (k == 0) return Adim::son;
  if (k < 4) return Adim::hata;
  const std::uint32_t bas = kT0[c[0]] | kT1[c[1]];
  if (c[3] != '=') {
    // A "=" in the third place falls out here too, as a stray byte.
    const std::uint32_t x = bas | kT2[c[2]] | kT3[c[3]];
    if (x & kYabanci) return Adim::hata;
    o[w++] = static_cast<Bayt>(x >> 16);
    o[w++] = static_cast<Bayt>(x >> 8);
    o[w++] = static_cast<Bayt>(x);
    return Adim::devam;
  }
  const std::uint32_t x = bas | (c[2] == '=' ? 0 : kT2[c[2]]);
  if (x & kYabanci) return Adim::hata;
  o[w++] = static_cast<Bayt>(x >> 16);
  if (c[2] != '=') o[w++] = static_cast<Bayt>(x >> 8);
  for (; i < n; ++i)
    if (!satirSonu(s[i])) return Adim::hata;
  return Adim::son;
}

void kodlaIle(BlokKodlayici blok, std::string& cikis, const char* p, std::size_t n) {
  const std::size_t bas = cikis.size();
  cikis.resize(bas + kodluBoyut(n));
  char* o = cikis.data() + bas;
  const auto* b = reinterpret_cast<const Bayt*>(p);
  const std::size_t i = blok(o, b, n);
  kodlaSkaler(o + i / 3 * 4, b + i, n - i);
}

bool cozIle(BlokCozucu blok, std::string& cikis, std::string_view metin) {
  const auto* s = reinterpret_cast<const Bayt*>(metin.data());
  const std::size_t n = metin.size();
  // Line breaks only shrink the output, so n / 4 * 3 bounds it.
  cikis.resize(n / 4 * 3 + kPay);
  auto* o = reinterpret_cast<Bayt*>(cikis.data());
  std::size_t i = 0, w = 0;
  for (;;) {
    // Back to the fast paths after every careful group: a line break costs
    // one slow group, not the rest of the text.
    for (const BlokCozucu f : {blok, cozSkaler}) {
      const Ilerleme a = f(o + w, s + i, n - i);
      i += a.okunan;
      w += a.yazilan;
    }
    const Adim adim = dikkatliGrup(s, n, i, o, w);
    if (adim == Adim::hata) {
      cikis.clear();
      return false;
    }
    if (adim == Adim::son) break;
  }
  cikis.resize(w);
  return true;
}

#ifdef DY_BASE64_X86

// Vector decoding checks 16 or 32 characters at once with two nibble tables:
// a byte is in the alphabet when its low-nibble entry and its high-nibble
// entry share no bit. Each high nibble owns one bit, set in the low-nibble
// entries that are not valid under it; bit 4 marks high nibbles that hold no
// alphabet character at all (including every byte from 0x80 up).
constexpr std::array<Bayt, 16> kAltNibble = [] {
  std::array<Bayt, 16> t{};
  for (int l = 0; l < 16; ++l)
    t[l] = static_cast<Bayt>(0x10 | (l != 0xB && l != 0xF ? 0x01 : 0)  // 0x2_: + /
                             | (l > 0x9 ? 0x02 : 0)                   // 0x3_: 0-9
                             | (l == 0x0 ? 0x04 : 0)                  // 0x4_, 0x6_: A-O, a-o
                             | (l > 0xA ? 0x08 : 0));                 // 0x5_, 0x7_: P-Z, p-z
  return t;
}();
constexpr std::array<Bayt, 16> kUstNibble = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                             0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
// What to add to a valid character to get its value, by high nibble; "/"
// shares its nibble with "+" and is looked up one place lower.
constexpr std::array<signed char, 16> kKayma = {
    0, 63 - '/', 62 - '+', 52 - '0', 0 - 'A', 0 - 'A', 26 - 'a', 26 - 'a',
    0, 0, 0, 0, 0, 0, 0, 0};
// What to add to a value to get its character, by class: 0 for a-z, 1..12
// for 52..63 (value - 51), 13 for A-Z.
constexpr std::array<signed char, 16> kKarakter = {
    'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
    '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0};

template <class T>
__m128i tablo128(const std::array<T, 16>& t) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}

// Spreads each 3-byte group s0 s1 s2, laid out in a 32-bit lane as the bytes
// s1 s0 s2 s1, into four 6-bit values, one per byte, in output order.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i altiBit128(__m128i v) {
  const __m128i ac = _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi32(0x0FC0FC00)),
                                     _mm_set1_epi32(0x04000040));
  const __m128i bd = _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi32(0x003F03F0)),
                                     _mm_set1_epi32(0x01000010));
  return _mm_or_si128(ac, bd);
}

[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i karakter128(__m128i d) {
  __m128i sinif = _mm_subs_epu8(d, _mm_set1_epi8(51));
  const __m128i buyuk = _mm_cmpgt_epi8(_mm_set1_epi8(26), d);
  sinif = _mm_or_si128(sinif, _mm_and_si128(buyuk, _mm_set1_epi8(13)));
  return _mm_add_epi8(d, _mm_shuffle_epi8(tablo128(kKarakter), sinif));
}

[[gnu::target("ssse3")]] std::size_t kodlaSsse3(char* o, const Bayt* p, std::size_t n) {
  const __m128i yay = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  std::size_t i = 0;
  // Reads 16 bytes to use 12.
  for (; n - i >= 16; i += 12, o += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i d = altiBit128(_mm_shuffle_epi8(v, yay));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), karakter128(d));
  }
  return i;
}

[[gnu::target("ssse3")]] Ilerleme cozSsse3(Bayt* o, const Bayt* s, std::size_t n) {
  const __m128i alt = tablo128(kAltNibble), ust = tablo128(kUstNibble);
  const __m128i kayma = tablo128(kKayma), nibble = _mm_set1_epi8(0x0F);
  const __m128i topla = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  std::size_t i = 0, w = 0;
  for (; n - i >= 16; i += 16, w += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i u = _mm_and_si128(_mm_srli_epi32(v, 4), nibble);
    const __m128i yanlis = _mm_and_si128(_mm_shuffle_epi8(alt, _mm_and_si128(v, nibble)),
                                         _mm_shuffle_epi8(ust, u));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(yanlis, _mm_setzero_si128())) != 0xFFFF) break;
    const __m128i sira = _mm_add_epi8(u, _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
    __m128i d = _mm_add_epi8(v, _mm_shuffle_epi8(kayma, sira));
    // Four 6-bit values to one 24-bit number per lane, then its bytes in order.
    d = _mm_maddubs_epi16(d, _mm_set1_epi32(0x01400140));
    d = _mm_madd_epi16(d, _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w), _mm_shuffle_epi8(d, topla));
  }
  return {i, w};
}

template <class T>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i tablo256(const std::array<T, 16>& t) {
  return _mm256_broadcastsi128_si256(tablo128(t));
}

// The 256-bit twins of the helpers above, kept inline so that no 256-bit
// value ever crosses a call: GCC for Windows x64 does not align 32-byte stack
// slots, and a misaligned one faults.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i altiBit256(__m256i v) {
  const __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(v, _mm256_set1_epi32(0x0FC0FC00)),
                                        _mm256_set1_epi32(0x04000040));
  const __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(v, _mm256_set1_epi32(0x003F03F0)),
                                        _mm256_set1_epi32(0x01000010));
  return _mm256_or_si256(ac, bd);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i karakter256(__m256i d) {
  __m256i sinif = _mm256_subs_epu8(d, _mm256_set1_epi8(51));
  const __m256i buyuk = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), d);
  sinif = _mm256_or_si256(sinif, _mm256_and_si256(buyuk, _mm256_set1_epi8(13)));
  return _mm256_add_epi8(d, _mm256_shuffle_epi8(tablo256(kKarakter), sinif));
}

[[gnu::target("avx2")]] std::size_t kodlaAvx2(char* o, const Bayt* p, std::size_t n) {
  if (n < 28) return 0;
  // The lanes of one vector must hold bytes 0..11 and 12..23 of a block. The
  // first block is loaded in halves; later ones in one load starting 4 bytes
  // early, so the low lane finds its bytes 4 places up.
  const __m256i yayIlk = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
                                          1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i yay = _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14,
                                       1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i ilk = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                      karakter256(altiBit256(_mm256_shuffle_epi8(ilk, yayIlk))));
  std::size_t i = 24;
  o += 32;
  // Reads p[i - 4 .. i + 28).
  for (; n - i >= 28; i += 24, o += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i - 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                        karakter256(altiBit256(_mm256_shuffle_epi8(v, yay))));
  }
  return i;
}

[[gnu::target("avx2")]] Ilerleme cozAvx2(Bayt* o, const Bayt* s, std::size_t n) {
  const __m256i alt = tablo256(kAltNibble), ust = tablo256(kUstNibble);
  const __m256i kayma = tablo256(kKayma), nibble = _mm256_set1_epi8(0x0F);
  const __m256i topla = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                         2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i birlestir = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  std::size_t i = 0, w = 0;
  // Writes 32 bytes to deliver 24; kPay covers the rest.
  for (; n - i >= 32; i += 32, w += 24) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i u = _mm256_and_si256(_mm256_srli_epi32(v, 4), nibble);
    const __m256i yanlis = _mm256_and_si256(
        _mm256_shuffle_epi8(alt, _mm256_and_si256(v, nibble)), _mm256_shuffle_epi8(ust, u));
    if (!_mm256_testz_si256(yanlis, yanlis)) break;
    const __m256i sira = _mm256_add_epi8(u, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('/')));
    __m256i d = _mm256_add_epi8(v, _mm256_shuffle_epi8(kayma, sira));
    d = _mm256_maddubs_epi16(d, _mm256_set1_epi32(0x01400140));
    d = _mm256_madd_epi16(d, _mm256_set1_epi32(0x00011000));
    d = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(d, topla), birlestir);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + w), d);
  }
  // GCC 12 leaves the upper halves dirty here, and every SSE instruction
  // after that runs several times slower until something clears them.
  _mm256_zeroupper();
  // A block that stopped the loop may still start with whole good groups.
  const Ilerleme k = cozSsse3(o + w, s + i, n - i);
  return {i + k.okunan, w + k.yazilan};
}

#endif  // DY_BASE64_X86

struct Yollar {
  BlokKodlayici kodla;
  BlokCozucu coz;
};

Yollar yollar(Yol yol) {
  switch (yol) {
#ifdef DY_BASE64_X86
    case Yol::ssse3:
      return {kodlaSsse3, cozSsse3};
    case Yol::avx2:
      return {kodlaAvx2, cozAvx2};
#endif
    default:
      return {kodlaYok, cozSkaler};
  }
}

const Yollar& secilenYollar() {
  static const Yollar y = yollar(ic::secilen());
  return y;
}

}  // namespace

namespace ic {

bool destekli(Yol yol) {
  switch (yol) {
    case Yol::skaler:
      return true;
#ifdef DY_BASE64_X86
    case Yol::ssse3:
      return __builtin_cpu_supports("ssse3");
    case Yol::avx2:
      return __builtin_cpu_supports("avx2");
#endif
    default:
      return false;
  }
}

Yol secilen() {
  for (const Yol y : {Yol::avx2, Yol::ssse3})
    if (destekli(y)) return y;
  return Yol::skaler;
}

void kodla(Yol yol, std::string& cikis, const char* p, std::size_t n) {
  kodlaIle(yollar(yol).kodla, cikis, p, n);
}

bool coz(Yol yol, std::string& cikis, std::string_view metin) {
  return cozIle(yollar(yol).coz, cikis, metin);
}

}  // namespace ic

void kodla(std::string& cikis, const char* p, std::size_t n) {
  kodlaIle(secilenYollar().kodla, cikis, p, n);
}

bool coz(std::string& cikis, std::string_view metin) {
  return cozIle(secilenYollar().coz, cikis, metin);
}

}  // namespace dosya::base64
