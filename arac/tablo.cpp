/*
 * Turns the JSON text of a "listele" result into a Liste and lays a Liste out as text. listeCoz
 * needs a root object with a kayitlar array, an integer toplam and a string yol, and each record
 * needs string ad and tip and integer boyut and degisim. The first missing or mistyped field ends
 * the parse with a Cozme problem, and no partial list is returned. tablo pads every size to the
 * widest one, prints times through yerelZaman and names through gorunurAd, and ends with the total
 * and, when entries are missing, one line saying why.
 */
#include "tablo.h"

#include <ctime>
#include <variant>

#include "json.h"

namespace arac {
namespace {

using sdk::json::Deger;
using sdk::json::Nesne;

sdk::Sorun bicimHatasi(std::string ne) {
  return {sdk::SorunTuru::Cozme, "listele sonucu beklenen bicimde degil: " + ne};
}

template <class T>
const T* al(const Nesne& n, const std::string& anahtar) {
  auto it = n.find(anahtar);
  // Gives null both when the key is absent and when its value holds another type, so a size sent
  // as the string "1" counts as missing.
  return it == n.end() ? nullptr : std::get_if<T>(&it->second.v);
}

// Names come from another machine: control bytes would break the lines, so
// they show as '?' the way ls shows them on a terminal.
std::string gorunurAd(std::string_view ad) {
  std::string s(ad);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return s;
}

}  // namespace

sdk::Sonuc<Liste> listeCoz(std::string_view sonuc) {
  auto d = sdk::json::coz(sonuc);
  if (!d) return d.sorun();
  const auto* kok = std::get_if<Nesne>(&d->v);
  if (!kok) return bicimHatasi("nesne degil");
  const auto* kayitlar = al<sdk::json::Dizi>(*kok, "kayitlar");
  const auto* toplam = al<std::int64_t>(*kok, "toplam");
  const auto* yol = al<std::string>(*kok, "yol");
  if (!kayitlar || !toplam || !yol) return bicimHatasi("kayitlar, toplam ya da yol eksik");
  Liste l{{}, *toplam, *yol};
  for (const Deger& k : *kayitlar) {
    const auto* n = std::get_if<Nesne>(&k.v);
    if (!n) return bicimHatasi("kayit nesne degil");
    const auto* ad = al<std::string>(*n, "ad");
    const auto* tip = al<std::string>(*n, "tip");
    const auto* boyut = al<std::int64_t>(*n, "boyut");
    const auto* degisim = al<std::int64_t>(*n, "degisim");
    if (!ad || !tip || !boyut || !degisim) return bicimHatasi("kayitta alan eksik");
    // Any tip other than "klasor" is taken as a file.
    l.kayitlar.push_back({*ad, *tip == "klasor", *boyut, *degisim});
  }
  return l;
}

std::string yerelZaman(std::int64_t unixSaniye) {
  std::time_t t = static_cast<std::time_t>(unixSaniye);
  std::tm tm{};
  char s[32];
  // A failed conversion, or text that does not fit the buffer, gives the fixed all-zero stamp
  // instead.
  if (!localtime_r(&t, &tm) || std::strftime(s, sizeof s, "%Y-%m-%d %H:%M", &tm) == 0) return "0000-00-00 00:00";
  return s;
}

std::string tablo(const Liste& l) {
  std::size_t genislik = 1;
  // Sizes 0, 12345 and 7 give a width of 5, so "0" gets four spaces before it.
  for (const auto& k : l.kayitlar) genislik = std::max(genislik, std::to_string(k.boyut).size());
  std::string s;
  for (const auto& k : l.kayitlar) {
    std::string boyut = std::to_string(k.boyut);
    s += k.klasor ? 'd' : '-';
    s += ' ';
    s.append(genislik - boyut.size(), ' ');
    s += boyut + ' ' + yerelZaman(k.degisim) + ' ' + gorunurAd(k.ad) + '\n';
  }
  s += "toplam " + std::to_string(l.toplam) + '\n';
  auto listelenen = static_cast<std::int64_t>(l.kayitlar.size());
  if (l.toplam > listelenen) {
    // At the limit the plugin cut the list; below it, entries whose status it could not read were left out.
    if (listelenen >= maksListe)
      s += "liste " + std::to_string(maksListe) + " kayitta kesildi: " + std::to_string(l.toplam - listelenen) +
           " kayit gosterilmedi\n";
    else s += std::to_string(l.toplam - listelenen) + " kayit okunamadigi icin gosterilmedi\n";
  }
  return s;
}

}  // namespace arac
