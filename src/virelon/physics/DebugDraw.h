#pragma once
// The physics world's debug view: the outlines of every fixture and joint, drawn as vector lines
// into a sprite (the engine's debug layer). Lengths arrive in physics units and are multiplied by
// the draw scale; solid shapes are filled with the fill alpha (0 draws outlines only).
#include <box2d/b2_draw.h>

#include <memory>

#include "platform/display/DisplayObjectContainer.h"

namespace virelon::physics {

class DebugDraw : public b2Draw {
 public:
  void setSprite(std::shared_ptr<platform::Sprite> sprite) { sprite_ = std::move(sprite); }
  const std::shared_ptr<platform::Sprite>& getSprite() const { return sprite_; }
  void setLineThickness(double thickness) { lineThickness_ = thickness; }
  double getLineThickness() const { return lineThickness_; }
  void setDrawScale(double scale) { drawScale_ = scale; }
  double getDrawScale() const { return drawScale_; }
  void setFillAlpha(double alpha) { fillAlpha_ = alpha; }
  double getFillAlpha() const { return fillAlpha_; }
  // Empties the sprite's drawing (when there is a sprite).
  void clear();

  void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

 private:
  platform::Graphics* pen(const b2Color& color, double thickness);
  void outline(platform::Graphics& g, const b2Vec2* vertices, int32 count) const;

  std::shared_ptr<platform::Sprite> sprite_;
  double lineThickness_ = 1;
  double drawScale_ = 1;
  double fillAlpha_ = 1;
};

}  // namespace virelon::physics
