/*
 * Turns Box2D's debug-draw callbacks into vector calls on the sprite's graphics. Each shape first
 * takes its pen, which sets the line style, or gives null without a sprite so that nothing is
 * drawn. Positions and radii are multiplied by the draw scale just before they reach the graphics.
 */
#include "virelon/physics/DebugDraw.h"

#include <algorithm>
#include <cmath>

namespace virelon::physics {
namespace {

uint32_t rgbOf(const b2Color& c) {
  // Clamping keeps an out-of-range channel from spilling into its neighbour's bits; adding 0.5
  // rounds, so 0.5 gives 128 and 1.0 gives 255.
  auto channel = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

}  // namespace

void DebugDraw::clear() {
  if (sprite_) sprite_->graphics().clear();
}

platform::Graphics* DebugDraw::pen(const b2Color& color, double thickness) {
  if (!sprite_) return nullptr;
  platform::Graphics& g = sprite_->graphics();
  // The colour's alpha applies to the line only; fills take their own alpha.
  g.lineStyle(thickness, rgbOf(color), color.a);
  return &g;
}

void DebugDraw::outline(platform::Graphics& g, const b2Vec2* vertices, int32 count) const {
  // The first vertex is read unconditionally below, so an empty list must stop here.
  if (count <= 0) return;
  g.moveTo(vertices[0].x * drawScale_, vertices[0].y * drawScale_);
  for (int32 i = 1; i < count; ++i) g.lineTo(vertices[i].x * drawScale_, vertices[i].y * drawScale_);
  // Box2D does not repeat the first vertex, so the last edge is drawn back to it.
  g.lineTo(vertices[0].x * drawScale_, vertices[0].y * drawScale_);
}

void DebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
  if (platform::Graphics* g = pen(color, lineThickness_)) outline(*g, vertices, vertexCount);
}

void DebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
  platform::Graphics* g = pen(color, lineThickness_);
  if (g == nullptr) return;
  g->beginFill(rgbOf(color), fillAlpha_);
  outline(*g, vertices, vertexCount);
  g->endFill();
}

void DebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  if (platform::Graphics* g = pen(color, lineThickness_)) g->drawCircle(center.x * drawScale_, center.y * drawScale_, radius * drawScale_);
}

void DebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
  platform::Graphics* g = pen(color, lineThickness_);
  if (g == nullptr) return;
  const double cx = center.x * drawScale_, cy = center.y * drawScale_, r = radius * drawScale_;
  g->beginFill(rgbOf(color), fillAlpha_);
  g->drawCircle(cx, cy, r);
  g->endFill();
  // The radius along the body's axis shows its turn.
  g->moveTo(cx, cy);
  // The axis is a unit direction and r is already scaled: centre (20, 0), r 10 and axis (0, 1) end
  // on the rim at (20, 10).
  g->lineTo(cx + axis.x * r, cy + axis.y * r);
}

void DebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  platform::Graphics* g = pen(color, lineThickness_);
  if (g == nullptr) return;
  g->moveTo(p1.x * drawScale_, p1.y * drawScale_);
  g->lineTo(p2.x * drawScale_, p2.y * drawScale_);
}

void DebugDraw::DrawTransform(const b2Transform& xf) {
  // The two axes of a body's frame, red along x and green along y.
  constexpr float kAxis = 0.4f;
  // The axis length is in physics units and DrawSegment scales it: 0.4 at draw scale 10 spans 4.
  DrawSegment(xf.p, xf.p + kAxis * xf.q.GetXAxis(), b2Color(1, 0, 0));
  DrawSegment(xf.p, xf.p + kAxis * xf.q.GetYAxis(), b2Color(0, 1, 0));
}

void DebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
  platform::Graphics* g = pen(color, 0);
  if (g == nullptr) return;
  const double half = size / 2;  // the size is in pixels already
  g->beginFill(rgbOf(color), 1);
  // Only the position is scaled: size 4 around a scaled (20, 10) covers (18, 8) to (22, 12).
  g->drawRect(p.x * drawScale_ - half, p.y * drawScale_ - half, size, size);
  g->endFill();
}

}  // namespace virelon::physics
