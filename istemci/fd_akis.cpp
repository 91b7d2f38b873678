/*
 * Wraps POSIX descriptors as the runtime's input and output streams. FdGiris makes its descriptor
 * non-blocking and pairs it with a private pipe, so a read that finds nothing waits in poll on
 * both. Another thread calls durdur or tuket, which set the state and then write a byte to the
 * pipe to end that wait. FdCikis loops on write until every byte is out, waiting in poll whenever
 * the descriptor would block.
 */
#include "fd_akis.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace istemci {
namespace {

// Reads errno, so it must be called straight after the failing call, before anything else can
// change errno.
sdk::Sorun sistemSorunu(sdk::SorunTuru tur, const char* ne) {
  return {tur, std::string(ne) + ": " + std::strerror(errno)};
}

}  // namespace

sdk::Sonuc<std::unique_ptr<FdGiris>> FdGiris::ac(int fd) {
  int bayrak = fcntl(fd, F_GETFL);
  if (bayrak < 0 || fcntl(fd, F_SETFL, bayrak | O_NONBLOCK) < 0) return sistemSorunu(sdk::SorunTuru::Okuma, "fcntl");
  int u[2];
  // The wake pipe is non-blocking too, so uyandir never stalls even if the pipe fills up.
  if (pipe2(u, O_CLOEXEC | O_NONBLOCK) < 0) return sistemSorunu(sdk::SorunTuru::Okuma, "pipe2");
  return std::unique_ptr<FdGiris>(new FdGiris(fd, u[0], u[1]));
}

FdGiris::FdGiris(int fd, int uyandirOku, int uyandirYaz) : fd_(fd), uyandirOku_(uyandirOku), uyandirYaz_(uyandirYaz) {}

// Only the wake pipe is closed here; fd_ belongs to the caller.
FdGiris::~FdGiris() {
  close(uyandirOku_);
  close(uyandirYaz_);
}

void FdGiris::uyandir() {
  // The byte is never read back: once woken, every later read returns at once.
  char b = 1;
  (void)!write(uyandirYaz_, &b, 1);
}

void FdGiris::durdur() {
  // The state is stored before the wake byte is written, so the woken reader sees it on its next
  // pass.
  durum_ = durduruldu;
  uyandir();
}

void FdGiris::tuket() {
  Durum beklenen = calisiyor;
  // Only a running reader becomes a draining one; a stopped reader stays stopped.
  durum_.compare_exchange_strong(beklenen, tuketiliyor);
  uyandir();
}

sdk::Sonuc<std::size_t> FdGiris::oku(char* p, std::size_t n) {
  for (;;) {
    if (durum_ == durduruldu) return sdk::Sorun{sdk::SorunTuru::Okuma, "okuma durduruldu"};
    ssize_t r = read(fd_, p, n);
    if (r >= 0) return static_cast<std::size_t>(r);
    if (errno == EINTR) continue;
    // A socket peer that exits with input unread resets the connection: its output is over.
    if (errno == ECONNRESET) return std::size_t{0};
    if (errno != EAGAIN && errno != EWOULDBLOCK) return sistemSorunu(sdk::SorunTuru::Okuma, "read");
    // Draining ends input only once read finds nothing left, so bytes already waiting are still
    // delivered.
    if (durum_ == tuketiliyor) return std::size_t{0};
    pollfd b[2] = {{fd_, POLLIN, 0}, {uyandirOku_, POLLIN, 0}};
    // With no timeout, poll returns on data, on the wake byte or on a signal; each case loops back
    // to check the state and read again.
    if (poll(b, 2, -1) < 0 && errno != EINTR) return sistemSorunu(sdk::SorunTuru::Okuma, "poll");
  }
}

sdk::Hatasiz FdCikis::yaz(std::string_view veri) {
  while (!veri.empty()) {
    ssize_t r = write(fd_, veri.data(), veri.size());
    if (r > 0) {
      veri.remove_prefix(static_cast<std::size_t>(r));
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A socket shared with the non-blocking reader is non-blocking for writes too.
      pollfd b{fd_, POLLOUT, 0};
      if (poll(&b, 1, -1) < 0 && errno != EINTR) return sistemSorunu(sdk::SorunTuru::Yazma, "poll");
      continue;
    }
    return sistemSorunu(sdk::SorunTuru::Yazma, "write");
  }
  return std::nullopt;
}

}  // namespace istemci
