#pragma once
// What the input parts hand their events to: the running engine's listener lists for keys,
// gamepads, swipes and touches (made new for every scene), and the display root that swipes are
// followed on with the application's clock. The engine derives from it and sets `current`
// while it runs, so the input reads them without reaching up into the engine.
#include <cstdint>

#include "core/Value.h"

namespace platform {
class DisplayObjectContainer;
}

namespace virelon {

class InputTargets {
 public:
  static inline InputTargets* current = nullptr;

  // Control name -> list of (pressed, released) listeners; called only once the engine has
  // polled the keys in the current step (keyPollOccurred).
  core::MapRef whenKeyPressedListeners;
  bool keyPollOccurred = false;
  core::ListRef whenAnyKeyPressedListeners, whenAnyKeyReleasedListeners;
  core::ListRef whenAnyGamepadPressedListeners, whenAnyGamepadReleasedListeners;
  core::ListRef whenSwipedListeners, whenMTStartListeners, whenMTDragListeners, whenMTEndListeners;

  // The display object swipes are followed on (null: none), and the application's clock in
  // milliseconds.
  virtual platform::DisplayObjectContainer* swipeRoot() const = 0;
  virtual int64_t clockMillis() const = 0;

 protected:
  InputTargets() = default;
  ~InputTargets() = default;
  InputTargets(const InputTargets&) = delete;
  InputTargets& operator=(const InputTargets&) = delete;
};

}  // namespace virelon
