#pragma once

// Lets GoogleTest print a core::Value in failure messages ("Int 3", "List [1,a]").

#include <ostream>

#include "core/Value.h"

namespace core {

inline void PrintTo(const Value& v, std::ostream* os) { *os << v.kindName() << ' ' << v.toString(); }

}  // namespace core
