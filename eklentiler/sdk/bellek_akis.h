#pragma once
// In-memory streams for tests of the runtime.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "akis.h"

namespace sdk {

// Hands out `veri` in pieces of at most `parca` bytes, then the end of input
// (or `sonHata` when set).
class BellekGiris : public GirisAkisi {
 public:
  explicit BellekGiris(std::string veri, std::size_t parca = SIZE_MAX) : veri_(std::move(veri)), parca_(parca) {}
  std::optional<Sorun> sonHata;
  std::size_t verilen() const { return i_; }

  Sonuc<std::size_t> oku(char* p, std::size_t n) override {
    std::size_t k = std::min({n, parca_, veri_.size() - i_});
    if (k == 0 && sonHata) return *sonHata;
    std::memcpy(p, veri_.data() + i_, k);
    i_ += k;
    return k;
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

}  // namespace sdk

#include <condition_variable>

namespace sdk {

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
    std::size_t k = std::min(n, veri_.size() - i_);
    std::memcpy(p, veri_.data() + i_, k);
    i_ += k;
    return k;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string veri_;
  std::size_t i_ = 0;
  bool kapali_ = false;
};

}  // namespace sdk
