/*
 * Reads a bitmap font's XML description and glyph image through Media and hands both to a
 * BitmapFont. Loading and unloading are guarded by graphicsLoaded, so repeated calls do nothing.
 * The built-in font also publishes its glyphs in the static defaultFont, which other fonts fall
 * back to when they unload.
 */
#include "virelon/models/Font.h"

#include <pugixml.hpp>

#include "core/Lasting.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/Media.h"
#include "virelon/models/scene/Tileset.h"

namespace virelon::models {

namespace {

// The parsed description; false (traced once) when it is missing, not well-formed, or lists no
// glyphs (no "chars" element under a "font" element).
bool parseDescription(const std::string& path, pugi::xml_document& document, bool needGlyphs = true) {
  std::optional<std::string> text = Media::assets ? Media::assets->getText(path) : std::nullopt;
  if (!text) {
    core::trace("Font - missing description " + path);
    return false;
  }
  const pugi::xml_parse_result parsed = document.load_buffer(text->data(), text->size());
  if (!parsed) {
    core::trace("Font - " + path + " is not well-formed XML: " + parsed.description());
    // pugixml can leave a partly built tree after a parse error, so it is cleared and the caller
    // goes on with an empty document.
    document.reset();
    return false;
  }
  if (needGlyphs) {
    bool listed = false;
    for (const pugi::xml_node& font : document.children("font")) listed = listed || font.child("chars");
    if (!listed) {
      core::trace("Font - " + path + " lists no glyphs");
      return false;
    }
  }
  return true;
}

std::string gameFontPath(int32_t id, const char* ext) { return graphicsPath("font-" + core::formatInt(id) + ext); }

}  // namespace

Font::Font(int32_t id, int32_t atlas, std::string fontName, bool builtIn)
    : Resource(id, std::move(fontName), atlas), isDefault(builtIn) {
  // This runs after the member initialisers, so loadGraphics already sees the right isDefault and
  // a false graphicsLoaded.
  if (isAtlasActive()) loadGraphics();
}

void Font::loadGraphics() {
  // Graphics come and go with scenes, also when a resource's build loads them.
  const core::lasting::Pause heap;
  if (graphicsLoaded) return;
  pugi::xml_document description;
  auto glyphs = std::make_shared<graphics::BitmapFont>();
  if (isDefault) {
    // The result is not needed: a failed read has been traced, and loadAngelCode then gets
    // whatever the document holds.
    parseDescription("assets/graphics/default-font.fnt", description);
    std::string why;
    const char* path = "assets/graphics/default-font.png";
    auto image = Media::assets ? Media::assets->getBitmapData(path, true, &why) : nullptr;
    if (Media::assets && !image) Media::imageFailed(*Media::assets, path, why, "the default font");
    glyphs->loadAngelCode(std::move(image), description);
    defaultFont = glyphs;
    fontScale = EngineState::SCALE;
    glyphs->isDefault = true;
  } else {
    parseDescription(gameFontPath(ID, ".fnt"), description);
    std::string why;
    const std::string path = gameFontPath(ID, ".png");
    auto image = Media::assets ? Media::assets->getBitmapData(path, false, &why) : nullptr;
    if (Media::assets && !image) Media::imageFailed(*Media::assets, path, why, Media::resourceUse("font", ID, name));
    glyphs->loadAngelCode(std::move(image), description);
    fontScale = 1;
  }
  font = std::move(glyphs);
  letterSpacing = 0;
  graphicsLoaded = true;
}

// Must come after the built-in font has loaded for the fallback to have glyphs; with defaultFont
// still null, font becomes null and getHeight returns 0.
void Font::unloadGraphics() {
  if (!graphicsLoaded) return;
  font = defaultFont;
  fontScale = 1;
  letterSpacing = 0;
  graphicsLoaded = false;
}

// Loading and unloading both set the spacing back to 0, so a caller has to set it again after
// either.
void Font::setLetterSpacing(double spacing) { letterSpacing = core::toInt32(spacing); }

bool Font::isBitmapFont(const pugi::xml_document* xml) const {
  pugi::xml_document own;
  if (xml == nullptr) {
    // Glyphs are not required here because only the info element matters. After a failed read the
    // document is empty and the answer is false.
    parseDescription(gameFontPath(ID, ".fnt"), own, false);
    xml = &own;
  }
  for (pugi::xml_node font = xml->child("font"); font; font = font.next_sibling("font")) {
    for (pugi::xml_node info = font.child("info"); info; info = info.next_sibling("info")) {
      // Presence alone counts, so lspace="0" also gives true.
      if (info.attribute("lspace")) return true;
    }
  }
  return false;
}

}  // namespace virelon::models
