#pragma once

#include "core/ClassInfo.h"

namespace virelon::utils {

// Registers every class of the utilities that can be reached by name: the easing curves and their
// base, the tween classes, RGB, ARGB and ColorMatrix.
void registerClasses(core::ClassRegistry& registry);

}  // namespace virelon::utils
