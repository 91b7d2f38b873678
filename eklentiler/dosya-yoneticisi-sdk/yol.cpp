#include "yol.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace dosya {
namespace {

bool ayiracMi(char c) { return c == '\\' || c == '/'; }

// Only A to Z fold: other bytes, UTF-8 included, compare exactly.
char buyukHarf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `yol` begins with `onek` and then ends or continues with a separator. A '\'
// in `onek` stands for either separator.
bool onekliMi(std::string_view yol, std::string_view onek) {
  if (yol.size() < onek.size()) return false;
  for (std::size_t i = 0; i < onek.size(); ++i) {
    const bool uyar = onek[i] == '\\' ? ayiracMi(yol[i]) : buyukHarf(yol[i]) == buyukHarf(onek[i]);
    if (!uyar) return false;
  }
  return yol.size() == onek.size() || ayiracMi(yol[onek.size()]);
}

// Position of the second separator at or after `bas`; the whole length when
// fewer than two follow.
std::size_t ikinciAyirac(std::string_view yol, std::size_t bas) {
  int sayi = 0;
  for (std::size_t i = bas; i < yol.size(); ++i) {
    if (ayiracMi(yol[i]) && ++sayi == 2) return i;
  }
  return yol.size();
}

// Length of `\\.\UNC\`, after which the server and the share follow.
constexpr std::size_t uncOnekBoyu = 8;

std::size_t hacimBoyu(std::string_view yol) {
  if (yol.size() >= 2 && yol[1] == ':') return 2;
  if (yol.empty() || !ayiracMi(yol[0])) return 0;
  if (onekliMi(yol, R"(\\.\UNC)")) return ikinciAyirac(yol, uncOnekBoyu);
  if (onekliMi(yol, R"(\\.)") || onekliMi(yol, R"(\\?)") || onekliMi(yol, R"(\??)")) {
    // Exactly three characters leave no component: the search finds nothing.
    const std::size_t son = yol.find_first_of("\\/", 4);
    return son == std::string_view::npos ? yol.size() : son;
  }
  if (yol.size() >= 2 && ayiracMi(yol[1])) return ikinciAyirac(yol, 2);
  return 0;
}

// The root that the deletion guard protects. Through \\?\UNC and \??\UNC the
// volume name stops at UNC, yet the server and share still name one share
// root, exactly as after \\.\UNC.
std::size_t kokBoyu(std::string_view t) {
  if (onekliMi(t, R"(\\?\UNC)") || onekliMi(t, R"(\??\UNC)") || onekliMi(t, R"(\\.\UNC)")) {
    return ikinciAyirac(t, uncOnekBoyu);
  }
  return hacimBoyu(t);
}

std::string tersEgikli(std::string_view s) {
  std::string sonuc(s);
  std::replace(sonuc.begin(), sonuc.end(), '/', '\\');
  return sonuc;
}

}  // namespace

std::string_view hacimAdi(std::string_view yol) { return yol.substr(0, hacimBoyu(yol)); }

bool mutlakMi(std::string_view yol) {
  const std::size_t hacim = hacimBoyu(yol);
  if (hacim == 0) return false;
  if (ayiracMi(yol[0]) && yol.size() >= 2 && ayiracMi(yol[1])) return true;
  return yol.size() > hacim && ayiracMi(yol[hacim]);
}

std::string temizle(std::string_view yol) {
  const std::string_view hacim = hacimAdi(yol);
  const std::string_view kalan = yol.substr(hacim.size());
  std::string sonuc = tersEgikli(hacim);
  if (kalan.empty()) return sonuc;

  std::vector<std::string_view> ogeler;
  for (std::size_t i = 0; i < kalan.size();) {
    if (ayiracMi(kalan[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < kalan.size() && !ayiracMi(kalan[j])) ++j;
    const std::string_view oge = kalan.substr(i, j - i);
    i = j;
    if (oge == ".") continue;
    if (oge == "..") {
      // Never above the root: a surplus ".." is simply dropped.
      if (!ogeler.empty()) ogeler.pop_back();
      continue;
    }
    ogeler.push_back(oge);
  }

  sonuc += '\\';
  for (std::size_t i = 0; i < ogeler.size(); ++i) {
    if (i > 0) sonuc += '\\';
    sonuc += ogeler[i];
  }
  return sonuc;
}

bool surucuKokuMu(std::string_view t) {
  if (t.size() <= 3) return true;
  // Any run of trailing separators still names the root: a cleaned path has at
  // most one, and a guard should not be talked out of it by an uncleaned one.
  return t.find_first_not_of("\\/", kokBoyu(t)) == std::string_view::npos;
}

}  // namespace dosya
