#pragma once

#include <cstdint>

namespace platform {

class Stage;

enum class MouseButton { Left, Middle, Right };

// Modifier keys held while an input event happened.
struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// Turns input into stage events, the same way for every back end: keys go to the stage as
// "keyDown"/"keyUp" (bubbling; an auto-repeated key is another "keyDown" with `repeat` set),
// the pointer position is kept on the stage in stage pixels, buttons give "mouseDown"/"mouseUp",
// "rightMouseDown"/"rightMouseUp" and "middleMouseDown"/"middleMouseUp" at the pointer, the
// wheel "mouseWheel" with its steps, fingers "touchBegin"/"touchMove"/"touchEnd".
class StageInput {
 public:
  explicit StageInput(Stage& stage) : stage_(stage) {}

  // Modifiers reported with the events that follow.
  void setModifiers(const KeyModifiers& m) { mods_ = m; }

  // keyLocation: 0 standard, 1 left, 2 right, 3 numeric keypad.
  void keyDown(uint32_t keyCode, uint32_t charCode = 0, bool repeat = false, uint32_t keyLocation = 0);
  void keyUp(uint32_t keyCode, uint32_t charCode = 0, uint32_t keyLocation = 0);
  void mouseMove(double x, double y);
  void mouseButton(MouseButton button, bool down);
  // Wheel steps, positive away from the user.
  void mouseWheel(int delta);
  void touchBegin(int id, double x, double y);
  void touchMove(int id, double x, double y);
  void touchEnd(int id, double x, double y);

  bool leftButtonDown() const { return leftDown_; }

 private:
  Stage& stage_;
  KeyModifiers mods_;
  bool leftDown_ = false;
};

}  // namespace platform
