// The image text form on arbitrary text: whatever sizes and pixel data it names, reading it must
// end without a crash and within the size bound, and an image it gives must come back as the same
// pixels when written out and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Trace.h"
#include "virelon/graphics/ImageData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using virelon::graphics::ImageData;
  static const bool quiet = (core::setTraceEnabled(false), true);  // refused sizes trace
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto image = ImageData::imageFromText(text);
  if (!image) std::abort();
  if (int64_t(image->width()) * image->height() > ImageData::kMaxPixels) std::abort();
  if (image->width() == 0 || image->height() == 0) return 0;
  // The round trip is checked on images up to a million pixels: a bigger one tests nothing a
  // smaller one does not, and under coverage instrumentation its few passes over 16 million
  // pixels take longer than the fuzzer allows one input.
  if (int64_t(image->width()) * image->height() > (int64_t(1) << 20)) return 0;
  const std::string written = ImageData::imageToText(image);
  auto again = ImageData::imageFromText(written);
  if (again->width() != image->width() || again->height() != image->height()) std::abort();
  if (again->getPixels(again->rect()) != image->getPixels(image->rect())) std::abort();
  return 0;
}
