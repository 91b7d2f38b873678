#pragma once
// A plugin started as a child process, its standard streams joined to the host.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sorun.h"

namespace istemci {

// How the host reaches the plugin's standard input and output.
enum class Kanal {
  Boru,   // one pipe each way
  Soket,  // one socket pair serving as both streams
};

struct SurecAyari {
  std::vector<std::string> argv;     // argv[0] is looked up in PATH
  std::vector<std::string> ekOrtam;  // "AD=deger" entries over the host's environment
  Kanal kanal = Kanal::Boru;
  bool hataYakala = true;            // standard error into memory; otherwise inherited
};

// How the child ended.
struct Cikis {
  int kod = -1;           // exit status, when it exited
  int sinyal = 0;         // the signal that ended it, 0 when it exited
  long tepeBellekKb = 0;  // peak resident memory over its life
};

class Surec {
 public:
  // Starts the child. SIGPIPE is ignored in the host from then on (a vanished
  // plugin is a write error) and set back to its default in the child.
  [[nodiscard]] static sdk::Sonuc<std::unique_ptr<Surec>> baslat(const SurecAyari& a);
  // Kills and reaps a child that nobody waited for.
  ~Surec();
  Surec(const Surec&) = delete;
  Surec& operator=(const Surec&) = delete;

  pid_t pid() const { return pid_; }
  int yazmaFd() const { return yaz_; }  // the plugin's standard input
  int okumaFd() const { return oku_; }  // the plugin's standard output
  // The plugin's input ends.
  void girisiKapat();
  // The host's read end goes away, so the plugin's writes fail. No thread may be reading it.
  void cikisiKapat();
  // True while the child has not exited; the exit status is left for bekle.
  bool calisiyor() const;
  // Waits for the exit (once; later calls give the same answer).
  [[nodiscard]] sdk::Sonuc<Cikis> bekle();
  // What the child wrote to standard error so far, when captured.
  std::string hataCiktisi() const;

 private:
  Surec() = default;

  pid_t pid_ = -1;
  Kanal kanal_ = Kanal::Boru;
  int yaz_ = -1, oku_ = -1, hata_ = -1;
  std::optional<Cikis> cikis_;
};

}  // namespace istemci
