/*
 * Fills the caller's registry: the motion classes go in first through their own two functions,
 * then the colour classes by their static class info.
 */
#include "virelon/utils/Register.h"

#include "virelon/utils/ColorMatrix.h"
#include "virelon/utils/ColorValues.h"
#include "virelon/utils/motion/Easing.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::utils {

void registerClasses(core::ClassRegistry& registry) {
  motion::registerEasingClasses(registry);
  motion::registerTweenClasses(registry);
  registry.add(RGB::staticClassInfo());
  registry.add(ARGB::staticClassInfo());
  registry.add(ColorMatrix::staticClassInfo());
}

}  // namespace virelon::utils
