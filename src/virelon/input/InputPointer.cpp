// Input: mouse buttons, wheel, touch points, swipes and the pointer position.
#include <cmath>

#include "core/Listeners.h"
#include "core/Numbers.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "virelon/input/InputTargets.h"
#include "virelon/utils/EngineState.h"
#include "virelon/input/Input.h"
#include "virelon/input/InputEvent.h"

namespace virelon {
namespace {

// A repeated down while the button is held is ignored, so the pressed edge is raised once per
// hold.
void buttonDown(bool& down, bool& up, bool& pressedEdge) {
  if (down) return;
  down = true;
  up = false;
  pressedEdge = true;
}

// There is no such guard here: a release raises its edge even when no press was seen, for example
// one that began outside the window.
void buttonUp(bool& down, bool& up, bool& releasedEdge) {
  down = false;
  up = true;
  releasedEdge = true;
}

core::ListRef engineList(core::ListRef InputTargets::*list) {
  return InputTargets::current != nullptr ? InputTargets::current->*list : nullptr;
}

}  // namespace

void Input::onMouseDown() { buttonDown(mouseDown, mouseUp, mousePressed); }
void Input::onMouseUp() { buttonUp(mouseDown, mouseUp, mouseReleased); }
void Input::onRightMouseDown() { buttonDown(rightMouseDown, rightMouseUp, rightMousePressed); }
void Input::onRightMouseUp() { buttonUp(rightMouseDown, rightMouseUp, rightMouseReleased); }
void Input::onMiddleMouseDown() { buttonDown(middleMouseDown, middleMouseUp, middleMousePressed); }
void Input::onMiddleMouseUp() { buttonUp(middleMouseDown, middleMouseUp, middleMouseReleased); }

// The delta is overwritten, not summed: after two wheel events the later one counts.
void Input::onMouseWheel(const platform::MouseEvent& event) {
  mouseWheel = true;
  mouseWheelDelta = event.delta;
}

// Listeners run before the touch is stored and counted, so during a first touch they still see
// numTouches at 0. They and multiTouchPoints receive the same event object, keyed in the map by
// the touch id as text.
void Input::onTouchBegin(const platform::TouchEvent& event) {
  const core::Value e = InputEvent::of(event);
  core::invokeListeners(engineList(&InputTargets::whenMTStartListeners), e);
  if (multiTouchPoints) multiTouchPoints->set(core::formatInt(event.touchPointID), e);
  ++numTouches;
}

void Input::onTouchMove(const platform::TouchEvent& event) {
  const core::Value e = InputEvent::of(event);
  core::invokeListeners(engineList(&InputTargets::whenMTDragListeners), e);
  if (multiTouchPoints) multiTouchPoints->set(core::formatInt(event.touchPointID), e);
}

// Here too listeners come first, so they can still find the ending touch in multiTouchPoints.
void Input::onTouchEnd(const platform::TouchEvent& event) {
  const core::Value e = InputEvent::of(event);
  core::invokeListeners(engineList(&InputTargets::whenMTEndListeners), e);
  if (multiTouchPoints) multiTouchPoints->remove(core::formatInt(event.touchPointID));
  --numTouches;
}

// The longer component decides, and a tie counts as vertical. For dx = -60, dy = 20 the result is
// 0; for dx = 40, dy = 40 it is 3.
void Input::onSwipe(double dx, double dy) {
  if (std::abs(dy) >= std::abs(dx)) {
    swipeDirection = dy > 0 ? 3 : 2;
  } else {
    swipeDirection = dx > 0 ? 1 : 0;
  }
}

void Input::updatePointer() {
  if (EngineState::stage == nullptr) return;
  // Window pixels less the letterbox offset, divided by the screen scale. Before the screen is
  // set up the scale is 0: the position then stays where it was.
  if (EngineState::screenScaleX != 0) mouseX = (EngineState::stage->pointerX() - EngineState::screenOffsetX) / EngineState::screenScaleX;
  // With a pointer at 500, an offset of 100 and a scale of 2, the position is (500 - 100) / 2 =
  // 200. Each axis checks its own scale.
  if (EngineState::screenScaleY != 0) mouseY = (EngineState::stage->pointerY() - EngineState::screenOffsetY) / EngineState::screenScaleY;
}

// No swipe is -1, because 0 is a valid direction in onSwipe. Mouse button flags and the stored
// touch points are not touched here.
void Input::resetPointer() {
  swipeDirection = -1;
  mouseX = mouseY = accelX = accelY = accelZ = 0;
  swipedLeft = swipedRight = swipedUp = swipedDown = false;
  numTouches = 0;
}

}  // namespace virelon
