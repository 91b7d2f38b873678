#pragma once
// In-memory streams for tests of the runtime.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "akis.h"

namespace sdk {

// Copies up to `n` bytes of `veri` from `i` on into `p` and moves `i` past them.
inline std::size_t disariVer(const std::string& veri, std::size_t& i, char* p, std::size_t n) {
  const std::size_t k = std::min(n, veri.size() - i);
  std::memcpy(p, veri.data() + i, k);
  i += k;
  return k;
}

// Hands out `veri` in pieces of at most `parca` bytes, then the end of input
// (or `sonHata` when set).
class BellekGiris : public GirisAkisi {
 public:
  explicit BellekGiris(std::string veri, std::size_t parca = SIZE_MAX) : veri_(std::move(veri)), parca_(parca) {}
  std::optional<Sorun> sonHata;
  std::size_t verilen() const { return i_; }

  Sonuc<std::size_t> oku(char* p, std::size_t n) override {
    if (i_ == veri_.size() && sonHata) return *sonHata;
    return disariVer(veri_, i_, p, std::min(n, parca_));
  }

 private:
  std::string veri_;
  std::size_t parca_;
  std::size_t i_ = 0;
};

// Collects everything written, under a lock, and counts the write calls.
class BellekCikis : public CikisAkisi {
 public:
  Hatasiz yaz(std::string_view v) override {
    std::lock_guard l(mu_);
    ++yazmaSayisi_;
    if (bozuk_) return Sorun{SorunTuru::Yazma, "kapali"};
    veri_.append(v);
    return std::nullopt;
  }
  std::string veri() const {
    std::lock_guard l(mu_);
    return veri_;
  }
  int yazmaSayisi() const {
    std::lock_guard l(mu_);
    return yazmaSayisi_;
  }
  void boz() {
    std::lock_guard l(mu_);
    bozuk_ = true;
  }

 private:
  mutable std::mutex mu_;
  std::string veri_;
  int yazmaSayisi_ = 0;
  bool bozuk_ = false;
};

inline std::string cerceveMetni(std::string_view govde) {
  return "Content-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + std::string(govde);
}

// A pipe inside the process: the test feeds bytes while the run loop reads.
class KanalGiris : public GirisAkisi {
 public:
  void gonder(std::string_view v) {
    std::lock_guard l(mu_);
    veri_.append(v);
    cv_.notify_all();
  }
  void kapat() {
    std::lock_guard l(mu_);
    kapali_ = true;
    cv_.notify_all();
  }
  Sonuc<std::size_t> oku(char* p, std::size_t n) override {
    std::unique_lock l(mu_);
    cv_.wait(l, [&] { return kapali_ || i_ < veri_.size(); });
    return disariVer(veri_, i_, p, n);
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string veri_;
  std::size_t i_ = 0;
  bool kapali_ = false;
};

}  // namespace sdk
