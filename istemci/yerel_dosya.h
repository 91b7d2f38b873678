#pragma once
// A file on the host's machine, read and written at offsets.
#include <cstdint>
#include <string>
#include <string_view>

#include "sorun.h"

namespace istemci {

class YerelDosya {
 public:
  // Opens for reading only.
  [[nodiscard]] static sdk::Sonuc<YerelDosya> okumaya(const std::string& yol);
  // The size of the file at `yol`; 0 when there is none.
  [[nodiscard]] static sdk::Sonuc<std::int64_t> boyutu(const std::string& yol);
  // Opens for writing, created when absent; emptied unless `koru`.
  [[nodiscard]] static sdk::Sonuc<YerelDosya> yazmaya(const std::string& yol, bool koru);
  // Closes the file.
  ~YerelDosya();
  YerelDosya(YerelDosya&& o) noexcept;
  YerelDosya& operator=(YerelDosya&&) = delete;
  YerelDosya(const YerelDosya&) = delete;

  // The size now.
  [[nodiscard]] sdk::Sonuc<std::int64_t> boyut() const;
  // Reads exactly `n` bytes from `ofset` into `p`; a file that ends first is a failure.
  [[nodiscard]] sdk::Hatasiz oku(std::int64_t ofset, std::size_t n, std::string& p) const;
  // Writes all of `v` at `ofset`.
  [[nodiscard]] sdk::Hatasiz yaz(std::int64_t ofset, std::string_view v);
  // Cuts the file to `n` bytes.
  [[nodiscard]] sdk::Hatasiz kisalt(std::int64_t n);

 private:
  YerelDosya(int fd, std::string yol) : fd_(fd), yol_(std::move(yol)) {}
  [[nodiscard]] sdk::Sorun sorun(std::string_view ne) const;

  int fd_;
  std::string yol_;
};

}  // namespace istemci
