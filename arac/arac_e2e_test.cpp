// dy run as a child process, as a person would run it: its standard output,
// standard error and exit status, and the files it leaves. The plugin is the
// native build's, or the Windows .exe under Wine when DY_ARAC_EKLENTI names it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>

#include "json.h"

// The process environment, copied into each child so that extra entries are added to it rather
// than replacing it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t C = 524288;  // the plugin's largest chunk

// "wine /path/dosya-yoneticisi.exe" for the Wine variant; empty for the native plugin beside dy.
std::string eklenti() {
  const char* e = std::getenv("DY_ARAC_EKLENTI");
  return e ? e : "";
}
bool wine() { return !eklenti().empty(); }

// What one run of dy left. kod is the exit status, or 128 plus the signal number when dy was
// killed, and -1 when it never started.
struct Calisma {
  int kod = -1;
  std::string cikti, hata;
};

// pread from offset 0 reads the whole memfd, even though the child's writes moved the shared file
// offset to its end.
std::string memfdOku(int fd) {
  std::string s;
  char t[65536];
  off_t konum = 0;
  for (ssize_t n; (n = pread(fd, t, sizeof t, konum)) > 0; konum += n) s.append(t, static_cast<std::size_t>(n));
  return s;
}

// Runs dy with exactly `argumanlar`; standard error goes to `hataFd` when
// given, else into memory.
Calisma dyCiplak(const std::vector<std::string>& argumanlar, const std::vector<std::string>& ekOrtam = {},
                 int hataFd = -1) {
  // DY_PROGRAMI is both argv[0] and the path posix_spawn runs, so it must be a path; no PATH
  // search is done.
  std::vector<std::string> argv{DY_PROGRAMI};
  argv.insert(argv.end(), argumanlar.begin(), argumanlar.end());
  std::vector<std::string> ortam;
  for (char** e = environ; *e; ++e) ortam.emplace_back(*e);
  // Extra entries such as TZ=UTC0 go after the inherited ones.
  ortam.insert(ortam.end(), ekOrtam.begin(), ekOrtam.end());
  // The pointers point into v's strings, so v must stay alive and unchanged until the spawn. The
  // trailing null ends the array, as exec requires.
  auto isaretciler = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  auto argvP = isaretciler(argv), ortamP = isaretciler(ortam);
  // MFD_CLOEXEC keeps the memfds out of the child except as the descriptors dup2 places at 1 and
  // 2.
  int cikti = memfd_create("dy-cikti", MFD_CLOEXEC), hata = memfd_create("dy-hata", MFD_CLOEXEC);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Standard input is /dev/null, so a dy that reads it sees end of file at once instead of
  // waiting.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, cikti, 1);
  // When hataFd is given, the in-memory error file is never written and c.hata comes back empty.
  posix_spawn_file_actions_adddup2(&fa, hataFd >= 0 ? hataFd : hata, 2);
  pid_t pid = -1;
  Calisma c;
  if (posix_spawn(&pid, argvP[0], &fa, nullptr, argvP.data(), ortamP.data()) == 0) {
    int durum = 0;
    // Retries only when a signal interrupts the wait.
    while (waitpid(pid, &durum, 0) < 0 && errno == EINTR) {
    }
    c.kod = WIFEXITED(durum) ? WEXITSTATUS(durum) : 128 + WTERMSIG(durum);
  } else {
    ADD_FAILURE() << "dy could not be started: " << DY_PROGRAMI;
  }
  posix_spawn_file_actions_destroy(&fa);
  // Read even when the spawn failed; both are then empty.
  c.cikti = memfdOku(cikti);
  c.hata = memfdOku(hata);
  close(cikti);
  close(hata);
  return c;
}

// Runs dy with the plugin this variant drives (its option first) and `argumanlar`.
Calisma dy(std::vector<std::string> argumanlar, const std::vector<std::string>& ekOrtam = {}, int hataFd = -1) {
  // The plugin option goes before the command, so {"ping"} becomes {"--eklenti", value of
  // DY_ARAC_EKLENTI, "ping"}.
  if (wine()) argumanlar.insert(argumanlar.begin(), {"--eklenti", eklenti()});
  return dyCiplak(argumanlar, ekOrtam, hataFd);
}

std::ostream& operator<<(std::ostream& o, const Calisma& c) {
  // Standard output is cut at 2000 characters so a long listing does not flood a failure message.
  return o << "exit " << c.kod << "\n--- stdout:\n" << c.cikti.substr(0, 2000) << "\n--- stderr:\n" << c.hata;
}

// Under Wine: one persistent wineserver for the run, and a first start that
// lets a fresh prefix settle before anything is measured against it.
class WineHazirligi : public testing::Environment {
 public:
  void SetUp() override {
    if (!wine()) return;
    (void)std::system("wineserver -p >/dev/null 2>&1");
    (void)dy({"merhaba"});
  }
};
// Registered during static initialization; gtest owns the environment and runs its SetUp before
// any test.
[[maybe_unused]] const auto* wineHazirligi = testing::AddGlobalTestEnvironment(new WineHazirligi);

class GeciciKlasor {
 public:
  // mkdtemp replaces the XXXXXX in place. On failure yol_ stays empty and the destructor removes
  // nothing.
  GeciciKlasor() {
    std::string sablon = (fs::temp_directory_path() / "dy-arac-XXXXXX").string();
    if (mkdtemp(sablon.data())) yol_ = sablon;
    else ADD_FAILURE() << "mkdtemp " << sablon;
  }
  ~GeciciKlasor() {
    std::error_code e;
    // Removal errors are ignored, so the destructor never throws.
    if (!yol_.empty()) fs::remove_all(yol_, e);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;
  fs::path operator/(std::string_view ad) const { return yol_ / ad; }
  const fs::path& yol() const { return yol_; }

 private:
  fs::path yol_;
};

// The plugin-side form of a local path, as dy's own conversion gives it.
std::string zYolu(const fs::path& p) {
  // For example, /tmp/a/b becomes Z:\tmp\a\b.
  std::string s = "Z:" + p.string();
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string rastgele(std::size_t n, std::uint64_t tohum = 1) {
  // Seeded with tohum plus n, so equal arguments give equal bytes on every run, and different
  // lengths differ in content, not only in size.
  std::mt19937_64 r(tohum + n);
  std::string s(n, '\0');
  // Each byte is the low 8 bits of one 64-bit draw.
  for (char& c : s) c = static_cast<char>(r());
  return s;
}

void yaz(const fs::path& p, std::string_view s) {
  // Replaces the whole file; an existing one is truncated first.
  std::ofstream(p, std::ios::binary).write(s.data(), static_cast<std::streamsize>(s.size()));
}

std::string oku(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Sets both access and modification time to saniye seconds since the epoch.
void zamanKoy(const fs::path& p, std::int64_t saniye) {
  timespec t[2] = {{static_cast<time_t>(saniye), 0}, {static_cast<time_t>(saniye), 0}};
  // A failing ASSERT here returns only from this helper; the calling test goes on with the time
  // unset.
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0) << p;
}

std::vector<std::string> satirlar(const std::string& s) {
  std::vector<std::string> v;
  std::size_t bas = 0;
  // Splits on newlines: "a\nb\n" and "a\nb" both give {"a", "b"}, with no empty last entry.
  for (std::size_t p; (p = s.find('\n', bas)) != std::string::npos; bas = p + 1) v.push_back(s.substr(bas, p - bas));
  if (bas < s.size()) v.push_back(s.substr(bas));
  return v;
}

sdk::json::Nesne jsonNesne(const std::string& metin) {
  auto d = sdk::json::coz(metin);
  EXPECT_TRUE(d) << metin;
  // On a parse failure the failure is recorded and an empty object returned, so alan then reports
  // each field as missing.
  if (!d) return {};
  auto* n = std::get_if<sdk::json::Nesne>(&d->v);
  EXPECT_TRUE(n) << metin;
  return n ? *n : sdk::json::Nesne{};
}

template <class T>
T alan(const sdk::json::Nesne& n, const std::string& anahtar) {
  auto it = n.find(anahtar);
  // A field of another type counts as missing; T{} is returned so the test can go on.
  if (it == n.end() || !std::holds_alternative<T>(it->second.v)) {
    ADD_FAILURE() << "no field " << anahtar;
    return T{};
  }
  return std::get<T>(it->second.v);
}

// ---------------------------------------------------------------- listele

TEST(Listele, LsGibiSatirlarYerelSaatle) {
  GeciciKlasor k;
  fs::create_directory(k / "alt");
  yaz(k / "b.txt", "12345");
  yaz(k / "a.txt", rastgele(12345));
  zamanKoy(k / "alt", 1614834360);  // 2021-03-04 05:06 UTC
  zamanKoy(k / "a.txt", 1614834420);
  zamanKoy(k / "b.txt", 1614834480);
  struct stat st {};
  ASSERT_EQ(stat((k / "alt").c_str(), &st), 0);
  // A folder's size is the file system's own figure: Wine reports 0 for every folder.
  std::string klasorBoyutu = std::to_string(wine() ? 0 : st.st_size);
  // Right-aligns the folder size in five columns: "4096" gets one space, "0" gets four, and longer
  // figures get none.
  std::string genislik(5 - std::min<std::size_t>(5, klasorBoyutu.size()), ' ');
  struct {
    const char* tz;
    std::string yol;
    std::vector<std::string> beklenen;
  } durumlar[] = {
      {"TZ=UTC0",
       k.yol().string(),
       {"d " + genislik + klasorBoyutu + " 2021-03-04 05:06 alt", "- 12345 2021-03-04 05:07 a.txt",
        "-     5 2021-03-04 05:08 b.txt", "toplam 3"}},
      // Three hours east; the path in its Windows form.
      {"TZ=XYZ-3",
       zYolu(k.yol()),
       {"d " + genislik + klasorBoyutu + " 2021-03-04 08:06 alt", "- 12345 2021-03-04 08:07 a.txt",
        "-     5 2021-03-04 08:08 b.txt", "toplam 3"}},
  };
  // Each case adds its own TZ to the environment, and the listing shows times in that zone.
  for (const auto& d : durumlar) {
    auto c = dy({"listele", d.yol}, {d.tz});
    ASSERT_EQ(c.kod, 0) << c;
    EXPECT_EQ(satirlar(c.cikti), d.beklenen) << d.tz;
    EXPECT_EQ(c.hata, "");
  }
}

TEST(Listele, BosKlasor) {
  GeciciKlasor k;
  auto c = dy({"listele", k.yol().string()});
  ASSERT_EQ(c.kod, 0) << c;
  EXPECT_EQ(c.cikti, "toplam 0\n");
}

TEST(Listele, IkiBinBirDosyadaKesildiSatiri) {
  GeciciKlasor k;
  // f0000 to f2000 make 2001 empty files, one more than the 2000 entries a listing shows.
  for (int i = 0; i <= 2000; ++i) {
    char ad[16];
    std::snprintf(ad, sizeof ad, "f%04d", i);
    yaz(k / ad, "");
  }
  auto c = dy({"listele", k.yol().string()});
  ASSERT_EQ(c.kod, 0) << c;
  auto s = satirlar(c.cikti);
  // Expects 2000 entries, then the total line, then the note that the listing was cut.
  ASSERT_EQ(s.size(), 2002u) << c;
  // Entries come in name order, each an empty file of size 0.
  EXPECT_TRUE(s[0].starts_with("- 0 ") && s[0].ends_with(" f0000")) << s[0];
  EXPECT_TRUE(s[1999].ends_with(" f1999")) << s[1999];
  EXPECT_EQ(s[2000], "toplam 2001");
  EXPECT_EQ(s[2001], "liste 2000 kayitta kesildi: 1 kayit gosterilmedi");
}

// ---------------------------------------------------------------- exit status

TEST(Cikis, KodlarVeIletiler) {
  GeciciKlasor k;
  const std::string kullanim =
      "kullanim: dy [--eklenti KOMUT] [--json] listele|indir|yukle|kopyala|sil|ping|merhaba ... (ayrinti: dy --help)\n";
  struct {
    std::vector<std::string> argumanlar;
    int kod;
    std::string cikti;  // a prefix of standard output
    std::string hata;   // standard error, whole
  } durumlar[] = {
      {{"--help"}, 0, "dy: dosya-yoneticisi eklentisini", ""},
      {{"merhaba"}, 0, "eklenti: dosya-yoneticisi\nprotokol: 2\n", ""},
      {{"bilinmez"}, 2, "", "dy: bilinmeyen komut: bilinmez\n" + kullanim},
      {{"listele"}, 2, "", "dy: listele 1 arguman ister, 0 verildi\n" + kullanim},
      {{"indir", "-k", "0", "/a", "b"}, 2, "", "dy: -k 1 ile 32 arasinda bir sayi ister: 0\n" + kullanim},
      {{"sil", "--uzerine-yaz", "/a"}, 2, "", "dy: --uzerine-yaz sil ile kullanilmaz\n" + kullanim},
      // The plugin's messages, as they came.
      {{"listele", (k / "yok").string()}, 1, "", "dy: klasor okunamadi\n"},
      {{"listele", "goreli"}, 1, "", "dy: yol mutlak olmali\n"},
      {{"indir", (k / "yok").string(), (k / "yerel").string()}, 1, "", "dy: dosya acilamadi\n"},
      {{"kopyala", (k / "yok").string(), (k / "h").string()}, 1, "", "dy: kaynak dosya degil\n"},
      {{"sil", (k / "yok").string()}, 1, "", "dy: dosya bulunamadi\n"},
      // Failures on dy's side.
      {{"yukle", (k / "yok").string(), (k / "h").string()},
       1,
       "",
       "dy: " + (k / "yok").string() + ": No such file or directory\n"},
      {{"--eklenti", "/yok/eklenti", "ping"},
       1,
       "",
       "dy: eklenti baslatilamadi: /yok/eklenti: No such file or directory\n"},
      {{"--eklenti", "false", "ping"}, 1, "", "dy: eklenti yanit vermeden kapandi (cikis kodu 1)\n"},
  };
  // Standard output is checked only as a prefix; standard error must match whole.
  for (const auto& d : durumlar) {
    auto c = dy(d.argumanlar);
    EXPECT_EQ(c.kod, d.kod) << d.argumanlar[0] << "\n" << c;
    EXPECT_TRUE(c.cikti.starts_with(d.cikti)) << c;
    EXPECT_EQ(c.hata, d.hata) << d.argumanlar[0];
  }
  // A refused download leaves no local file.
  EXPECT_FALSE(fs::exists(k / "yerel"));
}

TEST(Cikis, ArgumansizYardimVeKullanimHatasi) {
  // Run with no arguments at all, not even the Wine plugin option. The help goes to standard
  // output with exit status 2.
  auto c = dyCiplak({});
  EXPECT_EQ(c.kod, 2) << c;
  EXPECT_TRUE(c.cikti.starts_with("dy: dosya-yoneticisi eklentisini")) << c;
  EXPECT_NE(c.cikti.find("dy listele 'Z:\\tmp'"), std::string::npos) << c;
  EXPECT_EQ(c.hata, "");
  // Options alone name no command.
  auto s = dy({"--json"});
  EXPECT_EQ(s.kod, 2) << s;
  EXPECT_TRUE(s.hata.starts_with("dy: komut verilmedi\nkullanim: dy ")) << s;
}

TEST(Cikis, PingMikrosaniyeYazar) {
  auto c = dy({"ping"});
  ASSERT_EQ(c.kod, 0) << c;
  // Only the form is checked, since the figure varies from run to run.
  EXPECT_TRUE(std::regex_match(c.cikti, std::regex("ping: [0-9]+ µs\n"))) << c.cikti;
}

TEST(Cikis, BoslukluYoldakiEklentiTirnaklaBaslar) {
  GeciciKlasor k;
  const std::string komut = eklenti();
  // The plugin binary: under Wine, the path after "wine " in the command; natively, the SDK build
  // reached from dy's folder.
  const fs::path program =
      wine() ? fs::path(komut.substr(komut.find(' ') + 1))
             : fs::path(DY_PROGRAMI).parent_path() / "../eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi";
  const fs::path kopya = k / "bir klasor" / program.filename();
  fs::create_directory(kopya.parent_path());
  fs::copy_file(program, kopya);
  // Quoted so the space in the folder name stays within one word; under Wine only the path is
  // quoted.
  auto c = dyCiplak({"--eklenti", (wine() ? "wine \"" : "\"") + kopya.string() + "\"", "merhaba"});
  EXPECT_EQ(c.kod, 0) << c;
  EXPECT_EQ(c.cikti, "eklenti: dosya-yoneticisi\nprotokol: 2\n");
  // An unclosed quote is a usage error, exit 2.
  auto kapanmamis = dyCiplak({"--eklenti", "\"" + kopya.string(), "merhaba"});
  EXPECT_EQ(kapanmamis.kod, 2) << kapanmamis;
}

// ---------------------------------------------------------------- transfers

struct AktarimDurumu {
  std::int64_t boyut;
  int yolda;
};

class AktarimBoyutu : public testing::TestWithParam<AktarimDurumu> {};

// Uploads the source, then downloads the upload, checking both outputs and that each copy equals
// the source.
TEST_P(AktarimBoyutu, YukleVeIndirBaytBaytAyni) {
  GeciciKlasor k;
  const std::string veri = rastgele(static_cast<std::size_t>(GetParam().boyut));
  yaz(k / "kaynak", veri);
  auto y = dy({"yukle", (k / "kaynak").string(), (k / "hedef").string()});
  ASSERT_EQ(y.kod, 0) << y;
  EXPECT_EQ(y.cikti, "yuklendi: " + (k / "kaynak").string() + " -> " + zYolu(k / "hedef") + " (" +
                         std::to_string(veri.size()) + " bayt)\n");
  // Standard error is no terminal here: no progress bar.
  EXPECT_EQ(y.hata, "");
  EXPECT_EQ(oku(k / "hedef"), veri);
  // A finished upload leaves no temporary file behind.
  EXPECT_FALSE(fs::exists(k / "hedef.dorlan-gecici"));

  // The download runs with this case's number of requests in flight.
  auto d = dy({"indir", "-k", std::to_string(GetParam().yolda), (k / "hedef").string(), (k / "indirilen").string()});
  ASSERT_EQ(d.kod, 0) << d;
  EXPECT_EQ(d.cikti, "indirildi: " + zYolu(k / "hedef") + " -> " + (k / "indirilen").string() + " (" +
                         std::to_string(veri.size()) + " bayt)\n");
  EXPECT_EQ(d.hata, "");
  EXPECT_EQ(oku(k / "indirilen"), veri);
}

// Sizes 0, 1, exactly one chunk, one byte over, and three chunks plus 12345 bytes; the last size
// is also run with 1 and 8 requests in flight.
INSTANTIATE_TEST_SUITE_P(Boyutlar, AktarimBoyutu,
                         testing::Values(AktarimDurumu{0, 4}, AktarimDurumu{1, 4}, AktarimDurumu{C, 4},
                                         AktarimDurumu{C + 1, 4}, AktarimDurumu{3 * C + 12345, 4},
                                         AktarimDurumu{3 * C + 12345, 1}, AktarimDurumu{3 * C + 12345, 8}));

TEST(Aktarim, VarOlanHedefYalnizUzerineYazIle) {
  GeciciKlasor k;
  yaz(k / "kaynak", "yeni");
  yaz(k / "hedef", "eski");
  auto r = dy({"yukle", (k / "kaynak").string(), (k / "hedef").string()});
  EXPECT_EQ(r.kod, 1) << r;
  EXPECT_EQ(r.hata, "dy: dosya zaten var\n");
  // The refused upload left the existing target untouched.
  EXPECT_EQ(oku(k / "hedef"), "eski");
  auto u = dy({"yukle", "--uzerine-yaz", (k / "kaynak").string(), (k / "hedef").string()});
  ASSERT_EQ(u.kod, 0) << u;
  EXPECT_EQ(oku(k / "hedef"), "yeni");
}

TEST(Aktarim, IndirmeYerelDosyaninBoyutundanSurer) {
  GeciciKlasor k;
  const std::string veri = rastgele(static_cast<std::size_t>(3 * C + 777));
  yaz(k / "uzak", veri);
  // Local prefixes from empty to the whole file. The whole file still succeeds, with nothing left
  // to read.
  for (std::int64_t kalan : {std::int64_t{0}, std::int64_t{1}, C, C + 99999, static_cast<std::int64_t>(veri.size())}) {
    yaz(k / "yerel", std::string_view(veri).substr(0, static_cast<std::size_t>(kalan)));
    auto c = dy({"indir", "--devam", (k / "uzak").string(), (k / "yerel").string()});
    ASSERT_EQ(c.kod, 0) << kalan << "\n" << c;
    EXPECT_EQ(oku(k / "yerel"), veri) << kalan;
    // The resume note appears exactly when the local file was non-empty.
    bool devamNotu = c.cikti.find(std::to_string(kalan) + " bayttan devam edildi") != std::string::npos;
    EXPECT_EQ(devamNotu, kalan > 0) << c.cikti;
  }
  // A local file longer than the remote one cannot be a start of it.
  yaz(k / "yerel", veri + "fazla");
  auto c = dy({"indir", "--devam", (k / "uzak").string(), (k / "yerel").string()});
  EXPECT_EQ(c.kod, 1) << c;
  // The offset asked is the local size, 5 bytes past the remote end.
  EXPECT_EQ(c.hata, "dy: dosya " + std::to_string(veri.size()) + " bayt, " + std::to_string(veri.size() + 5) +
                        ". bayttan okunamaz\n");
  // Without --devam the local file starts over.
  yaz(k / "yerel", std::string(10, 'x') + veri);
  // Without --devam the 10 leading bytes are not taken as a prefix; the file is written again from
  // its start.
  auto t = dy({"indir", (k / "uzak").string(), (k / "yerel").string()});
  ASSERT_EQ(t.kod, 0) << t;
  EXPECT_EQ(oku(k / "yerel"), veri);
}

TEST(Aktarim, YuklemeGeciciDosyadanSurer) {
  GeciciKlasor k;
  const std::string veri = rastgele(static_cast<std::size_t>(3 * C + 4321), 7);
  yaz(k / "kaynak", veri);
  // Temporary prefixes from empty to the whole file. An empty one resumes nothing, so no note
  // appears.
  for (std::int64_t onek : {std::int64_t{0}, C, C + 12345, static_cast<std::int64_t>(veri.size())}) {
    fs::remove(k / "hedef");
    // What an upload cut off after `onek` bytes leaves beside its target.
    yaz(k / "hedef.dorlan-gecici", std::string_view(veri).substr(0, static_cast<std::size_t>(onek)));
    auto c = dy({"yukle", "--devam", (k / "kaynak").string(), (k / "hedef").string()});
    ASSERT_EQ(c.kod, 0) << onek << "\n" << c;
    EXPECT_EQ(oku(k / "hedef"), veri) << onek;
    EXPECT_FALSE(fs::exists(k / "hedef.dorlan-gecici")) << onek;
    bool devamNotu = c.cikti.find(std::to_string(onek) + " bayttan devam edildi") != std::string::npos;
    EXPECT_EQ(devamNotu, onek > 0) << c.cikti;
  }
}

TEST(Aktarim, YuklemeDevamiReddedilir) {
  GeciciKlasor k;
  const std::string veri = rastgele(static_cast<std::size_t>(2 * C + 10), 3);
  yaz(k / "kaynak", veri);
  // The first C+1000 bytes, with every bit of byte C+17 flipped, so the first difference falls
  // inside the second chunk.
  std::string bozuk = veri.substr(0, static_cast<std::size_t>(C + 1000));
  bozuk[C + 17] = static_cast<char>(~bozuk[C + 17]);
  const std::string gecici = zYolu(k / "hedef.dorlan-gecici");
  struct {
    std::optional<std::string> geciciIcerik;  // none: no temporary file
    std::string hata;
  } durumlar[] = {
      {bozuk, "dy: " + gecici + " yerel dosyayla uyusmuyor (ilk fark " + std::to_string(C + 17) +
                  ". baytta); devam edilemez\n"},
      {veri + "x", "dy: " + gecici + " (" + std::to_string(veri.size() + 1) + " bayt) yerel dosyadan (" +
                       std::to_string(veri.size()) + " bayt) uzun; devam edilemez\n"},
      {std::nullopt, "dy: yarim kalmis yukleme yok (" + gecici + " bulunamadi); --devam olmadan yukleyin\n"},
  };
  for (const auto& d : durumlar) {
    fs::remove(k / "hedef.dorlan-gecici");
    if (d.geciciIcerik) yaz(k / "hedef.dorlan-gecici", *d.geciciIcerik);
    auto c = dy({"yukle", "--devam", (k / "kaynak").string(), (k / "hedef").string()});
    EXPECT_EQ(c.kod, 1) << c;
    EXPECT_EQ(c.hata, d.hata);
    // No refused resume creates the target.
    EXPECT_FALSE(fs::exists(k / "hedef"));
    // The refused session is left as it was, for a look or another try.
    if (d.geciciIcerik) {
      EXPECT_EQ(oku(k / "hedef.dorlan-gecici"), *d.geciciIcerik);
    }
  }
}

TEST(Aktarim, KesikListedeGeciciDosyaYineBulunur) {
  // The source sits in its own folder, so k holds only the 2000 names and, later, the temporary
  // file.
  GeciciKlasor kaynak, k;
  const std::string veri = rastgele(static_cast<std::size_t>(C + 100), 5);
  yaz(kaynak / "kaynak", veri);
  // 2000 names that sort before the temporary file's push it past the listing's cut.
  for (int i = 0; i < 2000; ++i) {
    char ad[16];
    std::snprintf(ad, sizeof ad, "a%04d", i);
    yaz(k / ad, "");
  }
  const std::vector<std::string> komut{"yukle", "--devam", (kaynak / "kaynak").string(), (k / "hedef").string()};
  // With no temporary file, the fallback read fails too, and the error reports it as not found.
  auto r = dy(komut);
  EXPECT_EQ(r.kod, 1) << r;
  EXPECT_EQ(r.hata, "dy: yarim kalmis yukleme yok (" + zYolu(k / "hedef.dorlan-gecici") +
                        " bulunamadi); --devam olmadan yukleyin\n");
  // The file is now present but past the cut, so its size of 1000 comes from the fallback read.
  yaz(k / "hedef.dorlan-gecici", std::string_view(veri).substr(0, 1000));
  auto c = dy(komut);
  ASSERT_EQ(c.kod, 0) << c;
  EXPECT_NE(c.cikti.find("1000 bayttan devam edildi"), std::string::npos) << c.cikti;
  EXPECT_EQ(oku(k / "hedef"), veri);
}

TEST(Aktarim, TerminaldeIlerlemeCubugu) {
  GeciciKlasor k;
  const std::string veri = rastgele(static_cast<std::size_t>(3 * C));
  yaz(k / "uzak", veri);
  int usta = -1, kole = -1;
  // The child's standard error is the pty's slave end, so dy sees a terminal and draws its bar.
  ASSERT_EQ(openpty(&usta, &kole, nullptr, nullptr, nullptr), 0);
  // The bar is drawn at most ~10 times a second and this transfer is short:
  // all of it fits in the terminal's buffer until it is read after the exit.
  auto c = dy({"indir", (k / "uzak").string(), (k / "yerel").string()}, {}, kole);
  // The parent's copy of the slave end is closed, so reading the master ends once the child is
  // gone.
  close(kole);
  std::string ekran;
  char t[4096];
  for (ssize_t n; (n = read(usta, t, sizeof t)) > 0;) ekran.append(t, static_cast<std::size_t>(n));
  close(usta);
  ASSERT_EQ(c.kod, 0) << c;
  EXPECT_EQ(oku(k / "yerel"), veri);
  // The bar redraws its line with a carriage return and finishes with a newline.
  EXPECT_TRUE(ekran.starts_with("\r")) << ekran;
  EXPECT_NE(ekran.find("100% ["), std::string::npos) << ekran;
  // 3 * C bytes is 1.5 MiB.
  EXPECT_NE(ekran.find("1.5 MiB / 1.5 MiB"), std::string::npos) << ekran;
  EXPECT_TRUE(ekran.ends_with("\n")) << ekran;
}

// ---------------------------------------------------------------- kopyala, sil

TEST(Kopyala, KopyalarVeHedefiKorur) {
  GeciciKlasor k;
  const std::string veri = rastgele(100000);
  yaz(k / "a", veri);
  auto c = dy({"kopyala", (k / "a").string(), (k / "b").string()});
  ASSERT_EQ(c.kod, 0) << c;
  // Both paths appear in the plugin's Windows form.
  EXPECT_EQ(c.cikti, "kopyalandi: " + zYolu(k / "a") + " -> " + zYolu(k / "b") + " (100000 bayt)\n");
  EXPECT_EQ(oku(k / "b"), veri);

  yaz(k / "a", "yeni");
  auto r = dy({"kopyala", (k / "a").string(), (k / "b").string()});
  EXPECT_EQ(r.kod, 1) << r;
  // Without --uzerine-yaz the existing b is kept.
  EXPECT_EQ(r.hata, "dy: hedef dosya zaten var\n");
  EXPECT_EQ(oku(k / "b"), veri);

  auto u = dy({"kopyala", "--uzerine-yaz", (k / "a").string(), (k / "b").string()});
  ASSERT_EQ(u.kod, 0) << u;
  EXPECT_EQ(oku(k / "b"), "yeni");
}

TEST(Sil, DosyaVeKlasor) {
  GeciciKlasor k;
  yaz(k / "dosya", "x");
  fs::create_directories(k / "klasor/ic/ic2");
  yaz(k / "klasor/ic/ic2/f", "y");

  auto d = dy({"sil", (k / "dosya").string()});
  ASSERT_EQ(d.kod, 0) << d;
  EXPECT_EQ(d.cikti, "silindi: " + zYolu(k / "dosya") + "\n");
  EXPECT_FALSE(fs::exists(k / "dosya"));

  auto r = dy({"sil", (k / "klasor").string()});
  EXPECT_EQ(r.kod, 1) << r;
  // A folder without --klasor is refused, and its contents are kept.
  EXPECT_EQ(r.hata, "dy: " + zYolu(k / "klasor") + " bir klasor; icindekilerle silmek icin --klasor verin\n");
  EXPECT_EQ(oku(k / "klasor/ic/ic2/f"), "y");

  auto s = dy({"sil", "--klasor", (k / "klasor").string()});
  ASSERT_EQ(s.kod, 0) << s;
  EXPECT_EQ(s.cikti, "silindi (klasor): " + zYolu(k / "klasor") + "\n");
  EXPECT_FALSE(fs::exists(k / "klasor"));

  // --klasor allows a folder; it does not refuse a file.
  yaz(k / "dosya2", "x");
  auto f = dy({"sil", "--klasor", (k / "dosya2").string()});
  ASSERT_EQ(f.kod, 0) << f;
  EXPECT_FALSE(fs::exists(k / "dosya2"));
}

// ---------------------------------------------------------------- --json

TEST(Json, SonucGeldigiGibi) {
  GeciciKlasor k;
  yaz(k / "a", "abc");
  fs::create_directory(k / "d");

  auto m = dy({"--json", "merhaba"});
  ASSERT_EQ(m.kod, 0) << m;
  EXPECT_EQ(m.cikti, "{\"eklenti\":\"dosya-yoneticisi\",\"protokol\":2}\n");

  auto p = dy({"ping", "--json"});
  ASSERT_EQ(p.kod, 0) << p;
  // ping's result has no fields.
  EXPECT_EQ(p.cikti, "{}\n");

  auto l = dy({"--json", "listele", k.yol().string()});
  ASSERT_EQ(l.kod, 0) << l;
  auto ln = jsonNesne(l.cikti);
  EXPECT_EQ(alan<std::int64_t>(ln, "toplam"), 2);
  EXPECT_EQ(alan<std::string>(ln, "yol"), zYolu(k.yol()));
  auto kayitlar = alan<sdk::json::Dizi>(ln, "kayitlar");
  ASSERT_EQ(kayitlar.size(), 2u);
  // The folder d comes first though "a" sorts before it, so folders are listed ahead of files.
  EXPECT_EQ(alan<std::string>(std::get<sdk::json::Nesne>(kayitlar[0].v), "tip"), "klasor");

  auto c = dy({"--json", "kopyala", (k / "a").string(), (k / "b").string()});
  ASSERT_EQ(c.kod, 0) << c;
  // kodla gives a quoted JSON string; substr(1) drops its opening quote, which the literal already
  // supplies.
  EXPECT_EQ(c.cikti, "{\"boyut\":3,\"hedef\":\"" + std::string(sdk::json::kodla(zYolu(k / "b"))->substr(1)) +
                         ",\"kaynak\":" + *sdk::json::kodla(zYolu(k / "a")) + "}\n");

  auto y = dy({"--json", "yukle", (k / "a").string(), (k / "c").string()});
  ASSERT_EQ(y.kod, 0) << y;
  auto yn = jsonNesne(y.cikti);
  // yukle's JSON is the last "yaz" reply, with bitti set.
  EXPECT_TRUE(alan<bool>(yn, "bitti"));
  EXPECT_EQ(alan<std::int64_t>(yn, "boyut"), 3);
  EXPECT_EQ(alan<std::string>(yn, "yol"), zYolu(k / "c"));

  auto i = dy({"--json", "indir", (k / "c").string(), (k / "e").string()});
  ASSERT_EQ(i.kod, 0) << i;
  auto in = jsonNesne(i.cikti);
  EXPECT_EQ(alan<std::int64_t>(in, "boyut"), 3);
  EXPECT_EQ(alan<std::string>(in, "yerel"), (k / "e").string());
  EXPECT_EQ(alan<std::string>(in, "yol"), zYolu(k / "c"));

  auto s = dy({"--json", "sil", "--klasor", (k / "d").string()});
  ASSERT_EQ(s.kod, 0) << s;
  EXPECT_EQ(s.cikti, "{\"klasor\":true,\"yol\":" + *sdk::json::kodla(zYolu(k / "d")) + "}\n");
}

}  // namespace
