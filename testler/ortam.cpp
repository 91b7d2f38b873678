#include "ortam.h"

#include <cstdlib>
#include <mutex>

namespace e2e {

const Ortam& ortam() {
  static const Ortam o = [] {
    Ortam o;
    const char* kok = std::getenv("DY_EKLENTI_KOKU");
    o.kok = kok && *kok ? kok : DY_YEREL_KOK;
    const char* wine = std::getenv("DY_WINE");
    o.wine = wine && *wine && std::string_view(wine) != "0";
    return o;
  }();
  return o;
}

std::filesystem::path eklentiDosyasi(std::string_view goreli) {
  auto p = ortam().kok / goreli;
  if (ortam().wine) p += ".exe";
  return p;
}

namespace {

const std::vector<std::string> wineOrtami = {"WINEDEBUG=-all"};

void wineHazirla(const std::filesystem::path& exe) {
  static std::once_flag bir;
  std::call_once(bir, [&] {
    // A persistent server makes each later start cost tens of milliseconds
    // instead of half a second; when one already runs this start just fails.
    (void)std::system("wineserver -p >/dev/null 2>&1");
    // The first program in a fresh prefix creates it and starts Wine's own
    // processes, which talk on stderr; no test should see that.
    auto s = istemci::Surec::baslat({{"wine", exe.string()}, wineOrtami, istemci::Kanal::Boru, true});
    if (!s) return;
    (*s)->girisiKapat();
    (void)(*s)->bekle();
  });
}

}  // namespace

istemci::SurecAyari eklentiKomutu(std::string_view goreli, istemci::Kanal kanal) {
  auto dosya = eklentiDosyasi(goreli);
  if (!ortam().wine) return {{dosya.string()}, {}, kanal, true};
  wineHazirla(dosya);
  return {{"wine", dosya.string()}, wineOrtami, kanal, true};
}

std::string windowsYolu(const std::filesystem::path& yerel) {
  std::string s = std::filesystem::absolute(yerel).lexically_normal().string();
  for (char& c : s)
    if (c == '/') c = '\\';
  return "Z:" + s;
}

std::string sistemYolu(const std::filesystem::path& yerel) {
  if (ortam().wine) return windowsYolu(yerel);
  return std::filesystem::absolute(yerel).lexically_normal().string();
}

}  // namespace e2e
