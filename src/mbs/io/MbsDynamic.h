#pragma once
// A decoded dynamic value: nothing (a null list), a boolean, an integer, a float (read as
// single precision, used as double), a string, or an object: a list cursor or a record view.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

namespace mbs {

class MbsObject;
class MbsType;

using MbsDynamic = std::variant<std::monostate, bool, int32_t, double, std::string, std::shared_ptr<MbsObject>>;

// One record object per record type (by identity), re-pointed by every pooled read of its type.
using MbsObjectPool = std::unordered_map<const MbsType*, std::shared_ptr<MbsObject>>;

// The object a dynamic value holds, as T (a cursor or record class), or null when it holds
// something else.
template <class T>
std::shared_ptr<T> dynamicAs(const MbsDynamic& value) {
  if (const auto* object = std::get_if<std::shared_ptr<MbsObject>>(&value)) {
    return std::dynamic_pointer_cast<T>(*object);
  }
  return nullptr;
}

}  // namespace mbs
