#pragma once
// The JSON text rules of the whole system: one reader and one writer.
//
// Writing: records keep their field order, maps are sorted by bytes, no white
// space, HTML-safe escapes, raw texts compacted. Reading: exactly one value,
// keys matched exactly and then by simple case folding, unknown keys skipped,
// the later of two equal keys wins, a value of the wrong kind fails the whole
// decode, nesting deeper than maksDerinlik fails instead of overflowing.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sorun.h"

namespace sdk::json {

inline constexpr int maksDerinlik = 10000;

struct Deger;

// Raw JSON text: one undecoded value, written again compacted.
struct Ham {
  std::string metin;
};

// Text known to need no escaping (base64, ASCII names): copied as it is.
struct DuzMetin {
  std::string metin;
};

// A value that writes its own JSON text, valid and HTML-safe: a chunk's
// base64 goes straight into the reply without a text of its own in between.
struct Yazici {
  std::function<void(std::string& cikis)> yaz;
};

using Dizi = std::vector<Deger>;
// Keys are written in ascending byte order, which std::string's order is.
using Nesne = std::map<std::string, Deger>;
// A record: fields written in declaration order.
using Kayit = std::vector<std::pair<std::string, Deger>>;

struct Deger {
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, DuzMetin, Ham, Yazici, Dizi, Nesne, Kayit> v;

  Deger() : v(nullptr) {}
  template <class T>
  Deger(T x) : v(std::move(x)) {}
  Deger(int x) : v(std::int64_t{x}) {}
  Deger(const char* s) : v(std::string(s)) {}
};

// Writer. Each appends to `cikis`; on failure `cikis` holds a partial text.
void metinYaz(std::string& cikis, std::string_view s);
[[nodiscard]] Hatasiz hamYaz(std::string& cikis, std::string_view ham);
[[nodiscard]] Hatasiz yaz(std::string& cikis, const Deger& d);
[[nodiscard]] Sonuc<std::string> kodla(const Deger& d);

// Reader into records described by a table of fields.
struct Alan;
struct HamHedef {
  std::string* p;  // receives the exact text of any value ("null" included)
};
struct AltKayit {
  std::function<std::vector<Alan>()> ac;  // makes the nested record present, returns its fields
  std::function<void()> kaldir;           // null makes it absent
};
using Hedef = std::variant<std::string*, std::int64_t*, bool*, HamHedef, AltKayit>;
struct Alan {
  std::string_view anahtar;
  Hedef hedef;
};

// Decodes `metin`, which must be one object or null, into the fields.
[[nodiscard]] Hatasiz kayitCoz(std::string_view metin, const std::vector<Alan>& alanlar);
// True when `metin` is exactly one JSON value with optional white space around it.
bool gecerli(std::string_view metin);
// Decodes any value into a tree, for the host side: numbers become integers
// when they are integers, else Ham with their text. The tree is built by
// recursion, so nesting beyond maksAgacDerinligi fails.
inline constexpr int maksAgacDerinligi = 1000;
[[nodiscard]] Sonuc<Deger> coz(std::string_view metin);
// Key comparison of the reading rules: exact, or equal under simple case folding.
bool anahtarEsit(std::string_view girdi, std::string_view alan);

}  // namespace sdk::json
