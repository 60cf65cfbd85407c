// The behaviours of one owner and the messages, attribute access and enabling that reach them.
#include "virelon/behavior/BehaviorManager.h"

#include "core/Scratch.h"
#include "core/ScriptError.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/Data.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/io/BehaviorReader.h"
#include "virelon/behavior/Script.h"

namespace virelon::behavior {

using core::Value;

namespace {

std::span<const Value> argsOf(const Value& args) {
  if (const core::List* list = args.getIfList()) return std::span<const Value>(*list);
  return {};
}

// One receiver of a message: the member's result, or nullopt when it is missing or threw a text
// (then the script's forwardMessage has run).
std::optional<Value> deliver(Script& script, const std::string& message, const Value& args) {
  try {
    // The list is held for the call: a receiver may change the list it was given.
    const Value held = args;
    if (std::optional<Value> result = script.callMember(message, argsOf(held))) return result;
  } catch (const core::ScriptError&) {
  }
  script.forwardMessage(message);
  return std::nullopt;
}

// The storage of the receivers a message walks over, kept between messages, and of the
// behaviours whose scripts are being started (a recycled actor's at every comeback).
core::ScratchSpare<BehaviorPtr> spareReceivers, spareStarting;

}  // namespace

void BehaviorManager::add(const BehaviorPtr& behavior) {
  if (destroyed_ || !behavior) return;
  cache_.set(behavior->name, behavior);
  behaviors_.push_back(behavior);
}

BehaviorPtr BehaviorManager::find(const std::string& behaviorName) const {
  if (destroyed_) return nullptr;
  const BehaviorPtr* found = cache_.find(behaviorName);
  return found ? *found : nullptr;
}

Value BehaviorManager::call(const std::string& message, const Value& args) {
  if (destroyed_) return Value();
  Value result;
  // Behaviours added during the call do not receive it; the list is copied so that changes to it
  // cannot invalidate the walk.
  core::ScratchList receivers(spareReceivers);
  receivers->assign(behaviors_.begin(), behaviors_.end());
  for (const BehaviorPtr& b : *receivers) {
    if (!b->enabled || !b->script) continue;
    const std::shared_ptr<Script> script = b->script;
    if (std::optional<Value> r = deliver(*script, message, args)) result = std::move(*r);
  }
  return result;
}

Value BehaviorManager::call2(const std::string& behaviorName, const std::string& message, const Value& args) {
  const BehaviorPtr b = find(behaviorName);
  if (!b || !b->enabled || !b->script) return Value();
  const std::shared_ptr<Script> script = b->script;
  return deliver(*script, message, args).value_or(Value());
}

Value BehaviorManager::getAttribute(const std::string& behaviorName, const std::string& attributeName) {
  if (destroyed_) return Value();  // the owner is gone: nothing to warn about
  const BehaviorPtr b = find(behaviorName);
  if (!b || !b->script) {
    core::trace("Warning: Behavior does not exist - " + behaviorName);
    return Value();
  }
  return b->script->getMember(b->script->toInternalName(attributeName));
}

void BehaviorManager::setAttribute(const std::string& behaviorName, const std::string& fieldName, const Value& value) {
  if (destroyed_) return;
  const BehaviorPtr b = find(behaviorName);
  if (!b || !b->script) {
    core::trace("Warning: Behavior does not exist - " + behaviorName);
    return;
  }
  const std::shared_ptr<Script> script = b->script;
  script->setMember(fieldName, value);
  script->propertyChanged(fieldName, value);
}

void BehaviorManager::enableBehavior(const std::string& behaviorName) {
  const BehaviorPtr b = find(behaviorName);
  if (!b) return;
  if (const std::shared_ptr<Script> script = b->script; script && !script->scriptInit) {
    try {
      script->init();
      script->scriptInit = true;
    } catch (const core::ScriptError& e) {
      core::trace("Error in when created for behavior: " + behaviorName);
      core::trace(e.text());
    }
  }
  b->enabled = true;
}

void BehaviorManager::disableBehavior(const std::string& behaviorName) {
  if (const BehaviorPtr b = find(behaviorName)) b->enabled = false;
}

bool BehaviorManager::isBehaviorEnabled(const std::string& behaviorName) const {
  const BehaviorPtr b = find(behaviorName);
  return b && b->enabled;
}

bool BehaviorManager::hasBehavior(const std::string& behaviorName) const { return find(behaviorName) != nullptr; }

void BehaviorManager::enableAll() {
  for (const BehaviorPtr& b : behaviors_) b->enabled = true;
}

void BehaviorManager::initScripts() {
  if (destroyed_) return;
  core::ScratchList present(spareStarting);
  present->assign(behaviors_.begin(), behaviors_.end());
  for (const BehaviorPtr& b : *present) b->initScript(!b->enabled);
}

void BehaviorManager::destroy() {
  destroyed_ = true;
  behaviors_.clear();
  cache_ = {};
}

// Builds the owner's behaviours from its placements (none: nothing), in their order: enabled
// placements of known behaviours with their attribute values; an unknown behaviour id is traced
// and skipped. When `initialize`, their scripts are created and started.
void BehaviorManager::addPlaced(const io::BehaviorPlacements* placements,
                                core::Object* parent, Engine* game, bool initialize) {
  if (placements == nullptr) return;
  for (const io::BehaviorInstanceData& placement : *placements) {
    if (!placement.enabled) continue;
    std::shared_ptr<io::BehaviorDefinition> def;
    try {
      def = Data::get().behaviors.get(placement.behaviorID);
    } catch (const std::exception&) {
      def = nullptr;  // no behaviour file: every id is unknown
    }
    if (!def) {
      core::trace("Non-Existent Behavior ID (Init): " + core::formatInt(placement.behaviorID));
      continue;
    }
    // A behaviour keys its attributes by the id's decimal text.
    Behavior::Attributes attributes;
    const auto setAttribute = [&attributes](const io::AttributeDefinition& a, core::Value value) {
      attributes.set(core::formatInt(a.ID),
                     std::make_shared<Attribute>(a.ID, std::string(a.fieldName()), std::string(a.fullName()),
                                                 std::move(value), std::string(a.type()), a.hidden));
    };
    if (def->isEvent) {
      for (const io::AttributeDefinition& a : def->attributes) {
        if (a.type() == "list") {
          setAttribute(a, core::Value::list());
        } else if (a.type() == "map") {
          setAttribute(a, core::Value::map());
        }
      }
    }
    for (const io::PlacedValue& placed : placement.values) {
      if (const io::AttributeDefinition* a = def->attribute(placed.attributeID)) setAttribute(*a, placed.value);
    }
    add(std::make_shared<Behavior>(parent, game, def->ID, std::string(def->name()), std::string(def->classname()),
                                   true, false, std::move(attributes), std::string(def->type()), def->isEvent));
  }
  if (initialize) initScripts();
}

void BehaviorManager::addPlacedInGame(const io::BehaviorPlacements* placements,
                                      core::Object* parent, bool inGame, bool initialize) {
  addPlaced(placements, parent, inGame ? Script::engine : nullptr, initialize);
}

void BehaviorManager::pauseTweens() {
  for (const auto& b : behaviors_) {
    if (b->script) b->script->pauseTweens();
  }
}

void BehaviorManager::unpauseTweens() {
  for (const auto& b : behaviors_) {
    if (b->script) b->script->unpauseTweens();
  }
}

}  // namespace virelon::behavior
