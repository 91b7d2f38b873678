/*
 * Encodes params as JSON and sends them under the method name, blocking on the reply; an encoding
 * failure sends nothing.
 */
#include "cagri.h"

namespace arac {

sdk::Sonuc<std::string> parametreler(const sdk::json::Nesne& p) { return sdk::json::kodla(p); }

sdk::Sonuc<std::string> cagir(istemci::Istemci& i, std::string_view method, const sdk::json::Nesne& p) {
  auto metin = parametreler(p);
  if (!metin) return metin.sorun();
  return sonucu(i.gonder(method, *metin).get());
}

}  // namespace arac
