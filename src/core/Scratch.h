#pragma once
// Storage for a list that a function fills on every call and drops at its end (a snapshot to
// walk while listeners change the original, say). The list takes its storage from a spare kept
// between calls and gives it back emptied, so a call in the steady state allocates nothing. A
// call that begins while another holds the storage (a listener re-entering the function) finds
// no spare and grows storage of its own; the larger one is kept afterwards.
#include <new>
#include <utility>
#include <vector>

namespace core {

// A spare for a function's own (static or thread-local) use that is never destroyed: destructors
// that run while the program exits (an engine held by a static, torn down after the thread's own
// objects are gone) may still call the function.
template <class T>
class ScratchSpare {
 public:
  ScratchSpare() { new (storage_) std::vector<T>(); }
  std::vector<T>& get() { return *std::launder(reinterpret_cast<std::vector<T>*>(storage_)); }

 private:
  alignas(std::vector<T>) unsigned char storage_[sizeof(std::vector<T>)];
};

template <class T>
class ScratchList {
 public:
  explicit ScratchList(std::vector<T>& spare) : spare_(spare), list_(std::move(spare)) { list_.clear(); }
  explicit ScratchList(ScratchSpare<T>& spare) : ScratchList(spare.get()) {}
  ~ScratchList() {
    list_.clear();
    if (list_.capacity() > spare_.capacity()) spare_ = std::move(list_);
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;

  std::vector<T>& operator*() { return list_; }
  std::vector<T>* operator->() { return &list_; }

 private:
  std::vector<T>& spare_;
  std::vector<T> list_;
};

}  // namespace core
