/*
 * Draws a flattened display list into premultiplied pixels on the CPU. renderStage flattens a
 * stage and passes the list to render, which walks the items in order and draws each into the top
 * layer of a stack, or into the target when no group is open. Images and shapes find the pixels
 * they touch, gather a span of colours in buf_ unless a direct copy will do, apply the item's
 * colour operation and blend the span. The scratch buffer, layer stack and rasteriser are members
 * reused between calls, so one renderer can't draw two lists at the same time.
 */
#include "platform/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.h"
#include "platform/render/Blend.h"
#include "platform/render/Flatten.h"
#include "platform/render/Paint.h"
#include "platform/render/PathGeometry.h"
#include "platform/render/PixelMath.h"

namespace platform::render {

namespace {

// The clamp keeps the cast defined: int ends near 2.1e9, so even a nearly flat slope in narrow
// gives a usable bound with room for its + 1.
int toPixel(double v) {
  return int(std::clamp(v, -1e9, 1e9));
}

// Narrows [lo, hi) to the pixels x whose centre gives 0 <= f0 + df * (x + 0.5) < limit.
void narrow(double f0, double df, double limit, int& lo, int& hi) {
  // With no slope the value is the same along the row, so the whole row is in or out. The negated
  // test also rejects NaN.
  if (df == 0) {
    if (!(f0 >= 0 && f0 < limit)) hi = lo;
    return;
  }
  double t0 = -f0 / df, t1 = (limit - f0) / df;
  int a, b;
  if (df > 0) {
    // Pixel x is inside from the first centre at or after t0 up to, but not including, t1. With f0
    // = -2, df = 0.5 and limit = 4, t0 is 4 and t1 is 12, giving pixels 4 to 11.
    a = toPixel(std::ceil(t0 - 0.5));
    b = toPixel(std::ceil(t1 - 0.5));
  } else {
    // On a falling slope the excluded limit lies at the left end, so floor + 1 takes the first
    // centre strictly past t1, while a centre exactly on t0 still counts. With f0 = 4, df = -1 and
    // limit = 4 the result is pixels 0 to 3.
    a = toPixel(std::floor(t1 - 0.5)) + 1;
    b = toPixel(std::floor(t0 - 0.5)) + 1;
  }
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

// Converts to fixed point with 16 fraction bits: 1.5 becomes 98304. The clamp bounds the result
// near 6.6e16, well inside 64 bits, which leaves room for adding a step per pixel.
int64_t toFixed(double v) {
  return int64_t(std::llround(std::clamp(v, -1e12, 1e12) * 65536.0));
}

// Compares in 64 bits before narrowing, so a far-off coordinate lands on the nearer edge and
// doesn't wrap around in the cast.
inline int clampi(int64_t v, int hi) {
  return v < 0 ? 0 : (v > hi ? hi : int(v));
}

// Blends two channels per multiplication. The weights sum to 256, so a channel reaches at most 255
// * 256 = 65280 and can't carry into its neighbour. The alpha and green products already sit in
// their final high bytes and are only masked, while red and blue are shifted down.
inline uint32_t lerpPx(uint32_t a, uint32_t b, uint32_t f) {  // f in 0..256
  uint32_t g = 256 - f;
  uint32_t rb = ((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8 & 0x00FF00FFu;
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return ag | rb;
}

// Bilinear sample at fixed-point (u, v) already shifted by half a texel; texel lookups go
// through the index functions, which clamp or wrap.
template <class IX, class IY>
inline uint32_t bilinear(const uint32_t* tex, int stride, int64_t u, int64_t v, IX ix, IY iy) {
  // The right shift rounds towards minus infinity, which keeps negative positions continuous:
  // -0.25 is stored as -16384 and gives texel -1 with fraction 192, three quarters of the way to
  // texel 0.
  int64_t ui = u >> 16, vi = v >> 16;
  uint32_t fu = uint32_t((u >> 8) & 0xFF), fv = uint32_t((v >> 8) & 0xFF);
  int x0 = ix(ui), x1 = ix(ui + 1), y0 = iy(vi), y1 = iy(vi + 1);
  const uint32_t* r0 = tex + size_t(y0) * size_t(stride);
  const uint32_t* r1 = tex + size_t(y1) * size_t(stride);
  uint32_t top = lerpPx(r0[x0], r0[x1], fu), bottom = lerpPx(r1[x0], r1[x1], fu);
  return lerpPx(top, bottom, fv);
}

// The remainder takes the sign of v, so negatives are lifted by n: for n = 4, -1 becomes 3. n must
// be positive.
inline int wrap(int64_t v, int n) {
  int64_t m = v % n;
  return int(m < 0 ? m + n : m);
}

}  // namespace

void SoftwareRenderer::renderStage(const Stage& stage, Surface& target) {
  uint32_t bg = stage.color() ? (0xFF000000u | (*stage.color() & 0xFFFFFF)) : 0;
  // Storage is replaced only when the size changes; otherwise the old frame is overwritten in
  // place.
  if (target.width != stage.stageWidth() || target.height != stage.stageHeight())
    target = Surface(stage.stageWidth(), stage.stageHeight(), bg);
  else
    std::fill(target.pixels.begin(), target.pixels.end(), bg);
  FlattenOptions o;
  o.clip = {0, 0, target.width, target.height};
  scratchList_.clear();
  flatten(stage, o, scratchList_);
  render(scratchList_, target);
}

// Draws over whatever the target already holds. Clearing the stack at both ends means a group left
// open is dropped without being composited.
void SoftwareRenderer::render(const DrawList& list, Surface& target) {
  layers_.clear();
  Target base{target.pixels.data(), target.width, {0, 0, target.width, target.height}};
  // Looked up again for each item, because group items change the top of the stack and a Target
  // holds a raw pointer into that layer's pixels.
  auto current = [&]() -> Target {
    if (layers_.empty()) return base;
    Layer& l = layers_.back();
    return {l.surface.pixels.data(), l.surface.width, l.area};
  };
  for (const DrawItem& item : list.items) {
    switch (item.kind) {
      case DrawItem::Kind::Image:
        drawImage(item, current());
        break;
      case DrawItem::Kind::Shape:
        drawShape(item, current());
        break;
      case DrawItem::Kind::BeginGroup: {
        // Cut to the enclosing area, so a nested layer has no pixels its parent couldn't receive.
        IntRect area = item.bounds.intersection(current().area);
        Layer l;
        l.area = area;
        l.surface = Surface(area.width, area.height, 0);
        layers_.push_back(std::move(l));
        break;
      }
      case DrawItem::Kind::EndGroup: {
        if (layers_.empty()) break;
        // The layer leaves the stack before current() is called, so it is composited into its
        // parent and not into itself.
        Layer l = std::move(layers_.back());
        layers_.pop_back();
        composite(item, l, current());
        break;
      }
      case DrawItem::Kind::Custom:
        break;
    }
  }
  layers_.clear();
}

void SoftwareRenderer::composite(const DrawItem& end, const Layer& layer, const Target& t) {
  IntRect area = layer.area.intersection(t.area).intersection(end.clip);
  if (area.isEmpty()) return;
  ColorOp op(*end.color, end.filters);
  buf_.resize(size_t(area.width));
  for (int y = area.y; y < area.bottom(); ++y) {
    // Layer pixels are addressed from the layer's own corner: a layer starting at x = 80 that is
    // blended from x = 90 is read from its column 10. The span is copied because the colour
    // operation works in place.
    const uint32_t* src = layer.surface.row(y - layer.area.y) + (area.x - layer.area.x);
    std::copy(src, src + area.width, buf_.begin());
    op.apply(buf_.data(), area.width);
    blendSpan(end.blend, t.at(area.x, y), buf_.data(), nullptr, area.width);
  }
}

// Works backwards from the destination: each device row is carried through the inverse matrix into
// the source rectangle, clipped to the pixels whose centres fall inside it, then sampled.
void SoftwareRenderer::drawImage(const DrawItem& item, const Target& t) {
  IntRect area = item.bounds.intersection(t.area);
  if (area.isEmpty() || !item.image) return;
  Matrix inv = item.matrix;
  if (!inv.invert()) return;
  const PixelBuffer& texVec = item.image->premultiplied();
  if (texVec.empty()) return;
  const int stride = item.image->width();
  const int W = item.source.width, H = item.source.height;
  // Points at the source rectangle's first texel, so coordinates below run from 0 to W and H while
  // rows still advance by the full image width. Clamping to W and H keeps smoothing from picking
  // up texels outside the rectangle.
  const uint32_t* tex = texVec.data() + size_t(item.source.y) * size_t(stride) + size_t(item.source.x);
  ColorOp op(*item.color, item.filters);
  const int64_t du = toFixed(inv.a), dv = toFixed(inv.b);
  // Tests only the step along a row, 65536 being 1.0. The source row is worked out anew for each
  // y.
  const bool rowCopy = !item.smooth && du == 65536 && dv == 0;
  // Opaque texels drawn normally replace the destination outright.
  const bool replace =
      rowCopy && op.isIdentity() && item.image->fullyOpaque() &&
      (item.blend == BlendMode::Normal || item.blend == BlendMode::Layer || item.blend == BlendMode::Shader);
  buf_.resize(size_t(area.width));

  for (int y = area.y; y < area.bottom(); ++y) {
    double py = y + 0.5;
    double u0 = inv.c * py + inv.tx, v0 = inv.d * py + inv.ty;
    int lo = area.x, hi = area.right();
    // Both source coordinates vary along the row, so the span must satisfy the width and the
    // height limit.
    narrow(u0, inv.a, W, lo, hi);
    narrow(v0, inv.b, H, lo, hi);
    if (hi <= lo) continue;
    int n = hi - lo;
    double us = u0 + inv.a * (lo + 0.5), vs = v0 + inv.b * (lo + 0.5);
    uint32_t* dst = t.at(lo, y);
    if (rowCopy) {
      // Unscaled, unrotated: whole texel rows.
      int iu = clampi(int64_t(std::floor(us)), W - 1), iv = clampi(int64_t(std::floor(vs)), H - 1);
      // The matrix step may differ from one by less than the fixed-point rounding, so the run is
      // also capped at the texels left in the row.
      n = std::min(n, W - iu);
      const uint32_t* src = tex + size_t(iv) * size_t(stride) + size_t(iu);
      if (replace) {
        std::copy(src, src + n, dst);
        continue;
      }
      if (op.isIdentity()) {
        blendSpan(item.blend, dst, src, nullptr, n);
        continue;
      }
      std::copy(src, src + n, buf_.begin());
    } else if (!item.smooth) {
      // Each row restarts from the exact position and then adds rounded steps; the clamps absorb
      // the small drift at the far end.
      int64_t u = toFixed(us), v = toFixed(vs);
      for (int i = 0; i < n; ++i, u += du, v += dv)
        buf_[size_t(i)] =
            tex[size_t(clampi(v >> 16, H - 1)) * size_t(stride) + size_t(clampi(u >> 16, W - 1))];
    } else {
      // Texel centres lie at half coordinates, so 0.5 is subtracted: a position of 0.5 becomes 0
      // and takes texel 0 alone.
      int64_t u = toFixed(us - 0.5), v = toFixed(vs - 0.5);
      auto cx = [W](int64_t k) { return clampi(k, W - 1); };
      auto cy = [H](int64_t k) { return clampi(k, H - 1); };
      for (int i = 0; i < n; ++i, u += du, v += dv) buf_[size_t(i)] = bilinear(tex, stride, u, v, cx, cy);
    }
    op.apply(buf_.data(), n);
    blendSpan(item.blend, dst, buf_.data(), nullptr, n);
  }
}

void SoftwareRenderer::drawShape(const DrawItem& item, const Target& t) {
  IntRect area = item.bounds.intersection(t.area);
  if (area.isEmpty() || !item.shape) return;
  const GraphicsDraw& d = *item.shape;
  // A repeating image over a whole-pixel rectangle, moved by whole pixels: row copies of the
  // image instead of rasterised coverage and a lookup per pixel (the same pixels either way).
  if (const FillStyle* f = d.kind == GraphicsDraw::Kind::Fill ? d.fill.get() : nullptr) {
    int64_t ox = 0, oy = 0;
    IntRect cover;
    const BitmapData* img = f->bitmap.get();
    if (img && img->readable() && img->width() > 0 && wholePixelRepeat(*f, item.matrix, ox, oy) &&
        alignedRect(d.path, item.matrix, cover)) {
      const IntRect r = cover.intersection(area);
      if (r.isEmpty()) return;
      const uint32_t* tex = img->premultiplied().data();
      const int W = img->width(), H = img->height();
      auto wrap = [](int64_t k, int n) { return int(((k % n) + n) % n); };
      ColorOp op(*item.color, item.filters);
      buf_.resize(size_t(r.width));
      for (int y = r.y; y < r.bottom(); ++y) {
        const uint32_t* row = tex + size_t(wrap(y - oy, H)) * size_t(W);
        // Only the first piece starts inside the image; later ones start at column 0. With W = 8,
        // a start at column 5 and 20 pixels to fill, the pieces are 3, 8, 8 and 1 long.
        for (int x = 0, u = wrap(r.x - ox, W); x < r.width; u = 0) {
          const int n = std::min(W - u, r.width - x);
          std::copy(row + u, row + u + n, buf_.data() + x);
          x += n;
        }
        op.apply(buf_.data(), r.width);
        blendSpan(item.blend, t.at(r.x, y), buf_.data(), nullptr, r.width);
      }
      return;
    }
  }
  std::vector<Polyline> lines = flattenPath(d.path, item.matrix);
  // Limiting the shape to area keeps the spans swept below within the target's rows and columns.
  raster_.reset(area);
  FillRule rule = FillRule::EvenOdd;
  if (d.kind == GraphicsDraw::Kind::Fill) {
    for (const Polyline& l : lines) raster_.addContour(l.points);
  } else {
    // The square root of the determinant is an average scale: stretching by 2 and 8 widens the
    // line by 4. Thinner lines are drawn one device pixel wide.
    double w = std::max(d.line.thickness * std::sqrt(std::abs(item.matrix.determinant())), 1.0);
    for (const auto& poly : strokePolygons(lines, w, d.line.caps, d.line.joints)) raster_.addContour(poly);
    // A stroke may consist of several polygons; even-odd would leave a hole where two of them
    // overlap.
    rule = FillRule::NonZero;
  }
  if (raster_.empty()) return;

  ColorOp op(*item.color, item.filters);
  // Paint: one colour, a ramp, or an image.
  enum class Paint { Solid, Gradient, Image } paint = Paint::Solid;
  uint32_t solid = 0;
  std::array<uint32_t, 256> ramp{};
  Matrix inv;
  const FillStyle* fill = d.kind == GraphicsDraw::Kind::Fill ? d.fill.get() : nullptr;
  const BitmapData* img = nullptr;
  if (!fill) {
    uint32_t a = uint32_t(std::clamp(d.line.alpha, 0.0, 1.0) * 255 + 0.5);
    // Solid colours and gradient ramps go through the colour operation once here, so the sweep
    // applies it only to image paint.
    solid = px::premultiply(op.applyStraight(a << 24 | d.line.color));
  } else if (fill->kind == FillStyle::Kind::Solid) {
    uint32_t a = uint32_t(std::clamp(fill->alpha, 0.0, 1.0) * 255 + 0.5);
    solid = px::premultiply(op.applyStraight(a << 24 | fill->color));
  } else {
    // Combines paint space to shape space to device space; its inverse turns a pixel centre into a
    // paint position.
    inv = fill->matrix.then(item.matrix);
    if (!inv.invert()) return;
    if (fill->kind == FillStyle::Kind::Gradient) {
      if (fill->colors.empty()) return;
      paint = Paint::Gradient;
      ramp = gradientRamp(*fill, op);
    } else {
      img = fill->bitmap.get();
      if (!img || !img->readable() || img->width() == 0) return;
      paint = Paint::Image;
    }
  }
  const uint32_t* tex = img ? img->premultiplied().data() : nullptr;
  const int W = img ? img->width() : 0, H = img ? img->height() : 0;

  raster_.sweep(rule, [&](int y, int x0, std::span<const uint8_t> cov) {
    int n = int(cov.size());
    buf_.resize(size_t(n));
    double py = y + 0.5;
    switch (paint) {
      case Paint::Solid:
        std::fill(buf_.begin(), buf_.begin() + n, solid);
        break;
      case Paint::Gradient:
        for (int i = 0; i < n; ++i) {
          Point g = inv.transformPoint({x0 + i + 0.5, py});
          buf_[size_t(i)] = ramp[size_t(gradientIndex(*fill, g.x, g.y))];
        }
        break;
      case Paint::Image: {
        // Only the span's first pixel is transformed; the others follow by adding the fixed-point
        // steps.
        Point g = inv.transformPoint({x0 + 0.5, py});
        bool smooth = fill->smooth;
        int64_t u = toFixed(smooth ? g.x - 0.5 : g.x), v = toFixed(smooth ? g.y - 0.5 : g.y);
        int64_t du = toFixed(inv.a), dv = toFixed(inv.b);
        for (int i = 0; i < n; ++i, u += du, v += dv) {
          if (fill->repeat) {
            auto wx = [W](int64_t k) { return wrap(k, W); };
            auto wy = [H](int64_t k) { return wrap(k, H); };
            buf_[size_t(i)] = smooth ? bilinear(tex, W, u, v, wx, wy)
                                     : tex[size_t(wrap(v >> 16, H)) * size_t(W) + size_t(wrap(u >> 16, W))];
          } else {
            auto cx = [W](int64_t k) { return clampi(k, W - 1); };
            auto cy = [H](int64_t k) { return clampi(k, H - 1); };
            buf_[size_t(i)] =
                smooth ? bilinear(tex, W, u, v, cx, cy)
                       : tex[size_t(clampi(v >> 16, H - 1)) * size_t(W) + size_t(clampi(u >> 16, W - 1))];
          }
        }
        op.apply(buf_.data(), n);
        break;
      }
    }
    // Colour is computed for the whole span, gaps included; the coverage decides how much of each
    // pixel is blended.
    blendSpan(item.blend, t.at(x0, y), buf_.data(), cov.data(), n);
  });
}

Surface Surface::fromBitmapData(const BitmapData& image) {
  Surface s(image.width(), image.height());
  const auto& p = image.premultiplied();
  if (!p.empty()) std::copy(p.begin(), p.end(), s.pixels.begin());
  return s;
}

// Dividing by alpha can't bring back precision lost in premultiplying, so faint pixels may return
// with slightly different colours.
std::shared_ptr<BitmapData> Surface::toBitmapData() const {
  auto out = BitmapData::create(width, height, true, 0);
  uint32_t* p = out->mutablePixels();
  for (size_t i = 0; i < pixels.size(); ++i) p[i] = px::unpremultiply(pixels[i]);
  return out;
}

}  // namespace platform::render
