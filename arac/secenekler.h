#pragma once
// The command line of dy: one command, its arguments and the options it allows.
#include <string>
#include <string_view>
#include <vector>

#include "sorun.h"

namespace arac {

enum class Komut { Listele, Indir, Yukle, Kopyala, Sil, Ping, Merhaba };

struct Secenekler {
  bool yardim = false;  // --help: nothing else is read
  Komut komut = Komut::Merhaba;
  std::vector<std::string> yollar;  // the command's arguments in order, plugin-side ones in their Z: form
  std::string eklenti;              // --eklenti: the plugin's command line, empty for the build's own
  bool json = false;
  bool devam = false;
  bool uzerineYaz = false;
  bool klasor = false;
  int yolda = 4;  // -k: chunk requests in flight while downloading
};

inline constexpr int maksYolda = 32;

// Reads the arguments after the program name; a failure is a usage error, its text says which.
[[nodiscard]] sdk::Sonuc<Secenekler> secenekleriOku(const std::vector<std::string_view>& argumanlar);
// One line that shows the shape of a call.
std::string_view kullanimSatiri();
// The whole help text, examples included.
std::string_view yardimMetni();

}  // namespace arac
