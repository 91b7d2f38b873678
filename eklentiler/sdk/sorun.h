#pragma once
// Failures as values: every fallible function returns a Sorun or a Sonuc<T>.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sdk {

enum class SorunTuru {
  Cerceve,      // malformed frame (ErrCerceve)
  GirdiSonu,    // end of input, the normal end of a run
  GovdeYarida,  // the input ended inside a frame body
  Okuma,        // any other read error of the input
  Yazma,        // a write to the output failed
  Kodlama,      // a value could not be encoded as JSON
  Cozme,        // a JSON text could not be decoded
  Diger,
};

// One failure: its kind decides what callers do, its text is what a person reads.
struct Sorun {
  SorunTuru tur = SorunTuru::Diger;
  std::string metin;

  const std::string& Error() const { return metin; }
  friend bool operator==(const Sorun& a, const Sorun& b) { return a.tur == b.tur && a.metin == b.metin; }
};

// The one framing error; callers recognise it by comparison.
inline const Sorun ErrCerceve{SorunTuru::Cerceve, "sdk: gecersiz cerceve"};

// Either a value or the failure that prevented it.
template <class T>
class [[nodiscard]] Sonuc {
 public:
  Sonuc(T deger) : v_(std::move(deger)) {}
  Sonuc(Sorun sorun) : v_(std::move(sorun)) {}

  bool tamam() const { return v_.index() == 0; }
  explicit operator bool() const { return tamam(); }
  T& operator*() { return std::get<0>(v_); }
  const T& operator*() const { return std::get<0>(v_); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  const Sorun& sorun() const { return std::get<1>(v_); }

 private:
  std::variant<T, Sorun> v_;
};

// A function that returns no value: empty on success.
using Hatasiz = std::optional<Sorun>;

}  // namespace sdk
