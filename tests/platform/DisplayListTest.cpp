/*
 * Checks the tree of display objects: the order of children, the links to parents, transforms,
 * bounds and coordinate conversion, plus tile maps and the device bounds used for rendering. The
 * tests build small trees by hand and read the results back directly, without drawing anything.
 * Parents own their children through shared pointers, and a child's link to its parent has to be
 * cleared or changed whenever it leaves, moves or outlives that parent. Names of one letter let a
 * whole child order be compared as one string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/display/Tilemap.h"
#include "platform/render/Flatten.h"

namespace platform {
namespace {

std::shared_ptr<Sprite> named(const std::string& n) {
  auto s = std::make_shared<Sprite>();
  s->setName(n);
  return s;
}

// Names are joined in index order, so the last letter is the child on top.
std::string names(const DisplayObjectContainer& c) {
  std::string out;
  for (const auto& ch : c.children()) out += ch->name();
  return out;
}

TEST(DisplayList, ChildOperations) {
  Sprite root;
  auto a = named("a"), b = named("b"), c = named("c"), d = named("d");
  root.addChild(a);
  root.addChild(b);
  root.addChildAt(c, 0);
  EXPECT_EQ(names(root), "cab");
  root.addChildAt(d, 99);  // clamped to the end
  EXPECT_EQ(names(root), "cabd");
  root.setChildIndex(d.get(), 0);
  EXPECT_EQ(names(root), "dcab");
  root.setChildIndex(d.get(), 50);
  EXPECT_EQ(names(root), "cabd");
  // c is at 0 and d at 3; they trade places while a and b stay where they are.
  root.swapChildren(c.get(), d.get());
  EXPECT_EQ(names(root), "dabc");
  // One index is out of range, so the whole swap is dropped. Unlike addChildAt and setChildIndex,
  // it does not clamp.
  root.swapChildrenAt(0, 7);  // ignored
  EXPECT_EQ(names(root), "dabc");
  EXPECT_EQ(root.getChildIndex(b.get()), 2);
  EXPECT_EQ(root.getChildAt(3), c);
  EXPECT_EQ(root.getChildAt(4), nullptr) << "a walk past the end is tolerated";
  EXPECT_EQ(root.getChildAt(-1), nullptr);
  EXPECT_EQ(root.getChildByName("b"), b);
  root.addChild(a);  // re-adding moves it on top
  EXPECT_EQ(names(root), "dbca");
  EXPECT_EQ(root.removeChildAt(0), d);
  EXPECT_EQ(d->parent(), nullptr);
  // d was already removed by the line above, and removing an object that is not a child gives null
  // and changes nothing.
  EXPECT_EQ(root.removeChild(d.get()), nullptr);
  EXPECT_EQ(root.numChildren(), 3);
}

TEST(DisplayList, ReparentingContainsAndCycles) {
  auto root = named("root"), mid = named("mid"), leaf = named("leaf"), other = named("other");
  root->addChild(mid);
  mid->addChild(leaf);
  EXPECT_TRUE(root->contains(leaf.get()));
  EXPECT_TRUE(root->contains(root.get()));
  EXPECT_FALSE(mid->contains(root.get()));
  EXPECT_EQ(leaf->addChild(nullptr), nullptr);
  // Root is leaf's grandparent. Accepting it would close a ring of shared pointers that keeps
  // itself alive, and a walk down the tree would not end.
  EXPECT_EQ(leaf->addChild(root), nullptr) << "an ancestor cannot become a child";
  EXPECT_EQ(mid->addChild(mid), nullptr);
  // Adding leaf to a new parent takes it out of the old one, so it is not listed in two places.
  other->addChild(leaf);
  EXPECT_EQ(leaf->parent(), other.get());
  EXPECT_EQ(mid->numChildren(), 0);
}

TEST(DisplayList, RemoveChildrenAndWalk) {
  auto root = named("r");
  for (const char* n : {"a", "b", "c", "d"}) root->addChild(named(n));
  // The cast holds because named makes each of these objects as a Sprite.
  static_cast<Sprite&>(*root->getChildAt(1)).addChild(named("x"));
  std::string visited;
  root->forEachDescendant([&](DisplayObject& o) {
    visited += o.name();
    // Index 3 is d, which is still visited after its removal. The tree was its one owner, so the
    // walk must hold its own references to the children it has yet to visit.
    if (o.name() == "c") root->removeChildAt(3);  // changing the tree while walking is safe
  });
  EXPECT_EQ(visited, "abxcd");
  // Both ends of the range are included, so (1, 1) removes exactly one child, b.
  root->removeChildren(1, 1);
  EXPECT_EQ(names(*root), "ac");
  root->removeChildren();
  EXPECT_EQ(root->numChildren(), 0);
}

TEST(DisplayList, ParentDestroyedFirstLeavesChildrenDetached) {
  auto child = named("c");
  {
    auto parent = named("p");
    parent->addChild(child);
  }
  // The child outlives its parent here, so the parent has to clear the link when it is destroyed;
  // otherwise the child would point at freed memory.
  EXPECT_EQ(child->parent(), nullptr);
}

TEST(DisplayList, TransformPropertiesAndMatrix) {
  Sprite s;
  s.setX(10);
  s.setY(-4.5);
  s.setScaleX(2);
  s.setRotation(90);
  // The comparison is exact, while a cosine computed from pi / 2 in floating point is about 6e-17
  // and not 0, so quarter turns need their own handling.
  EXPECT_EQ(s.matrix(), Matrix(0, 2, -1, 0, 10, -4.5)) << "quarter turns are exact";
  s.setRotation(270);
  EXPECT_EQ(s.rotation(), -90);
  s.setRotation(540);
  // Angles are brought back by whole turns: 270 - 360 = -90 and 540 - 360 = 180.
  EXPECT_EQ(s.rotation(), 180);

  Matrix m(0, 3, -3, 0, 1, 2);
  s.setMatrix(m);
  EXPECT_EQ(s.matrix(), m);
  // The scales are the lengths of the matrix's columns, here 3 and 3, and the angle comes from the
  // first column (0, 3), which points at 90 degrees.
  EXPECT_DOUBLE_EQ(s.scaleX(), 3);
  EXPECT_DOUBLE_EQ(s.scaleY(), 3);
  EXPECT_DOUBLE_EQ(s.rotation(), 90);
  EXPECT_EQ(s.x(), 1);

  // Alpha is held between 0 and 1, and a value that is not a number becomes 0.
  for (auto [in, out] : {std::pair{1.5, 1.0}, {-0.5, 0.0}, {0.25, 0.25}, {NAN, 0.0}}) {
    s.setAlpha(in);
    EXPECT_EQ(s.alpha(), out) << in;
  }
  EXPECT_EQ(s.blendMode(), BlendMode::Normal);
  EXPECT_EQ(int(BlendMode::Normal), 10);
}

TEST(DisplayList, BoundsAndSizeSetters) {
  auto root = std::make_shared<Sprite>();
  auto bmp = std::make_shared<Bitmap>(BitmapData::create(10, 4));
  bmp->setX(5);
  root->addChild(bmp);
  root->graphics().beginFill(0);
  root->graphics().drawRect(-2, -3, 4, 4);
  // The bitmap covers x 5 to 15 and y 0 to 4, the drawn square x -2 to 2 and y -3 to 1. Together
  // they span -2 to 15 and -3 to 4, or 17 x 7.
  EXPECT_EQ(root->getBounds(nullptr), Rectangle(-2, -3, 17, 7));
  root->setScaleX(2);
  EXPECT_DOUBLE_EQ(root->width(), 34);
  // Setting a width changes the scale: the content is 17 wide, so the scale goes from 2 back to 1.
  root->setWidth(17);
  EXPECT_DOUBLE_EQ(root->scaleX(), 1);
  bmp->setHeight(8);
  EXPECT_DOUBLE_EQ(bmp->scaleY(), 2);
  EXPECT_EQ(bmp->getBounds(root.get()), Rectangle(5, 0, 10, 8));

  Sprite empty;
  empty.setWidth(50);  // no content: nothing to scale
  EXPECT_EQ(empty.scaleX(), 1);
}

TEST(DisplayList, LocalToGlobalThroughScrollRect) {
  Stage stage(100, 100);
  auto root = std::make_shared<Sprite>();
  root->setScrollRect(Rectangle(20, 10, 50, 50));
  root->setX(3);
  auto child = std::make_shared<Sprite>();
  child->setX(25);
  root->addChild(child);
  stage.addChild(root);
  // The scroll rectangle moves its corner to the object's origin: x is 3 + 25 - 20 = 8 and y is 0
  // - 10 = -10.
  EXPECT_EQ(child->localToGlobal({0, 0}), Point(8, -10));
  EXPECT_EQ(child->globalToLocal({8, -10}), Point(0, 0));
  stage.setPointer(9, -9);
  EXPECT_DOUBLE_EQ(child->mouseX(), 1);
  EXPECT_DOUBLE_EQ(child->mouseY(), 1);
}

TEST(DisplayList, StageSizeResizeEventAndDisplayState) {
  Stage stage(1136, 640, 0x102030);
  int resizes = 0;
  stage.addEventListener(events::kResize, [&](Event&) { ++resizes; });
  stage.resize(1136, 640);
  EXPECT_EQ(resizes, 0) << "no change, no event";
  stage.resize(800, -5);
  // The negative height is held at 0, and changing both sides in one call sends one event.
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(stage.stageHeight(), 0);
  EXPECT_FALSE(stage.displayState().has_value());
  stage.setDisplayState(DisplayState::FullScreenInteractive);
  EXPECT_EQ(stage.displayState(), DisplayState::FullScreenInteractive);
  EXPECT_EQ(stage.stage(), &stage);
}

// An item's device bounds are the pixels its transformed box touches, inside the clip: sides
// rounded outwards (below zero too), huge and infinite sides held to the clip, and nothing for a
// box with a side that is not a number or an empty clip.
TEST(DisplayList, DeviceBoundsAreThePixelsTouchedInsideTheClip) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const IntRect wide{-20, -20, 140, 140};
  struct Case {
    const char* name;
    Matrix m;
    Rectangle local;
    IntRect clip, bounds;
  };
  // For "below zero", x runs from -10.5 to -6.5 and rounds outwards to -11 and -6, a width of 5.
  // In "a quarter turn", x is 10 - y, giving 8 to 10, and y is x + 0.5, giving 0.5 to 4.5, which
  // becomes 0 to 5. The huge sides must be held to the clip while still doubles, since converting
  // a double beyond the range of int is undefined.
  const Case cases[] = {
      {"fractions round outwards", Matrix(), {0.5, 0.25, 3, 2}, wide, {0, 0, 4, 3}},
      {"whole sides stay", Matrix(), {2, 3, 4, 5}, wide, {2, 3, 4, 5}},
      {"below zero", Matrix(1, 0, 0, 1, -10.5, -3), {0, 0, 4, 4}, wide, {-11, -3, 5, 4}},
      {"a quarter turn", Matrix(0, 1, -1, 0, 10, 0.5), {0, 0, 4, 2}, wide, {8, 0, 2, 5}},
      {"held to the clip", Matrix(), {-5, -5, 50, 50}, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {"huge", Matrix(1e300, 0, 0, 1e300, 0, 0), {-1, -1, 2, 2}, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {"past the clip", Matrix(1, 0, 0, 1, 1e300, 0), {0, 0, 4, 4}, {0, 0, 10, 10}, {}},
      {"infinite", Matrix(1, 0, 0, 1, -inf, 0), {0, 0, 4, 4}, {0, 0, 10, 10}, {}},
      {"not a number", Matrix(1, 0, 0, 1, nan, 0), {0, 0, 4, 4}, {0, 0, 10, 10}, {}},
      {"empty clip", Matrix(), {0, 0, 4, 4}, {2, 2, 0, 5}, {}},
  };
  for (const Case& c : cases) {
    const IntRect b = render::deviceBounds(c.m, c.local, c.clip);
    // An empty result may have any position, so two empty rectangles count as equal.
    EXPECT_TRUE(b == c.bounds || (b.isEmpty() && c.bounds.isEmpty()))
        << c.name << ": " << b.x << "," << b.y << " " << b.width << "x" << b.height;
  }
}

TEST(Tilemap, TilesetsTilesAndContainers) {
  auto set = std::make_shared<Tileset>(BitmapData::create(8, 8));
  Rectangle r(0, 0, 4, 4);
  EXPECT_EQ(set->addRect(r), 0);
  r.x = 4;  // the tile set keeps its own copy
  EXPECT_EQ(set->addRect(r), 1);
  EXPECT_EQ(set->getRect(0)->x, 0);
  EXPECT_EQ(set->getRect(2), nullptr);

  Tilemap map(30, 20, set);
  map.setWidth(12.9);
  map.setHeight(-3);
  EXPECT_EQ(map.boxWidth(), 12) << "whole pixels";
  EXPECT_EQ(map.boxHeight(), 0);
  auto group = std::make_shared<TileContainer>();
  auto t = std::make_shared<Tile>();
  EXPECT_EQ(t->id, 0) << "a tile made without an id takes id 0";
  group->addTile(t);
  map.addTile(group);
  EXPECT_TRUE(map.getTileAt(0)->isContainer());
  EXPECT_EQ(t->parent(), group.get());
  // Emptying the map must also clear the link from the removed container to its parent.
  map.removeTiles();
  EXPECT_EQ(map.numTiles(), 0);
  EXPECT_EQ(group->parent(), nullptr);

  Tile placed(1, 10, 20, 2, 2, 0, 1, 1);
  // The origin (1, 1) is scaled by 2 before it is taken off, so the translation is (10 - 2, 20 -
  // 2) = (8, 18), and (1, 1) lands at (2 + 8, 2 + 18).
  EXPECT_EQ(placed.localMatrix().transformPoint({1, 1}), Point(10, 20)) << "the origin sits at (x, y)";
}

}  // namespace
}  // namespace platform
