/*
 * Starts a plugin as a child process with posix_spawnp, joined to the host either by two pipes or
 * by one socket pair that serves as both standard streams, with standard error optionally captured
 * in an anonymous memory file. During baslat every descriptor lives in an Uclar, so any early
 * return closes them all. Only at the end are the host's ends and the stderr file swapped into the
 * new Surec. Afterwards the Surec can end the plugin's input, drop the read end, poll or wait once
 * for the exit (the Cikis is cached), and its destructor kills and reaps a child nobody waited
 * for.
 */
#include "surec.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace istemci {
namespace {

// Every system failure is reported as kind Diger, with the call's name followed by strerror's text
// for the error number.
sdk::Sorun sistemSorunu(const char* ne, int kod) { return {sdk::SorunTuru::Diger, std::string(ne) + ": " + std::strerror(kod)}; }

// Resets to -1 so a second call, or the Uclar destructor after a swap, closes nothing twice.
void kapat(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The host's environment with `ek` laid over it, as the strings execve wants.
std::vector<std::string> ortamKur(const std::vector<std::string>& ek) {
  std::vector<std::string> ortam;
  // The name keeps its '=', so "PATH=x" replaces "PATH=/bin" but not "PATHX=1"; an entry without
  // '=' gives an empty name, because npos + 1 wraps to 0.
  auto ad = [](const std::string& s) { return s.substr(0, s.find('=') + 1); };
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    bool ezildi = false;
    for (const auto& x : ek) ezildi = ezildi || ad(x) == ad(s);
    if (!ezildi) ortam.push_back(std::move(s));
  }
  // Added entries come after the inherited ones that survive; duplicates inside `ek` are all kept.
  ortam.insert(ortam.end(), ek.begin(), ek.end());
  return ortam;
}

// The pointers point into v's strings, so v must outlive them unchanged; the trailing null ends
// the array as execve requires.
std::vector<char*> isaretciler(std::vector<std::string>& v) {
  std::vector<char*> p;
  for (auto& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Closes the descriptors on every way out of baslat, except those handed on.
struct Uclar {
  // -1 marks an end not opened or already handed to the Surec.
  int cocukGiris = -1, cocukCikis = -1, bizYaz = -1, bizOku = -1, hata = -1;
  ~Uclar() {
    for (int* fd : {&cocukGiris, &cocukCikis, &bizYaz, &bizOku, &hata}) kapat(*fd);
  }
};

}  // namespace

sdk::Sonuc<std::unique_ptr<Surec>> Surec::baslat(const SurecAyari& a) {
  static std::once_flag sigpipe;
  // Set once per process, before any child exists, so a write to a vanished plugin fails with
  // EPIPE instead of killing the host.
  std::call_once(sigpipe, [] { signal(SIGPIPE, SIG_IGN); });
  if (a.argv.empty()) return sdk::Sorun{sdk::SorunTuru::Diger, "komut bos"};

  Uclar u;
  if (a.kanal == Kanal::Boru) {
    int g[2], c[2];
    // O_CLOEXEC keeps these ends out of the child; dup2 onto 0 and 1 clears the flag on the
    // copies, so only those survive exec.
    if (pipe2(g, O_CLOEXEC) < 0) return sistemSorunu("pipe2", errno);
    u.cocukGiris = g[0];
    u.bizYaz = g[1];
    if (pipe2(c, O_CLOEXEC) < 0) return sistemSorunu("pipe2", errno);
    u.bizOku = c[0];
    u.cocukCikis = c[1];
  } else {
    int s[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) < 0) return sistemSorunu("socketpair", errno);
    u.bizYaz = s[0];
    // Both host directions use the same socket end; the dup lets reading and writing be closed or
    // shut down independently.
    u.bizOku = dup(s[0]);
    u.cocukGiris = s[1];
    u.cocukCikis = -1;
    // Room for a whole upload frame, as the plugin gives its own replies:
    // one wake-up per frame instead of four. Best effort.
    const int gonderme = 2 << 20;
    (void)setsockopt(s[0], SOL_SOCKET, SO_SNDBUF, &gonderme, sizeof gonderme);
    if (u.bizOku < 0) return sistemSorunu("dup", errno);
    // dup does not copy close-on-exec, so it is set again here.
    fcntl(u.bizOku, F_SETFD, FD_CLOEXEC);
  }
  if (a.hataYakala) {
    u.hata = memfd_create("dy-stderr", MFD_CLOEXEC);
    if (u.hata < 0) return sistemSorunu("memfd_create", errno);
  }

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, u.cocukGiris, 0);
  // With a socket there is no separate output end, so the child's stdout is the same socket as its
  // stdin.
  posix_spawn_file_actions_adddup2(&fa, u.cocukCikis >= 0 ? u.cocukCikis : u.cocukGiris, 1);
  if (u.hata >= 0) posix_spawn_file_actions_adddup2(&fa, u.hata, 2);
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  // The ignored SIGPIPE and the signal mask would be inherited across exec; these attributes give
  // the child the default action and an empty mask.
  sigset_t varsayilan, bos;
  sigemptyset(&varsayilan);
  sigaddset(&varsayilan, SIGPIPE);
  sigemptyset(&bos);
  posix_spawnattr_setsigdefault(&at, &varsayilan);
  posix_spawnattr_setsigmask(&at, &bos);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv = a.argv, ortam = ortamKur(a.ekOrtam);
  auto argvP = isaretciler(argv), ortamP = isaretciler(ortam);
  pid_t pid;
  // posix_spawnp returns the error number rather than setting errno, which is why r is passed on.
  int r = posix_spawnp(&pid, argvP[0], &fa, &at, argvP.data(), ortamP.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  if (r != 0) return sistemSorunu(a.argv[0].c_str(), r);

  std::unique_ptr<Surec> s(new Surec);
  s->pid_ = pid;
  s->kanal_ = a.kanal;
  // The swaps leave -1 in Uclar, whose destructor then closes only the child's ends; the parent
  // must not keep those open, or it would never see end of file.
  std::swap(s->yaz_, u.bizYaz);
  std::swap(s->oku_, u.bizOku);
  std::swap(s->hata_, u.hata);
  return s;
}

Surec::~Surec() {
  if (!cikis_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    (void)bekle();
  }
  kapat(yaz_);
  kapat(oku_);
  kapat(hata_);
}

void Surec::girisiKapat() {
  if (kanal_ == Kanal::Soket) {
    // On a socket, closing yaz_ alone would not end the plugin's input, since oku_ refers to the
    // same socket; shutdown does.
    if (yaz_ >= 0) shutdown(yaz_, SHUT_WR);
  } else {
    kapat(yaz_);
  }
}

void Surec::cikisiKapat() {
  if (kanal_ == Kanal::Soket) {
    // Shutting down reading on a Unix socket makes the peer's writes fail.
    if (oku_ >= 0) shutdown(oku_, SHUT_RD);
  } else {
    kapat(oku_);
  }
}

bool Surec::calisiyor() const {
  if (cikis_) return false;
  siginfo_t bilgi{};
  // WNOWAIT leaves the exit unreaped for bekle; si_pid stays 0 while the child runs, and a waitid
  // error counts as not running.
  if (waitid(P_PID, static_cast<id_t>(pid_), &bilgi, WEXITED | WNOHANG | WNOWAIT) < 0) return false;
  return bilgi.si_pid == 0;
}

sdk::Sonuc<Cikis> Surec::bekle() {
  if (cikis_) return *cikis_;
  int durum = 0;
  rusage kullanim{};
  pid_t r;
  do {
    r = wait4(pid_, &durum, 0, &kullanim);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return sistemSorunu("wait4", errno);
  Cikis c;
  // kod stays -1 when a signal ended the child.
  if (WIFSIGNALED(durum)) c.sinyal = WTERMSIG(durum);
  else c.kod = WEXITSTATUS(durum);
  c.tepeBellekKb = kullanim.ru_maxrss;
  cikis_ = c;
  return c;
}

std::string Surec::hataCiktisi() const {
  std::string s;
  if (hata_ < 0) return s;
  char t[4096];
  off_t konum = 0;
  // pread starts at offset 0 on every call, so each call returns everything written so far,
  // whatever the child's own file offset.
  for (ssize_t n; (n = pread(hata_, t, sizeof t, konum)) > 0; konum += n) s.append(t, static_cast<std::size_t>(n));
  return s;
}

}  // namespace istemci
