#pragma once
// The runtime's byte streams over POSIX descriptors, for the host's end of the channel.
#include <atomic>
#include <memory>

#include "akis.h"

namespace istemci {

// Reads a descriptor (not owned) that it puts in non-blocking mode, so that
// another thread can end a read that waits.
class FdGiris : public sdk::GirisAkisi {
 public:
  [[nodiscard]] static sdk::Sonuc<std::unique_ptr<FdGiris>> ac(int fd);
  ~FdGiris() override;
  FdGiris(const FdGiris&) = delete;
  FdGiris& operator=(const FdGiris&) = delete;

  [[nodiscard]] sdk::Sonuc<std::size_t> oku(char* p, std::size_t n) override;
  // Reads fail from now on, a waiting one included.
  void durdur();
  // Reads end (as end of input) once no byte is waiting: for when the writer is known to be gone.
  void tuket();
  bool durdurulduMu() const { return durum_ == durduruldu; }

 private:
  enum Durum { calisiyor, tuketiliyor, durduruldu };
  FdGiris(int fd, int uyandirOku, int uyandirYaz);
  void uyandir();

  int fd_, uyandirOku_, uyandirYaz_;
  std::atomic<Durum> durum_{calisiyor};
};

// Writes every byte to a descriptor (not owned); waits out a full pipe or socket.
class FdCikis : public sdk::CikisAkisi {
 public:
  explicit FdCikis(int fd) : fd_(fd) {}
  [[nodiscard]] sdk::Hatasiz yaz(std::string_view veri) override;

 private:
  int fd_;
};

}  // namespace istemci
