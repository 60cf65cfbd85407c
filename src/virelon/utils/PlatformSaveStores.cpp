/*
 * Adapts the platform's shared objects to the SaveStore interface: each wrapper passes data and
 * flush straight through, and the provider caches wrappers by name, sharing ownership with its
 * callers.
 */
#include "virelon/utils/PlatformSaveStores.h"

#include <map>
#include <string>

namespace virelon::utils {
namespace {

class PlatformStore final : public SaveStore {
 public:
  explicit PlatformStore(std::shared_ptr<platform::SharedObject> store) : store_(std::move(store)) {}
  core::Map& data() override { return store_->data(); }
  FlushStatus flush() override {
    return store_->flush() == platform::FlushStatus::FLUSHED ? FlushStatus::FLUSHED : FlushStatus::PENDING;
  }

 private:
  std::shared_ptr<platform::SharedObject> store_;
};

}  // namespace

std::shared_ptr<SaveStore> PlatformSaveStores::getLocal(std::string_view name) {
  // One wrapper per name, as the platform keeps one store object per name.
  if (const auto it = wrappers_.find(name); it != wrappers_.end()) return it->second;
  // A rejected name throws here, before anything is cached, so a later call asks the platform
  // again.
  auto wrapper = std::make_shared<PlatformStore>(stores_->getLocal(name));
  wrappers_.emplace(std::string(name), wrapper);
  return wrapper;
}

}  // namespace virelon::utils
