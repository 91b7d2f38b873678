// The platform layer against a real temporary folder, on both builds. The
// fixtures below reach the disk with the system's own calls, so every check
// looks at what is on disk and not only at what the layer reports.
#include "dosya_sistemi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sahte_dosya_sistemi.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace dosya {
namespace {

// Every fixture step goes through this, so a setup that fails on disk throws and ends the test at
// once, instead of letting later checks report on a tree that was never built.
void gerek(bool kosul, const std::string& ne) {
  if (!kosul) throw std::runtime_error("fixture failed: " + ne);
}

// ---------------------------------------------------------------------------
// Fixtures: the disk through the platform's own calls. Paths are the Windows
// paths the layer gets.
#ifdef _WIN32

bool wineMi() {
  // Wine's ntdll exports a function that Windows lacks, so finding it by name tells the two apart
  // without a version check.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Two passes: the first call with a null buffer returns the number of UTF-16 units needed, and the
// second fills a string of exactly that size. An empty input gives n = 0 and an empty result.
std::wstring genis(std::string_view s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Same two-pass sizing as genis, in the other direction. A character outside the BMP arrives as a
// surrogate pair and comes out as four UTF-8 bytes.
std::string dar(std::wstring_view w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// Fixture paths are long-path safe, so deep trees can be built.
std::wstring w(const std::string& yol) { return L"\\\\?\\" + genis(yol); }

// Makes one level only; the parent must already exist, or gerek throws.
void klasorYap(const std::string& yol) { gerek(CreateDirectoryW(w(yol).c_str(), nullptr), "mkdir " + yol); }

void dosyaYaz(const std::string& yol, std::string_view icerik) {
  // The share mode is 0, so no other handle may use the file while the fixture writes it.
  // CREATE_ALWAYS truncates a file that already exists.
  const HANDLE h = CreateFileW(w(yol).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  gerek(h != INVALID_HANDLE_VALUE, "create " + yol);
  DWORD yazilan = 0;
  const BOOL ok = WriteFile(h, icerik.data(), static_cast<DWORD>(icerik.size()), &yazilan, nullptr);
  CloseHandle(h);
  // The handle is closed before the check, so a short write does not leave the file held open for
  // the rest of the test.
  gerek(ok && yazilan == icerik.size(), "write " + yol);
}

std::optional<std::string> icerik(const std::string& yol) {
  // Reading and writing are shared, so the contents can be read while the layer itself still holds
  // the file open.
  const HANDLE h = CreateFileW(w(yol).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  // A missing or unopenable file gives nullopt rather than an empty string, so tests can tell
  // "gone" apart from "empty". The loop below stops on a read error or on a zero-byte read at the
  // end.
  std::string s;
  char tampon[4096];
  DWORD n = 0;
  while (ReadFile(h, tampon, sizeof tampon, &n, nullptr) && n > 0) s.append(tampon, n);
  CloseHandle(h);
  return s;
}

// Any attribute value other than INVALID_FILE_ATTRIBUTES counts as present, whether file or
// folder.
bool varMi(const std::string& yol) { return GetFileAttributesW(w(yol).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> adlar(const std::string& yol) {
  std::vector<std::string> sonuc;
  WIN32_FIND_DATAW g;
  // The "\*" pattern lists every entry of the folder; a folder that cannot be listed throws.
  const HANDLE h = FindFirstFileW((w(yol) + L"\\*").c_str(), &g);
  gerek(h != INVALID_HANDLE_VALUE, "list " + yol);
  do {
    const std::wstring_view ad = g.cFileName;
    // The "." and ".." entries are dropped so the lists can be compared with plain name vectors.
    if (ad != L"." && ad != L"..") sonuc.push_back(dar(ad));
  } while (FindNextFileW(h, &g));
  FindClose(h);
  // The API gives no order, so the names are sorted to match the sorted expectations in the tests.
  std::sort(sonuc.begin(), sonuc.end());
  return sonuc;
}

void zamanKoy(const std::string& yol, std::int64_t saniye, std::int32_t nano) {
  // FILETIME counts 100-nanosecond ticks, so seconds are scaled by 10000000, nanoseconds are
  // divided by 100, and the fixed offset moves the count to FILETIME's epoch. For {-1, 500000000}:
  // -10000000 + 5000000 = -5000000 ticks before the offset, which is half a second back.
  const std::int64_t t = saniye * 10000000 + nano / 100 + 116444736000000000;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(t));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(t) >> 32);
  // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder as well as a file.
  const HANDLE h = CreateFileW(w(yol).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  gerek(h != INVALID_HANDLE_VALUE, "open for time " + yol);
  // Only the last-write time is set; the creation and access times are left untouched (null).
  const BOOL ok = SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
  gerek(ok, "set time " + yol);
}

void saltOkunurYap(const std::string& yol) {
  const DWORD o = GetFileAttributesW(w(yol).c_str());
  // Adds the read-only bit to the attributes already there rather than replacing them.
  gerek(o != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(w(yol).c_str(), o | FILE_ATTRIBUTE_READONLY), "readonly " + yol);
  // For a folder the second check passes whether or not the bit stuck, so only files must show the
  // attribute afterwards.
  gerek((GetFileAttributesW(w(yol).c_str()) & FILE_ATTRIBUTE_READONLY) != 0 || (o & FILE_ATTRIBUTE_DIRECTORY) != 0,
        "readonly kept " + yol);
}

// Links need privilege on Windows and are not made at all under Wine, which
// would also delete or rename their targets: the callers skip there.
bool baglantiYap(const std::string& hedef, const std::string& yol, bool klasor) {
  // Returning false makes the Baglanti fixture skip, so no link is made under Wine.
  if (wineMi()) return false;
  // The unprivileged-create flag lets links be made without elevation where the system allows it;
  // the directory flag is needed for a link to a folder.
  const DWORD bayrak = (klasor ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // Success also requires the link to show up afterwards, so a call that reports success but
  // leaves nothing still reads as failure.
  return CreateSymbolicLinkW(w(yol).c_str(), w(hedef).c_str(), bayrak) != 0 && varMi(yol);
}

// Best-effort cleanup: failures are ignored so that a destructor never throws, and whatever cannot
// be removed stays behind.
void agaciTemizle(const std::wstring& yol) {
  WIN32_FIND_DATAW g;
  const HANDLE h = FindFirstFileW((yol + L"\\*").c_str(), &g);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view ad = g.cFileName;
      if (ad == L"." || ad == L"..") continue;
      const std::wstring alt = yol + L"\\" + g.cFileName;
      // Clearing the attributes first drops read-only, which would otherwise refuse DeleteFileW
      // and RemoveDirectoryW.
      SetFileAttributesW(alt.c_str(), FILE_ATTRIBUTE_NORMAL);
      const bool klasor = (g.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      // A folder that is a reparse point, such as a link, is removed as an entry and never
      // descended into, so the tree it points at is kept.
      if (klasor && (g.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        agaciTemizle(alt);
      } else if (klasor) {
        RemoveDirectoryW(alt.c_str());
      } else {
        DeleteFileW(alt.c_str());
      }
    } while (FindNextFileW(h, &g));
    FindClose(h);
  }
  // The folder itself goes last, after its contents, because RemoveDirectoryW only removes an
  // empty folder.
  RemoveDirectoryW(yol.c_str());
}

// Under Wine the Unix /tmp is Z:\tmp; on Windows the user's temporary folder.
std::string geciciTaban() {
  // Matches the POSIX build, where every temporary folder lives under /tmp, so Z: paths mean the
  // same place on both.
  if (wineMi()) return "Z:\\tmp";
  wchar_t tampon[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, tampon);
  // A return above MAX_PATH is the size that would have been needed, so it means the buffer was
  // too small; zero means the call failed.
  gerek(n > 0 && n <= MAX_PATH, "temp path");
  std::string s = dar(std::wstring_view(tampon, n));
  // GetTempPathW ends with a separator, and GeciciKlasor adds its own, so the trailing one is
  // dropped to avoid a doubled "\\".
  if (s.back() == '\\') s.pop_back();
  return s;
}

std::string geciciKlasorYap() {
  // The process id plus this counter keeps names apart when one test holds two temporary folders
  // at once, as the fault-injection test does with k and k2.
  static int sayac = 0;
  const std::string yol = geciciTaban() + "\\dosya_sistemi_test-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(++sayac);
  klasorYap(yol);
  return yol;
}

// The folder is removed through the long-path form, so the deep tree of AgacSil.DerinAgac can be
// cleaned too.
void geciciKlasorSil(const std::string& yol) { agaciTemizle(w(yol)); }

#else

// Always false off Windows, so the Wine-only branches below fall away.
bool wineMi() { return false; }

// Every fixture path is a Z: path, because the layer is handed Windows paths on both builds.
// Dropping "Z:" and flipping separators gives the Unix path, e.g. "Z:\tmp\a" becomes "/tmp/a".
std::string u(const std::string& yol) {
  gerek(yol.starts_with("Z:"), "a Z: path: " + yol);
  std::string s = yol.substr(2);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// 0755 so that, after a switch to another user, the folders stay searchable where the test allows
// it.
void klasorYap(const std::string& yol) { gerek(::mkdir(u(yol).c_str(), 0755) == 0, "mkdir " + yol); }

void dosyaYaz(const std::string& yol, std::string_view icerik) {
  // O_TRUNC makes a second write to the same name replace the contents rather than overlay them.
  const int fd = ::open(u(yol).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  gerek(fd >= 0, "create " + yol);
  const ssize_t n = ::write(fd, icerik.data(), icerik.size());
  ::close(fd);
  // A single write call is trusted to write all of it; a short count is treated as a fixture
  // failure.
  gerek(n == static_cast<ssize_t>(icerik.size()), "write " + yol);
}

std::optional<std::string> icerik(const std::string& yol) {
  // As on Windows, a file that cannot be opened reads as nullopt rather than as empty contents.
  const int fd = ::open(u(yol).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string s;
  char tampon[4096];
  // The loop ends on zero (end of file) or on a negative return (error), keeping what was read so
  // far.
  ssize_t n;
  while ((n = ::read(fd, tampon, sizeof tampon)) > 0) s.append(tampon, static_cast<std::size_t>(n));
  ::close(fd);
  return s;
}

// lstat does not follow links, so a dangling link still counts as present.
bool varMi(const std::string& yol) {
  struct stat st {};
  return ::lstat(u(yol).c_str(), &st) == 0;
}

std::vector<std::string> adlar(const std::string& yol) {
  std::vector<std::string> sonuc;
  DIR* d = ::opendir(u(yol).c_str());
  gerek(d != nullptr, "list " + yol);
  while (const dirent* g = ::readdir(d)) {
    const std::string_view ad = g->d_name;
    if (ad != "." && ad != "..") sonuc.emplace_back(ad);
  }
  ::closedir(d);
  // readdir gives no order, so the names are sorted like the Windows listing.
  std::sort(sonuc.begin(), sonuc.end());
  return sonuc;
}

void zamanKoy(const std::string& yol, std::int64_t saniye, std::int32_t nano) {
  // UTIME_OMIT leaves the access time as it is; the second entry sets the modification time with
  // nanosecond precision, negative seconds included.
  const struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(saniye), nano}};
  // AT_SYMLINK_NOFOLLOW sets the time of a link itself, not of its target.
  gerek(::utimensat(AT_FDCWD, u(yol).c_str(), ts, AT_SYMLINK_NOFOLLOW) == 0, "set time " + yol);
}

void saltOkunurYap(const std::string& yol) {
  struct stat st {};
  gerek(::lstat(u(yol).c_str(), &st) == 0, "stat " + yol);
  // Write bits are taken away from files and folders alike; for a folder 0555 still lets it be
  // listed and entered, but no entry can be added or removed in it.
  gerek(::chmod(u(yol).c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444) == 0, "chmod " + yol);
}

bool baglantiYap(const std::string& hedef, const std::string& yol, bool) {
  // The folder flag is unused here, because a POSIX link needs no kind.
  return ::symlink(u(hedef).c_str(), u(yol).c_str()) == 0;
}

std::string geciciKlasorYap() {
  // mkdtemp replaces the X's with unique characters and makes the folder with mode 0700.
  char sablon[] = "/tmp/dosya_sistemi_test.XXXXXX";
  gerek(::mkdtemp(sablon) != nullptr, "mkdtemp");
  // Turned into the Z: form the layer and the fixtures expect, e.g.
  // "/tmp/dosya_sistemi_test.AbC123" becomes "Z:\tmp\dosya_sistemi_test.AbC123".
  std::string s = std::string("Z:") + sablon;
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// rm copes with trees deeper than PATH_MAX; the modes are opened first for a
// run as an ordinary user. The name comes from mkdtemp, so it needs no quoting.
void geciciKlasorSil(const std::string& yol) {
  // The exit status is ignored; cleanup is best effort and the test result does not depend on it.
  const std::string komut = "chmod -R u+rwx '" + u(yol) + "' 2>/dev/null; rm -rf '" + u(yol) + "'";
  (void)std::system(komut.c_str());
}

#endif

// A fresh folder for one test, removed with everything in it at the end.
class GeciciKlasor {
 public:
  // The folder exists as soon as the object does; a creation failure throws through gerek and the
  // test ends there.
  GeciciKlasor() : yol_(geciciKlasorYap()) {}
  // The destructor removes the whole tree, so a test may leave anything behind.
  ~GeciciKlasor() { geciciKlasorSil(yol_); }
  // Not copyable, because two copies would each remove the same folder.
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;
  const std::string& yol() const { return yol_; }
  // Joins one name below the folder with a Windows separator, e.g. k / "a.txt" gives
  // "<folder>\a.txt".
  std::string operator/(std::string_view ad) const { return yol_ + "\\" + std::string(ad); }

 private:
  std::string yol_;
};

// Joins two parts with a Windows separator; used where the left side is already a full path rather
// than a GeciciKlasor.
std::string katil(const std::string& a, std::string_view b) { return a + "\\" + std::string(b); }

// Makes the folder `kok` and below it folders (names ending in '\\') and
// files, each file holding its own name.
void agacKur(const std::string& kok, std::initializer_list<std::string_view> girdiler) {
  // The root must be new; klasorYap fails if it exists.
  klasorYap(kok);
  for (std::string_view g : girdiler) {
    // A parent folder must come before its children in the list, because klasorYap makes a single
    // level; "b\\c\\" fails unless "b\\" came first.
    if (g.ends_with('\\')) {
      klasorYap(katil(kok, g.substr(0, g.size() - 1)));
    } else {
      // Each file holds its own relative name, so a later read can tell which file it is, e.g.
      // "tutulan\c.txt" contains exactly that text.
      dosyaYaz(katil(kok, g), g);
    }
  }
}

// The real platform layer, as opposed to SahteDosyaSistemi.
DosyaSistemi& fs() { return sistem(); }

// The index of the entry named `ad`, or the count when it is missing.
std::size_t bul(const Klasor& k, std::string_view ad) {
  // A linear scan over the entries; the first match wins.
  for (std::size_t i = 0; i < k.sayi(); ++i) {
    if (k.ad(i) == ad) return i;
  }
  // Returning the count lets callers use ASSERT_LT(i, sayi()) as the "found" check.
  return k.sayi();
}

// Sorted so the result compares with the sorted lists that adlar gives from disk.
std::vector<std::string> okunanAdlar(const Klasor& k) {
  std::vector<std::string> s;
  for (std::size_t i = 0; i < k.sayi(); ++i) s.emplace_back(k.ad(i));
  std::sort(s.begin(), s.end());
  return s;
}

// Reads sequentially until a zero-byte read or a failure; a failure simply ends the string early.
std::string okuHepsi(Dosya& d) {
  std::string s;
  char tampon[3];  // small, so that several reads are needed
  for (;;) {
    auto r = d.oku(tampon, sizeof tampon);
    // Zero means end of file; a failed read also stops the loop, and the caller's comparison then
    // shows the shortfall.
    if (!r.tamam() || r.deger == 0) break;
    s.append(tampon, r.deger);
  }
  return s;
}

// Loops because a write may take fewer bytes than offered, as SahteDosyaSistemi::kisaYaz forces.
std::string yazHepsi(Dosya& d, std::string_view s) {
  while (!s.empty()) {
    auto r = d.yaz(s.data(), s.size());
    // A zero-byte write is taken as failure too, or the loop would never end.
    if (!r.tamam() || r.deger == 0) return "write failed";
    s.remove_prefix(r.deger);
  }
  // The empty string means success, so EXPECT_EQ(..., "") prints the reason when it fails.
  return {};
}

// ---------------------------------------------------------------------------
// Folder read

TEST(KlasorOku, AdlarKlasorlerVeBoyutlar) {
  // Covers an empty file, a folder and a name whose letters need more than one UTF-16 unit each.
  GeciciKlasor k;
  dosyaYaz(k / "a.txt", "12345");
  dosyaYaz(k / "bos", "");
  klasorYap(k / "alt");
  dosyaYaz(katil(k / "alt", "ic.txt"), "icerde");
  const std::string unicode = "\xc3\xbc\xc3\xa7 \xf0\x9f\x98\x80.txt";  // "üç 😀.txt", a non-BMP letter too
  dosyaYaz(k / unicode, "xy");

  // Only the names and their statuses are read; the file inside "alt" must not appear, since the
  // read is not recursive.
  auto r = fs().klasorOku(k.yol());
  ASSERT_TRUE(r.tamam());
  Klasor& kl = *r.deger;
  EXPECT_EQ(okunanAdlar(kl), (std::vector<std::string>{"a.txt", "alt", "bos", unicode}));

  // For a folder the size is not compared, because the value is up to the file system.
  const struct {
    std::string ad;
    bool klasor;
    std::int64_t boyut;  // -1: the file system's own figure for a folder
  } beklenen[] = {{"a.txt", false, 5}, {"bos", false, 0}, {"alt", true, -1}, {unicode, false, 2}};
  for (const auto& b : beklenen) {
    SCOPED_TRACE(b.ad);
    // Entries are looked up by name, because the read gives no order.
    const std::size_t i = bul(kl, b.ad);
    ASSERT_LT(i, kl.sayi());
    auto d = kl.durum(i);
    ASSERT_TRUE(d.tamam());
    EXPECT_EQ(d.deger.klasor, b.klasor);
    // The size check runs only for files, where the expected size is zero or more.
    if (b.boyut >= 0) { EXPECT_EQ(d.deger.boyut, b.boyut); }
  }
}

TEST(KlasorOku, BosKlasorVeOkunamayanlar) {
  GeciciKlasor k;
  klasorYap(k / "bos");
  dosyaYaz(k / "dosya.txt", "x");

  // An empty folder reads successfully with no entries, not as a failure.
  auto bos = fs().klasorOku(k / "bos");
  ASSERT_TRUE(bos.tamam());
  EXPECT_EQ(bos.deger->sayi(), 0u);

  // Both a missing folder and a missing parent of it must report Yok.
  auto yok = fs().klasorOku(k / "yok");
  ASSERT_FALSE(yok.tamam());
  EXPECT_EQ(yok.hata->tur, FsHataTuru::Yok);
  // The missing-parent case checks that the layer maps that error to Yok as well.
  EXPECT_EQ(fs().klasorOku(katil(k / "yok", "alt")).hata->tur, FsHataTuru::Yok);
  // A file is no folder; the kind of failure differs between systems.
  EXPECT_FALSE(fs().klasorOku(k / "dosya.txt").tamam());
}

TEST(KlasorOku, DegisimZamaniAsagiYuvarlanir) {
  GeciciKlasor k;
  // The cases include negative seconds with a positive fraction, so the time must be stored as
  // whole seconds rounded down plus a non-negative nanosecond part.
  const struct {
    const char* ad;
    std::int64_t saniye;
    std::int32_t nano;
  } durumlar[] = {
      {"kesirli", 1, 900000000},         // 1970-01-01 00:00:01.9
      {"yarim-once", -1, 500000000},     // half a second before 1970
      {"1960", -315619200, 250000000},   // 1960-01-01 00:00:00.25
      {"tam", 1700000000, 0},
      {"sifir", 0, 0},
  };
  // Every file is written before its time is set, because writing would change the time again.
  for (const auto& d : durumlar) {
    dosyaYaz(k / d.ad, "z");
    // On Windows the time is set in 100-nanosecond steps; every fraction in the table is a
    // multiple of 100 ns, so it survives the trip exactly.
    zamanKoy(k / d.ad, d.saniye, d.nano);
  }
  auto r = fs().klasorOku(k.yol());
  ASSERT_TRUE(r.tamam());
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const std::size_t i = bul(*r.deger, d.ad);
    ASSERT_LT(i, r.deger->sayi());
    auto g = r.deger->durum(i);
    ASSERT_TRUE(g.tamam());
    // For "yarim-once" the layer must give -1 seconds and 500000000 nanoseconds, not 0 seconds and
    // -500000000.
    EXPECT_EQ(g.deger.degisim.saniye, d.saniye);
    EXPECT_EQ(g.deger.degisim.nano, d.nano);
    // The status of the path and of an open file tell the same time.
    auto y = fs().durum(k / d.ad);
    ASSERT_TRUE(y.tamam());
    EXPECT_EQ(y.deger.degisim.saniye, d.saniye);
    EXPECT_EQ(y.deger.degisim.nano, d.nano);
    // Only the seconds are compared for the open file; the nanoseconds are checked for the folder
    // read and for the path status above.
    auto f = fs().ac(k / d.ad, AcmaKipi::Oku);
    ASSERT_TRUE(f.tamam());
    auto fd = f.deger->durum();
    ASSERT_TRUE(fd.tamam());
    EXPECT_EQ(fd.deger.degisim.saniye, d.saniye);
  }
}

TEST(KlasorOku, GirdiDurumuTekBasinaBasarisizOlabilir) {
  GeciciKlasor k;
  // The folder is read while both files exist; one is then deleted before any status is asked for.
  dosyaYaz(k / "kalan", "1");
  dosyaYaz(k / "giden", "2");
  auto r = fs().klasorOku(k.yol());
  ASSERT_TRUE(r.tamam());
  ASSERT_EQ(r.deger->sayi(), 2u);
  // The deletion goes through the layer itself, and must succeed.
  ASSERT_TRUE(fs().sil(k / "giden") == std::nullopt);
  // The surviving entry still gives its status after its neighbour has gone.
  auto kalan = r.deger->durum(bul(*r.deger, "kalan"));
  ASSERT_TRUE(kalan.tamam());
  EXPECT_EQ(kalan.deger.boyut, 1);
#ifndef _WIN32
  // Windows hands each entry's status over with the read itself; here the
  // status is asked per entry, after the entry has gone.
  auto giden = r.deger->durum(bul(*r.deger, "giden"));
  // Off Windows each entry's status is fetched on demand, so it fails with Yok once the entry is
  // gone.
  ASSERT_FALSE(giden.tamam());
  EXPECT_EQ(giden.hata->tur, FsHataTuru::Yok);
#endif
}

// ---------------------------------------------------------------------------
// Status of a path

TEST(Durum, DosyaKlasorVeYokluk) {
  GeciciKlasor k;
  // Ten bytes, so the reported size can be checked exactly.
  dosyaYaz(k / "d.txt", "0123456789");
  auto d = fs().durum(k / "d.txt");
  ASSERT_TRUE(d.tamam());
  EXPECT_FALSE(d.deger.klasor);
  EXPECT_EQ(d.deger.boyut, 10);

  auto kl = fs().durum(k.yol());
  ASSERT_TRUE(kl.tamam());
  EXPECT_TRUE(kl.deger.klasor);

  // A missing name, a missing parent and a path through a file all report Yok rather than some
  // other kind of failure.
  for (const std::string& yok : {k / "yok", katil(k / "yok", "alt"), katil(k / "d.txt", "alt")}) {
    SCOPED_TRACE(yok);
    auto y = fs().durum(yok);
    ASSERT_FALSE(y.tamam());
    EXPECT_EQ(y.hata->tur, FsHataTuru::Yok);
  }
}

// ---------------------------------------------------------------------------
// Opening, reading and writing

TEST(Ac, KiplerDiskteDogruIzBirakir) {
  GeciciKlasor k;
  // A long old content, so truncation shows: without it "yeni" would be followed by the rest of
  // the old text.
  dosyaYaz(k / "uzun.txt", "eski ve uzun icerik");
  dosyaYaz(k / "ek.txt", "abc");
  klasorYap(k / "klasor");

  {  // create-truncate empties an existing file
    // OlusturYaz on an existing file must open it and cut it to zero length.
    auto f = fs().ac(k / "uzun.txt", AcmaKipi::OlusturYaz);
    ASSERT_TRUE(f.tamam());
    // The file's status right after opening shows zero, so the truncation happens at open and not
    // at the first write.
    EXPECT_EQ(f.deger->durum().deger.boyut, 0);
    EXPECT_EQ(yazHepsi(*f.deger, "yeni"), "");
    EXPECT_TRUE(f.deger->kapat() == std::nullopt);
    // Read back with the fixture after closing, from disk, not through the layer.
    EXPECT_EQ(icerik(k / "uzun.txt"), "yeni");
  }
  {  // append writes at the end, whatever came before
    // Ekle must position every write at the end of the existing data.
    auto f = fs().ac(k / "ek.txt", AcmaKipi::Ekle);
    ASSERT_TRUE(f.tamam());
    EXPECT_EQ(yazHepsi(*f.deger, "def"), "");
    EXPECT_TRUE(f.deger->kapat() == std::nullopt);
    EXPECT_EQ(icerik(k / "ek.txt"), "abcdef");
  }
  {  // append never creates
    // Ekle on a missing file fails with Yok and leaves nothing behind.
    auto f = fs().ac(k / "olmayan.txt", AcmaKipi::Ekle);
    ASSERT_FALSE(f.tamam());
    EXPECT_EQ(f.hata->tur, FsHataTuru::Yok);
    EXPECT_FALSE(varMi(k / "olmayan.txt"));
  }
  {  // create for reading and writing: what was written reads back
    // The read uses an explicit offset of 0, so it does not depend on where the sequential write
    // left the position.
    auto f = fs().ac(k / "okuyaz.txt", AcmaKipi::OlusturOkuYaz);
    ASSERT_TRUE(f.tamam());
    EXPECT_EQ(yazHepsi(*f.deger, "merhaba"), "");
    char tampon[16];
    // konumluOku reads from the given offset; the 16-byte buffer is larger than the 7 bytes
    // written, so a short read is expected here.
    auto r = f.deger->konumluOku(tampon, sizeof tampon, 0);
    ASSERT_TRUE(r.tamam());
    EXPECT_EQ(std::string(tampon, r.deger), "merhaba");
    EXPECT_TRUE(f.deger->kapat() == std::nullopt);
    EXPECT_EQ(icerik(k / "okuyaz.txt"), "merhaba");
  }
  {  // a folder opens for reading, and its status says what it is
    // A folder opens for reading like a file, and its status then reports a folder.
    auto f = fs().ac(k / "klasor", AcmaKipi::Oku);
    ASSERT_TRUE(f.tamam());
    auto d = f.deger->durum();
    ASSERT_TRUE(d.tamam());
    EXPECT_TRUE(d.deger.klasor);
  }
  // No mode creates the missing parent folder; each one fails with Yok.
  for (AcmaKipi kip : {AcmaKipi::Oku, AcmaKipi::OlusturYaz, AcmaKipi::OlusturOkuYaz, AcmaKipi::Ekle}) {
    SCOPED_TRACE(static_cast<int>(kip));
    // A missing folder is never created on the way.
    auto f = fs().ac(katil(k / "yok", "x.txt"), kip);
    ASSERT_FALSE(f.tamam());
    EXPECT_EQ(f.hata->tur, FsHataTuru::Yok);
    EXPECT_FALSE(varMi(k / "yok"));
  }
  // OlusturYaz on a folder fails, and the folder stays where it was.
  EXPECT_FALSE(fs().ac(k / "klasor", AcmaKipi::OlusturYaz).tamam());
  EXPECT_TRUE(varMi(k / "klasor"));
}

TEST(Ac, KonumluVeSiraliOkuma) {
  GeciciKlasor k;
  dosyaYaz(k / "on.txt", "0123456789");
  // One handle serves every case in the table, so positioned reads must not depend on each other.
  auto f = fs().ac(k / "on.txt", AcmaKipi::Oku);
  ASSERT_TRUE(f.tamam());
  // Reads ending past the end return what is there, e.g. offset 8 for 10 bytes gives "89"; offsets
  // at or past the end return zero bytes with success; a zero length returns nothing.
  const struct {
    std::int64_t ofset;
    std::size_t n;
    const char* beklenen;
  } durumlar[] = {{0, 4, "0123"}, {3, 4, "3456"}, {8, 10, "89"}, {9, 1, "9"}, {10, 4, ""}, {50, 4, ""}, {0, 0, ""}};
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ofset);
    char tampon[16];
    auto r = f.deger->konumluOku(tampon, d.n, d.ofset);
    ASSERT_TRUE(r.tamam());
    EXPECT_EQ(std::string(tampon, r.deger), d.beklenen);
  }
  // A negative offset fails even with a null buffer and zero length, so the check happens before
  // any read.
  EXPECT_FALSE(f.deger->konumluOku(nullptr, 0, -1).tamam());

  auto s = fs().ac(k / "on.txt", AcmaKipi::Oku);
  ASSERT_TRUE(s.tamam());
  // A fresh handle is read through okuHepsi's 3-byte buffer, which takes four reads for ten bytes.
  EXPECT_EQ(okuHepsi(*s.deger), "0123456789");
  EXPECT_TRUE(s.deger->kapat() == std::nullopt);
  // A second close on the same file must report no failure.
  EXPECT_TRUE(s.deger->kapat() == std::nullopt) << "a second close is harmless";
}

TEST(DosyaKopyala, KonumdanSonunaKadar) {
  GeciciKlasor k;
  // 20000 bytes does not divide by 4096, so the copy ends with a partial buffer.
  std::string veri(20000, '\0');  // several of the 4096-byte buffers below
  // The value of each byte depends on its position, so a block written in the wrong place or twice
  // would not match.
  for (std::size_t i = 0; i < veri.size(); ++i) veri[i] = static_cast<char>(i * 7 + i / 251);
  dosyaYaz(k / "k.bin", veri);
  SahteDosyaSistemi sahte;  // its files copy through the buffer, as every layer can
  // The same steps run against the real layer and the fault-injecting one, which copies through
  // the caller's buffer.
  for (DosyaSistemi* s : {&fs(), static_cast<DosyaSistemi*>(&sahte)}) {
    SCOPED_TRACE(s == &sahte ? "tampon" : "sistem");
    auto src = s->ac(k / "k.bin", AcmaKipi::Oku);
    auto dst = s->ac(k / "h.bin", AcmaKipi::OlusturOkuYaz);
    ASSERT_TRUE(src.tamam() && dst.tamam());
    char bas[10];
    // Ten bytes are read first, so kopyala must start from the source's current position, not from
    // its start.
    ASSERT_EQ(src.deger->oku(bas, sizeof bas).deger, sizeof bas);
    // The destination already holds two bytes, so the copy must go on after them; the expected
    // file is "on" followed by the source from byte 10.
    ASSERT_EQ(yazHepsi(*dst.deger, "on"), "");
    char tampon[4096];
    // The 4096-byte buffer is supplied by the caller and is the only memory the copy may use.
    EXPECT_TRUE(src.deger->kopyala(*dst.deger, tampon) == std::nullopt);
    ASSERT_TRUE(dst.deger->kapat() == std::nullopt);
    auto h = fs().ac(k / "h.bin", AcmaKipi::Oku);
    ASSERT_TRUE(h.tamam());
    // The check opens the result through the real layer, so the fake's output is checked on disk.
    EXPECT_TRUE(okuHepsi(*h.deger) == "on" + veri.substr(sizeof bas));
  }
}

// ---------------------------------------------------------------------------
// Rename

TEST(YenidenAdlandir, DegistirerekVeDegistirmeden) {
  // Each case gets its own temporary folder, made in the loop below, so the cases cannot affect
  // one another.
  const struct {
    const char* ad;
    bool hedefDosya;
    bool hedefKlasor;
    bool degistir;
    std::optional<FsHataTuru> beklenen;  // nothing: success; Diger: any failure
  } durumlar[] = {
      {"bos hedef, degistirmeden", false, false, false, std::nullopt},
      {"bos hedef, degistirerek", false, false, true, std::nullopt},
      {"dosya hedef, degistirerek", true, false, true, std::nullopt},
      {"dosya hedef, degistirmeden", true, false, false, FsHataTuru::Var},
      {"klasor hedef, degistirmeden", false, true, false, FsHataTuru::Var},
      {"klasor hedef, degistirerek", false, true, true, FsHataTuru::Diger},
  };
  // The cases run in a fresh folder each time, so a failed case leaves nothing for the next.
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    GeciciKlasor k;
    dosyaYaz(k / "kaynak", "yeni icerik");
    if (d.hedefDosya) dosyaYaz(k / "hedef", "eski");
    if (d.hedefKlasor) {
      klasorYap(k / "hedef");
      dosyaYaz(katil(k / "hedef", "ic"), "dokunulmaz");
    }
    // The last argument allows an existing target to be replaced.
    const FsDurum h = fs().yenidenAdlandir(k / "kaynak", k / "hedef", d.degistir);
    // On success the source is gone and the target holds the source's contents.
    if (!d.beklenen) {
      EXPECT_TRUE(h == std::nullopt);
      EXPECT_FALSE(varMi(k / "kaynak"));
      EXPECT_EQ(icerik(k / "hedef"), "yeni icerik");
      continue;
    }
    ASSERT_TRUE(h.has_value());
    // Replacing a folder with a file must fail, but the kind of failure is not fixed, so only the
    // Var cases are compared.
    if (*d.beklenen != FsHataTuru::Diger) { EXPECT_EQ(h->tur, *d.beklenen); }
    // On any failure the source stays as it was, and so does any old target.
    EXPECT_EQ(icerik(k / "kaynak"), "yeni icerik");
    if (d.hedefDosya) { EXPECT_EQ(icerik(k / "hedef"), "eski"); }
    if (d.hedefKlasor) { EXPECT_EQ(icerik(katil(k / "hedef", "ic")), "dokunulmaz"); }
  }
}

TEST(YenidenAdlandir, EksikKaynakVeEksikHedefKlasoru) {
  GeciciKlasor k;
  dosyaYaz(k / "var", "v");
  for (bool degistir : {false, true}) {
    SCOPED_TRACE(degistir);
    // A missing source reports Yok whether or not replacing was allowed.
    const FsDurum a = fs().yenidenAdlandir(k / "yok", k / "hedef", degistir);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->tur, FsHataTuru::Yok);
    // A target whose folder is missing also reports Yok, and the source is left in place.
    const FsDurum b = fs().yenidenAdlandir(k / "var", katil(k / "yok", "hedef"), degistir);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->tur, FsHataTuru::Yok);
    // The existing file keeps its contents after both failed renames.
    EXPECT_EQ(icerik(k / "var"), "v");
  }
}

// ---------------------------------------------------------------------------
// Removal of one entry

TEST(Sil, DosyaSaltOkunurDosyaVeKlasor) {
  GeciciKlasor k;
  dosyaYaz(k / "dosya", "1");
  dosyaYaz(k / "salt-okunur", "2");
  // The layer's sil must remove a read-only file as well.
  saltOkunurYap(k / "salt-okunur");
  klasorYap(k / "klasor");

  EXPECT_TRUE(fs().sil(k / "dosya") == std::nullopt);
  EXPECT_FALSE(varMi(k / "dosya"));
  EXPECT_TRUE(fs().sil(k / "salt-okunur") == std::nullopt);
  EXPECT_FALSE(varMi(k / "salt-okunur"));

  // Removing the same name again is a failure with Yok, not a silent success.
  const FsDurum yok = fs().sil(k / "dosya");
  ASSERT_TRUE(yok.has_value()) << "nothing removed is a failure";
  EXPECT_EQ(yok->tur, FsHataTuru::Yok);

  // sil removes only files; a folder is refused with Klasor and stays.
  const FsDurum klasor = fs().sil(k / "klasor");
  ASSERT_TRUE(klasor.has_value());
  EXPECT_EQ(klasor->tur, FsHataTuru::Klasor);
  EXPECT_TRUE(varMi(k / "klasor"));
}

// ---------------------------------------------------------------------------
// Tree removal

TEST(AgacSil, IcIceAgacSaltOkunurGirdilerle) {
  GeciciKlasor k;
  const std::string agac = k / "agac";
  // Both "b\\salt.txt" and the folder "kilitli" with a read-only file inside must go.
  agacKur(agac, {"a.txt", "b\\", "b\\c\\", "b\\c\\d.txt", "b\\salt.txt", "bos\\", "kilitli\\", "kilitli\\e.txt"});
  saltOkunurYap(katil(agac, "b\\salt.txt"));
  saltOkunurYap(katil(agac, "kilitli\\e.txt"));
  // The folder is made read-only only after its file exists, because on POSIX a folder with mode
  // 0555 takes no new entries.
  saltOkunurYap(katil(agac, "kilitli"));
  dosyaYaz(k / "komsu.txt", "kalir");

  // The tree removal must open up read-only entries itself and report success.
  EXPECT_TRUE(fs().agacSil(agac) == std::nullopt);
  EXPECT_FALSE(varMi(agac));
  // Only the neighbouring file remains beside the removed tree.
  EXPECT_EQ(adlar(k.yol()), std::vector<std::string>{"komsu.txt"});
}

TEST(AgacSil, YokOlanBasariDosyaTekGirdi) {
  GeciciKlasor k;
  // A missing tree, or a tree whose parent is missing, counts as already removed: success.
  EXPECT_TRUE(fs().agacSil(k / "yok") == std::nullopt);
  EXPECT_TRUE(fs().agacSil(katil(k / "yok", "alt")) == std::nullopt);
  dosyaYaz(k / "tek.txt", "t");
  // On a file, agacSil removes that single entry.
  EXPECT_TRUE(fs().agacSil(k / "tek.txt") == std::nullopt);
  EXPECT_FALSE(varMi(k / "tek.txt"));
}

// Deep enough that the bottom's path passes PATH_MAX natively and MAX_PATH on
// Windows. Deeper is no better test and costs seconds: removing a folder can
// take milliseconds on a disk that discards freed blocks at once. Wine walks
// every path on the Unix side, where PATH_MAX still holds and each level costs
// more than the one above it, so there the tree only passes MAX_PATH.
constexpr char seviye[] = "ab";
// Under Wine 300 levels of "ab\" already pass MAX_PATH; elsewhere 2000 levels pass both limits.
int derinlik() { return wineMi() ? 300 : 2000; }
// sizeof seviye is 3, the two letters plus the terminating zero, which stands in for the
// separator: 300 * 3 = 900 > 260 and 2000 * 3 = 6000 > 4096.
static_assert(300 * sizeof seviye > 260 && 2000 * sizeof seviye > 4096, "each level adds its name and a separator");

#ifdef _WIN32

void derinAgacYap(const std::string& kok) {
  // The long-path prefix lets CreateDirectoryW go past MAX_PATH, one level at a time.
  std::wstring yol = w(kok);
  gerek(CreateDirectoryW(yol.c_str(), nullptr), "mkdir deep root");
  for (int i = 0; i < derinlik(); ++i) {
    yol += L"\\" + genis(seviye);
    gerek(CreateDirectoryW(yol.c_str(), nullptr), "mkdir deep level");
  }
  // substr(4) drops the four characters of the "\\?\" prefix, because dosyaYaz adds it again
  // through w().
  dosyaYaz(dar(yol.substr(4)) + "\\dip.txt", "dip");
}

// Nothing to bound: the Windows tree removal holds one search handle at a time.
struct TutamakSiniri {};
#else

void derinAgacYap(const std::string& kok) {
  klasorYap(kok);
  // Each level is made relative to a descriptor, so no single path given to the system grows long.
  int fd = ::open(u(kok).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  gerek(fd >= 0, "open deep root");
  // Only one folder descriptor is open at any time: the new level is opened before the old one is
  // closed.
  for (int i = 0; i < derinlik(); ++i) {
    gerek(::mkdirat(fd, seviye, 0755) == 0, "mkdirat");
    // The failure check comes after fd is replaced, so a failed openat leaves fd at -1 and gerek
    // throws.
    const int alt = ::openat(fd, seviye, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = alt;
    gerek(fd >= 0, "openat");
  }
  const int dip = ::openat(fd, "dip.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  gerek(dip >= 0, "create bottom file");
  ::close(dip);
  ::close(fd);
}

// Few descriptors while the tree is removed: one per level would run out.
class TutamakSiniri {
 public:
  // Only the soft limit is lowered; the hard limit stays, so the destructor can raise it back.
  TutamakSiniri() {
    gerek(::getrlimit(RLIMIT_NOFILE, &eski_) == 0, "getrlimit");
    struct rlimit yeni = eski_;
    // 32 descriptors is far below the 2000 levels of the deep tree, so a removal that kept one
    // open per level would fail.
    yeni.rlim_cur = 32;
    gerek(::setrlimit(RLIMIT_NOFILE, &yeni) == 0, "setrlimit");
  }
  // The old limits are restored whatever the test did, so later tests run as before.
  ~TutamakSiniri() { ::setrlimit(RLIMIT_NOFILE, &eski_); }
  TutamakSiniri(const TutamakSiniri&) = delete;
  TutamakSiniri& operator=(const TutamakSiniri&) = delete;

 private:
  struct rlimit eski_ {};
};
#endif

TEST(AgacSil, DerinAgac) {
  GeciciKlasor k;
  derinAgacYap(k / "derin");
  // Declared outside the block so the result survives the end of the descriptor limit.
  FsDurum h;
  {
    // The limit covers the removal call only, not the tree's building or the temporary folder's
    // own cleanup.
    [[maybe_unused]] TutamakSiniri sinir;
    h = fs().agacSil(k / "derin");
  }
  EXPECT_TRUE(h == std::nullopt);
  EXPECT_FALSE(varMi(k / "derin"));
}

TEST(AgacSil, GenisKlasor) {
  GeciciKlasor k;
  const std::string agac = k / "genis";
  klasorYap(agac);
  // 1000 empty files and 50 folders each with one file make a folder wider than one listing buffer
  // is likely to hold.
  for (int i = 0; i < 1000; ++i) dosyaYaz(katil(agac, "f" + std::to_string(i)), "");
  for (int i = 0; i < 50; ++i) {
    klasorYap(katil(agac, "k" + std::to_string(i)));
    dosyaYaz(katil(agac, "k" + std::to_string(i) + "\\ic"), "i");
  }
  // The whole wide tree goes in one call with success.
  EXPECT_TRUE(fs().agacSil(agac) == std::nullopt);
  EXPECT_FALSE(varMi(agac));
}

// One entry resists; the rest goes and the failure is reported at the end.
#ifdef _WIN32
TEST(AgacSil, AcikTutulanDosyaKalirGerisiGider) {
  GeciciKlasor k;
  const std::string agac = k / "agac";
  // Entries sort before and after "tutulan", so the removal must go on past the held file rather
  // than stop at it.
  agacKur(agac, {"a.txt", "alt\\", "alt\\b.txt", "tutulan\\", "tutulan\\c.txt", "z.txt"});
  dosyaYaz(k / "baska.txt", "baska");

  // Held the way every open of the layer is: reading and writing shared,
  // deletion not.
  const HANDLE h = CreateFileW(w(katil(agac, "tutulan\\c.txt")).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // The raw handle stays open until near the end of the test and blocks deletion and renaming of
  // c.txt.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  // Removing the held file reports Paylasim, the sharing failure.
  const FsDurum tek = fs().sil(katil(agac, "tutulan\\c.txt"));
  ASSERT_TRUE(tek.has_value());
  EXPECT_EQ(tek->tur, FsHataTuru::Paylasim);
  // Replacing the held file by renaming another onto it also fails, and baska.txt keeps its
  // contents.
  const FsDurum uzerine = fs().yenidenAdlandir(k / "baska.txt", katil(agac, "tutulan\\c.txt"), true);
  EXPECT_TRUE(uzerine.has_value());
  // Moving the held file away fails too.
  EXPECT_TRUE(fs().yenidenAdlandir(katil(agac, "tutulan\\c.txt"), k / "tasindi.txt", false).has_value());

  // The tree removal reports failure, yet everything except the held file and its folder is gone.
  EXPECT_TRUE(fs().agacSil(agac).has_value());
  EXPECT_EQ(adlar(agac), std::vector<std::string>{"tutulan"});
  EXPECT_EQ(adlar(katil(agac, "tutulan")), std::vector<std::string>{"c.txt"});
  // agacKur filled c.txt with its own name, so this shows the file is untouched.
  EXPECT_EQ(icerik(katil(agac, "tutulan\\c.txt")), "tutulan\\c.txt");
  EXPECT_EQ(icerik(k / "baska.txt"), "baska");

  CloseHandle(h);
  // Once the handle is closed, a second removal takes what is left and succeeds.
  EXPECT_TRUE(fs().agacSil(agac) == std::nullopt);
  EXPECT_FALSE(varMi(agac));
}

// While the layer holds a file open, others may read and write it, but it can
// be neither deleted nor renamed.
TEST(Paylasim, KatmaninAcikDosyasiSilinmezTasinmaz) {
  GeciciKlasor k;
  for (AcmaKipi kip : {AcmaKipi::Oku, AcmaKipi::OlusturYaz, AcmaKipi::OlusturOkuYaz, AcmaKipi::Ekle}) {
    SCOPED_TRACE(static_cast<int>(kip));
    const std::string yol = k / "acik.txt";
    dosyaYaz(yol, "icerik");
    // The file is recreated on each pass by dosyaYaz, and removed at the end of it through the
    // layer.
    auto f = fs().ac(yol, kip);
    ASSERT_TRUE(f.tamam());
    // Other handles may still open the file for reading or for writing while the layer holds it.
    for (DWORD erisim : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
      const HANDLE baska = CreateFileW(w(yol).c_str(), erisim, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
      EXPECT_NE(baska, INVALID_HANDLE_VALUE) << "access " << erisim;
      CloseHandle(baska);
    }
    // Deletion and renaming by others must fail while the layer's handle is open.
    EXPECT_FALSE(DeleteFileW(w(yol).c_str()));
    EXPECT_FALSE(MoveFileExW(w(yol).c_str(), w(k / "tasindi.txt").c_str(), 0));
    EXPECT_TRUE(varMi(yol));
    EXPECT_FALSE(varMi(k / "tasindi.txt"));
    EXPECT_TRUE(f.deger->kapat() == std::nullopt);
    // After the layer closes the file, its own sil removes it.
    EXPECT_TRUE(fs().sil(yol) == std::nullopt);
  }
}
#else
// As another user, in a child process: a folder of root's cannot be emptied,
// while read-only and closed folders of the user's own are opened up and go,
// and an empty one of root's goes without being opened.
TEST(AgacSil, KaldirilamayanKalirGerisiGider) {
  // Switching user needs root; without it the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Any uid other than root's would do; the child runs as this one.
  constexpr uid_t kullanici = 65534;
  GeciciKlasor k;
  const std::string agac = k / "agac";
  // kapali-bos stays root's: unreadable to the user, yet empty.
  agacKur(agac, {"a.txt", "kilitli\\", "kilitli\\x.txt", "acik\\", "acik\\y.txt", "kapali\\", "kapali\\ic\\",
                 "kapali\\ic\\w.txt", "z.txt", "kapali-bos\\"});
  // Every entry except "kilitli", its file and "kapali-bos" goes to the other user; those three
  // stay root's.
  for (const char* ad : {"", "\\a.txt", "\\acik", "\\acik\\y.txt", "\\kapali", "\\kapali\\ic", "\\kapali\\ic\\w.txt",
                         "\\z.txt"}) {
    gerek(::lchown(u(agac + ad).c_str(), kullanici, kullanici) == 0, "chown");
  }
  // mkdtemp makes the base 0700, which would keep the other user out of it entirely.
  gerek(::chmod(u(k.yol()).c_str(), 0755) == 0, "chmod base");
  // "acik" is the user's own but read-only, so the layer must open it up before removing its file.
  gerek(::chmod(u(katil(agac, "acik")).c_str(), 0555) == 0, "chmod acik");
  // "kapali" and its child are the user's own with mode 0, so the layer must restore access to
  // list and empty them.
  gerek(::chmod(u(katil(agac, "kapali\\ic")).c_str(), 0) == 0, "chmod ic");
  gerek(::chmod(u(katil(agac, "kapali")).c_str(), 0) == 0, "chmod kapali");
  // "kapali-bos" is root's and unreadable, yet empty, so it can be removed from its writable
  // parent without being opened.
  gerek(::chmod(u(katil(agac, "kapali-bos")).c_str(), 0) == 0, "chmod kapali-bos");

  // A child process makes the user switch, so the test process keeps root.
  const pid_t p = ::fork();
  ASSERT_GE(p, 0);
  if (p == 0) {
    // Exit code 3 marks a failed switch, apart from the removal's own results.
    if (::setgid(kullanici) != 0 || ::setuid(kullanici) != 0) ::_exit(3);
    // Code 0 means success, 1 a refusal of kind Erisim or Var, 2 any other failure.
    const FsDurum h = fs().agacSil(agac);
    ::_exit(!h ? 0 : h->tur == FsHataTuru::Erisim || h->tur == FsHataTuru::Var ? 1 : 2);
  }
  // The parent waits for the child and reads its exit code.
  int durum = 0;
  ASSERT_EQ(::waitpid(p, &durum, 0), p);
  ASSERT_TRUE(WIFEXITED(durum));
  ASSERT_NE(WEXITSTATUS(durum), 3) << "could not become another user";
  // The removal must fail, because root's non-empty "kilitli" cannot be emptied by the user.
  EXPECT_EQ(WEXITSTATUS(durum), 1) << "the removal must fail, with a refusal";
  // Only the folder that could not be emptied is left, with its file.
  EXPECT_EQ(adlar(agac), std::vector<std::string>{"kilitli"});
  EXPECT_EQ(adlar(katil(agac, "kilitli")), std::vector<std::string>{"x.txt"});
}
#endif

// ---------------------------------------------------------------------------
// Links: never followed by a read of a folder or a removal, followed by status.

class Baglanti : public ::testing::Test {
 protected:
  // Three links are made: to a folder, to a file, and to a name that does not exist, so the last
  // one dangles.
  void SetUp() override {
    if (wineMi()) GTEST_SKIP() << "Wine makes no links and removes link targets";
    klasorYap(k_ / "hedef");
    dosyaYaz(katil(k_ / "hedef", "ic.txt"), "korunur");
    dosyaYaz(k_ / "hedef.txt", std::string(1000, 'h'));
    // The target gets a distinct size and time, so a status that followed the link would show 1000
    // bytes and 1000000000 seconds.
    zamanKoy(k_ / "hedef.txt", 1000000000, 0);
    klasorYap(k_ / "agac");
    // If any link cannot be made, for want of privilege for instance, the whole fixture skips.
    if (!baglantiYap(k_ / "hedef", katil(k_ / "agac", "klasor-bag"), true) ||
        !baglantiYap(k_ / "hedef.txt", katil(k_ / "agac", "dosya-bag"), false) ||
        !baglantiYap(k_ / "olmayan", katil(k_ / "agac", "kopuk-bag"), false)) {
      GTEST_SKIP() << "links cannot be made here";
    }
  }
  // Checks that nothing a link points at was deleted or changed.
  void hedeflerYerinde() {
    EXPECT_EQ(icerik(katil(k_ / "hedef", "ic.txt")), "korunur");
    EXPECT_EQ(icerik(k_ / "hedef.txt"), std::string(1000, 'h'));
  }
  GeciciKlasor k_;
};

TEST_F(Baglanti, KlasorOkumaBaglantininKendisiniVerir) {
  // Reading the folder must describe each link itself, not its target.
  auto r = fs().klasorOku(k_ / "agac");
  ASSERT_TRUE(r.tamam());
  for (const char* ad : {"klasor-bag", "dosya-bag"}) {
    SCOPED_TRACE(ad);
    const std::size_t i = bul(*r.deger, ad);
    ASSERT_LT(i, r.deger->sayi());
    auto d = r.deger->durum(i);
    ASSERT_TRUE(d.tamam());
    EXPECT_FALSE(d.deger.klasor);
    // A status that followed the link would show the target's 1000 bytes and its set time.
    EXPECT_NE(d.deger.boyut, 1000);
    EXPECT_NE(d.deger.degisim.saniye, 1000000000);
  }
}

TEST_F(Baglanti, DurumBaglantiyiIzler) {
  // A path status follows links, so the folder link reports a folder and the file link reports the
  // target's size and time.
  auto kl = fs().durum(katil(k_ / "agac", "klasor-bag"));
  ASSERT_TRUE(kl.tamam());
  EXPECT_TRUE(kl.deger.klasor);
  auto d = fs().durum(katil(k_ / "agac", "dosya-bag"));
  ASSERT_TRUE(d.tamam());
  EXPECT_EQ(d.deger.boyut, 1000);
  EXPECT_EQ(d.deger.degisim.saniye, 1000000000);
  // A dangling link has nothing to follow, so its status fails.
  EXPECT_FALSE(fs().durum(katil(k_ / "agac", "kopuk-bag")).tamam());
}

TEST_F(Baglanti, SilBaglantiyiKaldirirHedefKalir) {
  // Each link, dangling one included, is removed as itself.
  for (const char* ad : {"klasor-bag", "dosya-bag", "kopuk-bag"}) {
    SCOPED_TRACE(ad);
    EXPECT_TRUE(fs().sil(katil(k_ / "agac", ad)) == std::nullopt);
    EXPECT_FALSE(varMi(katil(k_ / "agac", ad)));
  }
  // Removing the links leaves both targets and the file inside the folder target intact.
  hedeflerYerinde();
}

TEST_F(Baglanti, AgacSilBaglantilariIzlemez) {
  // A link one level down checks that the tree removal does not follow links below the top either.
  klasorYap(katil(k_ / "agac", "alt"));
  // The link inside "alt" points at the same folder target as the fixture's own link.
  ASSERT_TRUE(baglantiYap(k_ / "hedef", katil(k_ / "agac", "alt\\derindeki-bag"), true));
  EXPECT_TRUE(fs().agacSil(k_ / "agac") == std::nullopt);
  EXPECT_FALSE(varMi(k_ / "agac"));
  hedeflerYerinde();
}

TEST_F(Baglanti, AgacSilBaglantininKendisinde) {
  const std::string bag = k_ / "kok-bag";
  // Here the path given to agacSil is itself a link to a folder.
  ASSERT_TRUE(baglantiYap(k_ / "hedef", bag, true));
  EXPECT_TRUE(fs().agacSil(bag) == std::nullopt);
  EXPECT_FALSE(varMi(bag));
  hedeflerYerinde();
}

// ---------------------------------------------------------------------------
// Volumes and path forms

TEST(Hacim, SurucununHerYazilisi) {
  GeciciKlasor k;
  dosyaYaz(k / "x.txt", "xyz");
  // The drive letter of the temporary folder; on the POSIX build it is always Z.
  const std::string harf(1, k.yol()[0]);
  // Setting bit 0x20 turns an ASCII capital into its lower case, e.g. 'Z' into 'z'.
  const std::string kucuk(1, static_cast<char>(k.yol()[0] | 0x20));
  // The rest of the path after "X:", starting with its separator.
  const std::string kalan = k.yol().substr(2);
  // Every spelling of the same drive must reach the same files: plain, lower case, and the three
  // prefixed forms.
  for (const std::string& hacim : {harf + ":", kucuk + ":", "\\\\?\\" + harf + ":", "\\\\.\\" + harf + ":",
                                   "\\??\\" + harf + ":", "\\\\?\\" + kucuk + ":"}) {
    SCOPED_TRACE(hacim);
    auto d = fs().durum(hacim + kalan + "\\x.txt");
    ASSERT_TRUE(d.tamam());
    EXPECT_EQ(d.deger.boyut, 3);
    auto r = fs().klasorOku(hacim + kalan);
    ASSERT_TRUE(r.tamam());
    EXPECT_EQ(okunanAdlar(*r.deger), std::vector<std::string>{"x.txt"});
    // The drive's root itself must be readable and must not be empty.
    auto kok = fs().klasorOku(hacim + "\\");
    ASSERT_TRUE(kok.tamam());
    EXPECT_GT(kok.deger->sayi(), 0u);
  }
}

// Volumes that do not exist here.
std::vector<std::string> olmayanHacimler() {
#ifdef _WIN32
  // GetLogicalDrives gives a bitmask of drives in use, bit 0 for A, so 'Q' is bit 16.
  const DWORD surucu = GetLogicalDrives();
  for (char h = 'Q'; h <= 'Y'; ++h) {
    // The first free letter from Q to Y gives one path below its root and the root itself.
    if ((surucu & (1u << (h - 'A'))) == 0) return {std::string(1, h) + ":\\x", std::string(1, h) + ":\\"};
  }
  return {};
#else
  // The POSIX build maps only Z:, so every other drive, server share and device form must name
  // nothing.
  return {"C:\\tmp", "c:\\", "Q:\\x", "\\\\?\\C:\\tmp", "\\\\.\\Y:\\", "\\\\srv\\pay\\x", "\\\\srv\\pay",
          "\\\\?\\UNC\\srv\\pay\\x", "\\\\.\\UNC\\srv\\pay\\x", "\\\\.\\COM1", "\\\\?\\Z:x"};
#endif
}

TEST(Hacim, BaskaHacimYok) {
  // With every letter from Q to Y taken on Windows, there is nothing to try.
  const auto hacimler = olmayanHacimler();
  if (hacimler.empty()) GTEST_SKIP() << "every drive letter is taken";
  GeciciKlasor k;
  dosyaYaz(k / "var.txt", "v");
  for (const std::string& yol : hacimler) {
    SCOPED_TRACE(yol);
    // value_or(FsHata{}) makes a success read as a default FsHata, so the comparison fails instead
    // of dereferencing an empty result.
    EXPECT_EQ(fs().durum(yol).hata.value_or(FsHata{}).tur, FsHataTuru::Yok);
    EXPECT_FALSE(fs().klasorOku(yol).tamam());
    EXPECT_FALSE(fs().ac(katil(yol, "y.txt"), AcmaKipi::OlusturYaz).tamam());
    EXPECT_EQ(fs().sil(yol).value_or(FsHata{}).tur, FsHataTuru::Yok);
    // agacSil on a path that does not exist succeeds, as it does on the local drive.
    EXPECT_TRUE(fs().agacSil(katil(yol, "alt")) == std::nullopt) << "a path that is not there is gone";
    // Renaming onto another volume must fail, and the source file stays where it was.
    EXPECT_TRUE(fs().yenidenAdlandir(k / "var.txt", katil(yol, "var.txt"), false).has_value());
  }
  EXPECT_EQ(icerik(k / "var.txt"), "v");
}

TEST(Hacim, SifirIcerenYolHicbirYeriGostermez) {
  GeciciKlasor k;
  dosyaYaz(k / "dosya", "d");
  klasorYap(k / "klasor");
  // A one-character string holding the zero byte, added inside or at the end of paths.
  const std::string sifir(1, '\0');
  // True only for a failure of kind Yok; success is false.
  const auto yok = [](const FsDurum& h) { return h.has_value() && h->tur == FsHataTuru::Yok; };

  // A C string would stop at the zero and find the prefix, which exists.
  EXPECT_EQ(fs().durum(k / "dosya" + sifir).hata.value_or(FsHata{}).tur, FsHataTuru::Yok);
  // The zero can also sit in the middle of a path, followed by more characters.
  EXPECT_EQ(fs().klasorOku(k / "klasor" + sifir + "x").hata.value_or(FsHata{}).tur, FsHataTuru::Yok);
  EXPECT_EQ(fs().ac(k / "dosya" + sifir, AcmaKipi::Oku).hata.value_or(FsHata{}).tur, FsHataTuru::Yok);
  // Creation must not make "yeni", the part before the zero.
  EXPECT_EQ(fs().ac(k / "yeni" + sifir + "x", AcmaKipi::OlusturYaz).hata.value_or(FsHata{}).tur, FsHataTuru::Yok);
  EXPECT_FALSE(varMi(k / "yeni"));
  EXPECT_TRUE(yok(fs().sil(k / "dosya" + sifir)));
  EXPECT_TRUE(yok(fs().agacSil(k / "klasor" + sifir)));
  // A zero in either the target or the source of a rename reports Yok, and no file moves.
  EXPECT_TRUE(yok(fs().yenidenAdlandir(k / "dosya", k / "tasindi" + sifir, true)));
  EXPECT_TRUE(yok(fs().yenidenAdlandir(k / "dosya" + sifir, k / "tasindi", true)));
  EXPECT_EQ(icerik(k / "dosya"), "d");
  EXPECT_TRUE(varMi(k / "klasor"));
  EXPECT_FALSE(varMi(k / "tasindi"));
}

// ---------------------------------------------------------------------------
// The fault-injecting double

bool ayni(const std::optional<FsHata>& h, const FsHata& beklenen) {
  // Equal only when there is a failure and both its kind and its code match the expected one.
  return h && h->tur == beklenen.tur && h->kod == beklenen.kod;
}

TEST(SahteDosyaSistemi, HerIslemBozulabilirVeGercekCagriYapilmaz) {
  // A kind and code chosen so that a real failure cannot be mistaken for the injected one.
  const FsHata enjekte{FsHataTuru::Paylasim, 4242};
  // One row per operation: the call to make, the path suffix the injection is tied to, and the
  // disk check afterwards.
  struct Satir {
    FsIslem islem;
    const char* son;  // the path suffix the injection is bound to
    std::function<std::optional<FsHata>(SahteDosyaSistemi&, const GeciciKlasor&)> cagri;
    std::function<void(const GeciciKlasor&)> diskDegismedi;
  };
  // The check used by rows whose injected failure must leave a.txt as it was.
  const auto dosyaAynen = [](const GeciciKlasor& k) { EXPECT_EQ(icerik(k / "a.txt"), "abc"); };
  // Rows for Yeniden appear twice, tied once to the source and once to the target, so both paths
  // are matched against the injection.
  const std::vector<Satir> satirlar = {
      {FsIslem::KlasorOku, "k", [](SahteDosyaSistemi& s, const GeciciKlasor& k) { return s.klasorOku(k / "k").hata; },
       dosyaAynen},
      {FsIslem::GirdiDurumu, "k\\b.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) -> std::optional<FsHata> {
         auto r = s.klasorOku(k / "k");
         // A failing setup returns no failure, so the row then shows as a mismatch instead of
         // passing by chance.
         if (!r.tamam() || r.deger->sayi() != 1) return std::nullopt;
         return r.deger->durum(0).hata;
       },
       dosyaAynen},
      {FsIslem::Durum, "a.txt", [](SahteDosyaSistemi& s, const GeciciKlasor& k) { return s.durum(k / "a.txt").hata; },
       dosyaAynen},
      {FsIslem::Ac, "yeni.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) { return s.ac(k / "yeni.txt", AcmaKipi::OlusturYaz).hata; },
       [](const GeciciKlasor& k) { EXPECT_FALSE(varMi(k / "yeni.txt")); }},
      {FsIslem::Yeniden, "a.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) { return s.yenidenAdlandir(k / "a.txt", k / "c.txt", true); },
       [](const GeciciKlasor& k) {
         EXPECT_EQ(icerik(k / "a.txt"), "abc");
         EXPECT_FALSE(varMi(k / "c.txt"));
       }},
      {FsIslem::Yeniden, "c.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) { return s.yenidenAdlandir(k / "a.txt", k / "c.txt", true); },
       [](const GeciciKlasor& k) { EXPECT_FALSE(varMi(k / "c.txt")); }},
      {FsIslem::Sil, "a.txt", [](SahteDosyaSistemi& s, const GeciciKlasor& k) { return s.sil(k / "a.txt"); },
       dosyaAynen},
      {FsIslem::AgacSil, "k", [](SahteDosyaSistemi& s, const GeciciKlasor& k) { return s.agacSil(k / "k"); },
       [](const GeciciKlasor& k) { EXPECT_EQ(icerik(katil(k / "k", "b.txt")), "b"); }},
      {FsIslem::DosyaDurum, "a.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) -> std::optional<FsHata> {
         auto f = s.ac(k / "a.txt", AcmaKipi::Oku);
         // Opening must pass, because the injection is tied to the file status only, not to
         // opening.
         if (!f.tamam()) return std::nullopt;
         return f.deger->durum().hata;
       },
       dosyaAynen},
      {FsIslem::DosyaKonumluOku, "a.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) -> std::optional<FsHata> {
         auto f = s.ac(k / "a.txt", AcmaKipi::Oku);
         char t[4];
         if (!f.tamam()) return std::nullopt;
         return f.deger->konumluOku(t, sizeof t, 0).hata;
       },
       dosyaAynen},
      {FsIslem::DosyaOku, "a.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) -> std::optional<FsHata> {
         auto f = s.ac(k / "a.txt", AcmaKipi::Oku);
         char t[4];
         if (!f.tamam()) return std::nullopt;
         return f.deger->oku(t, sizeof t).hata;
       },
       dosyaAynen},
      {FsIslem::DosyaYaz, "a.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) -> std::optional<FsHata> {
         auto f = s.ac(k / "a.txt", AcmaKipi::Ekle);
         if (!f.tamam()) return std::nullopt;
         return f.deger->yaz("xyz", 3).hata;
       },
       dosyaAynen},
      {FsIslem::DosyaKapat, "a.txt",
       [](SahteDosyaSistemi& s, const GeciciKlasor& k) -> std::optional<FsHata> {
         // The injected failure of kapat still closes the real handle, as the row's disk check
         // shows.
         auto f = s.ac(k / "a.txt", AcmaKipi::Oku);
         if (!f.tamam()) return std::nullopt;
         return f.deger->kapat();
       },
       // The real file was still closed by its destructor: it can be removed.
       [](const GeciciKlasor& k) { EXPECT_TRUE(sistem().sil(k / "a.txt") == std::nullopt); }},
  };
  // Each row gets its own folders, so an injected failure in one row cannot leave state for the
  // next.
  for (const Satir& s : satirlar) {
    SCOPED_TRACE(static_cast<int>(s.islem));
    SCOPED_TRACE(s.son);
    GeciciKlasor k;
    dosyaYaz(k / "a.txt", "abc");
    klasorYap(k / "k");
    dosyaYaz(katil(k / "k", "b.txt"), "b");
    {
      // Bound to another path the call goes through to the real system.
      SahteDosyaSistemi baska;
      // Tied to a path that never occurs, the injection must not fire, and the call reaches the
      // real disk.
      baska.bozuk(s.islem, "baska-bir-ad", enjekte);
      // Expected not to match, whatever the real call returned.
      EXPECT_FALSE(ayni(s.cagri(baska, k), enjekte));
    }
    // A second folder, so the injected run starts from a disk the pass-through run has not
    // touched.
    GeciciKlasor k2;
    dosyaYaz(k2 / "a.txt", "abc");
    klasorYap(k2 / "k");
    dosyaYaz(katil(k2 / "k", "b.txt"), "b");
    SahteDosyaSistemi sahte;
    // Now tied to the row's own suffix, so the same call must fail with exactly the injected
    // error.
    sahte.bozuk(s.islem, s.son, enjekte);
    EXPECT_TRUE(ayni(s.cagri(sahte, k2), enjekte));
    // The injected failure must stop the real call, so the disk stays as it was set up.
    s.diskDegismedi(k2);
  }
}

TEST(SahteDosyaSistemi, KararlarYollariGorur) {
  GeciciKlasor k;
  klasorYap(k / "k");
  dosyaYaz(katil(k / "k", "b.txt"), "b");
  std::vector<std::pair<FsIslem, std::string>> sorulan;
  SahteDosyaSistemi sahte;
  // The decision function is asked once for each operation, with the path involved; returning
  // nullopt lets every call through.
  sahte.kararVer([&](FsIslem i, std::string_view yol) -> std::optional<FsHata> {
    sorulan.emplace_back(i, std::string(yol));
    return std::nullopt;
  });
  auto r = sahte.klasorOku(k / "k");
  ASSERT_TRUE(r.tamam());
  EXPECT_TRUE(r.deger->durum(0).tamam());
  // The entry status asks with the entry's full path, and the open file's status and close ask
  // with the path it was opened by.
  auto f = sahte.ac(katil(k / "k", "b.txt"), AcmaKipi::Oku);
  ASSERT_TRUE(f.tamam());
  EXPECT_TRUE(f.deger->durum().tamam());
  EXPECT_TRUE(f.deger->kapat() == std::nullopt);
  EXPECT_TRUE(sahte.yenidenAdlandir(katil(k / "k", "b.txt"), katil(k / "k", "c.txt"), false) == std::nullopt);

  const std::string b = katil(k / "k", "b.txt");
  // The expected order matches the calls made; a rename asks first for its source, then for its
  // target.
  const std::vector<std::pair<FsIslem, std::string>> beklenen = {
      {FsIslem::KlasorOku, k / "k"}, {FsIslem::GirdiDurumu, b},       {FsIslem::Ac, b},
      {FsIslem::DosyaDurum, b},      {FsIslem::DosyaKapat, b},        {FsIslem::Yeniden, b},
      {FsIslem::Yeniden, katil(k / "k", "c.txt")},
  };
  EXPECT_EQ(sorulan, beklenen);
  // The decisions let everything through, so the rename really happened on disk.
  EXPECT_EQ(icerik(katil(k / "k", "c.txt")), "b");
}

TEST(SahteDosyaSistemi, KisaYazmaVeBirikenBozukluklar) {
  GeciciKlasor k;
  SahteDosyaSistemi sahte;
  // From here on each write takes at most 3 bytes, whatever is offered.
  sahte.kisaYaz(3);
  auto f = sahte.ac(k / "kisa.txt", AcmaKipi::OlusturYaz);
  ASSERT_TRUE(f.tamam());
  auto r = f.deger->yaz("abcdefgh", 8);
  ASSERT_TRUE(r.tamam());
  // Only 3 of the 8 bytes are written, and the short count is a success, not a failure.
  EXPECT_EQ(r.deger, 3u);
  EXPECT_TRUE(f.deger->kapat() == std::nullopt);
  EXPECT_EQ(icerik(k / "kisa.txt"), "abc");

  // With no error given, the injected failure is the default one; the test below expects kind
  // Diger with code 5.
  sahte.bozuk(FsIslem::Sil, "kisa.txt");
  sahte.bozuk(FsIslem::Durum, "kisa.txt", {FsHataTuru::Erisim, 7});
  // Injections add up: both sil and durum fail on the same file, each with its own error.
  EXPECT_TRUE(ayni(sahte.sil(k / "kisa.txt"), FsHata{FsHataTuru::Diger, 5}));
  EXPECT_TRUE(ayni(sahte.durum(k / "kisa.txt").hata, FsHata{FsHataTuru::Erisim, 7}));
  EXPECT_TRUE(varMi(k / "kisa.txt"));
  // Neither injection touches the folder read of the parent, so it still succeeds.
  EXPECT_TRUE(sahte.klasorOku(k.yol()).tamam());
}

}  // namespace
}  // namespace dosya
