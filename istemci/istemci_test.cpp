// The client library against a scripted peer: a shell that reads what the
// host sends and then writes frames prepared by the test, so that replies
// of any shape arrive in a known order.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "aktarim.h"
#include "base64.h"
#include "istemci.h"

namespace istemci {
namespace {

namespace fs = std::filesystem;

// The header counts the body's bytes; a body of "{}" gives "Content-Length: 2\r\n\r\n{}".
std::string cerceve(std::string_view govde) {
  return "Content-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + std::string(govde);
}

std::string dosyaOku(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  // A file that cannot be opened yields an empty string, since the iterator starts at end.
  return {std::istreambuf_iterator<char>(f), {}};
}

// A temporary folder for one test, removed with everything in it when the test ends.
class Klasor {
 public:
  Klasor() {
    std::string sablon = (fs::temp_directory_path() / "istemci-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place; on failure the path stays empty and the
    // destructor removes nothing.
    if (mkdtemp(sablon.data())) yol_ = sablon;
  }
  ~Klasor() {
    std::error_code e;
    // The error_code overload keeps removal failures from throwing out of a destructor.
    if (!yol_.empty()) fs::remove_all(yol_, e);
  }
  const fs::path& yol() const { return yol_; }
  fs::path operator/(std::string_view ad) const { return yol_ / ad; }

 private:
  fs::path yol_;
};

// One step of a scripted peer: keep `okunacak` bytes of its input (all of
// it up to the end when negative) in "girdi", then write `govdeler` as frames.
struct Adim {
  long okunacak;
  std::vector<std::string> govdeler;
};

// Writes each step's frames to "yanit<j>" and chains the steps into one shell script. sh -c passes
// the folder as $0. Steps {{-1,{b}}} give: cat >>"$0/girdi"; cat "$0/yanit0";. A plain cat returns
// only once the host closes the input, so replies of a negative step arrive after girisiKapat.
// head -c N answers as soon as N bytes are read.
std::unique_ptr<Istemci> baslat(const Klasor& k, const std::vector<Adim>& adimlar, bool cerceveleriTut = true) {
  std::string betik;
  for (std::size_t j = 0; j < adimlar.size(); ++j) {
    const std::string ad = "yanit" + std::to_string(j);
    std::string hepsi;
    for (const auto& g : adimlar[j].govdeler) hepsi += cerceve(g);
    std::ofstream((k / ad).string(), std::ios::binary) << hepsi;
    betik += adimlar[j].okunacak < 0 ? "cat" : "head -c " + std::to_string(adimlar[j].okunacak);
    betik += " >>\"$0/girdi\"; cat \"$0/" + ad + "\"; ";
  }
  SurecAyari s;
  s.argv = {"sh", "-c", betik, k.yol().string()};
  IstemciAyari a;
  a.cerceveleriTut = cerceveleriTut;
  auto i = Istemci::baslat(s, a);
  // A null return lets the caller's ASSERT_TRUE(i) stop the test after the recorded failure.
  if (!i) {
    ADD_FAILURE() << i.sorun().metin;
    return nullptr;
  }
  return std::move(*i);
}

void bitir(Istemci& i) {
  i.girisiKapat();
  auto c = i.bekle();
  // ASSERT here returns from bitir only, not from the calling test.
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kod, 0);
}

struct Kayit final : AlanliIstek {
  std::string ad;
  std::int64_t n = 0;
  // Runs before each decode, so a field the reply lacks reads "yok" or -1 afterwards.
  std::vector<sdk::json::Alan> alanlar() override {
    ad = "yok";
    n = -1;
    return {{"ad", &ad}, {"n", &n}};
  }
};

TEST(AlanliIstek, YanitinBicimiNeyseOyleAlinir) {
  Klasor k;
  auto i = baslat(k, {{-1, {
                         R"({"jsonrpc":"2.0","id":1,"result":{"ad":"xyz","n":5,"fazla":[1,{"a":null}]}})",
                         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32000,"message":"olmadi"}})",
                         R"({"jsonrpc":"2.0","id":3,"result":[1,2]})",
                         R"({"jsonrpc":"2.0","id":4,"result":{"n":"bes"}})",
                         // The later of two ids wins: this is the reply to 6, not to 5.
                         R"({"jsonrpc":"2.0","id":5,"result":{"n":1},"id":6})",
                         R"({"jsonrpc":"2.0","id":5,"result":{"ad":"b"}})",
                         R"({"id":7,"jsonrpc":"2.0","result":{"n":7}})",
                         R"({"jsonrpc":"2.0","id":8,"result":{"n":8}})",
                         R"({"jsonrpc":"2.0","id":9,"result":null})",
                     }}});
  ASSERT_TRUE(i);
  std::vector<std::shared_ptr<Kayit>> a;
  // These get ids 1 to 7 in order, matching the scripted replies.
  for (int j = 1; j <= 7; ++j) {
    a.push_back(std::make_shared<Kayit>());
    i->gonderAlanli("m", "", a.back());
  }
  auto sekiz = i->gonder("m");
  // Ids 9 and 10; the script has no reply for 10.
  for (int j = 9; j <= 10; ++j) {
    a.push_back(std::make_shared<Kayit>());
    i->gonderAlanli("m", "", a.back());
  }
  // Ends the plugin's input so cat finishes and the prepared replies are written.
  i->girisiKapat();

  ASSERT_TRUE(a[0]->bekle());
  EXPECT_EQ(a[0]->ad, "xyz");
  EXPECT_EQ(a[0]->n, 5);
  EXPECT_TRUE(a[0]->yanit().tamam());
  EXPECT_EQ(a[0]->yanit().sonuc, "");

  ASSERT_FALSE(a[1]->bekle());
  ASSERT_TRUE(a[1]->yanit().hata);
  EXPECT_EQ(a[1]->yanit().hata->Kod, -32000);
  EXPECT_EQ(a[1]->yanit().hata->Mesaj, "olmadi");

  // An array result is not decoded into fields but still delivered as the raw text.
  ASSERT_FALSE(a[2]->bekle());
  EXPECT_TRUE(a[2]->yanit().tamam());
  EXPECT_EQ(a[2]->yanit().sonuc, "[1,2]");

  // A string where a number is expected fails the decode, so the reply keeps its raw result.
  ASSERT_FALSE(a[3]->bekle());
  EXPECT_EQ(a[3]->yanit().sonuc, R"({"n":"bes"})");

  // Request 5 receives the second body carrying id 5, the only one whose last id is 5.
  ASSERT_TRUE(a[4]->bekle());
  EXPECT_EQ(a[4]->ad, "b");
  EXPECT_EQ(a[4]->n, -1) << "a field of the body that went to 6 stayed behind";
  ASSERT_FALSE(a[5]->bekle());
  EXPECT_EQ(a[5]->yanit().sonuc, R"({"n":1})");

  // With the id before "jsonrpc" the body is not decoded in place; the raw text arrives instead.
  ASSERT_FALSE(a[6]->bekle());
  EXPECT_EQ(a[6]->yanit().sonuc, R"({"n":7})");

  auto y = sekiz.get();
  EXPECT_TRUE(y.tamam());
  EXPECT_EQ(y.sonuc, R"({"n":8})");

  ASSERT_FALSE(a[7]->bekle());
  EXPECT_TRUE(a[7]->yanit().tamam());
  EXPECT_EQ(a[7]->yanit().sonuc, "null");

  bitir(*i);
  // Request 10 never got a reply; after the exit it is resolved as not arrived.
  ASSERT_FALSE(a[8]->bekle());
  EXPECT_FALSE(a[8]->yanit().geldi);
  EXPECT_EQ(i->okumaSorunu(), "");
  EXPECT_TRUE(i->sahipsizler().empty());

  auto c = i->cerceveler();
  // Kept frames include those decoded in place: all nine bodies appear.
  ASSERT_EQ(c.size(), 9u);
  EXPECT_EQ(c[0].ham, cerceve(R"({"jsonrpc":"2.0","id":1,"result":{"ad":"xyz","n":5,"fazla":[1,{"a":null}]}})"));
  EXPECT_EQ(c[0].mesaj.Id, "1");
  EXPECT_EQ(c[0].mesaj.Result, R"({"ad":"xyz","n":5,"fazla":[1,{"a":null}]})");
  EXPECT_EQ(c[5].mesaj.Id, "5");
}

// alanlar resets the fields for b before its decode, so the missing "ad" shows "yok" rather than a
// leftover value.
TEST(AlanliIstek, YeniIstekteAlanlarSifirlanir) {
  Klasor k;
  auto i = baslat(k, {{-1, {R"({"jsonrpc":"2.0","id":1,"result":{"ad":"bir","n":1}})",
                            R"({"jsonrpc":"2.0","id":2,"result":{"n":2}})"}}},
                  false);
  ASSERT_TRUE(i);
  auto a = std::make_shared<Kayit>();
  auto b = std::make_shared<Kayit>();
  i->gonderAlanli("m", "", a);
  i->gonderAlanli("m", "", b);
  i->girisiKapat();
  ASSERT_TRUE(a->bekle());
  EXPECT_EQ(a->ad, "bir");
  ASSERT_TRUE(b->bekle());
  EXPECT_EQ(b->ad, "yok");
  EXPECT_EQ(b->n, 2);
  bitir(*i);
  EXPECT_TRUE(i->cerceveler().empty());
}

// The length matches the bytes, but the body is incomplete JSON, so reading stops and the waiting
// request is never answered.
TEST(AlanliIstek, BozukGovdeOkumayiBitirir) {
  Klasor k;
  auto i = baslat(k, {{-1, {R"({"jsonrpc":"2.0","id":1,"result":{"n":1})"}}});
  ASSERT_TRUE(i);
  auto a = std::make_shared<Kayit>();
  i->gonderAlanli("m", "", a);
  i->girisiKapat();
  ASSERT_FALSE(a->bekle());
  EXPECT_FALSE(a->yanit().geldi);
  (void)i->bekle();
  EXPECT_TRUE(i->okumaSorunu().starts_with("govde cozulemedi")) << i->okumaSorunu();
}

TEST(CerceveGonder, CerceveOlduguGibiGider) {
  Klasor k;
  auto i = baslat(k, {{-1, {R"({"jsonrpc":"2.0","id":1,"result":{"boyut":3}})"}}});
  ASSERT_TRUE(i);
  const std::string id = i->yeniId();
  ASSERT_EQ(id, "1");
  const std::string c = cerceve(R"({"jsonrpc":"2.0","id":1,"method":"yaz","params":{"a":1}})");
  auto f = i->cerceveGonder(id, c);
  i->girisiKapat();
  auto y = f.get();
  EXPECT_TRUE(y.tamam());
  EXPECT_EQ(y.sonuc, R"({"boyut":3})");
  bitir(*i);
  // The plugin's input holds exactly the frame the caller built, nothing added.
  EXPECT_EQ(dosyaOku(k / "girdi"), c);
}

// The frame of the upload's chunk that begins at `ofset`, as the general encoder makes it.
std::string yazmaCercevesi(const std::string& id, const std::string& veri, std::size_t ofset, std::string_view yol,
                           bool uzerineYaz) {
  // For data of parcaBoyutu + 1 bytes: offset 0 gives n = parcaBoyutu, bitti false, ilk true;
  // offset parcaBoyutu gives n = 1, bitti true, ilk false.
  const std::size_t n = std::min<std::size_t>(veri.size() - ofset, parcaBoyutu);
  std::string params = ofset + n == veri.size() ? R"({"bitti":true,"icerik":")" : R"({"bitti":false,"icerik":")";
  dosya::base64::kodla(params, veri.data() + ofset, n);
  params += ofset == 0 ? R"(","ilk":true)" : R"(","ilk":false)";
  params += uzerineYaz ? R"(,"uzerineYaz":true,"yol":)" : R"(,"uzerineYaz":false,"yol":)";
  sdk::json::metinYaz(params, yol);
  params += '}';
  sdk::Mesaj m;
  m.Id = id;
  m.Method = "yaz";
  m.Params = params;
  auto c = sdk::cerceve(m);
  // An encoding failure yields an empty frame, so any byte comparison against it fails.
  return c ? *c : std::string();
}

// A path with a backslash, markup characters, a quote and a multibyte UTF-8 sequence, exercising
// string escaping in both encoders.
constexpr std::string_view garipYol = "Z:\\a<b>&\"c\xE2\x80\xA8.txt";

// The upload writes its frames by hand: byte for byte the general encoder's,
// each sent only once the chunk before has its reply.
TEST(Aktarim, YuklemeCerceveleriGenelKodlayicininki) {
  Klasor k;
  std::string veri(static_cast<std::size_t>(parcaBoyutu) + 1, '\0');
  // j * 7 modulo 256 passes through every byte value, including zero and high bytes, so base64
  // sees any byte.
  for (std::size_t j = 0; j < veri.size(); ++j) veri[j] = static_cast<char>(j * 7 + j / 251);
  std::ofstream((k / "kaynak").string(), std::ios::binary) << veri;
  const std::string bir = yazmaCercevesi("1", veri, 0, garipYol, true);
  const std::string iki = yazmaCercevesi("2", veri, static_cast<std::size_t>(parcaBoyutu), garipYol, true);
  // Each step waits for exactly one frame's bytes before answering, so the second chunk's reply
  // exists only after both frames were read.
  auto i = baslat(k,
                  {{static_cast<long>(bir.size()), {R"({"jsonrpc":"2.0","id":1,"result":{}})"}},
                   {static_cast<long>(iki.size()), {R"({"jsonrpc":"2.0","id":2,"result":{"boyut":524289}})"}}},
                  false);
  ASSERT_TRUE(i);
  Aktarim a(*i);
  auto n = a.yukle((k / "kaynak").string(), garipYol, true);
  ASSERT_TRUE(n) << n.sorun().metin;
  EXPECT_EQ(*n, parcaBoyutu + 1);
  bitir(*i);
  EXPECT_EQ(dosyaOku(k / "girdi"), bir + iki);
}

TEST(Aktarim, YuklemeHatadaDurur) {
  Klasor k;
  const std::string veri(static_cast<std::size_t>(parcaBoyutu) * 2, 'x');
  std::ofstream((k / "kaynak").string(), std::ios::binary) << veri;
  const std::string bir = yazmaCercevesi("1", veri, 0, "Z:\\h", false);
  // The first chunk gets an error; the second step only drains input until it closes and answers
  // nothing.
  auto i = baslat(k, {{static_cast<long>(bir.size()),
                       {R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"dosya zaten var"}})"}},
                      {-1, {}}},
                  false);
  ASSERT_TRUE(i);
  Aktarim a(*i);
  auto n = a.yukle((k / "kaynak").string(), "Z:\\h", false);
  ASSERT_FALSE(n);
  EXPECT_EQ(n.sorun().metin, "dosya zaten var");
  // Id 2 is still unused, so the upload sent no second chunk after the error.
  EXPECT_EQ(i->yeniId(), "2");
  bitir(*i);
  EXPECT_EQ(dosyaOku(k / "girdi"), bir);
}

}  // namespace
}  // namespace istemci
