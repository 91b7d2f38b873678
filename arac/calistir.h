#pragma once
// dy from its arguments to its exit status.
#include <string_view>
#include <vector>

namespace arac {

inline constexpr int cikisBasari = 0;
inline constexpr int cikisHata = 1;      // the plugin answered with an error, or anything else failed
inline constexpr int cikisKullanim = 2;  // the command line was wrong

// Runs dy with the arguments after the program name; gives the exit status.
int calistir(const std::vector<std::string_view>& argumanlar);

}  // namespace arac
