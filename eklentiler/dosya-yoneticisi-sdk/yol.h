#pragma once
// Windows path rules as plain text: volume name, absolute test, lexical
// cleaning. Both '\' and '/' separate; nothing here touches the file system.
#include <string>
#include <string_view>

namespace dosya {

// The leading part that names a drive, a share or a device, as it stands in
// `yol` (separators not converted); empty when there is none.
std::string_view hacimAdi(std::string_view yol);
// Has a volume name and either begins with two separators or continues with a
// separator after the volume name.
bool mutlakMi(std::string_view yol);
// Lexical cleaning of an absolute path: '/' becomes '\', empty and "."
// elements go, ".." removes the element before it and never climbs above the root.
std::string temizle(std::string_view yol);
// True when the cleaned path `t` names a drive or share root in any spelling
// (C:\, \\?\C:, \\srv\pay, \\?\UNC\srv\pay\ ...), or is at most 3 bytes long.
bool surucuKokuMu(std::string_view t);

}  // namespace dosya
