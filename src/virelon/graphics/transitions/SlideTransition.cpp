/*
 * Composes two pictures of the scene into drawBitmap at offsets that move together, and shows the
 * result through one full-screen shape. The tweens feed update(), which copies their values into
 * the two matrices; the matrices are then read by draw() on the CPU, or by the layer step when a
 * GL renderer exists. So update() has to run before the drawing of a frame for the pictures to
 * move.
 */
#include "virelon/graphics/transitions/SlideTransition.h"

#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/render/Flatten.h"
#include "virelon/graphics/transitions/TransitionScreen.h"

namespace virelon::graphics {
namespace {

// A missing object is skipped, leaving the image as it was.
void photograph(const platform::DisplayObjectPtr& object, platform::BitmapData& into) {
  if (object) into.draw(*object);
}

}  // namespace

SlideTransition::SlideTransition(platform::DisplayObjectPtr sceneSprite, platform::DisplayObjectPtr sceneColor,
                                 double durationSeconds, const std::string& dir)
    : Transition(durationSeconds), sceneSpr(std::move(sceneSprite)), sceneCol(std::move(sceneColor)) {
  const TransitionScreen screen = TransitionScreen::current();
  // The new picture starts one screen away on the named side and the old one ends one screen away
  // on the other. For "up" on a screen 600 high, the new one starts at ty -600 and the old one
  // ends at 600.
  if (dir == SLIDE_UP) {
    newSceneMatrix.ty = -screen.h;
    ty = screen.h;
  } else if (dir == SLIDE_DOWN) {
    newSceneMatrix.ty = screen.h;
    ty = -screen.h;
  } else if (dir == SLIDE_LEFT) {
    newSceneMatrix.tx = -screen.w;
    tx = screen.w;
  } else if (dir == SLIDE_RIGHT) {
    newSceneMatrix.tx = screen.w;
    tx = -screen.w;
  } else {
    core::trace("Invalid slide direction: " + dir);
    complete_ = true;
  }
}

void SlideTransition::start() {
  active_ = true;
  const TransitionScreen screen = TransitionScreen::current();
  oldBitmap = platform::BitmapData::create(screen.pixelW(), screen.pixelH());
  // The background goes in first so the scene is drawn over it.
  photograph(sceneCol, *oldBitmap);
  photograph(sceneSpr, *oldBitmap);
  if (platform::render::gl::GlRenderer* gpu = GpuTransitionStep::renderer()) {
    newTarget_ = GpuTransitionStep::whiteTarget(*gpu, screen.pixelW(), screen.pixelH());
    drawTarget_ = GpuTransitionStep::whiteTarget(*gpu, screen.pixelW(), screen.pixelH());
    newBitmap = newTarget_->image();
    drawBitmap = drawTarget_->image();
    // The matrices are read when the renderer reaches the step, so it uses the offsets of the
    // latest update(). The list holds the new picture, then the old, in the same order as the CPU
    // path.
    step_ = std::make_shared<GpuTransitionStep>([this](platform::render::gl::GlRenderer& r) {
      GpuTransitionStep::photographScene(r, *newTarget_);
      const platform::IntRect clip{0, 0, drawTarget_->width(), drawTarget_->height()};
      platform::render::DrawList list;
      platform::render::appendImage(list, *newBitmap, newSceneMatrix, {}, platform::BlendMode::Normal, clip, false);
      platform::render::appendImage(list, *oldBitmap, oldSceneMatrix, {}, platform::BlendMode::Normal, clip, false);
      r.setRenderTarget(drawTarget_.get());
      r.render(list);
    });
    // The step goes on the layer before rect, because rect's fill samples the texture the step
    // composes.
    addToTransitionLayer(step_);
  } else {
    newBitmap = platform::BitmapData::create(screen.pixelW(), screen.pixelH());
    drawBitmap = platform::BitmapData::create(screen.pixelW(), screen.pixelH());
  }
  rect = std::make_shared<platform::Shape>();
  // Until the first draw() the shape shows the old scene unmoved, which hides the change of scene
  // beneath it.
  rect->graphics().beginBitmapFill(oldBitmap, nullptr, true, false);
  rect->graphics().drawRect(0, 0, screen.w, screen.h);
  rect->graphics().endFill();
  addToTransitionLayer(rect);
  osm_xy = std::make_shared<utils::motion::TweenFloat2>();
  nsm_xy = std::make_shared<utils::motion::TweenFloat2>();
  const int32_t ms = core::toInt32(duration * 1000);
  osm_xy->tween(oldSceneMatrix.tx, tx, oldSceneMatrix.ty, ty, utils::motion::Easing::linear(), ms);
  // Both tweens share duration and easing, so the pictures stay exactly one screen apart. Sliding
  // right on a screen 800 wide, halfway through the old one is at -400 and the new one at 400. For
  // the same reason one completion callback is enough for both.
  nsm_xy->tween(newSceneMatrix.tx, 0, newSceneMatrix.ty, 0, utils::motion::Easing::linear(), ms);
  nsm_xy->doOnComplete([this] { stop(); });
}

void SlideTransition::update(double /*elapsedMs*/) {
  // Both tweens were advanced earlier in this step by the tween manager.
  if (!osm_xy || !nsm_xy) return;
  oldSceneMatrix.tx = osm_xy->value1;
  oldSceneMatrix.ty = osm_xy->value2;
  newSceneMatrix.tx = nsm_xy->value1;
  newSceneMatrix.ty = nsm_xy->value2;
}

void SlideTransition::draw() {
  if (!rect || !newBitmap || !drawBitmap || !oldBitmap) return;
  const TransitionScreen screen = TransitionScreen::current();
  platform::Graphics& g = rect->graphics();
  g.clear();
  // On the GPU the step makes the pictures when the renderer reaches it, later in this frame.
  if (!step_) {
    // The new scene is photographed again every frame, so it keeps moving while it slides in;
    // oldBitmap is left as start() took it.
    photograph(sceneCol, *newBitmap);
    photograph(sceneSpr, *newBitmap);
    drawBitmap->draw(*newBitmap, &newSceneMatrix);
    drawBitmap->draw(*oldBitmap, &oldSceneMatrix);
  }
  g.beginBitmapFill(drawBitmap, nullptr, true, false);
  g.drawRect(0, 0, screen.w, screen.h);
  g.endFill();
}

void SlideTransition::cleanup() {
  // step_ is null when the pictures were made on the CPU.
  removeFromTransitionLayer(step_);
  removeFromTransitionLayer(rect);
  rect = nullptr;
}

}  // namespace virelon::graphics
