#pragma once
// The resource of one bitmap font: its glyph image and AngelCode-style XML description turned
// into a BitmapFont. The built-in default font (ID -1) reads "assets/graphics/default-font.*"
// whatever the asset scale and is drawn scaled by EngineState::SCALE; a game font reads
// "assets/graphics/<scale>/font-<ID>.*" and is drawn at scale 1. A font whose own glyphs are not
// loaded draws with the default font's.
#include <cstdint>
#include <memory>
#include <string>

#include "virelon/graphics/fonts/BitmapFont.h"
#include "virelon/models/Resource.h"

namespace pugi {
class xml_document;
}

namespace virelon::models {

class Font : public Resource {
 public:
  // Note the order: atlas before name. Loads at once when the atlas is active.
  Font(int32_t ID, int32_t atlasID, std::string name, bool isDefault);

  // A description that is missing or not well-formed XML gives a font without glyphs of its own
  // (traced); the font still counts as loaded.
  void loadGraphics() override;
  void unloadGraphics() override;
  int32_t getHeight() const { return font ? font->getFontHeight() : 0; }
  void setLetterSpacing(double spacing);
  // Whether the description's font/info element carries an "lspace" attribute. Without a
  // document, this font's game-font description is read.
  bool isBitmapFont(const pugi::xml_document* xml = nullptr) const;

  std::shared_ptr<graphics::BitmapFont> font;
  double fontScale = 0;
  int32_t letterSpacing = 0;
  bool isDefault;
  bool graphicsLoaded = false;

  static inline std::shared_ptr<graphics::BitmapFont> defaultFont;
  static void resetStatics() { defaultFont = nullptr; }
};

}  // namespace virelon::models
