#pragma once
// The commands that move a whole file: "indir" and "yukle", each able to resume.
#include <string>

#include "istemci.h"
#include "secenekler.h"

namespace arac {

// Downloads yollar[0] into the local yollar[1]; gives the text for standard output.
[[nodiscard]] sdk::Sonuc<std::string> indir(istemci::Istemci& i, const Secenekler& s);
// Uploads the local yollar[0] to yollar[1]; gives the text for standard output.
[[nodiscard]] sdk::Sonuc<std::string> yukle(istemci::Istemci& i, const Secenekler& s);

}  // namespace arac
