#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"

namespace platform {

// PNG decoding and encoding through libpng. Any PNG colour type decodes to a transparent
// 32-bit image (unpremultiplied ARGB). Malformed data gives none, never a partial image.
std::shared_ptr<BitmapData> decodePng(std::span<const uint8_t> bytes);
// 8-bit RGBA PNG of the whole image (RGB when the image is opaque); empty on failure.
std::vector<uint8_t> encodePng(const BitmapData& image);

std::shared_ptr<BitmapData> loadPngFile(const std::string& path);
// Writes the encoded image, replacing the file; false when encoding or writing fails.
bool savePngFile(const BitmapData& image, const std::string& path);

}  // namespace platform
