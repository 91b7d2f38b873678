#pragma once
// The progress bar of transfers, drawn on standard error when it is a terminal.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace arac {

// What a bar shows at one moment.
struct IlerlemeDurumu {
  std::int64_t yapilan = 0;    // bytes of the file in place so far, resumed ones included
  std::int64_t toplam = 0;     // the file's size
  std::int64_t baslangic = 0;  // bytes already in place when this run began (not in the rate)
  double gecenSaniye = 0;      // since this run began
};

// "1023 B", "1.5 KiB", "12.0 MiB", ...
std::string boyutMetni(std::int64_t bayt);
// "0:07", "12:34", "1:02:03"; "--:--" when unknown (negative).
std::string sureMetni(double saniye);
// One line of at most `genislik` characters: percent, bar, bytes, rate, time left.
std::string cubukMetni(const IlerlemeDurumu& d, int genislik);

class Ilerleme {
 public:
  // Draws on file descriptor `fd` only when it is a terminal; `baslangic` bytes are already in place.
  explicit Ilerleme(int fd, std::int64_t baslangic = 0);
  // Ends the line, as bitir does.
  ~Ilerleme() { bitir(); }
  Ilerleme(const Ilerleme&) = delete;
  Ilerleme& operator=(const Ilerleme&) = delete;
  // Redraws when ~100 ms have passed since the last drawing, and always at the end.
  void guncelle(std::int64_t yapilan, std::int64_t toplam);
  // Ends the line once something was drawn.
  void bitir();
  bool etkin() const { return etkin_; }

 private:
  void ciz(std::int64_t yapilan, std::int64_t toplam);

  int fd_;
  bool etkin_;
  std::int64_t baslangic_;
  std::chrono::steady_clock::time_point basla_;
  std::optional<std::chrono::steady_clock::time_point> sonCizim_;
};

}  // namespace arac
