// The platform layer on POSIX systems. Windows paths are mapped onto the Unix
// tree the way Wine does it: the drive Z: is the root "/", and every other
// volume (other drives, shares, devices) does not exist.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dosya_sistemi.h"
#include "yol.h"

#if defined(SYS_renameat2) && !defined(RENAME_NOREPLACE)
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace dosya {
namespace {

FsHata hataOf(int e) {
  FsHataTuru tur = FsHataTuru::Diger;
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      tur = FsHataTuru::Yok;
      break;
    case EEXIST:
    case ENOTEMPTY:
      tur = FsHataTuru::Var;
      break;
    case EACCES:
    case EPERM:
      tur = FsHataTuru::Erisim;
      break;
    case EISDIR:
      tur = FsHataTuru::Klasor;
      break;
    default:
      break;
  }
  return {tur, e};
}

FsHata sonHata() { return hataOf(errno); }

// A tree removal counts a vanished entry as removed.
FsDurum yoksaTamam() {
  if (errno == ENOENT) return std::nullopt;
  return sonHata();
}

const FsHata yokHatasi{FsHataTuru::Yok, ENOENT};

bool ayiracMi(char c) { return c == '\\' || c == '/'; }

// "Z:" or "z:" after one of the device prefixes \\?\, \\.\ and \??\ or alone.
bool zSurucusuMu(std::string_view hacim) {
  if (hacim.size() == 6) {
    const bool onek = ayiracMi(hacim[0]) && (ayiracMi(hacim[1]) || hacim[1] == '?') &&
                      (hacim[2] == '?' || hacim[2] == '.') && ayiracMi(hacim[3]) &&
                      !(hacim[1] == '?' && hacim[2] == '.');
    if (!onek) return false;
    hacim.remove_prefix(4);
  }
  return hacim.size() == 2 && (hacim[0] == 'Z' || hacim[0] == 'z') && hacim[1] == ':';
}

// The Unix path of a Windows path, or nothing when it names no place here.
std::optional<std::string> unixYolu(std::string_view yol) {
  if (sifirIcerir(yol)) return std::nullopt;
  const std::string_view hacim = hacimAdi(yol);
  if (!zSurucusuMu(hacim)) return std::nullopt;
  std::string_view kalan = yol.substr(hacim.size());
  // "Z:x" would be relative to a current folder of the drive, which we do not keep.
  if (!kalan.empty() && !ayiracMi(kalan[0])) return std::nullopt;
  std::string sonuc = "/";
  while (!kalan.empty() && ayiracMi(kalan[0])) kalan.remove_prefix(1);
  for (char c : kalan) sonuc += c == '\\' ? '/' : c;
  return sonuc;
}

// Seconds floored and nanoseconds in [0, 1e9), whatever sign the time has.
Zaman zamanOf(const struct timespec& ts) {
  std::int64_t s = ts.tv_sec;
  std::int64_t n = ts.tv_nsec;
  s += n / 1000000000;
  n %= 1000000000;
  if (n < 0) {
    n += 1000000000;
    --s;
  }
  return {s, static_cast<std::int32_t>(n)};
}

Durum durumOf(const struct stat& st) {
  return {S_ISDIR(st.st_mode), static_cast<std::int64_t>(st.st_size), zamanOf(st.st_mtim)};
}

// The names of one folder packed into one text, each ended by '\0': a folder
// of 100000 entries costs two allocations, not 100000.
class PosixKlasor final : public Klasor {
 public:
  explicit PosixKlasor(int fd) : fd_(fd) {}
  ~PosixKlasor() override { ::close(fd_); }
  PosixKlasor(const PosixKlasor&) = delete;
  PosixKlasor& operator=(const PosixKlasor&) = delete;

  void ekle(std::string_view ad) {
    baslar_.push_back(adlar_.size());
    adlar_.append(ad).push_back('\0');
  }
  std::size_t sayi() const override { return baslar_.size(); }
  std::string_view ad(std::size_t i) const override {
    const std::size_t bas = baslar_.at(i);
    const std::size_t son = i + 1 < baslar_.size() ? baslar_[i + 1] : adlar_.size();
    return std::string_view(adlar_).substr(bas, son - bas - 1);
  }
  FsSonuc<Durum> durum(std::size_t i) override {
    struct stat st {};
    if (::fstatat(fd_, adlar_.c_str() + baslar_.at(i), &st, AT_SYMLINK_NOFOLLOW) != 0) return {{}, sonHata()};
    return {durumOf(st), {}};
  }

 private:
  int fd_;  // the folder, so each status is asked relative to what was read
  std::string adlar_;
  std::vector<std::size_t> baslar_;
};

class PosixDosya final : public Dosya {
 public:
  explicit PosixDosya(int fd) : fd_(fd) {}
  ~PosixDosya() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixDosya(const PosixDosya&) = delete;
  PosixDosya& operator=(const PosixDosya&) = delete;

  FsSonuc<Durum> durum() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {{}, sonHata()};
    return {durumOf(st), {}};
  }
  FsSonuc<std::size_t> konumluOku(char* p, std::size_t n, std::int64_t ofset) override {
    if (ofset < 0) return {0, FsHata{FsHataTuru::Diger, EINVAL}};
    return tekrarla([&] { return ::pread(fd_, p, n, static_cast<off_t>(ofset)); });
  }
  FsSonuc<std::size_t> oku(char* p, std::size_t n) override {
    return tekrarla([&] { return ::read(fd_, p, n); });
  }
  FsSonuc<std::size_t> yaz(const char* p, std::size_t n) override {
    return tekrarla([&] { return ::write(fd_, p, n); });
  }
  // The kernel copies from page cache to page cache (or shares the blocks,
  // where the file system can), with no trip through this process. Whatever
  // it leaves, on a file system where it does not apply or in a file that
  // reports no size (as /proc's do), goes through the buffer.
  FsDurum kopyala(Dosya& hedef, std::span<char> tampon) override {
    if (auto* h = dynamic_cast<PosixDosya*>(&hedef)) {
      for (;;) {
        const ssize_t r = ::copy_file_range(fd_, nullptr, h->fd_, nullptr, std::size_t{1} << 30, 0);
        if (r > 0) continue;
        if (r == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
        if (errno != EINTR) return sonHata();
      }
    }
    return Dosya::kopyala(hedef, tampon);
  }
  FsDurum kapat() override {
    const int fd = std::exchange(fd_, -1);
    // Never retried: after close the descriptor is gone whatever it reported.
    if (fd >= 0 && ::close(fd) != 0) return sonHata();
    return std::nullopt;
  }

 private:
  template <class F>
  static FsSonuc<std::size_t> tekrarla(F f) {
    for (;;) {
      const ssize_t r = f();
      if (r >= 0) return {static_cast<std::size_t>(r), {}};
      if (errno != EINTR) return {0, sonHata()};
    }
  }
  int fd_;
};

int bayraklar(AcmaKipi kip) {
  switch (kip) {
    case AcmaKipi::Oku: return O_RDONLY;
    case AcmaKipi::OlusturYaz: return O_WRONLY | O_CREAT | O_TRUNC;
    case AcmaKipi::OlusturOkuYaz: return O_RDWR | O_CREAT | O_TRUNC;
    case AcmaKipi::Ekle: return O_WRONLY | O_APPEND;
  }
  return O_RDONLY;
}

mode_t izin(AcmaKipi kip) {
  switch (kip) {
    case AcmaKipi::OlusturYaz: return 0644;
    case AcmaKipi::OlusturOkuYaz: return 0666;
    default: return 0;
  }
}

// Hands every name in the open folder `fd` but "." and ".." to `ekle`; `fd`
// stays open. On a failure part-way the names handed so far stay handed.
template <class F>
FsDurum adlariOku(int fd, F&& ekle) {
  const int kopya = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kopya < 0) return sonHata();
  DIR* d = ::fdopendir(kopya);
  if (d == nullptr) {
    const FsHata h = sonHata();
    ::close(kopya);
    return h;
  }
  FsDurum hata;
  for (;;) {
    errno = 0;
    const dirent* g = ::readdir(d);
    if (g == nullptr) {
      if (errno != 0) hata = sonHata();
      break;
    }
    const std::string_view ad = g->d_name;
    if (ad == "." || ad == "..") continue;
    ekle(ad);
  }
  ::closedir(d);
  return hata;
}

constexpr int klasorAc = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens the folder `ad` under `ust` without following a link, and makes it
// owner-writable so its entries can go; `st` receives its identity.
int yazilabilirAc(int ust, const char* ad, struct stat& st) {
  int fd = ::openat(ust, ad, klasorAc);
  if (fd < 0 && errno == EACCES) {
    // A folder without read or search permission: open it up, then retry.
    // This is racy: the name could become a link between the two calls, and
    // fchmodat cannot refuse links on every kernel; O_NOFOLLOW then refuses
    // to open it, so nothing below the link is touched.
    if (::fchmodat(ust, ad, S_IRWXU, 0) == 0) fd = ::openat(ust, ad, klasorAc);
  }
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  if ((st.st_mode & S_IRWXU) != S_IRWXU) (void)::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
  return fd;
}

// Tree removal, one folder descriptor open at a time. A level keeps its name,
// its identity (to check the way back up through "..") and the subfolders it
// has not yet visited; every other entry is removed as soon as it is read.
class AgacSilici {
 public:
  explicit AgacSilici(std::string kok) : kok_(std::move(kok)) {}
  ~AgacSilici() {
    if (fd_ >= 0) ::close(fd_);
  }
  AgacSilici(const AgacSilici&) = delete;
  AgacSilici& operator=(const AgacSilici&) = delete;

  FsDurum calistir() {
    struct stat st {};
    if (::lstat(kok_.c_str(), &st) != 0) return yoksaTamam();
    if (!S_ISDIR(st.st_mode)) {
      // The path itself is a file or a link: removed as such, a link's target untouched.
      if (::unlink(kok_.c_str()) != 0 && errno != ENOENT) return sonHata();
      return std::nullopt;
    }
    fd_ = yazilabilirAc(AT_FDCWD, kok_.c_str(), st);
    if (fd_ < 0) {
      // A folder that cannot be opened can still go when it is empty.
      const FsDurum h = yoksaTamam();
      if (!h || ::rmdir(kok_.c_str()) == 0) return std::nullopt;
      return h;
    }
    gir({}, st);
    while (!seviyeler_.empty()) {
      Seviye& s = seviyeler_.back();
      if (!s.altlar.empty()) {
        std::string ad = std::move(s.altlar.back());
        s.altlar.pop_back();
        struct stat alt {};
        const int fd = yazilabilirAc(fd_, ad.c_str(), alt);
        if (fd < 0) {
          const FsDurum h = yoksaTamam();
          if (h && ::unlinkat(fd_, ad.c_str(), AT_REMOVEDIR) != 0) kaydet(*h);
          continue;
        }
        ::close(fd_);
        fd_ = fd;
        gir(std::move(ad), alt);
        continue;
      }
      std::string ad = std::move(s.ad);
      seviyeler_.pop_back();
      if (seviyeler_.empty()) break;
      if (!yukari()) return ilk_;  // the rest of the tree cannot be reached any more
      if (::unlinkat(fd_, ad.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) kaydet(sonHata());
    }
    ::close(fd_);
    fd_ = -1;
    if (::rmdir(kok_.c_str()) != 0 && errno != ENOENT) kaydet(sonHata());
    return ilk_;
  }

 private:
  struct Seviye {
    std::string ad;
    dev_t dev;
    ino_t ino;
    std::vector<std::string> altlar;
  };

  void kaydet(FsHata h) {
    if (!ilk_) ilk_ = h;
  }

  // Reads the folder open in fd_, removes what is not a folder, and keeps the
  // subfolders for later visits.
  void gir(std::string ad, const struct stat& st) {
    seviyeler_.push_back({std::move(ad), st.st_dev, st.st_ino, {}});
    std::vector<std::string> adlar;
    // What was read still goes when the read fails part-way; the folder then stays.
    if (auto h = adlariOku(fd_, [&adlar](std::string_view ad) { adlar.emplace_back(ad); })) kaydet(*h);
    for (std::string& g : adlar) {
      struct stat gs {};
      if (::fstatat(fd_, g.c_str(), &gs, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) kaydet(sonHata());
        continue;
      }
      if (S_ISDIR(gs.st_mode)) {
        seviyeler_.back().altlar.push_back(std::move(g));
      } else if (::unlinkat(fd_, g.c_str(), 0) != 0 && errno != ENOENT) {
        kaydet(sonHata());
      }
    }
  }

  // Moves fd_ to the folder of the (new) last level: through "..", checked
  // against the identity seen on the way down; when that fails (the folder was
  // moved meanwhile), down again from the root along the recorded names.
  bool yukari() {
    const Seviye& hedef = seviyeler_.back();
    int fd = ::openat(fd_, "..", klasorAc);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != hedef.dev || st.st_ino != hedef.ino)) {
      ::close(fd);
      fd = -1;
    }
    if (fd < 0) fd = yenidenIn();
    const FsHata h = sonHata();
    ::close(fd_);
    fd_ = fd;
    if (fd_ < 0) {
      kaydet(h);
      return false;
    }
    return true;
  }

  int yenidenIn() {
    int fd = ::open(kok_.c_str(), klasorAc);
    for (std::size_t i = 1; fd >= 0 && i < seviyeler_.size(); ++i) {
      const int alt = ::openat(fd, seviyeler_[i].ad.c_str(), klasorAc);
      ::close(fd);
      fd = alt;
    }
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != seviyeler_.back().dev ||
                    st.st_ino != seviyeler_.back().ino)) {
      ::close(fd);
      errno = ENOENT;
      return -1;
    }
    return fd;
  }

  std::string kok_;
  int fd_ = -1;
  std::vector<Seviye> seviyeler_;
  std::optional<FsHata> ilk_;
};

class PosixDosyaSistemi final : public DosyaSistemi {
 public:
  FsSonuc<std::unique_ptr<Klasor>> klasorOku(std::string_view yol) override {
    const auto u = unixYolu(yol);
    if (!u) return {nullptr, yokHatasi};
    const int fd = ::open(u->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {nullptr, sonHata()};
    auto k = std::make_unique<PosixKlasor>(fd);
    if (auto h = adlariOku(fd, [&k](std::string_view ad) { k->ekle(ad); })) return {nullptr, h};
    return {std::move(k), {}};
  }

  FsSonuc<Durum> durum(std::string_view yol) override {
    const auto u = unixYolu(yol);
    if (!u) return {{}, yokHatasi};
    struct stat st {};
    if (::stat(u->c_str(), &st) != 0) return {{}, sonHata()};
    return {durumOf(st), {}};
  }

  FsSonuc<std::unique_ptr<Dosya>> ac(std::string_view yol, AcmaKipi kip) override {
    const auto u = unixYolu(yol);
    if (!u) return {nullptr, yokHatasi};
    int fd;
    do {
      fd = ::open(u->c_str(), bayraklar(kip) | O_CLOEXEC, izin(kip));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {nullptr, sonHata()};
    return {std::make_unique<PosixDosya>(fd), {}};
  }

  FsDurum yenidenAdlandir(std::string_view eski, std::string_view yeni, bool degistir) override {
    const auto e = unixYolu(eski);
    const auto y = unixYolu(yeni);
    if (!e || !y) return yokHatasi;
    if (degistir) {
      if (::rename(e->c_str(), y->c_str()) != 0) return sonHata();
      return std::nullopt;
    }
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, e->c_str(), AT_FDCWD, y->c_str(), RENAME_NOREPLACE) == 0) {
      return std::nullopt;
    }
    if (errno != EINVAL && errno != ENOSYS) return sonHata();
#endif
    // Where the file system cannot refuse a replacement itself: link() never
    // replaces, so the new name appears only if it was free, then the old goes.
    if (::link(e->c_str(), y->c_str()) != 0) return sonHata();
    if (::unlink(e->c_str()) != 0) {
      const FsHata h = sonHata();
      ::unlink(y->c_str());
      return h;
    }
    return std::nullopt;
  }

  FsDurum sil(std::string_view yol) override {
    const auto u = unixYolu(yol);
    if (!u) return yokHatasi;
    // No attribute blocks an unlink here: a file's own permissions do not matter.
    if (::unlink(u->c_str()) != 0) return sonHata();
    return std::nullopt;
  }

  FsDurum agacSil(std::string_view yol) override {
    if (sifirIcerir(yol)) return yokHatasi;
    const auto u = unixYolu(yol);
    // A path on a volume that does not exist here is gone already.
    if (!u) return std::nullopt;
    return AgacSilici(*u).calistir();
  }
};

}  // namespace

DosyaSistemi& sistem() {
  static PosixDosyaSistemi s;
  return s;
}

}  // namespace dosya
