/*
 * Content-Length framed JSON-RPC, both ways. Writing appends the body after reserved header room
 * and then writes the header just before it. Reading takes header lines until an empty one, reads
 * exactly the given length into the reader's reused body buffer and decodes it with govdeCoz.
 * Malformed input is reported as ErrCerceve.
 */
#include "cerceve.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "json.h"

namespace sdk {
namespace {

void kirp(std::string_view& s) {
  // Space, and tab through carriage return: tab, LF, VT, FF and CR.
  auto bosluk = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && bosluk(s.front())) s.remove_prefix(1);
  while (!s.empty() && bosluk(s.back())) s.remove_suffix(1);
}

bool esitHarfsiz(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII A to Z fold; other bytes must match exactly.
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// An optional sign, then digits only, within int64.
bool uzunlukOku(std::string_view s, std::int64_t& n) {
  bool eksi = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    eksi = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  std::uint64_t u = 0;
  // Digits were checked above, so only a value past uint64, such as twenty nines, fails here.
  auto [son, ec] = std::from_chars(s.data(), s.data() + s.size(), u);
  if (ec != std::errc() || son != s.data() + s.size()) return false;
  if (eksi) {
    if (u > static_cast<std::uint64_t>(INT64_MAX) + 1) return false;
    // Negated in unsigned arithmetic so that u = 2^63 gives INT64_MIN without overflow.
    n = u == 0 ? 0 : static_cast<std::int64_t>(0 - u);
  } else {
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return false;
    n = static_cast<std::int64_t>(u);
  }
  return true;
}

}  // namespace

std::string Hata::Error() const { return "rpc " + std::to_string(Kod) + ": " + Mesaj; }

Hatasiz govdeYaz(std::string& c, const Mesaj& m, const json::Deger* sonuc) {
  // The version is always 2.0, whatever m.JSONRPC holds; a decoded sonuc below wins over m.Result.
  c += R"({"jsonrpc":"2.0")";
  if (!m.Id.empty()) {
    c += R"(,"id":)";
    if (auto s = json::hamYaz(c, m.Id)) return s;
  }
  if (!m.Method.empty()) {
    c += R"(,"method":)";
    json::metinYaz(c, m.Method);
  }
  if (!m.Params.empty()) {
    c += R"(,"params":)";
    if (auto s = json::hamYaz(c, m.Params)) return s;
  }
  if (sonuc) {
    c += R"(,"result":)";
    if (auto s = json::yaz(c, *sonuc)) return s;
  } else if (!m.Result.empty()) {
    c += R"(,"result":)";
    if (auto s = json::hamYaz(c, m.Result)) return s;
  }
  if (m.Error) {
    c += R"(,"error":{"code":)";
    c += std::to_string(m.Error->Kod);
    c += R"(,"message":)";
    json::metinYaz(c, m.Error->Mesaj);
    c += '}';
  }
  c += '}';
  return std::nullopt;
}

std::string& CerceveTamponu::govdeBaslat() {
  t_.assign(baslikPayi, ' ');
  return t_;
}

Sonuc<std::string_view> CerceveTamponu::bitir() {
  std::size_t govde = t_.size() - baslikPayi;
  if (govde > static_cast<std::size_t>(MaksMesaj)) return ErrCerceve;
  char baslik[baslikPayi];
  // Right-aligned to end at baslikPayi: a 36-byte body gives a 22-byte header at offsets 18 to 39.
  // The longest header, for 4194304, is 27 bytes.
  int n = std::snprintf(baslik, sizeof baslik, "Content-Length: %zu\r\n\r\n", govde);
  std::memcpy(t_.data() + baslikPayi - n, baslik, static_cast<std::size_t>(n));
  return std::string_view(t_).substr(baslikPayi - static_cast<std::size_t>(n));
}

Sonuc<std::string> cerceve(Mesaj m) {
  CerceveTamponu t;
  if (auto s = govdeYaz(t.govdeBaslat(), m)) return *s;
  auto c = t.bitir();
  if (!c) return c.sorun();
  return std::string(*c);
}

Sonuc<Mesaj> govdeCoz(std::string_view govde) {
  Mesaj m;
  std::vector<json::Alan> alanlar{
      {"jsonrpc", &m.JSONRPC},
      {"id", json::HamHedef{&m.Id}},
      {"method", &m.Method},
      {"params", json::HamHedef{&m.Params}},
      {"result", json::HamHedef{&m.Result}},
      {"error", json::AltKayit{[&m]() -> std::vector<json::Alan> {
                                 // The record exists before its members are decoded into it; the
                                 // second callback clears it, so "error":null leaves no Error.
                                 if (!m.Error) m.Error.emplace();
                                 return {{"code", &m.Error->Kod}, {"message", &m.Error->Mesaj}};
                               },
                               [&m] { m.Error.reset(); }}},
  };
  if (auto s = json::kayitCoz(govde, alanlar)) return *s;
  return m;
}

Sonuc<Mesaj> oku(TamponluOkuyucu& r) {
  std::int64_t uzunluk = -1;
  std::string satir;
  for (;;) {
    satir.clear();
    if (auto s = r.satirOku(satir, maksBaslikSatiri)) return *s;
    std::string_view v(satir);
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
    // Only a truly empty line ends the block; a line of spaces is skipped as having no colon.
    if (v.empty()) break;
    auto iki = v.find(':');
    if (iki == std::string_view::npos) continue;
    std::string_view ad = v.substr(0, iki), deger = v.substr(iki + 1);
    kirp(ad);
    if (!esitHarfsiz(ad, "Content-Length")) continue;
    kirp(deger);
    std::int64_t n = 0;
    // A bad value fails the frame even after a valid one; a later valid value replaces an earlier
    // one.
    if (!uzunlukOku(deger, n) || n < 0) return ErrCerceve;
    uzunluk = n;
  }
  // Checked before any body byte is read.
  if (uzunluk < 0 || uzunluk > MaksMesaj) return ErrCerceve;
  char* govde = r.govdeTamponu(static_cast<std::size_t>(uzunluk));
  auto [alinan, s] = r.tamOku(govde, static_cast<std::size_t>(uzunluk));
  if (s) {
    // End of input before the first body byte stays GirdiSonu, a clean end.
    if (s->tur == SorunTuru::GirdiSonu && alinan > 0)
      return Sorun{SorunTuru::GovdeYarida, "sdk: girdi govdenin ortasinda bitti"};
    return *s;
  }
  auto m = govdeCoz(std::string_view(govde, static_cast<std::size_t>(uzunluk)));
  // Any decode failure, whatever its kind, becomes ErrCerceve.
  if (!m) return ErrCerceve;
  return m;
}

}  // namespace sdk
