#pragma once

// The shape of the platform's local shared-object store as the save helpers use it: named stores
// of fields that live between runs. Within one run a name answers the same store object.
//
// The platform's store implements these two interfaces through a small adapter; MemorySaveStores
// is an in-memory stand-in for tests and for runs without a store.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace virelon::utils {

enum class FlushStatus { FLUSHED = 0, PENDING = 1 };

class SaveStore {
 public:
  virtual ~SaveStore() = default;
  // The store's fields, in the order they were first set (or read from its file).
  virtual core::Map& data() = 0;
  // Writes every field; FLUSHED after writing (and for a store without fields, which writes
  // nothing), PENDING when writing failed. May throw when the fields cannot be encoded.
  virtual FlushStatus flush() = 0;
};

class SaveStoreProvider {
 public:
  virtual ~SaveStoreProvider() = default;
  // The store of that name, made on first use; throws (std::exception) for a rejected name.
  virtual std::shared_ptr<SaveStore> getLocal(std::string_view name) = 0;
};

// Stores kept in memory. A name is rejected when it is empty or longer than 200 bytes, as the file
// store rejects names it cannot map to a file. Tests can make flushes fail or throw.
class MemorySaveStores : public SaveStoreProvider {
 public:
  class Store : public SaveStore {
   public:
    core::Map& data() override { return *data_; }
    FlushStatus flush() override;

    // What the last successful flush wrote (a deep copy), none before any.
    const core::MapRef& written() const { return written_; }
    int flushes = 0;
    FlushStatus nextStatus = FlushStatus::FLUSHED;  // PENDING simulates a failed write
    std::string throwOnFlush;                       // non-empty: flush throws this text

   private:
    core::MapRef data_ = core::makeMap();
    core::MapRef written_;
  };

  std::shared_ptr<SaveStore> getLocal(std::string_view name) override;
  // The store of that name, or null when it was never opened.
  std::shared_ptr<Store> find(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<Store>, std::less<>> stores_;
};

}  // namespace virelon::utils
