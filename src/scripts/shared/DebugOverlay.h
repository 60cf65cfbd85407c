#pragma once
// What the movers that draw themselves read of the level's debug overlay, the scene behaviour
// "Game Debugger": whether it is on, and the pen it asks for.
#include "core/Numbers.h"
#include "scripts/shared/ActorValues.h"
#include "virelon/graphics/G.h"

namespace scripts::DebugOverlay {

inline constexpr const char* kName = "Game Debugger";

// On when the scene carries the overlay and its "_Enabled" passes the truth test.
inline bool on() {
  using virelon::behavior::Script;
  return Script::sceneHasBehavior(kName) && isTrue(Script::getValueForScene(kName, "_Enabled"));
}

inline double strokeThickness() { return numberOf(virelon::behavior::Script::getValueForScene(kName, "_StrokeThickness")); }

// With the overlay on: the overlay's colour and line thickness (cut to whole pixels) on the
// context, drawing in screen coordinates; answers whether it is on.
inline bool setUpPen(virelon::graphics::G& g) {
  if (!on()) return false;
  g.strokeColor = core::toInt32(numberOf(virelon::behavior::Script::getValueForScene(kName, "_CustomColor")));
  g.strokeSize = core::toInt32(strokeThickness());
  g.translateToScreen();
  return true;
}

}  // namespace scripts::DebugOverlay
