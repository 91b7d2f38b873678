/*
 * Implements the reader and writer declared in json.h around one position-based scanner, Tarayici.
 * gecerli and unknown keys go through degerAtla, which checks syntax with an explicit stack
 * instead of recursion. kayitCoz walks one object and hands each known key's value to alanCoz,
 * which checks and stores it in the same pass. coz first validates the whole text with gecerli and
 * then builds a Deger tree by recursion, which is why the tree builder ignores the results of its
 * reads. On the writing side yaz dispatches on the variant and sends every text through metinYaz,
 * whose fast path is duzUzunluk.
 */
#include "json.h"

#include <charconv>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sdk::json {
namespace {

// The four JSON white-space bytes; form feed and vertical tab are not among them, so they stop
// boslukAtla and then fail as syntax.
bool bosluk(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

#if !defined(__SSE2__)
// Eight bytes at a time: true when any byte of `x` is below 0x20, is one of
// the bytes `a`, `b` or `c`, or has its high bit set.
inline bool ozelVar(std::uint64_t x, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  constexpr std::uint64_t bir = 0x0101010101010101ULL, yuksek = 0x8080808080808080ULL;
  auto sifirBayt = [](std::uint64_t v) { return (v - bir) & ~v & yuksek; };
  // (x - bir * 0x20) sets a high bit for a byte below 0x20, sifirBayt flags a zero byte after XOR
  // with a repeated target, and x itself flags high bytes. A borrow can flag a later byte falsely,
  // but a hit only stops the word loop in duzUzunluk, and the byte loop there finds the exact
  // position.
  return ((x - bir * 0x20) | sifirBayt(x ^ (bir * a)) | sifirBayt(x ^ (bir * b)) | sifirBayt(x ^ (bir * c)) | x) &
         yuksek;
}
#endif

// How many bytes from p on are plain: not '"', not '\\', not below 0x20, not
// above 0x7F and, when `html` is set, not '<', '>' or '&'. Long texts (base64
// chunks of 700 KB) pass through here, so it goes 16 bytes at a time.
std::size_t duzUzunluk(const char* p, std::size_t n, bool html) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i tirnak = _mm_set1_epi8('"'), ters = _mm_set1_epi8('\\'), alt = _mm_set1_epi8(0x20);
  const __m128i kucuk = _mm_set1_epi8('<'), buyuk = _mm_set1_epi8('>'), ve = _mm_set1_epi8('&');
  // Only whole 16-byte blocks are loaded; a tail under 16 bytes goes to the byte loop below.
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Signed: bytes of 0x80 and above are negative, so "below 0x20" catches them too.
    __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, tirnak), _mm_cmpeq_epi8(x, ters)), _mm_cmplt_epi8(x, alt));
    if (html)
      m = _mm_or_si128(m, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, kucuk), _mm_cmpeq_epi8(x, buyuk)),
                                       _mm_cmpeq_epi8(x, ve)));
    // The movemask bit of the first flagged byte is its offset, e.g. a mask of 0b1000 returns i +
    // 3.
    if (const int maske = _mm_movemask_epi8(m)) return i + static_cast<std::size_t>(__builtin_ctz(maske));
  }
#else
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    // One ozelVar call takes three targets, so html mode needs two calls, and a repeated target
    // fills an unused slot. Breaking leaves i at this word's start for the byte loop.
    if (html ? ozelVar(x, '"', '\\', '<') || ozelVar(x, '>', '&', '&') : ozelVar(x, '"', '\\', '"')) break;
  }
#endif
  // Finishes the tail and pins the exact stop after a word hit; when no byte is special the result
  // is n.
  for (; i < n; ++i) {
    unsigned char b = static_cast<unsigned char>(p[i]);
    if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\' || (html && (b == '<' || b == '>' || b == '&'))) break;
  }
  return i;
}

// Length of a valid UTF-8 sequence at p (1 to 4), or 0 when the byte at p
// does not begin one.
std::size_t utf8Boyu(const unsigned char* p, std::size_t kalan) {
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  // A continuation byte must lie within kalan and match 10xxxxxx, so a sequence cut by the end of
  // the text gives 0.
  auto devam = [&](std::size_t i) { return i < kalan && (p[i] & 0xC0) == 0x80; };
  // C0 and C1 are left out because they could only start overlong two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) return devam(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!devam(1) || !devam(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!devam(1) || !devam(2) || !devam(3)) return 0;
    // F0 needs a second byte of at least 0x90, or the value would fit in three bytes (overlong).
    if (c == 0xF0 && p[1] < 0x90) return 0;
    // F4 with a second byte of 0x90 or more would pass U+10FFFF; lead bytes F5 to FF never start a
    // sequence and reach the final 0.
    if (c == 0xF4 && p[1] >= 0x90) return 0;
    return 4;
  }
  return 0;
}

void utf8Ekle(std::string& c, std::uint32_t r) {
  if (r < 0x80) {
    c += static_cast<char>(r);
  } else if (r < 0x800) {
    c += static_cast<char>(0xC0 | (r >> 6));
    c += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    c += static_cast<char>(0xE0 | (r >> 12));
    c += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    c += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    c += static_cast<char>(0xF0 | (r >> 18));
    c += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    c += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    c += static_cast<char>(0x80 | (r & 0x3F));
  }
}

// Used by metinOku for each invalid byte and each unpaired surrogate.
constexpr std::string_view yerine = "\xEF\xBF\xBD";  // U+FFFD

// Value of one hex digit in either case, or -1, which both escape checks test for.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of one JSON document, read by position.
class Tarayici {
 public:
  // Holds a view, not a copy, so the text must outlive the scanner; i_ starts at 0 and only moves
  // forward.
  explicit Tarayici(std::string_view t) : t_(t) {}

  std::size_t konum() const { return i_; }
  bool son() const { return i_ >= t_.size(); }
  // Past the end this returns '\0', which no caller accepts as a token start, so the end of text
  // fails the same way as a wrong byte.
  char bak() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  void boslukAtla() {
    while (i_ < t_.size() && bosluk(t_[i_])) ++i_;
  }
  // Text from bas to the current position; alanCoz and agacCoz use it to take a value's exact
  // source after skipping it.
  std::string_view parca(std::size_t bas) const { return t_.substr(bas, i_ - bas); }

  // Passes over one value of any kind without recursion; false when invalid
  // or nested deeper than maksDerinlik (counted from `derinlik`).
  bool degerAtla(int derinlik = 0) {
    // Each open container: '[' or '{'. After a value inside one we expect ',' or the closer.
    std::string yigin;
    for (;;) {
      boslukAtla();
      char c = bak();
      if (c == '[' || c == '{') {
        // The depth counts the caller's levels plus every container open here, e.g. with derinlik
        // 0 the 10000th '[' passes and the 10001st fails; the check comes before the push.
        if (derinlik + static_cast<int>(yigin.size()) + 1 > maksDerinlik) return false;
        yigin += c;
        ++i_;
        boslukAtla();
        // An empty container closes at once and leaves the closing loop below to handle what
        // follows.
        if (bak() == (c == '[' ? ']' : '}')) {
          ++i_;
          yigin.pop_back();
        } else {
          // After '{' the first key and its colon are consumed, so the next pass reads that key's
          // value.
          if (c == '{' && !anahtarAtla()) return false;
          continue;
        }
      } else if (!skalerAtla()) {
        return false;
      }
      // A value just ended: close containers or move to the next element.
      for (;;) {
        // With no container open the value was the whole one; trailing text is the caller's check.
        if (yigin.empty()) return true;
        boslukAtla();
        char k = bak();
        char kapanis = yigin.back() == '[' ? ']' : '}';
        if (k == kapanis) {
          ++i_;
          yigin.pop_back();
          continue;
        }
        // After a comma an object needs another key, so a trailing comma as in [1,] or {"a":1,}
        // fails in the next scalar read or in anahtarAtla.
        if (k != ',') return false;
        ++i_;
        if (yigin.back() == '{' && !anahtarAtla()) return false;
        break;
      }
    }
  }

  // A key and its colon.
  bool anahtarAtla() {
    boslukAtla();
    if (bak() != '"' || !metinAtla()) return false;
    boslukAtla();
    if (bak() != ':') return false;
    ++i_;
    return true;
  }

  bool skalerAtla() {
    char c = bak();
    if (c == '"') return metinAtla();
    if (c == '-' || (c >= '0' && c <= '9')) return sayiAtla(nullptr);
    // sozcuk moves only on a match, so the three tries need no rewind.
    return sozcuk("true") || sozcuk("false") || sozcuk("null");
  }

  bool sozcuk(std::string_view s) {
    // substr clamps at the end of the text, so a cut word like nul compares unequal instead of
    // reading past it.
    if (t_.substr(i_, s.size()) != s) return false;
    i_ += s.size();
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? ; `tamsayi` tells whether
  // it had neither fraction nor exponent.
  bool sayiAtla(bool* tamsayi) {
    auto rakam = [&] { return i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9'; };
    bool tam = true;
    if (bak() == '-') ++i_;
    // A leading 0 ends the integer part, so 01 stops after the 0 and the 1 fails as unexpected
    // text for the caller.
    if (bak() == '0') {
      ++i_;
    } else if (rakam()) {
      while (rakam()) ++i_;
    } else {
      return false;
    }
    if (bak() == '.') {
      tam = false;
      ++i_;
      if (!rakam()) return false;
      while (rakam()) ++i_;
    }
    if (bak() == 'e' || bak() == 'E') {
      tam = false;
      ++i_;
      if (bak() == '+' || bak() == '-') ++i_;
      if (!rakam()) return false;
      while (rakam()) ++i_;
    }
    // tamsayi is optional; degerAtla passes nullptr.
    if (tamsayi) *tamsayi = tam;
    return true;
  }

  // A string token: escapes well formed, no raw byte below 0x20.
  bool metinAtla() {
    ++i_;  // opening quote
    for (;;) {
      // Bytes of 0x80 and above also stop the plain run and are passed one at a time at the loop's
      // end without a UTF-8 check; metinOku checks them instead.
      i_ += duzUzunluk(t_.data() + i_, t_.size() - i_, false);
      if (i_ >= t_.size()) return false;
      unsigned char c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (i_ + 1 >= t_.size()) return false;
        char e = t_[i_ + 1];
        if (e == 'u') {
          if (i_ + 6 > t_.size()) return false;
          for (int k = 2; k < 6; ++k)
            if (hex(t_[i_ + k]) < 0) return false;
          i_ += 6;
        } else if (std::strchr("\"\\/bfnrt", e) && e != '\0') {
          i_ += 2;
        } else {
          return false;
        }
        continue;
      }
      ++i_;
    }
  }

  // Reads a string token into `cikis`, unescaping; invalid UTF-8 and unpaired
  // surrogates become U+FFFD. False when the token is not a valid string.
  bool metinOku(std::string& cikis) {
    cikis.clear();
    ++i_;  // opening quote
    for (;;) {
      std::size_t n = duzUzunluk(t_.data() + i_, t_.size() - i_, false);
      cikis.append(t_.data() + i_, n);
      i_ += n;
      if (i_ >= t_.size()) return false;
      unsigned char c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      // Each valid sequence is copied unchanged; each byte that starts none becomes one U+FFFD and
      // scanning goes on at the next byte, so a bad byte never fails the decode.
      if (c >= 0x80) {
        std::size_t k = utf8Boyu(reinterpret_cast<const unsigned char*>(t_.data() + i_), t_.size() - i_);
        if (k == 0) {
          cikis += yerine;
          ++i_;
        } else {
          cikis.append(t_.data() + i_, k);
          i_ += k;
        }
        continue;
      }
      // Only a backslash can reach here, since the checks above handle every other stop of
      // duzUzunluk; the backslash and its letter are consumed before the switch.
      if (i_ + 1 >= t_.size()) return false;
      char e = t_[i_ + 1];
      i_ += 2;
      switch (e) {
        case '"': case '\\': case '/': cikis += e; break;
        case 'b': cikis += '\b'; break;
        case 'f': cikis += '\f'; break;
        case 'n': cikis += '\n'; break;
        case 'r': cikis += '\r'; break;
        case 't': cikis += '\t'; break;
        case 'u': {
          std::uint32_t r;
          if (!dortHex(i_, r)) return false;
          i_ += 4;
          if (r >= 0xD800 && r < 0xDC00) {
            std::uint32_t r2;
            if (t_.substr(i_, 2) == "\\u" && dortHex(i_ + 2, r2) && r2 >= 0xDC00 && r2 < 0xE000) {
              i_ += 6;
              utf8Ekle(cikis, 0x10000 + ((r - 0xD800) << 10) + (r2 - 0xDC00));
              break;
            }
            cikis += yerine;
          } else if (r >= 0xDC00 && r < 0xE000) {
            cikis += yerine;
          } else {
            utf8Ekle(cikis, r);
          }
          break;
        }
        default: return false;
      }
    }
  }

 private:
  // Reads four hex digits at k without moving i_, so the pair check can look ahead and advance
  // only on success.
  bool dortHex(std::size_t k, std::uint32_t& r) const {
    if (k + 4 > t_.size()) return false;
    r = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      int h = hex(t_[k + j]);
      if (h < 0) return false;
      r = r * 16 + static_cast<std::uint32_t>(h);
    }
    return true;
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// Simple case folding of one code point, as far as it can make a code point
// equal to an ASCII letter: A-Z, the Kelvin sign and the long s.
std::uint32_t katla(std::uint32_t r) {
  if (r >= 'A' && r <= 'Z') return r + 32;
  if (r == 0x212A) return 'k';
  if (r == 0x17F) return 's';
  return r;
}

// Next code point of s at i (invalid bytes stand for themselves, negated so
// they never equal a real code point).
std::int64_t sonrakiKod(std::string_view s, std::size_t& i) {
  auto p = reinterpret_cast<const unsigned char*>(s.data() + i);
  std::size_t n = utf8Boyu(p, s.size() - i);
  if (n == 0) {
    ++i;
    // Invalid bytes map to -1 through -256, e.g. 0xFF gives -256, so they never equal a code
    // point, which is never negative.
    return -static_cast<std::int64_t>(p[0]) - 1;
  }
  std::uint32_t r;
  if (n == 1) r = p[0];
  else if (n == 2) r = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  else if (n == 3) r = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  else r = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
  i += n;
  // Both sides are folded here, so anahtarEsit only compares the results.
  return katla(r);
}

// Every decode error carries the Cozme kind and the "json: " prefix.
Sorun cozmeHatasi(std::string metin) { return Sorun{SorunTuru::Cozme, "json: " + std::move(metin)}; }

Sorun gecersizMetin() { return cozmeHatasi("gecersiz metin"); }

Hatasiz nesneCoz(Tarayici& t, const std::vector<Alan>& alanlar, int derinlik);

// All fields are searched for an exact match first, so a field named exactly beats an earlier one
// that only matches after folding.
const Alan* alanBul(const std::vector<Alan>& alanlar, std::string_view anahtar) {
  for (const Alan& a : alanlar)
    if (a.anahtar == anahtar) return &a;
  for (const Alan& a : alanlar)
    if (anahtarEsit(anahtar, a.anahtar)) return &a;
  return nullptr;
}

// One value into one field, checking its syntax as it goes; `derinlik` is the
// nesting of the object that holds it.
Hatasiz alanCoz(Tarayici& t, const Alan& a, int derinlik) {
  const std::size_t bas = t.konum();
  const char c = t.bak();
  // null fits every target kind: text, integer and flag targets keep their values, a raw target
  // receives the text null, and a nested record is removed.
  if (c == 'n') {
    if (!t.sozcuk("null")) return gecersizMetin();
    std::visit(
        [](const auto& h) {
          using H = std::decay_t<decltype(h)>;
          if constexpr (std::is_same_v<H, HamHedef>) h.p->assign("null");
          else if constexpr (std::is_same_v<H, AltKayit>) h.kaldir();
        },
        a.hedef);
    return std::nullopt;
  }
  auto yanlisTur = [&](const char* beklenen) { return cozmeHatasi(std::string(beklenen) + " bekleniyordu: " + std::string(a.anahtar)); };
  return std::visit(
      [&](const auto& h) -> Hatasiz {
        using H = std::decay_t<decltype(h)>;
        if constexpr (std::is_same_v<H, HamHedef>) {
          // A raw value is checked with the holding object's depth and copied with its inner white
          // space.
          if (!t.degerAtla(derinlik)) return gecersizMetin();
          h.p->assign(t.parca(bas));
        } else if constexpr (std::is_same_v<H, AltKayit>) {
          if (c != '{') return yanlisTur("nesne");
          // ac runs before the nested object is read, so the fields it returns can take its
          // values; the nested object counts one level deeper.
          return nesneCoz(t, h.ac(), derinlik + 1);
        } else if constexpr (std::is_same_v<H, std::string*>) {
          if (c != '"') return yanlisTur("metin");
          if (!t.metinOku(*h)) return gecersizMetin();
        } else if constexpr (std::is_same_v<H, bool*>) {
          if (t.sozcuk("true")) *h = true;
          else if (t.sozcuk("false")) *h = false;
          else return yanlisTur("mantiksal");
        } else {
          // The remaining target is std::int64_t*. The token must have neither fraction nor
          // exponent and from_chars must consume all of it, so 1.0 and 1e3 fail, and
          // 9223372036854775808 fails as out of range while -9223372036854775808 fits.
          bool tam = false;
          if (c != '-' && (c < '0' || c > '9')) return yanlisTur("sayi");
          if (!t.sayiAtla(&tam)) return gecersizMetin();
          std::string_view s = t.parca(bas);
          std::int64_t n = 0;
          auto [son, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
          if (!tam || ec != std::errc() || son != s.data() + s.size()) return yanlisTur("tamsayi");
          *h = n;
        }
        return std::nullopt;
      },
      a.hedef);
}

// An object at nesting `derinlik` (1 for the outermost), checked as it is read.
Hatasiz nesneCoz(Tarayici& t, const std::vector<Alan>& alanlar, int derinlik) {
  // Checked on entry, so each record level counts once, the outermost being 1.
  if (derinlik > maksDerinlik) return gecersizMetin();
  std::string anahtar;
  (void)t.sozcuk("{");
  t.boslukAtla();
  if (t.sozcuk("}")) return std::nullopt;
  for (;;) {
    t.boslukAtla();
    if (t.bak() != '"' || !t.metinOku(anahtar)) return gecersizMetin();
    t.boslukAtla();
    if (!t.sozcuk(":")) return gecersizMetin();
    t.boslukAtla();
    if (const Alan* a = alanBul(alanlar, anahtar)) {
      if (auto s = alanCoz(t, *a, derinlik)) return s;
    } else if (!t.degerAtla(derinlik)) {
      return gecersizMetin();
    }
    t.boslukAtla();
    if (t.sozcuk("}")) return std::nullopt;
    // Only a comma may follow, and the next pass then needs a key, so a trailing comma fails.
    if (!t.sozcuk(",")) return gecersizMetin();
  }
}

Sonuc<Deger> agacCoz(Tarayici& t, int derinlik) {
  t.boslukAtla();
  std::size_t bas = t.konum();
  char c = t.bak();
  // The outermost value is at 0, so n nested brackets put the innermost at n - 1, which fails only
  // beyond maksAgacDerinligi.
  if (derinlik > maksAgacDerinligi) return cozmeHatasi("cok derin");
  if (c == '{') {
    Nesne n;
    (void)t.sozcuk("{");
    t.boslukAtla();
    if (t.sozcuk("}")) return Deger(std::move(n));
    std::string anahtar;
    for (;;) {
      t.boslukAtla();
      (void)t.metinOku(anahtar);
      t.boslukAtla();
      (void)t.sozcuk(":");
      auto d = agacCoz(t, derinlik + 1);
      if (!d) return d;
      // operator[] overwrites, so the later of two equal keys wins, as in nesneCoz.
      n[anahtar] = std::move(*d);
      t.boslukAtla();
      if (t.sozcuk("}")) return Deger(std::move(n));
      (void)t.sozcuk(",");
    }
  }
  if (c == '[') {
    Dizi d;
    (void)t.sozcuk("[");
    t.boslukAtla();
    if (t.sozcuk("]")) return Deger(std::move(d));
    for (;;) {
      auto e = agacCoz(t, derinlik + 1);
      if (!e) return e;
      d.push_back(std::move(*e));
      t.boslukAtla();
      if (t.sozcuk("]")) return Deger(std::move(d));
      (void)t.sozcuk(",");
    }
  }
  if (c == '"') {
    std::string s;
    (void)t.metinOku(s);
    return Deger(std::move(s));
  }
  if (t.sozcuk("true")) return Deger(true);
  if (t.sozcuk("false")) return Deger(false);
  if (t.sozcuk("null")) return Deger();
  bool tam = false;
  (void)t.sayiAtla(&tam);
  std::string_view s = t.parca(bas);
  std::int64_t n = 0;
  auto [son, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Integers that fit become std::int64_t; 1.5, 1e3 or an overflowing integer keep their text as
  // Ham, which yaz writes back unchanged.
  if (tam && ec == std::errc() && son == s.data() + s.size()) return Deger(n);
  return Deger(Ham{std::string(s)});
}

constexpr char hexRakam[] = "0123456789abcdef";

void kacisYaz(std::string& c, unsigned char b) {
  c += "\\u00";
  c += hexRakam[b >> 4];
  c += hexRakam[b & 15];
}

}  // namespace

// Exact equality is tried first; otherwise code points are compared one by one after folding and
// both texts must end together, so yo never equals yol.
bool anahtarEsit(std::string_view girdi, std::string_view alan) {
  if (girdi == alan) return true;
  std::size_t i = 0, j = 0;
  while (i < girdi.size() && j < alan.size())
    if (sonrakiKod(girdi, i) != sonrakiKod(alan, j)) return false;
  return i == girdi.size() && j == alan.size();
}

bool gecerli(std::string_view metin) {
  Tarayici t(metin);
  if (!t.degerAtla()) return false;
  t.boslukAtla();
  return t.son();
}

Hatasiz kayitCoz(std::string_view metin, const std::vector<Alan>& alanlar) {
  // One pass that checks and decodes together: chunk bodies are 700 KB.
  Tarayici t(metin);
  t.boslukAtla();
  // An object is decoded into the fields; null leaves every field as it was.
  if (t.bak() == '{') {
    if (auto s = nesneCoz(t, alanlar, 1)) return s;
  } else if (!t.sozcuk("null")) {
    // Any other valid value gets its own message; text that is not JSON gets the syntax message.
    return t.degerAtla() ? cozmeHatasi("nesne bekleniyordu") : gecersizMetin();
  }
  t.boslukAtla();
  // Text after the object or null fails, e.g. {} {}.
  if (!t.son()) return gecersizMetin();
  return std::nullopt;
}

Sonuc<Deger> coz(std::string_view metin) {
  // Validation bounds nesting at maksDerinlik without recursion and lets agacCoz skip error
  // checks; agacCoz then bounds its own recursion.
  if (!gecerli(metin)) return cozmeHatasi("gecersiz metin");
  Tarayici t(metin);
  return agacCoz(t, 0);
}

void metinYaz(std::string& c, std::string_view s) {
  c += '"';
  const char* p = s.data();
  std::size_t n = s.size(), i = 0;
  while (i < n) {
    // HTML mode also stops at < > &, which end in kacisYaz below.
    std::size_t k = duzUzunluk(p + i, n - i, true);
    c.append(p + i, k);
    i += k;
    if (i >= n) break;
    unsigned char b = static_cast<unsigned char>(p[i]);
    if (b >= 0x80) {
      std::size_t k = utf8Boyu(reinterpret_cast<const unsigned char*>(p + i), n - i);
      if (k == 0) {
        c += "\\ufffd";
        ++i;
      } else if (k == 3 && b == 0xE2 && static_cast<unsigned char>(p[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(p[i + 2]) & 0xFE) == 0xA8) {
        // The mask 0xFE lets both third bytes A8 and A9 match, and U+2028 and U+2029 are written
        // escaped.
        c += static_cast<unsigned char>(p[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        i += 3;
      } else {
        c.append(p + i, k);
        i += k;
      }
      continue;
    }
    // Only ASCII bytes reach here: a quote, a backslash, a control byte or one of < > &; 0x7F
    // counts as plain and stays raw.
    ++i;
    switch (b) {
      case '"': c += "\\\""; break;
      case '\\': c += "\\\\"; break;
      case '\b': c += "\\b"; break;
      case '\f': c += "\\f"; break;
      case '\n': c += "\\n"; break;
      case '\r': c += "\\r"; break;
      case '\t': c += "\\t"; break;
      default: kacisYaz(c, b);  // other control bytes and < > &
    }
  }
  c += '"';
}

Hatasiz hamYaz(std::string& c, std::string_view ham) {
  // Validation first means every backslash inside a string has a byte after it, so ham[++i] stays
  // in range.
  if (!gecerli(ham)) return Sorun{SorunTuru::Kodlama, "json: gecersiz ham deger"};
  bool icinde = false;
  for (std::size_t i = 0; i < ham.size(); ++i) {
    char b = ham[i];
    if (!icinde) {
      // Outside strings white space is dropped, which compacts the value; every other byte is
      // copied.
      if (bosluk(b)) continue;
      if (b == '"') icinde = true;
      c += b;
      continue;
    }
    switch (b) {
      case '"': icinde = false; c += b; break;
      case '\\': c += b; c += ham[++i]; break;  // escapes stay as they were
      // Inside strings the HTML bytes are escaped as metinYaz does, while escapes already present
      // are copied untouched.
      case '<': case '>': case '&': kacisYaz(c, static_cast<unsigned char>(b)); break;
      case '\xE2':
        if (i + 2 < ham.size() && ham[i + 1] == '\x80' && (ham[i + 2] == '\xA8' || ham[i + 2] == '\xA9')) {
          c += ham[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          i += 2;
          break;
        }
        [[fallthrough]];
      default: c += b;
    }
  }
  return std::nullopt;
}

Hatasiz yaz(std::string& c, const Deger& d) {
  return std::visit(
      [&](const auto& x) -> Hatasiz {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::nullptr_t>) {
          c += "null";
        } else if constexpr (std::is_same_v<X, bool>) {
          c += x ? "true" : "false";
        } else if constexpr (std::is_same_v<X, std::int64_t>) {
          // 24 bytes hold the longest int64 text, -9223372036854775808, which has 20 characters.
          char t[24];
          auto [son, ec] = std::to_chars(t, t + sizeof t, x);
          c.append(t, son);
        } else if constexpr (std::is_same_v<X, std::string>) {
          metinYaz(c, x);
        } else if constexpr (std::is_same_v<X, DuzMetin>) {
          // DuzMetin is copied between quotes with no escaping, so its content must already need
          // none.
          c += '"';
          c += x.metin;
          c += '"';
        } else if constexpr (std::is_same_v<X, Ham>) {
          return hamYaz(c, x.metin);
        } else if constexpr (std::is_same_v<X, Yazici>) {
          x.yaz(c);
        } else if constexpr (std::is_same_v<X, Dizi>) {
          c += '[';
          for (std::size_t i = 0; i < x.size(); ++i) {
            if (i) c += ',';
            // The first failure, which only a Ham value can give, ends the whole write and leaves
            // cikis partial.
            if (auto s = yaz(c, x[i])) return s;
          }
          c += ']';
        } else {  // Nesne and Kayit: pairs of key and value, in their own order
          c += '{';
          bool ilk = true;
          for (const auto& [k, v] : x) {
            if (!ilk) c += ',';
            ilk = false;
            // Keys always go through metinYaz; a Nesne comes out in map order and a Kayit in its
            // stored order.
            metinYaz(c, k);
            c += ':';
            if (auto s = yaz(c, v)) return s;
          }
          c += '}';
        }
        return std::nullopt;
      },
      d.v);
}

Sonuc<std::string> kodla(const Deger& d) {
  std::string c;
  // A Sorun becomes the failed result; otherwise the finished text is returned.
  if (auto s = yaz(c, d)) return *s;
  return c;
}

}  // namespace sdk::json
