// JSON reading on arbitrary bytes: the validity test against a plain
// recursive reference, the tree decoder and the raw writer against it, and
// the parameter record decoded, written and decoded again.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "adaptor.h"
#include "gerekli.h"
#include "json.h"

namespace {

namespace json = sdk::json;

// A direct transcription of the JSON grammar, slow and obviously right; it
// refuses nesting deeper than json::maksDerinlik as the reader must.
class Referans {
 public:
  explicit Referans(std::string_view t) : t_(t) {}

  bool belge() {
    bosluk();
    if (!deger(1)) return false;
    bosluk();
    return i_ == t_.size();
  }

 private:
  char bak() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  bool al(char c) {
    if (i_ >= t_.size() || t_[i_] != c) return false;
    ++i_;
    return true;
  }
  void bosluk() {
    while (i_ < t_.size() && std::strchr(" \t\n\r", t_[i_]) && t_[i_] != '\0') ++i_;
  }
  bool rakam() const { return i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9'; }
  bool hexRakam() const { return i_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[i_])); }

  bool deger(int derinlik) {
    const char c = bak();
    if (c == '{' || c == '[') {
      if (derinlik > json::maksDerinlik) return false;
      return kap(derinlik, c == '{' ? '}' : ']');
    }
    if (c == '"') return metin();
    if (c == '-' || (c >= '0' && c <= '9')) return sayi();
    for (std::string_view s : {"true", "false", "null"}) {
      if (t_.substr(i_, s.size()) == s) {
        i_ += s.size();
        return true;
      }
    }
    return false;
  }
  // The members of an object or the elements of an array, up to `kapanis`.
  bool kap(int derinlik, char kapanis) {
    ++i_;
    bosluk();
    if (al(kapanis)) return true;
    for (;;) {
      bosluk();
      if (kapanis == '}') {
        if (bak() != '"' || !metin()) return false;
        bosluk();
        if (!al(':')) return false;
        bosluk();
      }
      if (!deger(derinlik + 1)) return false;
      bosluk();
      if (al(kapanis)) return true;
      if (!al(',')) return false;
    }
  }
  bool metin() {
    al('"');
    for (;;) {
      if (i_ >= t_.size()) return false;
      const auto c = static_cast<unsigned char>(t_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (i_ >= t_.size()) return false;
      const char e = t_[i_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++i_)
          if (!hexRakam()) return false;
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
  }
  bool sayi() {
    al('-');
    if (!al('0')) {
      if (!rakam()) return false;
      while (rakam()) ++i_;
    }
    if (al('.')) {
      if (!rakam()) return false;
      while (rakam()) ++i_;
    }
    if (al('e') || al('E')) {
      if (!al('+')) al('-');
      if (!rakam()) return false;
      while (rakam()) ++i_;
    }
    return true;
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// Calls `f` with each byte of a valid text that stands outside text values.
template <class F>
void disarida(std::string_view t, F f) {
  bool icinde = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (icinde) {
      if (c == '\\') ++i;
      else if (c == '"') icinde = false;
    } else if (c == '"') {
      icinde = true;
    } else {
      f(c);
    }
  }
}

// Deepest nesting of containers in a valid text.
int derinlik(std::string_view t) {
  int d = 0, enCok = 0;
  disarida(t, [&](char c) {
    if (c == '[' || c == '{') enCok = std::max(enCok, ++d);
    if (c == ']' || c == '}') --d;
  });
  return enCok;
}

bool boslukVar(std::string_view t) {
  bool var = false;
  disarida(t, [&](char c) { var = var || c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  return var;
}

std::string yazilmis(const json::Deger& d) {
  auto k = json::kodla(d);
  GEREKLI(k);
  return *k;
}

void agacDenetle(std::string_view x, bool gecerli) {
  auto a = json::coz(x);
  if (a) GEREKLI(gecerli);
  if (!gecerli) return;
  // Containers at depth maksAgacDerinligi + 1 and below stand one past the limit.
  const int n = derinlik(x);
  if (n <= json::maksAgacDerinligi) GEREKLI(a);
  if (n >= json::maksAgacDerinligi + 2) GEREKLI(!a);
  if (!a) return;
  // One decode and write reaches the fixed point.
  const std::string k = yazilmis(*a);
  GEREKLI(json::gecerli(k));
  auto b = json::coz(k);
  GEREKLI(b);
  GEREKLI(yazilmis(*b) == k);
}

void hamDenetle(std::string_view x, bool gecerli) {
  std::string h = "on";
  const bool yazildi = !json::hamYaz(h, x);
  GEREKLI(yazildi == gecerli);
  if (!yazildi) return;
  GEREKLI(h.compare(0, 2, "on") == 0);
  h.erase(0, 2);
  GEREKLI(json::gecerli(h));
  GEREKLI(!boslukVar(h));
  // HTML-safe: these never stand raw, inside a text or outside.
  GEREKLI(h.find_first_of("<>&") == std::string::npos);
  GEREKLI(h.find("\xE2\x80\xA8") == std::string::npos && h.find("\xE2\x80\xA9") == std::string::npos);
  std::string h2;
  GEREKLI(!json::hamYaz(h2, h));
  GEREKLI(h2 == h);
  // Compacting keeps the value.
  auto a = json::coz(x), b = json::coz(h);
  GEREKLI(a.tamam() == b.tamam());
  if (a) GEREKLI(yazilmis(*a) == yazilmis(*b));
}

bool esit(const dosya::veriIslem& a, const dosya::veriIslem& b) {
  return a.Yol == b.Yol && a.Ofset == b.Ofset && a.Uzunluk == b.Uzunluk && a.Kaynak == b.Kaynak &&
         a.Hedef == b.Hedef && a.Icerik == b.Icerik && a.Ilk == b.Ilk && a.Bitti == b.Bitti &&
         a.UzerineYaz == b.UzerineYaz;
}

void parametreDenetle(std::string_view x, bool gecerli) {
  dosya::veriIslem v;
  if (dosya::veriCoz(x, v)) return;
  GEREKLI(gecerli);
  const json::Deger d = json::Kayit{
      {"yol", v.Yol},     {"ofset", v.Ofset}, {"uzunluk", v.Uzunluk},
      {"kaynak", v.Kaynak}, {"hedef", v.Hedef}, {"icerik", v.Icerik},
      {"ilk", v.Ilk},     {"bitti", v.Bitti}, {"uzerineYaz", v.UzerineYaz},
  };
  dosya::veriIslem w;
  GEREKLI(!dosya::veriCoz(yazilmis(d), w));
  GEREKLI(esit(v, w));
}

// A raw field receives the exact text of a value: valid on its own and found
// as it stands in the input.
void kayitDenetle(std::string_view x, bool gecerli) {
  std::string ham;
  std::int64_t sayi = 0;
  const std::vector<json::Alan> alanlar{{"h", json::HamHedef{&ham}}, {"s", &sayi}};
  if (json::kayitCoz(x, alanlar)) return;
  GEREKLI(gecerli);
  if (ham.empty()) return;
  GEREKLI(json::gecerli(ham));
  GEREKLI(x.find(ham) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::string_view x(reinterpret_cast<const char*>(veri), boyut);
  const bool gecerli = json::gecerli(x);
  GEREKLI(gecerli == Referans(x).belge());
  agacDenetle(x, gecerli);
  hamDenetle(x, gecerli);
  parametreDenetle(x, gecerli);
  kayitDenetle(x, gecerli);
  return 0;
}
