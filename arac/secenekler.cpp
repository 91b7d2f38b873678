/*
 * Parses dy's arguments into Secenekler in two phases. The loop sorts each argument into options,
 * which may appear anywhere, or positional words, and records the command-restricted options it
 * sees. Afterwards the first positional word is looked up in the komutlar table and the argument
 * count is checked. Each recorded option is tested against that command's permission bits. The
 * remaining words become paths, plugin-side ones through uzakYol.
 */
#include "secenekler.h"

#include <array>
#include <charconv>

#include "eklenti.h"
#include "uzak_yol.h"

namespace arac {
namespace {

// Bit flags, so a command's allowed options fit in one mask tested with &.
enum Izin : unsigned { izinDevam = 1, izinUzerineYaz = 2, izinKlasor = 4, izinYolda = 8 };

struct KomutTanimi {
  std::string_view ad;
  Komut komut;
  std::string_view argumanlar;  // one letter per argument: U plugin-side path, Y local path
  // Mask of Izin bits for the options this command accepts.
  unsigned izinler;
};

// The length of the argumanlar string is the exact positional count required, so listele takes one
// path and ping none.
constexpr std::array<KomutTanimi, 7> komutlar{{
    {"listele", Komut::Listele, "U", 0},
    {"indir", Komut::Indir, "UY", izinDevam | izinYolda},
    {"yukle", Komut::Yukle, "YU", izinDevam | izinUzerineYaz},
    {"kopyala", Komut::Kopyala, "UU", izinUzerineYaz},
    {"sil", Komut::Sil, "U", izinKlasor},
    {"ping", Komut::Ping, "", 0},
    {"merhaba", Komut::Merhaba, "", 0},
}};

struct Bayrak {
  std::string_view ad;
  Izin izin;
  // Member pointer to the Secenekler flag the option sets, letting one loop handle every plain
  // flag.
  bool Secenekler::*alan;
};

constexpr std::array<Bayrak, 3> bayraklar{{
    {"--devam", izinDevam, &Secenekler::devam},
    {"--uzerine-yaz", izinUzerineYaz, &Secenekler::uzerineYaz},
    {"--klasor", izinKlasor, &Secenekler::klasor},
}};

sdk::Sorun kullanimHatasi(std::string metin) { return {sdk::SorunTuru::Diger, std::move(metin)}; }

// "-k 8", "-k8" and "-k=8"; "--eklenti X" and "--eklenti=X". An empty `kalan`: the value follows.
bool degerliSecenek(std::string_view a, std::string_view ad, std::string_view& kalan) {
  // Short options take any suffix as the value: -k8 and -k=8 both give 8.
  if (!a.starts_with(ad)) return false;
  kalan = a.substr(ad.size());
  bool uzun = ad.starts_with("--");
  // This makes --eklentiX fall through to the unknown-option error instead of taking X as its
  // value.
  if (uzun && !kalan.empty() && !kalan.starts_with('=')) return false;  // another long option
  if (kalan.starts_with('=')) kalan.remove_prefix(1);
  return true;
}

}  // namespace

sdk::Sonuc<Secenekler> secenekleriOku(const std::vector<std::string_view>& argumanlar) {
  Secenekler s;
  std::vector<std::string_view> konumlu;
  // Options that only some commands allow, as written.
  std::vector<std::pair<std::string_view, Izin>> verilenler;
  bool secenekBitti = false;
  for (std::size_t i = 0; i < argumanlar.size(); ++i) {
    std::string_view a = argumanlar[i], deger;
    // A lone '-' and any word not starting with '-' are positional, as is everything after --.
    if (secenekBitti || a.size() < 2 || a[0] != '-') {
      konumlu.push_back(a);
      continue;
    }
    // An inline value is already in deger; otherwise the next argument is consumed and i advances
    // past it. An empty inline value, as in --eklenti=, also takes the next argument.
    auto sonraki = [&](std::string_view ad) -> sdk::Hatasiz {
      if (!deger.empty()) return std::nullopt;
      if (i + 1 >= argumanlar.size()) return kullanimHatasi(std::string(ad) + " bir deger ister");
      deger = argumanlar[++i];
      return std::nullopt;
    };
    if (a == "--") {
      secenekBitti = true;
    } else if (a == "--help" || a == "-h") {
      s.yardim = true;
      // Returns at once, so later arguments, even unknown commands or bad options, are never
      // checked.
      return s;
    } else if (a == "--json") {
      s.json = true;
    } else if (degerliSecenek(a, "--eklenti", deger)) {
      if (auto e = sonraki("--eklenti")) return *e;
      // Splitting here only rejects unclosed quotes and blank commands early as usage errors; the
      // raw text is stored and split again at start-up.
      auto kelimeler = komutBol(deger);
      if (!kelimeler) return kullanimHatasi(kelimeler.sorun().metin);
      if (kelimeler->empty()) return kullanimHatasi("--eklenti bos");
      s.eklenti = deger;
    } else if (degerliSecenek(a, "-k", deger)) {
      if (auto e = sonraki("-k")) return *e;
      int n = 0;
      auto [son, hata] = std::from_chars(deger.data(), deger.data() + deger.size(), n);
      // from_chars must consume the whole value: 4x stops after the 4 and is rejected, as are 0
      // and 33.
      if (hata != std::errc() || son != deger.data() + deger.size() || n < 1 || n > maksYolda)
        return kullanimHatasi("-k 1 ile " + std::to_string(maksYolda) +
                              " arasinda bir sayi ister: " + std::string(deger));
      s.yolda = n;
      // Recorded for the per-command check, because the command word may not have been seen yet.
      verilenler.emplace_back("-k", izinYolda);
    } else {
      bool bulundu = false;
      for (const auto& b : bayraklar) {
        if (a != b.ad) continue;
        s.*b.alan = true;
        verilenler.emplace_back(b.ad, b.izin);
        bulundu = true;
      }
      if (!bulundu) return kullanimHatasi("bilinmeyen secenek: " + std::string(a));
    }
  }
  if (konumlu.empty()) return kullanimHatasi("komut verilmedi");
  const KomutTanimi* t = nullptr;
  for (const auto& k : komutlar)
    if (k.ad == konumlu[0]) t = &k;
  if (!t) return kullanimHatasi("bilinmeyen komut: " + std::string(konumlu[0]));
  s.komut = t->komut;
  // Example: indir with one path gives "indir 2 arguman ister, 1 verildi".
  if (konumlu.size() - 1 != t->argumanlar.size())
    return kullanimHatasi(std::string(t->ad) + " " + std::to_string(t->argumanlar.size()) + " arguman ister, " +
                          std::to_string(konumlu.size() - 1) + " verildi");
  // The check runs only once the command is known, so an option's position relative to the command
  // makes no difference: --devam before listele is caught just the same.
  for (auto [ad, izin] : verilenler)
    if (!(t->izinler & izin)) return kullanimHatasi(std::string(ad) + " " + std::string(t->ad) + " ile kullanilmaz");
  for (std::size_t j = 0; j < t->argumanlar.size(); ++j)
    s.yollar.push_back(t->argumanlar[j] == 'U' ? uzakYol(konumlu[j + 1]) : std::string(konumlu[j + 1]));
  return s;
}

std::string_view kullanimSatiri() {
  return "kullanim: dy [--eklenti KOMUT] [--json] listele|indir|yukle|kopyala|sil|ping|merhaba ... (ayrinti: dy "
         "--help)";
}

// The help states the -k range and default as literal text, not taken from maksYolda or the
// Secenekler default.
std::string_view yardimMetni() {
  return R"(dy: dosya-yoneticisi eklentisini elle surmek icin komut satiri.
Eklentiyi kendisi baslatir, bir komut calistirir, sonucu yazar ve cikar.

kullanim: dy [secenekler] <komut> <arguman>...

komutlar:
  listele <yol>                 klasoru ls -l gibi listeler (once klasorler)
  indir <yol> <yerel>           dosyayi indirir
      -k N                      ayni anda yoldaki parca istegi (1-32, varsayilan 4)
      --devam                   yerel dosyanin boyutundan devam eder
  yukle <yerel> <yol>           dosyayi yukler
      --uzerine-yaz             var olan hedefin yerine yazar
      --devam                   yarida kalan yuklemeyi <yol>.dorlan-gecici dosyasindan
                                surdurur (o dosyanin baytlari yerel dosyanin basiyla
                                ayni olmali)
  kopyala <kaynak> <hedef>      eklentinin makinesinde dosya kopyalar
      --uzerine-yaz             var olan hedefin yerine yazar
  sil <yol>                     dosya siler
      --klasor                  klasoru icindekilerle birlikte silmeye izin verir
  ping                          gidis-donus suresini mikrosaniye olarak yazar
  merhaba                       eklentinin adini ve protokol surumunu yazar

secenekler:
  --eklenti "KOMUT"             eklentiyi bu komutla baslatir (kabuktaki gibi bolunur:
                                bosluklu bir yol "..." ya da '...' icinde tek kalir;
                                WINEDEBUG ayarli degilse -all verilir); varsayilan:
                                dy'nin yanindaki
                                ../eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi
  --json                        eklentinin sonucunu geldigi gibi (ham JSON) yazar;
                                indir icin son parca yerine {"boyut","yerel","yol"}
  -h, --help                    bu metin
  --                            ardindan gelen her sey arguman ('-' ile baslayan adlar icin)

Yollar eklentinin makinesindeki Windows yollaridir. '/' ile baslayan bir eklenti
yolu Z: bicimine cevrilir: /tmp/a.txt yerine Z:\tmp\a.txt gider (Wine'da Z:
surucusu Linux'un koku; yerel derleme de Z:'yi boyle okur). Yerel yollar
(indir'in <yerel>, yukle'nin <yerel> argumani) oldugu gibi kalir.

Cikis durumu: 0 basari, 1 eklentinin hatasi ya da baska bir basarisizlik (ileti
"dy: " ile stderr'e), 2 kullanim hatasi.

ornekler (yerel derleme):
  dy listele 'Z:\tmp'
  dy listele /tmp
  dy indir -k 8 'Z:\tmp\buyuk.bin' buyuk.bin
  dy yukle --devam buyuk.bin 'Z:\tmp\buyuk.bin'
  dy sil --klasor 'Z:\tmp\eski'
ornekler (Windows derlemesi, Wine altinda):
  dy --eklenti "wine build/windows/eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi.exe" listele 'Z:\tmp'
  dy --eklenti "wine build/windows/eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi.exe" --json ping
)";
}

}  // namespace arac
