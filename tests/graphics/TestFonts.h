#pragma once
// Fonts for the text tests, with glyph art of our own: an AngelCode font (descriptor text plus
// glyph image) with "H", "i", "m", the blank and "é" (code 233), larger than the default font.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"
#include "virelon/graphics/fonts/BitmapFont.h"

namespace graphicstest {

// An image of white pixels where the rows have '#', transparent elsewhere, placed at (x, y) of
// a transparent image of the given size (rows may be added to one image several times).
void paint(platform::BitmapData& image, int x, int y, const std::vector<std::string>& rows,
           uint32_t color = 0xFFFFFFFF);

// The AngelCode test font: its descriptor and its glyph image.
extern const char* const kAngelDescriptor;
std::shared_ptr<platform::BitmapData> angelImage();
std::shared_ptr<virelon::graphics::BitmapFont> angelFont();

// A font built from a descriptor text over a blank 64 x 64 image.
std::shared_ptr<virelon::graphics::BitmapFont> fontFromDescriptor(const std::string& xml);

}  // namespace graphicstest
