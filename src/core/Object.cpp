/*
 * Carries out access to fields and methods by name. Each operation asks the virtual classInfo()
 * for the table of the object's own class, looks the name up there and applies the entry found to
 * this object, so a derived class changes what they all see by overriding classInfo() alone.
 */
#include "core/Object.h"

#include "core/ClassInfo.h"

namespace core {

Object::~Object() = default;

const ClassInfo& Object::staticClassInfo() {
  // Built on the first call, so it is ready even when another file's static initialiser asks for
  // it.
  static const ClassInfo info("Object");
  return info;
}

const ClassInfo& Object::classInfo() const { return staticClassInfo(); }

bool Object::hasField(std::string_view name) const { return classInfo().findField(name) != nullptr; }

Value Object::getField(std::string_view name) const {
  const FieldInfo* f = classInfo().findField(name);
  return f ? f->get(*this) : Value();
}

bool Object::setField(std::string_view name, const Value& value) {
  const FieldInfo* f = classInfo().findField(name);
  if (!f) return false;
  f->set(*this, value);
  return true;
}

bool Object::hasMethod(std::string_view name) const {
  return classInfo().findMethod(name) != nullptr;
}

Value Object::callMethod(std::string_view name, std::span<const Value> args) {
  // A method that returns Null still gives a filled optional; only an absent method goes on to the
  // throw.
  if (std::optional<Value> result = tryCallMethod(name, args)) return std::move(*result);
  std::string message = classInfo().name();
  message += " has no method named \"";
  message += name;
  message += '"';
  throw TypeError(message);
}

Value Object::callMethod(std::string_view name, std::initializer_list<Value> args) {
  return callMethod(name, std::span<const Value>(args.begin(), args.size()));
}

std::optional<Value> Object::tryCallMethod(std::string_view name, std::span<const Value> args) {
  const MethodInfo* m = classInfo().findMethod(name);
  if (!m) return std::nullopt;
  return m->call(*this, args);
}

bool Object::isInstanceOf(const ClassInfo& info) const { return classInfo().isSubclassOf(info); }

std::string Object::toString() const { return "[object " + classInfo().name() + "]"; }

}  // namespace core
