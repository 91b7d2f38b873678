#pragma once
// The commands of dy, each driving the plugin method of its name.
#include <string>

#include "istemci.h"
#include "secenekler.h"

namespace arac {

// Runs the command `s` names on the plugin behind `i`; gives the text for
// standard output, or the failure: the plugin's own message when it answered
// with an error.
[[nodiscard]] sdk::Sonuc<std::string> komutCalistir(istemci::Istemci& i, const Secenekler& s);

}  // namespace arac
