/*
 * Builds the reflection record through which a transition's duration, direction and state queries
 * can be reached by name.
 */
#include "virelon/graphics/transitions/Transition.h"

#include "core/ClassInfo.h"

namespace virelon::graphics {

const core::ClassInfo& Transition::staticClassInfo() {
  // A function-local static is built on the first call only, so every caller gets a reference to
  // the same record.
  static const core::ClassInfo info = core::ClassBuilder<Transition>("virelon.graphics.transitions.Transition")
                                          .field("duration", &Transition::duration)
                                          .field("direction", &Transition::direction)
                                          .method("isActive", &Transition::isActive)
                                          .method("isComplete", &Transition::isComplete)
                                          .method("getDuration", &Transition::getDuration)
                                          .build();
  return info;
}

}  // namespace virelon::graphics
