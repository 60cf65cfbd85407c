#pragma once
// The save text: the compact, tagged text a save store's file holds, written and read value by
// value. It is a fixed interchange format (files written elsewhere must read here and ours there):
//
//   null "n"   true "t"   false "f"
//   Int: "z" for 0, else "i" + decimal ("i42", "i-3")
//   Float: "d" + the number printed as "%.15g" in the C locale ("d2.5", "d1e+20"); NaN "k",
//          -infinity "m", +infinity "p"; a whole number from -1 to 255 is written as an Int
//   text: "y" + length of the encoded text + ":" + encoded text; a text met before in the same
//         save text (as a value, field name or map key) is "R" + its number (from 0, in order of
//         first appearance) instead
//   list: "a" elements "h"; a run of k >= 2 nulls is "u" + k
//   map: "b" (key, value)... "h"      the store's object of fields: "o" (name, value)... "g"
//
// Encoded text: the UTF-8 bytes, with every byte outside 33..126, and each of "#$%&+,/:;<=>?@[\]^`{|}~
// written as "%" + two upper-case hex digits. Decoding also turns "+" into a blank and copies a "%"
// that has fewer than two characters after it (or no hex digits after it).
//
// The file comes from outside, so the reader is bounded: input size, nesting depth, the number of
// elements (a "u" run counts its nulls) and the bytes of text it may produce (an "R" copies its text)
// all have limits, and any fault is a SaveTextError rather than a crash or a huge allocation. Lists,
// maps and nested objects all read back as Values of kind List and Map. The writer keeps the same
// account of size, elements and text as it writes, so it never hands out a text the reader refuses.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Value.h"
#include "platform/store/SharedObject.h"

namespace virelon::utils {

// A value that cannot be written ("Cannot serialize function", "Cannot serialize " + what it is),
// or a text that cannot be read ("Invalid save text at " + position + ": " + reason).
class SaveTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text over one of the reader's bounds on size, elements or text bytes. Reading such a text
// raises it, and so does writing values whose text would be one, with the very message reading
// that text would give.
class SaveTextTooLarge : public SaveTextError {
 public:
  using SaveTextError::SaveTextError;
};

class SaveText {
 public:
  static constexpr size_t kMaxInputBytes = size_t{8} << 20;   // a longer text is refused unread
  static constexpr int kMaxDepth = 256;                        // nested lists, maps and objects
  static constexpr size_t kMaxElements = size_t{1} << 20;     // list elements and entries in all
  static constexpr size_t kMaxTextBytes = size_t{32} << 20;   // decoded text bytes in all

  // The save text of one value. Throws SaveTextError for a function, an engine object, or lists
  // and maps nested deeper than kMaxDepth (which a list holding itself always is), and
  // SaveTextTooLarge when the text would be over a bound of the reader.
  static std::string write(const core::Value& value);
  // The save text of an object with these fields ("o" ... "g"), in the map's order; throws as write.
  static std::string writeObject(const core::Map& fields);

  // The value a whole save text holds; throws SaveTextError when the text is not exactly one value.
  static core::Value read(std::string_view text);
  // The fields of a save text that is exactly one object ("o" ... "g").
  static core::MapRef readObject(std::string_view text);

  static std::string encodeText(std::string_view text);
  static std::string decodeText(std::string_view encoded);
};

// The store codec of saved games and settings: a store's fields as one save-text object. Fields
// whose text would be over a bound of the reader raise platform::StoreTextRefused.
class SaveTextCodec final : public platform::StoreCodec {
 public:
  std::string encode(const core::Map& data) const override;
  std::optional<core::MapRef> decode(std::string_view text) const override;
};

}  // namespace virelon::utils
