#pragma once
// The record classes of the game's data files as classes of the program's registry: each is
// found under its dotted name ("virelon.io.mbs.scene.layers.MbsLayer"), derives from its parent
// record's class (the roots from "mbs.core.MbsObject"), and answers its accessors by name on a
// record object that wraps a view. A record object's text form is its short class name
// ("MbsLayer"). "virelon.io.mbs.Typedefs" is registered too, with the text form "Typedefs".
//
// Getters by name read the stored field at each call, like the view's own: booleans, numbers
// and texts as values, an embedded record or a record in a dynamic value as a record object, a
// list as null (lists are walked through the view's own cursors). Setters, list creators and
// allocateNew pass to the reader, which refuses them with its message (a thrown text).
#include <memory>
#include <string>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "mbs/core/MbsObject.h"

namespace virelon::io::mbs {

class RecordObject final : public core::Object {
 public:
  // `keep` holds whatever the view's reader needs to stay alive (may be null when the caller
  // keeps the reader itself for as long as the object is used).
  explicit RecordObject(std::shared_ptr<::mbs::MbsObject> view, std::shared_ptr<const void> keep = nullptr)
      : view_(std::move(view)), keep_(std::move(keep)) {}

  const core::ClassInfo& classInfo() const override;
  std::string toString() const override;

  ::mbs::MbsObject& view() const { return *view_; }
  const std::shared_ptr<const void>& keep() const { return keep_; }

 private:
  std::shared_ptr<::mbs::MbsObject> view_;
  std::shared_ptr<const void> keep_;
};

// The class of a record type of the schema (null for any other type).
const core::ClassInfo* recordClassOf(const ::mbs::MbsType& type);

// Registers the 46 record classes, their root and Typedefs.
void registerRecordClasses(core::ClassRegistry& registry);

}  // namespace virelon::io::mbs
