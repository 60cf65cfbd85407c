#pragma once
// The record classes of the game's data files as classes of the program's registry: each is
// found under its dotted name ("virelon.io.mbs.scene.layers.MbsLayer"), derives from its parent
// record's class (the roots from "mbs.core.MbsObject"), and answers its accessors by name on a
// record object that wraps a view. A record object's text form is its short class name
// ("MbsLayer"). "virelon.io.mbs.Typedefs" is registered too, with the text form "Typedefs".
//
// Getters by name read the stored field at each call, like the view's own: booleans, numbers
// and texts as values, a list field as the view's own member cursor re-pointed at the stored
// list, an embedded record as the view's own member view re-pointed at it, and a record or list
// in a dynamic value as a record or cursor object. The members "_" + field answer the same
// objects (the walk that reaches a member runs the view's getters, so every member of the view
// is re-pointed at its stored list or record). Setters, list creators and allocateNew pass to the
// reader, which refuses them with its message (a thrown text).
//
// Each record class also carries its two creations (from an argument list whose first element
// is the reader, and empty: a record object without a reader, on which every accessor throws a
// text), its statics by name (the field descriptors in field order, the type constant
// "MBS_" + name, "initializeType" and "new_" + class + "_list") and its list of instance member
// names. The schema's statics are bound when the program is built: assigning one by name is
// refused with a thrown text. The root "mbs.core.MbsObject" answers "data" and "getMbs" (the
// reader), "address", "getAddress", "setAddress" and "getMbsType".
#include <memory>
#include <string>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "mbs/core/MbsObject.h"
#include "mbs/io/MbsList.h"

namespace virelon::io::mbs {

class RecordObject final : public core::Object {
 public:
  // `keep` holds whatever the view's reader needs to stay alive (may be null when the caller
  // keeps the reader itself for as long as the object is used).
  explicit RecordObject(std::shared_ptr<::mbs::MbsObject> view, std::shared_ptr<const void> keep = nullptr)
      : view_(std::move(view)), keep_(std::move(keep)) {}
  // A record object of the class `record` without a reader (the empty creation).
  explicit RecordObject(const core::ClassInfo* record) : record_(record) {}

  const core::ClassInfo& classInfo() const override;
  std::string toString() const override;

  bool hasView() const { return view_ != nullptr; }
  // Throws core::ScriptError when the object has no reader.
  ::mbs::MbsObject& view() const;
  const std::shared_ptr<::mbs::MbsObject>& viewPtr() const { return view_; }
  const std::shared_ptr<const void>& keep() const { return keep_; }

 private:
  std::shared_ptr<::mbs::MbsObject> view_;
  std::shared_ptr<const void> keep_;
  const core::ClassInfo* record_ = nullptr;
};

// A data-file reader as a value ("mbs.io.MbsReader"): what a record's "data" and "getMbs"
// answer and what its creation from an argument list takes first.
class ReaderObject final : public core::Object {
 public:
  ReaderObject(::mbs::MbsIO& io, std::shared_ptr<const void> keep) : io_(&io), keep_(std::move(keep)) {}
  const core::ClassInfo& classInfo() const override;
  std::string toString() const override { return "MbsReader"; }
  ::mbs::MbsIO& io() const { return *io_; }
  const std::shared_ptr<const void>& keep() const { return keep_; }

 private:
  ::mbs::MbsIO* io_;
  std::shared_ptr<const void> keep_;
};

// A list cursor as a value ("mbs.io.MbsList", "mbs.io.MbsIntList", ...): its length and address,
// and the read of the next element that its kind offers (getNextObject, readInt, readFloat,
// readBool, readString, readObject). `owner` keeps alive the object the cursor belongs to.
class ListCursorObject final : public core::Object {
 public:
  ListCursorObject(::mbs::MbsListBase& cursor, std::shared_ptr<const void> owner, std::shared_ptr<const void> keep)
      : cursor_(&cursor), owner_(std::move(owner)), keep_(std::move(keep)) {}
  const core::ClassInfo& classInfo() const override;
  std::string toString() const override;
  ::mbs::MbsListBase& cursor() const { return *cursor_; }
  const std::shared_ptr<const void>& keep() const { return keep_; }

 private:
  ::mbs::MbsListBase* cursor_;
  std::shared_ptr<const void> owner_;
  std::shared_ptr<const void> keep_;
};

// The class of a record type of the schema (null for any other type).
const core::ClassInfo* recordClassOf(const ::mbs::MbsType& type);

// Registers the 46 record classes, their root and Typedefs.
void registerRecordClasses(core::ClassRegistry& registry);

}  // namespace virelon::io::mbs
