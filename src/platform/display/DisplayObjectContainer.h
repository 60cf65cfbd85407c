#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

// A display object with children, drawn first to last (the last child is on top).
// Adding a child that has a parent moves it. Adding this container or one of its ancestors is
// refused (nullptr). Index arguments outside the valid range are clamped for insertion and
// ignored for lookup (nullptr / no change), so a walk that runs past the end is harmless.
// "added"/"addedToStage" are dispatched inside addChild once the child is in place;
// "removed"/"removedFromStage" just before a child leaves.
class DisplayObjectContainer : public DisplayObject {
 public:
  DisplayObjectContainer();
  ~DisplayObjectContainer() override;

  DisplayKind displayKind() const override { return DisplayKind::Container; }

  DisplayObjectPtr addChild(DisplayObjectPtr child);
  DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
  DisplayObjectPtr removeChild(const DisplayObject* child);
  DisplayObjectPtr removeChildAt(int index);
  // Removes children in [begin, end] (end clamped to the last child).
  void removeChildren(int begin = 0, int end = 0x7FFFFFFF);
  DisplayObjectPtr getChildAt(int index) const;
  DisplayObjectPtr getChildByName(std::string_view name) const;
  int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
  void setChildIndex(const DisplayObject* child, int index);
  void swapChildren(const DisplayObject* a, const DisplayObject* b);
  void swapChildrenAt(int i, int j);
  int numChildren() const { return int(children_.size()); }
  // True for this container itself and every descendant.
  bool contains(const DisplayObject* o) const;
  std::span<const DisplayObjectPtr> children() const { return children_; }

  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  // Visits every descendant depth-first, parents before children. Each container's child
  // list is copied before its children are visited, so the visitor may change the tree.
  void forEachDescendant(const std::function<void(DisplayObject&)>& visit) const;

 protected:
  Rectangle boundsThrough(const Matrix& toSpace) const override;

 private:
  void attached(const DisplayObjectPtr& child);
  void detaching(const DisplayObjectPtr& child);

  std::vector<DisplayObjectPtr> children_;
  bool mouseChildren_ = true;
};

// A container with its own vector drawing below its children.
class Sprite : public DisplayObjectContainer {
 public:
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }
  Rectangle contentBounds() const override { return graphics_.bounds(); }
  const Graphics* ownGraphics() const override { return &graphics_; }
  bool buttonMode = false;
  bool useHandCursor = true;

 private:
  Graphics graphics_;
};

// A leaf showing only its own vector drawing.
class Shape : public DisplayObject {
 public:
  DisplayKind displayKind() const override { return DisplayKind::Shape; }
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }
  Rectangle contentBounds() const override { return graphics_.bounds(); }
  const Graphics* ownGraphics() const override { return &graphics_; }

 private:
  Graphics graphics_;
};

using DisplayObjectContainerPtr = std::shared_ptr<DisplayObjectContainer>;
using SpritePtr = std::shared_ptr<Sprite>;
using ShapePtr = std::shared_ptr<Shape>;

}  // namespace platform
