#pragma once
// Helpers of the robustness tests and of the kill driver: data, files, request
// parameters, the check of one "oku" reply, and waits that detect a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "istemci.h"
#include "json.h"

namespace saglamlik {

// n bytes of every value, the same for the same seed.
std::string rastgele(std::size_t n, std::uint64_t tohum);
[[nodiscard]] bool dosyaYaz(const std::filesystem::path& p, std::string_view icerik);
// The whole file, or nothing when it cannot be opened.
std::optional<std::string> dosyaOku(const std::filesystem::path& p);
// A request's "params": the object written by the system's own JSON rules.
std::string parametre(sdk::json::Nesne n);

// True once the process has exited; false when it still runs after `sure`.
bool cikisBekle(const istemci::Surec& s, std::chrono::milliseconds sure);

// An "oku" reply for `uzunluk` bytes at `ofset` of a file that holds `icerik`:
// every field and every decoded byte.
testing::AssertionResult okuDogru(const istemci::Yanit& y, std::string_view icerik, std::int64_t ofset,
                                  std::int64_t uzunluk);
// Ends the input and gives the plugin askiSuresi to exit; one that is still
// running then is killed and fails the test. Then the checks of e2e::bitir.
void sinirliBitir(istemci::Istemci& i);

}  // namespace saglamlik
