// Operations on the runtime's pool, through real pipes against the test
// plugin: concurrency, settings, failures and crashes, reply size, draining.
#include <sys/ioctl.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "json.h"
#include "oturum.h"

namespace e2e {
namespace {

using istemci::Kanal;
using istemci::Yanit;

class IsleyiciTesti : public EklentiTesti {
 protected:
  IsleyiciTesti() : EklentiTesti(denemeEklentisi) {}
};

// Encodes s as a JSON string literal, so paths with quotes or backslashes survive inside the
// parameters.
std::string jsonMetni(std::string_view s) {
  std::string j;
  sdk::json::metinYaz(j, s);
  return j;
}

// "engel" runs until `bitir` exists and creates `basladi` once it has started.
std::string engel(const std::filesystem::path& bitir, const std::filesystem::path& basladi) {
  return R"({"bekle":)" + jsonMetni(sistemYolu(bitir)) + R"(,"isaret":)" + jsonMetni(sistemYolu(basladi)) + "}";
}

void olustur(const std::filesystem::path& p) { std::ofstream{p}; }

// What "engel" tells about its run.
struct EngelSonucu {
  // Each field starts at -1, a value the handler never reports, so a field missing from the reply
  // stands out.
  std::int64_t azami = -1, bitenOnce = -1, sira = -1;
};

EngelSonucu engelSonucu(const Yanit& y) {
  EngelSonucu e;
  EXPECT_TRUE(y.tamam()) << (y.hata ? y.hata->Mesaj : "yanit yok");
  // kayitCoz returns a value that tests true on failure, so EXPECT_FALSE means every field was
  // decoded.
  EXPECT_FALSE(sdk::json::kayitCoz(y.sonuc, {{"azami", &e.azami}, {"bitenOnce", &e.bitenOnce}, {"sira", &e.sira}}));
  return e;
}

// The body of the one frame that carried `id`.
std::string govde(const std::vector<istemci::Cerceve>& c, std::string_view id) {
  std::string g;
  for (const auto& f : c)
    if (f.mesaj.Id == id) g = f.ham.substr(f.ham.find("\r\n\r\n") + 4);
  return g;
}

std::filesystem::path basladi(const GeciciKlasor& k, int n) { return k / ("basladi" + std::to_string(n)); }

// Those n < toplam whose basladi(k, n) exists, once at least `istenen` do or askiSuresi has passed.
std::vector<int> baslayanlar(const GeciciKlasor& k, int toplam, std::size_t istenen) {
  auto son = std::chrono::steady_clock::now() + askiSuresi;
  for (;;) {
    std::vector<int> v;
    for (int n = 0; n < toplam; ++n)
      if (std::filesystem::exists(basladi(k, n))) v.push_back(n);
    // On timeout the partial list is returned, so the caller's size check shows how many started.
    if (v.size() >= istenen || std::chrono::steady_clock::now() > son) return v;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Sends `n` "engel" requests that all run until k / "bitir" exists.
std::vector<std::future<Yanit>> engeller(istemci::Istemci& i, const GeciciKlasor& k, int n) {
  std::vector<std::future<Yanit>> f;
  for (int j = 0; j < n; ++j) f.push_back(i.gonder("engel", engel(k / "bitir", basladi(k, j))));
  return f;
}

// Returns once the plugin has taken every byte written to it so far.
bool girdiAlinanaKadarBekle(istemci::Istemci& i) {
  auto son = std::chrono::steady_clock::now() + askiSuresi;
  // FIONREAD gives the bytes still waiting in the pipe the plugin reads from. The loop polls every
  // 2 ms until that reaches 0, or gives false at the deadline.
  for (int n = 1; ioctl(i.surec().yazmaFd(), FIONREAD, &n) == 0 && n > 0;) {
    if (std::chrono::steady_clock::now() > son) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The plugin's pool has four slots, and each of the five requests has its own finish file, so they
// can be released one at a time.
TEST_F(IsleyiciTesti, HavuzBesinciIsleyiciyiBirininBitmesineKadarBekletir) {
  GeciciKlasor k;
  auto i = baslat();
  ASSERT_TRUE(i);
  auto bitir_ = [&](int n) { return k / ("bitir" + std::to_string(n)); };
  std::vector<std::future<Yanit>> f;
  for (int n = 0; n < 5; ++n) f.push_back(i->gonder("engel", engel(bitir_(n), basladi(k, n))));
  // Which four get the slots is the runtime's choice.
  auto baslayan = baslayanlar(k, 5, 4);
  ASSERT_EQ(baslayan.size(), 4u);
  int bekleyen = 0;
  while (std::find(baslayan.begin(), baslayan.end(), bekleyen) != baslayan.end()) ++bekleyen;

  olustur(bitir_(baslayan[0]));
  // Waiting for the first reply means its slot is free before the check that the waiting request
  // has started.
  auto ilk = al(f[static_cast<std::size_t>(baslayan[0])]);
  ASSERT_TRUE(ilk);
  ASSERT_TRUE(dosyaBekle(basladi(k, bekleyen)));
  // Releases every request, including those already released, so all five can finish.
  for (int n = 0; n < 5; ++n) olustur(bitir_(n));

  std::int64_t azami = 0;
  for (int n = 0; n < 5; ++n) {
    auto y = n == baslayan[0] ? ilk : al(f[static_cast<std::size_t>(n)]);
    ASSERT_TRUE(y);
    auto e = engelSonucu(*y);
    azami = std::max(azami, e.azami);
    // The waiting request must start fifth (sira counts from 0) and after at least one finished;
    // the first four saw none finished.
    if (n == bekleyen) {
      EXPECT_EQ(e.sira, 4);
      EXPECT_GE(e.bitenOnce, 1);
    } else {
      EXPECT_EQ(e.bitenOnce, 0);
    }
  }
  // The largest count seen by any handler must be exactly four, so the pool was filled but never
  // exceeded.
  EXPECT_EQ(azami, 4);
  bitir(*i);
  // Each request id must be answered by exactly one frame.
  for (const auto& [id, n] : idSayilari(i->cerceveler())) EXPECT_EQ(n, 1) << id;
}

TEST_F(IsleyiciTesti, BekleyenIsleyiciBasladigindakiAyariGorur) {
  GeciciKlasor k;
  auto i = baslat();
  ASSERT_TRUE(i);
  // All four slots are busy, so the "ayar" request sent next has to queue.
  auto f = engeller(*i, k, 4);
  ASSERT_EQ(baslayanlar(k, 4, 4).size(), 4u);
  ASSERT_FALSE(i->bildir("dorlan/ayar", R"({"surum":1})"));
  auto ayar = i->gonder("ayar");
  ASSERT_FALSE(i->bildir("dorlan/ayar", R"({"surum":2})"));
  // The ping is answered after the settings before it were stored.
  auto ping = i->gonder("dorlan/ping");
  ASSERT_TRUE(al(ping));
  olustur(k / "bitir");
  auto y = al(ayar);
  ASSERT_TRUE(y);
  // The queued handler sees version 2, which was stored while it waited, and not version 1, which
  // was current when it was sent.
  EXPECT_EQ(y->sonuc, R"({"ayar":{"surum":2}})");
  bitir(*i);
}

TEST_F(IsleyiciTesti, AyarSonGonderilenDegerdir) {
  struct Vaka {
    // value_or("") below turns the missing case into empty params for bildir, and the expected
    // reply is then the same "{}" as before any settings.
    std::optional<std::string> params;  // none: a settings message without "params"
    std::string sonuc;
  };
  const std::vector<Vaka> vakalar = {
      {R"({"a":1})", R"({"ayar":{"a":1}})"},
      {std::nullopt, "{}"},
      {"null", R"({"ayar":null})"},
      {R"( { "b" : [ 1 , 2 ] } )", R"({"ayar":{"b":[1,2]}})"},
      // Escaped line ends and end-of-file bytes stay escapes; < is made HTML-safe.
      {R"("a\r\n\u001a<b")", R"({"ayar":"a\r\n\u001a\u003cb"})"},
      {"7", R"({"ayar":7})"},
  };
  auto i = baslat();
  ASSERT_TRUE(i);
  auto once = i->gonder("ayar");
  auto y = al(once);
  // Before any settings message the handler's copy is empty, which it reports as "{}".
  ASSERT_TRUE(y);
  EXPECT_EQ(y->sonuc, "{}") << "no settings pushed yet";
  for (const auto& v : vakalar) {
    ASSERT_FALSE(i->bildir("dorlan/ayar", v.params.value_or("")));
    auto f = i->gonder("ayar");
    auto y = al(f);
    ASSERT_TRUE(y);
    // Each reply must reflect the settings sent just before it, so only the last value pushed
    // counts.
    EXPECT_EQ(y->sonuc, v.sonuc) << v.params.value_or("(none)");
  }
  bitir(*i);
}

TEST_F(IsleyiciTesti, CokuslerYanitaDonusurVeYuvaKaybettirmez) {
  struct Vaka {
    std::string tur, mesaj, beklenen;
  };
  const std::vector<Vaka> vakalar = {
      {"runtime_error", "disk patladi", "islem cokustu: disk patladi"},
      {"string", "metin atildi", "islem cokustu: metin atildi"},
      {"cstr", "", "islem cokustu: sabit metin"},
      {"int", "", "islem cokustu: 42"},
      {"ozel", "", "islem cokustu: "},  // any text form may follow
  };
  auto i = baslat();
  ASSERT_TRUE(i);
  std::vector<std::future<Yanit>> f;
  for (const auto& v : vakalar) {
    // Sent once as a request and once as a notification, giving ten crashes in all.
    std::string p = R"({"tur":)" + jsonMetni(v.tur) + R"(,"mesaj":)" + jsonMetni(v.mesaj) + "}";
    f.push_back(i->gonder("cokus", p));
    // Crashes without an id are contained too, and write nothing.
    ASSERT_FALSE(i->bildir("cokus", p));
  }
  for (std::size_t n = 0; n < vakalar.size(); ++n) {
    auto y = al(f[n]);
    ASSERT_TRUE(y);
    ASSERT_TRUE(y->hata) << vakalar[n].tur;
    // Every crash becomes error code -32000 with no result, whatever was thrown.
    EXPECT_EQ(y->hata->Kod, -32000);
    if (vakalar[n].tur == "ozel") EXPECT_TRUE(y->hata->Mesaj.starts_with(vakalar[n].beklenen)) << y->hata->Mesaj;
    else EXPECT_EQ(y->hata->Mesaj, vakalar[n].beklenen);
    EXPECT_EQ(y->sonuc, "");
  }
  // Ten crashes on a pool of four: a lost slot would leave this one waiting.
  auto sonra = i->gonder("bos");
  auto y = al(sonra);
  ASSERT_TRUE(y);
  EXPECT_TRUE(y->tamam());
  bitir(*i);
  auto sayilar = idSayilari(i->cerceveler());
  // The five requests and "bos" appear once each; the notifications add no frames.
  EXPECT_EQ(sayilar.size(), vakalar.size() + 1);
  for (const auto& [id, n] : sayilar) EXPECT_EQ(n, 1) << id;
}

TEST_F(IsleyiciTesti, IsleyiciSonuclariKesinGovdeler) {
  struct Vaka {
    std::string id, method, params, govde;
  };
  const std::vector<Vaka> vakalar = {
      {"11", "hata", R"({"mesaj":"yol bos"})", R"({"jsonrpc":"2.0","id":11,"error":{"code":-32000,"message":"yol bos"}})"},
      {"12", "hata", R"({"mesaj":"yazılamadı"})",
       R"({"jsonrpc":"2.0","id":12,"error":{"code":-32000,"message":"yazılamadı"}})"},
      {"13", "hata", R"({"mesaj":"a<b"})", R"({"jsonrpc":"2.0","id":13,"error":{"code":-32000,"message":"a\u003cb"}})"},
      {"14", "kodlanamaz", "", R"({"jsonrpc":"2.0","id":14,"error":{"code":-32000,"message":"sonuc kodlanamadi"}})"},
      {"15", "bos", "", R"({"jsonrpc":"2.0","id":15,"result":null})"},
      {R"("on alti")", "bos", "", R"({"jsonrpc":"2.0","id":"on alti","result":null})"},
      {"null", "bos", "", R"({"jsonrpc":"2.0","id":null,"result":null})"},
  };
  auto i = baslat();
  ASSERT_TRUE(i);
  std::vector<std::future<Yanit>> f;
  // gonderId sends the id text exactly as given, so string, null and numeric ids can be checked
  // against the echoed bytes.
  for (const auto& v : vakalar) f.push_back(i->gonderId(v.id, v.method, v.params));
  for (auto& y : f) ASSERT_TRUE(al(y));
  bitir(*i);
  const auto c = i->cerceveler();
  for (const auto& v : vakalar) EXPECT_EQ(govde(c, v.id), v.govde) << v.method << " " << v.id;
  // One frame per request, and nothing else written.
  EXPECT_EQ(c.size(), vakalar.size());
}

TEST_F(IsleyiciTesti, SinirdakiSonucGonderilirFazlasiDusurulur) {
  auto i = baslat();
  ASSERT_TRUE(i);
  // The plugin pads its result to 4194304 - 35 - 1 bytes, making the body exactly 4194304 bytes,
  // the limit.
  auto sinirda = i->gonderId("1", "boyut", R"({"govde":4194304,"idUzunluk":1})");
  auto asan = i->gonderId("2", "boyut", R"({"govde":4194305,"idUzunluk":1})");
  // The reply to "3" shows the plugin went on working after dropping the oversized reply.
  auto sonra = i->gonderId("3", "bos");
  auto y = al(sinirda);
  ASSERT_TRUE(y);
  EXPECT_TRUE(y->tamam());
  ASSERT_TRUE(al(sonra));
  bitir(*i);
  // The dropped reply never arrives; its future resolves only at bitir, with geldi false.
  auto d = al(asan);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->geldi);
  const auto c = i->cerceveler();
  EXPECT_EQ(idSayilari(c), (std::map<std::string, int>{{"1", 1}, {"3", 1}}));
  for (const auto& f : c)
    if (f.mesaj.Id == "1") {
      EXPECT_TRUE(f.ham.starts_with("Content-Length: 4194304\r\n\r\n"));
      // The header "Content-Length: 4194304" plus CR LF CR LF is 16 + 7 + 4 = 27 bytes.
      EXPECT_EQ(f.ham.size(), 27u + 4194304u);
    }
}

TEST_F(IsleyiciTesti, BildirimCalisirAmaHicYanitlanmaz) {
  GeciciKlasor k;
  auto i = baslat();
  ASSERT_TRUE(i);
  // A notification still runs: the handler creates its start marker even though nothing will
  // answer it.
  ASSERT_FALSE(i->bildir("engel", engel(k / "bitir", k / "basladi")));
  ASSERT_TRUE(dosyaBekle(k / "basladi"));
  olustur(k / "bitir");
  for (const char* m : {"hata", "kodlanamaz", "bos", "yok"}) ASSERT_FALSE(i->bildir(m, R"({"mesaj":"x"})"));
  // An oversized result to a notification is dropped silently, like the rest.
  ASSERT_FALSE(i->bildir("boyut", R"({"govde":4194305,"idUzunluk":0})"));
  bitir(*i);
  // Not a single byte may be written for any of these notifications.
  EXPECT_EQ(hamCikti(i->cerceveler()), "");
}

// What ends the reading while four operations run and a fifth waits for a slot.
enum class Son { GirdiKapanir, BozukCerceve };

class OkumaBiterken : public IsleyiciTesti, public testing::WithParamInterface<Son> {};

TEST_P(OkumaBiterken, BaslamisVeBekleyenIslemlerOnceYanitlanir) {
  GeciciKlasor k;
  auto i = baslat();
  ASSERT_TRUE(i);
  // Five blocking requests: four take the slots and one waits in the queue.
  auto f = engeller(*i, k, 5);
  ASSERT_EQ(baslayanlar(k, 5, 4).size(), 4u);
  if (GetParam() == Son::GirdiKapanir) {
    i->girisiKapat();
  } else {
    // One small write, so that the plugin takes the ping in the same read and must leave it unanswered.
    ASSERT_FALSE(i->hamYaz("Content-Length: 0\r\n\r\n" + cerceve(R"({"jsonrpc":"2.0","id":99,"method":"dorlan/ping"})")));
    ASSERT_TRUE(girdiAlinanaKadarBekle(*i));
  }
  // The plugin must keep running after reading ends while operations are still pending.
  EXPECT_TRUE(i->surec().calisiyor());
  olustur(k / "bitir");
  for (auto& y : f) {
    auto v = al(y);
    ASSERT_TRUE(v);
    // The queued fifth request must also start and be answered once the reading has ended.
    EXPECT_TRUE(v->tamam());
  }
  bitir(*i);
  EXPECT_EQ(idSayilari(i->cerceveler()).count("99"), 0u) << "nothing after a malformed frame is read";
}

INSTANTIATE_TEST_SUITE_P(Hepsi, OkumaBiterken, testing::Values(Son::GirdiKapanir, Son::BozukCerceve),
                         [](const auto& p) { return p.param == Son::GirdiKapanir ? "GirdiKapanir" : "BozukCerceve"; });

}  // namespace
}  // namespace e2e
