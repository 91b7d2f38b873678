// Frame reader and writer on arbitrary input: every message read must be
// written again and read back to the same message, whatever the chunking.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bellek_akis.h"
#include "cerceve.h"
#include "gerekli.h"
#include "json.h"

namespace {

using sdk::Mesaj;

struct Okunan {
  std::vector<Mesaj> mesajlar;
  sdk::Sorun son;
};

Okunan hepsiniOku(std::string veri, std::size_t parca, std::size_t tampon) {
  sdk::BellekGiris g(std::move(veri), parca);
  sdk::TamponluOkuyucu r(g, tampon);
  Okunan o;
  for (;;) {
    auto m = sdk::oku(r);
    if (!m) {
      o.son = m.sorun();
      return o;
    }
    o.mesajlar.push_back(std::move(*m));
  }
}

bool esit(const Mesaj& a, const Mesaj& b) {
  if (a.JSONRPC != b.JSONRPC || a.Id != b.Id || a.Method != b.Method || a.Params != b.Params ||
      a.Result != b.Result || a.Error.has_value() != b.Error.has_value())
    return false;
  return !a.Error || (a.Error->Kod == b.Error->Kod && a.Error->Mesaj == b.Error->Mesaj);
}

// The raw text as the writer puts it on the wire; empty stays empty.
std::string sikistir(const std::string& ham) {
  std::string c;
  if (!ham.empty()) GEREKLI(!sdk::json::hamYaz(c, ham));
  return c;
}

bool hamGecerli(const std::string& ham) { return ham.empty() || sdk::json::gecerli(ham); }

void yenidenYaz(const Mesaj& m) {
  const bool hamlar = hamGecerli(m.Id) && hamGecerli(m.Params) && hamGecerli(m.Result);
  // The reader hands out only the exact text of values it has checked.
  GEREKLI(hamlar);

  auto c = sdk::cerceve(m);
  if (!c) {
    // The one excuse for valid fields: escaping made the body too long.
    std::string govde;
    GEREKLI(!sdk::govdeYaz(govde, m));
    GEREKLI(c.sorun() == sdk::ErrCerceve);
    GEREKLI(govde.size() > static_cast<std::size_t>(sdk::MaksMesaj));
    return;
  }

  std::string govde;
  GEREKLI(!sdk::govdeYaz(govde, m));
  GEREKLI(*c == sdk::cerceveMetni(govde));

  sdk::BellekGiris g(*c);
  sdk::TamponluOkuyucu r(g);
  auto m2 = sdk::oku(r);
  GEREKLI(m2);
  GEREKLI(m2->JSONRPC == "2.0");
  GEREKLI(m2->Method == m.Method);
  GEREKLI(m2->Id == sikistir(m.Id));
  GEREKLI(m2->Params == sikistir(m.Params));
  GEREKLI(m2->Result == sikistir(m.Result));
  GEREKLI(m2->Error.has_value() == m.Error.has_value());
  if (m.Error) {
    GEREKLI(m2->Error->Kod == m.Error->Kod);
    GEREKLI(m2->Error->Mesaj == m.Error->Mesaj);
  }
  // Exactly one frame was written.
  auto sonraki = sdk::oku(r);
  GEREKLI(!sonraki && sonraki.sorun().tur == sdk::SorunTuru::GirdiSonu);
  // What was written once is written again byte for byte.
  auto c2 = sdk::cerceve(*m2);
  GEREKLI(c2 && *c2 == *c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::string girdi(reinterpret_cast<const char*>(veri), boyut);
  const Okunan tek = hepsiniOku(girdi, SIZE_MAX, 4096);
  // Small pieces and a tiny buffer must not change what is read.
  const Okunan parcali = hepsiniOku(girdi, 1 + boyut % 7, 1 + boyut % 19);
  GEREKLI(tek.son == parcali.son);
  GEREKLI(tek.mesajlar.size() == parcali.mesajlar.size());
  for (std::size_t i = 0; i < tek.mesajlar.size(); ++i) GEREKLI(esit(tek.mesajlar[i], parcali.mesajlar[i]));

  for (const Mesaj& m : tek.mesajlar) yenidenYaz(m);
  return 0;
}
