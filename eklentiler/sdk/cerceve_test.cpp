/*
 * Checks framing both ways. tekOku feeds a fresh TamponluOkuyucu from a BellekGiris that hands out
 * at most parca bytes per read, so each case starts with empty buffers. Later tests cover header
 * forms, body rules, how input ends, and frames read back to back.
 */
#include "cerceve.h"

#include <gtest/gtest.h>

#include "bellek_akis.h"

namespace sdk {
namespace {

Sonuc<Mesaj> tekOku(std::string girdi, std::size_t parca = SIZE_MAX) {
  BellekGiris g(std::move(girdi), parca);
  TamponluOkuyucu r(g);
  return oku(r);
}

bool cerceveHatasi(const Sonuc<Mesaj>& m) { return !m && m.sorun() == ErrCerceve; }

TEST(CerceveYazma, PingYaniti) {
  Mesaj m;
  m.Id = "1";
  m.Result = "{}";
  auto c = cerceve(m);
  ASSERT_TRUE(c.tamam());
  // 36 is every byte after the blank line; "2.0" is written even though m.JSONRPC is empty.
  EXPECT_EQ(*c, "Content-Length: 36\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}");
  EXPECT_TRUE(m.JSONRPC.empty());  // the caller's record is untouched
}

TEST(CerceveYazma, AlanlarVeBoslar) {
  Mesaj m;
  m.JSONRPC = "1.0";
  m.Id = " \"a<b\" ";
  m.Method = "x";
  m.Params = "[ null ]";
  m.Error = Hata{-32601, "islem desteklenmiyor"};
  auto c = cerceve(m);
  ASSERT_TRUE(c.tamam());
  EXPECT_EQ(c->substr(c->find("\r\n\r\n") + 4),
            R"({"jsonrpc":"2.0","id":"a\u003cb","method":"x","params":[null],"error":{"code":-32601,"message":"islem desteklenmiyor"}})");
  EXPECT_EQ(m.Error->Error(), "rpc -32601: islem desteklenmiyor");
  // An unparsable raw field fails the whole frame.
  m.Params = "{";
  EXPECT_FALSE(cerceve(m).tamam());
}

TEST(CerceveYazma, GovdeSiniri) {
  // sabit is 29 bytes, so the result below makes a body of exactly MaksMesaj; one byte more is
  // ErrCerceve.
  const std::size_t sabit = std::string(R"({"jsonrpc":"2.0","result":""})").size();
  Mesaj m;
  m.Result = "\"" + std::string(MaksMesaj - sabit, 'a') + "\"";
  auto c = cerceve(m);
  ASSERT_TRUE(c.tamam());
  EXPECT_EQ(c->size(), MaksMesaj + std::string("Content-Length: 4194304\r\n\r\n").size());
  m.Result.insert(1, "a");
  auto b = cerceve(m);
  ASSERT_FALSE(b.tamam());
  EXPECT_EQ(b.sorun(), ErrCerceve);
}

TEST(CerceveOkuma, BaslikCesitleri) {
  const std::string govde = R"({"method":"a"})";  // 14 bytes
  struct Durum {
    std::string baslik;
    bool gecerli;
  } durumlar[] = {
      {"Content-Length: 14\r\n\r\n", true},
      {"content-length:14\n\n", true},
      {"CONTENT-LENGTH :  14  \r\n\r\n", true},
      {"Content-Length: +14\r\n\r\n", true},
      {"Content-Type: x\r\nolmayan satir\r\nContent-Length: 14\r\n\r\n", true},
      {"Content-Length: 3\r\nContent-Length: 14\r\n\r\n", true},
      {"Content-Length: 14\r\r\n\r\n", true},
      {"Content-Length: 14\r\nContent-Length: x\r\n\r\n", false},
      {"Content-Length: -14\r\n\r\n", false},
      {"Content-Length: 1 4\r\n\r\n", false},
      {"Content-Length: 0x0e\r\n\r\n", false},
      {"Content-Length: 99999999999999999999\r\n\r\n", false},
      {"Content-Length: 4194305\r\n\r\n", false},
      {"Content-Type: x\r\n\r\n", false},
      {"\r\nContent-Length: 14\r\n\r\n", false},
      {"Content-Length: 14\r\n  \r\n\r\n", true},  // a line of spaces does not end the block
  };
  // Among these cases, the last Content-Length wins, a leading empty line ends the block with no
  // length, and a refused value anywhere fails the frame.
  for (const auto& d : durumlar) {
    auto m = tekOku(d.baslik + govde);
    if (d.gecerli) {
      ASSERT_TRUE(m.tamam()) << d.baslik;
      EXPECT_EQ(m->Method, "a");
    } else {
      EXPECT_TRUE(cerceveHatasi(m)) << d.baslik;
    }
  }
}

TEST(CerceveOkuma, SatirUzunlugu) {
  // satir(n) is exactly n bytes: 9 for "X-Dolgu: ", n - 11 letters and CRLF; the limit counts the
  // line end.
  auto satir = [](std::size_t n) { return "X-Dolgu: " + std::string(n - 11, 'a') + "\r\n"; };
  EXPECT_TRUE(tekOku(satir(1024) + cerceveMetni("{}")).tamam());
  EXPECT_TRUE(cerceveHatasi(tekOku(satir(1025) + cerceveMetni("{}"))));
}

// A header line without end: refused after a bounded amount of input.
class SonsuzGiris : public GirisAkisi {
 public:
  std::size_t verilen = 0;
  // Fills every request with 'a', never a line feed, and never ends.
  Sonuc<std::size_t> oku(char* p, std::size_t n) override {
    std::memset(p, 'a', n);
    verilen += n;
    return n;
  }
};

TEST(CerceveOkuma, BitmeyenSatirSinirliBellek) {
  SonsuzGiris g;
  TamponluOkuyucu r(g);
  EXPECT_TRUE(cerceveHatasi(oku(r)));
  // The first fill asks for 4096 bytes and satirOku refuses after 1025 of them, so no second read
  // happens.
  EXPECT_LE(g.verilen, 4096u);
}

TEST(CerceveOkuma, GovdeKurallari) {
  struct Durum {
    std::string govde;
    bool gecerli;
  } durumlar[] = {
      {"{}\n", true},          {"null", true},
      {"", false},             {"[]", false},
      {"{}{}", false},         {R"({"method":5})", false},
      {R"({"error":{"code":1.5}})", false},
      {R"({"jsonrpc":1})", false},
      {R"({"error":"x"})", false},
  };
  // A trailing line feed and a bare null are accepted; every refusal here is ErrCerceve.
  for (const auto& d : durumlar) {
    auto m = tekOku(cerceveMetni(d.govde));
    EXPECT_EQ(m.tamam(), d.gecerli) << d.govde;
    if (!d.gecerli) {
      EXPECT_TRUE(cerceveHatasi(m)) << d.govde;
    }
  }
  // Names match in any case, raw text keeps its inner spacing, and a JSON null result is the text
  // null, not empty.
  auto m = tekOku(cerceveMetni(R"({"ID":7,"Method":"m","PARAMS":{"a" : 1},"result":null,"error":{"code":-1,"message":"x"}})"));
  ASSERT_TRUE(m.tamam());
  EXPECT_EQ(m->Id, "7");
  EXPECT_EQ(m->Method, "m");
  EXPECT_EQ(m->Params, R"({"a" : 1})");
  EXPECT_EQ(m->Result, "null");
  ASSERT_TRUE(m->Error.has_value());
  EXPECT_EQ(m->Error->Kod, -1);
  auto n = tekOku(cerceveMetni(R"({"id":null,"error":null})"));
  ASSERT_TRUE(n.tamam());
  EXPECT_EQ(n->Id, "null");
  EXPECT_FALSE(n->Error.has_value());
}

TEST(CerceveOkuma, GirdiSonlari) {
  auto tur = [](std::string girdi) {
    auto m = tekOku(std::move(girdi));
    // Diger stands for success, which none of these inputs reach.
    return m ? SorunTuru::Diger : m.sorun().tur;
  };
  EXPECT_EQ(tur(""), SorunTuru::GirdiSonu);
  EXPECT_EQ(tur("Content-Length: 2\r\n"), SorunTuru::GirdiSonu);
  EXPECT_EQ(tur("Content-Len"), SorunTuru::GirdiSonu);
  // Headers are whole but no body byte arrives: a plain end, not GovdeYarida.
  EXPECT_EQ(tur("Content-Length: 2\r\n\r\n"), SorunTuru::GirdiSonu);
  EXPECT_EQ(tur("Content-Length: 2\r\n\r\n{"), SorunTuru::GovdeYarida);
  BellekGiris g("Content-Length: 2\r\n\r\n{");
  // The source fails after the single body byte; that read error is not GirdiSonu, so oku passes
  // it through unchanged.
  g.sonHata = Sorun{SorunTuru::Okuma, "G/C hatasi"};
  TamponluOkuyucu r(g);
  auto m = oku(r);
  ASSERT_FALSE(m.tamam());
  EXPECT_EQ(m.sorun().metin, "G/C hatasi");
}

TEST(CerceveOkuma, ArdisikCerceveler) {
  // {"params":" and "} are 13 bytes, so buyuk is MaksMesaj bytes and its raw params, quotes
  // included, is MaksMesaj - 11.
  const std::string buyuk = "{\"params\":\"" + std::string(MaksMesaj - 13, 'b') + "\"}";
  ASSERT_EQ(buyuk.size(), static_cast<std::size_t>(MaksMesaj));
  // 7777-byte pieces make frames straddle reads, and once the buffer is drained the big body is
  // read straight from the source; the last body is one byte over MaksMesaj.
  BellekGiris g(cerceveMetni(R"({"id":1})") + cerceveMetni(buyuk) + cerceveMetni(R"({"id":"x"})") +
                    cerceveMetni(std::string(MaksMesaj + 1, ' ')),
                7777);
  TamponluOkuyucu r(g);
  auto a = oku(r), b = oku(r), c = oku(r), d = oku(r);
  ASSERT_TRUE(a.tamam() && b.tamam() && c.tamam());
  EXPECT_EQ(a->Id, "1");
  EXPECT_EQ(b->Params.size(), static_cast<std::size_t>(MaksMesaj - 11));
  EXPECT_EQ(c->Id, "\"x\"");
  EXPECT_TRUE(cerceveHatasi(d));
}

}  // namespace
}  // namespace sdk
