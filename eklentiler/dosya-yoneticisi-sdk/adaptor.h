#pragma once
// Adapters between the runtime and the file operations.
#include "dosya.h"
#include "sdk.h"

namespace dosya {

// Decodes "params" into `v` by the JSON reading rules.
[[nodiscard]] sdk::Hatasiz veriCoz(std::string_view params, veriIslem& v);
// A failed outcome becomes an error with its text, a success its value.
sdk::Sonuc<sdk::json::Deger> ciktiSonuc(cikti c);
// Registers the five operations in their order on `e`.
void kaydet(sdk::Eklenti& e);

}  // namespace dosya
