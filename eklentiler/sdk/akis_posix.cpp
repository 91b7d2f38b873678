#include <malloc.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "akis.h"

namespace sdk {
namespace {

class FdGiris : public GirisAkisi {
 public:
  explicit FdGiris(int fd) : fd_(fd) {}
  Sonuc<std::size_t> oku(char* p, std::size_t n) override {
    for (;;) {
      ssize_t k = ::read(fd_, p, n);
      if (k >= 0) return static_cast<std::size_t>(k);
      if (errno != EINTR) return Sorun{SorunTuru::Okuma, std::strerror(errno)};
    }
  }

 private:
  int fd_;
};

class FdCikis : public CikisAkisi {
 public:
  explicit FdCikis(int fd) : fd_(fd) {
    // A host that stops reading must give a failed write, not a dead process.
    std::signal(SIGPIPE, SIG_IGN);
  }
  Hatasiz yaz(std::string_view v) override {
    while (!v.empty()) {
      ssize_t k = ::write(fd_, v.data(), v.size());
      if (k < 0) {
        if (errno == EINTR) continue;
        return Sorun{SorunTuru::Yazma, std::strerror(errno)};
      }
      v.remove_prefix(static_cast<std::size_t>(k));
    }
    return std::nullopt;
  }

 private:
  int fd_;
};

}  // namespace

void surecHazirla() {
  // glibc returns freed blocks of this size to the kernel and maps fresh ones.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  // A 700 KB frame through a default 64 KiB pipe takes a dozen switches
  // between writer and reader; a pipe that holds a whole frame takes one.
  // The same holds for a socket's 208 KiB send buffer. Best effort: the
  // system may refuse or cap the size, and each call fits one kind only.
  for (int fd : {0, 1}) (void)::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
  const int gonderme = 2 << 20;
  (void)::setsockopt(1, SOL_SOCKET, SO_SNDBUF, &gonderme, sizeof gonderme);
}

GirisAkisi& standartGiris() {
  static FdGiris g(0);
  return g;
}

CikisAkisi& standartCikis() {
  static FdCikis c(1);
  return c;
}

}  // namespace sdk
