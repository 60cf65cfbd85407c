#pragma once
// Asset scales: the five sizes the game's images come in. Each is one shared instance,
// compared by identity.
#include <array>
#include <string_view>

namespace virelon {

struct Scale {
  double value;
  std::string_view name;  // "1x", "1.5x", "2x", "3x", "4x"

  static const Scale X1, X1_5, X2, X3, X4;
  static const std::array<const Scale*, 5>& all();
  // The shared instance of that name; any other text gives 1x.
  static const Scale& fromString(std::string_view text);
  // The folder name of the value when it is exactly one of the five; empty otherwise.
  std::string_view toString() const;
};

inline constexpr Scale Scale::X1{1.0, "1x"};
inline constexpr Scale Scale::X1_5{1.5, "1.5x"};
inline constexpr Scale Scale::X2{2.0, "2x"};
inline constexpr Scale Scale::X3{3.0, "3x"};
inline constexpr Scale Scale::X4{4.0, "4x"};

inline const std::array<const Scale*, 5>& Scale::all() {
  static constexpr std::array<const Scale*, 5> scales{&X1, &X1_5, &X2, &X3, &X4};
  return scales;
}

inline const Scale& Scale::fromString(std::string_view text) {
  for (const Scale* s : all()) {
    if (s->name == text) return *s;
  }
  return X1;
}

inline std::string_view Scale::toString() const {
  for (const Scale* s : all()) {
    if (s->value == value) return s->name;
  }
  return {};
}

}  // namespace virelon
