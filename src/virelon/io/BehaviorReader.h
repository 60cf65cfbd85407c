#pragma once
// Reads behaviour definitions from the behaviour file: one MbsSnippetDef record per behaviour
// or event script, with its attribute definitions. The result is plain data, which the
// behaviour layer turns into its behaviour templates; no script class is looked up here.
#include <cstdint>
#include <string>

#include "core/Value.h"
#include "virelon/io/KeyedTable.h"

namespace virelon::io {

namespace mbs {
class MbsAttributeDef;
class MbsSnippetDef;
}  // namespace mbs

struct AttributeDefinition {
  int32_t ID = 0;
  std::string fieldName;  // the script field that receives the value
  std::string fullName;   // the readable name
  std::string type;       // the type keyword
  core::Value value;      // the default value, taken by the type keyword
  bool hidden = false;    // not copied into the script object
};

struct BehaviorDefinition {
  int32_t ID = 0;
  std::string name;
  std::string classname;  // the script class's registry name
  bool enabled = true;
  bool drawable = true;
  std::string type;  // "actor" for an actor behaviour, anything else a scene behaviour
  bool isEvent = false;
  // By attribute id text, in stored order (a later id replaces an earlier one in place).
  KeyedTable<AttributeDefinition> attributes;
};

class BehaviorReader {
 public:
  // Every attribute of an attached event is hidden, whatever its stored flag says.
  static BehaviorDefinition readBehavior(mbs::MbsSnippetDef& record);
  static AttributeDefinition readAttribute(mbs::MbsAttributeDef& record, bool forceHidden);
};

}  // namespace virelon::io
