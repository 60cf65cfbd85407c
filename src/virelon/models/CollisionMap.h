#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace virelon::models {

// Group against group: cell (a, b) is true when groups a and b collide. Rows and columns cover
// the ids 0 to the largest group id; negative ids and ids beyond have no cell and read false.
class CollisionMap {
 public:
  CollisionMap() = default;
  explicit CollisionMap(int32_t size) : size_(size), cells_(size_t(size) * size_t(size), 0) {}
  int32_t size() const { return size_; }
  // Always inline: the mover asks it for every box it tests. (A negative id is a large unsigned
  // one, beyond every table: one comparison an id.)
  [[gnu::always_inline]] bool get(int32_t a, int32_t b) const {
    const uint32_t n = uint32_t(size_);
    return uint32_t(a) < n && uint32_t(b) < n && cells_[size_t(uint32_t(a)) * n + uint32_t(b)] != 0;
  }
  void set(int32_t a, int32_t b) { cells_[size_t(a) * size_t(size_) + size_t(b)] = 1; }

 private:
  int32_t size_ = 0;
  std::vector<uint8_t> cells_;
};

}  // namespace virelon::models
