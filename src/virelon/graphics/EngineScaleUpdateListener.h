#pragma once
// A display object that re-places (and may reload) itself when the engine's screen scale changes.

namespace virelon::graphics {

class EngineScaleUpdateListener {
 public:
  virtual ~EngineScaleUpdateListener() = default;
  virtual void updateScale() = 0;
};

}  // namespace virelon::graphics
