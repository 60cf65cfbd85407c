#pragma once
// A keyboard, mouse or touch event as listeners of the engine receive it: a copy of the event's
// fields in an object scripts can read by name ("type", "keyCode", "stageX", ...).
#include <cstdint>
#include <string>

#include "core/ClassInfo.h"
#include "core/Object.h"

namespace platform {
class KeyboardEvent;
class TouchEvent;
}  // namespace platform

namespace virelon {

class InputEvent : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  std::string type;
  int32_t keyCode = 0;
  int32_t charCode = 0;
  double stageX = 0;
  double stageY = 0;
  int32_t touchPointID = 0;

  static core::Value of(const platform::KeyboardEvent& event);
  static core::Value of(const platform::TouchEvent& event);
};

}  // namespace virelon
