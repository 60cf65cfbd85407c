#include "platform/display/Png.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <fstream>

#include "core/Files.h"

namespace platform {

namespace {

// Finishes a read whose header `img` holds (the image is freed either way).
std::shared_ptr<BitmapData> finishRead(png_image& img, const PngFrame& frame) {
  if (img.width == 0 || img.height == 0 ||
      int64_t(img.width) * int64_t(img.height) > BitmapData::kMaxPixels) {
    png_image_free(&img);
    return nullptr;
  }
  const auto [width, height] = frame(int(img.width), int(img.height));
  if (int64_t(width) < int64_t(img.width) || int64_t(height) < int64_t(img.height)) {
    png_image_free(&img);
    return nullptr;
  }
  // Decoded straight into the image: the byte order that makes each pixel, read as a 32-bit
  // word, 0xAARRGGBB (not premultiplied).
  img.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  auto out = BitmapData::createForOverwrite(width, height, true);
  // The row stride counts components, four a pixel; an image that may be made keeps it in range.
  const auto stride = png_int_32(int64_t(out->width()) * 4);
  if (out->width() == 0 || !png_image_finish_read(&img, nullptr, out->mutablePixels(), stride, nullptr)) {
    png_image_free(&img);
    return nullptr;
  }
  return out;
}

png_image freshImage() {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  return img;
}

}  // namespace

std::shared_ptr<BitmapData> decodePng(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return nullptr;
  png_image img = freshImage();
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return nullptr;
  return finishRead(img, [](int width, int height) { return std::pair{width, height}; });
}

std::shared_ptr<BitmapData> decodePngFramed(std::FILE* stream, const PngFrame& frame) {
  if (stream == nullptr) return nullptr;
  png_image img = freshImage();
  if (!png_image_begin_read_from_stdio(&img, stream)) return nullptr;
  return finishRead(img, frame);
}

std::vector<uint8_t> encodePng(const BitmapData& image) {
  if (!image.readable() || image.width() == 0 || image.height() == 0) return {};
  bool alpha = image.transparent();
  int channels = alpha ? 4 : 3;
  size_t n = size_t(image.width()) * image.height();
  std::vector<uint8_t> raw(n * channels);
  const uint32_t* p = image.pixels();
  for (size_t i = 0; i < n; ++i) {
    uint8_t* q = raw.data() + i * channels;
    q[0] = uint8_t(p[i] >> 16);
    q[1] = uint8_t(p[i] >> 8);
    q[2] = uint8_t(p[i]);
    if (alpha) q[3] = uint8_t(p[i] >> 24);
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(image.width());
  img.height = png_uint_32(image.height());
  img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(img, size, 0, raw.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, raw.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::shared_ptr<BitmapData> loadPngFile(const std::string& path) {
  auto bytes = core::readWholeFile(path);
  return bytes ? decodePng(*bytes) : nullptr;
}

bool savePngFile(const BitmapData& image, const std::string& path) {
  std::vector<uint8_t> bytes = encodePng(image);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

}  // namespace platform
