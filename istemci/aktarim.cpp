#include "aktarim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "base64.h"

namespace istemci {
namespace {

class Dosya {
 public:
  explicit Dosya(int fd) : fd_(fd) {}
  ~Dosya() {
    if (fd_ >= 0) close(fd_);
  }
  Dosya(const Dosya&) = delete;
  Dosya& operator=(const Dosya&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Room in front of a frame for its header and the start of its body (at most
// 27 and 66 bytes: a 7-digit length, a 19-digit id).
constexpr std::size_t onPay = 128;

sdk::Sorun sistemSorunu(const std::string& ne) { return {sdk::SorunTuru::Diger, ne + ": " + std::strerror(errno)}; }

sdk::Sorun yanitSorunu(const Yanit& y) {
  if (!y.geldi) return {sdk::SorunTuru::Okuma, "yanit gelmedi"};
  return {sdk::SorunTuru::Diger, y.hata ? y.hata->Mesaj : std::string()};
}

sdk::Sorun aktarimSorunu(std::string metin) { return {sdk::SorunTuru::Diger, std::move(metin)}; }

[[nodiscard]] sdk::Hatasiz hepsiniYaz(int fd, std::string_view v) {
  while (!v.empty()) {
    ssize_t n = write(fd, v.data(), v.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return sistemSorunu("write");
    v.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

// Reads exactly p.size() bytes from `ofset`; the file must not have shrunk.
[[nodiscard]] sdk::Hatasiz hepsiniOku(int fd, std::string& p, off_t ofset) {
  std::size_t alinan = 0;
  while (alinan < p.size()) {
    ssize_t n = pread(fd, p.data() + alinan, p.size() - alinan, ofset + static_cast<off_t>(alinan));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return sistemSorunu("read");
    if (n == 0) return aktarimSorunu("yerel dosya kisaldi");
    alinan += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

}  // namespace

// One "oku" request in flight; the reading thread decodes its reply's result into the fields.
struct Aktarim::OkumaParcasi final : AlanliIstek {
  std::int64_t beklenen = 0;  // the offset asked for
  bool bitti = false;
  std::int64_t boyut = 0, ofset = -1, uzunluk = -1;
  std::string icerik;

  std::vector<sdk::json::Alan> alanlar() override {
    bitti = false;
    boyut = 0;
    ofset = -1;
    uzunluk = -1;
    icerik.clear();
    return {{"bitti", &bitti}, {"boyut", &boyut}, {"icerik", &icerik}, {"ofset", &ofset}, {"uzunluk", &uzunluk}};
  }
};

sdk::Sonuc<std::int64_t> Aktarim::indir(std::string_view yol, const std::string& yerelDosya, int k) {
  Dosya f(open(yerelDosya.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (f.fd() < 0) return sistemSorunu(yerelDosya);
  // Parts still in flight when this returns are dropped; only the reading thread holds them then.
  std::deque<std::shared_ptr<OkumaParcasi>> yolda;
  std::int64_t sonraki = 0, toplam = 0;
  auto iste = [&] {
    std::shared_ptr<OkumaParcasi> p;
    if (bosParcalar_.empty()) {
      p = std::make_shared<OkumaParcasi>();
    } else {
      p = std::move(bosParcalar_.back());
      bosParcalar_.pop_back();
    }
    p->beklenen = sonraki;
    params_.clear();
    params_ += "{\"ofset\":" + std::to_string(sonraki) + ",\"uzunluk\":" + std::to_string(parcaBoyutu) + ",\"yol\":";
    sdk::json::metinYaz(params_, yol);
    params_ += '}';
    i_.gonderAlanli("oku", params_, p);
    yolda.push_back(std::move(p));
    sonraki += parcaBoyutu;
  };
  for (int j = 0; j < std::max(k, 1); ++j) iste();
  // Replies are taken in file order; those asked beyond the end are left unread.
  for (;;) {
    std::shared_ptr<OkumaParcasi> p = std::move(yolda.front());
    yolda.pop_front();
    if (!p->bekle()) {
      const Yanit& y = p->yanit();
      if (!y.tamam()) return yanitSorunu(y);
      if (auto s = sdk::json::kayitCoz(y.sonuc, p->alanlar())) return *s;
    }
    if (p->ofset != p->beklenen) return aktarimSorunu("beklenmeyen ofset " + std::to_string(p->ofset));
    if (!dosya::base64::coz(parca_, p->icerik) || static_cast<std::int64_t>(parca_.size()) != p->uzunluk)
      return aktarimSorunu("bozuk parca");
    if (auto s = hepsiniYaz(f.fd(), parca_)) return *s;
    toplam += p->uzunluk;
    const bool bitti = p->bitti;
    const std::int64_t uzunluk = p->uzunluk;
    bosParcalar_.push_back(std::move(p));
    if (bitti) return toplam;
    // The requests in flight assumed full chunks before this one.
    if (uzunluk != parcaBoyutu) return aktarimSorunu("dosya okunurken degisti");
    iste();
  }
}

sdk::Sonuc<std::int64_t> Aktarim::yukle(const std::string& yerelDosya, std::string_view yol, bool uzerineYaz) {
  Dosya f(open(yerelDosya.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd() < 0) return sistemSorunu(yerelDosya);
  struct stat st{};
  if (fstat(f.fd(), &st) < 0) return sistemSorunu(yerelDosya);
  std::int64_t ofset = 0, kalan = st.st_size;
  params_.clear();
  sdk::json::metinYaz(params_, yol);
  bool bitti = false;
  // Reads the next chunk and writes its frame from the value of "params" on,
  // base64 straight in, after room for the header and the body's start: the
  // id goes there only when the frame is sent, so this can be done while the
  // plugin works on the chunk before. The bytes are those govdeYaz writes.
  auto hazirla = [&](bool ilk) -> sdk::Hatasiz {
    parca_.resize(static_cast<std::size_t>(std::min(kalan, parcaBoyutu)));
    if (auto s = hepsiniOku(f.fd(), parca_, ofset)) return s;
    ofset += static_cast<std::int64_t>(parca_.size());
    kalan -= static_cast<std::int64_t>(parca_.size());
    bitti = kalan == 0;
    cerceve_.assign(onPay, ' ');
    cerceve_.reserve(onPay + dosya::base64::kodluBoyut(parca_.size()) + params_.size() + 80);
    cerceve_ += bitti ? "{\"bitti\":true,\"icerik\":\"" : "{\"bitti\":false,\"icerik\":\"";
    dosya::base64::kodla(cerceve_, parca_.data(), parca_.size());
    cerceve_ += ilk ? "\",\"ilk\":true" : "\",\"ilk\":false";
    cerceve_ += uzerineYaz ? ",\"uzerineYaz\":true,\"yol\":" : ",\"uzerineYaz\":false,\"yol\":";
    cerceve_ += params_;
    cerceve_ += "}}";
    return std::nullopt;
  };
  // An empty file is one chunk that is both first and last.
  sdk::Hatasiz hazir = hazirla(true);
  for (;;) {
    if (hazir) return *hazir;
    const bool son = bitti;
    std::string id = i_.yeniId();
    const std::string bas = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"yaz","params":)";
    const std::size_t govde = bas.size() + cerceve_.size() - onPay;
    // Too large a body never leaves, as with gonder.
    if (govde > static_cast<std::size_t>(sdk::MaksMesaj)) return yanitSorunu(Yanit{});
    const std::string baslik = "Content-Length: " + std::to_string(govde) + "\r\n\r\n";
    const std::size_t cerceveBasi = onPay - bas.size() - baslik.size();
    std::memcpy(cerceve_.data() + cerceveBasi, baslik.data(), baslik.size());
    std::memcpy(cerceve_.data() + cerceveBasi + baslik.size(), bas.data(), bas.size());
    auto yanit = i_.cerceveGonder(std::move(id), std::string_view(cerceve_).substr(cerceveBasi));
    // The frame is written by now; its buffer takes the next chunk meanwhile.
    if (!son) hazir = hazirla(false);
    Yanit y = yanit.get();
    if (!y.tamam()) return yanitSorunu(y);
    if (!son) continue;
    std::int64_t boyut = -1;
    if (auto s = sdk::json::kayitCoz(y.sonuc, {{"boyut", &boyut}})) return *s;
    return boyut;
  }
}

}  // namespace istemci
