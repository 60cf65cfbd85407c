// The GL renderer's drawing of items: images, shapes (with their coverage and gradient ramps),
// groups and custom nodes, each turned into quads of the open batch.
#include <algorithm>
#include <cmath>
#include <span>

#include "core/Trace.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/Paint.h"
#include "platform/render/PathGeometry.h"
#include "platform/render/PixelMath.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlRendererInternal.h"
#include "platform/render/gl/GlShaders.h"

namespace platform::render::gl {

using namespace internal;

// ---------------------------------------------------------------------------------------------
// Items

GlRenderer::VertexColor GlRenderer::colorFor(const ColorTransform& ct, const FilterList* filters) const {
  VertexColor c;
  c.filters = kAnyFilters;
  bool anyFilter = filters && hasColorMatrix(filters);
  if (anyFilter || !ct.isAlphaOnly()) {
    c.mode = 1;
    c.mul = {float(ct.redMultiplier), float(ct.greenMultiplier), float(ct.blueMultiplier), float(ct.alphaMultiplier)};
    c.add = {float(ct.redOffset / 255), float(ct.greenOffset / 255), float(ct.blueOffset / 255),
             float(ct.alphaOffset / 255)};
    c.filters = anyFilter ? filters : nullptr;
  } else if (ct.alphaMultiplier < 1) {
    // The software renderer scales by the alpha rounded to 1/255 (halves up, as lround gives for
    // these non-negative values, without its library call).
    const double x = std::max(0.0, ct.alphaMultiplier) * 255, whole = std::floor(x);
    float k = float(x - whole >= 0.5 ? whole + 1 : whole) / 255.0f;
    c.mul = {k, k, k, k};
  }
  return c;
}

namespace {

// A point of an image quad: device position and source texel position.
struct ImagePoint {
  double x, y, u, v;
};

// Cuts a convex polygon down to the part inside r (Sutherland-Hodgman); the texel positions
// follow linearly. A quad gives at most 8 points.
int clipPolygon(ImagePoint* pts, int n, const IntRect& r) {
  ImagePoint tmp[12];
  auto edge = [&](auto inside, auto cross) {
    // A side every point is inside of leaves the polygon as it is (most of a quad's sides).
    if (std::all_of(pts, pts + n, inside)) return;
    int m = 0;
    for (int i = 0; i < n && m < 10; ++i) {
      const ImagePoint& a = pts[i];
      const ImagePoint& b = pts[(i + 1) % n];
      bool ia = inside(a), ib = inside(b);
      if (ia) tmp[m++] = a;
      if (ia != ib) {
        double t = cross(a, b);
        tmp[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
      }
    }
    std::copy(tmp, tmp + m, pts);
    n = m;
  };
  const double l = r.x, t = r.y, rr = r.right(), b = r.bottom();
  edge([&](const ImagePoint& p) { return p.x >= l; }, [&](const ImagePoint& p, const ImagePoint& q) { return (l - p.x) / (q.x - p.x); });
  edge([&](const ImagePoint& p) { return p.x <= rr; }, [&](const ImagePoint& p, const ImagePoint& q) { return (rr - p.x) / (q.x - p.x); });
  edge([&](const ImagePoint& p) { return p.y >= t; }, [&](const ImagePoint& p, const ImagePoint& q) { return (t - p.y) / (q.y - p.y); });
  edge([&](const ImagePoint& p) { return p.y <= b; }, [&](const ImagePoint& p, const ImagePoint& q) { return (b - p.y) / (q.y - p.y); });
  return n >= 3 ? n : 0;
}

// True when every pixel centre maps onto a texel centre: a whole-pixel move, flip or quarter
// turn. Smoothing then samples exactly one texel, as without it.
[[gnu::always_inline]] inline bool texelAligned(const Matrix& m) {
  auto unit = [](double v) { return v == 1.0 || v == -1.0; };
  bool straight = (unit(m.a) && unit(m.d) && m.b == 0 && m.c == 0) || (unit(m.b) && unit(m.c) && m.a == 0 && m.d == 0);
  // A whole number exactly (most moves) is told without the fraction.
  auto whole = [](double v) { return (std::abs(v) < 1e15 && double(int64_t(v)) == v) || integral(v); };
  return straight && whole(m.tx) && whole(m.ty);
}

// Blend modes the image program draws (fixed-function blending of its output).
bool imageProgramBlend(BlendMode m) {
  return m == BlendMode::Normal || m == BlendMode::Add || m == BlendMode::Screen || m == BlendMode::Erase;
}

// A run of pixels along one axis whose centres all fall in one copy of a repeated image, and the
// paint-space offset of that copy.
struct CopySpan {
  int start, length;
  double offset;
};

// The most copies of a repeated image one run of pixels is painted from copy by copy: the copy
// a rectangle's sides start in, the one past it, and the copy at each end that the centres of
// the part-covered pixels there fall in.
inline constexpr int kMostCopySpans = 3;

// The runs of the `length` pixels from `start` on whose centres, at paint positions
// scale * (pixel + 0.5) + offset, fall in one copy each of an image repeated every `period`:
// their count, or 0 when the pixels meet more than kMostCopySpans copies.
int copySpans(double scale, double offset, int start, int length, double period,
              std::array<CopySpan, kMostCopySpans>& spans) {
  const auto copyOf = [&](int pixel) { return std::floor((scale * (pixel + 0.5) + offset) / period); };
  double copy = copyOf(start);
  const double last = copyOf(start + length - 1);
  // The paint position moves one way along the run, so the ends tell how many copies it meets.
  if (!std::isfinite(copy) || !std::isfinite(last) || std::abs(last - copy) >= kMostCopySpans) return 0;
  int count = 0, from = start;
  for (int pixel = start + 1; pixel < start + length; ++pixel) {
    const double next = copyOf(pixel);
    if (next == copy) continue;
    if (count + 1 == kMostCopySpans) return 0;  // (the ends already bound the count)
    spans[size_t(count++)] = {from, pixel - from, copy * period};
    from = pixel;
    copy = next;
  }
  spans[size_t(count++)] = {from, start + length - from, copy * period};
  return count;
}

// Whether an image item touches pixels of `area`: not when its bounds lie outside it, nor when
// its matrix cannot be inverted (it maps the image onto a line or a point).
bool imageShows(const DrawItem& item, const IntRect& area) {
  if (!item.image || item.bounds.intersection(area).isEmpty()) return false;
  const double det = item.matrix.determinant();
  return det != 0.0 && std::isfinite(det);
}

}  // namespace

void GlRenderer::uploadNewTextures(std::span<const DrawItem> items) {
  // An image listed lately (a tile layer's sheet, the few images of a crowd, kept by image id
  // in one of eight places) is not listed again: the cache would be asked about it for every item.
  listImages_.clear();
  std::array<const BitmapData*, 8> listed{};
  // Items outside the target are left out, as their draws skip them; one inside a group is
  // tested against the target the list starts on.
  const IntRect& area = current().area;
  for (const DrawItem& item : items) {
    const BitmapData* image = nullptr;
    if (item.kind == DrawItem::Kind::Image) {
      if (item.image && listed[item.image->id() % listed.size()] == item.image) continue;
      if (imageShows(item, area)) image = item.image;
    } else if (item.kind == DrawItem::Kind::Shape && item.shape && item.shape->kind == GraphicsDraw::Kind::Fill &&
               !item.bounds.intersection(area).isEmpty()) {
      const FillStyle* fill = item.shape->fill.get();
      if (fill && fill->kind == FillStyle::Kind::Bitmap) image = fill->bitmap.get();
    }
    if (!image || image->width() == 0) continue;
    const BitmapData*& place = listed[image->id() % listed.size()];
    if (place == image) continue;
    place = image;
    listImages_.push_back(image);
  }
  shared_->cache->uploadBeforeDrawing(listImages_);
}

void GlRenderer::drawImage(const DrawItem& item) {
  const Target& t = current();
  if (!item.image) return;
  const IntRect area = item.bounds.intersection(t.area);
  const Matrix& m = item.matrix;
  const double det = m.determinant();
  if (area.isEmpty() || det == 0.0 || !std::isfinite(det)) return;
  const double W = item.source.width, H = item.source.height;
  Batch want;
  want.blend = normalised(item.blend);
  want.readsDestination = readsDestination(want.blend);
  if (!itemColor_.known || item.filters != itemColor_.filters ||
      (item.color != itemColor_.kept && !(*item.color == itemColor_.color)))
    itemColor_ = {true, item.color, *item.color, item.filters, colorFor(*item.color, item.filters)};
  itemColor_.kept = item.color;
  const VertexColor& col = itemColor_.vertex;
  want.filters = col.filters;
  const bool aligned = texelAligned(m);
  const bool smooth = item.smooth && !aligned;
  const bool imageProgram = col.mode == 0 && imageProgramBlend(want.blend);

  // The software renderer draws the pixels whose centres map into [0, W) x [0, H) of the
  // source. GL breaks ties on edges its own way (and differently per framebuffer), so the quad
  // is moved back by a hair along both source axes, its texture coordinates with it: a centre
  // on the first row or column is then inside, one on the far edge outside, as on the CPU.
  // (A whole-pixel move, flip or quarter turn has a scale of 1, and so has most any other turn,
  // whose squared scale mostly comes out 1 exactly: no root or division to wait on.)
  const double scale2 = aligned ? 1.0 : std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d);
  const double scale = scale2 == 1.0 ? 1.0 : std::sqrt(scale2);
  const double hair = scale == 1.0 ? 1.0 / 128 : (1.0 / 128) / std::max(scale, 1e-9);
  // Pixel centres inside the quad map at most the hair (and the interpolation's float error)
  // outside the source, so a whole image whose texture repeats its edge texels around it needs
  // no clamp at any transform down to a scale where the hair stays well under a texel, smoothed
  // or not: its sampling past the edges reads the edges, as the clamp would. Such images ask
  // the cache for that border; others draw from their place as it is.
  const bool whole = item.source.x == 0 && item.source.y == 0 && item.source.width == item.image->width() &&
                     item.source.height == item.image->height();
  const bool unclampedWhole = imageProgram && !aligned && whole && scale >= 1.0 / 32;
  const ImageTexture& tex = imageTexture(*item.image, unclampedWhole);
  if (!tex.info.id) return;
  want.texture = tex.info.id;
  want.paintMap = tex.paintMap;
  ImagePoint pts[12];
  const double lx[4] = {-hair, W - hair, W - hair, -hair}, ly[4] = {-hair, -hair, H - hair, H - hair};
  for (int i = 0; i < 4; ++i) {
    Point p = m.transformPoint({lx[i], ly[i]});
    pts[i] = {p.x, p.y, item.source.x + lx[i], item.source.y + ly[i]};
  }
  // What reaches past the clip (a scroll rectangle, the stage's edge) is cut off the quad
  // itself, so images of every clip share one draw call; and a software driver clips nothing
  // (a triangle reaching past the target takes its much slower path, vertices and all).
  int n = 4;
  const IntRect clip = item.clip.intersection(t.area);
  // The item's bounds hold its box: where they keep off the clip's sides, so do the corners (the
  // hair moves them by far less than a pixel), and most items are not looked at further.
  const IntRect& b = item.bounds;
  const bool within = b.x > clip.x && b.y > clip.y && b.right() < clip.right() && b.bottom() < clip.bottom();
  double left = pts[0].x, right = left, top = pts[0].y, bottom = top;
  if (!within)
    for (int i = 1; i < 4; ++i) {
      left = std::min(left, pts[i].x), right = std::max(right, pts[i].x);
      top = std::min(top, pts[i].y), bottom = std::max(bottom, pts[i].y);
    }
  if (!within && (left < clip.x || top < clip.y || right > clip.right() || bottom > clip.bottom())) {
    if (m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0) {
      // An unrotated quad (a sprite's frame behind its scroll rectangle) stays a rectangle: its
      // corners move onto the clip's sides, the texel positions by the same amount over the
      // matrix's scale, and a rectangle left without area shows nothing.
      const double cl = std::max(left, double(clip.x)), cr = std::min(right, double(clip.right()));
      const double ct = std::max(top, double(clip.y)), cb = std::min(bottom, double(clip.bottom()));
      if (!(cl < cr && ct < cb)) return;
      for (ImagePoint& p : std::span(pts, 4)) {
        const double x = std::clamp(p.x, cl, cr), y = std::clamp(p.y, ct, cb);
        p.u += (x - p.x) / m.a, p.v += (y - p.y) / m.d;
        p.x = x, p.y = y;
      }
    } else {
      n = clipPolygon(pts, 4, clip);
    }
  }
  if (n == 0) return;
  // Every point lies inside the clip unless it is not a number: their sum tells.
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += pts[i].x + pts[i].y;
  if (!std::isfinite(sum)) return;
  const int quads = (n - 1) / 2;
  // Points of quad q: 0, 2q + 1, 2q + 2, 2q + 3 (the last repeated where the polygon ends).
  auto pointOf = [&](int q, int k) { return k == 0 ? 0 : std::min(2 * q + k, n - 1); };

  if (imageProgram) {
    want.program = ProgramKind::Image;
    want.linear = smooth;
    const auto& pm = want.paintMap;
    // A whole-pixel move, flip or quarter turn puts every pixel centre on a texel centre of the
    // source (the hair moves the quad and its texture coordinates together): no clamp acts; nor
    // on a whole image whose texture reads its edges past them (above). Otherwise, unsmoothed, a pixel centre inside the quad lies within the source or a hair
    // before its first row or column, never past its last: only the clamp below the first
    // texel centres acts, where texture coordinates grow with the source's and the hair stays
    // well above the interpolation's float error (up to a scale of 4, a 500th of a texel).
    if (aligned || (unclampedWhole && tex.info.bordered))
      want.clamp = ImageClamp::None;
    else if (!smooth && pm[0] > 0 && pm[1] > 0 && scale <= 4)
      want.clamp = ImageClamp::Below;
    else
      want.clamp = ImageClamp::Both;
    openBatch(want, area, quads);
    float* v = appendImageVertices(4 * quads);
    quads_ += quads;
    if (batch_.imageFloats == kCompactImageFloatsPerVertex) {
      // No clamp rectangle: the vertices are position, texture coordinate and alpha alone.
      for (int q = 0; q < quads; ++q)
        for (int k = 0; k < 4; ++k, v += kCompactImageFloatsPerVertex) {
          const ImagePoint& p = pts[pointOf(q, k)];
          v[0] = float(p.x), v[1] = float(p.y), v[2] = float(p.u * pm[0] + pm[2]), v[3] = float(p.v * pm[1] + pm[3]);
          v[4] = col.mul[3];
        }
      return;
    }
    // Sampling stays on the centres of the source's edge texels.
    float x0 = float((item.source.x + 0.5) * pm[0] + pm[2]), x1 = float((item.source.right() - 0.5) * pm[0] + pm[2]);
    float y0 = float((item.source.y + 0.5) * pm[1] + pm[3]), y1 = float((item.source.bottom() - 0.5) * pm[1] + pm[3]);
    const float r[4] = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (batch_.imageFloats == kLowImageFloatsPerVertex) {
      for (int q = 0; q < quads; ++q)
        for (int k = 0; k < 4; ++k, v += kLowImageFloatsPerVertex) {
          const ImagePoint& p = pts[pointOf(q, k)];
          v[0] = float(p.x), v[1] = float(p.y), v[2] = float(p.u * pm[0] + pm[2]), v[3] = float(p.v * pm[1] + pm[3]);
          v[4] = r[0], v[5] = r[1], v[6] = col.mul[3];
        }
      return;
    }
    for (int q = 0; q < quads; ++q)
      for (int k = 0; k < 4; ++k) {
        const ImagePoint& p = pts[pointOf(q, k)];
        v = writeImageVertex(v, p.x, p.y, p.u * pm[0] + pm[2], p.v * pm[1] + pm[3], r, col.mul[3]);
      }
    return;
  }

  const float kind = float(smooth ? kBilinear : kNearest);
  want.program = col.mode != 0 || smooth ? ProgramKind::Full : ProgramKind::Simple;
  openBatch(want, area, quads);
  const float maskU = 1.0f / float(maskWidth_), maskV = 1.0f / float(maskHeight_);
  const float rect[4] = {float(item.source.x), float(item.source.y), float(item.source.right()),
                         float(item.source.bottom())};
  for (int q = 0; q < quads; ++q) {
    for (int k = 0; k < 4; ++k) {
      const ImagePoint& p = pts[pointOf(q, k)];
      pushVertex({p.x, p.y, p.u, p.v, maskU, maskV}, rect, kind, col);
    }
    ++quads_;
  }
  if (want.readsDestination) flush();
}

void GlRenderer::drawShape(const DrawItem& item) {
  const Target& t = current();
  IntRect area = item.bounds.intersection(t.area);
  if (area.isEmpty() || !item.shape) return;
  const GraphicsDraw& d = *item.shape;
  const FillStyle* fill = d.kind == GraphicsDraw::Kind::Fill ? d.fill.get() : nullptr;
  int64_t ox = 0, oy = 0;
  IntRect cover;
  if (fill && wholePixelRepeat(*fill, item.matrix, ox, oy) && alignedRect(d.path, item.matrix, cover) &&
      drawRepeatedImage(item, *fill, cover.intersection(area), ox, oy))
    return;
  // An image fill of a rectangle at any scale: the pixels it covers fully go out as image
  // quads, only its edge pixels (part-covered where its sides fall between pixels) through the
  // general path.
  IntRect inner;
  if (fill && drawScaledImageFill(item, *fill, area, inner)) {
    for (const IntRect& strip : framing(area, inner))
      if (!strip.isEmpty()) drawShapeIn(item, strip);
    return;
  }
  drawShapeIn(item, area);
}

void GlRenderer::drawShapeIn(const DrawItem& item, const IntRect& area) {
  const GraphicsDraw& d = *item.shape;
  const FillStyle* fill = d.kind == GraphicsDraw::Kind::Fill ? d.fill.get() : nullptr;
  ColorOp op(*item.color, item.filters);

  Batch want;
  want.blend = normalised(item.blend);
  want.readsDestination = readsDestination(want.blend);
  VertexColor col;
  col.filters = kAnyFilters;
  float kind = kSolid;
  float rect[4] = {0, 0, 0, 0};
  Matrix inv;
  bool paintSpace = false;
  auto solid = [&](uint32_t rgb, double alpha) {
    uint32_t a = uint32_t(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5);
    col.mul = channels(px::premultiply(op.applyStraight(a << 24 | rgb)));
  };
  if (!fill) {
    solid(d.line.color, d.line.alpha);
  } else if (fill->kind == FillStyle::Kind::Solid) {
    solid(fill->color, fill->alpha);
  } else {
    inv = fill->matrix.then(item.matrix);
    if (!inv.invert()) return;
    paintSpace = true;
    if (fill->kind == FillStyle::Kind::Gradient) {
      if (fill->colors.empty()) return;
      int row = rampRow(gradientRamp(*fill, op));
      want.texture = rampTexture_;
      want.paintMap = {1.0f / kRampWidth, 1.0f / kRampRows, 0, 0};
      kind = fill->gradientType == GradientType::Linear ? kLinearGradient : kRadialGradient;
      rect[0] = float(row);
      rect[1] = float(int(fill->spread));
    } else {
      const BitmapData* img = fill->bitmap.get();
      if (!img || img->width() == 0) return;
      TextureInfo tex = otherTexture(*img);
      if (!tex.id) return;
      want.texture = tex.id;
      want.paintMap = tex.paintMap();
      kind = float(fill->repeat ? (fill->smooth ? kBilinearRepeat : kNearestRepeat)
                                : (fill->smooth ? kBilinear : kNearest));
      rect[2] = float(img->width());
      rect[3] = float(img->height());
      col = colorFor(*item.color, item.filters);
    }
  }
  want.filters = col.filters;

  // Paints r (its coverage at (mx, my) of the atlas when masked).
  auto emit = [&](const IntRect& r, int mx, int my, bool masked) {
    const float su = 1.0f / float(maskWidth_), sv = 1.0f / float(maskHeight_);
    // The part of r as `paint`, its paint positions moved back by (du, dv).
    const auto emitPart = [&](const IntRect& part, double du, double dv, float paint) {
      std::array<Corner, 4> c;
      const int xs[4] = {part.x, part.right(), part.right(), part.x};
      const int ys[4] = {part.y, part.y, part.bottom(), part.bottom()};
      for (int i = 0; i < 4; ++i) {
        Corner& k = c[size_t(i)];
        k.x = xs[i];
        k.y = ys[i];
        Point g = paintSpace ? inv.transformPoint({double(xs[i]), double(ys[i])}) : Point{0, 0};
        k.u = g.x - du;
        k.v = g.y - dv;
        k.mu = masked ? float(mx + (xs[i] - r.x)) * su : su;
        k.mv = masked ? float(my + (ys[i] - r.y)) * sv : sv;
      }
      quad(want, c, rect, paint, col, part);
    };
    // A repeated unsmoothed image on axes kept by its matrix is painted copy by copy where r meets
    // few copies each way (a shape's sides, a rectangle off whole pixels): each piece as the image
    // without repeating, which the simple program draws, rather than through the general
    // program's repeat for a few edge pixels.
    std::array<CopySpan, kMostCopySpans> columns, rows;
    const int across = kind == float(kNearestRepeat) && inv.b == 0 && inv.c == 0
                           ? copySpans(inv.a, inv.tx, r.x, r.width, rect[2], columns)
                           : 0;
    const int down = across ? copySpans(inv.d, inv.ty, r.y, r.height, rect[3], rows) : 0;
    if (down == 0) {
      emitPart(r, 0, 0, kind);
      return;
    }
    for (int j = 0; j < down; ++j)
      for (int i = 0; i < across; ++i) {
        const CopySpan &column = columns[size_t(i)], &row = rows[size_t(j)];
        emitPart({column.start, row.start, column.length, row.length}, column.offset, row.offset, float(kNearest));
      }
  };

  IntRect full;
  if (fill && alignedRect(d.path, item.matrix, full)) {
    IntRect r = full.intersection(area);
    if (!r.isEmpty()) emit(r, 0, 0, false);
    return;
  }
  // Coverage in tiles the atlas can hold (one tile for all but huge shapes).
  auto throughCoverage = [&](const IntRect& part, int tile) {
    for (int ty = part.y; ty < part.bottom(); ty += tile)
      for (int tx = part.x; tx < part.right(); tx += tile) {
        IntRect r{tx, ty, std::min(tile, part.right() - tx), std::min(tile, part.bottom() - ty)};
        int mx, my;
        if (coverageFor(item, r, mx, my)) emit(r, mx, my, true);
      }
  };
  // A rectangle whose sides fall between pixels covers the pixels wholly inside it fully: only
  // the part-covered rows and columns along its sides need coverage, in pieces the first atlas
  // holds. (A window-sized cover a fraction of a pixel off would otherwise take a window-sized
  // mask, and a long thin side a long atlas.)
  Rectangle box;
  if (fill && axisRect(d.path, item.matrix, box)) {
    const int piece = std::min(kFirstMaskSide, maxTextureSize_) - 2;
    const IntRect inner = wholePixelsInside(box).intersection(area);
    if (inner.isEmpty()) {
      throughCoverage(area, piece);  // a side of its own (one left by an image fill's inner quads)
      return;
    }
    emit(inner, 0, 0, false);
    for (const IntRect& strip : framing(area, inner))
      if (!strip.isEmpty()) throughCoverage(strip, piece);
    return;
  }
  throughCoverage(area, std::min(kMaskAtlasSide, maxTextureSize_) - 2);
}

bool GlRenderer::drawRepeatedImage(const DrawItem& item, const FillStyle& fill, const IntRect& r, int64_t ox,
                                   int64_t oy) {
  const BitmapData* img = fill.bitmap.get();
  VertexColor col = colorFor(*item.color, item.filters);
  Batch want;
  want.blend = normalised(item.blend);
  if (!img || img->width() == 0 || col.mode != 0 || !imageProgramBlend(want.blend)) return false;
  if (r.isEmpty()) return true;
  // A tiny image repeated many times is cheaper as one quad of the general program.
  const int64_t pieces = (int64_t(r.width) / img->width() + 2) * (int64_t(r.height) / img->height() + 2);
  if (pieces > 4096) return false;
  TextureInfo tex = otherTexture(*img);
  if (!tex.id) return true;
  want.texture = tex.id;
  want.paintMap = tex.paintMap();
  want.filters = col.filters;
  want.program = ProgramKind::Image;
  want.clamp = ImageClamp::None;
  const auto& pm = want.paintMap;
  // One quad per unbroken piece of the image, its pixel centres on texel centres.
  forEachRepeat(r, ox, oy, img->width(), img->height(), [&](const IntRect& piece, int u, int v) {
    openBatch(want, piece, 1);
    float x0 = float((u + 0.5) * pm[0] + pm[2]), x1 = float((u + piece.width - 0.5) * pm[0] + pm[2]);
    float y0 = float((v + 0.5) * pm[1] + pm[3]), y1 = float((v + piece.height - 0.5) * pm[1] + pm[3]);
    const float clamp[4] = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const int xs[4] = {0, piece.width, piece.width, 0}, ys[4] = {0, 0, piece.height, piece.height};
    for (int k = 0; k < 4; ++k)
      pushImageVertex(piece.x + xs[k], piece.y + ys[k], (u + xs[k]) * pm[0] + pm[2], (v + ys[k]) * pm[1] + pm[3],
                      clamp, col.mul[3]);
    ++quads_;
  });
  return true;
}

bool GlRenderer::drawScaledImageFill(const DrawItem& item, const FillStyle& fill, const IntRect& area,
                                     IntRect& inner) {
  const BitmapData* img = fill.bitmap.get();
  if (fill.kind != FillStyle::Kind::Bitmap || !img || img->width() == 0 || img->height() == 0) return false;
  const Matrix t = fill.matrix.then(item.matrix);
  if (!t.isAxisAligned() || t.a == 0 || t.d == 0 || !std::isfinite(t.a) || !std::isfinite(t.d) ||
      !std::isfinite(t.tx) || !std::isfinite(t.ty))
    return false;
  // Smoothing between texels is the general program's, except where every pixel centre falls
  // on a texel centre.
  if (fill.smooth && !texelAligned(t)) return false;
  VertexColor col = colorFor(*item.color, item.filters);
  Batch want;
  want.blend = normalised(item.blend);
  if (col.mode != 0 || !imageProgramBlend(want.blend)) return false;
  Rectangle rect;
  if (!axisRect(item.shape->path, item.matrix, rect)) return false;
  // The pixels wholly inside the rectangle; those are all the image program draws.
  inner = wholePixelsInside(rect).intersection(area);
  if (inner.isEmpty()) return false;

  // The inner rectangle in fill space, and the repeats it takes.
  const double W = img->width(), H = img->height();
  Matrix inv = t;
  if (!inv.invert()) return false;
  const Point p0 = inv.transformPoint({double(inner.x), double(inner.y)});
  const Point p1 = inv.transformPoint({double(inner.right()), double(inner.bottom())});
  const double u0 = std::min(p0.x, p1.x), u1 = std::max(p0.x, p1.x);
  const double v0 = std::min(p0.y, p1.y), v1 = std::max(p0.y, p1.y);
  // Seams between repeats move back by a hair, as image quads' edges do, so a pixel centre
  // falling on one takes the next repeat's first texel, as on the CPU.
  const double hu = (1.0 / 128) / std::abs(t.a), hv = (1.0 / 128) / std::abs(t.d);
  double i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  if (fill.repeat) {
    i0 = std::floor((u0 + hu) / W), i1 = std::floor((u1 + hu) / W);
    j0 = std::floor((v0 + hv) / H), j1 = std::floor((v1 + hv) / H);
    if (!(std::abs(i0) < 1e9 && std::abs(i1) < 1e9 && std::abs(j0) < 1e9 && std::abs(j1) < 1e9)) return false;
    // A small image repeated many times is cheaper as quads of the general program.
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > 4096) return false;
  }
  // Repeats (whose seams moved back by the hair) and a single image covering the rectangle
  // sample at most half a texel past the image's edges: from a texture that reads the edges
  // there (an atlas place with a border, or a texture of its own) they need no clamp.
  const bool nearEdges = fill.repeat ? std::abs(t.a) >= 1.0 / 32 && std::abs(t.d) >= 1.0 / 32
                                     : u0 >= -0.5 && u1 <= W + 0.5 && v0 >= -0.5 && v1 <= H + 0.5;
  TextureInfo tex = otherTexture(*img, nearEdges);
  if (!tex.id) return false;
  want.texture = tex.id;
  want.paintMap = tex.paintMap();
  want.filters = col.filters;
  want.program = ProgramKind::Image;
  want.linear = false;
  want.clamp = nearEdges && tex.bordered ? ImageClamp::None : ImageClamp::Both;
  const auto& pm = want.paintMap;
  // Beyond a single (unrepeated) image its edge texels go on, as the clamp to texel centres
  // gives.
  float cx0 = float(0.5 * pm[0] + pm[2]), cx1 = float((W - 0.5) * pm[0] + pm[2]);
  float cy0 = float(0.5 * pm[1] + pm[3]), cy1 = float((H - 0.5) * pm[1] + pm[3]);
  const float clamp[4] = {std::min(cx0, cx1), std::min(cy0, cy1), std::max(cx0, cx1), std::max(cy0, cy1)};
  for (double j = j0; j <= j1; ++j) {
    const double pv0 = fill.repeat ? std::max(v0, j * H - hv) : v0, pv1 = fill.repeat ? std::min(v1, (j + 1) * H - hv) : v1;
    if (!(pv1 > pv0)) continue;
    for (double i = i0; i <= i1; ++i) {
      const double pu0 = fill.repeat ? std::max(u0, i * W - hu) : u0, pu1 = fill.repeat ? std::min(u1, (i + 1) * W - hu) : u1;
      if (!(pu1 > pu0)) continue;
      openBatch(want, inner, 1);
      const double us[4] = {pu0, pu1, pu1, pu0}, vs[4] = {pv0, pv0, pv1, pv1};
      for (int k = 0; k < 4; ++k) {
        // Ends of the piece at the inner rectangle's sides take those sides exactly.
        Point q = t.transformPoint({us[k], vs[k]});
        if (us[k] == u0 || us[k] == u1) q.x = (t.a > 0) == (us[k] == u0) ? inner.x : inner.right();
        if (vs[k] == v0 || vs[k] == v1) q.y = (t.d > 0) == (vs[k] == v0) ? inner.y : inner.bottom();
        // A pixel centre landing exactly on a texel edge (frequent at scales like 71/60) takes
        // the texel after it, as the software renderer's rounding gives; a thousandth of a
        // texel is well above the interpolation's float error.
        const double lu = us[k] - i * W + kTexelEdgeBias, lv = vs[k] - j * H + kTexelEdgeBias;
        pushImageVertex(q.x, q.y, lu * pm[0] + pm[2], lv * pm[1] + pm[3], clamp, col.mul[3]);
      }
      ++quads_;
    }
  }
  return true;
}

bool GlRenderer::coverageFor(const DrawItem& item, const IntRect& area, int& mx, int& my) {
  const GraphicsDraw& d = *item.shape;
  uint64_t key = mix(0, uint64_t(d.kind));
  for (auto v : d.path.verbs) key = mix(key, uint64_t(v));
  for (const Point& p : d.path.points) key = mix(mix(key, bitsOf(p.x)), bitsOf(p.y));
  if (d.kind == GraphicsDraw::Kind::Stroke)
    key = mix(mix(mix(key, bitsOf(d.line.thickness)), uint64_t(d.line.caps)), uint64_t(d.line.joints));
  const Matrix& m = item.matrix;
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) key = mix(key, bitsOf(v));
  key = mix(mix(mix(mix(key, uint64_t(uint32_t(area.x))), uint64_t(uint32_t(area.y))), uint64_t(area.width)),
            uint64_t(area.height));
  if (auto it = masks_.find(key); it != masks_.end() && it->second.area == area) {
    mx = it->second.x;
    my = it->second.y;
    return true;
  }

  // Exactly the software renderer's coverage.
  std::vector<Polyline> lines = flattenPath(d.path, m);
  raster_.reset(area);
  FillRule rule = FillRule::EvenOdd;
  if (d.kind == GraphicsDraw::Kind::Fill) {
    for (const Polyline& l : lines) raster_.addContour(l.points);
  } else {
    double w = std::max(d.line.thickness * std::sqrt(std::abs(m.determinant())), 1.0);
    for (const auto& poly : strokePolygons(lines, w, d.line.caps, d.line.joints)) raster_.addContour(poly);
    rule = FillRule::NonZero;
  }
  if (raster_.empty()) return false;
  coverage_.assign(size_t(area.width) * size_t(area.height), 0);
  raster_.sweep(rule, [&](int y, int x0, std::span<const uint8_t> cov) {
    std::copy(cov.begin(), cov.end(),
              coverage_.begin() + std::ptrdiff_t(size_t(y - area.y) * area.width + (x0 - area.x)));
  });
  const int largest = std::min(kMaskAtlasSide, maxTextureSize_);
  if (maskWidth_ < kFirstMaskSide && maskWidth_ < largest) {
    const int first = std::min(kFirstMaskSide, largest);
    resizeMaskAtlas(first, first);
  }
  while (!maskPacker_.place(area.width, area.height, mx, my)) {
    // A full atlas starts again empty when it holds masks of earlier frames; it doubles, up to
    // its largest side, only when the masks of one frame need more room.
    const bool atLargest = maskWidth_ >= largest && maskHeight_ >= largest;
    if (masksSince_ != frame_ || (atLargest && !masks_.empty())) {
      flush();
      resetMasks();
    } else if (!atLargest) {
      // The side a mask does not fit across grows first, so a long thin mask does not make the
      // atlas large both ways; otherwise the sides take turns. (Shelves start below the opaque
      // corner's two rows, so a mask fits down the atlas only two short of its height.)
      const bool tooWide = area.width > maskWidth_ && maskWidth_ < largest;
      const bool tooTall = area.height + 2 > maskHeight_ && maskHeight_ < largest;
      const bool taller = tooTall || (!tooWide && (maskWidth_ > maskHeight_ || maskWidth_ >= largest));
      if (taller)
        resizeMaskAtlas(maskWidth_, std::min(maskHeight_ * 2, largest));
      else
        resizeMaskAtlas(std::min(maskWidth_ * 2, largest), maskHeight_);
    } else {
      return false;
    }
  }
  const GlApi& gl = shared_->gl;
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BindTexture(GL_TEXTURE_2D, maskTexture_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, mx, my, area.width, area.height, GL_ALPHA, GL_UNSIGNED_BYTE, coverage_.data());
  masks_[key] = {mx, my, area};
  ++stats_.maskRasterizations;
  return true;
}

void GlRenderer::resizeMaskAtlas(int width, int height) {
  // Quads queued so far address the smaller texture; the masks are made again as needed.
  flush();
  maskWidth_ = width;
  maskHeight_ = height;
  const GlApi& gl = shared_->gl;
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BindTexture(GL_TEXTURE_2D, maskTexture_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Only the opaque corner and the places handed out are ever sampled.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, maskWidth_, maskHeight_, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
  const uint8_t opaque[4] = {255, 255, 255, 255};
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_ALPHA, GL_UNSIGNED_BYTE, opaque);
  resetMasks();
}

void GlRenderer::resetMasks() {
  masks_.clear();
  masksSince_ = frame_;
  maskPacker_.reset(maskWidth_, maskHeight_, 2, 2);
}

int GlRenderer::rampRow(const std::array<uint32_t, 256>& ramp) {
  uint64_t key = 0;
  for (uint32_t c : ramp) key = mix(key, c);
  if (auto it = ramps_.find(key); it != ramps_.end()) return it->second;
  if (rampRows_ >= kRampRows) {
    flush();
    ramps_.clear();
    rampRows_ = 0;
  }
  int row = rampRows_++;
  const GlApi& gl = shared_->gl;
  if (!rampTexture_) {
    // Made at the first gradient: a game drawing none never pays for it.
    rampTexture_ = gl.newTexture(GL_TEXTURE3);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kRampWidth, kRampRows, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  }
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BindTexture(GL_TEXTURE_2D, rampTexture_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, row, kRampWidth, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, ramp.data());
  ramps_[key] = row;
  return row;
}

void GlRenderer::beginGroup(const DrawItem& item) {
  flush();
  Target t;
  t.area = item.bounds.intersection(current().area);
  t.framebuffer = current().framebuffer;
  if (!t.area.isEmpty()) {
    t.layer = acquireLayer(t.area.width, t.area.height);
    t.framebuffer = layers_[size_t(t.layer)].framebuffer;
  }
  targets_.push_back(t);
  if (t.layer < 0) return;
  bindTarget(t);
  clear(0, 0, 0, 0);
}

void GlRenderer::endGroup(const DrawItem& item) {
  flush();
  if (targets_.size() <= 1) return;
  Target layer = targets_.back();
  targets_.pop_back();
  bindTarget(current());
  if (layer.layer < 0) return;
  const Layer& l = layers_[size_t(layer.layer)];
  IntRect area = layer.area.intersection(current().area).intersection(item.clip);
  if (!area.isEmpty()) {
    TextureInfo tex{l.texture, l.width, l.height, layer.area.height, true};
    Batch want;
    want.texture = tex.id;
    want.paintMap = tex.paintMap();
    want.blend = normalised(item.blend);
    want.readsDestination = readsDestination(want.blend);
    VertexColor col = colorFor(*item.color, item.filters);
    want.filters = col.filters;
    const float su = 1.0f / float(maskWidth_), sv = 1.0f / float(maskHeight_);
    std::array<Corner, 4> c;
    const int xs[4] = {area.x, area.right(), area.right(), area.x};
    const int ys[4] = {area.y, area.y, area.bottom(), area.bottom()};
    for (int i = 0; i < 4; ++i)
      c[size_t(i)] = {double(xs[i]), double(ys[i]), double(xs[i] - layer.area.x), double(ys[i] - layer.area.y), su, sv};
    const float rect[4] = {0, 0, float(layer.area.width), float(layer.area.height)};
    quad(want, c, rect, kNearest, col, area);
    flush();
  }
  layers_[size_t(layer.layer)].inUse = false;
}

void GlRenderer::drawCustom(const DrawItem& item) {
  auto* node = dynamic_cast<GlDrawable*>(const_cast<DisplayObject*>(item.node));
  if (!node) return;
  flush();
  if (recording_) unreplayable("a custom node drawing with GL calls of its own");
  // The node draws with whatever GL it likes; its own per-draw state (a pass's time) changes,
  // which is why the tree's const node is drawn as mutable here. While it runs, GL state is
  // unknown: the renderer's own calls put theirs back first.
  // Only custom nodes may test depth or stencil: the window's are cleared for the first of them
  // in a frame, not on every frame.
  if (depthStencilClearedIn_ != frame_) clearWindowDepthAndStencil();
  inCustom_ = true;
  node->drawGL(*this, item);
  inCustom_ = false;
  forgetImageTextures();
  restoreState();
}

}  // namespace platform::render::gl
