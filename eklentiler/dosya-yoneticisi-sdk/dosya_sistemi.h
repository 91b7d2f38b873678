#pragma once
// The file-system operations the file operations need, over cleaned absolute
// Windows paths in UTF-8. Two implementations are chosen by the build:
// dosya_sistemi_win32.cpp (wide calls, \\?\ paths) and dosya_sistemi_posix.cpp
// (Z: is the Unix root, no other volume exists). Every open shares reading and
// writing with other programs and never deletion. Links (symbolic links,
// junctions) are never followed by a folder read or a removal.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dosya {

// The portable kinds of a native failure; operations map them to messages.
enum class FsHataTuru { Yok, Var, Erisim, Paylasim, Klasor, Diger };

struct FsHata {
  FsHataTuru tur = FsHataTuru::Diger;
  std::int64_t kod = 0;  // the native code (errno or GetLastError), for tests and debugging
};

// A result or a file-system failure.
template <class T>
struct [[nodiscard]] FsSonuc {
  T deger{};
  std::optional<FsHata> hata;
  bool tamam() const { return !hata; }
};
using FsDurum = std::optional<FsHata>;  // empty on success

// Last-write time as seconds since 1970 UTC, floored, and the rest in nanoseconds.
struct Zaman {
  std::int64_t saniye = 0;
  std::int32_t nano = 0;  // 0 <= nano < 1e9
};

struct Durum {
  bool klasor = false;
  std::int64_t boyut = 0;
  Zaman degisim;
};

// One folder as it was read: every entry but "." and "..", names in UTF-8.
class Klasor {
 public:
  virtual ~Klasor() = default;
  virtual std::size_t sayi() const = 0;
  virtual std::string_view ad(std::size_t i) const = 0;
  // The entry's own status: a link is never a folder and reports its own size
  // and time. May fail for this entry alone.
  virtual FsSonuc<Durum> durum(std::size_t i) = 0;
};

enum class AcmaKipi {
  Oku,           // existing file or folder, reading only
  OlusturYaz,    // create or empty, writing only, permission 0644
  OlusturOkuYaz, // create or empty, reading and writing, permission 0666
  Ekle,          // existing file, appending only, never created
};

class Dosya {
 public:
  virtual ~Dosya() = default;  // closes if still open, ignoring the outcome
  virtual FsSonuc<Durum> durum() = 0;
  // Reads up to n bytes at `ofset`; 0 bytes means the end of the file.
  virtual FsSonuc<std::size_t> konumluOku(char* p, std::size_t n, std::int64_t ofset) = 0;
  // Reads up to n bytes at the current position; 0 means the end.
  virtual FsSonuc<std::size_t> oku(char* p, std::size_t n) = 0;
  // Writes once; returns the bytes the system took (possibly fewer than n).
  virtual FsSonuc<std::size_t> yaz(const char* p, std::size_t n) = 0;
  virtual FsDurum kapat() = 0;
  // Copies the rest of this file, from its position to its end, to the
  // position of `hedef`. This default reads and writes through `tampon`; an
  // implementation may have the system copy without it. Fails at the first
  // failed read or write, and at a write that takes fewer bytes than it was given.
  virtual FsDurum kopyala(Dosya& hedef, std::span<char> tampon);
};

class DosyaSistemi {
 public:
  virtual ~DosyaSistemi() = default;
  // The whole folder or a failure; nothing partial.
  virtual FsSonuc<std::unique_ptr<Klasor>> klasorOku(std::string_view yol) = 0;
  // Status with links followed; a dangling link has none.
  virtual FsSonuc<Durum> durum(std::string_view yol) = 0;
  virtual FsSonuc<std::unique_ptr<Dosya>> ac(std::string_view yol, AcmaKipi kip) = 0;
  // With `degistir` an existing file target is replaced; without it an
  // existing target of any kind makes the rename fail with Var, atomically.
  virtual FsDurum yenidenAdlandir(std::string_view eski, std::string_view yeni, bool degistir) = 0;
  // Removes a file or a link itself; a read-only file has its attribute
  // cleared and is tried once more. Fails when it removed nothing.
  virtual FsDurum sil(std::string_view yol) = 0;
  // Removes a folder tree without following links, read-only entries included;
  // goes on past what resists and fails at the end. A vanished path is success.
  virtual FsDurum agacSil(std::string_view yol) = 0;
};

// The implementation of the platform this program was built for.
DosyaSistemi& sistem();

// A path that holds U+0000 names nothing: a C string would end there and name
// its prefix. Both implementations refuse it as a missing path.
inline bool sifirIcerir(std::string_view yol) { return yol.find('\0') != std::string_view::npos; }

}  // namespace dosya
