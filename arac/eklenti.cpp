#include "eklenti.h"

#include <cstdlib>
#include <filesystem>

namespace arac {
namespace {

sdk::Sonuc<std::string> kendiYanindaki() {
  std::error_code e;
  auto kendi = std::filesystem::read_symlink("/proc/self/exe", e);
  if (e) return sdk::Sorun{sdk::SorunTuru::Diger, "dy'nin kendi yolu okunamadi: " + e.message()};
  auto p = (kendi.parent_path() / varsayilanEklenti).lexically_normal();
  if (!std::filesystem::exists(p, e))
    return sdk::Sorun{sdk::SorunTuru::Diger, "eklenti bulunamadi: " + p.string() + " (--eklenti ile verin)"};
  return p.string();
}

}  // namespace

sdk::Sonuc<istemci::SurecAyari> eklentiAyari(std::string_view komut) {
  istemci::SurecAyari a;
  for (std::size_t i = 0; i < komut.size();) {
    auto son = komut.find(' ', i);
    if (son == std::string_view::npos) son = komut.size();
    if (son > i) a.argv.emplace_back(komut.substr(i, son - i));
    i = son + 1;
  }
  if (a.argv.empty()) {
    if (!komut.empty()) return sdk::Sorun{sdk::SorunTuru::Diger, "--eklenti bos"};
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
