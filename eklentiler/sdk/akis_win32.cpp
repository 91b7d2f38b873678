#include <windows.h>

#include "akis.h"

namespace sdk {
namespace {

// ReadFile and WriteFile on the standard handles never translate line ends,
// unlike the C runtime's streams in text mode.
class HandleGiris : public GirisAkisi {
 public:
  explicit HandleGiris(HANDLE h) : h_(h) {}
  Sonuc<std::size_t> oku(char* p, std::size_t n) override {
    DWORD k = 0;
    DWORD iste = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (ReadFile(h_, p, iste, &k, nullptr)) return static_cast<std::size_t>(k);  // 0: end of input
    DWORD e = GetLastError();
    // A pipe whose writer has gone reports ERROR_BROKEN_PIPE: that is the end too.
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return std::size_t{0};
    return Sorun{SorunTuru::Okuma, "ReadFile: " + std::to_string(e)};
  }

 private:
  HANDLE h_;
};

class HandleCikis : public CikisAkisi {
 public:
  explicit HandleCikis(HANDLE h) : h_(h) {}
  Hatasiz yaz(std::string_view v) override {
    while (!v.empty()) {
      DWORD k = 0;
      DWORD iste = v.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(v.size());
      // A pipe whose reader left may take part of the bytes and still succeed.
      if (!WriteFile(h_, v.data(), iste, &k, nullptr))
        return Sorun{SorunTuru::Yazma, "WriteFile: " + std::to_string(GetLastError())};
      if (k == 0) return Sorun{SorunTuru::Yazma, "WriteFile: 0 bayt"};
      v.remove_prefix(k);
    }
    return std::nullopt;
  }

 private:
  HANDLE h_;
};

}  // namespace

void surecHazirla() {}  // the Windows heap keeps freed memory by itself

GirisAkisi& standartGiris() {
  static HandleGiris g(GetStdHandle(STD_INPUT_HANDLE));
  return g;
}

CikisAkisi& standartCikis() {
  static HandleCikis c(GetStdHandle(STD_OUTPUT_HANDLE));
  return c;
}

}  // namespace sdk
