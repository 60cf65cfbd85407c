/*
 * Moves values between maps or single tags and a named store. The save, load and check operations
 * first get their store from open, which throws for a refused name but returns null without a
 * provider; the null case ends the operation as a failure. Saves change the store in memory and
 * then hand the callback to the flush, while loads copy values out and call it themselves.
 */
#include "virelon/utils/SaveGames.h"

#include "core/Trace.h"
#include "platform/store/SharedObject.h"
#include "virelon/utils/Utils.h"

namespace virelon::utils {
namespace {

// The named store; null (traced) when the program has no stores. A refused name throws.
std::shared_ptr<SaveStore> open(std::string_view name) {
  // Tested before the provider is looked up, so a refused name throws even in a program without
  // stores, and no callback runs.
  if (!SaveGames::acceptsName(name)) throw platform::StoreError();
  const auto& stores = Utils::saveStores();
  if (!stores) {
    core::trace("Error: no save store for " + std::string(name));
    return nullptr;
  }
  return stores->getLocal(name);
}

}  // namespace

bool SaveGames::acceptsName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    // The slash is not in this list: "slot 1" is refused here, while "slot/1" passes and is left
    // to the store.
    switch (c) {
      case ' ': case '"': case '#': case '%': case '&': case '\'': case ',':
      case ':': case ';': case '<': case '>': case '?': case '\\': case '~':
        return false;
      default:
        break;
    }
  }
  return true;
}

void SaveGames::saveGame(const core::Map& attributes, std::string_view name, const Callback& onComplete) {
  const std::shared_ptr<SaveStore> store = open(name);
  if (!store) {
    if (onComplete) onComplete(false);
    return;
  }
  for (const auto& entry : attributes) Utils::saveToSharedObject(*store, entry.key, entry.value);
  Utils::flushSharedObject(*store, onComplete);
}

void SaveGames::loadGame(core::Map& attributes, std::string_view name, const Callback& onComplete) {
  const std::shared_ptr<SaveStore> store = open(name);
  if (!store) {
    if (onComplete) onComplete(false);
    return;
  }
  // By position: the attributes may be the store's own fields.
  const core::Map& fields = store->data();
  for (size_t i = 0; i < fields.size(); ++i) {
    const core::Map::Entry& field = fields.entryAt(i);
    attributes.set(std::string(field.key), core::deepCopy(field.value));
  }
  if (onComplete) onComplete(true);
}

void SaveGames::saveData(std::string_view name, std::string_view tag, const core::Value& value,
                         const Callback& onComplete) {
  const std::shared_ptr<SaveStore> store = open(name);
  if (!store) {
    if (onComplete) onComplete(false);
    return;
  }
  Utils::saveToSharedObject(*store, tag, value);
  Utils::flushSharedObject(*store, onComplete);
}

core::Value SaveGames::loadData(std::string_view name, std::string_view tag, const Callback& onComplete) {
  const std::shared_ptr<SaveStore> store = open(name);
  if (!store) {
    if (onComplete) onComplete(false);
    return {};
  }
  core::Value value = Utils::loadFromSharedObject(*store, tag);
  // An absent tag still reports true; only a null store gives false here.
  if (onComplete) onComplete(true);
  return value;
}

bool SaveGames::checkData(std::string_view name, std::string_view tag) {
  const std::shared_ptr<SaveStore> store = open(name);
  if (!store) return false;
  const core::Value* field = store->data().find(tag);
  // A field that holds null counts as missing, in line with loadData, which answers null for both.
  return field != nullptr && !field->isNull();
}

}  // namespace virelon::utils
