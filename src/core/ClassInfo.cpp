/*
 * Builds and searches the tables behind reflection. Each table is a vector in declaration order
 * plus a map from name to vector position, so lookups go through the map and listings keep their
 * order. Field, method and subclass queries climb the base pointers, while statics stay with one
 * class. The registry maps names to class infos it does not own and creates instances through
 * their factories.
 */
#include "core/ClassInfo.h"

#include <stdexcept>

namespace core {

namespace detail {

// Must always leave by throwing: it is declared noreturn, and the codecs that call it have no
// return after the call. Typed method arguments fail with this wording too.
void conversionError(const Value& v, std::string_view target) {
  std::string message = "cannot store a ";
  message += v.kindName();
  message += " value in a field of type ";
  message += target;
  throw TypeError(message);
}

}  // namespace detail

ClassInfo::ClassInfo(std::string name, const ClassInfo* base) : name_(std::move(name)), base_(base) {}

// The pointer aims into the class's vector, so a later addField on that class can leave it
// dangling.
const FieldInfo* ClassInfo::findField(std::string_view name) const noexcept {
  for (const ClassInfo* c = this; c; c = c->base_) {
    auto it = c->fieldIndex_.find(name);
    if (it != c->fieldIndex_.end()) return &c->fields_[it->second];
  }
  return nullptr;
}

const MethodInfo* ClassInfo::findMethod(std::string_view name) const noexcept {
  for (const ClassInfo* c = this; c; c = c->base_) {
    auto it = c->methodIndex_.find(name);
    if (it != c->methodIndex_.end()) return &c->methods_[it->second];
  }
  return nullptr;
}

// Compares addresses, not names, so a copy of a ClassInfo counts as a different class.
bool ClassInfo::isSubclassOf(const ClassInfo& other) const noexcept {
  for (const ClassInfo* c = this; c; c = c->base_)
    if (c == &other) return true;
  return false;
}

std::shared_ptr<Object> ClassInfo::create(std::span<const Value> args) const {
  return factory_ ? factory_(args) : nullptr;
}

std::shared_ptr<Object> ClassInfo::createEmpty() const { return emptyFactory_ ? emptyFactory_({}) : nullptr; }

const StaticInfo* ClassInfo::findStatic(std::string_view name) const noexcept {
  auto it = staticIndex_.find(name);
  return it == staticIndex_.end() ? nullptr : &statics_[it->second];
}

Value ClassInfo::getStatic(std::string_view name) const {
  const StaticInfo* s = findStatic(name);
  return s != nullptr && s->get ? s->get() : Value();
}

bool ClassInfo::setStatic(std::string_view name, const Value& value) const {
  const StaticInfo* s = findStatic(name);
  if (s == nullptr || !s->set) return false;
  s->set(value);
  return true;
}

// A lister, once set, wins over the stored names even when it returns none.
std::vector<std::string> ClassInfo::memberNames() const { return memberLister_ ? memberLister_() : memberNames_; }

void ClassInfo::addStatic(StaticInfo info) {
  // The size before the push is the new entry's position: with two statics stored, the third gets
  // 2. A duplicate throws before the vector changes, keeping both in step.
  if (!staticIndex_.emplace(info.name, statics_.size()).second)
    throw std::logic_error(name_ + " declares static \"" + info.name + "\" twice");
  statics_.push_back(std::move(info));
}

void ClassInfo::setMemberNames(std::vector<std::string> names) { memberNames_ = std::move(names); }

void ClassInfo::addField(FieldInfo field) {
  if (!fieldIndex_.emplace(field.name, fields_.size()).second)
    throw std::logic_error(name_ + " declares field \"" + field.name + "\" twice");
  fields_.push_back(std::move(field));
}

void ClassInfo::addMethod(MethodInfo method) {
  if (!methodIndex_.emplace(method.name, methods_.size()).second)
    throw std::logic_error(name_ + " declares method \"" + method.name + "\" twice");
  methods_.push_back(std::move(method));
}

void ClassRegistry::add(const ClassInfo& info) {
  // On a taken name emplace leaves the old entry, which is then compared by address.
  auto [it, inserted] = classes_.emplace(info.name(), &info);
  if (!inserted && it->second != &info)
    throw std::logic_error("two classes registered under the name " + info.name());
}

const ClassInfo* ClassRegistry::find(std::string_view name) const noexcept {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view name,
                                              std::span<const Value> args) const {
  const ClassInfo* info = find(name);
  return info ? info->create(args) : nullptr;
}

ClassRegistry& registry() {
  static ClassRegistry instance;
  return instance;
}

}  // namespace core
