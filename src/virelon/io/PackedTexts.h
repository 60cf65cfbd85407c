#pragma once
// A fixed number of short texts held end to end in one string: the names of a definition the
// registry keeps for the run. Each std::string of its own took 32 bytes, and a text past 15
// characters a block of its own besides, often with room to spare; packed, the texts take at
// most one block, of their joint length.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace virelon::io {

template <size_t N>
class PackedTexts {
  static_assert(N >= 1);

 public:
  PackedTexts() = default;
  explicit PackedTexts(const std::array<std::string_view, N>& texts) {
    size_t length = 0;
    for (std::string_view t : texts) length += t.size();
    text_.reserve(length);
    for (size_t i = 0; i < N; ++i) {
      text_ += texts[i];
      if (i + 1 < N) starts_[i] = uint32_t(text_.size());
    }
  }

  std::string_view operator[](size_t i) const {
    const size_t start = i == 0 ? 0 : starts_[i - 1];
    const size_t end = i + 1 == N ? text_.size() : starts_[i];
    return std::string_view(text_).substr(start, end - start);
  }

 private:
  std::string text_;
  std::array<uint32_t, N - 1> starts_{};  // where each text after the first begins
};

}  // namespace virelon::io
