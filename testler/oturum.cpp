/*
 * Shared end-to-end helpers: a temporary folder made by mkdtemp and removed on destruction,
 * Content-Length framing, tallies over received frames, waits bounded by askiSuresi that serve
 * only to detect hangs, and the checks every clean exit must pass. EklentiTesti::SetUp stops a
 * test early when the plugin file is missing, and baslat starts the plugin through eklentiKomutu,
 * so the Wine wrapping applies.
 */
#include "oturum.h"

#include <stdlib.h>

#include <thread>

namespace e2e {

GeciciKlasor::GeciciKlasor() {
  // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer,
  // which string::data() gives.
  std::string sablon = (std::filesystem::temp_directory_path() / "dy-e2e-XXXXXX").string();
  // On failure yol_ stays empty, and the destructor then removes nothing.
  if (mkdtemp(sablon.data())) yol_ = sablon;
  else ADD_FAILURE() << "mkdtemp " << sablon;
}

GeciciKlasor::~GeciciKlasor() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code e;
  if (!yol_.empty()) std::filesystem::remove_all(yol_, e);
}

std::string cerceve(std::string_view govde) {
  // The length counts body bytes: "{}" gives "Content-Length: 2\r\n\r\n{}".
  return "Content-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + std::string(govde);
}

std::string hamCikti(const std::vector<istemci::Cerceve>& c) {
  std::string s;
  for (const auto& f : c) s += f.ham;
  return s;
}

std::map<std::string, int> idSayilari(const std::vector<istemci::Cerceve>& c) {
  std::map<std::string, int> n;
  for (const auto& f : c) ++n[f.mesaj.Id];
  return n;
}

std::optional<istemci::Yanit> al(std::future<istemci::Yanit>& f) {
  if (f.wait_for(askiSuresi) != std::future_status::ready) return std::nullopt;
  return f.get();
}

bool dosyaBekle(const std::filesystem::path& p) {
  auto son = std::chrono::steady_clock::now() + askiSuresi;
  std::error_code e;
  // With an error_code, an error reads as "not there yet"; the loop polls every 2 ms until the
  // deadline.
  while (!std::filesystem::exists(p, e)) {
    if (std::chrono::steady_clock::now() > son) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void bitir(istemci::Istemci& i) {
  i.girisiKapat();
  auto c = i.bekle();
  // ASSERT returns from bitir, so the exit checks below are skipped when waiting failed.
  ASSERT_TRUE(c) << c.sorun().metin;
  EXPECT_EQ(c->sinyal, 0);
  EXPECT_EQ(c->kod, 0);
  EXPECT_EQ(i.surec().hataCiktisi(), "");
  EXPECT_EQ(i.okumaSorunu(), "");
}

void EklentiTesti::SetUp() {
  auto p = eklentiDosyasi(goreli_);
  ASSERT_TRUE(std::filesystem::exists(p)) << p << " is not built";
}

std::unique_ptr<istemci::Istemci> EklentiTesti::baslat(istemci::Kanal kanal, bool cerceveleriTut) {
  istemci::IstemciAyari a;
  a.cerceveleriTut = cerceveleriTut;
  auto i = istemci::Istemci::baslat(eklentiKomutu(goreli_, kanal), a);
  if (!i) {
    ADD_FAILURE() << i.sorun().metin;
    return nullptr;
  }
  return std::move(*i);
}

}  // namespace e2e
