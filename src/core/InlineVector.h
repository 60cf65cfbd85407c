#pragma once
// A growing list of small plain values that keeps its first N in place: a short list (the usual
// one) is read from the object that holds it, without a block of memory of its own, and so
// without a cache miss of its own when a walk over many such objects reads it. Past N values
// they move to a block of their own. Only what its users ask for: append, read, walk, clear.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace core {

template <class T, std::size_t N>
class InlineVector {
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

 public:
  using value_type = T;

  InlineVector() = default;
  InlineVector(const InlineVector& other) { append(other); }
  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) {
      clear();
      append(other);
    }
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* data() const { return heap_ ? heap_.get() : inline_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  const T& back() const { return data()[size_ - 1]; }

  void push_back(const T& value) {
    if (size_ == capacity()) grow();
    (heap_ ? heap_.get() : inline_)[size_++] = value;
  }
  void clear() { size_ = 0; }

  friend bool operator==(const InlineVector& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::size_t capacity() const { return heap_ ? std::size_t(heapCapacity_) : N; }
  void append(const InlineVector& other) {
    for (const T& value : other) push_back(value);
  }
  void grow() {
    const std::size_t wanted = 2 * capacity();
    auto bigger = std::make_unique<T[]>(wanted);
    // (memcpy: gcc 12 takes std::copy out of a one-value array for an overflow.)
    std::memcpy(static_cast<void*>(bigger.get()), static_cast<const void*>(data()), sizeof(T) * size_);
    heap_ = std::move(bigger);
    heapCapacity_ = std::uint32_t(wanted);
  }

  T inline_[N] = {};
  std::uint32_t size_ = 0;
  std::uint32_t heapCapacity_ = 0;
  std::unique_ptr<T[]> heap_;
};

}  // namespace core
