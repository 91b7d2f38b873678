/*
 * Builds the argv and environment for starting the plugin from the --eklenti text. komutBol splits
 * that text shell-style into words. eklentiAyari uses those words as argv, or the plugin beside
 * dy's own executable when there are none. It then adds WINEDEBUG=-all only if that variable is
 * unset, and asks for the plugin's stderr to be captured.
 */
#include "eklenti.h"

#include <cstdlib>
#include <filesystem>

namespace arac {
namespace {

sdk::Sonuc<std::string> kendiYanindaki() {
  std::error_code e;
  auto kendi = std::filesystem::read_symlink("/proc/self/exe", e);
  if (e) return sdk::Sorun{sdk::SorunTuru::Diger, "dy'nin kendi yolu okunamadi: " + e.message()};
  // Example: dy at /b/arac/dy gives /b/eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi once the
  // .. is folded away.
  auto p = (kendi.parent_path() / varsayilanEklenti).lexically_normal();
  if (!std::filesystem::exists(p, e))
    return sdk::Sorun{sdk::SorunTuru::Diger, "eklenti bulunamadi: " + p.string() + " (--eklenti ile verin)"};
  return p.string();
}

sdk::Sorun kapanmamis() { return {sdk::SorunTuru::Diger, "--eklenti: kapanmamis tirnak"}; }

}  // namespace

sdk::Sonuc<std::vector<std::string>> komutBol(std::string_view komut) {
  std::vector<std::string> kelimeler;
  std::string k;
  // kelimede marks a started word, so an empty quoted pair such as "" still yields an empty word.
  bool kelimede = false;
  for (std::size_t i = 0; i < komut.size(); ++i) {
    const char c = komut[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (kelimede) kelimeler.push_back(std::move(k));
      k.clear();
      kelimede = false;
      continue;
    }
    kelimede = true;
    if (c == '\'') {
      const auto son = komut.find('\'', i + 1);
      if (son == std::string_view::npos) return kapanmamis();
      k.append(komut.substr(i + 1, son - i - 1));
      // i lands on the closing quote, and the loop's ++i then steps past it.
      i = son;
    } else if (c == '"') {
      for (++i; i < komut.size() && komut[i] != '"'; ++i) {
        if (komut[i] == '\\' && i + 1 < komut.size() && (komut[i + 1] == '"' || komut[i + 1] == '\\')) ++i;
        k += komut[i];
      }
      if (i == komut.size()) return kapanmamis();
    } else if (c == '\\' && i + 1 < komut.size()) {
      k += komut[++i];
    } else {
      k += c;
    }
  }
  if (kelimede) kelimeler.push_back(std::move(k));
  return kelimeler;
}

sdk::Sonuc<istemci::SurecAyari> eklentiAyari(std::string_view komut) {
  istemci::SurecAyari a;
  auto kelimeler = komutBol(komut);
  if (!kelimeler) return kelimeler.sorun();
  a.argv = std::move(*kelimeler);
  if (a.argv.empty()) {
    auto p = kendiYanindaki();
    if (!p) return p.sorun();
    a.argv.push_back(*p);
  }
  if (!std::getenv("WINEDEBUG")) a.ekOrtam.push_back("WINEDEBUG=-all");
  // Kept aside and shown only when the plugin dies: Wine's start-up notes would bury dy's own output.
  a.hataYakala = true;
  return a;
}

}  // namespace arac
