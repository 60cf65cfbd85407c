/*
 * Keeps named stores in memory behind the same interfaces as persistent ones; a successful flush
 * copies the live fields to a separate snapshot.
 */
#include "virelon/utils/SaveStore.h"

namespace virelon::utils {

FlushStatus MemorySaveStores::Store::flush() {
  ++flushes;
  if (!throwOnFlush.empty()) throw std::runtime_error(throwOnFlush);
  // An empty store reports FLUSHED even when nextStatus is PENDING, and like a failed write it
  // leaves the previous snapshot in place.
  if (data_->empty() || nextStatus != FlushStatus::FLUSHED) return data_->empty() ? FlushStatus::FLUSHED : nextStatus;
  written_ = core::deepCopy(core::Value(data_)).asMap();
  return FlushStatus::FLUSHED;
}

std::shared_ptr<SaveStore> MemorySaveStores::getLocal(std::string_view name) {
  if (name.empty() || name.size() > 200) throw std::runtime_error("Error #2134: Cannot create SharedObject.");
  if (auto it = stores_.find(name); it != stores_.end()) return it->second;
  auto store = std::make_shared<Store>();
  stores_.emplace(std::string(name), store);
  return store;
}

std::shared_ptr<MemorySaveStores::Store> MemorySaveStores::find(std::string_view name) const {
  auto it = stores_.find(name);
  return it == stores_.end() ? nullptr : it->second;
}

}  // namespace virelon::utils
