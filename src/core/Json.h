#pragma once
// JSON text to and from Values. Objects become insertion-ordered maps (a file's field order is
// kept), arrays lists; a number without fraction or exponent that fits 32 bits is an Int, any
// other number a Float.
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace core {

// A text that is not JSON. Messages: "Invalid char <code> at position <index>" (code 0 past the
// end), "Invalid number at position <index>: <text>", "Unclosed string", "Nesting too deep at
// position <index>".
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws JsonError. Nesting deeper than 512 arrays or objects is refused.
Value parseJson(std::string_view text);

// Compact JSON. Floats keep a decimal point or exponent; NaN and the infinities, which JSON
// lacks, are written as null; objects and functions as null; a list or map met again inside
// itself as null.
std::string toJson(const Value& value);

}  // namespace core
