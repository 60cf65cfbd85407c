#include "virelon/graphics/StringCache.h"

#include <charconv>
#include <vector>

#include "core/Numbers.h"
#include "virelon/Config.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/fonts/BitmapFont.h"
#include "virelon/models/Font.h"

namespace virelon::graphics {

namespace {

// The C library's "%.15g", without its dependence on the locale.
std::string shortest15(double v) {
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, result.ptr);
}

}  // namespace

std::unordered_map<std::string, TemporaryImage>& StringCache::drawnStringCache() {
  static std::unordered_map<std::string, TemporaryImage> cache;
  return cache;
}

platform::Point StringCache::targetPoint(double x, double y, double originX, double originY, double scaleX,
                                         double scaleY, bool cameraShift) {
  platform::Point p(x * scaleX + originX, y * scaleY + originY);
  if (cameraShift) p.offset(-EngineState::cameraX, -EngineState::cameraY);
  return p;
}

std::string StringCache::getCacheKey(std::string_view text, const models::Font& font, double alpha) {
  std::string key(text);
  key += ':';
  key += core::formatInt(font.ID);
  key += ':';
  key += shortest15(alpha);
  key += ':';
  key += core::formatInt(font.letterSpacing);
  key += ':';
  key += shortest15(EngineState::SCALE);
  return key;
}

void StringCache::drawString(platform::Graphics& surface, std::string_view text, double px, double py,
                             const models::Font& font, double alpha) {
  if (!font.font) return;
  mtx.identity();
  mtx.translate(px, py);
  const std::string key = getCacheKey(text, font, alpha);
  auto& cache = drawnStringCache();
  auto it = cache.find(key);
  // Rendered at another font scale: render again. The old picture is not disposed here, as a
  // fill earlier in this frame may still show it; it goes with its last reference.
  if (it != cache.end() && it->second.fontScale != font.fontScale) {
    cache.erase(it);
    it = cache.end();
  }
  std::shared_ptr<platform::BitmapData> image;
  if (it != cache.end()) {
    it->second.lifetime = kLifetime;
    image = it->second.img;
  } else {
    const BitmapFont& glyphs = *font.font;
    const int32_t w = glyphs.getTextWidth(text, font.letterSpacing, font.fontScale);
    const int32_t h = core::toInt32(glyphs.getFontHeight() * font.fontScale);
    if (w < 1 || h < 1) return;
    image = platform::BitmapData::create(w, h, true, 0);
    // A text too large for one image gets an empty one (the image's own limit): nothing shows.
    font.font->renderToImg(*image, text, 0, alpha, 0, 0, font.letterSpacing, font.fontScale, false);
    cache[key] = TemporaryImage{kLifetime, image, font.fontScale};
  }
  if (!image || image->width() == 0) return;
  surface.beginBitmapFill(image, &mtx, false, Config::antialias);
  surface.drawRect(px, py, image->width(), image->height());
  surface.endFill();
}

void StringCache::visitStringCache() {
  auto& cache = drawnStringCache();
  std::vector<std::string> keys;
  keys.reserve(cache.size());
  for (const auto& [key, entry] : cache) keys.push_back(key);
  for (const std::string& key : keys) {
    auto it = cache.find(key);
    if (it == cache.end()) continue;
    if (it->second.lifetime-- == 1) {
      if (it->second.img) it->second.img->dispose();
      cache.erase(it);
    }
  }
}

}  // namespace virelon::graphics
