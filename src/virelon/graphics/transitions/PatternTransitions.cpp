/*
 * Draws two wipes by rebuilding the contents of one Shape every frame from a linearly tweened
 * number, either a common circle radius or a common stripe width. start() creates the shape and
 * the tween and puts the shape on the transition layer, and draw() only reads the tween's present
 * value. The tween's completion sets the complete flag, but the last picture stays on the layer
 * until cleanup() removes it. cleanup() also drops the shape, and the null check in draw() then
 * turns later calls into no-ops.
 */
#include "virelon/graphics/transitions/PatternTransitions.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "core/Random.h"
#include "core/Trace.h"
#include "virelon/graphics/transitions/ShapedTransitions.h"
#include "virelon/graphics/transitions/TransitionScreen.h"

namespace virelon::graphics {

BubblesTransition::BubblesTransition(const std::string& dir, double durationSeconds, int32_t bubbles,
                                     uint32_t fillColor)
    : Transition(durationSeconds), color(fillColor), numBubbles(bubbles) {
  direction = dir;
  if (!knownDirection(direction)) complete_ = true;
}

void BubblesTransition::start() {
  active_ = true;
  rect = std::make_shared<platform::Shape>();
  const TransitionScreen screen = TransitionScreen::current();
  screenWidth = core::toInt32(screen.w);
  screenHeight = core::toInt32(screen.h);
  // The entering form is covered before the shape reaches the layer, so the new scene does not
  // show through ahead of the first draw().
  if (direction == IN) fillOpaque(rect->graphics(), color, screenWidth, screenHeight);
  // Only the entering form shows the photograph (retaken on the GPU where the GL renderer draws).
  if (direction == IN) {
    // This has to come before rect is added: on the GPU it places the photographing step on the
    // layer, and the step must be reached before the shape that samples its texture.
    photo_.begin(screen.pixelW(), screen.pixelH());
    drawBitmap = photo_.image;
  } else {
    drawBitmap = platform::BitmapData::create(screen.pixelW(), screen.pixelH());
  }

  bubblePositions.clear();
  beginRadius = 0;
  endRadius = 0;
  // Chooses rows and columns so that cells are square and their number is near numBubbles. On a
  // 1000 x 500 screen with 50 bubbles the aspect is 2, sqrt(50 / 2) gives 5 rows, 5 * 2 gives 10
  // columns, and the cell is 500 / 5 = 100 pixels.
  const double aspect = screenHeight > 0 ? double(screenWidth) / screenHeight : 0;
  const int32_t rows = aspect > 0 ? core::toInt32(std::sqrt(numBubbles / aspect)) : 0;
  // Too few bubbles for one row: nothing is laid out (the cell would divide by zero).
  if (rows > 0) {
    const int32_t columns = core::toInt32(rows * aspect);
    const double cell = double(screenHeight) / rows;
    // A grid narrower than the screen makes xOver negative, so x0 becomes half the gap: 840 pixels
    // of cells on a 900 pixel screen give -60 and a start at 30.
    const int32_t xOver = core::toInt32(cell * columns - screenWidth);
    const int32_t yOver = core::toInt32(cell * rows - screenHeight);
    const double x0 = -xOver * 0.5;
    double x = x0, y = -yOver * 0.5;
    bubblePositions.reserve(size_t(rows) * size_t(std::max(columns, 0)));
    for (int32_t i = 0; i < rows; ++i) {
      for (int32_t j = 0; j < columns; ++j) {
        // The two draws are separate statements because C++ leaves the evaluation order of
        // function arguments open; this way x always takes the earlier random number.
        const double u = core::randomFloat();
        const double v = core::randomFloat();
        bubblePositions.emplace_back(x + std::floor(u * (cell + 1)), y + std::floor(v * (cell + 1)));
        x += cell;
      }
      x = x0;
      y += cell;
    }
    // No point of a cell is farther from its bubble's centre than the cell's diagonal, so this
    // radius covers the cell wherever the centre fell. A cell of 100 gives 141.42, rounded up to
    // 142.
    endRadius = core::toInt32(std::ceil(std::hypot(cell, cell)));
  }
  radius = std::make_shared<utils::motion::TweenFloat>();
  addToTransitionLayer(rect);
  radius->tween(beginRadius, endRadius, utils::motion::Easing::linear(), core::toInt32(duration * 1000));
  radius->doOnComplete([this] { stop(); });
}

void BubblesTransition::draw() {
  if (!rect || !radius) return;
  platform::Graphics& g = rect->graphics();
  g.clear();
  const double r = radius->value;
  if (direction == IN) {
    photo_.retake();
    fillOpaque(g, color, screenWidth, screenHeight);
    // The bitmap fill has no matrix, so each circle shows the part of the photograph that lies at
    // its own place on the screen.
    for (const platform::Point& p : bubblePositions) {
      // One fill per bubble, so overlapping bubbles stay filled.
      g.beginBitmapFill(drawBitmap, nullptr, true, false);
      g.drawCircle(p.x, p.y, r);
      g.endFill();
    }
  } else if (direction == OUT) {
    // No background is filled here, which leaves the live scene visible between the circles.
    for (const platform::Point& p : bubblePositions) {
      g.beginFill(color & 0xFFFFFFu, 1);
      g.drawCircle(p.x, p.y, r);
      g.endFill();
    }
  }
}

void BubblesTransition::cleanup() {
  photo_.end();
  removeFromTransitionLayer(rect);
  rect = nullptr;
}

BlindsTransition::BlindsTransition(const std::string& dir, double durationSeconds, int32_t blinds,
                                   uint32_t fillColor)
    : Transition(durationSeconds), color(fillColor), numBlinds(blinds) {
  direction = dir;
  // With a width of 800 and 10 blinds a slot is 80 pixels: entering runs the stripe width from 80
  // to 0, leaving from 0 to 80.
  const double slot = TransitionScreen::current().w / numBlinds;
  if (direction == IN) {
    beginBlindWidth = slot;
    endBlindWidth = 0;
  } else if (direction == OUT) {
    beginBlindWidth = 0;
    endBlindWidth = slot;
  } else {
    core::trace("Invalid transition direction: " + direction);
    complete_ = true;
  }
}

void BlindsTransition::start() {
  active_ = true;
  const TransitionScreen screen = TransitionScreen::current();
  blindRect = platform::Rectangle(0, 0, beginBlindWidth, screen.h);
  blindWidth = std::make_shared<utils::motion::TweenFloat>();
  rect = std::make_shared<platform::Shape>();
  if (direction == IN) fillOpaque(rect->graphics(), color, screen.w, screen.h);
  addToTransitionLayer(rect);
  blindWidth->tween(beginBlindWidth, endBlindWidth, utils::motion::Easing::linear(), core::toInt32(duration * 1000));
  blindWidth->doOnComplete([this] { stop(); });
}

void BlindsTransition::draw() {
  if (!rect || !blindWidth) return;
  const double slot = TransitionScreen::current().w / numBlinds;
  platform::Graphics& g = rect->graphics();
  g.clear();
  g.beginFill(color & 0xFFFFFFu, 1);
  blindRect.x = 0;
  blindRect.width = blindWidth->value;
  // Keeps the entering stripe against the right edge of its slot: in a slot of 80 a width of 30
  // starts at 50.
  if (direction == IN) blindRect.x += slot - blindWidth->value;
  // Stripes are stepped by the slot, not by their own width, and stay within their slots, so one
  // fill can hold them all, unlike the overlapping bubbles.
  for (int32_t i = 0; i < numBlinds; ++i) {
    g.drawRect(blindRect.x, blindRect.y, blindRect.width, blindRect.height);
    blindRect.x += slot;
  }
  g.endFill();
}

void BlindsTransition::cleanup() {
  removeFromTransitionLayer(rect);
  rect = nullptr;
}

}  // namespace virelon::graphics
