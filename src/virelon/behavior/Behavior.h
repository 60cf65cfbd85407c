#pragma once
// Behaviours: one live piece of game logic attached to an actor or to the scene. A Behavior
// resolves its script class by the stored dotted name, creates the script, copies the attribute
// values into the script's fields by name and runs the script's creation code once. Attribute
// carries one stored value with its type keyword and turns it into what the script receives.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "core/Value.h"
#include "virelon/io/KeyedTable.h"

namespace virelon {
class Engine;
}

namespace virelon::behavior {

class Script;

class Attribute {
 public:
  Attribute(int32_t ID, std::string fieldName, std::string fullName, core::Value value, std::string type,
            bool hidden);

  // The stored value converted by the type keyword; remembered unless it is null.
  core::Value getRealValue();

  int32_t ID;
  std::string fieldName;
  std::string fullName;
  std::string type;
  core::Value value;
  core::Value realValue;
  bool hidden;
  // The owner of the behaviour ("thisactor" designates it); set by the behaviour.
  core::Object* parent = nullptr;
};

class Behavior : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  using Attributes = io::KeyedTable<std::shared_ptr<Attribute>>;

  // Looks the class up in the program's registry (none: `cls` stays null).
  // The parent owns the behaviour (through its manager) and so outlives it.
  Behavior(core::Object* parent, Engine* engine, int32_t ID, std::string name, std::string classname,
           bool enabled, bool drawable, Attributes attributes, std::string type, bool isEvent);

  // Creates the script (a placeholder scene script when it cannot be made); runs `init` unless
  // skipInit.
  void initScript(bool skipInit = false);
  void initAttributes();

  core::Object* parent;
  Engine* engine;
  bool enabled;
  bool drawable;
  bool isEvent;
  int32_t ID;
  std::string name;
  std::string type;
  std::string classname;
  const core::ClassInfo* cls = nullptr;
  std::shared_ptr<Script> script;
  Attributes attributes;

 private:
  void usePlaceholder();
  // The script made by the class, which may take over the tables of the one it replaces.
  std::shared_ptr<core::Object> createTakingOver(std::span<const core::Value> args);
};

using BehaviorPtr = std::shared_ptr<Behavior>;

}  // namespace virelon::behavior
