#pragma once
// Text drawing for the drawing context: a text is rendered once with its font's glyphs into a
// bitmap of its own, kept in a cache keyed by the text and the settings that change its pixels,
// and painted onto the drawing surface with a bitmap fill. The engine ages the cache once per
// frame: an entry not drawn for five frames is dropped and its bitmap disposed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Matrix.h"

namespace virelon::models {
class Font;
}

namespace virelon::graphics {

// One cached text.
struct TemporaryImage {
  int32_t lifetime = 0;  // frames left; back to 5 whenever the text is drawn
  std::shared_ptr<platform::BitmapData> img;
  // The font scale the text was rendered at. The key leaves the scale out, so an entry whose
  // font has since been rescaled is rendered again rather than shown at its old size for ever.
  double fontScale = 1;
};

class StringCache {
 public:
  static constexpr int32_t kLifetime = 5;

  // The drawing point of a text at (x, y) of a context placed at (originX, originY) with the
  // given scale; the camera position is subtracted when drawing for an actor that is not on
  // the HUD.
  static platform::Point targetPoint(double x, double y, double originX, double originY, double scaleX,
                                     double scaleY, bool cameraShift);
  // Paints the text with its top-left corner at (px, py) on the surface, rendering it first when
  // the cache does not hold it. A font without glyphs, and a text smaller than one pixel either
  // way (the empty text), draw nothing and are not cached.
  static void drawString(platform::Graphics& surface, std::string_view text, double px, double py,
                         const models::Font& font, double alpha);
  // text:fontID:alpha:letterSpacing:engineScale, numbers in the shortest "%.15g" form.
  static std::string getCacheKey(std::string_view text, const models::Font& font, double alpha);
  // Ages every entry by one frame, dropping (and disposing) those whose lifetime runs out.
  static void visitStringCache();
  static const std::unordered_map<std::string, TemporaryImage>& entries() { return drawnStringCache(); }

 private:
  static std::unordered_map<std::string, TemporaryImage>& drawnStringCache();
  static inline platform::Matrix mtx;
};

}  // namespace virelon::graphics
