#include "aktarim.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "base64.h"

namespace istemci {
namespace {

// Room in front of a frame for its header and the start of its body (at most
// 27 and 66 bytes: a 7-digit length, a 19-digit id).
constexpr std::size_t onPay = 128;

sdk::Sorun aktarimSorunu(std::string metin) { return {sdk::SorunTuru::Diger, std::move(metin)}; }

}  // namespace

// One "oku" request in flight; the reading thread decodes its reply's result into the fields.
struct Aktarim::OkumaParcasi final : AlanliIstek {
  std::int64_t istenenOfset = 0, istenenUzunluk = 0;
  bool bitti = false;
  std::int64_t boyut = 0, ofset = -1, uzunluk = -1;
  std::string icerik, yol;

  std::vector<sdk::json::Alan> alanlar() override {
    bitti = false;
    boyut = 0;
    ofset = -1;
    uzunluk = -1;
    icerik.clear();
    yol.clear();
    return {{"bitti", &bitti},   {"boyut", &boyut}, {"icerik", &icerik},
            {"ofset", &ofset},   {"uzunluk", &uzunluk}, {"yol", &yol}};
  }
};

sdk::Sonuc<OkumaSonucu> Aktarim::oku(const OkumaIstegi& istek, const ParcaAlici& al,
                                     const IlerlemeBildirimi& bildir) {
  OkumaSonucu s;
  std::string yolMetni;
  sdk::json::metinYaz(yolMetni, istek.yol);
  // Parts still in flight when this returns are dropped; only the reading thread holds them then.
  std::deque<std::shared_ptr<OkumaParcasi>> yolda;
  std::int64_t sonraki = istek.baslangic;
  auto iste = [&] {
    std::int64_t n = parcaBoyutu;
    if (istek.sinir >= 0) n = std::min(n, istek.sinir - sonraki);
    if (n <= 0) return;
    std::shared_ptr<OkumaParcasi> p;
    if (bosParcalar_.empty()) {
      p = std::make_shared<OkumaParcasi>();
    } else {
      p = std::move(bosParcalar_.back());
      bosParcalar_.pop_back();
    }
    p->istenenOfset = sonraki;
    p->istenenUzunluk = n;
    params_.assign("{\"ofset\":").append(std::to_string(sonraki));
    params_.append(",\"uzunluk\":").append(std::to_string(n)).append(",\"yol\":").append(yolMetni) += '}';
    i_.gonderAlanli("oku", params_, p);
    yolda.push_back(std::move(p));
    sonraki += n;
  };
  for (int j = 0; j < std::max(istek.yolda, 1); ++j) iste();
  // Replies are taken in file order; those asked beyond the end are left unread.
  while (!yolda.empty()) {
    std::shared_ptr<OkumaParcasi> p = std::move(yolda.front());
    yolda.pop_front();
    if (!p->bekle()) {
      const Yanit& y = p->yanit();
      if (!y.tamam()) return yanitSorunu(y);
      if (auto e = sdk::json::kayitCoz(y.sonuc, p->alanlar())) return *e;
    }
    s.boyut = p->boyut;
    s.yol = std::move(p->yol);
    // The plugin moves an offset beyond the end back to the end.
    if (p->ofset != p->istenenOfset)
      return aktarimSorunu("dosya " + std::to_string(s.boyut) + " bayt, " + std::to_string(p->istenenOfset) +
                           ". bayttan okunamaz");
    if (!dosya::base64::coz(parca_, p->icerik) || static_cast<std::int64_t>(parca_.size()) != p->uzunluk)
      return aktarimSorunu("bozuk parca: ofset " + std::to_string(p->ofset));
    if (auto e = al(p->ofset, parca_)) return *e;
    s.okunan += p->uzunluk;
    const std::int64_t son = p->ofset + p->uzunluk;
    const bool bitti = p->bitti || (istek.sinir >= 0 && son >= istek.sinir);
    if (bildir) bildir(son, istek.sinir >= 0 ? std::min(istek.sinir, s.boyut) : s.boyut);
    const bool tam = p->uzunluk == p->istenenUzunluk;
    bosParcalar_.push_back(std::move(p));
    if (bitti) return s;
    // The requests in flight assumed full chunks up to here.
    if (!tam) return aktarimSorunu("dosya okunurken degisti");
    iste();
  }
  return s;
}

sdk::Sonuc<std::string> Aktarim::yaz(const YazmaIstegi& istek, const IlerlemeBildirimi& bildir) {
  if (istek.baslangic < 0 || istek.baslangic > istek.boyut)
    return aktarimSorunu("yerel dosya " + std::to_string(istek.boyut) + " bayt, " + std::to_string(istek.baslangic) +
                         ". bayttan gonderilemez");
  std::int64_t ofset = istek.baslangic;
  params_.clear();
  sdk::json::metinYaz(params_, istek.yol);
  bool bitti = false;
  // Reads the next chunk and writes its frame from the value of "params" on,
  // base64 straight in, after room for the header and the body's start: the
  // id goes there only when the frame is sent, so this can be done while the
  // plugin works on the chunk before. The bytes are those govdeYaz writes.
  auto hazirla = [&](bool ilk) -> sdk::Hatasiz {
    const auto n = static_cast<std::size_t>(std::min(parcaBoyutu, istek.boyut - ofset));
    if (auto e = istek.kaynak->oku(ofset, n, parca_)) return e;
    ofset += static_cast<std::int64_t>(n);
    bitti = ofset == istek.boyut;
    cerceve_.assign(onPay, ' ');
    cerceve_.reserve(onPay + dosya::base64::kodluBoyut(n) + params_.size() + 80);
    cerceve_ += bitti ? "{\"bitti\":true,\"icerik\":\"" : "{\"bitti\":false,\"icerik\":\"";
    dosya::base64::kodla(cerceve_, parca_.data(), n);
    cerceve_ += ilk ? "\",\"ilk\":true" : "\",\"ilk\":false";
    cerceve_ += istek.uzerineYaz ? ",\"uzerineYaz\":true,\"yol\":" : ",\"uzerineYaz\":false,\"yol\":";
    cerceve_ += params_;
    cerceve_ += "}}";
    return std::nullopt;
  };
  // An empty rest is one chunk that ends the session (and starts it too, when nothing was sent before).
  sdk::Hatasiz hazir = hazirla(istek.baslangic == 0);
  for (;;) {
    if (hazir) return *hazir;
    const bool son = bitti;
    const std::int64_t gonderilen = ofset;
    std::string id = i_.yeniId();
    const std::string bas = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"yaz","params":)";
    const std::size_t govde = bas.size() + cerceve_.size() - onPay;
    // Too large a body never leaves, as with gonder.
    if (govde > static_cast<std::size_t>(sdk::MaksMesaj)) return yanitSorunu(Yanit{});
    const std::string baslik = "Content-Length: " + std::to_string(govde) + "\r\n\r\n";
    const std::size_t cerceveBasi = onPay - bas.size() - baslik.size();
    std::memcpy(cerceve_.data() + cerceveBasi, baslik.data(), baslik.size());
    std::memcpy(cerceve_.data() + cerceveBasi + baslik.size(), bas.data(), bas.size());
    auto yanit = i_.cerceveGonder(std::move(id), std::string_view(cerceve_).substr(cerceveBasi));
    // The frame is written by now; its buffer takes the next chunk meanwhile.
    if (!son) hazir = hazirla(false);
    auto sonuc = sonucu(yanit.get());
    if (!sonuc) return sonuc.sorun();
    if (bildir) bildir(gonderilen, istek.boyut);
    if (son) return sonuc;
  }
}

sdk::Sonuc<std::int64_t> Aktarim::indir(std::string_view yol, const std::string& yerelDosya, int k) {
  auto f = YerelDosya::yazmaya(yerelDosya, false);
  if (!f) return f.sorun();
  auto s = oku({yol, 0, -1, k}, [&f](std::int64_t ofset, std::string_view veri) { return f->yaz(ofset, veri); });
  if (!s) return s.sorun();
  return s->okunan;
}

sdk::Sonuc<std::int64_t> Aktarim::yukle(const std::string& yerelDosya, std::string_view yol, bool uzerineYaz) {
  auto f = YerelDosya::okumaya(yerelDosya);
  if (!f) return f.sorun();
  auto boyut = f->boyut();
  if (!boyut) return boyut.sorun();
  auto sonuc = yaz({&*f, *boyut, yol, 0, uzerineYaz});
  if (!sonuc) return sonuc.sorun();
  std::int64_t yazilan = -1;
  if (auto e = sdk::json::kayitCoz(*sonuc, {{"boyut", &yazilan}})) return *e;
  return yazilan;
}

}  // namespace istemci
