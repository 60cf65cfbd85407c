/*
 * Compares a rendered picture pixel by pixel with a stored PNG and makes the small test texture. A
 * comparison passes through the update switch, the load and the size check before the pixel loop,
 * which fills the failure message and a difference picture together. The actual and difference
 * pictures are saved just when some pixel differs.
 */
#include "GoldenImage.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/display/Png.h"

namespace platform::testing {

namespace {
std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}
}  // namespace

::testing::AssertionResult matchesGolden(const BitmapData& actual, const std::string& name) {
  std::string path = std::string(VIRELON_PLATFORM_TEST_DATA) + "/" + name + ".png";
  const char* update = std::getenv("VIRELON_UPDATE_GOLDEN");
  // Just the exact value 1 turns on rewriting. No comparison takes place then: the result is
  // success whenever the file could be written.
  if (update && std::string(update) == "1") {
    if (!savePngFile(actual, path)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  auto expected = loadPngFile(path);
  if (!expected)
    return ::testing::AssertionFailure()
           << "no golden picture " << path << " (run with VIRELON_UPDATE_GOLDEN=1 to create it)";
  // Must come before the pixel loop, which reads the golden picture at the actual picture's
  // coordinates.
  if (expected->width() != actual.width() || expected->height() != actual.height())
    return ::testing::AssertionFailure() << name << ": size " << actual.width() << "x" << actual.height()
                                         << ", golden " << expected->width() << "x" << expected->height();
  std::ostringstream msg;
  int changed = 0;
  auto diff = BitmapData::create(actual.width(), actual.height(), true, 0);
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      uint32_t a = actual.getPixel32(x, y), e = expected->getPixel32(x, y);
      // Fully transparent pixels are equal whatever their colour bits.
      if (a == e || ((a >> 24) == 0 && (e >> 24) == 0)) {
        // Matching pixels keep their golden colour at a low alpha, so the opaque red ones stand
        // out.
        diff->setPixel32(x, y, 0x20000000u | (e & 0xFFFFFF));
        continue;
      }
      if (++changed <= 8) msg << "\n  (" << x << ", " << y << ") expected " << hex(e) << " actual " << hex(a);
      diff->setPixel32(x, y, 0xFFFF0000u);
    }
  if (changed == 0) return ::testing::AssertionSuccess();
  savePngFile(actual, name + ".actual.png");
  savePngFile(*diff, name + ".diff.png");
  return ::testing::AssertionFailure()
         << name << ": " << changed << " pixel(s) differ from " << path << msg.str() << "\n  wrote " << name
         << ".actual.png and " << name << ".diff.png";
}

std::shared_ptr<BitmapData> testPattern(int w, int h) {
  auto img = BitmapData::create(w, h, true, 0);
  static const uint32_t colors[4] = {0xFFE03030, 0xFF30C040, 0xFF3050E0, 0xFFF0D020};
  // Four stripes across, shifted by two in the lower half. At 8 by 8, x = 5, y = 6 gives 2 + 2 * 1
  // = 4, and 4 % 4 picks the first colour.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->setPixel32(x, y, colors[((x * 4) / w + 2 * ((y * 2) / h)) % 4]);
  img->setPixel32(0, 0, 0x80FFFFFF);
  img->setPixel32(w - 1, h - 1, 0x00000000);
  return img;
}

}  // namespace platform::testing
