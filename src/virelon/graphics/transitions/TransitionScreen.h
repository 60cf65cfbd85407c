#pragma once
// What the transitions share: the screen's size in device pixels and their place on the engine's
// transition layer.
#include <cstdint>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace virelon::graphics {

struct TransitionScreen {
  double w = 0, h = 0;  // EngineState::SCALE x the screen size
  int32_t pixelW() const;
  int32_t pixelH() const;
  static TransitionScreen current();
};

// Adds to / removes from the transition layer of the running engine (nothing without one, or for
// a null object or one not on the layer).
void addToTransitionLayer(const platform::DisplayObjectPtr& object);
void removeFromTransitionLayer(const platform::DisplayObjectPtr& object);

// Whether a transition's direction is Transition::IN or OUT; any other is traced as invalid.
bool knownDirection(const std::string& direction);

// A w x h rectangle at the origin in the colour's RGB: a transition's cover is always opaque.
void fillOpaque(platform::Graphics& g, uint32_t color, double w, double h);

}  // namespace virelon::graphics
