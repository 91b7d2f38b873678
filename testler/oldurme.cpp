// Crash safety of data: the file-manager plugin is killed with SIGKILL at a
// random moment of an upload or of a copy onto a target, run after run. The
// target must then hold its old content, be absent as it was, or hold the new
// content whole, never anything else; a temporary file may stay behind. A
// fresh upload to the same target must then complete.
//
//   oldurme [tekrar] [tohum]
//
// DY_EKLENTI_KOKU and DY_WINE pick the build as for the end-to-end suite;
// DY_WINEDEBUG sets Wine's debug channels (default -all).
// Prints one summary line; the status is 0 only when every run held.
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "aktarim.h"
#include "oturum.h"
#include "saglamlik_ortak.h"

namespace saglamlik {
namespace {

namespace fs = std::filesystem;
using Saat = std::chrono::steady_clock;

enum class Is { Yukleme, Kopya };

struct Sayac {
  int eskiKorundu = 0, yok = 0, yeniTamam = 0, geciciKaldi = 0, ihlal = 0;
};

class Surucu {
 public:
  explicit Surucu(std::uint64_t tohum) : rastgele_(tohum) {
    std::string sablon = (fs::temp_directory_path() / "dy-oldurme-XXXXXX").string();
    if (!mkdtemp(sablon.data())) throw std::runtime_error("mkdtemp " + sablon);
    kok_ = sablon;
    // Several chunks to upload, and a source big enough that copying it takes a while.
    if (!dosyaYaz(kok_ / "yuklenecek", yuklenecek_) || !dosyaYaz(kok_ / "kaynak", kaynak_))
      throw std::runtime_error("hazirlik yazilamadi");
  }
  ~Surucu() {
    std::error_code e;
    fs::remove_all(kok_, e);
  }

  // How long each job takes when nothing stops it, so that the kills spread
  // over all of it and a little beyond.
  void olc() {
    for (Is is : {Is::Yukleme, Is::Kopya}) {
      auto i = baslat();
      const auto bas = Saat::now();
      if (!isYap(*i, is)) throw std::runtime_error("olcum isi basarisiz");
      ust_[static_cast<int>(is)] = std::chrono::duration_cast<std::chrono::microseconds>(Saat::now() - bas) * 5 / 4;
      kapat(*i, -1, "olcum");
    }
    std::cout << "oldurme: ust gecikme yukleme " << ust_[0].count() << " us, kopya " << ust_[1].count() << " us\n";
  }

  void tur(int r) {
    const Is is = r % 2 ? Is::Kopya : Is::Yukleme;
    const bool eskiVar = (r / 2) % 2 == 0;
    std::error_code e;
    fs::remove(hedef(), e);
    fs::remove(gecici(), e);
    const std::string eski = "eski " + rastgele(3000, static_cast<std::uint64_t>(r));
    if (eskiVar && !dosyaYaz(hedef(), eski)) return ihlal(r, "eski icerik yazilamadi");

    auto i = baslat();
    std::thread t([&] { (void)isYap(*i, is); });
    std::uniform_int_distribution<std::int64_t> d(0, ust_[static_cast<int>(is)].count());
    std::this_thread::sleep_for(std::chrono::microseconds(d(rastgele_)));
    kill(i->surec().pid(), SIGKILL);
    // Waiting for the exit first ends the reading, which frees the job's thread.
    auto c = i->bekle();
    t.join();
    if (!c) return ihlal(r, c.sorun().metin);
    if (c->sinyal != SIGKILL) return ihlal(r, "eklenti oldurulmeden cikti, " + cikisMetni(*i));

    const std::string& yeni = is == Is::Kopya ? kaynak_ : yuklenecek_;
    auto h = dosyaOku(hedef());
    if (!h && eskiVar) return ihlal(r, "eski hedef kayboldu");
    if (!h)
      ++sayac.yok;
    else if (eskiVar && *h == eski)
      ++sayac.eskiKorundu;
    else if (*h == yeni)
      ++sayac.yeniTamam;
    else
      return ihlal(r, "hedef yarim ya da bozuk: " + std::to_string(h->size()) + " bayt");
    if (fs::exists(gecici(), e)) ++sayac.geciciKaldi;

    // Whatever the kill left, an upload that starts with a first chunk completes.
    const std::string sonraki =
        rastgele(2 * static_cast<std::size_t>(istemci::parcaBoyutu) + 9, 1000u + static_cast<unsigned>(r));
    if (!dosyaYaz(kok_ / "sonraki", sonraki)) return ihlal(r, "yerel dosya yazilamadi");
    auto j = baslat();
    istemci::Aktarim a(*j);
    auto y = a.yukle((kok_ / "sonraki").string(), e2e::windowsYolu(hedef()), true);
    if (!y || *y != static_cast<std::int64_t>(sonraki.size())) {
      j->girisiKapat();
      if (!cikisBekle(j->surec(), e2e::askiSuresi)) kill(j->surec().pid(), SIGKILL);
      return ihlal(r, "yeni yukleme: " + (y ? std::to_string(*y) : y.sorun().metin) + "; " + cikisMetni(*j));
    }
    if (dosyaOku(hedef()) != sonraki || fs::exists(gecici(), e)) return ihlal(r, "yeni yukleme yerinde degil");
    kapat(*j, r, "yeni yukleme");
  }

  Sayac sayac;

 private:
  fs::path hedef() const { return kok_ / "hedef"; }
  fs::path gecici() const { return kok_ / "hedef.dorlan-gecici"; }

  static std::unique_ptr<istemci::Istemci> baslat() {
    auto komut = e2e::eklentiKomutu(e2e::dosyaYoneticisi);
    // Wine's own messages, when asked for, to tell a failure of Wine from one of the plugin.
    if (const char* d = std::getenv("DY_WINEDEBUG"); d && e2e::ortam().wine) {
      for (auto& o : komut.ekOrtam)
        if (o.starts_with("WINEDEBUG=")) o = std::string("WINEDEBUG=") + d;
    }
    auto i = istemci::Istemci::baslat(komut);
    if (!i) throw std::runtime_error("eklenti baslamadi: " + i.sorun().metin);
    return std::move(*i);
  }

  // Ends a plugin that was not killed: it must exit 0 and say nothing.
  void kapat(istemci::Istemci& i, int r, std::string_view ne) {
    i.girisiKapat();
    if (!cikisBekle(i.surec(), e2e::askiSuresi)) kill(i.surec().pid(), SIGKILL);
    auto c = i.bekle();
    if (!c || c->kod != 0 || c->sinyal != 0 || !i.surec().hataCiktisi().empty())
      ihlal(r, std::string(ne) + ": eklenti temiz cikmadi, " + cikisMetni(i));
  }

  // How the plugin ended, for a report.
  static std::string cikisMetni(istemci::Istemci& i) {
    auto c = i.bekle();
    if (!c) return c.sorun().metin;
    return "durum " + std::to_string(c->kod) + ", sinyal " + std::to_string(c->sinyal) +
           ", hata ciktisi: " + i.surec().hataCiktisi().substr(0, 400);
  }

  bool isYap(istemci::Istemci& i, Is is) {
    if (is == Is::Yukleme) {
      istemci::Aktarim a(i);
      return a.yukle((kok_ / "yuklenecek").string(), e2e::windowsYolu(hedef()), true).tamam();
    }
    auto p = parametre(
        {{"kaynak", e2e::windowsYolu(kok_ / "kaynak")}, {"hedef", e2e::windowsYolu(hedef())}, {"uzerineYaz", true}});
    return i.gonder("kopyala", p).get().tamam();
  }

  void ihlal(int r, const std::string& ne) {
    ++sayac.ihlal;
    std::cerr << "oldurme: tur " << r << ": " << ne << "\n";
  }

  std::mt19937_64 rastgele_;
  fs::path kok_;
  const std::string yuklenecek_ = rastgele(6 * static_cast<std::size_t>(istemci::parcaBoyutu) + 77, 11);
  const std::string kaynak_ = rastgele(16 << 20, 12);
  std::chrono::microseconds ust_[2]{};
};

int calistir(int tekrar, std::uint64_t tohum) {
  Surucu s(tohum);
  s.olc();
  for (int r = 0; r < tekrar; ++r) s.tur(r);
  const Sayac& c = s.sayac;
  std::cout << "oldurme: " << tekrar << " tur, tohum " << tohum << ": eski korundu " << c.eskiKorundu << ", yok "
            << c.yok << ", yeni tamam " << c.yeniTamam << ", gecici kaldi " << c.geciciKaldi << ", ihlal " << c.ihlal
            << "\n";
  return c.ihlal == 0 ? 0 : 1;
}

}  // namespace
}  // namespace saglamlik

int main(int argc, char** argv) {
  const int tekrar = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::uint64_t tohum = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::random_device{}();
  try {
    return saglamlik::calistir(tekrar, tohum);
  } catch (const std::exception& e) {
    std::cerr << "oldurme: " << e.what() << "\n";
    return 2;
  }
}
