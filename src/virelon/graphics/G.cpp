#include "virelon/graphics/G.h"

#include "core/ClassInfo.h"

namespace virelon::graphics {

void G::resetSettings() {
  alpha = 1.0;
  strokeSize = 0;
  fillColor = 0;
  strokeColor = 0;
  font = defaultFont;
}

const core::ClassInfo& G::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<G>("virelon.graphics.G")
                                          .field("x", &G::x)
                                          .field("y", &G::y)
                                          .field("scaleX", &G::scaleX)
                                          .field("scaleY", &G::scaleY)
                                          .field("alpha", &G::alpha)
                                          .field("strokeSize", &G::strokeSize)
                                          .field("fillColor", &G::fillColor)
                                          .field("strokeColor", &G::strokeColor)
                                          .field("font", &G::font)
                                          .field("drawActor", &G::drawActor)
                                          .factory()
                                          .build();
  return info;
}

}  // namespace virelon::graphics
