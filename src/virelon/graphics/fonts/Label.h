#pragma once
// A text label: a display object showing a text in a bitmap font, in one or more rows laid out in
// a field of a given width with word wrap or truncation, aligned left, right or centred, with an
// optional background box, a one-pixel outline or a drop shadow, tinted, scaled and faded. Its
// glyphs are tiles of up to three tile maps (outline, shadow, characters, bottom to top); the
// background is the label's own vector drawing. Every property setter compares first and lays the
// label out again at once only when the value really changes.
//
// An actor carries at most one label: it places the label through labelX/labelY and its anchor
// (assigned to cacheParentAnchor before updatePosition) and hands its alpha to setAlpha after each
// of its updates.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Point.h"
#include "platform/display/Tilemap.h"
#include "virelon/graphics/EngineScaleUpdateListener.h"
#include "virelon/graphics/fonts/BitmapFont.h"
#include "virelon/graphics/fonts/TextAlign.h"

namespace virelon::models {
class Font;
}

namespace virelon::graphics {

class Label : public platform::Sprite, public EngineScaleUpdateListener {
 public:
  // Without a font the label draws with the registry's "default" font, generating it first when
  // the registry has none.
  explicit Label(std::shared_ptr<BitmapFont> font = nullptr);

  const std::string& get_text() const { return text_; }
  // A backslash followed by "n" becomes a newline; upper-cased when autoUpperCase is on.
  const std::string& set_text(std::string_view text);
  bool get_background() const { return background_; }
  bool set_background(bool on);
  uint32_t get_backgroundColor() const { return backgroundColor_; }
  uint32_t set_backgroundColor(uint32_t rgb);
  bool get_shadow() const { return shadow_; }
  bool set_shadow(bool on);  // turns the outline off
  uint32_t get_shadowColor() const { return shadowColor_; }
  uint32_t set_shadowColor(uint32_t rgb);
  int32_t get_padding() const { return padding_; }
  int32_t set_padding(int32_t pixels);
  uint32_t get_color() const { return color_; }
  uint32_t set_color(uint32_t rgb);
  bool get_useColor() const { return useColor_; }
  bool set_useColor(bool on);
  int32_t get_alignment() const { return alignment_; }
  int32_t set_alignment(int32_t align);
  bool get_multiLine() const { return multiLine_; }
  bool set_multiLine(bool on);
  bool get_outline() const { return outline_; }
  bool set_outline(bool on);  // turns the shadow off
  uint32_t get_outlineColor() const { return outlineColor_; }
  uint32_t set_outlineColor(uint32_t rgb);
  const std::shared_ptr<BitmapFont>& get_font() const { return font_; }
  const std::shared_ptr<BitmapFont>& set_font(std::shared_ptr<BitmapFont> font);
  const std::shared_ptr<models::Font>& get_virelonFont() const { return virelonFont_; }
  // Takes the resource's loaded bitmap font. A resource without one (or none at all) leaves the
  // label drawing with the font it has.
  const std::shared_ptr<models::Font>& set_virelonFont(std::shared_ptr<models::Font> font);
  int32_t get_lineSpacing() const { return lineSpacing_; }
  int32_t set_lineSpacing(int32_t pixels);  // stores the absolute value
  double get_fontScale() const { return fontScale_; }
  double set_fontScale(double scale);  // stores the absolute value
  int32_t get_letterSpacing() const { return letterSpacing_; }
  int32_t set_letterSpacing(int32_t pixels);
  bool get_autoUpperCase() const { return autoUpperCase_; }
  bool set_autoUpperCase(bool on);  // switching off keeps the text as it is
  bool get_wordWrap() const { return wordWrap_; }
  bool set_wordWrap(bool on);
  bool get_fixedWidth() const { return fixedWidth_; }
  bool set_fixedWidth(bool on);
  double get_labelX() const { return labelX; }
  double set_labelX(double x);
  double get_labelY() const { return labelY; }
  double set_labelY(double y);

  // The field width; 0 or less becomes 1. Returns the value used. (A whole number picks this
  // one; the display object's own setWidth(double) stays reachable.)
  using platform::Sprite::setWidth;
  int32_t setWidth(int32_t width);
  int32_t fieldWidth() const { return fieldWidth_; }
  void setAlpha(double alpha);
  double getAlpha() const { return alpha_; }

  // Lays out again when a change is pending; updateBitmapData lays out unconditionally.
  void update();
  void updateBitmapData();
  // One colour-matrix filter colourising the tile map fully toward the colour.
  static void tint(platform::Tilemap& tilemap, uint32_t rgb);
  // Display position = labelX/Y in scene units times the engine scale, less the parent's anchor.
  void updatePosition();
  void updateScale() override;
  // Drops both fonts, the children and the tile maps.
  void destroy();

  // The rows and box of the last layout.
  const std::vector<std::string>& rows() const { return rows_; }
  int32_t boxWidth() const { return boxWidth_; }
  int32_t boxHeight() const { return boxHeight_; }
  bool pendingTextChange() const { return pendingTextChange_; }
  const std::shared_ptr<platform::Tilemap>& characterTilemap() const { return characterTilemap_; }
  const std::shared_ptr<platform::Tilemap>& outlineTilemap() const { return outlineTilemap_; }
  const std::shared_ptr<platform::Tilemap>& shadowTilemap() const { return shadowTilemap_; }

  double labelX = 0, labelY = 0;
  platform::Point cacheParentAnchor;

 private:
  // Stores the value and lays out again when it differs from the stored one.
  template <class T>
  T change(T& field, T value) {
    if (field != value) {
      field = value;
      relayout();
    }
    return value;
  }
  void relayout();
  int32_t measure(std::string_view text) const;
  void splitLine(std::string_view line, int32_t& calcWidth);
  std::shared_ptr<platform::Tilemap> layer(uint32_t tintColor, bool tinted);

  std::shared_ptr<models::Font> virelonFont_;
  std::shared_ptr<BitmapFont> font_;
  std::string text_;
  uint32_t color_ = 0;
  bool useColor_ = true;
  bool outline_ = false;
  uint32_t outlineColor_ = 0;
  bool shadow_ = false;
  uint32_t shadowColor_ = 0;
  bool background_ = false;
  uint32_t backgroundColor_ = 0xFFFFFF;
  int32_t alignment_ = TextAlign::LEFT;
  int32_t padding_ = 0;
  int32_t lineSpacing_ = 0;
  int32_t letterSpacing_ = 0;
  double fontScale_ = 1.0;
  bool autoUpperCase_ = false;
  bool wordWrap_ = true;
  bool fixedWidth_ = true;
  bool pendingTextChange_ = false;
  int32_t fieldWidth_ = 1;
  bool multiLine_ = false;
  double alpha_ = 1.0;
  std::shared_ptr<platform::Tilemap> shadowTilemap_, outlineTilemap_, characterTilemap_;

  std::vector<std::string> rows_;
  int32_t boxWidth_ = 0, boxHeight_ = 0;
};

}  // namespace virelon::graphics
