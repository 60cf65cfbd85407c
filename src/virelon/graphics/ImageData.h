#pragma once
// What scripts do with image data: make, load, capture, cut, clear, fill, mask, draw on, filter,
// flip, resize, read and write pixel by pixel, recolour and turn images to and from text; and make
// a background layer from an image or replace a background's picture. The scripting interface
// forwards its functions of these names here.
//
// Images hold device pixels. While imageApiAutoscale is on, the positions and sizes the "scaled"
// functions take are scene units, multiplied by EngineState::SCALE and truncated toward zero.
//
// Images made from script sizes or from text are bounded: a side above kMaxSide or more than
// kMaxPixels pixels in all gives an empty 0 x 0 image and one trace, never an allocation the
// machine cannot make.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"

namespace platform {
class HttpClient;
}

namespace virelon::models {
class Actor;
class Font;
class RegularLayer;
}  // namespace virelon::models

namespace virelon::graphics {

struct ImageData {
  using Image = std::shared_ptr<platform::BitmapData>;

  static constexpr int32_t kMaxSide = 8192;
  static constexpr int64_t kMaxPixels = int64_t(1) << 24;

  static inline bool imageApiAutoscale = true;
  static void resetStatics() { imageApiAutoscale = true; }

  // Every pixel transparent black.
  static Image newImage(int32_t width, int32_t height);  // scaled
  static Image getImageForActor(const std::shared_ptr<models::Actor>& actor);
  // A copy of a rectangle (past the image's right or bottom edge opaque white); an image that is
  // none or a rectangle that starts outside it or is empty gives a 1 x 1 opaque white image.
  static Image getSubImage(const Image& img, int32_t x, int32_t y, int32_t width, int32_t height);  // scaled
  // "assets/data/" + filename, not cached.
  static Image getExternalImage(std::string_view filename);
  // Loads a PNG over HTTP with the given client; onComplete runs on the main thread (from the
  // client's update) with the image. A failed load, or a body that is no PNG, never calls it.
  static void loadImageFromURL(platform::HttpClient& client, const std::string& url,
                               std::function<void(Image)> onComplete);
  // The whole stage, in device pixels.
  static Image captureScreenshot();

  static void clearImage(const Image& img);
  static void clearImagePartially(const Image& img, int32_t x, int32_t y, int32_t width, int32_t height);  // scaled
  // Erases the pixels under the mask placed at (x, y), in proportion to the mask's alpha.
  static void clearImageUsingMask(const Image& img, const Image& mask, int32_t x, int32_t y);  // scaled
  // The mask's alpha replaces the image's over the mask's area placed at (x, y).
  static void retainImageUsingMask(const Image& img, const Image& mask, int32_t x, int32_t y);  // scaled
  // blendMode 10 ("normal") merges the whole source over dest; none or any other number draws it
  // through the display drawing with that blend mode (none drawing normally).
  static void drawImageOnImage(const Image& source, const Image& dest, int32_t x, int32_t y,
                               std::optional<int32_t> blendMode);  // scaled
  // The glyphs keep the font's own colours.
  static void drawTextOnImage(const Image& img, std::string_view text, int32_t x, int32_t y,
                              const models::Font* font);  // scaled
  // Every pixel the colour made opaque.
  static void fillImage(const Image& img, int32_t color);
  static void filterImage(const Image& img, const platform::BitmapFilter* filter);
  static void flipImageHorizontal(const Image& img);
  static void flipImageVertical(const Image& img);
  // A new scaled copy; the argument is unchanged.
  static Image resizeImage(const Image& img, double xScale = 1, double yScale = 1, bool smoothing = true);
  // 0xRRGGBB; 0 for none or outside.
  static int32_t imageGetPixel(const Image& img, int32_t x, int32_t y);  // scaled
  // Sets red, green and blue, keeping alpha; while scaling, one scene pixel is a block.
  static void imageSetPixel(const Image& img, int32_t x, int32_t y, int32_t color);
  // Pixels exactly equal to fromColor made opaque become toColor made opaque.
  static void imageSwapColor(const Image& img, int32_t fromColor, int32_t toColor);

  // width ";" height ";" Base64 of the pixels as big-endian ARGB bytes, rows top to bottom.
  static std::string imageToText(const Image& img);
  // The inverse; sizes are used unscaled. Missing pixel bytes leave pixels transparent, extra ones
  // are ignored, and characters outside the Base64 alphabet end the pixel data.
  static Image imageFromText(std::string_view text);

  // A new background layer showing the image (repeated when tile) at that order.
  static void addBackgroundFromImage(const Image& img, bool tile, const std::string& layerName, int32_t order);
  // Replaces the picture when the layer is a background layer; otherwise nothing.
  static void changeBackgroundImage(const std::shared_ptr<models::RegularLayer>& layer, const Image& img);

  // Standard Base64 with "=" padding.
  static std::string toBase64(std::span<const uint8_t> bytes);
  // Decodes up to the first character outside the alphabet; "=" padding is not needed.
  static std::vector<uint8_t> fromBase64(std::string_view text);
  // An image of that size filled with fill, or an empty one (traced) beyond the bounds.
  static Image boundedImage(int64_t width, int64_t height, uint32_t fill);
};

}  // namespace virelon::graphics
