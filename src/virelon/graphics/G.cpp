/*
 * Turns drawing calls in scene units into pixel commands on the bound surface. The fields x and y
 * hold the origin in pixels, set by translateToActor, translateToScreen or moveTo before drawing.
 * Shapes take the camera off that origin in startGraphics and put it back in endGraphics, and a
 * polygon holds the shift from its begin to its end. Images and text work out their own target
 * point and leave the origin alone. Colours, alpha, stroke and font stay in force until changed or
 * reset.
 */
#include "virelon/graphics/G.h"

#include <cmath>

#include "core/ClassInfo.h"
#include "core/Numbers.h"
#include "platform/display/Graphics.h"
#include "virelon/Config.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/StringCache.h"
#include "virelon/graphics/fonts/BitmapFont.h"
#include "virelon/models/Font.h"
#include "virelon/models/actor/Actor.h"

namespace virelon::graphics {

namespace {

// Truncation toward zero to a whole number, as a double (pixel offsets and sizes).
double whole(double v) { return std::trunc(v); }

// Arguments of the operations reached by name: missing ones read as null.
core::Value arg(std::span<const core::Value> args, size_t i) { return i < args.size() ? args[i] : core::Value(); }
std::string text(std::span<const core::Value> args) {
  return core::ValueCodec<std::string>::fromValue(arg(args, 0));
}
double number(std::span<const core::Value> args, size_t i) {
  return core::ValueCodec<double>::fromValue(arg(args, i));
}

}  // namespace

// Copies the scale in force at construction; the methods below read scaleX and scaleY but do not
// write them. font and defaultFont start as the same object, so a change made through one shows in
// the other until another font is set.
G::G() : scaleX(EngineState::SCALE), scaleY(EngineState::SCALE) {
  defaultFont = std::make_shared<models::Font>(-1, 0, std::string(), true);
  font = defaultFont;
}

// An actor that has been destroyed, or was null when bound, counts as not on the HUD, so the shift
// still applies.
bool G::cameraShiftApplies() const {
  if (!drawActor) return false;
  const auto a = actor.lock();
  return !a || !a->isHUD;
}

// Sign 1 takes the camera off the origin and -1 puts it back: x 100 with cameraX 30 becomes 70,
// then 100 again. The two calls cancel only if the camera, drawActor and the actor's HUD state are
// the same at both, so none of them may change between a start and its end.
void G::shiftByCamera(double sign) {
  if (!cameraShiftApplies()) return;
  x -= sign * EngineState::cameraX;
  y -= sign * EngineState::cameraY;
}

void G::applyLineStyle() {
  if (!graphics) return;
  if (strokeSize != 0) {
    graphics->lineStyle(strokeSize, static_cast<uint32_t>(strokeColor), alpha, false, platform::CapsStyle::Round,
                        platform::JointStyle::Round, 3);
  } else {
    graphics->lineStyle();
  }
}

void G::startGraphics() {
  shiftByCamera(1);
  applyLineStyle();
}

void G::endGraphics() {
  shiftByCamera(-1);
  // Clearing the line style keeps this shape's outline off whatever is drawn next, such as
  // drawImage, which sets no style itself.
  if (graphics) graphics->lineStyle();
}

void G::drawLine(double x1, double y1, double x2, double y2) {
  // The surface is checked before startGraphics, so an early return leaves the origin unshifted.
  if (!graphics) return;
  // Only the arguments are scaled; x is already in pixels and is read after the camera shift. With
  // scaleX 2, x 100 and cameraX 30, x1 = 10 lands at 70 + 20 = 90.
  x1 *= scaleX;
  y1 *= scaleY;
  x2 *= scaleX;
  y2 *= scaleY;
  startGraphics();
  graphics->moveTo(x + x1, y + y1);
  graphics->lineTo(x + x2, y + y2);
  endGraphics();
}

void G::drawRect(double px, double py, double width, double height) {
  if (!graphics) return;
  startGraphics();
  graphics->drawRect(x + px * scaleX, y + py * scaleY, width * scaleX, height * scaleY);
  endGraphics();
}

void G::fillRect(double px, double py, double width, double height) {
  if (!graphics) return;
  startGraphics();
  graphics->beginFill(static_cast<uint32_t>(fillColor), alpha);
  graphics->drawRect(x + px * scaleX, y + py * scaleY, width * scaleX, height * scaleY);
  graphics->endFill();
  endGraphics();
}

void G::drawRoundRect(double px, double py, double width, double height, double arc) {
  if (!graphics) return;
  startGraphics();
  // arc serves as both width and height of the corner and is passed in pixels, so corners keep
  // their size when the scale changes.
  graphics->drawRoundRect(x + px * scaleX, y + py * scaleY, width * scaleX, height * scaleY, arc, arc);
  endGraphics();
}

void G::fillRoundRect(double px, double py, double width, double height, double arc) {
  if (!graphics) return;
  startGraphics();
  graphics->beginFill(static_cast<uint32_t>(fillColor), alpha);
  graphics->drawRoundRect(x + px * scaleX, y + py * scaleY, width * scaleX, height * scaleY, arc, arc);
  graphics->endFill();
  endGraphics();
}

void G::drawCircle(double px, double py, double radius) {
  if (!graphics) return;
  startGraphics();
  graphics->drawCircle(x + px * scaleX, y + py * scaleY, radius * scaleX);
  endGraphics();
}

void G::fillCircle(double px, double py, double radius) {
  if (!graphics) return;
  startGraphics();
  graphics->beginFill(static_cast<uint32_t>(fillColor), alpha);
  graphics->drawCircle(x + px * scaleX, y + py * scaleY, radius * scaleX);
  graphics->endFill();
  endGraphics();
}

void G::fillPixel(double px, double py) {
  if (!graphics) return;
  startGraphics();
  // startGraphics is called for its camera shift; the outline it may have set is dropped at once,
  // or a stroke would widen the pixel.
  graphics->lineStyle();
  graphics->beginFill(static_cast<uint32_t>(fillColor), alpha);
  // Uses the engine's scale directly and cuts offsets and side to whole pixels: at scale 1.5, px 3
  // gives 4.5 and so 4, and the side is 1.
  const double side = whole(EngineState::SCALE);
  graphics->drawRect(x + whole(EngineState::SCALE * px), y + whole(EngineState::SCALE * py), side, side);
  graphics->endFill();
  endGraphics();
}

void G::beginDrawPolygon() {
  // A polygon begun while another is open starts over: the open one's camera shift is undone
  // first, so the origin is shifted once, not once per begin.
  if (polygonOpen_) shiftByCamera(-1);
  // True means outline only; addPointToPolygon and endDrawingPolygon test it to decide whether
  // there is a fill to open or close.
  drawPoly = true;
  shiftByCamera(1);
  polygonOpen_ = true;
  applyLineStyle();
  if (graphics) graphics->moveTo(x, y);
  pointCounter = 0;
}

void G::beginFillPolygon() {
  if (polygonOpen_) shiftByCamera(-1);
  drawPoly = false;
  shiftByCamera(1);
  polygonOpen_ = true;
  applyLineStyle();
  if (graphics) graphics->moveTo(x, y);
  pointCounter = 0;
}

void G::addPointToPolygon(double px, double py) {
  if (!graphics) return;
  const double sx = px * scaleX, sy = py * scaleY;
  // The first corner is kept without the origin, which is added back when the outline is closed.
  // Moving there first replaces the pen position left by the begin, so no line runs from the
  // origin to the corner.
  if (pointCounter == 0) {
    firstX = sx;
    firstY = sy;
    graphics->moveTo(x + sx, y + sy);
    if (!drawPoly) graphics->beginFill(static_cast<uint32_t>(fillColor), alpha);
  }
  ++pointCounter;
  graphics->lineTo(x + sx, y + sy);
}

void G::endDrawingPolygon() {
  if (graphics && pointCounter >= 2) {
    // Closing has to come before the shift is undone, because firstX + x must use the same shifted
    // origin as the corners did.
    graphics->lineTo(firstX + x, firstY + y);
    if (!drawPoly) graphics->endFill();
  } else if (graphics && pointCounter == 1 && !drawPoly) {
    // A filled polygon of one point began a fill: end it, so it takes no later shape along.
    graphics->endFill();
  }
  // Whatever was added, the begin's camera shift and line style are undone: a polygon of fewer
  // than two points must not leave the origin shifted for every later drawing of the frame.
  if (polygonOpen_) shiftByCamera(-1);
  polygonOpen_ = false;
  pointCounter = 0;
  if (graphics) graphics->lineStyle();
}

std::shared_ptr<platform::BitmapData> G::faded(const platform::BitmapData& image) {
  // The alpha is cut into a copy on the CPU through a mask of black at that alpha. An image whose
  // pixels live only on the GPU (dropped under disposeImages) cannot be read here; the frames the
  // engine drops are never handed to scripts as images (they stay readable where scripts may
  // draw them), so such an image is simply not drawn.
  if (!image.readable()) return nullptr;
  const int w = image.width(), h = image.height();
  point2 = {0, 0};
  rect2 = {0, 0, double(w), double(h)};
  // Black at the wanted alpha: alpha 0.2 gives 0.2 * 255 = 51, so the mask colour is 0x33000000.
  const uint32_t maskColor = static_cast<uint32_t>(toARGB(0, core::toInt32(alpha * 255)));
  platform::BitmapData mask(w, h, true, maskColor);
  auto copy = platform::BitmapData::create(w, h, true, 0);
  copy->copyPixels(image, rect2, point2, &mask, {}, true);
  return copy;
}

void G::drawImage(const std::shared_ptr<platform::BitmapData>& image, double px, double py, double angle) {
  if (!graphics || !image || image->width() == 0 || image->height() == 0) return;
  const int w = image->width(), h = image->height();
  rect = {0, 0, double(w), double(h)};
  point = {x + px * scaleX, y + py * scaleY};
  // The camera is taken off the local point, not off x and y, so the returns further down have
  // nothing to undo.
  if (cameraShiftApplies()) point.offset(-EngineState::cameraX, -EngineState::cameraY);
  mtx.identity();
  // Rotating before translating turns the image about its own top-left corner; the other order
  // would swing it around the surface's origin.
  mtx.rotate(angle);
  mtx.translate(point.x, point.y);

  std::shared_ptr<platform::BitmapData> picture = image;
  if (alpha != 1) {
    // faded works in rect2 and point2, which leaves rect and point intact for the steps below.
    picture = faded(*image);
    if (!picture) return;
  }
  if (angle == 0) {
    graphics->beginBitmapFill(picture, &mtx);
    graphics->drawRect(point.x, point.y, w, h);
    graphics->endFill();
    return;
  }
  // Turned: a copy with a one-pixel transparent border (so smoothing fades the edges out), filled
  // over exactly the turned rectangle of that copy. The fill's corners follow the matrix, so the
  // whole turned image is covered wherever it is drawn, and nothing outside it is touched.
  auto bordered = platform::BitmapData::create(w + 2, h + 2, true, 0);
  // Placed at (1, 1) in a copy two pixels larger each way: a 10-pixel-wide image fills columns 1
  // to 10 of 12.
  bordered->copyPixels(*picture, rect, {1, 1}, nullptr, {}, true);
  graphics->beginBitmapFill(bordered, &mtx, false, Config::antialias);
  const platform::Point corners[4] = {mtx.transformPoint({0, 0}), mtx.transformPoint({double(w + 2), 0}),
                                      mtx.transformPoint({double(w + 2), double(h + 2)}),
                                      mtx.transformPoint({0, double(h + 2)})};
  graphics->moveTo(corners[0].x, corners[0].y);
  for (int i = 1; i < 4; ++i) graphics->lineTo(corners[i].x, corners[i].y);
  graphics->lineTo(corners[0].x, corners[0].y);
  graphics->endFill();
}

void G::drawString(std::string_view text, double px, double py) {
  if (!graphics) return;
  // font can be null if the field was written directly; resetFont tries the default, and the
  // second test covers a default that is null too.
  if (!font) resetFont();
  if (!font) return;
  const platform::Point p = StringCache::targetPoint(px, py, x, y, scaleX, scaleY, cameraShiftApplies());
  StringCache::drawString(*graphics, text, p.x, p.y, *font, alpha);
}

void G::translate(double dx, double dy) {
  x += dx * scaleX;
  y += dy * scaleY;
}

// Replaces the origin, dropping the effect of earlier translate calls. With null, the mode still
// changes but the origin stays as it was.
void G::translateToActor(const std::shared_ptr<models::Actor>& a) {
  drawActor = true;
  actor = a;
  if (!a) return;
  if (!a->smoothMove) {
    x = a->colX * scaleX;
    y = a->colY * scaleY;
  } else {
    // Steps back from the draw position by half the cached size, rounded down, and by the current
    // offset: drawX 100, cacheWidth 33, offset 4 and scale 2 give (100 - 16 - 4) * 2 = 160.
    x = (a->drawX - std::floor(a->cacheWidth / 2) - a->currOffset.x) * scaleX;
    y = (a->drawY - std::floor(a->cacheHeight / 2) - a->currOffset.y) * scaleY;
  }
}

void G::translateToScreen() {
  drawActor = false;
  actor.reset();
  x = y = 0;
}

void G::moveTo(double px, double py) {
  if (drawActor) {
    // Starting again from the actor keeps moves from adding up: with the actor's origin at 100 and
    // scaleX 2, moving to 5 twice gives 110 both times. If the actor is gone, the offset is added
    // to the origin as it stands.
    if (const auto a = actor.lock()) translateToActor(a);
    x += px * scaleX;
    y += py * scaleY;
  } else {
    x = px * scaleX;
    y = py * scaleY;
  }
}

// Leaves the origin, the bound actor and the blend mode alone, and unlike resetFont it does not
// touch the default font's scale.
void G::resetGraphicsSettings() {
  alpha = 1;
  strokeSize = 0;
  fillColor = 0;
  strokeColor = 0;
  font = defaultFont;
}

void G::resetFont() {
  font = defaultFont;
  if (defaultFont) defaultFont->fontScale = EngineState::SCALE;
}

void G::setFont(const std::shared_ptr<models::Font>& f) {
  if (f) font = f;
}

// Unsigned arithmetic makes the wrap well defined, where signed overflow would not be. 0xFF0000
// with alpha 128 gives 0x80FF0000; the alpha is added, not written over, so a top byte already
// present in rgb would be summed with it.
int32_t G::toARGB(int32_t rgb, int32_t newAlpha) {
  return static_cast<int32_t>(static_cast<uint32_t>(rgb) + static_cast<uint32_t>(newAlpha) * 0x1000000u);
}

void G::visitStringCache() { StringCache::visitStringCache(); }

void G::resetStatics() {}

const core::ClassInfo& G::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<G>("virelon.graphics.G")
                                          .field("defaultFont", &G::defaultFont)
                                          .field("x", &G::x)
                                          .field("y", &G::y)
                                          .field("scaleX", &G::scaleX)
                                          .field("scaleY", &G::scaleY)
                                          .field("alpha", &G::alpha)
                                          .field("strokeSize", &G::strokeSize)
                                          .field("fillColor", &G::fillColor)
                                          .field("strokeColor", &G::strokeColor)
                                          .field("font", &G::font)
                                          .field("drawPoly", &G::drawPoly)
                                          .field("pointCounter", &G::pointCounter)
                                          .field("firstX", &G::firstX)
                                          .field("firstY", &G::firstY)
                                          .field("drawActor", &G::drawActor)
                                          .method("drawLine", &G::drawLine)
                                          .method("drawRect", &G::drawRect)
                                          .method("fillRect", &G::fillRect)
                                          .method("drawRoundRect", &G::drawRoundRect)
                                          .method("fillRoundRect", &G::fillRoundRect)
                                          .method("drawCircle", &G::drawCircle)
                                          .method("fillCircle", &G::fillCircle)
                                          .method("fillPixel", &G::fillPixel)
                                          .method("beginDrawPolygon", &G::beginDrawPolygon)
                                          .method("beginFillPolygon", &G::beginFillPolygon)
                                          .method("addPointToPolygon", &G::addPointToPolygon)
                                          .method("endDrawingPolygon", &G::endDrawingPolygon)
                                          .method("drawImage", &G::drawImage)
                                          .method("drawString",
                                                  [](G& g, std::span<const core::Value> args) {
                                                    // The string made by text(args) lives until the call
                                                    // ends, long enough for the view that drawString
                                                    // takes.
                                                    g.drawString(text(args), number(args, 1), number(args, 2));
                                                  })
                                          .method("startGraphics", &G::startGraphics)
                                          .method("endGraphics", &G::endGraphics)
                                          .method("translate", &G::translate)
                                          .method("translateToActor", &G::translateToActor)
                                          .method("translateToScreen", &G::translateToScreen)
                                          .method("moveTo", &G::moveTo)
                                          .method("resetGraphicsSettings", &G::resetGraphicsSettings)
                                          .method("resetFont", &G::resetFont)
                                          .method("setFont", &G::setFont)
                                          .method("toARGB",
                                                  [](G&, std::span<const core::Value> args) {
                                                    return G::toARGB(
                                                        core::ValueCodec<int32_t>::fromValue(arg(args, 0)),
                                                        core::ValueCodec<int32_t>::fromValue(arg(args, 1)));
                                                  })
                                          .method("visitStringCache", [](G&, std::span<const core::Value>) {
                                            G::visitStringCache();
                                          })
                                          .method("getCacheKey",
                                                  [](G& g, std::span<const core::Value> args) -> core::Value {
                                                    // Arguments are the text, a font and a number;
                                                    // without a font the current one is used, and with
                                                    // neither the result is null.
                                                    auto f = arg(args, 1).objectAs<models::Font>();
                                                    if (!f) f = g.font;
                                                    if (!f) return core::Value();
                                                    return core::Value(
                                                        StringCache::getCacheKey(text(args), *f, number(args, 2)));
                                                  })
                                          .factory()
                                          .build();
  return info;
}

}  // namespace virelon::graphics
