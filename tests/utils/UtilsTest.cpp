/*
 * Pins down the exact results of the static helpers in Utils: list and map access, geometry,
 * colours, display trees, sound settings and time. Most checks are plain calls compared with
 * literal results, chosen at the edges, such as empty lists, reversed limits or absent values. The
 * display and sound tests also change objects or static state and then read it back. The last test
 * replaces the clock and finishes by checking what resetStatics restores and what it leaves.
 */
#include "virelon/utils/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Value.h"

namespace {

using core::Value;
using virelon::utils::Utils;

core::List list(std::initializer_list<Value> items) { return core::List(items); }

TEST(Utils, ListSearchesUseDynamicEquality) {
  // The cast selects the overload that takes a pointer. A null list contains nothing and is not an
  // error.
  EXPECT_FALSE(Utils::contains(static_cast<const core::List*>(nullptr), Value(3)));
  const core::List numbers = list({1, 2, 3});
  EXPECT_TRUE(Utils::contains(&numbers, Value(3.0)));
  EXPECT_TRUE(Utils::contains(&numbers, Value(true)));  // true counts as 1
  EXPECT_FALSE(Utils::contains(&numbers, Value("3")));
  EXPECT_EQ(Utils::indexOf(list({4, 5, 4}), Value(4)), 0);
  EXPECT_EQ(Utils::indexOf(core::List(), Value(1)), -1);
  core::List l = list({1, 2, 1, 3});
  // Works on the list in place and removes both entries equal to 1, not just the first.
  Utils::removeValueFromArray(l, Value(1));
  EXPECT_EQ(l, list({2, 3}));
}

TEST(Utils, NextAndPrevWrapOrStop) {
  const core::List abc = list({"a", "b", "c"});
  // "x" is not in the list, so its position counts as -1. Going forward gives 0, which is "a";
  // going back gives -2, which wraps in a list of three to 1, which is "b".
  const struct {
    bool next;
    const char* current;
    bool loop;
    const char* expected;
  } cases[] = {{true, "c", true, "a"}, {true, "c", false, "c"}, {true, "x", true, "a"}, {true, "a", false, "b"},
               {false, "a", true, "c"}, {false, "a", false, "a"}, {false, "x", true, "b"}, {false, "c", false, "b"}};
  for (const auto& c : cases) {
    const Value got = c.next ? Utils::next(abc, Value(c.current), c.loop) : Utils::prev(abc, Value(c.current), c.loop);
    EXPECT_EQ(got, Value(c.expected)) << (c.next ? "next " : "prev ") << c.current << " loop " << c.loop;
  }
  // With one entry, -2 plus the length is still -1, so adding the length once would not bring the
  // position back into range.
  EXPECT_EQ(Utils::prev(list({"only"}), Value("x")), Value("only"));
  // An empty list answers none instead of dividing by zero.
  EXPECT_TRUE(Utils::next(core::List(), Value(1)).isNull());
  EXPECT_TRUE(Utils::prev(core::List(), Value(1), false).isNull());
}

TEST(Utils, FramesCountTowardsTheEnd) {
  // The third argument is the number of frames left out between two entries, so 2 means a stride
  // of 3. The direction follows from the two ends.
  EXPECT_EQ(*Utils::frames(6, 0, 2), list({6, 3, 0}));
  // The end is included when a stride lands on it. From 0 the next values are 3 and 6, and 6 lies
  // past 5.
  EXPECT_EQ(*Utils::frames(0, 5, 2), list({0, 3}));
  EXPECT_EQ(*Utils::frames(0, 6, 2), list({0, 3, 6}));
  EXPECT_EQ(*Utils::frames(5, 5), list({5}));
  EXPECT_EQ(*Utils::frames(0, 3, -4), list({0, 1, 2, 3}));  // a negative skip ends
  // The stride is 5: 2147483640 and 2147483645 fit, and the next value would exceed the range of a
  // 32-bit integer.
  EXPECT_EQ(Utils::frames(2147483640, 2147483647, 4)->size(), 2u);  // no overflow past the end
}

TEST(Utils, MapHelpers) {
  core::Map m{{"a", Value(1)}, {"b", Value::list()}};
  const auto copy = Utils::copyMap(m);
  EXPECT_EQ(copy->get("b"), m.get("b"));  // values are shared, not copied
  EXPECT_EQ(Utils::mapCount(m), 2);
  EXPECT_TRUE(Utils::mapContainsValue(m, Value(1.0)));
  EXPECT_EQ(*Utils::mapToList(m, "keys"), list({"a", "b"}));
  // The word is matched exactly. "Keys" with a capital is not "keys", so the result holds the
  // map's values, the first being 1.
  EXPECT_EQ(Utils::mapToList(m, "Keys")->front(), Value(1));
}

TEST(Utils, Geometry) {
  // The fixed factor 57.29577951308402 lies slightly above 180 / pi: 269.9999999999973.
  EXPECT_NEAR(Utils::angle(0, 0, 0, -1), 270, 1e-11);
  // Together with the check above this shows the range: a direction of -90 degrees is reported as
  // 270, not as a negative angle.
  EXPECT_EQ(Utils::angle(0, 0, 1, 0), 0);
  // The limits may come in either order; 10 and 0 here bound the same range as 0 and 10.
  EXPECT_EQ(Utils::clamp(5, 10, 0), 5);
  EXPECT_EQ(Utils::clamp(15, 10, 0), 10);
  EXPECT_EQ(Utils::clamp(-1, 10, 0), 0);
  EXPECT_EQ(Utils::approach(0, 10, 3), 3);
  // A step of 3 from 9 would reach 12, so it is cut off at the target.
  EXPECT_EQ(Utils::approach(9, 10, 3), 10);
  EXPECT_EQ(Utils::approach(10, 0, 3), 7);
  EXPECT_EQ(Utils::distanceRects(0, 0, 10, 10, 10, 0, 5, 5), 0);  // touching edges
  // Rectangles are given as x, y, width and height. The gaps are 13 - 10 = 3 and 14 - 10 = 4, so
  // the distance between the nearest corners is 5.
  EXPECT_EQ(Utils::distanceRects(0, 0, 10, 10, 13, 14, 5, 5), 5);
  // The x ranges overlap, so the vertical gap from 5 to 20 is the whole distance.
  EXPECT_EQ(Utils::distanceRects(0, 20, 10, 10, 2, 0, 5, 5), 15);
  EXPECT_EQ(Utils::distanceRectPoint(5, 5, 0, 0, 10, 10), 0);
  EXPECT_EQ(Utils::distanceRectPoint(5, 13, 0, 0, 10, 10), 3);
  EXPECT_EQ(Utils::distanceRectPoint(13, 14, 0, 0, 10, 10), 5);
  EXPECT_EQ(Utils::distanceRectPoint(-3, 5, 0, 0, 10, 10), 3);
  // 20 lies beyond the source range 0 to 10. Unclamped it would map to -100; the result stops at
  // the end of the target range, which runs downwards here.
  EXPECT_EQ(Utils::scaleClamp(20, 0, 10, 100, 0), 0);
  EXPECT_EQ(Utils::sign(-0.0), 0);

  platform::Point p(10, 0);
  Utils::stepTowards(p, 0, 0, 4);
  EXPECT_EQ(p, platform::Point(6, 0));
  Utils::stepTowards(p, 0, 0, 6);
  EXPECT_EQ(p, platform::Point(0, 0));  // arrives exactly
  platform::Point q(0, 20);
  // The point is 20 away from the anchor and is pulled along the same line to the permitted
  // distance of 5. Without a distance, as below, it lands on the anchor.
  Utils::anchorTo(q, platform::Point(0, 0), 5);
  EXPECT_EQ(q, platform::Point(0, 5));
  Utils::anchorTo(q, platform::Point(1, 1));
  EXPECT_EQ(q, platform::Point(1, 1));
  // A display object is moved through its own accessors: a quarter turn around (0, 0).
  platform::Sprite s;
  s.setX(10);
  Utils::rotateAround(s, platform::Point(0, 0), 90);
  // A tolerance is needed because the cosine of a quarter turn is not exactly zero in floating
  // point.
  EXPECT_NEAR(s.x(), 0, 1e-12);
  EXPECT_NEAR(s.y(), 10, 1e-12);
  // The last argument is a margin: the lower edge at 8 less 1 gives 7.
  Utils::clampInRect(s, 0, 0, 100, 8, 1);
  EXPECT_EQ(s.y(), 7);
}

TEST(Utils, Colours) {
  // 255 * 65536 + 128 * 256 + 0 = 16744448. The next check shows that components are not cut to
  // eight bits, as 256 carries over into the byte above red.
  EXPECT_EQ(Utils::getColorRGB(255, 128, 0), 16744448);
  EXPECT_EQ(Utils::getColorRGB(256, 0, 0), 16777216);
  EXPECT_EQ(Utils::convertColor(-1), 16777215);
  const int32_t black = static_cast<int32_t>(0xFF000000u), white = -1;
  // Halfway between 0 and 255 is 127.5, which is cut to 127 or 0x7F. The alpha is 0xFF at both
  // ends and stays so.
  EXPECT_EQ(Utils::colorLerp(black, white, 0.5), static_cast<int32_t>(0xFF7F7F7Fu));
  // A missing ratio behaves like 1 and gives the second colour, while a negative ratio is held at
  // 0 and gives the first.
  EXPECT_EQ(Utils::colorLerp(black, white, std::nullopt), white);
  EXPECT_EQ(Utils::colorLerp(black, white, -1), black);
  EXPECT_FALSE(Utils::toBoolean(Value("True")));
  EXPECT_TRUE(Utils::toBoolean(Value("true")));
  // The text "true" is accepted, but a genuine boolean true is not.
  EXPECT_FALSE(Utils::toBoolean(Value(true)));
}

TEST(Utils, DisplayTree) {
  auto outer = std::make_shared<platform::Sprite>();
  auto inner = std::make_shared<platform::Sprite>();
  auto tiles = std::make_shared<platform::Tilemap>(10, 10);
  // A container inside the tilemap gives the tile side a second level, which the clearing at the
  // end must reach as well.
  auto group = std::make_shared<platform::TileContainer>();
  group->addTile(std::make_shared<platform::Tile>());
  tiles->addTile(group);
  tiles->addTile(std::make_shared<platform::Tile>());
  inner->addChild(tiles);
  outer->addChild(inner);
  outer->addChild(std::make_shared<platform::Shape>());

  std::vector<const platform::DisplayObject*> visited;
  Utils::applyToAllChildren(*outer, [&](platform::DisplayObject& o) { visited.push_back(&o); });
  // Children come before their parent, so `tiles` precedes `inner`. The root itself and the tiles
  // inside the tilemap are not visited.
  EXPECT_EQ(visited, (std::vector<const platform::DisplayObject*>{tiles.get(), inner.get(), outer->getChildAt(1).get()}));

  platform::Sprite empty;
  // A sprite without children keeps its mouse input; the same call on a populated one switches it
  // off.
  Utils::demouse(empty);
  EXPECT_TRUE(empty.mouseEnabled());
  Utils::demouse(*outer);
  EXPECT_FALSE(outer->mouseEnabled());
  EXPECT_FALSE(inner->mouseChildren());

  Utils::removeAllChildren(*outer);
  EXPECT_EQ(outer->numChildren(), 0);
  // The shared pointers keep the detached objects alive, which makes it possible to see that
  // nested levels were emptied too and not merely cut off.
  EXPECT_EQ(inner->numChildren(), 0);
  EXPECT_EQ(tiles->numTiles(), 0);
  EXPECT_EQ(group->numTiles(), 0);
}

TEST(Utils, SoundTimeAndReset) {
  EXPECT_EQ(Utils::set_pan(2), 1);
  EXPECT_EQ(Utils::_soundTransform.pan, 1);
  EXPECT_EQ(Utils::set_volume(-0.5), 0);
  // Volume has a lower bound of 0 but is not capped at 1, unlike pan above.
  EXPECT_EQ(Utils::set_volume(3), 3);
  int64_t now = 1500;
  Utils::setClock([&] { return now; });
  // The first call sets the mark. The second returns the time since then in seconds: 250 ms become
  // 0.25.
  Utils::timeFlag();
  now = 1750;
  EXPECT_EQ(Utils::timeFlag(), 0.25);
  // These statics are given values other than their defaults so that the reset below has something
  // to undo.
  Utils::time = 9;
  Utils::point.setTo(4, 4);
  Utils::setCamera(3, 4);
  Utils::resetStatics();
  EXPECT_EQ(Utils::get_volume(), 1);
  EXPECT_EQ(Utils::get_pan(), 0);
  EXPECT_EQ(Utils::point, platform::Point(0, 0));
  EXPECT_EQ(Utils::camera, platform::Point(0, 0));
  EXPECT_EQ(Utils::time, 9);  // kept
  EXPECT_NE(Utils::sprite, nullptr);
}

}  // namespace
