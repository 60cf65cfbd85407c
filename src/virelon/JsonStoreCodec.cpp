/*
 * Turns a store's fields into JSON text and back; text that fails to parse, or whose root is not
 * an object, decodes to nullopt instead of throwing.
 */
#include "virelon/JsonStoreCodec.h"

#include "core/Json.h"

namespace virelon {

std::string JsonStoreCodec::encode(const core::Map& data) const {
  auto copy = core::makeMap();
  for (const auto& entry : data) copy->set(entry.key, entry.value);
  return core::toJson(core::Value(copy));
}

std::optional<core::MapRef> JsonStoreCodec::decode(std::string_view text) const {
  try {
    core::Value v = core::parseJson(text);
    if (!v.isMap()) return std::nullopt;
    return v.asMap();
  } catch (const core::JsonError&) {
    return std::nullopt;
  }
}

}  // namespace virelon
