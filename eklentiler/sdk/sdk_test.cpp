/*
 * Tests of the plugin run loop: each test registers handlers, feeds framed requests through an
 * in-memory or channel input, and checks the reply bodies read back from the output. calistir runs
 * a whole input to its end, then returns the replies, the failure that stopped reading and the
 * write count. Oturum and the pool tests keep Calistir running on its own thread so frames can be
 * sent one at a time. Engel holds handlers inside their calls until released, which makes
 * concurrency and start order visible. Pool replies can finish in any order, so several tests sort
 * them.
 */
#include "sdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bellek_akis.h"

namespace sdk {
namespace {

using namespace std::chrono_literals;

// Builds one framed request. An empty id leaves out "id", which makes a notification that gets no
// reply, and empty params leave out "params". The id is pasted in as raw JSON, so callers pass
// "null" or a quoted string as written: istek("1", "x") gives the body
// {"jsonrpc":"2.0","id":1,"method":"x"}.
std::string istek(std::string_view id, std::string_view yontem, std::string_view params = {}) {
  std::string g = R"({"jsonrpc":"2.0")";
  if (!id.empty()) g += R"(,"id":)" + std::string(id);
  g += R"(,"method":")" + std::string(yontem) + "\"";
  if (!params.empty()) g += R"(,"params":)" + std::string(params);
  return cerceveMetni(g + "}");
}

// The bodies of every frame in `cikis`, in order.
std::vector<std::string> govdeler(const std::string& cikis) {
  // Each frame is a header line whose length starts after the 16 characters of "Content-Length: ",
  // then a blank line, then that many body bytes. The loop ends at the first header line that
  // cannot be read.
  BellekGiris g(cikis);
  TamponluOkuyucu r(g);
  std::vector<std::string> v;
  for (;;) {
    std::string satir;
    if (r.satirOku(satir, 1024)) break;
    auto n = std::stoul(satir.substr(16));
    satir.clear();
    (void)r.satirOku(satir, 1024);
    std::string govde(n, '\0');
    (void)r.tamOku(govde.data(), n);
    v.push_back(govde);
  }
  return v;
}

// The result of one complete run: reply bodies in output order, the Sorun that Calistir returned,
// and how many writes the output received.
struct Calisma {
  std::vector<std::string> yanitlar;
  Sorun son;
  int yazmaSayisi;
};

// Calistir returns only after reading stops and the pool has drained, so the output is complete
// when it is parsed here.
Calisma calistir(Eklenti& e, std::string girdi) {
  BellekGiris g(std::move(girdi));
  BellekCikis c;
  Sorun s = e.Calistir(g, c);
  return {govdeler(c.veri()), s, c.yazmaSayisi()};
}

// The handler registered as "dorlan/ping" never runs, because built-in methods are matched before
// the handler map. The notification ping and dorlan/ayar get no reply; method names match
// case-sensitively; the id-only frame is routed as a reply and dropped; and {"params":1} has no
// id, so its unknown-method error is never sent.
TEST(Calistir, YerlesikYontemler) {
  auto e = Yeni("dosya-yoneticisi");
  std::atomic<int> cagrilar = 0;
  e->Kayit("dorlan/ping", [&](Cagri&) -> Sonuc<json::Deger> {
    ++cagrilar;
    return json::Deger();
  });
  auto r = calistir(*e, istek("1", "dorlan/merhaba") + istek("", "dorlan/ping") + istek("2", "dorlan/ayar", "{}") +
                            istek("5", "yok") + istek("6", "DORLAN/PING") + istek("7", "dorlan/ping") +
                            cerceveMetni(R"({"id":9,"result":{}})") + cerceveMetni(R"({"params":1})"));
  EXPECT_EQ(r.yanitlar, (std::vector<std::string>{
                            R"({"jsonrpc":"2.0","id":1,"result":{"eklenti":"dosya-yoneticisi","protokol":2}})",
                            R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"islem desteklenmiyor"}})",
                            R"({"jsonrpc":"2.0","id":6,"error":{"code":-32601,"message":"islem desteklenmiyor"}})",
                            R"({"jsonrpc":"2.0","id":7,"result":{}})",
                        }));
  // Pins the exact byte length, so any extra whitespace in the encoding fails the test.
  EXPECT_EQ(r.yanitlar[0].size(), 77u);
  EXPECT_EQ(r.son.tur, SorunTuru::GirdiSonu);
  EXPECT_EQ(r.yazmaSayisi, 4);  // one write per frame
  EXPECT_EQ(cagrilar, 0);
}

// The id comes back re-encoded as compact JSON: the number keeps its written form, the array loses
// its spaces, and '<' in the string is escaped.
TEST(Calistir, KimlikYankisi) {
  auto e = Yeni("x");
  auto r = calistir(*e, istek("null", "dorlan/ping") + istek(R"("a<b")", "dorlan/ping") + istek("1.0e3", "dorlan/ping") +
                            istek(" [ 1 ] ", "dorlan/ping"));
  EXPECT_EQ(r.yanitlar, (std::vector<std::string>{
                            R"({"jsonrpc":"2.0","id":null,"result":{}})",
                            R"({"jsonrpc":"2.0","id":"a\u003cb","result":{}})",
                            R"({"jsonrpc":"2.0","id":1.0e3,"result":{}})",
                            R"({"jsonrpc":"2.0","id":[1],"result":{}})",
                        }));
}

// A failed Sonuc becomes code -32000 with its own text, and a default json::Deger encodes as null.
// The unencodable Ham "{x" is replaced by "sonuc kodlanamadi", and missing params give an empty
// Veri. The final notification produces nothing, and replies are sorted because four workers may
// finish in any order.
TEST(Calistir, IsleyiciSonuclari) {
  auto e = Yeni("x");
  e->Kayit("hata", [](Cagri&) -> Sonuc<json::Deger> { return Sorun{SorunTuru::Diger, "yol bos"}; });
  e->Kayit("bos", [](Cagri&) -> Sonuc<json::Deger> { return json::Deger(); });
  e->Kayit("kodlanamaz", [](Cagri&) -> Sonuc<json::Deger> { return json::Deger(json::Ham{"{x"}); });
  e->Kayit("veri", [](Cagri& c) -> Sonuc<json::Deger> { return json::Deger(json::Ham{c.Veri.empty() ? "\"yok\"" : c.Veri}); });
  auto r = calistir(*e, istek("1", "hata") + istek("2", "bos") + istek("3", "kodlanamaz") + istek("4", "veri", "[ 1, 2 ]") +
                            istek("5", "veri") + istek("", "hata"));
  std::sort(r.yanitlar.begin(), r.yanitlar.end());
  EXPECT_EQ(r.yanitlar, (std::vector<std::string>{
                            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"yol bos"}})",
                            R"({"jsonrpc":"2.0","id":2,"result":null})",
                            R"({"jsonrpc":"2.0","id":3,"error":{"code":-32000,"message":"sonuc kodlanamadi"}})",
                            R"({"jsonrpc":"2.0","id":4,"result":[1,2]})",
                            R"({"jsonrpc":"2.0","id":5,"result":"yok"})",
                        }));
}

struct Ozel {};

// With a single worker, jobs run and reply in the order they were read, so no sorting is needed.
// Each thrown kind is turned into text by cokusMetni. The short and the unsigned char reach the
// numeric fallback, and id 10 shows that the worker survives the crashes.
TEST(Calistir, CokuslerYanitOlur) {
  auto e = Yeni("x");
  e->Havuz(1);
  e->Kayit("cokus", [](Cagri& c) -> Sonuc<json::Deger> {
    if (c.Veri == "1") throw std::runtime_error("patladi");
    if (c.Veri == "2") throw std::string("metin");
    if (c.Veri == "3") throw "c metni";
    if (c.Veri == "4") throw 42;
    if (c.Veri == "5") throw Ozel{};
    if (c.Veri == "6") throw Hata{KodIslemHatasi, "yol bos"};
    if (c.Veri == "7") throw Sorun{SorunTuru::Diger, "disk dolu"};
    if (c.Veri == "8") throw static_cast<short>(-7);
    if (c.Veri == "9") throw static_cast<unsigned char>(200);
    return json::Deger(json::Nesne{});
  });
  std::string girdi;
  for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "8", "9"}) girdi += istek(n, "cokus", n);
  auto r = calistir(*e, girdi + istek("", "cokus", "1") + istek("10", "cokus", "0"));
  EXPECT_EQ(r.yanitlar, (std::vector<std::string>{
                            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"islem cokustu: patladi"}})",
                            R"({"jsonrpc":"2.0","id":2,"error":{"code":-32000,"message":"islem cokustu: metin"}})",
                            R"({"jsonrpc":"2.0","id":3,"error":{"code":-32000,"message":"islem cokustu: c metni"}})",
                            R"({"jsonrpc":"2.0","id":4,"error":{"code":-32000,"message":"islem cokustu: 42"}})",
                            R"({"jsonrpc":"2.0","id":5,"error":{"code":-32000,"message":"islem cokustu: bilinmeyen istisna"}})",
                            R"({"jsonrpc":"2.0","id":6,"error":{"code":-32000,"message":"islem cokustu: rpc -32000: yol bos"}})",
                            R"({"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":"islem cokustu: disk dolu"}})",
                            R"({"jsonrpc":"2.0","id":8,"error":{"code":-32000,"message":"islem cokustu: -7"}})",
                            R"({"jsonrpc":"2.0","id":9,"error":{"code":-32000,"message":"islem cokustu: 200"}})",
                            R"({"jsonrpc":"2.0","id":10,"result":{}})",
                        }));
}

TEST(Calistir, YanitBoyutSiniri) {
  auto e = Yeni("x");
  // {"jsonrpc":"2.0","id":N,"result":"..."}: 36 bytes around the text for a one-digit id.
  e->Kayit("boyut", [](Cagri& c) -> Sonuc<json::Deger> {
    // Builds a reply body of exactly the requested size for a one-digit id. Params of "100" would
    // give 64 'a's and a 100-byte body.
    return json::Deger(std::string(static_cast<std::size_t>(std::stoll(c.Veri)) - 36, 'a'));
  });
  auto r = calistir(*e, istek("1", "boyut", std::to_string(MaksMesaj)) + istek("2", "boyut", std::to_string(MaksMesaj + 1)) +
                            istek("3", "dorlan/ping"));
  // The ping may overtake the big reply; the reply for id 2 never comes.
  ASSERT_EQ(r.yanitlar.size(), 2u);
  // Sorting by size puts the ping reply first, whatever order the workers finished in.
  std::sort(r.yanitlar.begin(), r.yanitlar.end(), [](auto& a, auto& b) { return a.size() < b.size(); });
  EXPECT_EQ(r.yanitlar[0], R"({"jsonrpc":"2.0","id":3,"result":{}})");
  EXPECT_EQ(r.yanitlar[1].size(), static_cast<std::size_t>(MaksMesaj));
  EXPECT_TRUE(r.yanitlar[1].starts_with(R"({"jsonrpc":"2.0","id":1,)"));
}

// Sends one frame at a time and waits for the reply before the next.
class Oturum {
 public:
  // Members are built in declaration order, so g_ and c_ exist before the thread t_ starts using
  // them. The destructor closes the input so that Calistir reaches the end, drains the pool and
  // returns before join.
  explicit Oturum(Eklenti& e) : t_([this, &e] { (void)e.Calistir(g_, c_); }) {}
  ~Oturum() {
    g_.kapat();
    t_.join();
  }
  void gonder(const std::string& cerceve) { g_.gonder(cerceve); }
  // Polls every 1 ms for up to 10000 tries and returns the newest body once the count grows. This
  // only works when exactly one reply is expected; it returns "yanit yok" on timeout.
  std::string sor(const std::string& cerceve) {
    std::size_t once = govdeler(c_.veri()).size();
    g_.gonder(cerceve);
    for (int i = 0; i < 10000; ++i) {
      auto v = govdeler(c_.veri());
      if (v.size() > once) return v.back();
      std::this_thread::sleep_for(1ms);
    }
    return "yanit yok";
  }

 private:
  KanalGiris g_;
  BellekCikis c_;
  std::thread t_;
};

// Settings are kept as raw params text: {"a": 1} keeps its space, null becomes "null", and missing
// params empty them. No wait is needed after a settings frame, because the reading thread applies
// it before reading the next request.
TEST(Calistir, Ayarlar) {
  auto e = Yeni("x");
  e->Kayit("ayar", [](Cagri& c) -> Sonuc<json::Deger> { return json::Deger(c.Ayar); });
  Oturum o(*e);
  EXPECT_EQ(o.sor(istek("1", "ayar")), R"({"jsonrpc":"2.0","id":1,"result":""})");
  o.gonder(istek("", "dorlan/ayar", R"({"a": 1})"));
  EXPECT_EQ(o.sor(istek("2", "ayar")), R"({"jsonrpc":"2.0","id":2,"result":"{\"a\": 1}"})");
  o.gonder(istek("", "dorlan/ayar", "null"));
  EXPECT_EQ(o.sor(istek("3", "ayar")), R"({"jsonrpc":"2.0","id":3,"result":"null"})");
  o.gonder(istek("9", "dorlan/ayar"));  // no params: settings emptied, and no reply even with an id
  EXPECT_EQ(o.sor(istek("4", "ayar")), R"({"jsonrpc":"2.0","id":4,"result":""})");
}

// Before Calistir sets out_, cerceveYaz returns its Yazma failure.
TEST(Calistir, CikisKurulmadan) {
  auto e = Yeni("x");
  auto s = e->yaz(Mesaj{});
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->metin, "sdk: cikis henuz baslatilmadi (Calistir cagrilmadi)");
}

// Handlers that block until the test lets them go, counting how many run at once.
struct Engel {
  std::mutex mu;
  std::condition_variable cv;
  // birakilan counts release permits, calisan counts the handlers now blocked, and enFazla is the
  // peak of calisan.
  int birakilan = 0, calisan = 0, enFazla = 0;
  std::vector<std::string> baslayanlar;

  // Records "Veri/Ayar" in start order, wakes bekle, and blocks until a permit is available,
  // consuming one permit.
  Sonuc<json::Deger> calis(Cagri& c) {
    std::unique_lock l(mu);
    baslayanlar.push_back(c.Veri + "/" + c.Ayar);
    enFazla = std::max(enFazla, ++calisan);
    cv.notify_all();
    cv.wait(l, [&] { return birakilan > 0; });
    --birakilan;
    --calisan;
    return json::Deger(c.Veri);
  }
  void birak(int n) {
    std::lock_guard l(mu);
    birakilan += n;
    cv.notify_all();
  }
  // Returns false if fewer than `baslayan` handlers have started within 10 s.
  bool bekle(std::size_t baslayan) {
    std::unique_lock l(mu);
    return cv.wait_for(l, 10s, [&] { return baslayanlar.size() >= baslayan; });
  }
  std::size_t baslayan() {
    std::lock_guard l(mu);
    return baslayanlar.size();
  }
};

// The default pool has four workers, so five jobs start four and queue the fifth. Releasing one
// handler frees the slot that job 5 takes. The six bodies are five handler replies plus the ping.
TEST(Havuz, DortIsleyiciAyniAnda) {
  auto e = Yeni("x");
  Engel engel;
  e->Kayit("engel", [&](Cagri& c) { return engel.calis(c); });
  KanalGiris g;
  BellekCikis c;
  std::thread t([&] { (void)e->Calistir(g, c); });
  for (int i = 1; i <= 5; ++i) g.gonder(istek(std::to_string(i), "engel", std::to_string(i)));
  ASSERT_TRUE(engel.bekle(4));
  // The reading thread is free: a ping is answered while all slots are taken.
  g.gonder(istek("99", "dorlan/ping"));
  for (int i = 0; i < 1000 && c.veri().find("\"id\":99") == std::string::npos; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_NE(c.veri().find("\"id\":99"), std::string::npos);
  EXPECT_EQ(engel.baslayan(), 4u);
  engel.birak(1);
  ASSERT_TRUE(engel.bekle(5));
  engel.birak(4);
  g.kapat();
  t.join();
  EXPECT_EQ(engel.enFazla, 4);
  EXPECT_EQ(engel.baslayanlar.back(), "5/");
  EXPECT_EQ(govdeler(c.veri()).size(), 6u);
}

// Job 1 holds the only worker while jobs 2 and 3 queue. Frames are read in order, so waiting for
// the ping reply ensures the settings frame was applied before any handler is released. Jobs 2 and
// 3 read the settings only when they start, so both see "7".
TEST(Havuz, EnUzunBekleyenOnceVeAyarBaslarkenAlinir) {
  auto e = Yeni("x");
  e->Havuz(1);
  Engel engel;
  e->Kayit("engel", [&](Cagri& c) { return engel.calis(c); });
  KanalGiris g;
  BellekCikis c;
  std::thread t([&] { (void)e->Calistir(g, c); });
  g.gonder(istek("1", "engel", "1"));
  ASSERT_TRUE(engel.bekle(1));
  g.gonder(istek("2", "engel", "2") + istek("3", "engel", "3") + istek("", "dorlan/ayar", "7"));
  // Once the settings frame is read the queued jobs must see it.
  g.gonder(istek("4", "dorlan/ping"));
  for (int i = 0; i < 1000 && c.veri().find("\"id\":4") == std::string::npos; ++i) std::this_thread::sleep_for(1ms);
  engel.birak(3);
  g.kapat();
  t.join();
  EXPECT_EQ(engel.baslayanlar, (std::vector<std::string>{"1/", "2/7", "3/7"}));
}

TEST(Havuz, GirdiBitinceCalisanlarYanitlar) {
  // Tried once with the input ending cleanly and once with a last frame whose body is an array.
  // However reading stops, Calistir must wait for the three running handlers.
  for (const std::string son : {"", "Content-Length: 2\r\n\r\n[]"}) {
    auto e = Yeni("x");
    Engel engel;
    e->Kayit("engel", [&](Cagri& c) { return engel.calis(c); });
    KanalGiris g;
    BellekCikis c;
    std::atomic<bool> dondu = false;
    std::thread t([&] {
      (void)e->Calistir(g, c);
      dondu = true;
    });
    g.gonder(istek("1", "engel", "1") + istek("2", "engel", "2") + istek("3", "engel", "3") + son);
    g.kapat();
    ASSERT_TRUE(engel.bekle(3));
    // Gives Calistir time to return early if it did not wait for the pool.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(dondu);  // still waiting for the three
    engel.birak(3);
    t.join();
    EXPECT_EQ(govdeler(c.veri()).size(), 3u);
  }
}

// boz makes every output write fail. yanitla ignores the cerceveYaz result, so reading continues
// to GirdiSonu and each reply is tried.
TEST(Havuz, YazmaHatasiDusurulur) {
  auto e = Yeni("x");
  BellekCikis c;
  c.boz();
  BellekGiris g(istek("1", "dorlan/ping") + istek("2", "dorlan/ping"));
  EXPECT_EQ(e->Calistir(g, c).tur, SorunTuru::GirdiSonu);
  EXPECT_EQ(c.yazmaSayisi(), 2);  // each reply tried on its own
}

}  // namespace
}  // namespace sdk
