#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display/BlendMode.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/EventDispatcher.h"
#include "platform/display/Filters.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace platform {

class DisplayObjectContainer;
class Graphics;
class Stage;

// What a node draws; the renderer's flattening switches on it.
enum class DisplayKind { Empty, Container, Shape, Bitmap, Tilemap, Custom };

// A node of the display list: position, scale, rotation (degrees), alpha, visibility, blend
// mode and filters. Alpha (the colour transform) multiplies down the tree. Positions are never
// snapped here; bitmaps snap at drawing time by their own setting. The parent link is
// non-owning: a parent owns its children.
class DisplayObject : public EventDispatcher {
 public:
  DisplayObject();
  ~DisplayObject() override;

  virtual DisplayKind displayKind() const { return DisplayKind::Empty; }

  double x() const { return matrix_.tx; }
  double y() const { return matrix_.ty; }
  void setX(double v) { matrix_.tx = v; }
  void setY(double v) { matrix_.ty = v; }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScaleX(double v);
  void setScaleY(double v);
  // Degrees, kept in -180..180.
  double rotation() const { return rotation_; }
  void setRotation(double degrees);

  double alpha() const { return colorTransform_.alphaMultiplier; }
  void setAlpha(double v);
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  BlendMode blendMode() const { return blendMode_; }
  void setBlendMode(BlendMode m) { blendMode_ = m; }
  // Reading gives the installed list (copy it before changing it); writing installs copies
  // of the filters, so later changes to the caller's filters do not show.
  const FilterList& filters() const { return filters_; }
  void setFilters(const FilterList& filters);
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }
  bool cacheAsBitmap() const { return cacheAsBitmap_; }
  void setCacheAsBitmap(bool v) { cacheAsBitmap_ = v; }  // a hint only; drawing is the same

  // The local transform (parent space from own space). Setting it keeps it exactly and
  // derives x, y, scale and rotation from it.
  const Matrix& matrix() const { return matrix_; }
  void setMatrix(const Matrix& m);
  const ColorTransform& colorTransform() const { return colorTransform_; }
  void setColorTransform(const ColorTransform& ct) { colorTransform_ = ct; }
  // Content outside the rectangle is clipped and the rectangle's corner becomes the origin.
  const std::optional<Rectangle>& scrollRect() const { return scrollRect_; }
  void setScrollRect(const std::optional<Rectangle>& r) { scrollRect_ = r; }

  DisplayObjectContainer* parent() const { return parent_; }
  // The stage this object is on, or null.
  Stage* stage() const;
  // The top of this object's tree (itself when it has no parent).
  const DisplayObject* root() const;

  // Own space to stage (or tree root) space, and back.
  Matrix concatenatedMatrix() const;
  Point localToGlobal(const Point& p) const;
  Point globalToLocal(const Point& p) const;
  // Bounds of this object and its descendants in targetSpace (null: this object's own space).
  Rectangle getBounds(const DisplayObject* targetSpace) const;
  // Width and height of the bounds in the parent's space. Setting one rescales so the bounds
  // get that size; nothing happens for an object with no content along that axis.
  virtual double width() const;
  virtual double height() const;
  virtual void setWidth(double w);
  virtual void setHeight(double h);
  // The pointer position in this object's space (0, 0 off stage).
  double mouseX() const;
  double mouseY() const;

  // Bounds of what this node itself draws, in its own space (children excluded).
  virtual Rectangle contentBounds() const { return {}; }
  // The node's own vector drawing (shapes and sprites), drawn below any children.
  virtual const Graphics* ownGraphics() const { return nullptr; }

 protected:
  EventDispatcher* bubbleParent() const override;
  // Bounds in the space given by `toSpace` (this object's own space mapped through it).
  virtual Rectangle boundsThrough(const Matrix& toSpace) const;

 private:
  friend class DisplayObjectContainer;
  void rebuildMatrix();

  Matrix matrix_;
  double scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  ColorTransform colorTransform_;
  bool visible_ = true;
  bool mouseEnabled_ = true;
  bool cacheAsBitmap_ = false;
  BlendMode blendMode_ = BlendMode::Normal;
  FilterList filters_;
  std::string name_;
  std::optional<Rectangle> scrollRect_;
  DisplayObjectContainer* parent_ = nullptr;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace platform
