#pragma once
// One request to the plugin and its outcome as a value.
#include <string>
#include <string_view>

#include "istemci.h"
#include "json.h"

namespace arac {

// The kind of failure when the plugin's output ended without the reply.
inline constexpr sdk::SorunTuru yanitYok = sdk::SorunTuru::Okuma;

// The raw result text of a reply; else the plugin's error message as it came,
// or a failure of kind yanitYok when no reply came.
[[nodiscard]] sdk::Sonuc<std::string> sonucu(istemci::Yanit y);
// The params object as JSON text.
[[nodiscard]] sdk::Sonuc<std::string> parametreler(const sdk::json::Nesne& p);
// Sends one request and waits for its reply.
[[nodiscard]] sdk::Sonuc<std::string> cagir(istemci::Istemci& i, std::string_view method, const sdk::json::Nesne& p);

}  // namespace arac
