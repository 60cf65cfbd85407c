#pragma once
// A listener for a platform service's events (advertising, game centre, on-screen keyboard). No
// service of this platform raises such events; the record is kept for scripts that register one.
#include <cstdint>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "core/Value.h"

namespace virelon::behavior {

class NativeListener : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  static constexpr int32_t TYPE_ADS = 1, TYPE_GAMECENTER = 3, TYPE_KEYBOARD = 4;
  NativeListener(int32_t type, int32_t code, core::Value fn) : metaType(type), eventCode(code), function(std::move(fn)) {}
  int32_t metaType;
  int32_t eventCode;
  core::Value function;
};

}  // namespace virelon::behavior
