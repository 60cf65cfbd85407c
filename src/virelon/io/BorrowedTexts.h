#pragma once
// A fixed number of texts left where they were read: views into a data image that outlives the
// object holding them. The registry keeps its definitions for the run, and the game data files
// they are read from stay in memory just as long, so a definition's names need no copy of their
// own. Each text is a pointer to its characters and a 16-bit length, side by side: three texts
// take 32 bytes and no block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace virelon::io {

template <size_t N>
class BorrowedTexts {
  static_assert(N >= 1);

 public:
  // The longest text a definition's name can be.
  static constexpr size_t kLongest = UINT16_MAX;

  BorrowedTexts() = default;
  // The texts must outlive this object (and its copies). A text longer than kLongest throws
  // std::length_error.
  explicit BorrowedTexts(const std::array<std::string_view, N>& texts) {
    for (size_t i = 0; i < N; ++i) {
      if (texts[i].size() > kLongest) {
        throw std::length_error("a text of " + std::to_string(texts[i].size()) + " characters is longer than " +
                                std::to_string(kLongest) + ", the most a definition's text holds");
      }
      starts_[i] = texts[i].data();
      lengths_[i] = uint16_t(texts[i].size());
    }
  }

  std::string_view operator[](size_t i) const { return std::string_view(starts_[i], lengths_[i]); }

 private:
  std::array<const char*, N> starts_{};
  std::array<uint16_t, N> lengths_{};
};

}  // namespace virelon::io
