#pragma once
// One request to the plugin and its outcome as a value.
#include <string>
#include <string_view>

#include "istemci.h"
#include "json.h"

namespace arac {

using istemci::sonucu;
using istemci::yanitYok;

// The params object as JSON text.
[[nodiscard]] sdk::Sonuc<std::string> parametreler(const sdk::json::Nesne& p);
// Sends one request and waits for its reply.
[[nodiscard]] sdk::Sonuc<std::string> cagir(istemci::Istemci& i, std::string_view method, const sdk::json::Nesne& p);

}  // namespace arac
