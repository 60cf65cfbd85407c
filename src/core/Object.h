#pragma once

// The reflection root: every object a Value can hold (display objects and so actors, scripts, engine
// classes reached by name) derives from core::Object.
//
// Reflection is table-driven: each reflectable class has a ClassInfo (core/ClassInfo.h) naming its
// fields and methods, and overrides classInfo() to return it. Lookups by name walk from the object's
// own class up through its bases. A class without its own ClassInfo answers with its nearest
// base's, which is always correct, only less complete.
//
// Objects are owned by std::shared_ptr (hence enable_shared_from_this): a Value, a listener or a
// timed task holding an object holds (or observes) a shared reference.

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace core {

class ClassInfo;

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  virtual ~Object();

  // The root's own class info: named "Object", no base, no fields, no methods, no factory.
  static const ClassInfo& staticClassInfo();
  virtual const ClassInfo& classInfo() const;

  bool hasField(std::string_view name) const;
  // The field's value, or Null when the class has no such field.
  Value getField(std::string_view name) const;
  // Stores `value` through the field's converting setter. False when there is no such field; a value
  // the field cannot take throws TypeError.
  bool setField(std::string_view name, const Value& value);

  bool hasMethod(std::string_view name) const;
  // Calls a method by name. An unknown name throws TypeError (like calling a missing method in a
  // dynamic language: not a thrown text). Use tryCallMethod when absence is expected.
  Value callMethod(std::string_view name, std::span<const Value> args = {});
  Value callMethod(std::string_view name, std::initializer_list<Value> args);
  // The method's result, or nullopt when the class has no such method.
  std::optional<Value> tryCallMethod(std::string_view name, std::span<const Value> args = {});

  // True when this object's class is `info` or derives from it.
  bool isInstanceOf(const ClassInfo& info) const;

  // Debug text; "[object <class name>]" unless a class says otherwise.
  virtual std::string toString() const;

 protected:
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
};

}  // namespace core

// Declares the two members every reflectable class needs (and leaves the access at public); define staticClassInfo() in the .cpp with
// a ClassBuilder, e.g.
//   const core::ClassInfo& Point::staticClassInfo() {
//     static const core::ClassInfo info = core::ClassBuilder<Point>("virelon.geom.Point")
//         .field("x", &Point::x).field("y", &Point::y).factory().build();
//     return info;
//   }
#define CORE_REFLECTED_CLASS()                       \
 public:                                             \
  static const ::core::ClassInfo& staticClassInfo(); \
  const ::core::ClassInfo& classInfo() const override { return staticClassInfo(); }
