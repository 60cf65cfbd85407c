/*
 * Turns stored dynamic values into core Values and builds the behaviour tables of their owners
 * from them. Control runs from readBehaviors through readBehaviorProperties and readAttribute to
 * fromStored, which picks the list, map or plain conversion by the type keyword. An MbsError met
 * while converting is caught close to its source, so it costs one list element, one map entry or
 * one attribute. The list cursors are stateful: a read moves them on, so lists are set back to
 * their start before conversion.
 */
#include "virelon/io/AttributeValues.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "mbs/MbsError.h"
#include "virelon/io/IdLists.h"
#include "virelon/io/MbsValue.h"
#include "virelon/io/mbs/snippet/MbsAttribute.h"
#include "virelon/io/mbs/snippet/MbsAttributeDef.h"
#include "virelon/io/mbs/snippet/MbsMapElement.h"
#include "virelon/io/mbs/snippet/MbsSnippet.h"

namespace virelon::io {
namespace {

// One map conversion: the lists on the way down (a list met again is a map nested in itself)
// and a count of entries left, because shared lists can describe exponentially many entries in
// a few bytes.
struct MapWalk {
  // Addresses of the maps now open, outermost first, so its size is also the depth. An address is
  // popped once its map is complete, so two sibling entries may hold the same list without
  // counting as a cycle.
  std::vector<int32_t> path;
  // One count for the outermost map and the maps inside it, not one per map.
  int64_t entriesLeft = AttributeValues::kMaxMapEntries;
  bool overBudgetTraced = false;
};

core::Value listOneLevel(::mbs::MbsDynamicList& list) {
  list.setAddress(list.getAddress());  // from the first element, whatever was read before
  core::List items;
  items.reserve(static_cast<size_t>(list.length()));
  for (int32_t i = 0; i < list.length(); ++i) {
    try {
      items.push_back(AttributeValues::plainValue(list.readObject()));
    } catch (const ::mbs::MbsError& e) {
      core::trace(std::string("List element read as null: ") + e.what());
      // The null holds the place, so the elements after it keep their index in the result.
      items.emplace_back();
    }
  }
  return core::Value::list(std::move(items));
}

core::Value mapOf(::mbs::MbsList& list, MapWalk& walk) {
  // The outermost map arrives with an empty path, so 32 levels convert and a map on level 33 finds
  // 32 addresses here and becomes null.
  if (static_cast<int>(walk.path.size()) >= AttributeValues::kMaxMapDepth) {
    core::trace("Map nested deeper than " + std::to_string(AttributeValues::kMaxMapDepth) + " levels read as null");
    return {};
  }
  for (int32_t seen : walk.path) {
    if (seen == list.getAddress()) {
      core::trace("Map nested in itself read as null (list at " + std::to_string(seen) + ")");
      return {};
    }
  }
  // The cursor's shared element is cast once, before the loop. getNextObject moves that same
  // object from record to record, so `element` shows the current entry after each call.
  auto* element = dynamic_cast<mbs::MbsMapElement*>(list.sharedObject().get());
  if (element == nullptr) {
    core::trace("Map read as null: its list does not hold map elements");
    return {};
  }
  list.setAddress(list.getAddress());
  walk.path.push_back(list.getAddress());
  core::MapRef map = core::makeMap();
  // The stored length may be corrupt: a negative one reserves nothing, and a huge one no more than
  // the entry limit.
  map->reserve(size_t(std::clamp<int64_t>(list.length(), 0, AttributeValues::kMaxMapEntries)));
  for (int32_t i = 0; i < list.length(); ++i) {
    list.getNextObject();
    // The count is tested before it drops, so entry 65536 still sees 1 and passes, and the next
    // sees 0 and stops. The break leaves this level alone; an enclosing map keeps what was read
    // and stops at its own next entry, with the flag holding the trace to one line. Elements of
    // plain lists are not counted.
    if (walk.entriesLeft-- <= 0) {
      if (!walk.overBudgetTraced) {
        walk.overBudgetTraced = true;
        core::trace("Map holds more than " + std::to_string(AttributeValues::kMaxMapEntries) +
                    " entries; the rest are left out");
      }
      break;
    }
    try {
      std::string key(element->getKey());
      ::mbs::MbsDynamic stored = element->getValue();
      core::Value value;
      // A nested record list goes back through mapOf with the same walk, so depth and entry count
      // carry over. If it does not hold map elements, the key is kept with a null value.
      if (auto values = ::mbs::dynamicAs<::mbs::MbsDynamicList>(stored)) {
        value = listOneLevel(*values);
      } else if (auto nested = ::mbs::dynamicAs<::mbs::MbsList>(stored)) {
        value = mapOf(*nested, walk);
      } else {
        value = AttributeValues::plainValue(stored);
      }
      map->set(key, std::move(value));
    } catch (const ::mbs::MbsError& e) {
      // Unlike a list element, a failed entry leaves no null behind, since the key itself may be
      // what could not be read.
      core::trace(std::string("Map entry left out: ") + e.what());
    }
  }
  walk.path.pop_back();
  return core::Value(map);
}

}  // namespace

core::Value AttributeValues::plainValue(const ::mbs::MbsDynamic& value) {
  return std::visit(
      [](const auto& v) -> core::Value {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<V, std::shared_ptr<::mbs::MbsObject>>) {
          if (!v) return {};
          // The wrapper is new but shares ownership of the record view; the record is not copied.
          return core::Value(std::make_shared<MbsRecordObject>(v));
        } else {
          return core::Value(v);
        }
      },
      value);
}

core::Value AttributeValues::readList(::mbs::MbsDynamicList* list) {
  if (list == nullptr) return {};
  return listOneLevel(*list);
}

core::Value AttributeValues::readMap(::mbs::MbsList* list) {
  if (list == nullptr) return {};
  // A fresh walk per call makes the depth and entry limits apply to one stored value, not to the
  // whole file.
  MapWalk walk;
  return mapOf(*list, walk);
}

core::Value AttributeValues::fromStored(std::string_view type, const ::mbs::MbsDynamic& value) {
  if (type == "list") {
    auto list = ::mbs::dynamicAs<::mbs::MbsDynamicList>(value);
    return list ? readList(list.get()) : core::Value();
  }
  if (type == "map") {
    auto list = ::mbs::dynamicAs<::mbs::MbsList>(value);
    return list ? readMap(list.get()) : core::Value();
  }
  return plainValue(value);
}

namespace {

// The getter is passed in as `read` so that it runs inside the try: decoding the stored value can
// fail as well as converting it.
template <class Record, class Read>
core::Value storedValue(std::string_view type, Record& record, Read read) {
  try {
    return AttributeValues::fromStored(type, read(record));
  } catch (const ::mbs::MbsError& e) {
    core::trace("Attribute " + core::formatInt(record.getId()) + " read as null: " + e.what());
    return {};
  }
}

}  // namespace

const BehaviorInstanceData* findPlacement(const BehaviorPlacements& placements, int32_t behaviorID) {
  return findById<&BehaviorInstanceData::behaviorID>(placements, behaviorID);
}

// The result points into `values`, so it is valid only until that vector is changed or destroyed.
const core::Value* findValue(const PlacedValues& values, int32_t attributeID) {
  const PlacedValue* placed = findById<&PlacedValue::attributeID>(values, attributeID);
  return placed != nullptr ? &placed->value : nullptr;
}

core::Value AttributeValues::readAttribute(std::string_view type, mbs::MbsAttribute& record) {
  return storedValue(type, record, [](mbs::MbsAttribute& r) { return r.getValue(); });
}

core::Value AttributeValues::readAttributeDef(std::string_view type, mbs::MbsAttributeDef& record) {
  return storedValue(type, record, [](mbs::MbsAttributeDef& r) { return r.getDefaultValue(); });
}

core::MapRef valuesMap(const PlacedValues& values) {
  core::MapRef map = core::makeMap();
  map->reserve(values.size());
  for (const PlacedValue& placed : values) map->set(core::formatInt(placed.attributeID), placed.value);
  return map;
}

PlacedValues AttributeValues::readBehaviorProperties(::mbs::MbsListOf<mbs::MbsAttribute>& properties) {
  PlacedValues values;
  values.reserve(size_t(std::max(properties.length(), 0)));
  for (int32_t i = 0; i < properties.length(); ++i) {
    mbs::MbsAttribute& attribute = properties.getNextObject();
    const std::string type(attribute.getType());
    // Ids 5, 7, 5 give two entries: the second 5 overwrites the first at the front, and 7 stays
    // behind it.
    setById<&PlacedValue::attributeID>(values, PlacedValue{readAttribute(type, attribute), attribute.getId()});
  }
  dropSpareRoom(values);
  return values;
}

BehaviorPlacements AttributeValues::readBehaviors(::mbs::MbsListOf<mbs::MbsSnippet>& snippets, int32_t eventID) {
  BehaviorPlacements behaviors;
  behaviors.reserve(size_t(std::max(snippets.length(), 0)) + (eventID >= 0 ? 1 : 0));
  for (int32_t i = 0; i < snippets.length(); ++i) {
    mbs::MbsSnippet& snippet = snippets.getNextObject();
    // Skipped before setById, so a disabled placement does not replace an earlier enabled one with
    // the same id.
    if (!snippet.getEnabled()) continue;
    const int32_t id = snippet.getId();
    auto& properties = snippet.getProperties();
    PlacedValues values = properties.length() > 0 ? readBehaviorProperties(properties) : PlacedValues();
    setById<&BehaviorInstanceData::behaviorID>(behaviors, BehaviorInstanceData{std::move(values), id, true});
  }
  // If a snippet already placed this id, its entry is replaced where it stands and its values are
  // dropped.
  if (eventID >= 0) setById<&BehaviorInstanceData::behaviorID>(behaviors, BehaviorInstanceData{{}, eventID, true});
  dropSpareRoom(behaviors);
  return behaviors;
}

}  // namespace virelon::io
