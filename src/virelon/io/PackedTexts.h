#pragma once
// A fixed number of short texts held end to end in one block: the names of a definition the
// registry keeps for the run. Each std::string of its own took 32 bytes, and a text past 15
// characters a block of its own besides, often with room to spare. Packed, the object is one
// pointer, and the block holds where each text ends and then the characters, nothing more
// (no block at all when every text is empty).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace virelon::io {

template <size_t N>
class PackedTexts {
  static_assert(N >= 1);

 public:
  PackedTexts() = default;
  explicit PackedTexts(const std::array<std::string_view, N>& texts) {
    std::array<uint32_t, N> ends{};
    uint32_t length = 0;
    for (size_t i = 0; i < N; ++i) ends[i] = length += uint32_t(texts[i].size());
    if (length == 0) return;
    block_.reset(new char[kHeader + length]);
    std::memcpy(block_.get(), ends.data(), kHeader);
    for (size_t i = 0; i < N; ++i) std::memcpy(chars() + start(i), texts[i].data(), texts[i].size());
  }
  PackedTexts(const PackedTexts& other) {
    if (!other.block_) return;
    const size_t bytes = kHeader + other.end(N - 1);
    block_.reset(new char[bytes]);
    std::memcpy(block_.get(), other.block_.get(), bytes);
  }
  PackedTexts(PackedTexts&&) noexcept = default;
  PackedTexts& operator=(const PackedTexts& other) {
    if (this != &other) *this = PackedTexts(other);
    return *this;
  }
  PackedTexts& operator=(PackedTexts&&) noexcept = default;

  std::string_view operator[](size_t i) const {
    if (!block_) return {};
    return std::string_view(chars() + start(i), end(i) - start(i));
  }

 private:
  // The block starts with the end of each text, as uint32_t (read and written by copy: the
  // block is a character array).
  static constexpr size_t kHeader = N * sizeof(uint32_t);

  uint32_t end(size_t i) const {
    uint32_t at;
    std::memcpy(&at, block_.get() + i * sizeof(uint32_t), sizeof at);
    return at;
  }
  uint32_t start(size_t i) const { return i == 0 ? 0 : end(i - 1); }
  char* chars() const { return block_.get() + kHeader; }

  std::unique_ptr<char[]> block_;
};

}  // namespace virelon::io
