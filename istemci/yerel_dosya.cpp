/*
 * Wraps one POSIX file descriptor on the host for reads and writes at explicit offsets. The static
 * openers hand back a move-only object, and its destructor closes the descriptor. Failures come
 * back as sdk::Sorun carrying the path and the strerror text. oku and yaz use pread and pwrite, so
 * no shared file position moves; they loop until every byte is moved and retry on EINTR. sorun
 * reads errno, so it must be called straight after the failing call.
 */
#include "yerel_dosya.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace istemci {
namespace {

// Formats errno, so it is only meaningful right after the failed open.
sdk::Sonuc<YerelDosya> acilamadi(const std::string& yol) {
  return sdk::Sorun{sdk::SorunTuru::Diger, yol + ": " + std::strerror(errno)};
}

}  // namespace

sdk::Sonuc<YerelDosya> YerelDosya::okumaya(const std::string& yol) {
  int fd = open(yol.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return acilamadi(yol);
  // Built before fstat so that the early return for a folder still closes fd through the
  // destructor.
  YerelDosya d(fd, yol);
  // A folder opens for reading but fails at the first read with a less helpful message.
  struct stat st {};
  // If fstat itself fails, the file is returned anyway and any trouble shows at the first read.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return sdk::Sorun{sdk::SorunTuru::Diger, yol + ": bir klasor"};
  return d;
}

sdk::Sonuc<std::int64_t> YerelDosya::boyutu(const std::string& yol) {
  struct stat st {};
  if (stat(yol.c_str(), &st) == 0) return static_cast<std::int64_t>(st.st_size);
  // Only a missing file reads as size 0; other stat failures such as a denied permission still
  // become a Sorun.
  if (errno == ENOENT) return std::int64_t{0};
  return sdk::Sorun{sdk::SorunTuru::Diger, yol + ": " + std::strerror(errno)};
}

sdk::Sonuc<YerelDosya> YerelDosya::yazmaya(const std::string& yol, bool koru) {
  // With koru the old bytes stay, and writes at offsets overwrite them in place; mode 0644, less
  // the umask, applies only when the file is created.
  int fd = open(yol.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (koru ? 0 : O_TRUNC), 0644);
  if (fd < 0) return acilamadi(yol);
  return YerelDosya(fd, yol);
}

YerelDosya::~YerelDosya() {
  if (fd_ >= 0) close(fd_);
}

// The source is left at -1 so its destructor does not close the descriptor this object now owns.
YerelDosya::YerelDosya(YerelDosya&& o) noexcept : fd_(o.fd_), yol_(std::move(o.yol_)) { o.fd_ = -1; }

sdk::Sorun YerelDosya::sorun(std::string_view ne) const {
  return {sdk::SorunTuru::Diger, yol_ + ": " + std::string(ne) + ": " + std::strerror(errno)};
}

sdk::Sonuc<std::int64_t> YerelDosya::boyut() const {
  struct stat st {};
  if (fstat(fd_, &st) < 0) return sorun("boyut okunamadi");
  return static_cast<std::int64_t>(st.st_size);
}

sdk::Hatasiz YerelDosya::oku(std::int64_t ofset, std::size_t n, std::string& p) const {
  // p is sized to n first; on failure it keeps that size with only part of it filled.
  p.resize(n);
  std::size_t alinan = 0;
  while (alinan < n) {
    ssize_t r = pread(fd_, p.data() + alinan, n - alinan, static_cast<off_t>(ofset) + static_cast<off_t>(alinan));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return sorun("okunamadi");
    // pread returning 0 is end of file: n = 10 on a 6-byte file gets 6 bytes, then 0, and fails.
    if (r == 0) return sdk::Sorun{sdk::SorunTuru::Diger, yol_ + ": dosya okunurken kisaldi"};
    alinan += static_cast<std::size_t>(r);
  }
  return std::nullopt;
}

sdk::Hatasiz YerelDosya::yaz(std::int64_t ofset, std::string_view v) {
  while (!v.empty()) {
    ssize_t r = pwrite(fd_, v.data(), v.size(), static_cast<off_t>(ofset));
    if (r < 0 && errno == EINTR) continue;
    // A write of zero bytes is treated as a failure too, so the loop cannot spin forever.
    if (r <= 0) return sorun("yazilamadi");
    v.remove_prefix(static_cast<std::size_t>(r));
    ofset += r;
  }
  return std::nullopt;
}

sdk::Hatasiz YerelDosya::kisalt(std::int64_t n) {
  // ftruncate also lengthens the file with zero bytes when n exceeds its size.
  if (ftruncate(fd_, static_cast<off_t>(n)) < 0) return sorun("kisaltilamadi");
  return std::nullopt;
}

}  // namespace istemci
