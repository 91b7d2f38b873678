#pragma once
// Which build of the plugins the end-to-end suite drives, and how to start them.
#include <filesystem>
#include <string>
#include <string_view>

#include "surec.h"

namespace e2e {

// Plugin programs, relative to a build folder, without the ".exe" of the Windows build.
inline constexpr std::string_view denemeEklentisi = "testler/deneme/deneme_eklentisi";
inline constexpr std::string_view dosyaYoneticisi = "eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi";

// Read once from DY_EKLENTI_KOKU (a build folder; this build's by default)
// and DY_WINE (set: the folder holds the Windows build, run under Wine).
struct Ortam {
  std::filesystem::path kok;
  bool wine = false;
};
const Ortam& ortam();

// The program file of the plugin in that build.
std::filesystem::path eklentiDosyasi(std::string_view goreli);
// How to start the plugin. Under Wine the first call also brings up one
// persistent wineserver for the whole run and lets the prefix settle.
istemci::SurecAyari eklentiKomutu(std::string_view goreli, istemci::Kanal kanal = istemci::Kanal::Boru);
// A local path as a Windows path, Z:\..., which the file manager takes in both builds.
std::string windowsYolu(const std::filesystem::path& yerel);
// A local path as the plugin's own system calls take it: itself natively, Z:\... under Wine.
std::string sistemYolu(const std::filesystem::path& yerel);

}  // namespace e2e
