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

sdk::Sonuc<std::int64_t> Aktarim::indir(std::string_view yol, const std::string& yerelDosya, int k) {
  Dosya f(open(yerelDosya.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (f.fd() < 0) return sistemSorunu(yerelDosya);
  std::deque<std::pair<std::int64_t, std::future<Yanit>>> yolda;
  std::int64_t sonraki = 0, toplam = 0;
  auto iste = [&] {
    params_.clear();
    params_ += "{\"ofset\":" + std::to_string(sonraki) + ",\"uzunluk\":" + std::to_string(parcaBoyutu) + ",\"yol\":";
    sdk::json::metinYaz(params_, yol);
    params_ += '}';
    yolda.emplace_back(sonraki, i_.gonder("oku", params_));
    sonraki += parcaBoyutu;
  };
  for (int j = 0; j < std::max(k, 1); ++j) iste();
  // Replies are taken in file order; those asked beyond the end are left unread.
  for (;;) {
    auto [beklenen, gelecek] = std::move(yolda.front());
    yolda.pop_front();
    Yanit y = gelecek.get();
    if (!y.tamam()) return yanitSorunu(y);
    bool bitti = false;
    std::int64_t boyut = 0, ofset = -1, uzunluk = -1;
    if (auto s = sdk::json::kayitCoz(y.sonuc, {{"bitti", &bitti},
                                               {"boyut", &boyut},
                                               {"icerik", &icerik_},
                                               {"ofset", &ofset},
                                               {"uzunluk", &uzunluk}}))
      return *s;
    if (ofset != beklenen) return aktarimSorunu("beklenmeyen ofset " + std::to_string(ofset));
    if (!dosya::base64::coz(parca_, icerik_) || static_cast<std::int64_t>(parca_.size()) != uzunluk)
      return aktarimSorunu("bozuk parca");
    if (auto s = hepsiniYaz(f.fd(), parca_)) return *s;
    toplam += uzunluk;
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
  // An empty file is one chunk that is both first and last.
  for (bool ilk = true;; ilk = false) {
    parca_.resize(static_cast<std::size_t>(std::min(kalan, parcaBoyutu)));
    if (auto s = hepsiniOku(f.fd(), parca_, ofset)) return *s;
    ofset += static_cast<std::int64_t>(parca_.size());
    kalan -= static_cast<std::int64_t>(parca_.size());
    bool bitti = kalan == 0;
    params_.clear();
    params_ += bitti ? "{\"bitti\":true,\"icerik\":\"" : "{\"bitti\":false,\"icerik\":\"";
    dosya::base64::kodla(params_, parca_.data(), parca_.size());
    params_ += ilk ? "\",\"ilk\":true" : "\",\"ilk\":false";
    params_ += uzerineYaz ? ",\"uzerineYaz\":true,\"yol\":" : ",\"uzerineYaz\":false,\"yol\":";
    sdk::json::metinYaz(params_, yol);
    params_ += '}';
    Yanit y = i_.gonder("yaz", params_).get();
    if (!y.tamam()) return yanitSorunu(y);
    if (!bitti) continue;
    std::int64_t boyut = -1;
    if (auto s = sdk::json::kayitCoz(y.sonuc, {{"boyut", &boyut}})) return *s;
    return boyut;
  }
}

}  // namespace istemci
