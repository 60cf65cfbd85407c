#pragma once
// A store codec writing a store's fields as one JSON object. It serves the joystick settings
// until the save serialization of the scripting interface is installed as the store's codec.
#include "platform/store/SharedObject.h"

namespace virelon {

class JsonStoreCodec : public platform::StoreCodec {
 public:
  std::string encode(const core::Map& data) const override;
  std::optional<core::MapRef> decode(std::string_view text) const override;
};

}  // namespace virelon
