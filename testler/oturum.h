#pragma once
// Helpers shared by the end-to-end tests: a plugin session, waits that only
// detect hangs, temporary folders and frame building.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "istemci.h"
#include "ortam.h"

namespace e2e {

// Long enough never to fail a healthy run, Wine on a loaded machine included.
inline constexpr std::chrono::seconds askiSuresi{120};

// A fresh folder under the system's temporary folder, removed with its contents.
class GeciciKlasor {
 public:
  GeciciKlasor();
  ~GeciciKlasor();
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;
  const std::filesystem::path& yol() const { return yol_; }
  std::filesystem::path operator/(std::string_view ad) const { return yol_ / ad; }

 private:
  std::filesystem::path yol_;
};

// One frame as a plugin writes it: "Content-Length: N\r\n\r\n" and the body.
std::string cerceve(std::string_view govde);
// The bytes of all frames, in the order they arrived.
std::string hamCikti(const std::vector<istemci::Cerceve>& c);
// How many frames carried each id text.
std::map<std::string, int> idSayilari(const std::vector<istemci::Cerceve>& c);
// The reply, or nothing when none came within askiSuresi.
std::optional<istemci::Yanit> al(std::future<istemci::Yanit>& f);
// True once the file exists; false when it did not appear within askiSuresi.
bool dosyaBekle(const std::filesystem::path& p);
// Ends the input, waits for the exit and checks what every run must meet:
// status 0, no signal, nothing on stderr, nothing but well-formed frames.
void bitir(istemci::Istemci& i);

// Base of the tests of one plugin: fails at once when this build lacks it.
class EklentiTesti : public ::testing::Test {
 protected:
  explicit EklentiTesti(std::string_view goreli) : goreli_(goreli) {}
  void SetUp() override;
  // Starts the plugin, keeping every frame; null (and a failure) when it cannot start.
  std::unique_ptr<istemci::Istemci> baslat(istemci::Kanal kanal = istemci::Kanal::Boru, bool cerceveleriTut = true);

 private:
  std::string_view goreli_;
};

}  // namespace e2e
