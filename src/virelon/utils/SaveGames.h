#pragma once
// Saved games: the game attributes kept in a named save store, and single values kept beside
// them. These are the engine side of the scripting interface's saveGame, loadGame, saveData,
// loadData and checkData; the scripting interface forwards its calls here, passing the engine's
// game attributes, so that this part needs neither the scripts nor the engine.
//
// All five work on the stores Utils::saveStores() provides (the file store in the program). A
// store is opened once per run and name, so a load after a save in the same run sees the values
// in memory, not the file. Values are deep-copied on the way in and out.
//
// A store name that is empty or holds a blank or any of "#%&',:;<>?\~ is refused with the error
// "Error #2134: Cannot create SharedObject." (platform::StoreError), raised to the caller, as are
// names the store itself refuses. Without a store provider every call is traced and fails softly.
#include <functional>
#include <string_view>

#include "core/Value.h"

namespace virelon::utils {

class SaveGames {
 public:
  using Callback = std::function<void(bool)>;

  // Stores a deep copy of every attribute under its name (the store's other fields stay), then
  // writes the store; onComplete(true) once written (a store with no field writes nothing),
  // onComplete(false) after a traced failure.
  static void saveGame(const core::Map& attributes, std::string_view name, const Callback& onComplete);
  // Sets each attribute the store holds to a deep copy of its value (attributes the store lacks
  // keep theirs), then onComplete(true).
  static void loadGame(core::Map& attributes, std::string_view name, const Callback& onComplete);
  // Stores a deep copy of `value` under `tag` and writes the store, reporting like saveGame.
  static void saveData(std::string_view name, std::string_view tag, const core::Value& value,
                       const Callback& onComplete);
  // A deep copy of the field `tag` (null when absent), then onComplete(true).
  static core::Value loadData(std::string_view name, std::string_view tag, const Callback& onComplete);
  // True when the store has a field `tag` that is not null.
  static bool checkData(std::string_view name, std::string_view tag);

  // False for a name a script may not give a store.
  static bool acceptsName(std::string_view name);
};

}  // namespace virelon::utils
