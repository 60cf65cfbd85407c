/*
 * Bitmap operations on shared Image handles, done in place or returned as a new image. Script
 * positions and sizes go through scaled() first, and sizes that scripts or texts choose then go
 * through boundedImage, which answers a refused size with an empty image, so callers test for a
 * zero side and not for null. Masked clearing and the flips draw into a temporary bitmap and copy
 * it back with copyOver, so other holders of the handle see the change. Texts are written through
 * toBase64 and read back through fromBase64, which share one alphabet.
 */
#include "virelon/graphics/ImageData.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Png.h"
#include "platform/display/Stage.h"
#include "platform/net/HttpClient.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/fonts/BitmapFont.h"
#include "virelon/models/Font.h"
#include "virelon/models/Media.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/background/BackgroundLayer.h"

namespace virelon::graphics {

namespace {

// A character's position is its six-bit value. toBase64 indexes this string and fromBase64 builds
// its inverse from it, so changing the order changes both.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A scene-unit argument in image pixels.
int32_t scaled(int32_t v) { return ImageData::imageApiAutoscale ? core::toInt32(v * EngineState::SCALE) : v; }

// Forces the alpha byte to 255 whatever the script passed there: 0x00FF00 becomes 0xFF00FF00.
uint32_t opaque(int32_t color) { return static_cast<uint32_t>(color) | kOpaque; }

// The leading decimal digits of a text part (after blanks and a sign); 0 without any.
int64_t leadingInteger(std::string_view part) {
  size_t i = 0;
  while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) ++i;
  bool negative = false;
  // Steps past one sign and remembers whether it was a minus. " -12px" gives -12; a sign without
  // digits gives 0.
  if (i < part.size() && (part[i] == '-' || part[i] == '+')) negative = part[i++] == '-';
  int64_t value = 0;
  for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
    value = value * 10 + (part[i] - '0');
    // Stopping here keeps the next multiplication by ten from overflowing on a long run of digits.
    if (value > (int64_t(1) << 40)) break;  // far past any size accepted below
  }
  return negative ? -value : value;
}

// Replaces img's pixels by those of `from` (same size), without blending.
void copyOver(platform::BitmapData& img, const platform::BitmapData& from) {
  // The last argument turns alpha merging off. With merging, the old picture would show through
  // wherever `from` is transparent, undoing an erase.
  img.copyPixels(from, from.rect(), {0, 0}, nullptr, {}, false);
}

}  // namespace

ImageData::Image ImageData::boundedImage(int64_t width, int64_t height, uint32_t fill) {
  // The sides are tested before the product, so the multiplication runs only with both sides at
  // most 8192. 8192 x 2048 is exactly kMaxPixels and passes; 8192 x 2049 is refused. Negative
  // sizes land here too, while zero is let through.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    core::trace("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
    return platform::BitmapData::create(0, 0, true, fill);
  }
  return platform::BitmapData::create(static_cast<int>(width), static_cast<int>(height), true, fill);
}

ImageData::Image ImageData::newImage(int32_t width, int32_t height) {
  // The bounds apply after scaling: with SCALE at 4, a width of 3000 becomes 12000 and is refused.
  return boundedImage(scaled(width), scaled(height), 0);
}

ImageData::Image ImageData::getImageForActor(const std::shared_ptr<models::Actor>& actor) {
  return actor ? actor->getCurrentImage() : nullptr;
}

ImageData::Image ImageData::getSubImage(const Image& img, int32_t x, int32_t y, int32_t width, int32_t height) {
  x = scaled(x);
  y = scaled(y);
  width = scaled(width);
  height = scaled(height);
  // The test sees scaled values, so a width of 1 at a SCALE of 0.5 has become 0 and gives the
  // placeholder.
  if (!img || x < 0 || y < 0 || width < 1 || height < 1 || x >= img->width() || y >= img->height()) {
    return platform::BitmapData::create(1, 1, true, kWhite);
  }
  // Filled white first because the copy covers just the overlap. Unscaled, x 80 and width 50 on a
  // 100-pixel-wide image copy 20 columns and leave 30 white.
  Image part = boundedImage(width, height, kWhite);
  part->copyPixels(*img, {double(x), double(y), double(width), double(height)}, {0, 0}, nullptr, {}, false);
  return part;
}

ImageData::Image ImageData::getExternalImage(std::string_view filename) {
  if (!models::Media::assets) return nullptr;
  return models::Media::assets->getBitmapData("assets/data/" + std::string(filename), false);
}

void ImageData::loadImageFromURL(platform::HttpClient& client, const std::string& url,
                                 std::function<void(Image)> onComplete) {
  // Without a callback nobody could receive the image, so no request is sent.
  if (!onComplete) return;
  // The handler owns the callback, because the response may come after this function has returned.
  client.get(url, [onComplete = std::move(onComplete)](const platform::HttpResponse& response) {
    // Failures end silently here; a caller that must notice them needs its own timeout.
    if (!response.completed || response.status < 200 || response.status >= 300) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(response.body.data());
    Image image = platform::decodePng({bytes, response.body.size()});
    if (image) onComplete(std::move(image));
  });
}

ImageData::Image ImageData::captureScreenshot() {
  platform::Stage* stage = EngineState::stage;
  if (stage == nullptr) return platform::BitmapData::create(0, 0, true, kWhite);
  // White remains wherever the stage draws nothing. The stage size is not passed through scaled(),
  // but the bounds still hold for it.
  Image shot = boundedImage(stage->stageWidth(), stage->stageHeight(), kWhite);
  shot->draw(*stage);
  return shot;
}

void ImageData::clearImage(const Image& img) {
  if (img) img->fillRect(img->rect(), 0);
}

void ImageData::clearImagePartially(const Image& img, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!img) return;
  img->fillRect({double(scaled(x)), double(scaled(y)), double(scaled(width)), double(scaled(height))}, 0);
}

void ImageData::clearImageUsingMask(const Image& img, const Image& mask, int32_t x, int32_t y) {
  if (!img || !mask) return;
  // The image in a group of its own ("layer"), the mask erasing from it where it has alpha.
  platform::Sprite group;
  auto picture = std::make_shared<platform::Bitmap>(img);
  picture->setBlendMode(platform::BlendMode::Layer);
  auto eraser = std::make_shared<platform::Bitmap>(mask);
  eraser->setBlendMode(platform::BlendMode::Erase);
  eraser->setX(scaled(x));
  eraser->setY(scaled(y));
  // Children draw in the order they were added, so the eraser has to follow the picture it erases
  // from.
  group.addChild(picture);
  group.addChild(eraser);
  // A separate transparent target is needed because the group reads img while it is drawn.
  auto result = platform::BitmapData::create(img->width(), img->height(), true, 0);
  result->draw(group);
  copyOver(*img, *result);
}

void ImageData::retainImageUsingMask(const Image& img, const Image& mask, int32_t x, int32_t y) {
  if (!img || !mask) return;
  // Alpha is overwritten, not multiplied: a pixel of alpha 128 under a mask pixel of 255 ends at
  // 255. Red, green and blue are not copied.
  img->copyChannel(*mask, mask->rect(), {double(scaled(x)), double(scaled(y))}, platform::BitmapData::Alpha,
                   platform::BitmapData::Alpha);
}

void ImageData::drawImageOnImage(const Image& source, const Image& dest, int32_t x, int32_t y,
                                 std::optional<int32_t> blendMode) {
  if (!source || !dest) return;
  x = scaled(x);
  y = scaled(y);
  // This number takes the direct pixel copy with alpha merging; other numbers need the matrix and
  // blend mode below.
  if (blendMode && *blendMode == 10) {
    dest->copyPixels(*source, source->rect(), {double(x), double(y)}, nullptr, {}, true);
    return;
  }
  platform::Matrix m;
  m.translate(x, y);
  // A missing number and one that names no blend mode both end as Normal.
  const platform::BlendMode mode =
      blendMode ? platform::blendModeFromNumber(*blendMode).value_or(platform::BlendMode::Normal)
                : platform::BlendMode::Normal;
  dest->draw(*source, &m, nullptr, mode, nullptr, false);
}

void ImageData::drawTextOnImage(const Image& img, std::string_view text, int32_t x, int32_t y,
                                const models::Font* font) {
  if (!img || font == nullptr || !font->font) return;
  // Just the position is scaled; letter spacing and font scale go through as the font holds them.
  font->font->renderToImg(*img, text, 0, 1.0, scaled(x), scaled(y), font->letterSpacing, font->fontScale, false);
}

void ImageData::fillImage(const Image& img, int32_t color) {
  // Alpha bits in the colour have no effect, so a transparent fill needs clearImage.
  if (img) img->fillRect(img->rect(), opaque(color));
}

void ImageData::filterImage(const Image& img, const platform::BitmapFilter* filter) {
  if (img && filter) img->applyFilter(*img, img->rect(), {0, 0}, *filter);
}

void ImageData::flipImageHorizontal(const Image& img) {
  if (!img) return;
  platform::Matrix m;
  // Mirroring sends x to -x, which puts the picture left of the origin; the translation then
  // brings it back. At width 100 the left edge goes 0, 0, 100 and the right edge 100, -100, 0. The
  // order of the two steps matters.
  m.scale(-1, 1);
  m.translate(img->width(), 0);
  auto flipped = platform::BitmapData::create(img->width(), img->height(), true, 0);
  flipped->draw(*img, &m, nullptr, platform::BlendMode::Normal, nullptr, false);
  copyOver(*img, *flipped);
}

void ImageData::flipImageVertical(const Image& img) {
  if (!img) return;
  platform::Matrix m;
  // The same mirroring along y: at height 50 the top edge ends at 50 and the bottom edge at 0.
  m.scale(1, -1);
  m.translate(0, img->height());
  auto flipped = platform::BitmapData::create(img->width(), img->height(), true, 0);
  flipped->draw(*img, &m, nullptr, platform::BlendMode::Normal, nullptr, false);
  copyOver(*img, *flipped);
}

ImageData::Image ImageData::resizeImage(const Image& img, double xScale, double yScale, bool smoothing) {
  if (!img) return nullptr;
  // Fractions are cut: 101 pixels at a scale of 0.5 make 50.
  const double w = std::trunc(img->width() * xScale), h = std::trunc(img->height() * yScale);
  // NaN and infinite scales come out as sizes the bound refuses.
  Image resized = boundedImage(std::isfinite(w) ? int64_t(w) : -1, std::isfinite(h) ? int64_t(h) : -1, 0);
  // Reached for refused sizes and for sides that truncate to zero. A negative scale gives an empty
  // image too, so mirroring needs the flip functions.
  if (resized->width() == 0 || resized->height() == 0) return resized;
  platform::Matrix m;
  // The exact scale is used, not the truncated size, so in the example above the last half pixel
  // falls outside the copy.
  m.scale(xScale, yScale);
  resized->draw(*img, &m, nullptr, platform::BlendMode::Normal, nullptr, smoothing);
  return resized;
}

int32_t ImageData::imageGetPixel(const Image& img, int32_t x, int32_t y) {
  if (!img) return 0;
  // Reads a single pixel, the first of the scaled block, with no averaging: at SCALE 2, (3, 4)
  // reads (6, 8). A result of 0 may also be a black pixel.
  return static_cast<int32_t>(img->getPixel(scaled(x), scaled(y)));
}

void ImageData::imageSetPixel(const Image& img, int32_t x, int32_t y, int32_t color) {
  if (!img) return;
  const double s = EngineState::SCALE;
  if (!imageApiAutoscale || s == 1) {
    img->setPixel(x, y, static_cast<uint32_t>(color));
    return;
  }
  // One scene pixel is the block of image pixels it covers; the block is clipped to the image,
  // so a far-off position costs nothing.
  const int64_t i0 = std::max<int64_t>(core::toInt32(x * s), 0);
  // The end is the start of the next scene pixel, so neighbouring blocks meet without gap or
  // overlap: at SCALE 1.5, x 0 covers column 0, x 1 covers 1 and 2, x 2 covers 3. Adding 1.0 works
  // in double, so the largest x cannot overflow.
  const int64_t i1 = std::min<int64_t>(core::toInt32((x + 1.0) * s), img->width());
  const int64_t j0 = std::max<int64_t>(core::toInt32(y * s), 0);
  const int64_t j1 = std::min<int64_t>(core::toInt32((y + 1.0) * s), img->height());
  for (int64_t i = i0; i < i1; ++i)
    for (int64_t j = j0; j < j1; ++j) img->setPixel(int(i), int(j), static_cast<uint32_t>(color));
}

void ImageData::imageSwapColor(const Image& img, int32_t fromColor, int32_t toColor) {
  if (!img) return;
  // The full mask compares alpha as well, so a half-transparent pixel of the same colour does not
  // match. Pixels that do not match keep their value.
  img->threshold(*img, img->rect(), {0, 0}, "==", opaque(fromColor), opaque(toColor), 0xFFFFFFFFu, true);
}

std::string ImageData::toBase64(std::span<const uint8_t> bytes) {
  // Rounds up to whole groups of three bytes: 0 bytes give 0 characters, 1 gives 4, 4 give 8.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* to = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, to += 4) {
    // Three bytes form a 24-bit number that is cut into four six-bit indexes: 77, 97, 110 give 19,
    // 22, 5, 46, or "TWFu".
    const uint32_t n = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    to[0] = kAlphabet[n >> 18];
    to[1] = kAlphabet[(n >> 12) & 63];
    to[2] = kAlphabet[(n >> 6) & 63];
    to[3] = kAlphabet[n & 63];
  }
  // The last one or two bytes make two or three characters; the padding '=' is already there.
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Absent bytes count as zero bits: the single byte 77 gives indexes 19 and 16, so "TQ==".
    uint32_t n = uint32_t(bytes[i]) << 16;
    if (rest == 2) n |= uint32_t(bytes[i + 1]) << 8;
    to[0] = kAlphabet[n >> 18];
    to[1] = kAlphabet[(n >> 12) & 63];
    if (rest == 2) to[2] = kAlphabet[(n >> 6) & 63];
  }
  return out;
}

std::vector<uint8_t> ImageData::fromBase64(std::string_view text) {
  std::array<int8_t, 256> value{};
  value.fill(-1);
  for (size_t k = 0; k < kAlphabet.size(); ++k) value[static_cast<uint8_t>(kAlphabet[k])] = int8_t(k);
  // An upper bound on the decoded size, so the loop can write without checking; the vector is cut
  // to the real length at the end.
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  size_t written = 0;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int8_t v = value[static_cast<uint8_t>(c)];
    if (v < 0) break;
    // Old bits drop off the top harmlessly, since just the lowest `count` bits are still wanted.
    // For "TWFu" count runs 6, 12, 10, 8 before the bytes are taken, leaving 4, 2 and 0.
    bits = bits << 6 | uint32_t(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out[written++] = uint8_t(bits >> count);
    }
  }
  // Fewer than eight leftover bits make no byte: "TQ" gives 77 and drops four bits.
  out.resize(written);
  return out;
}

std::string ImageData::imageToText(const Image& img) {
  if (!img) return std::string();
  // The Base64 alphabet has no ";", so the separators stay unambiguous. A 2 x 1 image gives "2;1;"
  // and 12 characters for its 8 bytes.
  std::string out = core::formatInt(img->width()) + ";" + core::formatInt(img->height()) + ";";
  return out + toBase64(img->getPixels(img->rect()));
}

ImageData::Image ImageData::imageFromText(std::string_view text) {
  std::string_view parts[3];
  size_t begin = 0;
  for (int k = 0; k < 3; ++k) {
    // After a part with no separator behind it, begin is one past the end, where substr would
    // throw. Parts not reached stay empty and read as size 0.
    if (begin > text.size()) break;
    const size_t end = std::min(text.find(';', begin), text.size());
    parts[k] = text.substr(begin, end - begin);
    begin = end + 1;
  }
  // The size is checked before any pixel is decoded, so a text naming a huge image costs nothing.
  Image img = boundedImage(leadingInteger(parts[0]), leadingInteger(parts[1]), 0);
  if (img->width() == 0 || img->height() == 0) return img;
  std::string_view pixels = parts[2];
  for (int k = 0; k < 2 && !pixels.empty() && pixels.back() == '='; ++k) pixels.remove_suffix(1);
  const size_t needed = size_t(img->width()) * size_t(img->height()) * 4;
  // Only as much text as the pixels can take is decoded.
  const size_t usable = std::min(pixels.size(), (needed + 2) / 3 * 4);
  const std::vector<uint8_t> bytes = fromBase64(pixels.substr(0, usable));
  // Whole groups can decode to a little too much: a 1 x 1 image needs 4 bytes, but its 8 usable
  // characters can give 6.
  img->setPixels(img->rect(), {bytes.data(), std::min(bytes.size(), needed)});
  return img;
}

void ImageData::addBackgroundFromImage(const Image& img, bool tile, const std::string& layerName, int32_t order) {
  models::SceneWorld* engine = models::SceneWorld::current;
  if (!img || engine == nullptr) return;
  const int32_t id = engine->getNextLayerID();
  auto layer = std::make_shared<models::BackgroundLayer>(id, layerName, order, 0, 0, 1.0, platform::BlendMode::Normal,
                                                         -1, false);
  // The picture is loaded before the layer joins the scene.
  layer->loadFromImg(img, tile);
  engine->insertLayer(layer, order);
}

void ImageData::changeBackgroundImage(const std::shared_ptr<models::RegularLayer>& layer, const Image& img) {
  if (!img) return;
  // The cast gives null for a missing layer and for other layer kinds, so both are ignored.
  if (auto background = std::dynamic_pointer_cast<models::BackgroundLayer>(layer)) background->setImage(img);
}

}  // namespace virelon::graphics
