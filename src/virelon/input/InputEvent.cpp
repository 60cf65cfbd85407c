/*
 * Turns platform keyboard and touch events into objects that scripts can read by field name. Each
 * of() overload makes a new shared InputEvent, fills the fields its kind of event has and leaves
 * the others at 0, then hands it over as a core::Value.
 */
#include "virelon/input/InputEvent.h"

#include "core/Numbers.h"
#include "platform/display/Event.h"

namespace virelon {

const core::ClassInfo& InputEvent::staticClassInfo() {
  // Built on the first call and reused after that. The quoted names are what scripts look up, so
  // they must stay as they are even if a member is renamed.
  static const core::ClassInfo info = core::ClassBuilder<InputEvent>("virelon.InputEvent")
                                          .field("type", &InputEvent::type)
                                          .field("keyCode", &InputEvent::keyCode)
                                          .field("charCode", &InputEvent::charCode)
                                          .field("stageX", &InputEvent::stageX)
                                          .field("stageY", &InputEvent::stageY)
                                          .field("touchPointID", &InputEvent::touchPointID)
                                          .build();
  return info;
}

core::Value InputEvent::of(const platform::KeyboardEvent& event) {
  auto e = std::make_shared<InputEvent>();
  e->type = event.type();
  e->keyCode = core::toInt32(double(event.keyCode));
  e->charCode = core::toInt32(double(event.charCode));
  return core::Value(std::move(e));
}

core::Value InputEvent::of(const platform::TouchEvent& event) {
  auto e = std::make_shared<InputEvent>();
  e->type = event.type();
  e->stageX = event.stageX;
  e->stageY = event.stageY;
  e->touchPointID = event.touchPointID;
  return core::Value(std::move(e));
}

}  // namespace virelon
