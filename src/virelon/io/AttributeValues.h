#pragma once
// Reads the behaviours attached to an actor type, a scene or a placed actor, with their
// attribute values, and stored values in general (lists and text-keyed maps) into plain Values.
//
// How a stored value becomes a Value depends on its type keyword:
//   "list"  a list of dynamic values becomes a list of its elements, in stored order, converted
//           one level only (an element that is itself a list or record stays a view); any other
//           stored value gives null;
//   "map"   a list of map elements becomes a map from each key to its value (see readMap); any
//           other stored value gives null;
//   other   the value as stored: booleans, integers, floats and texts as Values, a list or
//           record as a view in an MbsRecordObject (conversion by keyword comes later).
// Views in the results are each their own object, never a cursor's shared element.
//
// A malformed value (a corrupt type code or list inside it, a map nested in itself, maps nested
// deeper than kMaxMapDepth, more than kMaxMapEntries entries in one value, a record list of
// another kind where map elements belong) reads as null with one trace line; the rest of the
// data reads on. Errors in the record lists themselves (a corrupt snippet or property list)
// are the file's and propagate as mbs::MbsError.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "mbs/io/MbsDynamic.h"
#include "mbs/io/MbsList.h"

namespace virelon::io {

namespace mbs {
class MbsAttribute;
class MbsAttributeDef;
class MbsSnippet;
}  // namespace mbs

// One value a behaviour placement gives: the attribute's id and its value.
struct PlacedValue {
  core::Value value;
  int32_t attributeID = 0;
};
// A placement's values in stored order, one per attribute id (a later value of an id replaces
// the earlier one in place).
using PlacedValues = std::vector<PlacedValue>;

// One behaviour placed on an owner: the behaviour's id and the values its placement gives (none
// when the placement gives none). Actor types keep theirs for the run, so the values are a plain
// list without spare room, and the placement holds no key beside its id.
struct BehaviorInstanceData {
  PlacedValues values;
  int32_t behaviorID = 0;
  bool enabled = true;
};
// An owner's placements in stored order, one per behaviour id.
using BehaviorPlacements = std::vector<BehaviorInstanceData>;

// The placement of a behaviour id, or null; the value a placement gives an attribute id, or null.
const BehaviorInstanceData* findPlacement(const BehaviorPlacements& placements, int32_t behaviorID);
const core::Value* findValue(const PlacedValues& values, int32_t attributeID);
// The values as a map by attribute id text, in their order (for showing them whole).
core::MapRef valuesMap(const PlacedValues& values);

class AttributeValues {
 public:
  static constexpr int kMaxMapDepth = 32;
  static constexpr int64_t kMaxMapEntries = 1 << 16;

  // Every enabled placement, in stored order (a later placement of the same behaviour id
  // replaces the earlier one in place). Disabled placements are left out. An owner with
  // an attached event script (`eventID` 0 or more) gets that event's placement too, without
  // values, set last. The table holds no spare room: actor types keep theirs for the whole run.
  static BehaviorPlacements readBehaviors(::mbs::MbsListOf<mbs::MbsSnippet>& snippets, int32_t eventID = -1);
  // Each attribute value with its attribute id, without spare room.
  static PlacedValues readBehaviorProperties(::mbs::MbsListOf<mbs::MbsAttribute>& properties);

  // The value of a placement's attribute, or the default of an attribute definition, taken by
  // the type keyword `type`.
  static core::Value readAttribute(std::string_view type, mbs::MbsAttribute& record);
  static core::Value readAttributeDef(std::string_view type, mbs::MbsAttributeDef& record);
  // A stored value taken by a type keyword.
  static core::Value fromStored(std::string_view type, const ::mbs::MbsDynamic& value);

  // A list of the list's elements, decoded and converted one level; null for no list.
  static core::Value readList(::mbs::MbsDynamicList* list);
  // A map from each element's key to its value, in stored order (a later key replaces an
  // earlier one in place): a list of dynamic values becomes a list (one level), a list of map
  // elements a nested map, anything else stays as decoded. Null for no list. The cursor is
  // read from its first element.
  static core::Value readMap(::mbs::MbsList* list);

  // A decoded value as a Value without conversion: lists and records as MbsRecordObject views.
  static core::Value plainValue(const ::mbs::MbsDynamic& value);
};

}  // namespace virelon::io
