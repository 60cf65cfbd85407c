#include "platform/render/Flatten.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Tilemap.h"

namespace platform::render {

bool hasColorMatrix(const FilterList* filters) {
  if (!filters) return false;
  for (const auto& f : *filters)
    if (dynamic_cast<const ColorMatrixFilter*>(f.get())) return true;
  return false;
}

namespace {

// Floor and ceiling of a value inside the range of int, by conversion (floor and ceil are a
// longer sequence on the baseline instruction set, and every item's bounds take four).
double floorInRange(double v) {
  const double whole = double(int64_t(v));
  return whole > v ? whole - 1 : whole;
}
double ceilInRange(double v) {
  const double whole = double(int64_t(v));
  return whole < v ? whole + 1 : whole;
}

// deviceBounds, inlined where image items are made (see Matrix::transformRect).
[[gnu::always_inline]] inline IntRect boundsOnDevice(const Matrix& m, const Rectangle& local, const IntRect& clip) {
  Rectangle r = m.transformRect(local);
  if (!(r.width > 0) || !(r.height > 0)) return {};
  const double x0 = r.x, y0 = r.y, x1 = r.right(), y1 = r.bottom();
  // A side that is not a number leaves nothing (infinite sides are held to the clip below).
  if (x0 != x0 || y0 != y0 || x1 != x1 || y1 != y1) return {};
  // Held inside the clip before rounding, so huge or infinite values stay defined: the clip's
  // sides are whole, so rounding after holding gives what holding after rounding would.
  const double cl = clip.x, ct = clip.y, cr = clip.right(), cb = clip.bottom();
  if (!(cr > cl) || !(cb > ct)) return {};
  const auto hold = [](double v, double low, double high) { return std::min(std::max(v, low), high); };
  const double l = floorInRange(hold(x0, cl, cr)), t = floorInRange(hold(y0, ct, cb));
  const double rr = ceilInRange(hold(x1, cl, cr)), b = ceilInRange(hold(y1, ct, cb));
  if (!(rr > l) || !(b > t)) return {};
  return {int(l), int(t), int(rr - l), int(b - t)};
}

}  // namespace

IntRect deviceBounds(const Matrix& m, const Rectangle& local, const IntRect& clip) {
  return boundsOnDevice(m, local, clip);
}

namespace {

struct State {
  Matrix matrix;
  ColorTransform color;
  IntRect clip;
};

bool invisible(const ColorTransform& c) {
  return c.alphaMultiplier <= 0 && c.alphaOffset <= 0;
}

// Rounds the translation when the bitmap's snapping asks for it.
Matrix snapped(const Matrix& m, PixelSnapping snapping) {
  bool unscaled = std::abs(m.a - 1) < 1e-9 && std::abs(m.d - 1) < 1e-9 && m.b == 0 && m.c == 0;
  if (snapping == PixelSnapping::Always || (snapping == PixelSnapping::Auto && unscaled)) {
    Matrix r = m;
    r.tx = std::floor(m.tx + 0.5);
    r.ty = std::floor(m.ty + 0.5);
    return r;
  }
  return m;
}

// Asks for the memory of an object a few places ahead of the one being flattened. A layer's
// tiles and a container's children are made one by one, each in a block of its own, and those of
// a scene made after another's was freed land wherever its blocks were: walked in order, the walk
// would wait on memory at nearly every one, which is most of what a long list of them costs (and
// more so when other programs keep the memory busy).
constexpr size_t kAhead = 8;
constexpr size_t kDisplayBytes = std::max(sizeof(DisplayObjectContainer), sizeof(Bitmap));
inline void fetchAhead(const void* object, size_t bytes) {
  const char* at = static_cast<const char*>(object);
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(at + i);
  __builtin_prefetch(at + bytes - 1);
}
// A child ahead, and the first child of one nearer (read from its block, asked for earlier): a
// sprite is most often a container of one image.
inline void fetchChildrenAhead(std::span<const DisplayObjectPtr> all, size_t i) {
  if (i + kAhead < all.size()) fetchAhead(all[i + kAhead].get(), kDisplayBytes);
  if (i + kAhead / 2 < all.size()) {
    const DisplayObject& near = *all[i + kAhead / 2];
    if (near.displayKind() == DisplayKind::Container) {
      const auto& grand = static_cast<const DisplayObjectContainer&>(near).children();
      if (!grand.empty()) fetchAhead(grand.front().get(), kDisplayBytes);
    }
  }
}

class Flattener {
 public:
  Flattener(const FlattenOptions& o, DrawList& out) : opts_(o), list_(out), out_(out.items) {}

  void run(const DisplayObject& root) {
    State s{opts_.matrix, opts_.color, opts_.clip};
    visit(root, s, true);
  }

 private:
  void visit(const DisplayObject& o, const State& parent, bool isRoot) {
    State s;
    BlendMode blend;
    if (isRoot && opts_.ignoreRootTransform) {
      s = parent;
      blend = opts_.blend;
    } else {
      if (!o.visible()) return;
      s.matrix = o.matrix().then(parent.matrix);
      s.color = parent.color;
      s.color.concat(o.colorTransform());
      s.clip = parent.clip;
      blend = o.blendMode();
    }
    if (invisible(s.color) || s.clip.isEmpty()) return;
    if (const auto& sr = o.scrollRect()) {
      s.clip = deviceBounds(s.matrix, {0, 0, sr->width, sr->height}, s.clip);
      if (s.clip.isEmpty()) return;
      s.matrix = Matrix(1, 0, 0, 1, -sr->x, -sr->y).then(s.matrix);
    }
    const FilterList* filters = !o.filters().empty() && hasColorMatrix(&o.filters()) ? &o.filters() : nullptr;
    if (blend == BlendMode::Shader) blend = BlendMode::Normal;

    const DisplayKind kind = o.displayKind();
    const auto* container = kind == DisplayKind::Container ? static_cast<const DisplayObjectContainer*>(&o) : nullptr;
    bool group = container && container->numChildren() > 0 && (filters || blend != BlendMode::Normal);
    if (!group) {
      if (blend == BlendMode::Layer) blend = BlendMode::Normal;
      content(o, kind, s, blend, filters);
      if (container) visitChildren(*container, s);
      return;
    }

    size_t begin = out_.size();
    DrawItem b;
    b.kind = DrawItem::Kind::BeginGroup;
    b.clip = s.clip;
    out_.push_back(b);
    State inner{s.matrix, ColorTransform(), s.clip};
    content(o, kind, inner, BlendMode::Normal, nullptr);
    visitChildren(*container, inner);
    // The group covers what its items touch.
    IntRect bounds;
    for (size_t i = begin + 1; i < out_.size(); ++i) bounds = unite(bounds, out_[i].bounds);
    if (bounds.isEmpty()) {
      out_.resize(begin);
      return;
    }
    out_[begin].bounds = bounds;
    DrawItem e;
    e.kind = DrawItem::Kind::EndGroup;
    e.blend = blend == BlendMode::Layer ? BlendMode::Normal : blend;
    e.color = list_.keepColor(s.color);
    e.filters = filters;
    e.clip = s.clip;
    e.bounds = bounds;
    out_.push_back(e);
  }

  void visitChildren(const DisplayObjectContainer& container, const State& s) {
    const std::span<const DisplayObjectPtr> all = container.children();
    for (size_t i = 0; i < all.size(); ++i) {
      fetchChildrenAhead(all, i);
      visit(*all[i], s, false);
    }
  }

  static IntRect unite(const IntRect& a, const IntRect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    int r = std::max(a.right(), b.right()), bb = std::max(a.bottom(), b.bottom());
    return {l, t, r - l, bb - t};
  }

  void content(const DisplayObject& o, DisplayKind kind, const State& s, BlendMode blend, const FilterList* filters) {
    if (const Graphics* g = o.ownGraphics()) shapes(*g, s, blend, filters);
    switch (kind) {
      case DisplayKind::Bitmap: {
        const auto& bm = static_cast<const Bitmap&>(o);
        const BitmapData* img = bm.bitmapData().get();
        // Images without CPU pixels stay in the list: a GPU renderer has them as textures.
        if (!img || img->width() == 0) break;
        image(*img, {0, 0, img->width(), img->height()}, snapped(s.matrix, bm.pixelSnapping()), s.color,
              s.clip, blend, bm.smoothing(), filters);
        break;
      }
      case DisplayKind::Tilemap:
        tilemap(static_cast<const Tilemap&>(o), s, blend, filters);
        break;
      case DisplayKind::Custom: {
        DrawItem it;
        it.kind = DrawItem::Kind::Custom;
        it.node = &o;
        it.matrix = s.matrix;
        it.color = list_.keepColor(s.color);
        it.blend = blend;
        it.clip = s.clip;
        it.bounds = s.clip;
        out_.push_back(it);
        break;
      }
      default:
        break;
    }
  }

  void shapes(const Graphics& g, const State& s, BlendMode blend, const FilterList* filters) {
    if (g.empty()) return;
    for (const GraphicsDraw& d : g.draws()) {
      Rectangle local = pathBounds(d);
      IntRect b = deviceBounds(s.matrix, local, s.clip);
      if (d.kind == GraphicsDraw::Kind::Stroke) {
        // Strokes reach half their (device) width beyond the path, at least one pixel.
        double w = std::max(d.line.thickness * std::sqrt(std::abs(s.matrix.determinant())), 1.0);
        Rectangle dev = s.matrix.transformRect(local);
        dev.inflate(w / 2 + 1, w / 2 + 1);
        b = deviceBounds(Matrix(), dev, s.clip);
      }
      if (b.isEmpty()) continue;
      DrawItem it;
      it.kind = DrawItem::Kind::Shape;
      it.shape = &d;
      it.matrix = s.matrix;
      it.color = list_.keepColor(s.color);
      it.blend = blend;
      it.filters = filters;
      it.clip = s.clip;
      it.bounds = b;
      out_.push_back(it);
    }
  }

  static Rectangle pathBounds(const GraphicsDraw& d) {
    const auto& p = d.path.points;
    if (p.empty()) return {};
    double l = p[0].x, t = p[0].y, r = l, b = t;
    for (const Point& q : p) {
      l = std::min(l, q.x);
      r = std::max(r, q.x);
      t = std::min(t, q.y);
      b = std::max(b, q.y);
    }
    // A degenerate (straight) path still strokes; give it a hair of area.
    if (r - l < 1e-9) r = l + 1e-9;
    if (b - t < 1e-9) b = t + 1e-9;
    return {l, t, r - l, b - t};
  }

  void image(const BitmapData& img, const IntRect& src, const Matrix& m, const ColorTransform& color,
             const IntRect& clip, BlendMode blend, bool smooth, const FilterList* filters) {
    IntRect b = boundsOnDevice(m, {0, 0, double(src.width), double(src.height)}, clip);
    if (b.isEmpty()) return;
    // (Every field at once, braced: most items of a frame come this way, and not every compiler we
    // build with makes an aggregate from emplace_back's parentheses.)
    out_.push_back(
        DrawItem{DrawItem::Kind::Image, smooth, blend, m, list_.keepColor(color), filters, clip, b, &img, src, nullptr, nullptr});
  }

  void tilemap(const Tilemap& map, const State& s, BlendMode blend, const FilterList* filters) {
    if (!map.tileset() && map.numTiles() == 0) return;
    IntRect clip = deviceBounds(s.matrix, {0, 0, double(map.boxWidth()), double(map.boxHeight())}, s.clip);
    if (clip.isEmpty()) return;
    tiles(map, map.tiles(), s.matrix, s.color, clip, blend, filters);
  }

  void tiles(const Tilemap& map, const TileContainer& group, const Matrix& m, const ColorTransform& color,
             const IntRect& clip, BlendMode blend, const FilterList* filters) {
    const std::vector<TilePtr>& all = group.tiles();
    for (size_t i = 0; i < all.size(); ++i) {
      if (i + kAhead < all.size()) fetchAhead(all[i + kAhead].get(), sizeof(Tile));
      const Tile* t = all[i].get();
      if (!t->visible) continue;
      Matrix tm = t->localMatrix().then(m);
      ColorTransform tc = color;
      if (map.tileColorTransformEnabled) tc.concat(t->colorTransform);
      if (map.tileAlphaEnabled) tc.alphaMultiplier *= t->alpha;
      if (invisible(tc)) continue;
      if (t->isContainer()) {
        tiles(map, static_cast<const TileContainer&>(*t), tm, tc, clip, blend, filters);
        continue;
      }
      const Tileset* set = t->tileset ? t->tileset.get() : map.tileset().get();
      if (!set) continue;
      const Rectangle* r = set->getRect(t->id);
      const BitmapData* img = set->bitmapData().get();
      if (!r || !img || img->width() == 0) continue;
      TileSource& known = sources_[size_t(unsigned(t->id)) % sources_.size()];
      if (known.rect != r || known.image != img)
        known = {r, img, toIntRect(*r).intersection({0, 0, img->width(), img->height()})};
      if (known.source.isEmpty()) continue;
      image(*img, known.source, tm, tc, clip, blend, map.smoothing(), filters);
    }
  }

  const FlattenOptions& opts_;
  DrawList& list_;
  std::vector<DrawItem>& out_;
  // The source a tile set's rectangle gives on its image (the rectangle cut to the image), by
  // the rectangle, in one of 64 places by tile id: a layer's tiles draw few frames over and over.
  struct TileSource {
    const Rectangle* rect = nullptr;
    const BitmapData* image = nullptr;
    IntRect source;
  };
  std::array<TileSource, 64> sources_{};
};

}  // namespace

void flatten(const DisplayObject& root, const FlattenOptions& options, DrawList& out) {
  Flattener(options, out).run(root);
}

void appendImage(DrawList& out, const BitmapData& image, const Matrix& matrix, const ColorTransform& color,
                 BlendMode blend, const IntRect& clip, bool smooth) {
  if (image.width() == 0) return;
  IntRect b = deviceBounds(matrix, image.rect(), clip);
  if (b.isEmpty()) return;
  DrawItem it;
  it.kind = DrawItem::Kind::Image;
  it.image = &image;
  it.source = {0, 0, image.width(), image.height()};
  it.matrix = matrix;
  it.color = out.keepColor(color);
  it.blend = blend == BlendMode::Layer || blend == BlendMode::Shader ? BlendMode::Normal : blend;
  it.smooth = smooth;
  it.clip = clip;
  it.bounds = b;
  out.items.push_back(it);
}

}  // namespace platform::render
