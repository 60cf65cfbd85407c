#pragma once
// A set of ordered pairs of actor ids that is emptied every fixed step and filled again during
// it: open addressing over one table, emptied by starting a new generation, so that neither the
// filling nor the emptying allocates once the table has grown to the step's size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace virelon {

class IdPairSet {
 public:
  bool contains(int32_t first, int32_t second) const {
    if (count_ == 0) return false;
    const uint64_t key = keyOf(first, second);
    for (size_t i = slotOf(key);; i = (i + 1) & mask_) {
      if (stamps_[i] != generation_) return false;
      if (keys_[i] == key) return true;
    }
  }

  void insert(int32_t first, int32_t second) {
    if ((count_ + 1) * 2 > keys_.size()) grow();
    if (place(keyOf(first, second))) ++count_;
  }

  void clear() {
    count_ = 0;
    if (++generation_ == 0) {  // the stamps wrapped: every slot must read as empty again
      std::fill(stamps_.begin(), stamps_.end(), 0u);
      generation_ = 1;
    }
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  static uint64_t keyOf(int32_t first, int32_t second) {
    return (uint64_t(uint32_t(first)) << 32) | uint64_t(uint32_t(second));
  }
  size_t slotOf(uint64_t key) const {
    // A multiplicative hash: consecutive ids spread over the table.
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  // Files the key; false when it was there already.
  bool place(uint64_t key) {
    for (size_t i = slotOf(key);; i = (i + 1) & mask_) {
      if (stamps_[i] != generation_) {
        stamps_[i] = generation_;
        keys_[i] = key;
        return true;
      }
      if (keys_[i] == key) return false;
    }
  }
  void grow() {
    std::vector<uint64_t> keys;
    keys.reserve(count_);
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (stamps_[i] == generation_) keys.push_back(keys_[i]);
    }
    const size_t size = keys_.empty() ? 32 : keys_.size() * 2;
    keys_.assign(size, 0);
    stamps_.assign(size, 0);
    mask_ = size - 1;
    generation_ = 1;
    for (const uint64_t key : keys) place(key);
  }

  std::vector<uint64_t> keys_;
  std::vector<uint32_t> stamps_;  // a slot is filled when its stamp is the current generation
  uint32_t generation_ = 1;
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace virelon
