/*
 * Builds an event for each input report and dispatches it on the stage before returning. Key and
 * mouse events carry the modifiers last set, so a back end must call `setModifiers` before the
 * input they belong to. Button and wheel reports bring no coordinates and take the pointer stored
 * by the latest move.
 */
#include "platform/app/StageInput.h"

#include <string_view>

#include "platform/display/Event.h"
#include "platform/display/Stage.h"

namespace platform {

namespace {

// A template because keyboard and mouse events both have these three fields.
template <class E>
void withModifiers(E& e, const KeyModifiers& m) {
  e.ctrlKey = m.ctrl;
  e.altKey = m.alt;
  e.shiftKey = m.shift;
}

}  // namespace

void StageInput::keyDown(uint32_t keyCode, uint32_t charCode, bool repeat, uint32_t keyLocation) {
  KeyboardEvent e(events::kKeyDown, true, false, charCode, keyCode);
  e.repeat = repeat;
  e.keyLocation = keyLocation;
  withModifiers(e, mods_);
  stage_.dispatchEvent(e);
}

void StageInput::keyUp(uint32_t keyCode, uint32_t charCode, uint32_t keyLocation) {
  KeyboardEvent e(events::kKeyUp, true, false, charCode, keyCode);
  e.keyLocation = keyLocation;
  withModifiers(e, mods_);
  stage_.dispatchEvent(e);
}

void StageInput::mouseMove(double x, double y) {
  // Stored before dispatch, so listeners that read the stage's pointer see the position this event
  // reports.
  stage_.setPointer(x, y);
  MouseEvent e(events::kMouseMove, true, false, x, y);
  e.localX = x;
  e.localY = y;
  e.buttonDown = leftDown_;
  withModifiers(e, mods_);
  stage_.dispatchEvent(e);
}

void StageInput::mouseButton(MouseButton button, bool down) {
  std::string_view type;
  switch (button) {
    case MouseButton::Middle:
      type = down ? events::kMiddleMouseDown : events::kMiddleMouseUp;
      break;
    case MouseButton::Right:
      type = down ? events::kRightMouseDown : events::kRightMouseUp;
      break;
    case MouseButton::Left:
      type = down ? events::kMouseDown : events::kMouseUp;
      // Set before the event is built: a left press reports `buttonDown` true and its release
      // false. Other buttons leave it alone, so a right press during a left drag still reports
      // true.
      leftDown_ = down;
      break;
  }
  MouseEvent e(type, true, false, stage_.pointerX(), stage_.pointerY());
  // The event is dispatched on the stage itself, so local and stage coordinates are the same.
  e.localX = e.stageX;
  e.localY = e.stageY;
  e.buttonDown = leftDown_;
  withModifiers(e, mods_);
  stage_.dispatchEvent(e);
}

void StageInput::mouseWheel(int delta) {
  MouseEvent e(events::kMouseWheel, true, false, stage_.pointerX(), stage_.pointerY());
  e.localX = e.stageX;
  e.localY = e.stageY;
  e.delta = delta;
  e.buttonDown = leftDown_;
  withModifiers(e, mods_);
  stage_.dispatchEvent(e);
}

// Touches carry their own id and position; they change neither the stored pointer nor `leftDown_`,
// and get no modifiers.
void StageInput::touchBegin(int id, double x, double y) {
  TouchEvent e(events::kTouchBegin, true, false, id, x, y);
  stage_.dispatchEvent(e);
}

void StageInput::touchMove(int id, double x, double y) {
  TouchEvent e(events::kTouchMove, true, false, id, x, y);
  stage_.dispatchEvent(e);
}

void StageInput::touchEnd(int id, double x, double y) {
  TouchEvent e(events::kTouchEnd, true, false, id, x, y);
  stage_.dispatchEvent(e);
}

}  // namespace platform
