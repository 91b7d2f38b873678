/*
 * Tests secenekleriOku through the helper oku. Table-driven successes check the chosen command and
 * path list, including the Z: form of plugin-side paths and -- before a dash-led name. Further
 * tests cover options placed anywhere, both inline-value forms and help taking precedence over
 * everything. They also check the exact text of each usage error and the presence of both builds'
 * examples in the help.
 */
#include "secenekler.h"

#include <gtest/gtest.h>

namespace arac {
namespace {

// Takes the vector by value, so the braced lists in the tests can build it in place.
sdk::Sonuc<Secenekler> oku(std::vector<std::string_view> a) { return secenekleriOku(a); }

TEST(Secenekler, KomutlarVeArgumanlari) {
  struct {
    std::vector<std::string_view> argumanlar;
    Komut komut;
    std::vector<std::string> yollar;
  } durumlar[] = {
      {{"listele", "Z:\\tmp"}, Komut::Listele, {"Z:\\tmp"}},
      {{"listele", "/tmp/x"}, Komut::Listele, {"Z:\\tmp\\x"}},
      // Local paths stay as they are; plugin-side ones get the Z: form.
      {{"indir", "/tmp/a", "/home/b"}, Komut::Indir, {"Z:\\tmp\\a", "/home/b"}},
      {{"yukle", "/home/b", "/tmp/a"}, Komut::Yukle, {"/home/b", "Z:\\tmp\\a"}},
      {{"kopyala", "/a", "C:\\b"}, Komut::Kopyala, {"Z:\\a", "C:\\b"}},
      {{"sil", "C:\\x"}, Komut::Sil, {"C:\\x"}},
      {{"ping"}, Komut::Ping, {}},
      {{"merhaba"}, Komut::Merhaba, {}},
      {{"listele", "--", "-ad"}, Komut::Listele, {"-ad"}},
  };
  for (const auto& d : durumlar) {
    auto s = oku(d.argumanlar);
    // The streamed message is evaluated only on failure, so s.sorun() is read only when s holds a
    // failure.
    ASSERT_TRUE(s) << d.argumanlar[0] << ": " << s.sorun().metin;
    EXPECT_EQ(s->komut, d.komut) << d.argumanlar[0];
    EXPECT_EQ(s->yollar, d.yollar) << d.argumanlar[0];
    EXPECT_FALSE(s->yardim);
  }
}

TEST(Secenekler, SeceneklerHerYerdeOkunur) {
  // Options come before, between and after the positional words; "wine x.exe" stays one text
  // because it is split only later.
  auto s = oku({"--json", "indir", "-k", "8", "Z:\\a", "--devam", "b", "--eklenti", "wine x.exe"});
  ASSERT_TRUE(s) << s.sorun().metin;
  EXPECT_TRUE(s->json);
  EXPECT_TRUE(s->devam);
  EXPECT_EQ(s->yolda, 8);
  EXPECT_EQ(s->eklenti, "wine x.exe");
  EXPECT_EQ(s->yollar, (std::vector<std::string>{"Z:\\a", "b"}));

  // The inline forms: --eklenti=./e and -k3.
  auto b = oku({"--eklenti=./e", "indir", "-k3", "Z:\\a", "b"});
  ASSERT_TRUE(b) << b.sorun().metin;
  EXPECT_EQ(b->eklenti, "./e");
  EXPECT_EQ(b->yolda, 3);

  auto y = oku({"yukle", "--uzerine-yaz", "a", "Z:\\b"});
  ASSERT_TRUE(y) << y.sorun().metin;
  EXPECT_TRUE(y->uzerineYaz);
  EXPECT_FALSE(y->devam);
  // Without -k the default of 4 requests in flight stays.
  EXPECT_EQ(y->yolda, 4);

  auto k = oku({"sil", "--klasor", "Z:\\d"});
  ASSERT_TRUE(k) << k.sorun().metin;
  EXPECT_TRUE(k->klasor);
}

// Help is returned even after an unknown command, because parsing stops at the first -h or --help.
TEST(Secenekler, YardimHerSeydenOnceGelir) {
  for (auto a :
       std::vector<std::vector<std::string_view>>{{"--help"}, {"-h"}, {"listele", "--help"}, {"bilinmez", "-h"}}) {
    auto s = oku(a);
    ASSERT_TRUE(s) << s.sorun().metin;
    EXPECT_TRUE(s->yardim);
  }
}

// Each message is compared in full, so rewording an error in secenekleriOku means updating this
// table.
TEST(Secenekler, KullanimHatalari) {
  struct {
    std::vector<std::string_view> argumanlar;
    std::string_view ileti;
  } durumlar[] = {
      {{}, "komut verilmedi"},
      {{"--json"}, "komut verilmedi"},
      {{"goster", "x"}, "bilinmeyen komut: goster"},
      {{"listele"}, "listele 1 arguman ister, 0 verildi"},
      {{"indir", "a"}, "indir 2 arguman ister, 1 verildi"},
      {{"ping", "fazla"}, "ping 0 arguman ister, 1 verildi"},
      {{"listele", "--sessiz", "a"}, "bilinmeyen secenek: --sessiz"},
      {{"listele", "--eklentiX", "a"}, "bilinmeyen secenek: --eklentiX"},
      {{"listele", "a", "--eklenti"}, "--eklenti bir deger ister"},
      {{"--eklenti", "wine \"x.exe", "listele", "a"}, "--eklenti: kapanmamis tirnak"},
      {{"--eklenti", " \t", "listele", "a"}, "--eklenti bos"},
      {{"indir", "-k", "0", "a", "b"}, "-k 1 ile 32 arasinda bir sayi ister: 0"},
      {{"indir", "-k", "33", "a", "b"}, "-k 1 ile 32 arasinda bir sayi ister: 33"},
      {{"indir", "-k", "4x", "a", "b"}, "-k 1 ile 32 arasinda bir sayi ister: 4x"},
      {{"indir", "a", "b", "-k"}, "-k bir deger ister"},
      {{"listele", "--devam", "a"}, "--devam listele ile kullanilmaz"},
      {{"yukle", "-k", "2", "a", "b"}, "-k yukle ile kullanilmaz"},
      {{"indir", "--uzerine-yaz", "a", "b"}, "--uzerine-yaz indir ile kullanilmaz"},
      {{"kopyala", "--klasor", "a", "b"}, "--klasor kopyala ile kullanilmaz"},
      {{"sil", "--devam", "a"}, "--devam sil ile kullanilmaz"},
  };
  for (const auto& d : durumlar) {
    auto s = oku(d.argumanlar);
    // ASSERT_FALSE stops at a row that unexpectedly parses, before sorun() would be read.
    ASSERT_FALSE(s) << d.ileti;
    EXPECT_EQ(s.sorun().metin, d.ileti);
  }
}

TEST(Secenekler, YardimIkiDerlemeninOrneginiVerir) {
  std::string_view y = yardimMetni();
  EXPECT_NE(y.find("dy listele 'Z:\\tmp'"), std::string_view::npos);
  // Guards the Wine example's exact quoting against edits to yardimMetni.
  EXPECT_NE(
      y.find(
          "dy --eklenti \"wine build/windows/eklentiler/dosya-yoneticisi-sdk/dosya-yoneticisi.exe\" listele 'Z:\\tmp'"),
      std::string_view::npos);
  EXPECT_NE(y.find("Z:\\tmp\\a.txt"), std::string_view::npos);
  EXPECT_NE(kullanimSatiri().find("dy --help"), std::string_view::npos);
}

}  // namespace
}  // namespace arac
