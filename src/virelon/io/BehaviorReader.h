#pragma once
// Reads behaviour definitions from the behaviour file: one MbsSnippetDef record per behaviour
// or event script, with its attribute definitions. The result is plain data, which the
// behaviour layer turns into its behaviour templates; no script class is looked up here.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "virelon/io/BorrowedTexts.h"

namespace virelon::io {

namespace mbs {
class MbsAttributeDef;
class MbsSnippetDef;
}  // namespace mbs

// Definitions are kept for the run once a scene asks for them. Their texts are the record's own,
// in the image of the reader they were read with: a definition is valid while that reader holds
// its image (the registry keeps both for the run).
struct AttributeDefinition {
  int32_t ID = 0;
  bool hidden = false;  // not copied into the script object
  BorrowedTexts<3> texts;
  core::Value value;  // the default value, taken by the type keyword

  std::string_view fieldName() const { return texts[0]; }  // the script field that receives the value
  std::string_view fullName() const { return texts[1]; }   // the readable name
  std::string_view type() const { return texts[2]; }       // the type keyword
};

struct BehaviorDefinition {
  int32_t ID = 0;
  bool enabled = true;
  bool drawable = true;
  bool isEvent = false;
  BorrowedTexts<3> texts;
  // In stored order, one per id (a later definition of an id replaces the earlier one in place).
  std::vector<AttributeDefinition> attributes;

  // The attribute definition of the id, or null.
  const AttributeDefinition* attribute(int32_t id) const;

  std::string_view name() const { return texts[0]; }
  std::string_view classname() const { return texts[1]; }  // the script class's registry name
  std::string_view type() const { return texts[2]; }  // "actor" for an actor behaviour, anything else a scene behaviour
};

class BehaviorReader {
 public:
  // Every attribute of an attached event is hidden, whatever its stored flag says. A name, class
  // name or type keyword longer than BorrowedTexts' kLongest throws std::length_error.
  static BehaviorDefinition readBehavior(mbs::MbsSnippetDef& record);
  static AttributeDefinition readAttribute(mbs::MbsAttributeDef& record, bool forceHidden);
};

}  // namespace virelon::io
