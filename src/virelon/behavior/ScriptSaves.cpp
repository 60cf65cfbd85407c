// The scripting interface's saved games: the engine's game attributes and single values kept in a
// named save store (utils::SaveGames does the work). A refused store name reaches the script as
// the thrown text "Error #2134: Cannot create SharedObject.", which script code can catch.
#include "core/ScriptError.h"
#include "platform/store/SharedObject.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/utils/SaveGames.h"

namespace virelon::behavior {

using core::Value;

namespace {

utils::SaveGames::Callback callbackOf(const Value& fn) {
  if (!fn.isFunction()) return nullptr;
  return [fn](bool success) { fn.call({Value(success)}); };
}

template <class F>
auto asScriptError(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const platform::StoreError& e) {
    throw core::ScriptError(e.what());
  }
}

core::Map& attributes() {
  static core::Map none;
  if (Script::engine == nullptr) {
    none.clear();
    return none;
  }
  if (!Script::engine->gameAttributes) Script::engine->gameAttributes = core::makeMap();
  return *Script::engine->gameAttributes;
}

}  // namespace

void Script::saveGame(const std::string& name, const Value& onComplete) {
  asScriptError([&] { utils::SaveGames::saveGame(attributes(), name, callbackOf(onComplete)); });
}

void Script::loadGame(const std::string& name, const Value& onComplete) {
  asScriptError([&] { utils::SaveGames::loadGame(attributes(), name, callbackOf(onComplete)); });
}

void Script::saveData(const std::string& name, const std::string& tag, const Value& value, const Value& onComplete) {
  asScriptError([&] { utils::SaveGames::saveData(name, tag, value, callbackOf(onComplete)); });
}

Value Script::loadData(const std::string& name, const std::string& tag, const Value& onComplete) {
  return asScriptError([&] { return utils::SaveGames::loadData(name, tag, callbackOf(onComplete)); });
}

bool Script::checkData(const std::string& name, const std::string& tag) {
  return asScriptError([&] { return utils::SaveGames::checkData(name, tag); });
}

}  // namespace virelon::behavior
