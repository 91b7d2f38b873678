// End-to-end measurements: starts the plugin as a host would, through real
// pipes or a socket pair, runs one kind of work and prints "name value" lines
// for tablo.sh. The plugin's start-up is never inside a timed span.
//
//   olcum ping    PLUGIN COUNT               one request at a time: latency percentiles
//   olcum akis    PLUGIN COUNT WINDOW        pipelined pings per second
//   olcum listele PLUGIN FOLDER [TOTAL]      one "listele" of a big folder
//   olcum indir   PLUGIN FILE K boru|soket TARGET   whole-file "oku" with K in flight
//   olcum indir-ciplak PLUGIN FILE K TARGET  the same through a bare single-thread host
//   olcum yukle   PLUGIN LOCAL TARGET        whole-file "yaz", one chunk in flight
//   olcum kopyala PLUGIN SOURCE TARGET
//   olcum sil     PLUGIN FOLDER
//   olcum ham     boru|soket BYTES            the transport alone, "oku" replies' bytes
//
// Paths are Unix paths; the plugin gets them as Z:\... paths.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "aktarim.h"
#include "base64.h"
#include "bellek.h"
#include "istemci.h"

namespace {

using Saat = std::chrono::steady_clock;

[[noreturn]] void olum(const std::string& neden) {
  std::fprintf(stderr, "olcum: %s\n", neden.c_str());
  std::exit(1);
}

double saniye(Saat::time_point bas, Saat::time_point son) { return std::chrono::duration<double>(son - bas).count(); }

void yazdir(const char* ad, double deger) { std::printf("%s %.6g\n", ad, deger); }

long sayiOku(const char* s) {
  char* son = nullptr;
  long n = std::strtol(s, &son, 10);
  if (!son || *son || n < 0) olum(std::string("sayi degil: ") + s);
  return n;
}

// "/tmp/x" becomes "Z:\tmp\x", a path the plugin maps back onto "/".
std::string zYolu(std::string_view unix) {
  if (unix.empty() || unix[0] != '/') olum("mutlak yol gerekli: " + std::string(unix));
  std::string z = "Z:";
  for (char c : unix) z += c == '/' ? '\\' : c;
  return z;
}

std::string yolParam(std::string_view anahtar, std::string_view unix) {
  std::string p = "\"";
  p.append(anahtar).append("\":");
  sdk::json::metinYaz(p, zYolu(unix));
  return p;
}

// Peak resident memory of a live process, from its status file.
long tepeBellekKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string satir;
  while (std::getline(f, satir))
    if (satir.rfind("VmHWM:", 0) == 0) return std::strtol(satir.c_str() + 6, nullptr, 10);
  return -1;
}

// A plugin under the client library, answering before anything is timed.
class Oturum {
 public:
  Oturum(const std::string& eklenti, istemci::Kanal kanal) {
    istemci::SurecAyari s;
    s.argv = {eklenti};
    s.kanal = kanal;
    auto i = istemci::Istemci::baslat(s);
    if (!i) olum("baslatilamadi: " + i.sorun().metin);
    i_ = std::move(*i);
    if (!i_->gonder("dorlan/ping").get().tamam()) olum("ping yanitlanmadi");
  }
  istemci::Istemci& operator*() { return *i_; }
  istemci::Istemci* operator->() { return i_.get(); }

  istemci::Yanit iste(std::string_view yontem, const std::string& params) {
    auto y = i_->gonder(yontem, params).get();
    if (!y.tamam()) olum(std::string(yontem) + ": " + (y.hata ? y.hata->Mesaj : "yanit yok"));
    return y;
  }
  // Peak memory so far, read while the plugin still runs, then a clean stop.
  long kapat() {
    const long kb = tepeBellekKb(i_->surec().pid());
    i_->girisiKapat();
    auto c = i_->bekle();
    if (!c || c->kod != 0) olum("eklenti temiz kapanmadi");
    return kb;
  }

 private:
  std::unique_ptr<istemci::Istemci> i_;
};

void hepsiniYaz(int fd, std::string_view v) {
  while (!v.empty()) {
    ssize_t n = write(fd, v.data(), v.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) olum(std::string("write: ") + std::strerror(errno));
    v.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Frames read straight from a descriptor with blocking reads, no thread and
// no decoding: the host's own share of a round trip kept as small as it goes.
class CiplakOkuyucu {
 public:
  explicit CiplakOkuyucu(int fd) : fd_(fd) {}
  // The body of the next frame; valid until the next call.
  std::string_view sonraki() {
    for (;;) {
      std::string_view v(t_.data() + bas_, son_ - bas_);
      const std::size_t bos = v.find("\r\n\r\n");
      if (bos != std::string_view::npos) {
        const std::size_t uzunluk = std::strtoul(v.data() + std::strlen("Content-Length: "), nullptr, 10);
        if (v.size() >= bos + 4 + uzunluk) {
          bas_ += bos + 4 + uzunluk;
          return v.substr(bos + 4, uzunluk);
        }
      }
      doldur();
    }
  }

 private:
  void doldur() {
    if (bas_ > 0) {
      std::memmove(t_.data(), t_.data() + bas_, son_ - bas_);
      son_ -= bas_;
      bas_ = 0;
    }
    if (son_ == t_.size()) t_.resize(t_.size() * 2);
    ssize_t n;
    do n = read(fd_, t_.data() + son_, t_.size() - son_);
    while (n < 0 && errno == EINTR);
    if (n <= 0) olum("eklentinin ciktisi bitti");
    son_ += static_cast<std::size_t>(n);
  }

  int fd_;
  std::string t_ = std::string(1 << 16, '\0');
  std::size_t bas_ = 0, son_ = 0;
};

std::string pingCercevesi(long id) {
  const std::string govde = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"dorlan/ping"})";
  return "Content-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + govde;
}

std::unique_ptr<istemci::Surec> ciplakBaslat(const std::string& eklenti) {
  istemci::SurecAyari s;
  s.argv = {eklenti};
  auto p = istemci::Surec::baslat(s);
  if (!p) olum("baslatilamadi: " + p.sorun().metin);
  return std::move(*p);
}

void ciplakKapat(istemci::Surec& p) {
  p.girisiKapat();
  auto c = p.bekle();
  if (!c || c->kod != 0) olum("eklenti temiz kapanmadi");
}

void yuzdelikler(const char* onek, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  const std::string a = onek;
  yazdir((a + "_p50_us").c_str(), us[us.size() / 2]);
  yazdir((a + "_p99_us").c_str(), us[us.size() * 99 / 100]);
}

void ping(const std::string& eklenti, long sayi) {
  if (sayi < 1) olum("sayi en az 1");
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(sayi));
  {
    Oturum o(eklenti, istemci::Kanal::Boru);
    for (long k = 0; k < sayi; ++k) {
      auto bas = Saat::now();
      if (!o->gonder("dorlan/ping").get().tamam()) olum("ping yanitlanmadi");
      us.push_back(saniye(bas, Saat::now()) * 1e6);
    }
    o.kapat();
  }
  yuzdelikler("ping_istemci", us);

  us.clear();
  auto p = ciplakBaslat(eklenti);
  CiplakOkuyucu r(p->okumaFd());
  for (long k = 0; k <= sayi; ++k) {
    const std::string c = pingCercevesi(k + 1);
    auto bas = Saat::now();
    hepsiniYaz(p->yazmaFd(), c);
    (void)r.sonraki();
    if (k > 0) us.push_back(saniye(bas, Saat::now()) * 1e6);  // the first one wakes everything up
  }
  ciplakKapat(*p);
  yuzdelikler("ping_ciplak", us);
}

void akis(const std::string& eklenti, long sayi, long pencere) {
  if (pencere < 1) olum("pencere en az 1");
  {
    Oturum o(eklenti, istemci::Kanal::Boru);
    std::deque<std::future<istemci::Yanit>> yolda;
    auto bas = Saat::now();
    for (long k = 0; k < sayi; ++k) {
      if (static_cast<long>(yolda.size()) == pencere) {
        if (!yolda.front().get().tamam()) olum("ping yanitlanmadi");
        yolda.pop_front();
      }
      yolda.push_back(o->gonder("dorlan/ping"));
    }
    for (auto& f : yolda)
      if (!f.get().tamam()) olum("ping yanitlanmadi");
    yazdir("akis_istemci_hz", static_cast<double>(sayi) / saniye(bas, Saat::now()));
    o.kapat();
  }

  // The same window with one writing and one reading thread, no decoding,
  // and requests written up to 256 at a time: the host's writes leave the
  // plugin's side, one write per reply, as the limit.
  auto p = ciplakBaslat(eklenti);
  std::atomic<long> alinan{0};
  auto bas = Saat::now();
  std::thread yazici([&] {
    std::string toplu;
    for (long k = 0; k < sayi;) {
      long a = alinan.load();
      for (; k - a >= pencere; a = alinan.load()) alinan.wait(a);
      toplu.clear();
      for (long son = std::min({sayi, a + pencere, k + 256}); k < son; ++k) toplu += pingCercevesi(k + 1);
      hepsiniYaz(p->yazmaFd(), toplu);
    }
  });
  CiplakOkuyucu r(p->okumaFd());
  for (long k = 0; k < sayi; ++k) {
    (void)r.sonraki();
    alinan.store(k + 1);
    alinan.notify_one();
  }
  yazici.join();
  yazdir("akis_ciplak_hz", static_cast<double>(sayi) / saniye(bas, Saat::now()));
  ciplakKapat(*p);
}

void listele(const std::string& eklenti, const std::string& klasor, long beklenen) {
  Oturum o(eklenti, istemci::Kanal::Boru);
  const std::string params = "{" + yolParam("yol", klasor) + "}";
  auto bas = Saat::now();
  auto y = o.iste("listele", params);
  const double s = saniye(bas, Saat::now());
  std::int64_t toplam = -1;
  if (auto h = sdk::json::kayitCoz(y.sonuc, {{"toplam", &toplam}})) olum("listele: " + h->metin);
  if (beklenen >= 0 && toplam != beklenen) olum("listele: toplam " + std::to_string(toplam));
  yazdir("listele_ms", s * 1e3);
  yazdir("listele_yanit_bayt", static_cast<double>(y.sonuc.size()));
  yazdir("listele_bellek_kb", static_cast<double>(o.kapat()));
}

istemci::Kanal kanalOku(std::string_view s) {
  if (s == "boru") return istemci::Kanal::Boru;
  if (s == "soket") return istemci::Kanal::Soket;
  olum("kanal boru ya da soket olmali: " + std::string(s));
}

void indir(const std::string& eklenti, const std::string& dosya, int k, istemci::Kanal kanal, const std::string& hedef) {
  Oturum o(eklenti, kanal);
  istemci::Aktarim a(*o);
  auto bas = Saat::now();
  auto n = a.indir(zYolu(dosya), hedef, k);
  const double s = saniye(bas, Saat::now());
  if (!n) olum("indir: " + n.sorun().metin);
  yazdir("indir_mbs", static_cast<double>(*n) / s / 1e6);
  yazdir("indir_bellek_kb", static_cast<double>(o.kapat()));
}

// The integer after `"anahtar":` at or after `bas`.
std::int64_t alanSayisi(std::string_view govde, std::string_view anahtar, std::size_t bas) {
  const std::size_t k = govde.find(anahtar, bas);
  if (k == std::string_view::npos) olum("yanitta yok: " + std::string(anahtar));
  return std::strtoll(govde.data() + k + anahtar.size(), nullptr, 10);
}

// The same download with the host cut to the bone: one thread, blocking
// reads, the base64 found by searching instead of decoding the JSON. What is
// left is the plugin's own cost and the pipe's.
void ciplakIndir(const std::string& eklenti, const std::string& dosya, long k, const std::string& hedef) {
  struct stat st {};
  if (stat(dosya.c_str(), &st) != 0) olum(dosya + ": " + std::strerror(errno));
  const int cikti = open(hedef.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (cikti < 0) olum(hedef + ": " + std::strerror(errno));
  auto p = ciplakBaslat(eklenti);
  CiplakOkuyucu r(p->okumaFd());
  std::string yol;
  sdk::json::metinYaz(yol, zYolu(dosya));
  const std::int64_t boyut = st.st_size, parca = istemci::parcaBoyutu;
  std::int64_t sonraki = 0, alinan = 0;
  long id = 0, yolda = 0;
  std::string ham;
  auto iste = [&] {
    const std::string govde = R"({"jsonrpc":"2.0","id":)" + std::to_string(++id) + R"(,"method":"oku","params":{"ofset":)" +
                              std::to_string(sonraki) + R"(,"uzunluk":524288,"yol":)" + yol + "}}";
    hepsiniYaz(p->yazmaFd(), "Content-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + govde);
    sonraki += parca;
    ++yolda;
  };
  auto bas = Saat::now();
  while (yolda < k && sonraki < boyut) iste();
  while (yolda > 0) {
    const std::string_view g = r.sonraki();
    --yolda;
    constexpr std::string_view icerikAnahtari = R"("icerik":")";
    const std::size_t i = g.find(icerikAnahtari);
    if (i == std::string_view::npos) olum("oku basarisiz: " + std::string(g.substr(0, 200)));
    const std::size_t ibas = i + icerikAnahtari.size(), ison = g.find('"', ibas);
    const std::int64_t ofset = alanSayisi(g, R"("ofset":)", ison);
    const std::int64_t uzunluk = alanSayisi(g, R"("uzunluk":)", ison);
    if (!dosya::base64::coz(ham, g.substr(ibas, ison - ibas)) || static_cast<std::int64_t>(ham.size()) != uzunluk)
      olum("bozuk parca");
    if (pwrite(cikti, ham.data(), ham.size(), ofset) != static_cast<ssize_t>(ham.size())) olum("pwrite");
    alinan += uzunluk;
    if (sonraki < boyut) iste();
  }
  const double s = saniye(bas, Saat::now());
  close(cikti);
  if (alinan != boyut) olum("eksik indirildi");
  yazdir("indir_mbs", static_cast<double>(alinan) / s / 1e6);
  yazdir("indir_bellek_kb", static_cast<double>(tepeBellekKb(p->pid())));
  ciplakKapat(*p);
}

void yukle(const std::string& eklenti, const std::string& yerel, const std::string& hedef) {
  Oturum o(eklenti, istemci::Kanal::Boru);
  istemci::Aktarim a(*o);
  auto bas = Saat::now();
  auto n = a.yukle(yerel, zYolu(hedef), true);
  const double s = saniye(bas, Saat::now());
  if (!n) olum("yukle: " + n.sorun().metin);
  yazdir("yukle_mbs", static_cast<double>(*n) / s / 1e6);
  yazdir("yukle_bellek_kb", static_cast<double>(o.kapat()));
}

void kopyala(const std::string& eklenti, const std::string& kaynak, const std::string& hedef) {
  Oturum o(eklenti, istemci::Kanal::Boru);
  const std::string params = "{" + yolParam("kaynak", kaynak) + "," + yolParam("hedef", hedef) + ",\"uzerineYaz\":true}";
  auto bas = Saat::now();
  (void)o.iste("kopyala", params);
  yazdir("kopyala_s", saniye(bas, Saat::now()));
  o.kapat();
}

void sil(const std::string& eklenti, const std::string& klasor) {
  Oturum o(eklenti, istemci::Kanal::Boru);
  const std::string params = "{" + yolParam("yol", klasor) + "}";
  auto bas = Saat::now();
  (void)o.iste("sil", params);
  yazdir("sil_s", saniye(bas, Saat::now()));
  o.kapat();
}

// One "oku" reply frame for a chunk of n bytes, as the plugin writes it.
std::string okuCercevesi(std::size_t n) {
  sdk::json::DuzMetin icerik;
  icerik.metin.assign(dosya::base64::kodluBoyut(n), 'A');
  const sdk::json::Deger sonuc = sdk::json::Nesne{
      {"bitti", false},         {"boyut", std::int64_t{1} << 30}, {"icerik", std::move(icerik)},
      {"ofset", std::int64_t{0}}, {"uzunluk", static_cast<std::int64_t>(n)}, {"yol", "Z:\\tmp\\dy-bench\\buyuk"},
  };
  sdk::Mesaj m;
  m.Id = "1000";
  sdk::CerceveTamponu t;
  if (sdk::govdeYaz(t.govdeBaslat(), m, &sonuc)) olum("cerceve yazilamadi");
  auto c = t.bitir();
  if (!c) olum("cerceve yazilamadi");
  return std::string(*c);
}

// The bytes of a whole download's replies through a pipe or a socket pair,
// one write per frame, read with large reads on another thread.
void ham(istemci::Kanal kanal, long bayt) {
  int fd[2];
  if (kanal == istemci::Kanal::Boru ? pipe2(fd, O_CLOEXEC) : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd))
    olum(std::string("kanal: ") + std::strerror(errno));
  const std::size_t parca = static_cast<std::size_t>(istemci::parcaBoyutu);
  const std::size_t dosya = static_cast<std::size_t>(bayt);
  const std::string tam = okuCercevesi(parca), artik = okuCercevesi(dosya % parca);
  const std::size_t tamSayi = dosya / parca;
  const std::size_t toplam = tamSayi * tam.size() + (dosya % parca ? artik.size() : 0);
  auto bas = Saat::now();
  std::thread yazici([&] {
    for (std::size_t k = 0; k < tamSayi; ++k) hepsiniYaz(fd[1], tam);
    if (dosya % parca) hepsiniYaz(fd[1], artik);
  });
  std::vector<char> t(1 << 20);
  for (std::size_t alinan = 0; alinan < toplam;) {
    ssize_t n = read(fd[0], t.data(), t.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) olum("ham: okuma bitti");
    alinan += static_cast<std::size_t>(n);
  }
  const double s = saniye(bas, Saat::now());
  yazici.join();
  close(fd[0]);
  close(fd[1]);
  yazdir("ham_mbs", static_cast<double>(dosya) / s / 1e6);
  yazdir("ham_kanal_mbs", static_cast<double>(toplam) / s / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  istemci::bellekAyarla();
  std::vector<std::string> a(argv + 1, argv + argc);
  auto gerek = [&](std::size_t n) {
    if (a.size() < n) olum("eksik arguman; kullanim bu dosyanin basinda");
  };
  gerek(1);
  const std::string& is = a[0];
  if (is == "ham") {
    gerek(3);
    ham(kanalOku(a[1]), sayiOku(a[2].c_str()));
    return 0;
  }
  gerek(3);
  const std::string& eklenti = a[1];
  if (is == "ping") {
    ping(eklenti, sayiOku(a[2].c_str()));
  } else if (is == "akis") {
    gerek(4);
    akis(eklenti, sayiOku(a[2].c_str()), sayiOku(a[3].c_str()));
  } else if (is == "listele") {
    listele(eklenti, a[2], a.size() > 3 ? sayiOku(a[3].c_str()) : -1);
  } else if (is == "indir") {
    gerek(6);
    indir(eklenti, a[2], static_cast<int>(sayiOku(a[3].c_str())), kanalOku(a[4]), a[5]);
  } else if (is == "indir-ciplak") {
    gerek(5);
    ciplakIndir(eklenti, a[2], sayiOku(a[3].c_str()), a[4]);
  } else if (is == "yukle") {
    gerek(4);
    yukle(eklenti, a[2], a[3]);
  } else if (is == "kopyala") {
    gerek(4);
    kopyala(eklenti, a[2], a[3]);
  } else if (is == "sil") {
    sil(eklenti, a[2]);
  } else {
    olum("bilinmeyen is: " + is);
  }
  return 0;
}
