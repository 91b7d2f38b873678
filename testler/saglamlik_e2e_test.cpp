// The file-manager plugin against hosts that misbehave: input that ends inside
// a frame, a read end that goes away while replies are due, and a host that
// reads slowly while it keeps sending. Whatever the host does, the plugin ends
// when its input ends, by exit status 0, silently, and every frame it wrote
// is whole.
#include <signal.h>

#include <charconv>
#include <future>
#include <thread>

#include "aktarim.h"
#include "base64.h"
#include "oturum.h"
#include "saglamlik_ortak.h"

namespace saglamlik {
namespace {

using e2e::GeciciKlasor;
using istemci::Kanal;
using istemci::parcaBoyutu;
using istemci::Yanit;

constexpr auto C = static_cast<std::size_t>(parcaBoyutu);

// Four full chunks and a short one.
std::string buyukVeri() { return rastgele(4 * C + 123, 7); }

std::int64_t parcaOfseti(int j) { return static_cast<std::int64_t>(j % 5) * parcaBoyutu; }

std::string okuParams(const GeciciKlasor& k, std::int64_t ofset) {
  return parametre({{"yol", e2e::windowsYolu(k / "buyuk")}, {"ofset", ofset}, {"uzunluk", parcaBoyutu}});
}

std::string yazParams(const std::filesystem::path& hedef, std::string_view icerik) {
  std::string b64;
  dosya::base64::kodla(b64, icerik.data(), icerik.size());
  return parametre({{"yol", e2e::windowsYolu(hedef)}, {"icerik", b64}, {"ilk", true}, {"bitti", true}});
}

class SaglamlikTesti : public e2e::EklentiTesti {
 protected:
  SaglamlikTesti() : EklentiTesti(e2e::dosyaYoneticisi) {}
};

// Where the host's last, unfinished frame stops when the input ends.
struct Kesik {
  const char* ad;
  std::string kuyruk;
};

class GirdiKesilir : public SaglamlikTesti, public testing::WithParamInterface<Kesik> {};

TEST_P(GirdiKesilir, BaslamisIslemlerYanitlanirEklentiTemizCikar) {
  GeciciKlasor k;
  const std::string veri = buyukVeri();
  ASSERT_TRUE(dosyaYaz(k / "buyuk", veri));
  auto i = baslat();
  ASSERT_TRUE(i);
  // More big reads than the pool has workers, so some still wait when the input ends.
  std::vector<std::future<Yanit>> oku;
  for (int j = 0; j < 8; ++j) oku.push_back(i->gonder("oku", okuParams(k, parcaOfseti(j))));
  auto ping = i->gonder("dorlan/ping");
  auto yaz = i->gonder("yaz", yazParams(k / "yazildi", "kesik girdiden once"));
  ASSERT_FALSE(i->hamYaz(GetParam().kuyruk));
  sinirliBitir(*i);

  for (int j = 0; j < 8; ++j) {
    auto y = e2e::al(oku[static_cast<std::size_t>(j)]);
    ASSERT_TRUE(y);
    EXPECT_TRUE(okuDogru(*y, veri, parcaOfseti(j), parcaBoyutu)) << j;
  }
  auto p = e2e::al(ping);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->sonuc, "{}");
  auto y = e2e::al(yaz);
  ASSERT_TRUE(y);
  EXPECT_TRUE(y->tamam());
  EXPECT_EQ(dosyaOku(k / "yazildi"), "kesik girdiden once");
  auto sayilar = e2e::idSayilari(i->cerceveler());
  EXPECT_EQ(sayilar.size(), 10u);
  for (const auto& [id, n] : sayilar) EXPECT_EQ(n, 1) << id;
  EXPECT_TRUE(i->sahipsizler().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Hepsi, GirdiKesilir,
    testing::Values(Kesik{"BaslikAdinda", "Content-Len"}, Kesik{"UzunlukSayisinda", "Content-Length: 4"},
                    Kesik{"BosSatirdanOnce", "Content-Length: 40\r\n"},
                    Kesik{"BosSatirinOrtasinda", "Content-Length: 40\r\n\r"},
                    Kesik{"GovdeBasinda", "Content-Length: 40\r\n\r\n"},
                    Kesik{"GovdeOrtasinda", "Content-Length: 60\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":99,\"met"}),
    [](const auto& p) { return std::string(p.param.ad); });

class CikisKapanir : public SaglamlikTesti, public testing::WithParamInterface<Kanal> {};

TEST_P(CikisKapanir, YanitlarYoldayken) {
  // Under Wine 8 a write to a socket whose reader has shut down neither fails
  // nor returns: WriteFile waits for room that never comes (seen here), so the
  // plugin's writes stall there. Pipes, the channel hosts use, are tested below.
  if (e2e::ortam().wine && GetParam() == Kanal::Soket) GTEST_SKIP() << "Wine: yazma bitmiyor";
  GeciciKlasor k;
  const std::string veri = buyukVeri();
  ASSERT_TRUE(dosyaYaz(k / "buyuk", veri));
  auto i = baslat(GetParam());
  ASSERT_TRUE(i);
  std::vector<std::future<Yanit>> once, sonra;
  for (int j = 0; j < 16; ++j) once.push_back(i->gonder("oku", okuParams(k, parcaOfseti(j))));
  // Replies are being written once the first has come; the next ones find the read end gone.
  auto ilk = e2e::al(once[0]);
  ASSERT_TRUE(ilk);
  EXPECT_TRUE(okuDogru(*ilk, veri, 0, parcaBoyutu));
  i->cikisiKapat();
  for (int j = 0; j < 8; ++j) sonra.push_back(i->gonder("oku", okuParams(k, parcaOfseti(j))));
  for (int j = 0; j < 100; ++j) sonra.push_back(i->gonder("dorlan/ping"));
  // Failed writes stop nothing: an operation sent after them still runs.
  sonra.push_back(i->gonder("yaz", yazParams(k / "sonra", "okuyan yokken")));
  ASSERT_TRUE(e2e::dosyaBekle(k / "sonra"));
  sinirliBitir(*i);

  EXPECT_EQ(dosyaOku(k / "sonra"), "okuyan yokken");
  for (std::size_t j = 1; j < once.size(); ++j) {
    auto y = e2e::al(once[j]);
    ASSERT_TRUE(y);
    // Whatever arrived before the close arrived whole.
    if (y->geldi) {
      EXPECT_TRUE(okuDogru(*y, veri, parcaOfseti(static_cast<int>(j)), parcaBoyutu)) << j;
    }
  }
  for (auto& f : sonra) {
    auto y = e2e::al(f);
    ASSERT_TRUE(y);
    EXPECT_FALSE(y->geldi);
  }
  for (const auto& [id, n] : e2e::idSayilari(i->cerceveler())) EXPECT_EQ(n, 1) << id;
}

INSTANTIATE_TEST_SUITE_P(Hepsi, CikisKapanir, testing::Values(Kanal::Boru, Kanal::Soket),
                         [](const auto& p) { return p.param == Kanal::Boru ? "Boru" : "Soket"; });

// A host that reads in small pieces with pauses: nothing at all at first, so
// that both pipes fill, then 1000 bytes at a time with a pause every 64 KiB.
class YavasGiris : public sdk::GirisAkisi {
 public:
  explicit YavasGiris(sdk::GirisAkisi& kaynak) : kaynak_(kaynak) {}
  sdk::Sonuc<std::size_t> oku(char* p, std::size_t n) override {
    if (alinan_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (alinan_ / (64 * 1024) != sonDuraklama_) {
      sonDuraklama_ = alinan_ / (64 * 1024);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto r = kaynak_.oku(p, std::min<std::size_t>(n, 1000));
    if (r) alinan_ += *r;
    return r;
  }

 private:
  sdk::GirisAkisi& kaynak_;
  std::size_t alinan_ = 0, sonDuraklama_ = 0;
};

// One frame exactly as the plugin must write it: the one header line, the
// empty line and a body that decodes.
sdk::Sonuc<sdk::Mesaj> kesinCerceve(sdk::TamponluOkuyucu& r) {
  std::string satir, bos;
  if (auto s = r.satirOku(satir, sdk::maksBaslikSatiri)) return *s;
  constexpr std::string_view onek = "Content-Length: ";
  std::size_t n = 0;
  const char* bas = satir.data() + onek.size();
  const char* son = satir.data() + satir.size() - 2;
  if (!satir.starts_with(onek) || !satir.ends_with("\r\n") || std::from_chars(bas, son, n).ptr != son)
    return sdk::Sorun{sdk::SorunTuru::Cerceve, "baslik: " + satir.substr(0, 80)};
  if (auto s = r.satirOku(bos, sdk::maksBaslikSatiri); s || bos != "\r\n")
    return sdk::Sorun{sdk::SorunTuru::Cerceve, "bos satir yok"};
  std::string govde(n, '\0');
  if (auto [alinan, s] = r.tamOku(govde.data(), n); s)
    return sdk::Sorun{sdk::SorunTuru::Cerceve, "govde yarida: " + std::to_string(alinan)};
  return sdk::govdeCoz(govde);
}

TEST_F(SaglamlikTesti, YavasOkuyanEvSahibiIstekGondermeyiSurdururken) {
  constexpr int toplam = 2200;  // 2000 pings and, every eleventh, 200 reads of a full chunk
  auto okuMu = [](int id) { return id % 11 == 0; };
  GeciciKlasor k;
  const std::string veri = buyukVeri();
  ASSERT_TRUE(dosyaYaz(k / "buyuk", veri));
  auto s = istemci::Surec::baslat(e2e::eklentiKomutu(e2e::dosyaYoneticisi));
  ASSERT_TRUE(s) << s.sorun().metin;
  istemci::Surec& surec = **s;
  auto g = istemci::FdGiris::ac(surec.okumaFd());
  ASSERT_TRUE(g) << g.sorun().metin;
  istemci::FdGiris& giris = **g;

  std::thread yazici([&] {
    istemci::FdCikis c(surec.yazmaFd());
    for (int id = 1; id <= toplam; ++id) {
      std::string govde = R"({"jsonrpc":"2.0","id":)" + std::to_string(id);
      govde += okuMu(id) ? R"(,"method":"oku","params":)" + okuParams(k, parcaOfseti(id / 11)) + "}"
                         : R"(,"method":"dorlan/ping"})";
      if (c.yaz(e2e::cerceve(govde))) break;
    }
    surec.girisiKapat();
  });

  std::vector<int> sayilar(toplam + 1, 0);
  auto okuyucu = std::async(std::launch::async, [&]() -> std::string {
    YavasGiris yavas(giris);
    sdk::TamponluOkuyucu r(yavas, 1000);
    for (;;) {
      auto m = kesinCerceve(r);
      if (!m) return m.sorun().tur == sdk::SorunTuru::GirdiSonu ? "" : m.sorun().metin;
      int id = -1;
      (void)std::from_chars(m->Id.data(), m->Id.data() + m->Id.size(), id);
      if (id < 1 || id > toplam) return "bilinmeyen id " + m->Id;
      ++sayilar[static_cast<std::size_t>(id)];
      Yanit y{true, m->Result, m->Error};
      if (okuMu(id)) {
        auto d = okuDogru(y, veri, parcaOfseti(id / 11), parcaBoyutu);
        if (!d) return "id " + m->Id + ": " + d.message();
      } else if (!y.tamam() || y.sonuc != "{}") {
        return "ping " + m->Id + ": " + y.sonuc;
      }
    }
  });
  // Generous: the pauses alone take a few seconds.
  const bool bitti = okuyucu.wait_for(3 * e2e::askiSuresi) == std::future_status::ready;
  if (!bitti) {
    ADD_FAILURE() << "okuma bitmedi: eklenti asili";
    giris.durdur();
  }
  const std::string sorun = okuyucu.get();
  EXPECT_EQ(sorun, "");
  // A host that stopped reading early would leave the plugin and the writer blocked.
  if (!bitti || !sorun.empty()) kill(surec.pid(), SIGKILL);
  yazici.join();
  EXPECT_TRUE(cikisBekle(surec, e2e::askiSuresi));
  auto c = surec.bekle();
  ASSERT_TRUE(c) << c.sorun().metin;
  EXPECT_EQ(c->sinyal, 0);
  EXPECT_EQ(c->kod, 0);
  EXPECT_EQ(surec.hataCiktisi(), "");
  for (int id = 1; id <= toplam; ++id) EXPECT_EQ(sayilar[static_cast<std::size_t>(id)], 1) << id;
}

}  // namespace
}  // namespace saglamlik
