#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/BitmapData.h"

namespace platform {

// PNG decoding and encoding through libpng. Any PNG colour type decodes to a transparent
// 32-bit image (unpremultiplied ARGB). Malformed data gives none, never a partial image, and
// sets `why` (where given) to the reason in a few words ("not a PNG image (...)", "a damaged PNG
// image (...)" with libpng's own message, "a PNG image of WxH, more pixels than ...").
std::shared_ptr<BitmapData> decodePng(std::span<const uint8_t> bytes, std::string* why = nullptr);
// Decodes a PNG read from an open stream, from where the stream stands, into an image whose
// layout the caller finishes: `frame` is told the PNG's size and answers the size of the image
// to make, at least that wide and high. Row y of the PNG is written to the first pixels of the
// image's row y; the rest of the image is left unwritten. None for malformed data, or for a
// frame that is smaller than the PNG or too large to make.
using PngFrame = std::function<std::pair<int, int>(int width, int height)>;
std::shared_ptr<BitmapData> decodePngFramed(std::FILE* stream, const PngFrame& frame, std::string* why = nullptr);
// 8-bit RGBA PNG of the whole image (RGB when the image is opaque); empty on failure.
std::vector<uint8_t> encodePng(const BitmapData& image);

std::shared_ptr<BitmapData> loadPngFile(const std::string& path);
// Writes the encoded image, replacing the file; false when encoding or writing fails.
bool savePngFile(const BitmapData& image, const std::string& path);

}  // namespace platform
