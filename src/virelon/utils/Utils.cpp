/*
 * Implements the non-template helpers as plain static functions over statics kept in the header,
 * so there is no instance to set up. A file-level object runs resetStatics once during static
 * initialisation, and calling it again returns most of that shared state to its start values.
 * Larger helpers build on smaller ones: stepping through a list goes by indexOf, and rescaling
 * with limits goes through clamp. The display-tree helpers recurse into nested containers, while
 * time and sound calls update the statics they read.
 */
#include "virelon/utils/Utils.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "core/Numbers.h"

namespace virelon::utils {
namespace {

// A function-local static is built on first call, so the clock works even when used during another
// file's static initialisation. The default clock counts from that first call, because the start
// moment is captured once when the lambda is made.
std::function<int64_t()>& clockFunction() {
  static std::function<int64_t()> clock = [start = std::chrono::steady_clock::now()] {
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  };
  return clock;
}

// The statics with a value that needs a constructor run.
struct StaticsInit {
  StaticsInit() { Utils::resetStatics(); }
};
// The header's inline statics are defined above this object, so they are already constructed when
// its constructor assigns to them.
const StaticsInit staticsInit;

}  // namespace

void Utils::resetStatics() {
  point = {};
  point2 = {};
  rect = {};
  // A factory installed after this has run has no effect on the record until resetStatics is
  // called again.
  collision = collisionFactory != nullptr ? collisionFactory() : nullptr;
  matrix = {};
  sprite = std::make_shared<platform::Sprite>();
  _bitmap = core::makeMap();
  stage = nullptr;
  bounds.reset();
  camera = {};
  // With zero here, the next timeFlag returns the clock's whole reading rather than the time since
  // an earlier call.
  _time = 0;
  _volume = 1;
  _pan = 0;
  _soundTransform = {};
  rate = 1;
  elapsed = _updateTime = _renderTime = _gameTime = _flashTime = 0;
  width = height = _seed = _getSeed = 0;
}

// ---- lists and maps ----

bool Utils::contains(const core::List* list, const core::Value& value) {
  if (!list) return false;
  for (size_t i = list->size(); i-- > 0;)
    if ((*list)[i] == value) return true;
  return false;
}

int32_t Utils::indexOf(const core::List& list, const core::Value& value) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) return static_cast<int32_t>(i);
  return -1;
}

// Removes every equal element. Walking from the back means an erase shifts only elements already
// checked, so none is skipped.
void Utils::removeValueFromArray(core::List& list, const core::Value& value) {
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == value) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

core::Value Utils::next(const core::List& list, const core::Value& current, bool loop) {
  if (list.empty()) return core::Value();  // the remainder below would divide by zero
  const int64_t n = static_cast<int64_t>(list.size());
  const int64_t i = indexOf(list, current);
  // An absent current has index -1, so both modes answer the first element. With duplicates
  // indexOf finds the first match: in [A, B, A, C], the element after A is B whichever A was
  // meant.
  const int64_t at = loop ? (i + 1) % n : std::min(i + 1, n - 1);
  return list[static_cast<size_t>(at)];
}

core::Value Utils::prev(const core::List& list, const core::Value& current, bool loop) {
  if (list.empty()) return core::Value();
  const int64_t n = static_cast<int64_t>(list.size());
  const int64_t i = indexOf(list, current);
  // Adding n keeps the remainder from going negative: for n = 3 and i = 0, (0 + 3 - 1) % 3 = 2,
  // the last element.
  const int64_t at = loop ? (i + n - 1) % n : std::max<int64_t>(i - 1, 0);
  return list[static_cast<size_t>(at)];
}

core::ListRef Utils::frames(int32_t from, int32_t to, int32_t skip) {
  // The 64-bit step and counter let v pass the int32 limits without overflow, so the loops end
  // even when `to` is the largest or smallest int32. For example, frames(0, 5, 1) steps by 2 and
  // gives 0, 2, 4; 5 is not reached.
  const int64_t step = skip < 0 ? 1 : int64_t{skip} + 1;
  auto out = std::make_shared<core::List>();
  out->emplace_back(from);
  if (from < to) {
    for (int64_t v = int64_t{from} + step; v <= to; v += step) out->emplace_back(static_cast<int32_t>(v));
  } else {
    for (int64_t v = int64_t{from} - step; v >= to; v -= step) out->emplace_back(static_cast<int32_t>(v));
  }
  return out;
}

core::MapRef Utils::copyMap(const core::Map& map) {
  auto out = core::makeMap();
  for (const auto& e : map) out->set(e.key, e.value);
  return out;
}

int32_t Utils::mapCount(const core::Map& map) {
  int32_t count = 0;
  for ([[maybe_unused]] const auto& e : map) ++count;
  return count;
}

bool Utils::mapContainsValue(const core::Map& map, const core::Value& value) {
  return std::any_of(map.begin(), map.end(), [&](const core::Map::Entry& e) { return e.value == value; });
}

core::ListRef Utils::mapToList(const core::Map& map, std::string_view kind) {
  auto out = std::make_shared<core::List>();
  const bool keys = kind == "keys";
  for (const auto& e : map) out->push_back(keys ? core::Value(e.key) : e.value);
  return out;
}

// ---- geometry ----

double Utils::angle(double x1, double y1, double x2, double y2) {
  double a = std::atan2(y2 - y1, x2 - x1) * RAD_TO_DEG;
  // atan2 answers from -180 to 180 degrees, so the lower half is moved up: straight towards
  // negative y is -90 and becomes 270.
  if (a < 0) a += 360;
  return a;
}

// Expects a non-negative amount; the min and max stop it overshooting. From 3 towards 10 by 5
// gives 8, then 10.
double Utils::approach(double value, double target, double amount) {
  if (target > value) return std::min(value + amount, target);
  return std::max(value - amount, target);
}

double Utils::clamp(double value, double a, double b) {
  if (b > a) return std::max(std::min(value, b), a);
  return std::max(std::min(value, a), b);
}

double Utils::distance(double x1, double y1, double x2, double y2) {
  return std::sqrt(distanceSquared(x1, y1, x2, y2));
}

double Utils::distanceSquared(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  return dx * dx + dy * dy;
}

// Zero inside or on the edge, a straight gap beside a side, and the distance to the nearest corner
// otherwise. For a 10 by 10 rectangle at (0, 0), the point (5, 14) gives 4 and (13, 14) gives 5.
double Utils::distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh) {
  if (rx <= px && px <= rx + rw) {
    if (ry <= py && py <= ry + rh) return 0;
    return py > ry ? py - (ry + rh) : ry - py;
  }
  if (ry <= py && py <= ry + rh) return px > rx ? px - (rx + rw) : rx - px;
  const double dx = (px > rx ? rx + rw : rx) - px;
  const double dy = (py > ry ? ry + rh : ry) - py;
  return std::sqrt(dx * dx + dy * dy);
}

double Utils::distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
  const bool horizontal = x1 < x2 + w2 && x2 < x1 + w1;
  const bool vertical = y1 < y2 + h2 && y2 < y1 + h1;
  // A gap is meaningful only on an axis where the rectangles do not overlap; on an overlapping
  // axis it is negative, so the returns below leave it out.
  const double gapX = x1 > x2 ? x1 - (x2 + w2) : x2 - (x1 + w1);
  const double gapY = y1 > y2 ? y1 - (y2 + h2) : y2 - (y1 + h1);
  if (horizontal && vertical) return 0;
  if (horizontal) return gapY;
  if (vertical) return gapX;
  return std::sqrt(gapX * gapX + gapY * gapY);
}

// Needs max to differ from min, since their difference is the divisor.
double Utils::scale(double value, double min, double max, double min2, double max2) {
  return (value - min) / (max - min) * (max2 - min2) + min2;
}

double Utils::scaleClamp(double value, double min, double max, double min2, double max2) {
  // A reversed target range works because clamp takes its limits in either order: 15 from 0..10
  // onto 100..0 scales to -50 and is limited to 0.
  return clamp(scale(value, min, max, min2, max2), min2, max2);
}

platform::Point Utils::getAnchorPoint(const platform::DisplayObject& object) {
  const platform::Rectangle b = object.getBounds(&object);
  return {-b.left(), -b.top()};
}

// ---- colours ----

int32_t Utils::getColorRGB(int32_t r, int32_t g, int32_t b) {
  // Shifting as unsigned avoids signed overflow. A part over 255 spills into the next channel: a g
  // of 256 sets the lowest bit of red.
  return static_cast<int32_t>((static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
                              static_cast<uint32_t>(b));
}

int32_t Utils::colorLerp(int32_t from, int32_t to, std::optional<double> t) {
  if (!t) return to;
  if (*t <= 0) return from;
  if (*t >= 1) return to;
  uint32_t out = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // The mask also drops the sign bits that shifting a negative colour brings in.
    const int32_t a = (from >> shift) & 255;
    const int32_t b = (to >> shift) & 255;
    const int32_t channel = a + core::toInt32((b - a) * *t);
    out |= static_cast<uint32_t>(channel) << shift;
  }
  return static_cast<int32_t>(out);
}

// ---- display tree ----

void Utils::applyToAllChildren(platform::DisplayObjectContainer& container,
                               const std::function<void(platform::DisplayObject&)>& fn) {
  // The container passed in is not itself given to the function, only what lies below it.
  const int count = container.numChildren();
  for (int i = 0; i < count; ++i) {
    const platform::DisplayObjectPtr child = container.getChildAt(i);
    if (!child) continue;  // the function removed children: the walk runs past the end harmlessly
    if (auto* inner = dynamic_cast<platform::DisplayObjectContainer*>(child.get())) applyToAllChildren(*inner, fn);
    fn(*child);
  }
}

void Utils::removeAllChildren(platform::DisplayObjectContainer& container) {
  // From the last child back: each removal then moves no other child, so emptying a container
  // of n children (a layer of many actors) costs n removals, not n * n / 2 moves. Nothing tells
  // the game in which order children leave.
  while (container.numChildren() > 0) {
    const int last = container.numChildren() - 1;
    const platform::DisplayObjectPtr child = container.getChildAt(last);
    if (auto* inner = dynamic_cast<platform::DisplayObjectContainer*>(child.get())) removeAllChildren(*inner);
    if (auto* tiles = dynamic_cast<platform::Tilemap*>(child.get())) removeAllTiles(*tiles);
    // The index is taken afresh after the recursive calls. Nested containers are emptied before
    // they are detached, so the whole subtree comes apart, not just its top level.
    container.removeChildAt(container.numChildren() - 1);
  }
}

namespace {
// One body for both tile holders; it recurses through the public overloads for nested containers.
// The loop ends only because each removal lowers numTiles, so a null tile is removed as well.
template <class Tiles>
void removeTiles(Tiles& tiles) {
  while (tiles.numTiles() > 0) {
    const platform::TilePtr tile = tiles.getTileAt(0);
    // The isContainer test is what makes the unchecked static_cast valid.
    if (tile && tile->isContainer()) Utils::removeAllTiles(static_cast<platform::TileContainer&>(*tile));
    tiles.removeTileAt(0);
  }
}
}  // namespace

void Utils::removeAllTiles(platform::Tilemap& tiles) { removeTiles(tiles); }
void Utils::removeAllTiles(platform::TileContainer& tiles) { removeTiles(tiles); }

void Utils::demouse(platform::DisplayObjectContainer& container) {
  const int count = container.numChildren();
  for (int i = 0; i < count; ++i) {
    const platform::DisplayObjectPtr child = container.getChildAt(i);
    if (auto* inner = dynamic_cast<platform::DisplayObjectContainer*>(child.get())) demouse(*inner);
    container.setMouseChildren(false);
    container.setMouseEnabled(false);
  }
}

// ---- camera, time and sound ----

double Utils::timeFlag() {
  const double now = static_cast<double>(clockFunction()()) / 1000;
  const double passed = now - _time;
  _time = now;
  return passed;
}

void Utils::setClock(std::function<int64_t()> clock) {
  // An empty function is ignored, so timeFlag can call the clock without a check. _time is left
  // alone and still holds the old clock's reading.
  if (clock) clockFunction() = std::move(clock);
}

double Utils::set_volume(double v) {
  if (v < 0) v = 0;
  // resetStatics gives _volume and the transform the same start value; this test relies on the two
  // staying equal, so a direct write to one would leave them apart.
  if (v != _volume) {
    _volume = v;
    _soundTransform.volume = v;
  }
  return _volume;
}

double Utils::set_pan(double v) {
  if (v < -1) v = -1;
  if (v > 1) v = 1;
  if (v != _pan) {
    _pan = v;
    _soundTransform.pan = v;
  }
  return _pan;
}

}  // namespace virelon::utils
