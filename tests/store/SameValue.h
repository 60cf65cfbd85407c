#pragma once
// Structural equality of Values for save tests: same kinds (an Int is not a Float), floats by
// value with NaN equal to NaN, texts by bytes, lists and maps element by element in order.
#include <cmath>

#include "core/Value.h"

namespace storetest {

inline bool sameValue(const core::Value& a, const core::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case core::Value::Kind::Null: return true;
    case core::Value::Kind::Bool: return a.asBool() == b.asBool();
    case core::Value::Kind::Int: return a.asInt() == b.asInt();
    case core::Value::Kind::Float:
      return (std::isnan(a.asFloat()) && std::isnan(b.asFloat())) || a.asFloat() == b.asFloat();
    case core::Value::Kind::String: return a.asString() == b.asString();
    case core::Value::Kind::List: {
      const core::List& x = *a.asList();
      const core::List& y = *b.asList();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!sameValue(x[i], y[i])) return false;
      }
      return true;
    }
    case core::Value::Kind::Map: {
      const core::Map& x = *a.asMap();
      const core::Map& y = *b.asMap();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (x.entryAt(i).key != y.entryAt(i).key || !sameValue(x.entryAt(i).value, y.entryAt(i).value)) return false;
      }
      return true;
    }
    default: return a == b;
  }
}

}  // namespace storetest
