#pragma once
// The save helpers' store interface over the platform's file-backed shared-object store.
#include <map>
#include <memory>
#include <string>

#include "platform/store/SharedObject.h"
#include "virelon/utils/SaveStore.h"

namespace virelon::utils {

class PlatformSaveStores final : public SaveStoreProvider {
 public:
  explicit PlatformSaveStores(std::shared_ptr<platform::SharedObjectStore> stores) : stores_(std::move(stores)) {}

  // Throws platform::StoreError ("Error #2134: Cannot create SharedObject.") for a rejected name.
  std::shared_ptr<SaveStore> getLocal(std::string_view name) override;

 private:
  std::shared_ptr<platform::SharedObjectStore> stores_;
  std::map<std::string, std::shared_ptr<SaveStore>, std::less<>> wrappers_;
};

}  // namespace virelon::utils
