#pragma once
// The scripting interface's three scratch objects: a physics vector, a rectangle and a point that
// calls overwrite before each use instead of making new ones. Each is one object for the whole
// run, reachable by name with its coordinates as fields.
#include "core/Object.h"

namespace virelon::behavior {

class ScratchVector final : public core::Object {
  CORE_REFLECTED_CLASS()

 public:
  double x = 0, y = 0;
};

class ScratchRectangle final : public core::Object {
  CORE_REFLECTED_CLASS()

 public:
  double x = 0, y = 0, width = 1, height = 1;
};

class ScratchPoint final : public core::Object {
  CORE_REFLECTED_CLASS()

 public:
  double x = 0, y = 0;
};

}  // namespace virelon::behavior
