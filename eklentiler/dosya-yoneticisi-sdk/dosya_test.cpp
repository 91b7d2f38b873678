// The five operations on a real temporary folder, addressed as the host would
// address it: natively Z: is the Unix root, under Wine Z: maps to / as well.
// Failures the disk cannot be made to show come from the fault double.
#include "dosya.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base64.h"
#include "sahte_dosya_sistemi.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace dosya {
namespace {

namespace fs = std::filesystem;
namespace json = sdk::json;
using namespace std::string_literals;

// ---- fixtures -------------------------------------------------------------

// A fresh folder under /tmp, removed with everything in it (read-only entries
// included) when the test ends. Symbolic links inside are removed, never followed.
class GeciciKlasor {
 public:
  // Keeps drawing random names until create_directory reports a new folder: false with no error
  // means the name is taken, so another is tried, and any real error throws. The name holds two
  // 8-digit hex draws, giving 16 hex digits after "dosya_test_".
  GeciciKlasor() {
    std::random_device rd;
    for (;;) {
      char ad[40];
      std::snprintf(ad, sizeof ad, "dosya_test_%08x%08x", rd(), rd());
      z_ = "Z:\\tmp\\"s + ad;
      std::error_code ec;
      if (fs::create_directory(yerel(), ec)) break;
      if (ec) throw fs::filesystem_error("gecici klasor", yerel(), ec);
    }
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;
  // fs::permissions follows links by default, so links are skipped. All other entries get owner
  // rights back first, so read-only entries (see saltOkunur) cannot block remove_all. Any error
  // ends the walk early, and errors from remove_all are ignored.
  ~GeciciKlasor() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(yerel(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(yerel(), ec);
  }

  // The folder, or an entry below it, as the host names it.
  std::string z(std::string_view ad = {}) const { return ad.empty() ? z_ : z_ + "\\" + std::string(ad); }
  // The same for this process's own file calls.
  fs::path yerel(std::string_view ad = {}) const { return yerelYol(z(ad)); }

  // On Windows the host path is used as is, its bytes taken as UTF-8. Natively the two-character
  // drive is dropped and backslashes become slashes: "Z:\tmp\x\a.txt" becomes "/tmp/x/a.txt".
  static fs::path yerelYol(std::string zyol) {
#ifdef _WIN32
    return fs::path(std::u8string(zyol.begin(), zyol.end()));
#else
    zyol.erase(0, 2);
    std::replace(zyol.begin(), zyol.end(), '\\', '/');
    return fs::path(zyol);
#endif
  }

 private:
  // Host-form path of the folder, set once by the constructor; every z() and yerel() result is
  // built from it.
  std::string z_;
};

// Deterministic bytes: the same n and tohum always give the same string, so a test can rebuild its
// expected contents. Each byte is the low 8 bits of one minstd_rand draw.
std::string veri(std::size_t n, unsigned tohum = 1) {
  std::string s(n, '\0');
  std::minstd_rand r(tohum);
  for (char& c : s) c = static_cast<char>(r() & 0xFF);
  return s;
}

// Truncates any earlier contents. A failed open leaves the stream bad, so the write does nothing
// and the check below throws in that case too.
void dosyaYaz(const fs::path& p, std::string_view icerik) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(icerik.data(), static_cast<std::streamsize>(icerik.size()));
  if (!f) throw std::runtime_error("yazilamadi: " + p.string());
}

// "<yok>" marks a file that cannot be opened, so a missing file never compares equal to an
// expected empty file.
std::string dosyaOku(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return "<yok>";
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Uses symlink_status, so a dangling link still counts as present.
bool var(const fs::path& p) { return fs::symlink_status(p).type() != fs::file_type::not_found; }

// Removes write permission for owner, group and others; the fixture destructor adds owner rights
// back before removing.
void saltOkunur(const fs::path& p) {
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Encodes raw bytes into a fresh string, so tests can pass plain chunk contents.
std::string b64(std::string_view s) {
  std::string k;
  base64::kodla(k, s.data(), s.size());
  return k;
}

// ---- reading outcomes -------------------------------------------------------

// "tamam" for a success, else the message: one comparison shows both.
std::string sonuc(const cikti& c) { return c.Tamam ? "tamam" : c.Hata; }

// std::get throws if the result's data is not an object, so a malformed result fails the test with
// an exception.
const json::Nesne& nesne(const cikti& c) { return std::get<json::Nesne>(c.Veri.v); }
// at() throws on a missing key, so an absent field fails the test instead of reading a default.
const json::Deger& alan(const cikti& c, const std::string& ad) { return nesne(c).at(ad); }
// std::get also throws when the field holds another type, so the type is checked along with the
// value.
std::int64_t sayi(const cikti& c, const std::string& ad) { return std::get<std::int64_t>(alan(c, ad).v); }
bool mantik(const cikti& c, const std::string& ad) { return std::get<bool>(alan(c, ad).v); }
// Accepts the three string forms a value can take. Any other alternative makes the last std::get
// throw.
std::string yazi(const json::Deger& d) {
  if (auto* s = std::get_if<std::string>(&d.v)) return *s;
  if (auto* s = std::get_if<json::DuzMetin>(&d.v)) return s->metin;
  // A value that writes itself: the text it writes, without its quotes.
  std::string c;
  std::get<json::Yazici>(d.v).yaz(c);
  return c.substr(1, c.size() - 2);
}
// Field form of yazi for the fields of a result object.
std::string yazi(const cikti& c, const std::string& ad) { return yazi(alan(c, ad)); }
// Keys come in the object's own iteration order; the expected lists in the tests are alphabetical.
std::vector<std::string> anahtarlar(const cikti& c) {
  std::vector<std::string> a;
  for (const auto& [k, v] : nesne(c)) a.push_back(k);
  return a;
}
// Full JSON text of the result, or a marker that no exact expected text can equal when encoding
// yields nothing.
std::string kodlu(const cikti& c) {
  auto s = json::kodla(c.Veri);
  return s ? *s : "<kodlanamadi>";
}

// One listing entry: name, type text, size in bytes and change time in whole seconds.
struct Kayit {
  std::string ad, tip;
  std::int64_t boyut = 0, degisim = 0;
};
// Each entry must be a json::Kayit, an ordered sequence of pairs, so field order is checked and
// not only presence. Failed EXPECTs are recorded and the loop keeps going.
std::vector<Kayit> kayitlar(const cikti& c) {
  std::vector<Kayit> v;
  for (const auto& d : std::get<json::Dizi>(alan(c, "kayitlar").v)) {
    const auto& k = std::get<json::Kayit>(d.v);
    EXPECT_EQ(k.size(), 4u);
    EXPECT_EQ(k[0].first, "ad");
    EXPECT_EQ(k[1].first, "tip");
    EXPECT_EQ(k[2].first, "boyut");
    EXPECT_EQ(k[3].first, "degisim");
    v.push_back({yazi(k[0].second), yazi(k[1].second), std::get<std::int64_t>(k[2].second.v),
                 std::get<std::int64_t>(k[3].second.v)});
  }
  return v;
}
// Names only, in listing order.
std::vector<std::string> adlar(const cikti& c) {
  std::vector<std::string> a;
  for (const auto& k : kayitlar(c)) a.push_back(k.ad);
  return a;
}

// The decision that fails only the n-th matching call (counting from 1).
SahteDosyaSistemi::Karar nincisi(FsIslem islem, std::string son, int n) {
  // The counter sits behind a shared_ptr, so every copy of the lambda the fake keeps shares one
  // count. Thanks to && the count rises only on matching calls. With n = 2 and son "", the first
  // matching call passes and the second fails.
  auto sayac = std::make_shared<int>(0);
  return [=](FsIslem i, std::string_view yol) -> std::optional<FsHata> {
    if (i == islem && yol.ends_with(son) && ++*sayac == n) return FsHata{FsHataTuru::Diger, 5};
    return std::nullopt;
  };
}

// A one-byte string holding U+0000, appended to paths to test embedded zeros.
const std::string nul(1, '\0');

// Each test gets a new temporary folder and a new fault double; members are destroyed in reverse,
// so the double goes first.
class DosyaTest : public ::testing::Test {
 protected:
  GeciciKlasor k;
  SahteDosyaSistemi sahte;
};

// ---- yolKontrol -------------------------------------------------------------

TEST(YolKontrol, BosMutlakDegilVeTemizlenen) {
  // Cases for the expected cleaning rules. "." is dropped, ".." removes the previous segment,
  // doubled and trailing separators go away and slashes become backslashes. On a share, ".." stops
  // at the share, so "\\srv\pay\..\..\a" stays under "\\srv\pay".
  struct {
    std::string yol, hata, temiz;
  } durumlar[] = {
      {"", "yol bos", ""},
      {"   ", "yol mutlak olmali", ""},
      {"C:", "yol mutlak olmali", ""},
      {"x\\y", "yol mutlak olmali", ""},
      {"C:/Users//a/./b/../c/", "", "C:\\Users\\a\\c"},
      {"\\\\srv\\pay\\..\\..\\a", "", "\\\\srv\\pay\\a"},
  };
  // The cleaned path is compared only on success, and the message only on failure.
  for (const auto& d : durumlar) {
    auto r = yolKontrol(d.yol);
    if (d.hata.empty()) {
      ASSERT_TRUE(r) << d.yol;
      EXPECT_EQ(*r, d.temiz);
    } else {
      ASSERT_FALSE(r) << d.yol;
      EXPECT_EQ(r.sorun().metin, d.hata);
    }
  }
}

// ---- listele ----------------------------------------------------------------

TEST_F(DosyaTest, ListeKlasorlerOnceSonraBaytSirasi) {
  // Folders come first, then files, each group in byte order, so uppercase sorts before lowercase:
  // "A" (0x41) before "b", and "B.txt" before "a.txt".
  fs::create_directory(k.yerel("b"));
  fs::create_directory(k.yerel("A"));
  dosyaYaz(k.yerel("a.txt"), "12345");
  dosyaYaz(k.yerel("B.txt"), "");
  // 900 ms past a whole second: rounding would report 1000000001, so the expectation below pins
  // truncation.
  const auto zaman = std::chrono::sys_seconds{std::chrono::seconds{1000000000}} + std::chrono::milliseconds{900};
  fs::last_write_time(k.yerel("a.txt"), std::chrono::file_clock::from_sys(zaman));

  // Mixed separators and a trailing "/./" are cleaned away; the reported "yol" is the plain folder
  // path.
  auto c = listele(k.z() + "/./");
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(anahtarlar(c), (std::vector<std::string>{"kayitlar", "toplam", "yol"}));
  EXPECT_EQ(yazi(c, "yol"), k.z());
  EXPECT_EQ(sayi(c, "toplam"), 4);
  auto v = kayitlar(c);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(adlar(c), (std::vector<std::string>{"A", "b", "B.txt", "a.txt"}));
  EXPECT_EQ(v[0].tip, "klasor");
  EXPECT_EQ(v[1].tip, "klasor");
  EXPECT_EQ(v[2].tip, "dosya");
  EXPECT_EQ(v[2].boyut, 0);
  EXPECT_EQ(v[3].tip, "dosya");
  EXPECT_EQ(v[3].boyut, 5);
  EXPECT_EQ(v[3].degisim, 1000000000);  // the fraction is dropped
}

// An empty folder still yields all three fields. metinYaz produces the quoted, escaped path, so
// the whole JSON text can be compared.
TEST_F(DosyaTest, BosKlasorBosDiziVerir) {
  auto c = listele(k.z());
  ASSERT_EQ(sonuc(c), "tamam");
  std::string yol;
  json::metinYaz(yol, k.z());
  EXPECT_EQ(kodlu(c), "{\"kayitlar\":[],\"toplam\":0,\"yol\":" + yol + "}");
}

// A drive root keeps its trailing backslash in "yol", unlike the other folders; natively it lists
// the Unix root, which holds "tmp".
TEST(Listele, SurucuKokuDeListelenir) {
  auto c = listele("Z:/");
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(yazi(c, "yol"), "Z:\\");
  EXPECT_GT(sayi(c, "toplam"), 0);
  auto a = adlar(c);
  EXPECT_NE(std::find(a.begin(), a.end(), "tmp"), a.end());
}

// Exactly 2000 entries are listed whole; with 2001, "toplam" still counts all of them while the
// list stops at 2000.
TEST_F(DosyaTest, SiniraKadarTamamiSonrasiKesilir) {
  struct {
    int sayi;
    std::size_t listelenen;
  } durumlar[] = {{2000, 2000}, {2001, 2000}};
  for (const auto& d : durumlar) {
    GeciciKlasor kl;
    for (int i = 0; i < d.sayi; ++i) {
      char ad[16];
      std::snprintf(ad, sizeof ad, "f%04d", i);
      dosyaYaz(kl.yerel(ad), "");
    }
    auto c = listele(kl.z());
    ASSERT_EQ(sonuc(c), "tamam");
    EXPECT_EQ(sayi(c, "toplam"), d.sayi);
    auto a = adlar(c);
    ASSERT_EQ(a.size(), d.listelenen);
    EXPECT_EQ(a.front(), "f0000");
    EXPECT_EQ(a.back(), "f1999");  // with 2001 the one last in byte order is left out
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
  }
}

// With 2500 files and a folder "zz" that sorts after every "fNNNN", the folder falls past the cut.
// Folders otherwise listed first are missing here, and "toplam" still counts 2501.
TEST_F(DosyaTest, KesimKlasorlerOneAlinmadanYapilir) {
  for (int i = 0; i < 2500; ++i) {
    char ad[16];
    std::snprintf(ad, sizeof ad, "f%04d", i);
    dosyaYaz(k.yerel(ad), "");
  }
  fs::create_directory(k.yerel("zz"));
  auto c = listele(k.z());
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(sayi(c, "toplam"), 2501);
  auto v = kayitlar(c);
  ASSERT_EQ(v.size(), 2000u);
  EXPECT_EQ(v.front().ad, "f0000");
  EXPECT_EQ(v.back().ad, "f1999");
  EXPECT_TRUE(std::none_of(v.begin(), v.end(), [](const Kayit& x) { return x.tip == "klasor"; }));
}

// f0000..f2000 make 2001 files; two fail GirdiDurumu, so 1999 readable entries remain, under the
// limit, and the last name is f2000.
TEST_F(DosyaTest, OkunamayanGirdiSayilirAmaListelenmez) {
  for (int i = 0; i <= 2000; ++i) {
    char ad[16];
    std::snprintf(ad, sizeof ad, "f%04d", i);
    dosyaYaz(k.yerel(ad), "");
  }
  sahte.bozuk(FsIslem::GirdiDurumu, "\\f0000");
  sahte.bozuk(FsIslem::GirdiDurumu, "\\f0007");
  auto c = listele(k.z(), sahte);
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(sayi(c, "toplam"), 2001);
  auto a = adlar(c);
  // Skipped entries do not count towards the limit: the walk goes on to f2000.
  ASSERT_EQ(a.size(), 1999u);
  EXPECT_EQ(a.front(), "f0001");
  EXPECT_EQ(std::count(a.begin(), a.end(), "f0007"), 0);
  EXPECT_EQ(a.back(), "f2000");
}

// Many unreadable entries early in name order: the walk runs past them and the
// list still comes out whole and in order.
TEST_F(DosyaTest, CokSayidaOkunamayanGirdi) {
  // 7919 shares no factor with 2200, so i * 7919 mod 2200 visits 0..2199 once each: i = 1 gives
  // 1319, so f1319 is the second file made.
  for (int i = 0; i < 2200; ++i) {
    char ad[16];
    std::snprintf(ad, sizeof ad, "f%04d", (i * 7919) % 2200);  // created out of order
    dosyaYaz(k.yerel(ad), "");
  }
  // Fails GirdiDurumu for names whose last five characters sort below "f0150", that is
  // f0000..f0149. Of the remaining 2050 the first 2000, f0150..f2149, are listed.
  sahte.kararVer([](FsIslem islem, std::string_view yol) -> std::optional<FsHata> {
    if (islem != FsIslem::GirdiDurumu || yol.substr(yol.size() - 5) >= "f0150") return std::nullopt;
    return FsHata{FsHataTuru::Erisim, 5};
  });
  auto c = listele(k.z(), sahte);
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(sayi(c, "toplam"), 2200);
  auto a = adlar(c);
  ASSERT_EQ(a.size(), 2000u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    char beklenen[24];
    std::snprintf(beklenen, sizeof beklenen, "f%04zu", i + 150);
    ASSERT_EQ(a[i], beklenen);
  }
}

// A file, a missing path and a path with a zero all give the same message. Empty and relative
// paths get the path-check messages, and a KlasorOku fault on a real folder also gives "klasor
// okunamadi".
TEST_F(DosyaTest, KlasorOkunamazsa) {
  dosyaYaz(k.yerel("a.txt"), "x");
  fs::create_directory(k.yerel("alt"));
  EXPECT_EQ(sonuc(listele(k.z("a.txt"))), "klasor okunamadi");
  EXPECT_EQ(sonuc(listele(k.z("yok"))), "klasor okunamadi");
  EXPECT_EQ(sonuc(listele(k.z("alt") + nul)), "klasor okunamadi");
  EXPECT_EQ(sonuc(listele("")), "yol bos");
  EXPECT_EQ(sonuc(listele("alt")), "yol mutlak olmali");
  sahte.bozuk(FsIslem::KlasorOku);
  EXPECT_EQ(sonuc(listele(k.z("alt"), sahte)), "klasor okunamadi");
}

#ifndef _WIN32
// Symbolic links are made only natively: under Wine they would destroy their targets.
TEST_F(DosyaTest, KlasoreBaglantiDosyaOlarakListelenir) {
  fs::create_directory(k.yerel("hedef"));
  dosyaYaz(k.yerel("hedef/x"), "1234567890");
  fs::create_directory(k.yerel("liste"));
  // A link to a folder is listed as a file, not entered, so "hedef"'s contents never show under
  // "liste".
  fs::create_directory_symlink(k.yerel("hedef"), k.yerel("liste/bag"));
  // A dangling link is still listed, as a file.
  fs::create_symlink(k.yerel("yok"), k.yerel("liste/kopuk"));
  auto c = listele(k.z("liste"));
  ASSERT_EQ(sonuc(c), "tamam");
  auto v = kayitlar(c);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].ad, "bag");
  EXPECT_EQ(v[0].tip, "dosya");
  EXPECT_EQ(v[0].boyut, static_cast<std::int64_t>(k.yerel("hedef").string().size()));  // the link's own size
  EXPECT_EQ(v[1].ad, "kopuk");
  EXPECT_EQ(v[1].tip, "dosya");
}
#endif

// ---- oku --------------------------------------------------------------------

TEST_F(DosyaTest, OkuParcaSinirlari) {
  // boyut is the file size, ofset and uzunluk the request, ofsetSonra and okunan what the reply
  // holds. An offset past the end clamps to the size and a negative one to 0. A length of 0, below
  // 0 or above 524288 reads at most 524288 bytes. bitti holds when offset plus bytes read reaches
  // the size: 75712 + 524288 = 600000.
  struct {
    std::int64_t boyut, ofset, uzunluk;
    std::int64_t ofsetSonra, okunan;
    bool bitti;
  } durumlar[] = {
      {0, 5, 0, 0, 0, true},
      {10, 10, 0, 10, 0, true},
      {10, 50, 0, 10, 0, true},
      {10, -3, 0, 0, 10, true},
      {1000, 600, 400, 600, 400, true},
      {1000, 0, 1, 0, 1, false},
      {1000, 999, -5, 999, 1, true},
      {524288, 0, 0, 0, 524288, true},
      {524289, 0, 0, 0, 524288, false},
      {524289, 524288, 0, 524288, 1, true},
      {600000, 0, -1, 0, 524288, false},
      {600000, 0, 524289, 0, 524288, false},
      {600000, 1, 524288, 1, 524288, false},
      {600000, 75712, 1000000, 75712, 524288, true},
  };
  // One file per size, seeded with size + 1 so sizes differ in content. It is written on first use
  // and reused by later rows.
  std::map<std::int64_t, std::string> dosyalar;
  for (const auto& d : durumlar) {
    const std::string ad = std::to_string(d.boyut) + ".bin";
    if (!dosyalar.count(d.boyut)) {
      dosyalar[d.boyut] = veri(static_cast<std::size_t>(d.boyut), static_cast<unsigned>(d.boyut) + 1);
      dosyaYaz(k.yerel(ad), dosyalar[d.boyut]);
    }
    veriIslem v;
    v.Yol = k.z(ad);
    v.Ofset = d.ofset;
    v.Uzunluk = d.uzunluk;
    auto c = oku(v);
    // Names the row in any failure below, since one loop covers all the rows.
    SCOPED_TRACE(testing::Message() << "boyut " << d.boyut << " ofset " << d.ofset << " uzunluk " << d.uzunluk);
    ASSERT_EQ(sonuc(c), "tamam");
    EXPECT_EQ(sayi(c, "boyut"), d.boyut);
    EXPECT_EQ(sayi(c, "ofset"), d.ofsetSonra);
    EXPECT_EQ(sayi(c, "uzunluk"), d.okunan);
    EXPECT_EQ(mantik(c, "bitti"), d.bitti);
    std::string cozulen;
    // The content is checked by decoding it and comparing with the slice at the reported offset
    // and length.
    ASSERT_TRUE(base64::coz(cozulen, yazi(c, "icerik")));
    EXPECT_TRUE(cozulen == dosyalar[d.boyut].substr(static_cast<std::size_t>(d.ofsetSonra),
                                                    static_cast<std::size_t>(d.okunan)));
  }
}

// ".." is resolved in the reported path, and Kaynak and Bitti on the request do not change the
// reply. The content is the base64 of the file's three bytes.
TEST_F(DosyaTest, OkuSonucuTamMetin) {
  fs::create_directory(k.yerel("veri"));
  dosyaYaz(k.yerel("a.txt"), "abc");
  veriIslem v;
  v.Yol = k.z("veri") + "\\..\\a.txt";
  v.Kaynak = "yok sayilir";
  v.Bitti = true;
  auto c = oku(v);
  ASSERT_EQ(sonuc(c), "tamam");
  std::string yol;
  json::metinYaz(yol, k.z("a.txt"));
  EXPECT_EQ(kodlu(c), "{\"bitti\":true,\"boyut\":3,\"icerik\":\"YWJj\",\"ofset\":0,\"uzunluk\":3,\"yol\":" + yol + "}");
}

// okuYol reads through sistem() unless a double is passed. A folder is "dosya degil"; a missing
// path and a path with a zero both fail at opening.
TEST_F(DosyaTest, OkuHatalari) {
  dosyaYaz(k.yerel("a.txt"), "abc");
  fs::create_directory(k.yerel("alt"));
  auto okuYol = [](std::string yol, DosyaSistemi& fs = sistem()) {
    veriIslem v;
    v.Yol = std::move(yol);
    return sonuc(oku(v, fs));
  };
  EXPECT_EQ(okuYol(k.z("alt")), "dosya degil");
  EXPECT_EQ(okuYol(k.z("yok.txt")), "dosya acilamadi");
  EXPECT_EQ(okuYol(k.z("a.txt") + nul), "dosya acilamadi");
  EXPECT_EQ(okuYol("a.txt"), "yol mutlak olmali");
  EXPECT_EQ(okuYol(""), "yol bos");

  SahteDosyaSistemi durumsuz;
  durumsuz.bozuk(FsIslem::DosyaDurum);
  // When the file's status cannot be read, the reply is "dosya degil", the same as for a folder.
  EXPECT_EQ(okuYol(k.z("a.txt"), durumsuz), "dosya degil");
  SahteDosyaSistemi okumaz;
  okumaz.bozuk(FsIslem::DosyaKonumluOku);
  EXPECT_EQ(okuYol(k.z("a.txt"), okumaz), "okunamadi");
  // A failure after some bytes were read drops them as well.
  SahteDosyaSistemi ikinciOkumaz;
  // Only the second positional read fails. The reply is then the error alone, with none of the
  // bytes the first read returned.
  ikinciOkumaz.kararVer(nincisi(FsIslem::DosyaKonumluOku, "", 2));
  dosyaYaz(k.yerel("b.bin"), veri(1000));
  veriIslem v;
  v.Yol = k.z("b.bin");
  v.Ofset = 999;
  auto c = oku(v, ikinciOkumaz);
  EXPECT_EQ(sonuc(c), "okunamadi");
}

// ---- yaz2 -------------------------------------------------------------------

veriIslem yazIstegi(std::string yol, std::string_view parca, bool ilk, bool bitti, bool uzerineYaz = false) {
  // Builds a write request from raw bytes: Ilk starts a session and Bitti ends it with the rename
  // onto the target.
  veriIslem v;
  v.Yol = std::move(yol);
  v.Icerik = b64(parca);
  v.Ilk = ilk;
  v.Bitti = bitti;
  v.UzerineYaz = uzerineYaz;
  return v;
}

// The temporary file sits next to the target, under the target's name plus a fixed suffix.
class YazTest : public DosyaTest {
 protected:
  std::string hedef() const { return k.z("a.txt"); }
  fs::path hedefYerel() const { return k.yerel("a.txt"); }
  fs::path geciciYerel() const { return k.yerel("a.txt.dorlan-gecici"); }
  // A session with one accepted chunk "ilk".
  void oturumAc(bool uzerineYaz = false) {
    ASSERT_EQ(sonuc(yaz2(yazIstegi(hedef(), "ilk", true, false, uzerineYaz))), "tamam");
  }
};

// The target stays absent until the last chunk; each chunk is appended to the temporary file.
TEST_F(YazTest, ParcalarSiraylaEklenirSonuncusuYerineKoyar) {
  const std::string a = veri(524288, 1), b = veri(524288, 2), c = veri(10, 3);
  auto r1 = yaz2(yazIstegi(hedef(), a, true, false));
  ASSERT_EQ(sonuc(r1), "tamam");
  // A chunk that does not end the session answers with only "bitti" and "yol".
  EXPECT_EQ(anahtarlar(r1), (std::vector<std::string>{"bitti", "yol"}));
  EXPECT_FALSE(mantik(r1, "bitti"));
  EXPECT_FALSE(var(hedefYerel()));
  auto orta = yazIstegi(hedef(), b, false, false);
  orta.Ofset = 5;  // a chunk is always appended, whatever "ofset" says
  orta.Uzunluk = 3;
  ASSERT_EQ(sonuc(yaz2(orta)), "tamam");
  // Two 524288-byte chunks: 1048576 bytes in the temporary file, with the middle chunk's Ofset and
  // Uzunluk ignored.
  EXPECT_EQ(fs::file_size(geciciYerel()), 2u * 524288);
  auto r3 = yaz2(yazIstegi(hedef(), c, false, true));
  ASSERT_EQ(sonuc(r3), "tamam");
  EXPECT_EQ(anahtarlar(r3), (std::vector<std::string>{"bitti", "boyut", "yol"}));
  EXPECT_TRUE(mantik(r3, "bitti"));
  // 524288 * 2 + 10 = 1048586, the size after the final rename.
  EXPECT_EQ(sayi(r3, "boyut"), 2 * 524288 + 10);
  EXPECT_EQ(yazi(r3, "yol"), hedef());
  EXPECT_TRUE(dosyaOku(hedefYerel()) == a + b + c);
  EXPECT_FALSE(var(geciciYerel()));
}

// A single request with Ilk and Bitti and no content makes an empty file. "alt" never exists, so
// "alt\.." must be resolved in the text before the disk is touched.
TEST_F(YazTest, TekParcaBosIcerik) {
  veriIslem v;
  v.Yol = k.z("alt") + "\\..\\a.txt";
  v.Ilk = v.Bitti = true;
  auto c = yaz2(v);
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(sayi(c, "boyut"), 0);
  EXPECT_EQ(yazi(c, "yol"), hedef());
  EXPECT_EQ(dosyaOku(hedefYerel()), "");
  EXPECT_FALSE(var(geciciYerel()));
}

// Line breaks inside the base64 are skipped. Missing padding and a character outside the alphabet
// are refused. A chunk decoding to 524288 bytes is accepted, but 524289 is refused, and a refused
// chunk leaves neither file.
TEST_F(YazTest, ParcaCozumu) {
  struct {
    std::string icerik;
    std::string istenen;  // the target's contents, or the message
    bool tamam;
  } durumlar[] = {
      {"YW\r\nJj\nZA==", "abcd", true},
      {"YWJjZA", "gecersiz parca", false},
      {"YWJj*A==", "gecersiz parca", false},
      {b64(std::string(524288, 'x')), std::string(524288, 'x'), true},
      {b64(std::string(524289, 'x')), "gecersiz parca", false},
  };
  for (const auto& d : durumlar) {
    // Each row starts without a target, since without UzerineYaz an existing one is refused.
    fs::remove(hedefYerel());
    veriIslem v;
    v.Yol = hedef();
    v.Icerik = d.icerik;
    v.Ilk = v.Bitti = true;
    auto c = yaz2(v);
    if (d.tamam) {
      ASSERT_EQ(sonuc(c), "tamam");
      EXPECT_TRUE(dosyaOku(hedefYerel()) == d.istenen);
    } else {
      EXPECT_EQ(sonuc(c), d.istenen);
      EXPECT_FALSE(var(hedefYerel()));
      EXPECT_FALSE(var(geciciYerel()));
    }
  }
}

// A refused chunk and requests with bad paths, even ones with Bitti, leave the open session and
// its temporary file as they were.
TEST_F(YazTest, GecersizParcaOturumuBozmaz) {
  oturumAc();
  veriIslem kotu = yazIstegi(hedef(), "", false, false);
  kotu.Icerik = b64(std::string(524289, 'y'));
  EXPECT_EQ(sonuc(yaz2(kotu)), "gecersiz parca");
  EXPECT_EQ(sonuc(yaz2(yazIstegi("", "x", false, true))), "yol bos");
  EXPECT_EQ(sonuc(yaz2(yazIstegi("a.txt", "x", false, true))), "yol mutlak olmali");
  EXPECT_EQ(dosyaOku(geciciYerel()), "ilk");
  ASSERT_EQ(sonuc(yaz2(yazIstegi(hedef(), "+son", false, true))), "tamam");
  EXPECT_EQ(dosyaOku(hedefYerel()), "ilk+son");
}

// A chunk without Ilk and with no temporary file present is refused, and nothing is created.
TEST_F(YazTest, OturumsuzParca) {
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "x", false, false))), "yazma oturumu bulunamadi");
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "x", false, true))), "yazma oturumu bulunamadi");
  EXPECT_FALSE(var(geciciYerel()));
  EXPECT_FALSE(var(hedefYerel()));
}

// The first chunk replaces a leftover temporary file. A second Ilk mid-session drops "ilk-iki" and
// starts again.
TEST_F(YazTest, IlkParcaOturumuYenidenBaslatir) {
  dosyaYaz(geciciYerel(), "terk edilmis oturum");
  oturumAc();
  ASSERT_EQ(sonuc(yaz2(yazIstegi(hedef(), "-iki", false, false))), "tamam");
  ASSERT_EQ(sonuc(yaz2(yazIstegi(hedef(), "bastan", true, false))), "tamam");
  ASSERT_EQ(sonuc(yaz2(yazIstegi(hedef(), "!", false, true))), "tamam");
  EXPECT_EQ(dosyaOku(hedefYerel()), "bastan!");
}

// Without UzerineYaz an existing target is refused at the first chunk, before any temporary file
// exists.
TEST_F(YazTest, VarOlanHedef) {
  dosyaYaz(hedefYerel(), "eski");
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "yeni", true, true))), "dosya zaten var");
  EXPECT_FALSE(var(geciciYerel()));
  // With "uzerineYaz" the old contents stay readable until the last chunk.
  ASSERT_EQ(sonuc(yaz2(yazIstegi(hedef(), "ye", true, false, true))), "tamam");
  EXPECT_EQ(dosyaOku(hedefYerel()), "eski");
  auto c = yaz2(yazIstegi(hedef(), "ni", false, true, true));
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(sayi(c, "boyut"), 4);
  EXPECT_EQ(dosyaOku(hedefYerel()), "yeni");
}

// A target that appears after the session began is refused at the last chunk. The temporary file
// is removed and the other contents kept.
TEST_F(YazTest, OturumSirasindaBelirenHedef) {
  oturumAc();
  dosyaYaz(hedefYerel(), "baskasi");
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "son", false, true))), "dosya zaten var");
  EXPECT_FALSE(var(geciciYerel()));
  EXPECT_EQ(dosyaOku(hedefYerel()), "baskasi");
}

TEST_F(YazTest, DenetimdenSonraBelirenHedefDegistirilmez) {
  // The existence check cannot see the target; the rename itself must refuse it.
  oturumAc();
  dosyaYaz(hedefYerel(), "baskasi");
  sahte.bozuk(FsIslem::Durum, "\\a.txt");
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "son", false, true), sahte)), "dosya zaten var");
  EXPECT_FALSE(var(geciciYerel()));
  EXPECT_EQ(dosyaOku(hedefYerel()), "baskasi");
}

// A folder named like the target counts as existing. With UzerineYaz the rename fails, and the
// folder and its contents stay.
TEST_F(YazTest, KlasorHedef) {
  fs::create_directory(hedefYerel());
  dosyaYaz(k.yerel("a.txt/ic"), "ic");
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "x", true, true))), "dosya zaten var");
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "x", true, true, true))), "dosya kaydedilemedi");
  EXPECT_FALSE(var(geciciYerel()));
  EXPECT_TRUE(fs::is_directory(hedefYerel()));
  EXPECT_EQ(dosyaOku(k.yerel("a.txt/ic")), "ic");
}

// A missing parent folder is not created.
TEST_F(YazTest, KlasoruOlmayanHedef) {
  EXPECT_EQ(sonuc(yaz2(yazIstegi(k.z("yok\\a.txt"), "x", true, true))), "dosya olusturulamadi");
  EXPECT_FALSE(var(k.yerel("yok")));
}

// A failure while creating the temporary file (opening it, or closing it right after creation)
// reports "dosya olusturulamadi" and does not remove the leftover temporary file.
TEST_F(YazTest, OlusturmaHatalariGeciciyiSilmez) {
  struct {
    const char* ad;
    SahteDosyaSistemi::Karar karar;
  } durumlar[] = {
      {"acma", nincisi(FsIslem::Ac, ".dorlan-gecici", 1)},
      {"kapatma", nincisi(FsIslem::DosyaKapat, ".dorlan-gecici", 1)},
  };
  for (auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    dosyaYaz(geciciYerel(), "eski oturum");
    SahteDosyaSistemi fs;
    fs.kararVer(d.karar);
    EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "x", true, true), fs)), "dosya olusturulamadi");
    EXPECT_TRUE(var(geciciYerel()));
    EXPECT_FALSE(var(hedefYerel()));
  }
}

// The first Ac of the temporary file creates it and the second opens it for appending. Failing the
// second gives "yazma oturumu bulunamadi" and leaves the file empty. Mid-session the same message
// leaves "ilk" in place.
TEST_F(YazTest, EklemeIcinAcilamazsaHicbirSeySilinmez) {
  // Right after its creation by a first chunk, and in the middle of a session.
  sahte.kararVer(nincisi(FsIslem::Ac, ".dorlan-gecici", 2));
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "x", true, false), sahte)), "yazma oturumu bulunamadi");
  EXPECT_EQ(dosyaOku(geciciYerel()), "");
  oturumAc();
  SahteDosyaSistemi fs;
  fs.bozuk(FsIslem::Ac, ".dorlan-gecici", {FsHataTuru::Paylasim, 32});
  EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "y", false, true), fs)), "yazma oturumu bulunamadi");
  EXPECT_EQ(dosyaOku(geciciYerel()), "ilk");
  EXPECT_FALSE(var(hedefYerel()));
}

// After a session exists, failed writes, closes, renames or temporary-file status reads remove the
// temporary file. The target keeps "hedef"; write and close failures share one message and the
// rest another.
TEST_F(YazTest, YazmaVeKapatmaHatalariGeciciyiSiler) {
  struct {
    const char* ad;
    FsIslem islem;
    bool bitti;
    bool uzerineYaz;
    std::string ileti;
  } durumlar[] = {
      {"yazma", FsIslem::DosyaYaz, false, false, "yazılamadı"},
      {"yazma, son parca", FsIslem::DosyaYaz, true, true, "yazılamadı"},
      {"kapatma", FsIslem::DosyaKapat, false, false, "yazılamadı"},
      {"yeniden adlandirma", FsIslem::Yeniden, true, true, "dosya kaydedilemedi"},
      {"gecici durumu", FsIslem::Durum, true, true, "dosya kaydedilemedi"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // Each row writes the target again and opens a new overwrite session, since the row before
    // removed the temporary file.
    dosyaYaz(hedefYerel(), "hedef");
    oturumAc(true);
    SahteDosyaSistemi fs;
    fs.bozuk(d.islem, ".dorlan-gecici");
    EXPECT_EQ(sonuc(yaz2(yazIstegi(hedef(), "veri", false, d.bitti, d.uzerineYaz), fs)), d.ileti);
    EXPECT_FALSE(var(geciciYerel()));
    EXPECT_EQ(dosyaOku(hedefYerel()), "hedef");
  }
}

// The fault double cuts writes short; yaz2 keeps writing the rest until all 100000 bytes land.
TEST_F(YazTest, KisaYazmalarTamamlanir) {
  sahte.kisaYaz(1000);
  const std::string d = veri(100000);
  ASSERT_EQ(sonuc(yaz2(yazIstegi(hedef(), d, true, true), sahte)), "tamam");
  EXPECT_TRUE(dosyaOku(hedefYerel()) == d);
}

// When the renamed target's status cannot be read, the size comes from the temporary file: 5 + 3 =
// 8.
TEST_F(YazTest, AdlandirmadanSonraDurumOkunamazsaGeciciBoyutuBildirilir) {
  dosyaYaz(hedefYerel(), "eski");
  ASSERT_EQ(sonuc(yaz2(yazIstegi(hedef(), "12345", true, false, true))), "tamam");
  sahte.bozuk(FsIslem::Durum, "\\a.txt");
  auto c = yaz2(yazIstegi(hedef(), "678", false, true, true), sahte);
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(sayi(c, "boyut"), 8);
  EXPECT_EQ(dosyaOku(hedefYerel()), "12345678");
}

// ---- kopyala ----------------------------------------------------------------

veriIslem kopyaIstegi(std::string kaynak, std::string hedef, bool uzerineYaz = false) {
  // Builds a copy request from host paths, with UzerineYaz off unless asked.
  veriIslem v;
  v.Kaynak = std::move(kaynak);
  v.Hedef = std::move(hedef);
  v.UzerineYaz = uzerineYaz;
  return v;
}

class KopyaTest : public DosyaTest {
 protected:
  // Member initialisers run before SetUp, so kaynakVeri is already filled when it is written.
  void SetUp() override { dosyaYaz(k.yerel("k.bin"), kaynakVeri); }
  const std::string kaynakVeri = veri(100000, 7);  // several reads of the 32768-byte buffer
  std::string kaynak() const { return k.z("k.bin"); }
  std::string hedef() const { return k.z("h.bin"); }
  fs::path hedefYerel() const { return k.yerel("h.bin"); }
  fs::path geciciYerel() const { return k.yerel("h.bin.dorlan-gecici"); }
};

// The source path is cleaned before it is reported, and the reply has only the three fields shown.
TEST_F(KopyaTest, BuyukKaynakTamKopyalanir) {
  auto c = kopyala(kopyaIstegi(k.z("alt") + "\\..\\.\\k.bin", hedef()));
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(anahtarlar(c), (std::vector<std::string>{"boyut", "hedef", "kaynak"}));
  EXPECT_EQ(sayi(c, "boyut"), 100000);
  EXPECT_EQ(yazi(c, "kaynak"), kaynak());
  EXPECT_EQ(yazi(c, "hedef"), hedef());
  EXPECT_TRUE(dosyaOku(hedefYerel()) == kaynakVeri);
  EXPECT_FALSE(var(geciciYerel()));
}

TEST_F(KopyaTest, BoyutBildirmeyenKaynakTamKopyalanir) {
  // /proc's files report a size of 0 and still have bytes.
  std::ifstream f("/proc/version", std::ios::binary);
  // Without /proc, as in a Windows build, the test is skipped.
  if (!f) GTEST_SKIP() << "no /proc here";
  const std::string beklenen{std::istreambuf_iterator<char>(f), {}};
  ASSERT_FALSE(beklenen.empty());
  // The source lies outside the temporary folder, so it is named by its host path.
  ASSERT_EQ(sonuc(kopyala(kopyaIstegi("Z:\\proc\\version", hedef()))), "tamam");
  EXPECT_EQ(dosyaOku(hedefYerel()), beklenen);
}

// An empty source yields an empty target and size 0.
TEST_F(KopyaTest, BosKaynak) {
  dosyaYaz(k.yerel("bos"), "");
  auto c = kopyala(kopyaIstegi(k.z("bos"), hedef()));
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_EQ(sayi(c, "boyut"), 0);
  EXPECT_EQ(dosyaOku(hedefYerel()), "");
}

// Each path check comes with a "kaynak: " or "hedef: " prefix, and the source is checked first, so
// two empty paths report the source. A missing source, a folder and a path with a zero all report
// "kaynak dosya degil". Copying onto the source without UzerineYaz is refused, and a target that
// cannot be made reports "hedef olusturulamadi".
TEST_F(KopyaTest, YolVeKaynakHatalari) {
  fs::create_directory(k.yerel("alt"));
  struct {
    std::string kaynak, hedef, ileti;
  } durumlar[] = {
      {"", "", "kaynak: yol bos"},
      {"k.bin", "h.bin", "kaynak: yol mutlak olmali"},
      {kaynak(), "", "hedef: yol bos"},
      {kaynak(), "h.bin", "hedef: yol mutlak olmali"},
      {k.z("yok"), hedef(), "kaynak dosya degil"},
      {k.z("alt"), hedef(), "kaynak dosya degil"},
      {kaynak() + nul, hedef(), "kaynak dosya degil"},
      {kaynak(), kaynak(), "hedef dosya zaten var"},
      {kaynak(), k.z("yok\\h.bin"), "hedef olusturulamadi"},
      {kaynak(), hedef() + nul, "hedef olusturulamadi"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ileti);
    EXPECT_EQ(sonuc(kopyala(kopyaIstegi(d.kaynak, d.hedef))), d.ileti);
    EXPECT_FALSE(var(hedefYerel()));
    EXPECT_FALSE(var(geciciYerel()));
    // A target under a missing folder must not create that folder.
    EXPECT_FALSE(var(k.yerel("yok")));
    EXPECT_TRUE(dosyaOku(k.yerel("k.bin")) == kaynakVeri);
  }
}

// Refused without UzerineYaz, then replaced with it, leaving no temporary file.
TEST_F(KopyaTest, VarOlanHedef) {
  dosyaYaz(hedefYerel(), "eski");
  EXPECT_EQ(sonuc(kopyala(kopyaIstegi(kaynak(), hedef()))), "hedef dosya zaten var");
  EXPECT_EQ(dosyaOku(hedefYerel()), "eski");
  ASSERT_EQ(sonuc(kopyala(kopyaIstegi(kaynak(), hedef(), true))), "tamam");
  EXPECT_TRUE(dosyaOku(hedefYerel()) == kaynakVeri);
  EXPECT_FALSE(var(geciciYerel()));
}

// With UzerineYaz the rename over a folder fails, and the folder and its contents stay.
TEST_F(KopyaTest, KlasorHedef) {
  fs::create_directory(hedefYerel());
  dosyaYaz(k.yerel("h.bin/ic"), "ic");
  EXPECT_EQ(sonuc(kopyala(kopyaIstegi(kaynak(), hedef()))), "hedef dosya zaten var");
  EXPECT_EQ(sonuc(kopyala(kopyaIstegi(kaynak(), hedef(), true))), "hedef kaydedilemedi");
  EXPECT_FALSE(var(geciciYerel()));
  EXPECT_EQ(dosyaOku(k.yerel("h.bin/ic")), "ic");
}

// Copying a file onto itself with UzerineYaz keeps the source contents and leaves no temporary
// file.
TEST_F(KopyaTest, KendiUzerine) {
  auto c = kopyala(kopyaIstegi(kaynak(), kaynak(), true));
#ifdef _WIN32
  // The source is still open, without delete sharing: the replacing rename is refused.
  EXPECT_EQ(sonuc(c), "hedef kaydedilemedi");
#else
  EXPECT_EQ(sonuc(c), "tamam");
#endif
  EXPECT_TRUE(dosyaOku(k.yerel("k.bin")) == kaynakVeri);
  EXPECT_FALSE(var(k.yerel("k.bin.dorlan-gecici")));
}

// Failures before the copy starts (opening the source or the temporary file) leave a leftover
// temporary file. Failures during or after it (read, write, close, rename) remove the temporary
// file. The target and source stay as they were in every row.
TEST_F(KopyaTest, HatalarGeciciyiSilerHedefiKorur) {
  struct {
    const char* ad;
    FsIslem islem;
    std::string son;
    std::string ileti;
    bool geciciKalir;
  } durumlar[] = {
      {"kaynak acma", FsIslem::Ac, "k.bin", "kaynak acilamadi", true},
      {"gecici acma", FsIslem::Ac, ".dorlan-gecici", "hedef olusturulamadi", true},
      {"okuma", FsIslem::DosyaOku, "k.bin", "kopyalanamadi", false},
      {"yazma", FsIslem::DosyaYaz, ".dorlan-gecici", "kopyalanamadi", false},
      {"kapatma", FsIslem::DosyaKapat, ".dorlan-gecici", "kopyalanamadi", false},
      {"yeniden adlandirma", FsIslem::Yeniden, "h.bin", "hedef kaydedilemedi", false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // Both files are written again each row, since some rows remove the temporary file.
    dosyaYaz(hedefYerel(), "eski");
    // A temporary file an abandoned session left: failures before the copy leave it.
    dosyaYaz(geciciYerel(), "terk edilmis");
    SahteDosyaSistemi fs;
    fs.bozuk(d.islem, d.son);
    EXPECT_EQ(sonuc(kopyala(kopyaIstegi(kaynak(), hedef(), true), fs)), d.ileti);
    EXPECT_EQ(var(geciciYerel()), d.geciciKalir);
    EXPECT_EQ(dosyaOku(hedefYerel()), "eski");
    EXPECT_TRUE(dosyaOku(k.yerel("k.bin")) == kaynakVeri);
  }
}

// Unlike yaz2, a short write stops the copy as a failure, and both files are absent after it.
TEST_F(KopyaTest, KisaYazmaKopyayiDurdurur) {
  sahte.kisaYaz(1000);
  EXPECT_EQ(sonuc(kopyala(kopyaIstegi(kaynak(), hedef()), sahte)), "kopyalanamadi");
  EXPECT_FALSE(var(geciciYerel()));
  EXPECT_FALSE(var(hedefYerel()));
}

// With the target's status unreadable, the existing target is still not replaced without
// UzerineYaz.
TEST_F(KopyaTest, DenetimdenSonraBelirenHedefDegistirilmez) {
  dosyaYaz(hedefYerel(), "baskasi");
  sahte.bozuk(FsIslem::Durum, "\\h.bin");
  EXPECT_EQ(sonuc(kopyala(kopyaIstegi(kaynak(), hedef()), sahte)), "hedef dosya zaten var");
  EXPECT_FALSE(var(geciciYerel()));
  EXPECT_EQ(dosyaOku(hedefYerel()), "baskasi");
}

// Every call the copy makes is recorded, so their order can be checked.
TEST_F(KopyaTest, KaynakAdlandirmadanSonraKapanir) {
  std::vector<std::pair<FsIslem, std::string>> cagrilar;
  sahte.kararVer([&](FsIslem i, std::string_view yol) -> std::optional<FsHata> {
    cagrilar.emplace_back(i, std::string(yol));
    return std::nullopt;
  });
  ASSERT_EQ(sonuc(kopyala(kopyaIstegi(kaynak(), hedef()), sahte)), "tamam");
  auto bul = [&](FsIslem i, const std::string& yol) {
    // The index of the first matching call, or cagrilar.size() when there is none.
    return std::find(cagrilar.begin(), cagrilar.end(), std::make_pair(i, yol)) - cagrilar.begin();
  };
  const auto kapat = bul(FsIslem::DosyaKapat, kaynak());
  ASSERT_LT(kapat, static_cast<std::ptrdiff_t>(cagrilar.size()));
  // Without a rename call, bul returns the size, and this comparison fails.
  EXPECT_GT(kapat, bul(FsIslem::Yeniden, hedef()));
  EXPECT_EQ(kapat, static_cast<std::ptrdiff_t>(cagrilar.size()) - 1);
}

// ---- sil --------------------------------------------------------------------

veriIslem silIstegi(std::string yol) {
  // Kaynak, Hedef and UzerineYaz are filled in to show that sil does not depend on them.
  veriIslem v;
  v.Yol = std::move(yol);
  v.Kaynak = v.Hedef = "yok sayilir";
  v.UzerineYaz = true;
  return v;
}

// Deleting a file answers with "yol" alone, the cleaned path. A read-only file is removed too, and
// the sibling folder stays.
TEST_F(DosyaTest, SilDosya) {
  fs::create_directory(k.yerel("veri"));
  dosyaYaz(k.yerel("a.txt"), "a");
  dosyaYaz(k.yerel("ro.txt"), "r");
  saltOkunur(k.yerel("ro.txt"));

  auto c = sil(silIstegi(k.z("veri") + "\\..\\a.txt"));
  ASSERT_EQ(sonuc(c), "tamam");
  std::string yol;
  json::metinYaz(yol, k.z("a.txt"));
  EXPECT_EQ(kodlu(c), "{\"yol\":" + yol + "}");
  EXPECT_FALSE(var(k.yerel("a.txt")));

  ASSERT_EQ(sonuc(sil(silIstegi(k.z("ro.txt")))), "tamam");
  EXPECT_FALSE(var(k.yerel("ro.txt")));
  EXPECT_TRUE(var(k.yerel("veri")));
}

// Empty and nested folders are removed, including read-only files deep inside. The reply adds
// "klasor": true.
TEST_F(DosyaTest, SilKlasorAgaci) {
  fs::create_directory(k.yerel("bos"));
  fs::create_directories(k.yerel("agac/a/b/c"));
  dosyaYaz(k.yerel("agac/x.txt"), "x");
  dosyaYaz(k.yerel("agac/a/b/y.txt"), "y");
  dosyaYaz(k.yerel("agac/a/b/c/ro.txt"), "r");
  saltOkunur(k.yerel("agac/a/b/c/ro.txt"));
  saltOkunur(k.yerel("agac/x.txt"));

  for (const char* ad : {"bos", "agac"}) {
    auto c = sil(silIstegi(k.z(ad)));
    ASSERT_EQ(sonuc(c), "tamam") << ad;
    EXPECT_EQ(anahtarlar(c), (std::vector<std::string>{"klasor", "yol"}));
    EXPECT_TRUE(mantik(c, "klasor"));
    EXPECT_EQ(yazi(c, "yol"), k.z(ad));
    EXPECT_FALSE(var(k.yerel(ad)));
  }
}

// "Q:\" gives "dosya bulunamadi" here, while KokSahte, which reports every path as a folder, gives
// the root message below. So the existence check comes before the root guard.
TEST_F(DosyaTest, SilBulunamayan) {
  dosyaYaz(k.yerel("a.txt"), "a");
  fs::create_directory(k.yerel("alt"));
  EXPECT_EQ(sonuc(sil(silIstegi(k.z("yok")))), "dosya bulunamadi");
  // A path holding U+0000 names nothing, not the file before it.
  EXPECT_EQ(sonuc(sil(silIstegi(k.z("a.txt") + nul + "x"))), "dosya bulunamadi");
  EXPECT_EQ(sonuc(sil(silIstegi(k.z("alt") + nul))), "dosya bulunamadi");
  EXPECT_EQ(sonuc(sil(silIstegi("Q:\\"))), "dosya bulunamadi");
  EXPECT_EQ(sonuc(sil(silIstegi(""))), "yol bos");
  EXPECT_EQ(sonuc(sil(silIstegi("C:"))), "yol mutlak olmali");
  EXPECT_TRUE(var(k.yerel("a.txt")));
  EXPECT_TRUE(var(k.yerel("alt")));
}

// The faults fail the whole-tree removal and the file removal, each with its own message, and
// leave the contents on disk.
TEST_F(DosyaTest, SilmeHatalari) {
  fs::create_directory(k.yerel("alt"));
  dosyaYaz(k.yerel("alt/x"), "x");
  dosyaYaz(k.yerel("a.txt"), "a");
  sahte.bozuk(FsIslem::AgacSil, "\\alt");
  sahte.bozuk(FsIslem::Sil, "\\a.txt");
  EXPECT_EQ(sonuc(sil(silIstegi(k.z("alt")), sahte)), "klasör silinemedi");
  EXPECT_EQ(sonuc(sil(silIstegi(k.z("a.txt")), sahte)), "silinemedi");
  EXPECT_TRUE(var(k.yerel("alt/x")));
  EXPECT_TRUE(var(k.yerel("a.txt")));
}

// Every path is a folder and nothing is ever removed: the guard is tested on
// roots without any chance of a real removal reaching them.
class KokSahte : public DosyaSistemi {
 public:
  // Paths handed to sil or agacSil, in call order.
  std::vector<std::string> silinen;
  // Reading folders, opening, and renaming below all fail with a default FsHata; status reports
  // every path as an existing folder.
  FsSonuc<std::unique_ptr<Klasor>> klasorOku(std::string_view) override { return {nullptr, FsHata{}}; }
  FsSonuc<Durum> durum(std::string_view) override { return {Durum{true, 0, {}}, {}}; }
  FsSonuc<std::unique_ptr<Dosya>> ac(std::string_view, AcmaKipi) override { return {nullptr, FsHata{}}; }
  FsDurum yenidenAdlandir(std::string_view, std::string_view, bool) override { return FsHata{}; }
  // Records the path and reports success, touching nothing on disk.
  FsDurum sil(std::string_view yol) override {
    silinen.emplace_back(yol);
    return std::nullopt;
  }
  // Same for whole-tree removal.
  FsDurum agacSil(std::string_view yol) override {
    silinen.emplace_back(yol);
    return std::nullopt;
  }
};

TEST(SilKoruma, SurucuKokuSilinmez) {
  struct {
    std::string yol, temiz;
    bool durdurulur;
  } durumlar[] = {
      {"C:\\", "C:\\", true},
      {"c:/", "c:\\", true},
      {"Z:\\", "Z:\\", true},
      {"c:\\..\\..\\", "c:\\", true},
      {"\\\\?\\C:\\", "\\\\?\\C:\\", true},
      {"\\\\server\\share\\", "\\\\server\\share\\", true},
      {"\\\\server\\share", "\\\\server\\share", true},
      {"\\\\?\\UNC\\srv\\pay\\", "\\\\?\\UNC\\srv\\pay\\", true},
      {"C:\\x", "C:\\x", false},
      {"C:\\a\\..", "C:\\", true},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.yol);
    KokSahte fs;
    auto c = sil(silIstegi(d.yol), fs);
    if (d.durdurulur) {
      EXPECT_EQ(sonuc(c), "sürücü kökü silinemez");
      EXPECT_TRUE(fs.silinen.empty());
    } else {
      ASSERT_EQ(sonuc(c), "tamam");
      EXPECT_TRUE(mantik(c, "klasor"));
      // Exactly one removal call, with the cleaned path.
      EXPECT_EQ(fs.silinen, std::vector<std::string>{d.temiz});
    }
  }
}

#ifndef _WIN32
// A link to a folder is removed as a link, with "klasor": true, and its target stays. A folder
// holding such a link is removed without following it. A dangling link is reported as not found
// and left in place.
TEST_F(DosyaTest, SilBaglantilarYalnizcaBaglantiyiSiler) {
  fs::create_directory(k.yerel("hedef"));
  dosyaYaz(k.yerel("hedef/x"), "x");
  fs::create_directory_symlink(k.yerel("hedef"), k.yerel("bag"));
  fs::create_directory(k.yerel("tutan"));
  fs::create_directory_symlink(k.yerel("hedef"), k.yerel("tutan/ic"));
  fs::create_symlink(k.yerel("yok"), k.yerel("kopuk"));

  auto c = sil(silIstegi(k.z("bag")));
  ASSERT_EQ(sonuc(c), "tamam");
  EXPECT_TRUE(mantik(c, "klasor"));
  EXPECT_FALSE(var(k.yerel("bag")));
  EXPECT_EQ(dosyaOku(k.yerel("hedef/x")), "x");

  ASSERT_EQ(sonuc(sil(silIstegi(k.z("tutan")))), "tamam");
  EXPECT_FALSE(var(k.yerel("tutan")));
  EXPECT_EQ(dosyaOku(k.yerel("hedef/x")), "x");

  EXPECT_EQ(sonuc(sil(silIstegi(k.z("kopuk")))), "dosya bulunamadi");
  EXPECT_TRUE(var(k.yerel("kopuk")));
}
#endif

#ifdef _WIN32
// A file this process holds open without delete sharing, as another program would.
class Tutucu {
 public:
  // Opens an existing file for reading and writing, sharing read and write but not delete, so
  // removal or replacement by another handle fails while it is held.
  explicit Tutucu(const fs::path& p)
      : h_(CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  // The handle is closed only when the open succeeded.
  ~Tutucu() {
    if (acik()) CloseHandle(h_);
  }
  bool acik() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

// While one file is held, deleting it fails. Deleting its tree fails as well, yet removes every
// other entry it can reach.
TEST_F(DosyaTest, SilAcikTutulanDosya) {
  fs::create_directories(k.yerel("agac/alt"));
  dosyaYaz(k.yerel("agac/tutulan"), "t");
  dosyaYaz(k.yerel("agac/alt/diger"), "d");
  dosyaYaz(k.yerel("agac/baska"), "b");
  {
    Tutucu t(k.yerel("agac/tutulan"));
    ASSERT_TRUE(t.acik());
    EXPECT_EQ(sonuc(sil(silIstegi(k.z("agac\\tutulan")))), "silinemedi");
    EXPECT_EQ(sonuc(sil(silIstegi(k.z("agac")))), "klasör silinemedi");
    EXPECT_TRUE(var(k.yerel("agac/tutulan")));
    // The partial removal is kept, not rolled back.
    EXPECT_FALSE(var(k.yerel("agac/alt")));
    EXPECT_FALSE(var(k.yerel("agac/baska")));
  }
  // Once the handle closed at the end of the block, the tree goes.
  ASSERT_EQ(sonuc(sil(silIstegi(k.z("agac")))), "tamam");
  EXPECT_FALSE(var(k.yerel("agac")));
}

// A held target makes the replacing rename fail; the temporary file is removed and the old
// contents stay.
TEST_F(DosyaTest, AcikTutulanHedefAdlandirmayiEngeller) {
  dosyaYaz(k.yerel("a.txt"), "eski");
  Tutucu t(k.yerel("a.txt"));
  ASSERT_TRUE(t.acik());
  EXPECT_EQ(sonuc(yaz2(yazIstegi(k.z("a.txt"), "yeni", true, true, true))), "dosya kaydedilemedi");
  EXPECT_FALSE(var(k.yerel("a.txt.dorlan-gecici")));
  EXPECT_EQ(dosyaOku(k.yerel("a.txt")), "eski");
}
#endif

// ---- U+0000 -----------------------------------------------------------------

TEST_F(DosyaTest, SifirIcerenYolHicbirSeyiAdlandirmaz) {
  // A path with a zero cannot start a session and never has one, and as a copy source it is not a
  // file.
  dosyaYaz(k.yerel("a.txt"), "a");
  auto yazIlk = yazIstegi(k.z("a.txt") + nul, "x", true, true, true);
  EXPECT_EQ(sonuc(yaz2(yazIlk)), "dosya olusturulamadi");
  yazIlk.Ilk = false;
  EXPECT_EQ(sonuc(yaz2(yazIlk)), "yazma oturumu bulunamadi");
  EXPECT_EQ(sonuc(kopyala(kopyaIstegi(k.z("a.txt") + nul + "b", k.z("b.txt")))), "kaynak dosya degil");
  EXPECT_EQ(dosyaOku(k.yerel("a.txt")), "a");
  // The folder still holds only a.txt, so nothing was created under a name cut at the zero.
  EXPECT_EQ(std::distance(fs::directory_iterator(k.yerel()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace dosya
