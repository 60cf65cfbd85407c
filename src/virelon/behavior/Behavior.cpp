// Behaviours and their attributes: creation of the script by class name, the attribute copy by
// field name with the conversions of each type keyword, and the one run of the creation code.
#include "virelon/behavior/Behavior.h"

#include "core/Numbers.h"
#include "core/ScriptError.h"
#include "core/Trace.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Sound.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/actor/Region.h"
#include "virelon/models/scene/Scene.h"

namespace virelon::behavior {

using core::Value;

namespace {

// The integer a value's text spells (leading sign and digits), as the attribute conversions read
// ids; nullopt when it spells none.
std::optional<int32_t> leadingInt(const Value& v) {
  if (const int32_t* i = v.getIfInt()) return *i;
  if (const double* d = v.getIfFloat()) return core::toInt32(*d);
  const std::string text = v.isString() ? v.asString() : v.toString();
  size_t n = 0;
  while (n < text.size() && (text[n] == ' ' || text[n] == '\t')) ++n;
  const size_t start = n;
  if (n < text.size() && (text[n] == '-' || text[n] == '+')) ++n;
  const size_t digits = n;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  if (n == digits) return std::nullopt;
  if (auto parsed = core::parseDouble(std::string_view(text).substr(start, n - start))) return core::toInt32(*parsed);
  return std::nullopt;
}

bool isMinusOne(const Value& v) { return v.isNumber() && v.asFloat() == -1; }

template <class T>
Value resourceOf(const Value& v) {
  if (v.isNull() || isMinusOne(v)) return Value();
  const auto id = leadingInt(v);
  if (!id) return Value();
  models::ResourcePtr resource;
  try {
    resource = Data::get().resources.get(*id);
  } catch (const std::exception&) {
    return Value();  // no game data loaded
  }
  if (auto typed = std::dynamic_pointer_cast<T>(resource)) return Value(typed);
  return Value();
}

bool emptyOrNull(const Value& v) { return v.isNull() || (v.isString() && v.asString().empty()); }

}  // namespace

Attribute::Attribute(int32_t id, std::string field, std::string full, Value v, std::string t, bool h)
    : ID(id), fieldName(std::move(field)), fullName(std::move(full)), type(std::move(t)), value(std::move(v)), hidden(h) {}

Value Attribute::getRealValue() {
  if (!realValue.isNull()) return realValue;
  Value result;
  if (type == "int" || type == "float" || type == "number" || type == "bool" || type == "boolean" || type == "color" ||
      type == "text" || type == "actorgroup" || type == "control" || type == "effect" || type == "animation" ||
      type == "game-attribute" || type == "joint" || type == "region") {
    result = value;
  } else if (type == "sound") {
    result = resourceOf<models::Sound>(value);
  } else if (type == "actortype") {
    result = resourceOf<models::ActorType>(value);
  } else if (type == "font") {
    result = resourceOf<models::Font>(value);
  } else if (type == "scene") {
    const int32_t id = value.isNull() ? 0 : leadingInt(value).value_or(0);
    result = Value(models::GameModel::get().scene(id));
  } else if (type == "list") {
    result = emptyOrNull(value) ? Value::list() : value;
  } else if (type == "map") {
    result = emptyOrNull(value) ? Value::map() : value;
  } else if (type == "actor") {
    if (value.isNull()) {
      result = Value();
    } else if (value.isString() && value.asString() == "thisactor") {
      // The behaviour's own owner (unset on a definition, which then gives null).
      if (parent != nullptr) {
        if (auto owner = parent->weak_from_this().lock()) result = Value(owner);
      }
    } else if (auto id = leadingInt(value)) {
      result = Value(*id);
    }
  }
  realValue = result;
  return result;
}

Behavior::Behavior(core::Object* p, Engine* e, int32_t id, std::string n, std::string cn, bool en,
                   bool dr, Attributes attrs, std::string t, bool ev)
    : parent(p), engine(e), enabled(en), drawable(dr), isEvent(ev), ID(id), name(std::move(n)), type(std::move(t)),
      classname(std::move(cn)), attributes(std::move(attrs)) {
  for (const auto& [key, attribute] : attributes) {
    if (attribute) attribute->parent = p;
  }
  if (engine != nullptr) {
    try {
      cls = core::registry().find(classname);
    } catch (const core::ScriptError& e) {
      core::trace("Could not load: " + classname);
      core::trace(e.text());
      cls = nullptr;
    }
  }
}

void Behavior::usePlaceholder() { script = std::make_shared<SceneScript>(); }

std::shared_ptr<core::Object> Behavior::createTakingOver(std::span<const Value> args) {
  // The script this one replaces goes with the new one's arrival when nothing else holds it:
  // the new one may take its tables over.
  Script::Tables spare;
  if (script && script.use_count() == 1) script->giveUpTables(spare);
  const Script::TakeOver takeOver(spare);
  return cls->create(args);
}

void Behavior::initScript(bool skipInit) {
  if (cls == nullptr) {
    core::trace("Could not init Behavior: " + name + " with " + classname);
    usePlaceholder();
    return;
  }
  std::shared_ptr<core::Object> owner;
  if (parent != nullptr) owner = parent->weak_from_this().lock();
  std::shared_ptr<core::Object> made;
  if (type == "actor") {
    if (dynamic_cast<Engine*>(parent) != nullptr) {
      core::trace("Actor behavior " + name +
                  " failed to init because parent is scene.  Open and save the scene to resolve this error.");
      usePlaceholder();
      return;
    }
    const Value args[3] = {Value(0), Value(owner), Value()};
    made = createTakingOver(args);
  } else {
    if (dynamic_cast<models::Actor*>(parent) != nullptr) {
      core::trace("Scene behavior " + name +
                  " failed to init because parent is actor.  Open and save the actor to resolve this error.");
      usePlaceholder();
      return;
    }
    const Value args[2] = {Value(0), Value()};
    made = createTakingOver(args);
  }
  script = std::dynamic_pointer_cast<Script>(made);
  if (script) script->settleNames();
  if (!script) {
    // A registered class that is not a script (or has no factory) cannot serve as one.
    core::trace("Could not init Behavior: " + name + " with " + classname);
    usePlaceholder();
    return;
  }
  script->setWrapper(std::static_pointer_cast<Behavior>(shared_from_this()));
  initAttributes();
  if (skipInit) return;
  try {
    script->init();
    script->scriptInit = true;
  } catch (const core::ScriptError& e) {
    core::trace("Error in when created for behavior: " + name + "\n" + e.text());
  }
}

namespace {
// The id a stored reference spells: a number, or a text holding one; none for anything else.
std::optional<int32_t> storedId(const Value& v) {
  if (v.isNumber()) return core::toInt32(v.asFloat());
  if (const std::string* s = v.getIfString()) {
    if (auto d = core::parseDouble(*s)) return core::toInt32(*d);
  }
  return std::nullopt;
}

// Script::toInternalName, read in place: the table's entry under the name when it is text, the
// name itself when there is none (or null); another entry is printed into `printed`.
std::string_view internalName(const core::Map* names, const std::string& displayName, std::string& printed) {
  const Value* entry = names != nullptr ? names->find(displayName) : nullptr;
  if (entry == nullptr || entry->isNull()) return displayName;
  if (const std::string* text = entry->getIfString()) return *text;
  printed = entry->toString();
  return printed;
}
}  // namespace

void Behavior::initAttributes() {
  if (!script) return;
  const bool actorScript = dynamic_cast<ActorScript*>(script.get()) != nullptr;
  // The field names are read in place from the name table, which this holds while the values go
  // in (a value written to the table's own field replaces the script's table, not this one).
  const core::MapRef names = script->nameMap;
  for (const auto& [key, attribute] : attributes) {
    if (!attribute || attribute->hidden) continue;
    if (attribute->type == "actor" && attribute->fieldName == "actor" && actorScript) continue;
    try {
      std::string printed;  // a table entry that is not text, printed (as toInternalName does)
      const std::string_view field = internalName(names.get(), attribute->fieldName, printed);
      const std::string& t = attribute->type;
      if (t == "actor") {
        const Value real = attribute->getRealValue();
        Value target;
        if (real.isObject()) {
          target = real;  // "thisactor": the owner itself
        } else if (const int32_t* id = real.getIfInt(); id && engine != nullptr) {
          target = Value(engine->getActor(*id));
        }
        script->setMember(field, target);
      } else if (t == "joint") {
        // Joints are not handed to scripts.
      } else if (t == "region") {
        // The scene's region of that id (the scene's regions exist before any script starts).
        const std::optional<int32_t> id = storedId(attribute->getRealValue());
        script->setMember(field, id && engine != nullptr ? Value(engine->getRegion(*id)) : Value());
      } else if (t == "actorgroup") {
        const std::optional<int32_t> id = storedId(attribute->getRealValue());
        script->setMember(field, id && engine != nullptr ? Value(engine->groupOf(*id)) : Value());
      } else if (t == "list") {
        const Value real = attribute->getRealValue();
        script->setMember(field, Value::list(real.isList() ? *real.asList() : core::List{}));
      } else if (t == "map") {
        const Value real = attribute->getRealValue();
        auto copy = core::makeMap();
        if (real.isMap()) {
          for (const auto& entry : *real.asMap()) copy->set(entry.key, entry.value);
        }
        script->setMember(field, Value(copy));
      } else {
        script->setMember(field, attribute->getRealValue());
      }
    } catch (const core::ScriptError& e) {
      core::trace("Could not init attribute: " + attribute->fieldName + " - " + e.text());
    }
  }
}

const core::ClassInfo& Behavior::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<Behavior>("virelon.behavior.Behavior")
          .field("enabled", &Behavior::enabled)
          .field("drawable", &Behavior::drawable)
          .field("isEvent", &Behavior::isEvent)
          .field("ID", &Behavior::ID)
          .field("name", &Behavior::name)
          .field("type", &Behavior::type)
          .field("classname", &Behavior::classname)
          .property(
              "script", [](const Behavior& b) { return b.script; },
              [](Behavior& b, const std::shared_ptr<Script>& s) { b.script = s; })
          .method("initScript", [](Behavior& b, std::span<const Value> args) {
            b.initScript(!args.empty() && args[0].isBool() && args[0].asBool());
          })
          .method("initAttributes", &Behavior::initAttributes)
          .build();
  return info;
}

}  // namespace virelon::behavior
