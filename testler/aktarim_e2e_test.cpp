// Whole-file transfers through the file-manager plugin: what is uploaded in
// chunks and downloaded with requests in flight comes back byte for byte.
#include <fstream>
#include <iterator>
#include <random>

#include "aktarim.h"
#include "oturum.h"

namespace e2e {
namespace {

using istemci::parcaBoyutu;

// Seeded with n, so each size yields the same bytes on every run, covering all byte values through
// the char cast.
std::string rastgele(std::size_t n) {
  std::mt19937_64 r(n);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(r());
  return s;
}

// Binary mode, so no line-end translation alters the bytes.
void yaz(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

std::string oku(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

class AktarimTesti : public EklentiTesti, public testing::WithParamInterface<std::size_t> {
 protected:
  AktarimTesti() : EklentiTesti(dosyaYoneticisi) {}
};

TEST_P(AktarimTesti, GidipGelenDosyaAyni) {
  GeciciKlasor k;
  const std::string veri = rastgele(GetParam());
  yaz(k / "kaynak", veri);
  auto i = baslat(istemci::Kanal::Boru, false);
  ASSERT_TRUE(i);
  istemci::Aktarim a(*i);
  // The false argument asks that the target not be kept, so this upload creates a file that does
  // not yet exist.
  auto y = a.yukle((k / "kaynak").string(), windowsYolu(k / "hedef"), false);
  ASSERT_TRUE(y) << y.sorun().metin;
  EXPECT_EQ(*y, static_cast<std::int64_t>(veri.size()));
  EXPECT_EQ(oku(k / "hedef"), veri);
  // A successful upload must leave no temporary file beside the target.
  EXPECT_FALSE(std::filesystem::exists(k / "hedef.dorlan-gecici"));
  // The same file is fetched with one request in flight and then four, so out-of-order replies
  // must still land at the right offsets.
  for (int yolda : {1, 4}) {
    auto d = a.indir(windowsYolu(k / "hedef"), (k / "indirilen").string(), yolda);
    ASSERT_TRUE(d) << d.sorun().metin;
    EXPECT_EQ(*d, static_cast<std::int64_t>(veri.size())) << yolda;
    EXPECT_EQ(oku(k / "indirilen"), veri) << yolda;
  }
  bitir(*i);
}

constexpr auto C = static_cast<std::size_t>(parcaBoyutu);
// Sizes around the chunk boundary: empty, one byte, one short, exactly one chunk, one over, and
// three chunks plus a 10-byte tail.
INSTANTIATE_TEST_SUITE_P(Boyutlar, AktarimTesti, testing::Values(0, 1, C - 1, C, C + 1, 3 * C + 10));

class AktarimHatasi : public EklentiTesti {
 protected:
  AktarimHatasi() : EklentiTesti(dosyaYoneticisi) {}
};

TEST_F(AktarimHatasi, EklentininMesajiDoner) {
  GeciciKlasor k;
  yaz(k / "var", "eski");
  auto i = baslat(istemci::Kanal::Boru, false);
  ASSERT_TRUE(i);
  istemci::Aktarim a(*i);
  // Uploading onto an existing file without keeping it must fail with the plugin's own text,
  // unchanged.
  auto y = a.yukle((k / "var").string(), windowsYolu(k / "var"), false);
  ASSERT_FALSE(y);
  EXPECT_EQ(y.sorun().metin, "dosya zaten var");
  // A missing remote source reports the plugin's message rather than a local error.
  auto d = a.indir(windowsYolu(k / "yok"), (k / "indirilen").string(), 4);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.sorun().metin, "dosya acilamadi");
  bitir(*i);
}

}  // namespace
}  // namespace e2e
