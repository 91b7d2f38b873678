/*
 * Moves one file through the plugin in chunks. parcaParcaOku keeps up to istek.yolda "oku"
 * requests outstanding and takes their replies in file order. It decodes each chunk from base64,
 * hands it to the caller's receiver, and only then asks for one more chunk. parcaParcaYaz sends
 * the local file one "yaz" call at a time, flagging the first and the last chunk. Both report
 * progress after each accepted chunk.
 */
#include "aktar.h"

#include <algorithm>
#include <deque>

#include "base64.h"
#include "cagri.h"

namespace arac {
namespace {

using sdk::json::Nesne;

sdk::Sorun aktarimSorunu(std::string metin) { return {sdk::SorunTuru::Diger, std::move(metin)}; }

// One request in flight: the range it asked for, checked later against the range its reply
// reports, and the pending reply.
struct Yoldaki {
  std::int64_t ofset, uzunluk;
  std::future<istemci::Yanit> yanit;
};

}  // namespace

sdk::Sonuc<OkumaSonucu> parcaParcaOku(istemci::Istemci& i, const OkumaIstegi& istek, const ParcaAlici& al,
                                      const IlerlemeBildirimi& bildir) {
  OkumaSonucu s;
  std::deque<Yoldaki> yolda;
  std::int64_t sonraki = istek.baslangic;
  // Asks for the chunk at sonraki, capped by the bound. For example, sinir 1000 with sonraki 800
  // asks for at most 200 bytes, and at sonraki 1000 nothing is sent.
  auto iste = [&]() -> sdk::Hatasiz {
    std::int64_t n = parcaBoyutu;
    if (istek.sinir >= 0) n = std::min(n, istek.sinir - sonraki);
    if (n <= 0) return std::nullopt;
    auto p = parametreler(Nesne{{"ofset", sonraki}, {"uzunluk", n}, {"yol", std::string(istek.yol)}});
    if (!p) return p.sorun();
    yolda.push_back({sonraki, n, i.gonder("oku", *p)});
    sonraki += n;
    return std::nullopt;
  };
  // At least one request is started, even when yolda is zero or negative.
  for (int j = 0; j < std::max(istek.yolda, 1); ++j)
    if (auto e = iste()) return *e;
  std::string icerik, parca;
  // Replies are taken in file order; those asked beyond the end are left unread.
  while (!yolda.empty()) {
    Yoldaki y = std::move(yolda.front());
    yolda.pop_front();
    auto sonuc = sonucu(y.yanit.get());
    if (!sonuc) return sonuc.sorun();
    bool bitti = false;
    std::int64_t ofset = -1, uzunluk = -1;
    if (auto e = sdk::json::kayitCoz(*sonuc, {{"bitti", &bitti},
                                              {"boyut", &s.boyut},
                                              {"icerik", &icerik},
                                              {"ofset", &ofset},
                                              {"uzunluk", &uzunluk},
                                              {"yol", &s.yol}}))
      return *e;
    // The plugin moves an offset beyond the end back to the end.
    if (ofset != y.ofset)
      return aktarimSorunu("dosya " + std::to_string(s.boyut) + " bayt, " + std::to_string(y.ofset) +
                           ". bayttan okunamaz");
    // A chunk whose decoded size differs from the length its reply claims is refused.
    if (!dosya::base64::coz(parca, icerik) || static_cast<std::int64_t>(parca.size()) != uzunluk)
      return aktarimSorunu("bozuk parca: ofset " + std::to_string(ofset));
    if (auto e = al(ofset, parca)) return *e;
    s.okunan += uzunluk;
    std::int64_t son = ofset + uzunluk;
    // Reaching the bound ends the read, though later replies may still be queued.
    bool sinirda = istek.sinir >= 0 && son >= istek.sinir;
    // The total shown is the file size, or the bound when that is smaller.
    if (bildir) bildir(son, istek.sinir >= 0 ? std::min(istek.sinir, s.boyut) : s.boyut);
    if (bitti || sinirda) return s;
    // The requests in flight assumed full chunks up to here.
    if (uzunluk != y.uzunluk) return aktarimSorunu("dosya okunurken degisti");
    if (auto e = iste()) return *e;
  }
  return s;
}

sdk::Sonuc<std::string> parcaParcaYaz(istemci::Istemci& i, const YazmaIstegi& istek, const IlerlemeBildirimi& bildir) {
  if (istek.baslangic < 0 || istek.baslangic > istek.boyut)
    return aktarimSorunu("yerel dosya " + std::to_string(istek.boyut) + " bayt, " + std::to_string(istek.baslangic) +
                         ". bayttan gonderilemez");
  std::string parca;
  std::int64_t ofset = istek.baslangic;
  // An empty rest is one chunk that ends the session (and starts it too, when nothing was sent before).
  for (bool ilk = istek.baslangic == 0;; ilk = false) {
    // The chunk whose end reaches boyut is the one sent with bitti. With boyut 1000 and baslangic
    // 0, one call does it when parcaBoyutu is larger.
    auto n = static_cast<std::size_t>(std::min(parcaBoyutu, istek.boyut - ofset));
    if (auto e = istek.kaynak->oku(ofset, n, parca)) return *e;
    bool bitti = ofset + static_cast<std::int64_t>(n) == istek.boyut;
    std::string icerik;
    dosya::base64::kodla(icerik, parca.data(), parca.size());
    auto sonuc = cagir(i, "yaz",
                       Nesne{{"bitti", bitti},
                             {"icerik", sdk::json::DuzMetin{std::move(icerik)}},
                             {"ilk", ilk},
                             {"uzerineYaz", istek.uzerineYaz},
                             {"yol", std::string(istek.yol)}});
    if (!sonuc) return sonuc.sorun();
    // ofset moves only after the plugin accepted the chunk, so progress never counts a refused
    // one.
    ofset += static_cast<std::int64_t>(n);
    if (bildir) bildir(ofset, istek.boyut);
    // The reply to the last call is the result passed back.
    if (bitti) return sonuc;
  }
}

}  // namespace arac
