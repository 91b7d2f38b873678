// The platform layer on Windows: wide calls only, over \\?\ paths so that no
// classic length limit applies. Paths arrive as UTF-8 and become UTF-16 here,
// at the boundary; names come back as UTF-8.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dosya_sistemi.h"

namespace dosya {
namespace {

// Other programs may read and write a file we hold open, but it can neither
// vanish nor be renamed under our handle: without FILE_SHARE_DELETE a delete
// or a rename of it fails while we hold it.
constexpr DWORD paylasim = FILE_SHARE_READ | FILE_SHARE_WRITE;

// One call never moves more than this, so the count fits a DWORD.
constexpr std::size_t enCokParca = 1u << 30;

FsHata hataOf(DWORD e) {
  FsHataTuru tur = FsHataTuru::Diger;
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_DEV_TYPE:
      tur = FsHataTuru::Yok;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
      tur = FsHataTuru::Var;
      break;
    case ERROR_ACCESS_DENIED:
      tur = FsHataTuru::Erisim;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      tur = FsHataTuru::Paylasim;
      break;
    case ERROR_DIRECTORY:
      tur = FsHataTuru::Klasor;
      break;
    default:
      break;
  }
  return {tur, static_cast<std::int64_t>(e)};
}

FsHata sonHata() { return hataOf(GetLastError()); }

const FsHata yokHatasi{FsHataTuru::Yok, ERROR_FILE_NOT_FOUND};

bool gittiMi(const FsHata& h) { return h.kod == ERROR_FILE_NOT_FOUND || h.kod == ERROR_PATH_NOT_FOUND; }

// UTF-8 to UTF-16. The text comes from JSON, so it is valid UTF-8; an invalid
// byte would become U+FFFD.
std::wstring genis(std::string_view s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// UTF-16 to UTF-8. A name may hold an unpaired surrogate (NTFS stores any
// 16-bit units); it has no UTF-8 form and becomes U+FFFD (EF BF BD), so such a
// name cannot be used to open the entry again and two of them may look alike.
std::string dar(const wchar_t* w) {
  const int uzunluk = static_cast<int>(wcslen(w));
  if (uzunluk == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, uzunluk, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w, uzunluk, s.data(), n, nullptr, nullptr);
  return s;
}

// The wide form of a cleaned absolute path, with the prefix that lifts the
// length limit: C:\x becomes \\?\C:\x and \\srv\pay\x becomes \\?\UNC\srv\pay\x;
// a path that already has a device prefix is kept as it is.
std::optional<std::wstring> winYolu(std::string_view yol) {
  if (sifirIcerir(yol) || yol.size() > static_cast<std::size_t>(INT_MAX / 2)) return std::nullopt;
  const std::wstring w = genis(yol);
  const auto onekli = [&](const wchar_t* o) { return w.compare(0, 4, o) == 0; };
  if (onekli(L"\\\\?\\") || onekli(L"\\\\.\\") || onekli(L"\\??\\")) return w;
  if (w.size() >= 2 && w[0] == L'\\' && w[1] == L'\\') return L"\\\\?\\UNC\\" + w.substr(2);
  if (w.size() >= 3 && w[1] == L':' && w[2] == L'\\') return L"\\\\?\\" + w;
  return w;
}

std::int64_t boyutOf(DWORD yuksek, DWORD alcak) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(yuksek) << 32) | alcak);
}

// FILETIME counts 100 ns from 1601; floored division keeps times before 1970 right.
Zaman zamanOf(const FILETIME& ft) {
  constexpr std::int64_t saniyede = 10000000;
  constexpr std::int64_t fark = 116444736000000000;  // 1601-01-01 to 1970-01-01
  const std::uint64_t ham = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  const std::int64_t t = static_cast<std::int64_t>(std::min<std::uint64_t>(ham, INT64_MAX)) - fark;
  std::int64_t s = t / saniyede;
  std::int64_t kalan = t % saniyede;
  if (kalan < 0) {
    kalan += saniyede;
    --s;
  }
  return {s, static_cast<std::int32_t>(kalan * 100)};
}

// A symbolic link or a junction: never a folder of its own, never entered.
bool baglantiMi(const WIN32_FIND_DATAW& g) {
  return (g.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (g.dwReserved0 == IO_REPARSE_TAG_SYMLINK || g.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

bool noktaMi(const wchar_t* ad) { return wcscmp(ad, L".") == 0 || wcscmp(ad, L"..") == 0; }

class Bul {
 public:
  Bul() = default;
  ~Bul() {
    if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
  }
  Bul(const Bul&) = delete;
  Bul& operator=(const Bul&) = delete;

  // Starts the search of folder `klasor`; false with the error left in GetLastError.
  bool basla(std::wstring klasor) {
    if (klasor.empty() || klasor.back() != L'\\') klasor += L'\\';
    klasor += L'*';
    h_ = FindFirstFileExW(klasor.c_str(), FindExInfoBasic, &g_, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
    return h_ != INVALID_HANDLE_VALUE;
  }
  bool sonraki() { return FindNextFileW(h_, &g_) != 0; }
  const WIN32_FIND_DATAW& girdi() const { return g_; }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW g_{};
};

class WinKlasor final : public Klasor {
 public:
  struct Girdi {
    std::string ad;
    Durum durum;
  };
  explicit WinKlasor(std::vector<Girdi> g) : girdiler_(std::move(g)) {}

  std::size_t sayi() const override { return girdiler_.size(); }
  std::string_view ad(std::size_t i) const override { return girdiler_.at(i).ad; }
  // The find data already held each entry's own status, so this never fails.
  FsSonuc<Durum> durum(std::size_t i) override { return {girdiler_.at(i).durum, {}}; }

 private:
  std::vector<Girdi> girdiler_;
};

class Tutamac {
 public:
  explicit Tutamac(HANDLE h) : h_(h) {}
  ~Tutamac() {
    if (gecerli()) CloseHandle(h_);
  }
  Tutamac(Tutamac&& o) noexcept : h_(o.birak()) {}
  Tutamac& operator=(Tutamac&& o) noexcept {
    if (this != &o) {
      if (gecerli()) CloseHandle(h_);
      h_ = o.birak();
    }
    return *this;
  }
  bool gecerli() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE al() const { return h_; }
  HANDLE birak() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE h_;
};

FsSonuc<Durum> tutamacDurumu(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION b{};
  if (!GetFileInformationByHandle(h, &b)) return {{}, sonHata()};
  return {Durum{(b.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, boyutOf(b.nFileSizeHigh, b.nFileSizeLow),
                zamanOf(b.ftLastWriteTime)},
          {}};
}

class WinDosya final : public Dosya {
 public:
  explicit WinDosya(HANDLE h) : h_(h) {}
  ~WinDosya() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  WinDosya(const WinDosya&) = delete;
  WinDosya& operator=(const WinDosya&) = delete;

  FsSonuc<Durum> durum() override { return tutamacDurumu(h_); }
  FsSonuc<std::size_t> konumluOku(char* p, std::size_t n, std::int64_t ofset) override {
    if (ofset < 0) return {0, FsHata{FsHataTuru::Diger, ERROR_NEGATIVE_SEEK}};
    // On a handle opened without FILE_FLAG_OVERLAPPED the offset in OVERLAPPED
    // makes this a synchronous read at that position.
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(ofset));
    o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(ofset) >> 32);
    return okuma(p, n, &o);
  }
  FsSonuc<std::size_t> oku(char* p, std::size_t n) override { return okuma(p, n, nullptr); }
  FsSonuc<std::size_t> yaz(const char* p, std::size_t n) override {
    DWORD yazilan = 0;
    if (!WriteFile(h_, p, static_cast<DWORD>(std::min(n, enCokParca)), &yazilan, nullptr)) {
      return {0, sonHata()};
    }
    return {yazilan, {}};
  }
  FsDurum kapat() override {
    const HANDLE h = std::exchange(h_, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE && !CloseHandle(h)) return sonHata();
    return std::nullopt;
  }

 private:
  FsSonuc<std::size_t> okuma(char* p, std::size_t n, OVERLAPPED* o) {
    DWORD okunan = 0;
    if (!ReadFile(h_, p, static_cast<DWORD>(std::min(n, enCokParca)), &okunan, o)) {
      const DWORD e = GetLastError();
      if (e == ERROR_HANDLE_EOF || e == ERROR_BROKEN_PIPE) return {0, {}};
      return {0, hataOf(e)};
    }
    return {okunan, {}};
  }
  HANDLE h_;
};

// An entry opened as itself (a link opens as the link, never as what it leads
// to), for removal: its handle and what that handle says it is.
struct Girdi {
  Tutamac t{INVALID_HANDLE_VALUE};
  DWORD ozellik = 0;
  bool klasor = false;  // a real folder, to be emptied first; never a link
};

// Leads elsewhere: a symbolic link, a junction, or any other reparse point of
// the name-surrogate kind. An unknown tag counts as a link too: never entered.
bool baglantiEtiketi(DWORD etiket) { return etiket == 0 || IsReparseTagNameSurrogate(etiket); }

// Opens `ad` inside the folder held by `klasor`, or the path `ad` when
// `klasor` is null, as the entry itself: a link opens as the link, and what is
// done through the handle is done to the link alone. Relative opens keep a
// removal inside the tree it started in: a folder swapped for a junction
// after it was listed is met as the junction and is not followed.
FsSonuc<Tutamac> kendisiniAc(HANDLE klasor, const std::wstring& ad, bool listele) {
  const ACCESS_MASK erisim =
      DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE | (listele ? FILE_LIST_DIRECTORY : 0);
  if (klasor == nullptr) {
    Tutamac t(CreateFileW(ad.c_str(), erisim, paylasim, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!t.gecerli()) return {Tutamac(INVALID_HANDLE_VALUE), sonHata()};
    return {std::move(t), {}};
  }
  if (ad.size() * sizeof(wchar_t) > USHRT_MAX) return {Tutamac(INVALID_HANDLE_VALUE), hataOf(ERROR_FILENAME_EXCED_RANGE)};
  UNICODE_STRING u{};
  u.Buffer = const_cast<wchar_t*>(ad.data());
  u.Length = u.MaximumLength = static_cast<USHORT>(ad.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES oa;
  InitializeObjectAttributes(&oa, &u, OBJ_CASE_INSENSITIVE, klasor, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE h = INVALID_HANDLE_VALUE;
  const NTSTATUS d =
      NtCreateFile(&h, erisim, &oa, &io, nullptr, 0, paylasim, FILE_OPEN,
                   FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (d < 0) return {Tutamac(INVALID_HANDLE_VALUE), hataOf(RtlNtStatusToDosError(d))};
  return {Tutamac(h), {}};
}

// Opens an entry as itself and judges it by what the handle says it is.
FsSonuc<Girdi> girdiAc(HANDLE klasor, const std::wstring& ad, bool listele) {
  auto t = kendisiniAc(klasor, ad, listele);
  if (!t.tamam()) return {{}, t.hata};
  Girdi g{std::move(t.deger)};
  BY_HANDLE_FILE_INFORMATION b{};
  if (!GetFileInformationByHandle(g.t.al(), &b)) return {{}, sonHata()};
  g.ozellik = b.dwFileAttributes;
  bool baglanti = false;
  if ((g.ozellik & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO e{};
    baglanti = !GetFileInformationByHandleEx(g.t.al(), FileAttributeTagInfo, &e, sizeof e) ||
               baglantiEtiketi(e.ReparseTag);
  }
  g.klasor = (g.ozellik & FILE_ATTRIBUTE_DIRECTORY) != 0 && !baglanti;
  return {std::move(g), {}};
}

bool ozellikKoy(HANDLE h, DWORD ozellik) {
  FILE_BASIC_INFO b{};  // zero times are left unchanged
  b.FileAttributes = ozellik != 0 ? ozellik : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(h, FileBasicInfo, &b, sizeof b) != 0;
}

// Marks an open entry for removal; it goes when its handle closes. A
// read-only entry refuses; its attribute is cleared for one more try and put
// back when that fails too.
FsDurum isaretle(const Girdi& g) {
  FILE_DISPOSITION_INFO d{TRUE};
  const auto kaldir = [&] { return SetFileInformationByHandle(g.t.al(), FileDispositionInfo, &d, sizeof d) != 0; };
  if (kaldir()) return std::nullopt;
  DWORD e = GetLastError();
  if (e == ERROR_ACCESS_DENIED && (g.ozellik & FILE_ATTRIBUTE_READONLY) != 0 &&
      ozellikKoy(g.t.al(), g.ozellik & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
    if (kaldir()) return std::nullopt;
    e = GetLastError();
    ozellikKoy(g.t.al(), g.ozellik);
  }
  return hataOf(e);
}

// Tree removal with an explicit stack: one level per folder being emptied,
// holding its handle and the names of its subfolders still to visit. Every
// entry is opened relative to its folder's handle and judged by what it is
// once open, so only real folders are entered; links and junctions go as
// entries. A level's handle closes once its folder is marked, so a parent is
// removed only after its children are gone.
class AgacSilici {
 public:
  FsDurum calistir(const std::wstring& kok) {
    auto a = girdiAc(nullptr, kok, true);
    if (!a.tamam()) return gittiMi(*a.hata) ? std::nullopt : a.hata;
    if (!a.deger.klasor) return isaretle(a.deger);
    gir(std::move(a.deger));
    while (!seviyeler_.empty()) {
      Seviye& s = seviyeler_.back();
      if (s.altlar.empty()) {
        kaydet(isaretle(s.klasor));
        seviyeler_.pop_back();
        continue;
      }
      const std::wstring ad = std::move(s.altlar.back());
      s.altlar.pop_back();
      auto alt = girdiAc(s.klasor.t.al(), ad, true);
      if (!alt.tamam()) acilmadi(*alt.hata);
      else if (alt.deger.klasor) gir(std::move(alt.deger));
      else kaydet(isaretle(alt.deger));
    }
    return ilk_;
  }

 private:
  struct Seviye {
    Girdi klasor;
    std::vector<std::wstring> altlar;
  };

  void kaydet(FsDurum h) {
    if (h && !ilk_) ilk_ = h;
  }
  // An entry that vanished before it could be opened counts as removed. Once
  // open it is held, so a later "not found" is a real failure (Wine gives it
  // for a folder that is not empty).
  void acilmadi(const FsHata& h) {
    if (!gittiMi(h)) kaydet(h);
  }

  // Removes every entry of the folder `k` that is not a real folder, and
  // keeps the names of the real ones for later visits.
  void gir(Girdi k) {
    seviyeler_.push_back({std::move(k), {}});
    const HANDLE h = seviyeler_.back().klasor.t.al();
    for (bool ilk = true;; ilk = false) {
      if (!GetFileInformationByHandleEx(h, ilk ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo, tampon_.data(),
                                        static_cast<DWORD>(tampon_.size() * sizeof tampon_[0]))) {
        const DWORD e = GetLastError();
        // A folder without "." and ".." (a volume's root) answers its first
        // query with "not found" when it is empty.
        if (e != ERROR_NO_MORE_FILES && e != ERROR_FILE_NOT_FOUND) kaydet(hataOf(e));
        return;
      }
      const char* p = reinterpret_cast<const char*>(tampon_.data());
      for (;;) {
        const auto* e = reinterpret_cast<const FILE_FULL_DIR_INFO*>(p);
        const std::wstring ad(e->FileName, e->FileNameLength / sizeof(wchar_t));
        if (ad != L"." && ad != L"..") girdiyeBak(h, ad, e->FileAttributes);
        if (e->NextEntryOffset == 0) break;
        p += e->NextEntryOffset;
      }
    }
  }

  // A folder is judged again when it is opened for its visit. Anything else
  // goes through a handle to itself, whatever it has become since the listing:
  // a link goes as a link, and a folder that took its place goes only if empty.
  void girdiyeBak(HANDLE klasor, const std::wstring& ad, DWORD listedeki) {
    if ((listedeki & FILE_ATTRIBUTE_DIRECTORY) != 0 && (listedeki & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      seviyeler_.back().altlar.push_back(ad);
      return;
    }
    auto t = kendisiniAc(klasor, ad, false);
    if (!t.tamam()) acilmadi(*t.hata);
    else kaydet(isaretle(Girdi{std::move(t.deger), listedeki}));
  }

  std::vector<Seviye> seviyeler_;
  std::vector<std::uint64_t> tampon_ = std::vector<std::uint64_t>(8192);  // 64 KiB, aligned as the entries need
  std::optional<FsHata> ilk_;
};

class WinDosyaSistemi final : public DosyaSistemi {
 public:
  FsSonuc<std::unique_ptr<Klasor>> klasorOku(std::string_view yol) override {
    const auto w = winYolu(yol);
    if (!w) return {nullptr, yokHatasi};
    std::vector<WinKlasor::Girdi> girdiler;
    Bul b;
    if (!b.basla(*w)) {
      const DWORD e = GetLastError();
      // A drive root has no "." and "..", so an empty one matches nothing.
      const DWORD o = GetFileAttributesW(w->c_str());
      if (e == ERROR_FILE_NOT_FOUND && o != INVALID_FILE_ATTRIBUTES && (o & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {std::make_unique<WinKlasor>(std::move(girdiler)), {}};
      }
      return {nullptr, hataOf(e)};
    }
    do {
      const WIN32_FIND_DATAW& g = b.girdi();
      if (noktaMi(g.cFileName)) continue;
      const bool klasor = (g.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !baglantiMi(g);
      girdiler.push_back(
          {dar(g.cFileName), Durum{klasor, boyutOf(g.nFileSizeHigh, g.nFileSizeLow), zamanOf(g.ftLastWriteTime)}});
    } while (b.sonraki());
    const DWORD e = GetLastError();
    if (e != ERROR_NO_MORE_FILES) return {nullptr, hataOf(e)};
    return {std::make_unique<WinKlasor>(std::move(girdiler)), {}};
  }

  FsSonuc<Durum> durum(std::string_view yol) override {
    const auto w = winYolu(yol);
    if (!w) return {{}, yokHatasi};
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(w->c_str(), GetFileExInfoStandard, &a)) return {{}, sonHata()};
    if ((a.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return {Durum{(a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, boyutOf(a.nFileSizeHigh, a.nFileSizeLow),
                    zamanOf(a.ftLastWriteTime)},
              {}};
    }
    // A link reports itself above; opening it reaches what it leads to, and a
    // dangling one does not open.
    Tutamac t(CreateFileW(w->c_str(), FILE_READ_ATTRIBUTES, paylasim, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!t.gecerli()) return {{}, sonHata()};
    return tutamacDurumu(t.al());
  }

  FsSonuc<std::unique_ptr<Dosya>> ac(std::string_view yol, AcmaKipi kip) override {
    const auto w = winYolu(yol);
    if (!w) return {nullptr, yokHatasi};
    DWORD erisim = GENERIC_READ;
    DWORD olustur = OPEN_EXISTING;
    DWORD bayrak = FILE_ATTRIBUTE_NORMAL;
    switch (kip) {
      case AcmaKipi::Oku:
        // A folder opens too, so that its status can say it is one.
        bayrak = FILE_FLAG_BACKUP_SEMANTICS;
        break;
      case AcmaKipi::OlusturYaz:
        erisim = GENERIC_WRITE;
        olustur = CREATE_ALWAYS;
        break;
      case AcmaKipi::OlusturOkuYaz:
        erisim = GENERIC_READ | GENERIC_WRITE;
        olustur = CREATE_ALWAYS;
        break;
      case AcmaKipi::Ekle:
        // Append-data alone: every write lands at the end, whatever the position.
        erisim = FILE_APPEND_DATA;
        break;
    }
    Tutamac t(CreateFileW(w->c_str(), erisim, paylasim, nullptr, olustur, bayrak, nullptr));
    if (!t.gecerli()) return {nullptr, sonHata()};
    return {std::make_unique<WinDosya>(t.birak()), {}};
  }

  FsDurum yenidenAdlandir(std::string_view eski, std::string_view yeni, bool degistir) override {
    const auto e = winYolu(eski);
    const auto y = winYolu(yeni);
    if (!e || !y) return yokHatasi;
    // Without the flag the system refuses an existing target itself, atomically.
    if (!MoveFileExW(e->c_str(), y->c_str(), degistir ? MOVEFILE_REPLACE_EXISTING : 0)) return sonHata();
    return std::nullopt;
  }

  FsDurum sil(std::string_view yol) override {
    const auto w = winYolu(yol);
    if (!w) return yokHatasi;
    auto g = girdiAc(nullptr, *w, false);
    if (!g.tamam()) return g.hata;
    if (g.deger.klasor) return FsHata{FsHataTuru::Klasor, ERROR_ACCESS_DENIED};
    return isaretle(g.deger);
  }

  FsDurum agacSil(std::string_view yol) override {
    const auto w = winYolu(yol);
    if (!w) return yokHatasi;
    return AgacSilici().calistir(*w);
  }
};

}  // namespace

DosyaSistemi& sistem() {
  static WinDosyaSistemi s;
  return s;
}

}  // namespace dosya
