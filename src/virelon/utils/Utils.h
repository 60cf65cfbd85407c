#pragma once

// Utils: static helpers shared by the engine and the game scripts (lists and maps of Values,
// geometry, colours, the display tree, camera, time and sound statics), and the file, image and
// save-store helpers, which are the engine's only road to files outside the game data.
//
// Equality is the system's dynamic equality (core::Value ==): numbers by value whatever their kind,
// text by content, other things by identity.
//
// An "object with a position" is anything with x and y: a struct with x/y fields (platform::Point),
// a display object (x()/setX()), or any reflectable object with fields "x" and "y".
//
// Paths: relative paths of the file helpers resolve against the program's folder, never the working
// directory; images are written only inside the storage folder. A path that is absolute or climbs
// out of its folder with ".." is refused (empty result, nothing written).

#include <cmath>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "core/Value.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Stage.h"
#include "platform/display/Tilemap.h"
#include "virelon/utils/SaveStore.h"

namespace virelon::models {
class Collision;
}

namespace virelon::utils {

namespace position {
template <class T>
concept Accessors = requires(T& t, const T& c) {
  { c.x() } -> std::convertible_to<double>;
  t.setX(1.0);
  t.setY(1.0);
};
template <class T>
concept Fields = requires(T& t) {
  { t.x } -> std::convertible_to<double>;
  { t.y } -> std::convertible_to<double>;
};

template <class T>
double x(const T& o) {
  if constexpr (Accessors<T>) {
    return o.x();
  } else if constexpr (Fields<T>) {
    return o.x;
  } else {
    return core::ValueCodec<double>::fromValue(static_cast<const core::Object&>(o).getField("x"));
  }
}
template <class T>
double y(const T& o) {
  if constexpr (Accessors<T>) {
    return o.y();
  } else if constexpr (Fields<T>) {
    return o.y;
  } else {
    return core::ValueCodec<double>::fromValue(static_cast<const core::Object&>(o).getField("y"));
  }
}
template <class T>
void set(T& o, double px, double py) {
  if constexpr (Accessors<T>) {
    o.setX(px);
    o.setY(py);
  } else if constexpr (Fields<T>) {
    o.x = px;
    o.y = py;
  } else {
    static_cast<core::Object&>(o).setField("x", core::Value(px));
    static_cast<core::Object&>(o).setField("y", core::Value(py));
  }
}
}  // namespace position

// Volume and pan handed to sounds played through the utilities' sound statics.
struct SoundTransform {
  double volume = 1;
  double pan = 0;
};

struct Utils {
  static constexpr double RAD_TO_DEG = 57.29577951308402;
  static constexpr double DEG_TO_RAD = 0.01745329251994278;

  // ---- statics (resetStatics gives them their start values) ----
  static inline platform::Point point, point2;  // scratch: overwritten by helpers, never held
  static inline const platform::Point zero{0, 0};
  static inline platform::Rectangle rect;  // scratch
  // A spare collision record, created and reset only. The record class lives with the actors,
  // which install its factory here (the utilities do not depend on them).
  static inline std::shared_ptr<models::Collision> collision;
  static inline std::shared_ptr<models::Collision> (*collisionFactory)() = nullptr;
  static inline platform::Matrix matrix;
  static inline std::shared_ptr<platform::Sprite> sprite;
  static inline core::MapRef _bitmap;
  static inline std::shared_ptr<platform::Stage> stage;
  static inline std::optional<platform::Rectangle> bounds;
  static inline platform::Point camera;
  static inline double _time = 0;  // seconds, of the last timeFlag
  static inline double time = 0;   // the time property's own value (its setter writes _time)
  static inline double _volume = 1;
  static inline double _pan = 0;
  static inline SoundTransform _soundTransform;
  static inline double rate = 1;
  static inline double elapsed = 0, _updateTime = 0, _renderTime = 0, _gameTime = 0, _flashTime = 0;
  static inline int32_t width = 0, height = 0, _seed = 0, _getSeed = 0;
  static void resetStatics();

  // ---- lists and maps ----
  // Searched from the last element to the first; false for a missing list.
  static bool contains(const core::List* list, const core::Value& value);
  static bool contains(const core::ListRef& list, const core::Value& value) { return contains(list.get(), value); }
  static int32_t indexOf(const core::List& list, const core::Value& value);
  static void removeValueFromArray(core::List& list, const core::Value& value);
  static void clear(core::List& list) { list.clear(); }
  // The element after (before) `current`, wrapping around with loop, stopping at the end without.
  // An absent current counts as index -1. An empty list answers none.
  static core::Value next(const core::List& list, const core::Value& current, bool loop = true);
  static core::Value prev(const core::List& list, const core::Value& current, bool loop = true);
  static core::Value swap(const core::Value& current, const core::Value& a, const core::Value& b) {
    return current == a ? b : a;
  }
  // from, from +- (skip + 1), ... up to and including `to`; the first value always. A negative
  // skip counts as 0 (it would never reach the end).
  static core::ListRef frames(int32_t from, int32_t to, int32_t skip = 0);
  static core::MapRef copyMap(const core::Map& map);
  static int32_t mapCount(const core::Map& map);
  static bool mapContainsValue(const core::Map& map, const core::Value& value);
  // The keys when kind is exactly "keys", otherwise the values.
  static core::ListRef mapToList(const core::Map& map, std::string_view kind);

  // ---- geometry (angles in degrees) ----
  static double angle(double x1, double y1, double x2, double y2);  // in [0, 360)
  template <class T>
  static void angleXY(T& object, double degrees, double length = 1, double x = 0, double y = 0) {
    const double a = degrees * DEG_TO_RAD;
    position::set(object, std::cos(a) * length + x, std::sin(a) * length + y);
  }
  // Keeps the object within `distance` of the anchor (onto it with the default 0).
  template <class T, class A>
  static void anchorTo(T& object, const A& anchor, double distance = 0) {
    const double ax = position::x(anchor), ay = position::y(anchor);
    point.setTo(position::x(object) - ax, position::y(object) - ay);
    if (distance < point.length()) point.normalize(distance);
    position::set(object, ax + point.x, ay + point.y);
  }
  // Puts the object on the circle around the anchor through it, at `degrees` (added to its
  // current direction when relative).
  template <class T, class A>
  static void rotateAround(T& object, const A& anchor, double degrees = 0, bool relative = true) {
    const double ax = position::x(anchor), ay = position::y(anchor);
    const double ox = position::x(object), oy = position::y(object);
    if (relative) degrees += angle(ax, ay, ox, oy);
    const double r = distance(ax, ay, ox, oy);
    const double a = degrees * DEG_TO_RAD;
    position::set(object, ax + std::cos(a) * r, ay + std::sin(a) * r);
  }
  // Moves the object towards (x, y) by at most `distance`, arriving exactly.
  template <class T>
  static void stepTowards(T& object, double x, double y, double distance = 1) {
    const double ox = position::x(object), oy = position::y(object);
    point.setTo(x - ox, y - oy);
    if (distance >= point.length()) {
      position::set(object, x, y);
      return;
    }
    point.normalize(distance);
    position::set(object, ox + point.x, oy + point.y);
  }
  static double approach(double value, double target, double amount);
  // value limited to the range between a and b, in either order.
  static double clamp(double value, double a, double b);
  template <class T>
  static void clampInRect(T& object, double x, double y, double w, double h, double padding = 0) {
    position::set(object, clamp(position::x(object), x + padding, x + w - padding),
                  clamp(position::y(object), y + padding, y + h - padding));
  }
  static double distance(double x1, double y1, double x2 = 0, double y2 = 0);
  static double distanceSquared(double x1, double y1, double x2 = 0, double y2 = 0);
  static double distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh);
  static double distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2);
  static double scale(double value, double min, double max, double min2, double max2);
  static double scaleClamp(double value, double min, double max, double min2, double max2);
  static double lerp(double a, double b, double t = 1) { return (b - a) * t + a; }
  static int32_t sign(double value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }
  // (-left, -top) of the object's bounds in its own space.
  static platform::Point getAnchorPoint(const platform::DisplayObject& object);

  // ---- numbers, text and colours ----
  static bool toBoolean(const core::Value& text) { return text.isString() && text.asString() == "true"; }
  static int32_t getColorRGB(int32_t r = 0, int32_t g = 0, int32_t b = 0);  // parts not masked
  static int32_t getRed(int32_t c) { return (c >> 16) & 255; }
  static int32_t getGreen(int32_t c) { return (c >> 8) & 255; }
  static int32_t getBlue(int32_t c) { return c & 255; }
  // Channel-wise blend of all four channels; no t answers `to`.
  static int32_t colorLerp(int32_t from, int32_t to, std::optional<double> t = 1.0);
  static int32_t convertColor(int32_t c) { return c < 0 ? c + 16777216 : c; }

  // ---- display tree ----
  // Depth first, children before the function is called on their container; the number of children
  // is taken once before the walk.
  static void applyToAllChildren(platform::DisplayObjectContainer& container,
                                 const std::function<void(platform::DisplayObject&)>& fn);
  static void removeAllChildren(platform::DisplayObjectContainer& container);
  static void removeAllTiles(platform::Tilemap& tiles);
  static void removeAllTiles(platform::TileContainer& tiles);
  static void demouse(platform::DisplayObjectContainer& container);

  // ---- camera, time and sound ----
  static void setCamera(double x, double y) { camera.setTo(x, y); }
  static void resetCamera() { camera.setTo(0, 0); }
  // Seconds since the last call (by the millisecond clock).
  static double timeFlag();
  static double set_time(double seconds) { return _time = seconds; }
  static double get_volume() { return _volume; }
  static double set_volume(double v);  // negative becomes 0; no upper limit
  static double get_pan() { return _pan; }
  static double set_pan(double v);  // limited to [-1, 1]
  // The millisecond clock timeFlag reads (milliseconds since start); replaceable for tests.
  static void setClock(std::function<int64_t()> clock);

  // ---- files, images, deep copies ----
  // The folder relative paths resolve against: the executable's, or the one a test sets (an
  // empty path goes back to the executable's).
  static void setProgramFolder(std::filesystem::path folder);
  static const std::filesystem::path& programFolder();
  static void setStorageFolder(std::filesystem::path folder);
  // The file under `folder` that `path` names, or none for an absolute path or one that leaves it.
  static std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& folder,
                                                            std::string_view path);
  static std::string loadText(std::string_view path);  // "" when unreadable
  static std::string getConfigText(std::string_view path) { return loadText(path); }
  static std::vector<uint8_t> loadBytes(std::string_view path);
  static std::vector<uint8_t> getConfigBytes(std::string_view path) { return loadBytes(path); }
  static std::shared_ptr<platform::BitmapData> loadBitmapData(std::string_view path);
  // Loads in the background; the future yields a bitmap showing the image (null when unreadable).
  static std::future<std::shared_ptr<platform::Bitmap>> getConfigBitmap(std::string_view path);
  // PNG of the whole image, written inside the storage folder; false when refused or failed.
  static bool saveImage(const platform::BitmapData& image, std::string_view path);
  static core::Value clone(const core::Value& value) { return core::deepCopy(value); }

  // ---- save stores ----
  static void setSaveStores(std::shared_ptr<SaveStoreProvider> stores);
  static const std::shared_ptr<SaveStoreProvider>& saveStores();
  using FlushCallback = std::function<void(bool)>;
  static void saveToSharedObject(SaveStore& store, std::string_view name, const core::Value& value);
  static core::Value loadFromSharedObject(SaveStore& store, std::string_view name);
  // Reports the outcome to the callback: true once written, false when the flush failed (raised an
  // error or could not write); failures are traced.
  static void flushSharedObject(SaveStore& store, const FlushCallback& callback);
  // Copies the map's entries (not deep) into the named store and flushes it. A rejected store
  // name is traced and reported as false.
  static void saveMap(const core::Map& map, std::string_view name, const FlushCallback& callback);
  // Copies the named store's fields (not deep) into the map, then calls back true (false for a
  // rejected store name).
  static void loadMap(core::Map& map, std::string_view name, const FlushCallback& callback);
  static void convertLegacySharedObject(std::string_view, const core::Value&) {}
};

}  // namespace virelon::utils
