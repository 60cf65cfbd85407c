// Input: mouse buttons, wheel, touch points, swipes and the pointer position.
#include <cmath>

#include "core/Listeners.h"
#include "core/Numbers.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/input/InputEvent.h"

namespace virelon {
namespace {

void buttonDown(bool& down, bool& up, bool& pressedEdge) {
  if (down) return;
  down = true;
  up = false;
  pressedEdge = true;
}

void buttonUp(bool& down, bool& up, bool& releasedEdge) {
  down = false;
  up = true;
  releasedEdge = true;
}

core::ListRef engineList(core::ListRef Engine::*list) {
  return Engine::engine != nullptr ? Engine::engine->*list : nullptr;
}

}  // namespace

void Input::onMouseDown() { buttonDown(mouseDown, mouseUp, mousePressed); }
void Input::onMouseUp() { buttonUp(mouseDown, mouseUp, mouseReleased); }
void Input::onRightMouseDown() { buttonDown(rightMouseDown, rightMouseUp, rightMousePressed); }
void Input::onRightMouseUp() { buttonUp(rightMouseDown, rightMouseUp, rightMouseReleased); }
void Input::onMiddleMouseDown() { buttonDown(middleMouseDown, middleMouseUp, middleMousePressed); }
void Input::onMiddleMouseUp() { buttonUp(middleMouseDown, middleMouseUp, middleMouseReleased); }

void Input::onMouseWheel(const platform::MouseEvent& event) {
  mouseWheel = true;
  mouseWheelDelta = event.delta;
}

void Input::onTouchBegin(const platform::TouchEvent& event) {
  const core::Value e = InputEvent::of(event);
  core::invokeListeners(engineList(&Engine::whenMTStartListeners), e);
  if (multiTouchPoints) multiTouchPoints->set(core::formatInt(event.touchPointID), e);
  ++numTouches;
}

void Input::onTouchMove(const platform::TouchEvent& event) {
  const core::Value e = InputEvent::of(event);
  core::invokeListeners(engineList(&Engine::whenMTDragListeners), e);
  if (multiTouchPoints) multiTouchPoints->set(core::formatInt(event.touchPointID), e);
}

void Input::onTouchEnd(const platform::TouchEvent& event) {
  const core::Value e = InputEvent::of(event);
  core::invokeListeners(engineList(&Engine::whenMTEndListeners), e);
  if (multiTouchPoints) multiTouchPoints->remove(core::formatInt(event.touchPointID));
  --numTouches;
}

void Input::onSwipe(double dx, double dy) {
  if (std::abs(dy) >= std::abs(dx)) {
    swipeDirection = dy > 0 ? 3 : 2;
  } else {
    swipeDirection = dx > 0 ? 1 : 0;
  }
}

void Input::updatePointer() {
  if (Engine::stage == nullptr) return;
  // Window pixels less the letterbox offset, divided by the screen scale. Before the screen is
  // set up the scale is 0: the position then stays where it was.
  if (Engine::screenScaleX != 0) mouseX = (Engine::stage->pointerX() - Engine::screenOffsetX) / Engine::screenScaleX;
  if (Engine::screenScaleY != 0) mouseY = (Engine::stage->pointerY() - Engine::screenOffsetY) / Engine::screenScaleY;
}

void Input::resetPointer() {
  swipeDirection = -1;
  mouseX = mouseY = accelX = accelY = accelZ = 0;
  swipedLeft = swipedRight = swipedUp = swipedDown = false;
  numTouches = 0;
}

}  // namespace virelon
