/*
 * Cuts a sprite's strip into frames, drops and reloads them as scenes change, and advances a clock
 * shared by the animation's users. The constructor loads the frames at once if the sprite's atlas
 * is active, and lists looping animations of several frames for updateAll(). Frames dropped by
 * releaseFrames() come back through show(), whereas unloadGraphics() does not itself ask for such
 * a reload. enterScene() numbers the visits that show() records and shownLately() compares.
 */
#include "virelon/models/actor/Animation.h"

#include <algorithm>
#include <cmath>

#include "core/Lasting.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/Config.h"
#include "virelon/Data.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/GLUtil.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/actor/Sprite.h"

namespace virelon::models {
namespace {

// No strip holds more frames than this; a damaged count must not allocate without end.
constexpr int32_t kMaxFrames = 1 << 16;

// A strip 96 wide with 3 frames across gives 32; a count of zero gives 0 instead of a division by
// zero.
int32_t frameSide(int32_t size, int32_t count) {
  return count != 0 ? core::toInt32(double(size) / double(count)) : 0;
}

// Frame `index` of a strip of w x h frames, `across` to a row.
std::shared_ptr<platform::BitmapData> cutFrame(const platform::BitmapData& strip, int32_t index, int32_t w, int32_t h,
                                               int32_t across) {
  // Frames run left to right, then down: with 4 across, index 5 is column 1, row 1. The caller
  // keeps across at 1 or more, so the division holds.
  const int32_t column = index % across, row = index / across;
  auto frame = platform::BitmapData::create(w, h, true, 0);
  frame->copyPixels(strip, platform::Rectangle(double(column) * w, double(row) * h, w, h), platform::Point(0, 0));
  return frame;
}

}  // namespace

// One placeholder serves every animation, so code that disposes or shrinks frames must compare
// against it first.
const std::shared_ptr<platform::BitmapData>& Animation::unloadedImage() {
  static const std::shared_ptr<platform::BitmapData> image = platform::BitmapData::create(1, 1);
  return image;
}

// Returns a reference, so the empty result has to be a static too. An index within the frame slots
// but not loaded gives the placeholder; one beyond them gives null.
const std::shared_ptr<platform::BitmapData>& Animation::frame(size_t index) const {
  static const std::shared_ptr<platform::BitmapData> none;
  if (index < frames.size()) return frames[index];
  return index < frameSlots() ? unloadedImage() : none;
}

Animation::Animation(int32_t id, std::string name, Sprite* owner, SimpleShapes simple, PhysicsShapes physics, bool loops, bool synced, int32_t width,
                     int32_t height, double ox, double oy, std::vector<int32_t> frameDurations, int32_t count,
                     int32_t across, int32_t down)
    : animName(std::move(name)),
      parent(owner),
      simpleShapes(std::move(simple)),
      physicsShapes(std::move(physics)),
      durations(std::move(frameDurations)),
      originX(ox),
      originY(oy),
      imgWidth(width),
      imgHeight(height),
      frameCount(std::clamp(count, 0, kMaxFrames)),
      framesAcross(across),
      framesDown(down),
      animID(id),
      looping(loops),
      sync(synced) {
  // The frame sizes must be set before loadGraphics() runs below, since it cuts the strip by them.
  frameWidth = frameSide(imgWidth, framesAcross);
  frameHeight = frameSide(imgHeight, framesDown);
  if (parent == nullptr) return;
  const Atlas* atlas = GameModel::instance() != nullptr ? GameModel::instance()->atlas(parent->atlasID) : nullptr;
  if (atlas != nullptr && atlas->active) loadGraphics();
  if (frameCount > 1 && looping) all().push_back(this);
}

// The list holds plain pointers, so an animation has to leave it before its memory goes, or
// updateAll() would follow a dead one.
Animation::~Animation() { std::erase(all(), this); }

std::vector<Animation*>& Animation::all() {
  // Never freed on purpose: animations destroyed during program exit can still take themselves off
  // the list.
  static std::vector<Animation*>* const table = new std::vector<Animation*>();
  return *table;
}

void Animation::loadGraphics() {
  // Graphics come and go with scenes, also when a resource's build loads them.
  const core::lasting::Pause heap;
  if (graphicsLoaded || parent == nullptr) return;
  const std::string path = "assets/graphics/" + EngineState::IMG_BASE + "/sprite-" + core::formatInt(parent->ID) + "-" +
                           core::formatInt(animID) + ".png";
  const std::shared_ptr<platform::AssetLibrary> library = Media::assets;
  std::shared_ptr<platform::BitmapData> strip =
      Media::readImage(library, path, Media::resourceUse("sprite", parent->ID, parent->name) + ", animation " +
                                          core::formatInt(animID) + " \"" + animName + "\"");
  if (!strip) {
    frames = Frames();
    // Showing it does not read the missing file again on every frame.
    released = false;
    return;
  }
  if (frameCount == 1) {
    // A single frame is the strip itself, not a copy, so it must not be disposed as the strip is
    // in the other branch.
    frames.assign(1, strip);
  } else {
    const int32_t w = core::toInt32(frameWidth * EngineState::SCALE);
    const int32_t h = core::toInt32(frameHeight * EngineState::SCALE);
    const int32_t across = std::max(framesAcross, 1);
    frames.clear();
    frames.reserve(size_t(frameCount));
    for (int32_t i = 0; i < frameCount; ++i) {
      auto frame = cutFrame(*strip, i, w, h, across);
      // A frame given up to its texture is cut again from the strip decoded again.
      frame->setSource([library, path, i, w, h, across]() -> std::shared_ptr<platform::BitmapData> {
        // Works only from captured values and not from the animation, so it can still run after
        // the animation is gone.
        const auto again = library->getBitmapData(path, false);
        return again ? cutFrame(*again, i, w, h, across) : nullptr;
      });
      frames.push_back(std::move(frame));
    }
    strip->dispose();
  }
  if (Config::disposeImages && !parent->readableImages) {
    for (const auto& frame : frames) graphics::GLUtil::uploadTexture(*frame, true);
  }
  graphicsLoaded = true;
  released = false;
}

void Animation::enterScene(bool restart) {
  restart_ = restart;
  ++visit_;
}

// Visit 0 stands for never shown. An animation last shown in visit 4 counts during visit 4, and
// during visit 5 only if that scene was entered as a restart.
bool Animation::shownLately() const {
  if (lastShownVisit == 0) return false;
  return lastShownVisit == visit_ || (lastShownVisit + 1 == visit_ && restart_);
}

void Animation::show() {
  // Recorded before the early return, so animations whose frames are already loaded count as shown
  // too.
  lastShownVisit = visit_;
  if (!released || graphicsLoaded || parent == nullptr || !parent->isAtlasActive()) return;
  loadGraphics();
}

void Animation::releaseFrames() {
  if (!graphicsLoaded) return;
  // Lets go of the frames without disposing them, so another holder of a frame can go on using it;
  // unloadGraphics() disposes the readable ones.
  frames = Frames();
  graphicsLoaded = false;
  released = true;
}

bool Animation::giveUpDecodedFrames() {
  if (!graphicsLoaded) return false;
  bool any = false;
  for (const auto& frame : frames) {
    // The |= asks each frame even after one has said yes; a short-circuiting || would stop at the
    // first.
    if (frame && frame != unloadedImage()) any |= frame->dropDecodedCopy();
  }
  return any;
}

void Animation::unloadGraphics() {
  if (!graphicsLoaded) return;
  for (const auto& frame : frames) {
    if (frame && frame != unloadedImage() && frame->readable()) frame->dispose();
  }
  frames = Frames();
  graphicsLoaded = false;
}

bool Animation::checkImageReadable() const {
  // The first frame stands for them all; the others are not examined.
  if (const auto& first = frame(0); first && first->readable()) return true;
  std::string name;
  if (parent != nullptr && Data::instance() != nullptr) {
    // The message names the resource listed just before the sprite, as the data tools number them.
    if (ResourcePtr r = Data::instance()->resources.get(parent->ID - 1)) name = r->name;
  }
  core::trace("Can't get actor image with disposeImages enabled: " + name);
  return false;
}

// Moves on by one frame at most per call and carries the rest of the time over. With a duration of
// 100, a timer at 90 and 30 elapsed, 120 passes the limit, leaving 20 for the next frame. Reaching
// exactly 100 does not yet advance, and a frame without a listed duration counts as 0.
void Animation::update(double elapsed) {
  sharedTimer += elapsed;
  if (frameCount < 2) return;
  const double d =
      sharedFrameIndex >= 0 && size_t(sharedFrameIndex) < durations.size() ? durations[size_t(sharedFrameIndex)] : 0;
  if (!(sharedTimer > d)) return;
  sharedTimer -= d;
  ++sharedFrameIndex;
  // Past the end, a looping animation starts over and any other holds its last frame.
  if (sharedFrameIndex >= frameCount) sharedFrameIndex = looping ? 0 : frameCount - 1;
}

void Animation::updateAll(double elapsed) {
  // An update only advances the animation's own clock: it makes and drops no animation, so the
  // list stays as it is during the walk.
  for (Animation* a : all()) a->update(elapsed);
}

void Animation::resetStatics() {
  // Animations still alive lose their place in the list, so updateAll() no longer advances them;
  // their later destruction finds nothing to erase, which does no harm.
  all().clear();
  visit_ = 0;
  restart_ = false;
}

}  // namespace virelon::models
