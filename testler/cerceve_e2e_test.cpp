// The runtime on the wire, through real pipes and sockets against the test
// plugin: exact output bytes for given input bytes, and how a run ends.
#include <ostream>
#include <tuple>

#include "oturum.h"

namespace e2e {
namespace {

using istemci::Kanal;

class CerceveTesti : public EklentiTesti {
 protected:
  CerceveTesti() : EklentiTesti(denemeEklentisi) {}
};

// The input the host writes, and every byte the plugin must write back.
struct Transkript {
  std::string ad;
  std::string girdi;
  std::string cikti;
};

void PrintTo(const Transkript& t, std::ostream* o) { *o << t.ad; }

std::string istek(std::string_view id, std::string_view method) {
  return cerceve(R"({"jsonrpc":"2.0","id":)" + std::string(id) + R"(,"method":")" + std::string(method) + "\"}");
}

std::string sonucYaniti(std::string_view id, std::string_view sonuc) {
  return cerceve(R"({"jsonrpc":"2.0","id":)" + std::string(id) + R"(,"result":)" + std::string(sonuc) + "}");
}

// A ping whose body, padded with white space before its closing brace, is `boyut` bytes long.
std::string dolguluPing(std::size_t boyut) {
  std::string g = R"({"jsonrpc":"2.0","id":1,"method":"dorlan/ping")";
  g.append(boyut - g.size() - 1, ' ');
  return cerceve(g + "}");
}

std::vector<Transkript> transkriptler() {
  const std::string ping1 = istek("1", "dorlan/ping");
  // Written out by hand: the 22-byte header, then the 36-byte body.
  const std::string pingYaniti1 = "Content-Length: 36\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}";
  const std::string yok = R"({"code":-32601,"message":"islem desteklenmiyor"})";
  const std::string pingGovdesi = R"({"jsonrpc":"2.0","id":7,"method":"dorlan/ping"})";
  const std::string ikili = "{\"jsonrpc\":\"2.0\",\r\n\"id\":7,\r\n\"method\":\"dorlan/ping\"}";
  return {
      // The plugin also registers a handler under "dorlan/ping": the built-in answer wins.
      {"PingBirKesinBaytlar", ping1, pingYaniti1},
      {"MerhabaAdiVeSurumu", istek("1", "dorlan/merhaba"), sonucYaniti("1", R"({"eklenti":"deneme","protokol":2})")},
      {"BilinmeyenIslem", istek("5", "yok"), cerceve(R"({"jsonrpc":"2.0","id":5,"error":)" + yok + "}")},
      {"BuyukHarfliPingYerlesikDegil", istek("2", "DORLAN/PING"), cerceve(R"({"jsonrpc":"2.0","id":2,"error":)" + yok + "}")},
      // A trailing ping in the cases below shows the message before it was read and passed over.
      {"PingBildirimineYanitYok", cerceve(R"({"jsonrpc":"2.0","method":"dorlan/ping"})") + ping1, pingYaniti1},
      {"EvSahibininYanitiDusurulur", cerceve(R"({"jsonrpc":"2.0","id":9,"result":{}})") + ping1, pingYaniti1},
      {"YontemiVeIdsiOlmayanMesaj", cerceve(R"({"jsonrpc":"2.0"})") + ping1, pingYaniti1},
      {"AyarIdIleDeYanitlanmaz", cerceve(R"({"jsonrpc":"2.0","id":3,"method":"dorlan/ayar","params":{"a":1}})") + ping1,
       pingYaniti1},
      {"IdNull", istek("null", "dorlan/ping"), sonucYaniti("null", "{}")},
      {"IdMetin", istek(R"("abc")", "dorlan/ping"), sonucYaniti(R"("abc")", "{}")},
      {"IdAyniKarakterlerle", istek("1.0e3", "dorlan/ping"), sonucYaniti("1.0e3", "{}")},
      {"IdHtmlGuvenli", istek(R"("<a&b>")", "dorlan/ping"), sonucYaniti(R"("\u003ca\u0026b\u003e")", "{}")},
      {"IdSikistirilir", istek("[ 1 ,\t2 ]", "dorlan/ping"), sonucYaniti("[1,2]", "{}")},
      {"GevsekBasliklar",
       "Content-Type: x\r\nbaslik yok\ncontent-length :  +" + std::to_string(pingGovdesi.size()) + " \n\n" + pingGovdesi,
       sonucYaniti("7", "{}")},
      // Raw CR LF inside the body and 0x1A in an ignored header line: nothing
      // on the way may translate line ends or stop at an end-of-file byte.
      {"IkiliBaytlar",
       "X-Ek: \x1a\r\nContent-Length: " + std::to_string(ikili.size()) + "\r\n\r\n" + ikili + istek("8", "dorlan/ping"),
       sonucYaniti("7", "{}") + sonucYaniti("8", "{}")},
      {"AradakiBosSatirOkumayiBitirir", ping1 + "\r\n" + istek("2", "dorlan/ping"), pingYaniti1},
      {"BosGovdeOkumayiBitirir", "Content-Length: 0\r\n\r\n" + ping1, ""},
      {"IkiNesneliGovdeOkumayiBitirir", cerceve("{}{}") + ping1, ""},
      {"SinirdakiGovdeOkunur", dolguluPing(4194304), pingYaniti1},
      {"SiniriAsanGovdeOkumayiBitirir", dolguluPing(4194305) + ping1, ""},
  };
}

class Transkriptler : public CerceveTesti, public testing::WithParamInterface<std::tuple<Transkript, Kanal>> {};

TEST_P(Transkriptler, CiktiBaytiBaytinaTutar) {
  const auto& [t, kanal] = GetParam();
  auto i = baslat(kanal);
  ASSERT_TRUE(i);
  // When the run ends early the rest of the input cannot be written; only the output counts.
  (void)i->hamYaz(t.girdi);
  bitir(*i);
  EXPECT_EQ(hamCikti(i->cerceveler()), t.cikti);
}

INSTANTIATE_TEST_SUITE_P(Hepsi, Transkriptler, testing::Combine(testing::ValuesIn(transkriptler()),
                                                                testing::Values(Kanal::Boru, Kanal::Soket)),
                         [](const auto& p) {
                           return std::get<0>(p.param).ad + (std::get<1>(p.param) == Kanal::Boru ? "_Boru" : "_Soket");
                         });

TEST_F(CerceveTesti, UzunBaslikSatiriSinirliBellekleReddedilir) {
  long taban = 0;
  {
    auto i = baslat(Kanal::Boru, false);
    ASSERT_TRUE(i);
    auto f = i->gonder("dorlan/ping");
    ASSERT_TRUE(al(f));
    bitir(*i);
    auto c = i->bekle();
    ASSERT_TRUE(c);
    taban = c->tepeBellekKb;
  }
  auto i = baslat(Kanal::Boru, false);
  ASSERT_TRUE(i);
  // 100 MB without a line feed; the plugin gives up on the line and ends the
  // run, after which the writes fail.
  const std::string mb(1 << 20, 'a');
  auto s = i->hamYaz("Content-Length: ");
  for (int n = 0; n < 100 && !s; ++n) s = i->hamYaz(mb);
  bitir(*i);
  auto c = i->bekle();
  ASSERT_TRUE(c);
  EXPECT_LT(c->tepeBellekKb, taban + 16 * 1024) << "baseline " << taban << " kB";
  EXPECT_TRUE(i->sahipsizler().empty());
}

class KanalTesti : public CerceveTesti, public testing::WithParamInterface<Kanal> {};

TEST_P(KanalTesti, EvSahibiOkumayiBirakincaEklentiSinyalleOlmez) {
  auto i = baslat(GetParam());
  ASSERT_TRUE(i);
  i->cikisiKapat();
  // Replies from the reading thread and from workers, one of them a megabyte.
  std::vector<std::future<istemci::Yanit>> f;
  f.push_back(i->gonder("dorlan/ping"));
  f.push_back(i->gonder("boyut", R"({"govde":1048576,"idUzunluk":1})"));
  f.push_back(i->gonder("bos"));
  f.push_back(i->gonder("dorlan/merhaba"));
  bitir(*i);
  for (auto& y : f) {
    auto v = al(y);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->geldi);
  }
}

INSTANTIATE_TEST_SUITE_P(Hepsi, KanalTesti, testing::Values(Kanal::Boru, Kanal::Soket),
                         [](const auto& p) { return p.param == Kanal::Boru ? "Boru" : "Soket"; });

}  // namespace
}  // namespace e2e
