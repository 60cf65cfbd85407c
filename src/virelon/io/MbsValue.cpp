/*
 * Converts a decoded data value into a core Value by recursion. toValue starts a fresh Budget,
 * convert handles one value, and listValue handles a list, calling convert again for the elements
 * of a dynamic list. The Budget is passed by reference, so nested and sibling values draw on one
 * count. Records are not opened but wrapped as views, so the recursion runs through dynamic lists
 * alone.
 */
#include "virelon/io/MbsValue.h"

#include "core/Trace.h"
#include "mbs/core/MbsType.h"
#include "mbs/io/MbsList.h"

namespace virelon::io {
namespace {

// One conversion's bounds: nesting depth, and a total count of values, because a file can make
// a list hold itself many times over and so describe exponentially many values in a few bytes.
struct Budget {
  int64_t valuesLeft = kMaxConvertedValues;
  bool traced = false;

  // Takes the whole count or nothing. With 10 left, a list of 12 is refused and the 10 remain, so
  // a later list of 4 still fits. Depth 64 passes and 65 does not.
  bool take(int depth, int64_t count = 1) {
    if (depth <= kMaxValueDepth && valuesLeft >= count) {
      valuesLeft -= count;
      return true;
    }
    if (!traced) {
      traced = true;
      core::trace(depth > kMaxValueDepth
                      ? "Data value nested deeper than " + std::to_string(kMaxValueDepth) + " levels; read as null"
                      : "Data value holds more than " + std::to_string(kMaxConvertedValues) + " values; the rest read as null");
    }
    return false;
  }
};

// Declared ahead because listValue and convert call each other.
core::Value convert(const ::mbs::MbsDynamic& value, int depth, Budget& budget);

// A view of its own on the record `view` shows, so the value never moves with a shared or pooled view.
core::Value recordValue(const ::mbs::MbsObject& view, int32_t address) {
  auto record = view.getMbsType().createInstance(view.getMbs());
  record->setAddress(address);
  return core::Value(std::make_shared<MbsRecordObject>(std::move(record)));
}

// Expects the cursor to stand on its first element; each `read` must take exactly one element and
// move on.
template <class Cursor, class Read>
core::List readAll(Cursor& cursor, Read read) {
  core::List items;
  items.reserve(static_cast<size_t>(cursor.length()));
  for (int32_t i = 0; i < cursor.length(); ++i) items.push_back(read(cursor));
  return items;
}

core::Value listValue(::mbs::MbsListBase& cursor, int depth, Budget& budget) {
  cursor.setAddress(cursor.getAddress());  // from the first element, whatever was read before
  // Charged before readAll reserves room, so an oversized length is refused before it costs
  // memory. Elements of a dynamic list are charged again in convert: three integers there cost 1 +
  // 3 + 3 = 7, in an MbsIntList 1 + 3 = 4.
  if (!budget.take(depth, cursor.length())) return {};
  core::List items;
  if (auto* dynamic = dynamic_cast<::mbs::MbsDynamicList*>(&cursor)) {
    items = readAll(*dynamic, [&](auto& c) { return convert(c.readObject(), depth + 1, budget); });
  } else if (auto* ints = dynamic_cast<::mbs::MbsIntList*>(&cursor)) {
    items = readAll(*ints, [](auto& c) { return core::Value(c.readInt()); });
  } else if (auto* floats = dynamic_cast<::mbs::MbsFloatList*>(&cursor)) {
    items = readAll(*floats, [](auto& c) { return core::Value(c.readFloat()); });
  } else if (auto* bools = dynamic_cast<::mbs::MbsBoolList*>(&cursor)) {
    items = readAll(*bools, [](auto& c) { return core::Value(c.readBool()); });
  } else if (auto* strings = dynamic_cast<::mbs::MbsStringList*>(&cursor)) {
    items = readAll(*strings, [](auto& c) { return core::Value(c.readString()); });
  } else if (auto* records = dynamic_cast<::mbs::MbsList*>(&cursor)) {
    items = readAll(*records, [](auto& c) {
      const ::mbs::MbsObject& element = c.getNextObject();
      return recordValue(element, element.getAddress());
    });
  }
  // A cursor of none of the kinds above gives an empty list, not null.
  return core::Value::list(std::move(items));
}

core::Value convert(const ::mbs::MbsDynamic& value, int depth, Budget& budget) {
  if (!budget.take(depth)) return {};
  return std::visit(
      [&](const auto& v) -> core::Value {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<V, std::shared_ptr<::mbs::MbsObject>>) {
          if (!v) return {};
          // Tested before the record case because a list cursor is an MbsObject too. It keeps this
          // depth; its elements get one more.
          if (auto* cursor = dynamic_cast<::mbs::MbsListBase*>(v.get())) return listValue(*cursor, depth, budget);
          return recordValue(*v, v->getAddress());
        } else {
          return core::Value(v);
        }
      },
      value);
}

}  // namespace

std::string MbsRecordObject::toString() const {
  if (dynamic_cast<const ::mbs::MbsListBase*>(record_.get())) return "MbsList";
  // Looking up the type may fail on a corrupt image; the fixed name keeps that error from whoever
  // only wants a text.
  try {
    return std::string(record_->getMbsType().getName());
  } catch (const ::mbs::MbsError&) {
    return "MbsObject";
  }
}

core::Value toValue(const ::mbs::MbsDynamic& value) {
  Budget budget;
  return convert(value, 0, budget);
}

}  // namespace virelon::io
