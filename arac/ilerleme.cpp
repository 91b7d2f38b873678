/*
 * Formats and draws a one-line transfer progress bar. boyutMetni and sureMetni render sizes and
 * durations, and cubukMetni fits the percent, bar and numbers into a width. Ilerleme draws only on
 * a terminal descriptor and redraws at most once per 100 ms. Each drawing overwrites the line with
 * a carriage return and clears to its end.
 */
#include "ilerleme.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace arac {
namespace {

constexpr auto cizimAraligi = std::chrono::milliseconds(100);

int terminalGenisligi(int fd) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
  // Falls back to 80 columns when the window size cannot be read, as for a pipe.
  return 80;
}

}  // namespace

std::string boyutMetni(std::int64_t bayt) {
  if (bayt < 1024) return std::to_string(bayt) + " B";
  static constexpr const char* birimler[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double d = static_cast<double>(bayt) / 1024;
  std::size_t b = 0;
  // Example: 1572864 bytes becomes 1536 after the first division, then 1.5, shown as MiB; the loop
  // stops at EiB.
  while (d >= 1024 && b + 1 < std::size(birimler)) {
    d /= 1024;
    ++b;
  }
  char s[32];
  std::snprintf(s, sizeof s, "%.1f %s", d, birimler[b]);
  return s;
}

std::string sureMetni(double saniye) {
  if (saniye < 0 || saniye > 359999999) return "--:--";
  auto t = static_cast<long long>(saniye + 0.5);
  char s[32];
  if (t >= 3600) std::snprintf(s, sizeof s, "%lld:%02lld:%02lld", t / 3600, t / 60 % 60, t % 60);
  else std::snprintf(s, sizeof s, "%lld:%02lld", t / 60, t % 60);
  return s;
}

std::string cubukMetni(const IlerlemeDurumu& d, int genislik) {
  double oran =
      d.toplam > 0 ? std::clamp(static_cast<double>(d.yapilan) / static_cast<double>(d.toplam), 0.0, 1.0) : 1.0;
  double hiz = d.gecenSaniye > 0 ? static_cast<double>(d.yapilan - d.baslangic) / d.gecenSaniye : 0;
  // With no rate yet, the time left is 0 when done and otherwise -1, which sureMetni shows as
  // --:--.
  double kalan = hiz > 0 ? static_cast<double>(d.toplam - d.yapilan) / hiz : (d.yapilan >= d.toplam ? 0 : -1);
  char yuzde[8];
  std::snprintf(yuzde, sizeof yuzde, "%3d%% ", static_cast<int>(oran * 100));
  std::string sag = "  " + boyutMetni(d.yapilan) + " / " + boyutMetni(d.toplam) + "  " +
                    boyutMetni(static_cast<std::int64_t>(hiz)) + "/s  kalan " + sureMetni(kalan);
  // The bar takes what the numbers leave, within reason; on a narrow terminal the numbers go first.
  int cubuk = std::min(40, genislik - static_cast<int>(sag.size()) - 7);
  std::string s = yuzde;
  if (cubuk >= 10) {
    auto dolu = static_cast<int>(oran * cubuk);
    s += '[' + std::string(static_cast<std::size_t>(dolu), '#') +
         std::string(static_cast<std::size_t>(cubuk - dolu), '.') + ']';
  }
  s += sag;
  if (static_cast<int>(s.size()) > genislik) s.resize(static_cast<std::size_t>(std::max(genislik, 0)));
  return s;
}

Ilerleme::Ilerleme(int fd, std::int64_t baslangic)
    : fd_(fd), etkin_(isatty(fd) == 1), baslangic_(baslangic), basla_(std::chrono::steady_clock::now()) {}

void Ilerleme::guncelle(std::int64_t yapilan, std::int64_t toplam) {
  if (!etkin_) return;
  auto simdi = std::chrono::steady_clock::now();
  // An update with yapilan reaching toplam is drawn even inside the interval, so the bar ends on
  // its final state.
  if (sonCizim_ && simdi - *sonCizim_ < cizimAraligi && yapilan < toplam) return;
  sonCizim_ = simdi;
  ciz(yapilan, toplam);
}

void Ilerleme::bitir() {
  // The newline is written only after a drawing, and resetting sonCizim_ makes a second call, such
  // as from the destructor, do nothing.
  if (!etkin_ || !sonCizim_) return;
  (void)!write(fd_, "\n", 1);
  sonCizim_.reset();
}

void Ilerleme::ciz(std::int64_t yapilan, std::int64_t toplam) {
  std::chrono::duration<double> gecen = std::chrono::steady_clock::now() - basla_;
  // The last column stays empty: writing into it makes some terminals wrap.
  std::string s =
      "\r" + cubukMetni({yapilan, toplam, baslangic_, gecen.count()}, terminalGenisligi(fd_) - 1) + "\033[K";
  // A progress bar that cannot be drawn is not worth failing a transfer for.
  (void)!write(fd_, s.data(), s.size());
}

}  // namespace arac
