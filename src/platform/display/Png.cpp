#include "platform/display/Png.h"

#include <png.h>
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <fstream>

#include "core/Files.h"

namespace platform {

namespace {

// Sets the reason a decode failed, where the caller asked for one.
std::shared_ptr<BitmapData> refuse(std::string* why, std::string reason) {
  if (why != nullptr) *why = std::move(reason);
  return nullptr;
}

// libpng's own message: its buffer need not end in a NUL.
std::string messageOf(const png_image& img) {
  return std::string(img.message, strnlen(img.message, sizeof img.message));
}

// A PNG image libpng could not finish: its message, in plain words where it only says that the
// file ended.
std::string damaged(const png_image& img) {
  const std::string message = messageOf(img);
  return "a damaged PNG image (" + (message == "Read Error" ? std::string("cut short") : message) + ")";
}

// Finishes a read whose header `img` holds (the image is freed either way).
std::shared_ptr<BitmapData> finishRead(png_image& img, const PngFrame& frame, std::string* why) {
  const std::string size = std::to_string(img.width) + "x" + std::to_string(img.height);
  if (img.width == 0 || img.height == 0 ||
      int64_t(img.width) * int64_t(img.height) > BitmapData::kMaxPixels) {
    png_image_free(&img);
    return refuse(why, "a PNG image of " + size + ", more pixels than an image may hold");
  }
  const auto [width, height] = frame(int(img.width), int(img.height));
  if (int64_t(width) < int64_t(img.width) || int64_t(height) < int64_t(img.height)) {
    png_image_free(&img);
    return refuse(why, "a PNG image of " + size + ", which its frame cannot hold");
  }
  // Decoded straight into the image: the byte order that makes each pixel, read as a 32-bit
  // word, 0xAARRGGBB (not premultiplied).
  img.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  auto out = BitmapData::createForOverwrite(width, height, true);
  // The row stride counts components, four a pixel; an image that may be made keeps it in range.
  const auto stride = png_int_32(int64_t(out->width()) * 4);
  if (out->width() == 0) {
    png_image_free(&img);
    return refuse(why, "a PNG image of " + size + ", too large to make");
  }
  if (!png_image_finish_read(&img, nullptr, out->mutablePixels(), stride, nullptr)) {
    const std::string reason = damaged(img);
    png_image_free(&img);
    return refuse(why, reason);
  }
  return out;
}

png_image freshImage() {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  return img;
}

// A file that libpng does not take from its start: too short, no PNG signature, or a header it
// refuses.
std::string notPng(const png_image& img) { return "not a PNG image (" + messageOf(img) + ")"; }

}  // namespace

std::shared_ptr<BitmapData> decodePng(std::span<const uint8_t> bytes, std::string* why) {
  if (bytes.size() < 8) return refuse(why, "not a PNG image (" + std::to_string(bytes.size()) + " bytes)");
  png_image img = freshImage();
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    const bool signed_ = png_sig_cmp(bytes.data(), 0, 8) == 0;
    return refuse(why, signed_ ? damaged(img) : notPng(img));
  }
  return finishRead(img, [](int width, int height) { return std::pair{width, height}; }, why);
}

std::shared_ptr<BitmapData> decodePngFramed(std::FILE* stream, const PngFrame& frame, std::string* why) {
  if (stream == nullptr) return refuse(why, "cannot be read");
  png_image img = freshImage();
  const long start = std::ftell(stream);
  if (!png_image_begin_read_from_stdio(&img, stream)) {
    // Too short for a signature: say how short (libpng only says it could not read); with the
    // signature the file is a PNG image damaged or cut short.
    struct stat info {};
    if (::fstat(::fileno(stream), &info) == 0 && S_ISREG(info.st_mode) && info.st_size < 8) {
      return refuse(why, "not a PNG image (" + std::to_string(info.st_size) + " bytes)");
    }
    uint8_t signature[8] = {};
    const bool signed_ = start >= 0 && std::fseek(stream, start, SEEK_SET) == 0 &&
                         std::fread(signature, 1, sizeof signature, stream) == sizeof signature &&
                         png_sig_cmp(signature, 0, sizeof signature) == 0;
    return refuse(why, signed_ ? damaged(img) : notPng(img));
  }
  return finishRead(img, frame, why);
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
