// Decoding of "params", the outcome-to-reply step, and the five registered
// adapters driven through the runtime.
#include "adaptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "bellek_akis.h"

namespace dosya {
namespace {

namespace json = sdk::json;

auto alanlar(const veriIslem& v) {
  return std::tie(v.Yol, v.Ofset, v.Uzunluk, v.Kaynak, v.Hedef, v.Icerik, v.Ilk, v.Bitti, v.UzerineYaz);
}

veriIslem kayit(std::string yol, std::int64_t ofset = 0, std::int64_t uzunluk = 0, std::string kaynak = {},
                std::string hedef = {}, std::string icerik = {}, bool ilk = false, bool bitti = false,
                bool uzerineYaz = false) {
  return veriIslem{std::move(yol), ofset,     uzunluk, std::move(kaynak), std::move(hedef), std::move(icerik),
                   ilk,            bitti,     uzerineYaz};
}

TEST(VeriCoz, KararTablosu) {
  const veriIslem sifir{};
  struct {
    std::string params;
    bool tamam;
    veriIslem istenen;
  } durumlar[] = {
      // No "params" member, and every JSON value that is not an object or null.
      {"", false, {}},
      {"[]", false, {}},
      {"[{\"yol\":\"C:\\\\a\"}]", false, {}},
      {"\"C:\\\\a\"", false, {}},
      {"5", false, {}},
      {"true", false, {}},
      {"false", false, {}},
      {"{", false, {}},
      {"{} {}", false, {}},
      // null, and members that are null, leave every field at zero.
      {"null", true, sifir},
      {" null ", true, sifir},
      {"{}", true, sifir},
      {"{\"yol\":null,\"ofset\":null,\"ilk\":null,\"uzerineYaz\":null}", true, sifir},
      // Every field, by its own key.
      {"{\"yol\":\"C:\\\\a\",\"ofset\":7,\"uzunluk\":-3,\"kaynak\":\"k\",\"hedef\":\"h\",\"icerik\":\"YQ==\","
       "\"ilk\":true,\"bitti\":true,\"uzerineYaz\":true}",
       true,
       kayit("C:\\a", 7, -3, "k", "h", "YQ==", true, true, true)},
      // Wrong kinds fail the whole decode.
      {"{\"yol\":5}", false, {}},
      {"{\"yol\":\"C:\\\\a\",\"ilk\":\"true\"}", false, {}},
      {"{\"bitti\":1}", false, {}},
      {"{\"icerik\":{}}", false, {}},
      {"{\"kaynak\":[]}", false, {}},
      {"{\"ofset\":\"1\"}", false, {}},
      // Integers only as plain integers within 64 bits.
      {"{\"ofset\":1.5}", false, {}},
      {"{\"ofset\":1e3}", false, {}},
      {"{\"ofset\":1.0}", false, {}},
      {"{\"uzunluk\":9223372036854775808}", false, {}},
      {"{\"ofset\":-9223372036854775809}", false, {}},
      {"{\"ofset\":9223372036854775807,\"uzunluk\":-9223372036854775808}", true,
       kayit("", INT64_MAX, INT64_MIN)},
      // Unknown members are skipped, whatever they hold.
      {"{\"yol\":\"C:\\\\a\",\"bilinmeyen\":{\"a\":[1,2.5,null]},\"sayi\":1e400}", true, kayit("C:\\a")},
      // Keys in another letter case fill the field they match.
      {"{\"YOL\":\"C:\\\\a\",\"UzerineYaz\":true,\"OfSeT\":3}", true, kayit("C:\\a", 3, 0, "", "", "", false, false, true)},
      // The later of two equal keys wins, also across letter case.
      {"{\"yol\":\"a\",\"yol\":\"b\"}", true, kayit("b")},
      {"{\"yol\":\"a\",\"YOL\":\"b\"}", true, kayit("b")},
      {"{\"ofset\":1,\"ofset\":null}", true, kayit("", 1)},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.params);
    veriIslem v;
    auto h = veriCoz(d.params, v);
    EXPECT_EQ(!h, d.tamam);
    if (d.tamam) {
      EXPECT_TRUE(alanlar(v) == alanlar(d.istenen));
    }
  }
}

TEST(CiktiSonuc, HataMetniAynenSonucDegeriAynen) {
  auto h = ciktiSonuc(cikti{false, {}, "sürücü kökü silinemez"});
  ASSERT_FALSE(h);
  EXPECT_EQ(h.sorun(), (sdk::Sorun{sdk::SorunTuru::Diger, "sürücü kökü silinemez"}));

  auto t = ciktiSonuc(cikti{true, json::Nesne{{"yol", "C:\\a"}, {"bitti", true}}, {}});
  ASSERT_TRUE(t);
  auto metin = json::kodla(*t);
  ASSERT_TRUE(metin);
  EXPECT_EQ(*metin, "{\"bitti\":true,\"yol\":\"C:\\\\a\"}");
}

// ---- the registered adapters, through the runtime ---------------------------

// Sends one request to a plugin with the five operations and returns the reply's body.
std::string istek(const std::string& govde) {
  auto e = sdk::Yeni("dosya-yoneticisi");
  kaydet(*e);
  sdk::BellekGiris in(sdk::cerceveMetni(govde));
  sdk::BellekCikis out;
  (void)e->Calistir(in, out);
  const std::string s = out.veri();
  const auto bas = s.find("\r\n\r\n");
  return bas == std::string::npos ? s : s.substr(bas + 4);
}

std::string hataYaniti(const std::string& ileti) {
  return "{\"jsonrpc\":\"2.0\",\"id\":1,\"error\":{\"code\":-32000,\"message\":\"" + ileti + "\"}}";
}

TEST(Kaydet, BesIslemDeKayitli) {
  struct {
    std::string yontem, params, ileti;
  } durumlar[] = {
      {"listele", "", "gecersiz veri"},
      {"listele", ",\"params\":null", "yol bos"},
      {"listele", ",\"params\":{\"yol\":5}", "gecersiz veri"},
      {"oku", ",\"params\":null", "yol bos"},
      {"oku", ",\"params\":[]", "gecersiz veri"},
      {"yaz", ",\"params\":{\"YOL\":\"rel\"}", "yol mutlak olmali"},
      {"yaz", ",\"params\":\"x\"", "gecersiz veri"},
      {"kopyala", ",\"params\":null", "kaynak: yol bos"},
      {"kopyala", ",\"params\":{\"kaynak\":\"C:\\\\a\"}", "hedef: yol bos"},
      {"sil", ",\"params\":{\"yol\":\"\",\"ofset\":1.5}", "gecersiz veri"},
      {"sil", ",\"params\":{\"yol\":\"C:\"}", "yol mutlak olmali"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.yontem + d.params);
    EXPECT_EQ(istek("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"" + d.yontem + "\"" + d.params + "}"),
              hataYaniti(d.ileti));
  }
}

}  // namespace
}  // namespace dosya
