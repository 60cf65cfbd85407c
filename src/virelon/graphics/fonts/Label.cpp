/*
 * Lays out a text label and draws it as tile maps, with optional background, outline and shadow.
 * Changes to the text or its settings lead to updateBitmapData, which splits the text into rows,
 * sizes the box, replaces the child maps and has the font render each row into them. Row splitting
 * and alignment share one measure, so they use the same spacing and scale as the drawing.
 * Positions are kept unscaled in labelX and labelY and multiplied by the engine scale when
 * applied.
 */
#include "virelon/graphics/fonts/Label.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/fonts/DefaultFontGenerator.h"
#include "virelon/models/Font.h"
#include "virelon/utils/ColorMatrix.h"

namespace virelon::graphics {

namespace {

// Gives one part more than there are separators, so the result is never empty: "" gives one empty
// part, and "a  b" split at blanks gives "a", "" and "b".
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The row without its last character (the trailing blank, or the character that no longer fit).
std::string withoutLast(const std::string& row) { return row.empty() ? row : row.substr(0, row.size() - 1); }

// Only a to z change, so the result does not depend on the locale and bytes of 128 or more stay as
// they are.
std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// Without a font the label shares the registry's "default", which is generated only when the
// registry lacks it. The font must be set before the first layout, which does nothing without one.
Label::Label(std::shared_ptr<BitmapFont> font) : font_(std::move(font)) {
  if (!font_) {
    if (!BitmapFont::fetch("default")) DefaultFontGenerator::generateAndStoreDefaultFont();
    font_ = BitmapFont::fetch("default");
  }
  setCacheAsBitmap(true);
  pendingTextChange_ = true;
  updateBitmapData();
}

// A backslash followed by n, as two characters, becomes one line break. The converted copy is
// complete before text_ changes, so the argument may view text_ itself.
const std::string& Label::set_text(std::string_view text) {
  std::string converted;
  converted.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      converted.push_back('\n');
      ++i;
    } else {
      converted.push_back(text[i]);
    }
  }
  if (converted == text_) return text_;
  text_ = autoUpperCase_ ? upperCased(std::move(converted)) : std::move(converted);
  relayout();
  return text_;
}

bool Label::set_background(bool on) { return change(background_, on); }

uint32_t Label::set_backgroundColor(uint32_t rgb) {
  if (backgroundColor_ != rgb) {
    backgroundColor_ = rgb;
    // A hidden background needs no new layout; the colour is kept for when it is shown.
    if (background_) relayout();
  }
  return rgb;
}

bool Label::set_shadow(bool on) {
  if (shadow_ != on) {
    shadow_ = on;
    // Shadow and outline exclude each other: a change to either one switches the other off.
    outline_ = false;
    relayout();
  }
  return on;
}

bool Label::set_outline(bool on) {
  if (outline_ != on) {
    outline_ = on;
    shadow_ = false;
    relayout();
  }
  return on;
}

uint32_t Label::set_shadowColor(uint32_t rgb) { return change(shadowColor_, rgb); }
int32_t Label::set_padding(int32_t pixels) { return change(padding_, pixels); }
uint32_t Label::set_color(uint32_t rgb) { return change(color_, rgb); }
bool Label::set_useColor(bool on) { return change(useColor_, on); }
int32_t Label::set_alignment(int32_t align) { return change(alignment_, align); }
bool Label::set_multiLine(bool on) { return change(multiLine_, on); }
uint32_t Label::set_outlineColor(uint32_t rgb) { return change(outlineColor_, rgb); }
int32_t Label::set_letterSpacing(int32_t pixels) { return change(letterSpacing_, pixels); }
bool Label::set_wordWrap(bool on) { return change(wordWrap_, on); }
bool Label::set_fixedWidth(bool on) { return change(fixedWidth_, on); }

const std::shared_ptr<BitmapFont>& Label::set_font(std::shared_ptr<BitmapFont> font) {
  // Fonts are compared by identity, so glyphs changed inside the same font object do not cause a
  // new layout.
  if (font_ != font) {
    font_ = std::move(font);
    relayout();
  }
  return font_;
}

const std::shared_ptr<models::Font>& Label::set_virelonFont(std::shared_ptr<models::Font> font) {
  virelonFont_ = std::move(font);
  // A model font that has no glyphs yet is remembered, but the label goes on with its present
  // glyphs until updateScale looks again.
  if (virelonFont_ && virelonFont_->font) set_font(virelonFont_->font);
  return virelonFont_;
}

int32_t Label::set_lineSpacing(int32_t pixels) {
  if (lineSpacing_ != pixels) {
    // Only the size of the spacing counts: -3 is stored as 3, though -3 is returned. INT32_MIN has
    // no positive counterpart, so it becomes the largest value.
    lineSpacing_ = pixels == INT32_MIN ? INT32_MAX : std::abs(pixels);
    relayout();
  }
  return pixels;
}

double Label::set_fontScale(double scale) {
  const double magnitude = std::abs(scale);
  if (fontScale_ != magnitude) {
    fontScale_ = magnitude;
    relayout();
  }
  return scale;
}

bool Label::set_autoUpperCase(bool on) {
  if (autoUpperCase_ != on) {
    autoUpperCase_ = on;
    relayout();
    // The text already set is converted too. Its original letters are not kept, so switching this
    // off later leaves it in upper case.
    if (on) set_text(upperCased(text_));
  }
  return on;
}

// The unscaled x is kept beside the scaled position, so updatePosition can work it out afresh when
// the scale changes: 10 at scale 2 is placed at 20.
double Label::set_labelX(double x) {
  setX(x * EngineState::SCALE);
  labelX = x;
  return x;
}

double Label::set_labelY(double y) {
  setY(y * EngineState::SCALE);
  labelY = y;
  return y;
}

int32_t Label::setWidth(int32_t width) {
  if (width <= 0) width = 1;
  return change(fieldWidth_, width);
}

void Label::setAlpha(double alpha) { change(alpha_, alpha); }

// The flag stays set when a layout was asked for while there was no font, so the layout is tried
// again here.
void Label::update() {
  if (pendingTextChange_) updateBitmapData();
}

void Label::relayout() {
  pendingTextChange_ = true;
  updateBitmapData();
}

int32_t Label::measure(std::string_view text) const { return font_->getTextWidth(text, letterSpacing_, fontScale_); }

// The colour is a filter on the whole map, so one map has one colour; outline, shadow and text
// therefore each need their own.
void Label::tint(platform::Tilemap& tilemap, uint32_t rgb) {
  utils::ColorMatrix matrix;
  matrix.colorize(int32_t(rgb), 1);
  tilemap.setFilters({matrix.getFilter()});
}

// One line of a fixed-width field becomes rows: words move to the next row when they no longer
// fit (word wrap), or the line ends at the first character that does not fit (truncation). A row
// fits when its width with one trailing blank is at most the field width.
void Label::splitLine(std::string_view line, int32_t& calcWidth) {
  std::vector<std::string> words = split(line, ' ');
  std::string row;
  size_t p = 0;
  bool changed = false;
  while (p < words.size()) {
    const std::string trial = row + words[p] + " ";
    changed = false;
    if (wordWrap_) {
      if (measure(trial) > fieldWidth_) {
        if (row.empty()) {
          words.erase(words.begin() + std::ptrdiff_t(p));  // wider than the field on its own
        } else {
          // With characters 1 wide and a field of 6, "aa bb cc" stores "aa bb" here, because "aa
          // bb cc " measures 9.
          rows_.push_back(withoutLast(row));
        }
        row.clear();
        if (multiLine_) {
          // The first p words are those already in the stored row. The word that did not fit stays
          // and opens the next row; without multi-line the rest is dropped.
          words.erase(words.begin(), words.begin() + std::ptrdiff_t(std::min(p, words.size())));
        } else {
          words.clear();
        }
        p = 0;
        changed = true;
      } else {
        row = trial;
        ++p;
      }
      continue;
    }
    if (measure(trial) <= fieldWidth_) {
      row = trial;
      ++p;
      continue;
    }
    const int32_t before = measure(row);
    bool overflowed = false;
    for (char c : words[p]) {
      std::string longer = row + c;
      if (measure(longer) <= fieldWidth_) {
        row = std::move(longer);
        continue;
      }
      overflowed = true;
      break;
    }
    // Every character fitted: the same word is tried again after its own characters, which
    // overflows within it. When the row did not grow (an empty word, or characters without
    // width) that would repeat for ever, so the line ends there as if a character had not fit.
    if (overflowed || measure(row) <= before) {
      rows_.push_back(withoutLast(row));
      row.clear();
      p = words.size();
      changed = true;
    }
  }
  // changed is true only when the last step ended a row, so nothing is left over. Otherwise the
  // remaining words form the final row.
  if (!changed) {
    rows_.push_back(withoutLast(row));
    calcWidth = std::max(calcWidth, measure(rows_.back()));
  }
}

// Children are drawn in the order they are added, so the caller makes the text layer last. The box
// size must be known before this is called.
std::shared_ptr<platform::Tilemap> Label::layer(uint32_t tintColor, bool tinted) {
  auto map = std::make_shared<platform::Tilemap>(boxWidth_, boxHeight_, font_->getTileset());
  if (tinted) tint(*map, tintColor);
  addChild(map);
  return map;
}

void Label::updateBitmapData() {
  if (!font_) return;
  rows_.clear();
  // Starting from the field width keeps a short text from making the box narrower than the field.
  int32_t calcWidth = fieldWidth_;
  std::vector<std::string> lines = split(text_, '\n');
  // split gives at least one line, so this only ever cuts the list down to the first.
  if (!multiLine_) lines.resize(1);
  for (const std::string& line : lines) {
    if (!fixedWidth_) {
      rows_.push_back(line);
      calcWidth = std::max(calcWidth, measure(line));
    } else {
      splitLine(line, calcWidth);
    }
  }

  const int64_t rows = int64_t(rows_.size());
  const int32_t fontHeight = font_->getFontHeight();
  // A text 50 wide with padding 3 and an outline gives 50 + 6 + 2 = 58.
  boxWidth_ = core::toInt32(double(calcWidth) + 2.0 * padding_ + (outline_ ? 2 : 0));
  // Two rows of font height 10 at scale 1.5 with a shadow make 31; padding 3 brings 37, and one
  // gap of line spacing 4 brings 41. The lower limit of 1 keeps some height when there are no
  // rows.
  const double glyphs = std::max(1.0, double(rows) * fontHeight * fontScale_ + (shadow_ ? 1 : 0) + (outline_ ? 2 : 0));
  boxHeight_ = core::toInt32(std::floor(2.0 * padding_ + glyphs) + (rows > 0 ? double(rows - 1) * lineSpacing_ : 0.0));

  graphics().clear();
  if (background_) {
    graphics().beginFill(backgroundColor_, alpha_);
    graphics().drawRect(0, 0, boxWidth_, boxHeight_);
    graphics().endFill();
  }

  // The old maps have to go first, or the previous text would stay visible beneath the new one.
  removeChildren();
  outlineTilemap_ = outline_ ? layer(outlineColor_, true) : nullptr;
  shadowTilemap_ = shadow_ ? layer(shadowColor_, true) : nullptr;
  characterTilemap_ = layer(color_, useColor_);

  // The scaled height is rounded down so that rows start on whole pixels: height 11 at scale 1.5
  // with spacing 4 gives rows at 0, 20 and 40.
  const double pitch = std::floor(fontHeight * fontScale_) + lineSpacing_;
  for (size_t r = 0; r < rows_.size(); ++r) {
    const std::string& row = rows_[r];
    const double rowY = pitch * double(r);
    const int32_t w = measure(row);
    double ox = 0;
    if (alignment_ == TextAlign::CENTER) {
      ox = std::floor(double((fixedWidth_ ? fieldWidth_ : boxWidth_) - int64_t(w)) * 0.5);
    } else if (alignment_ == TextAlign::RIGHT) {
      // The box includes the padding on both sides and drawing adds one side back: box 60, row 40
      // and padding 3 give 14, so the row is drawn from 17 to 57.
      ox = fixedWidth_ ? double(fieldWidth_) - w : double(boxWidth_) - w - 2.0 * padding_;
    }
    double dy = 0;
    auto draw = [&](platform::Tilemap& map, double x, double y) {
      font_->render(map, row, alpha_, x, y, letterSpacing_, fontScale_);
    };
    // Nine copies at offsets 0 to 2 form the outline. The text then moves by 1 both ways to lie on
    // the middle copy, which leaves a border one pixel wide.
    if (outline_) {
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) draw(*outlineTilemap_, ox + padding_ + i, rowY + padding_ + j);
      ox += 1;
      dy = 1;
    }
    // The shadow lies one pixel right of and below the text.
    if (shadow_) draw(*shadowTilemap_, ox + padding_ + 1, rowY + dy + padding_ + 1);
    draw(*characterTilemap_, ox + padding_, rowY + dy + padding_);
  }
  pendingTextChange_ = false;
}

// Starts from the unscaled position each time, so repeated calls do not add up: labelX 10 at scale
// 2 with an anchor of 5 gives 15.
void Label::updatePosition() {
  setX(EngineState::SCALE * labelX - cacheParentAnchor.x);
  setY(EngineState::SCALE * labelY - cacheParentAnchor.y);
}

void Label::updateScale() {
  updatePosition();
  // The model font may hold another bitmap font by now; set_font lays out again only if it does.
  if (virelonFont_ && virelonFont_->font) set_font(virelonFont_->font);
}

// Once the font is gone updateBitmapData returns at once, so later changes to the text are stored
// without being drawn.
void Label::destroy() {
  font_.reset();
  virelonFont_.reset();
  removeChildren();
  shadowTilemap_.reset();
  outlineTilemap_.reset();
  characterTilemap_.reset();
}

}  // namespace virelon::graphics
