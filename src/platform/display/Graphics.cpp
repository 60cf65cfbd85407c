/*
 * Records drawing calls as a command list and turns them into fill and stroke draws only when the
 * draws or the bounds are asked for. Each change raises the version and marks the built result
 * stale; the next query replays the whole list through a Builder and measures the paths it
 * produced. Fill styles live in a separate list, matched to the begin-fill commands by order
 * alone, so each such call must add exactly one style and one command.
 */
#include "platform/display/Graphics.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Control-point distance of a cubic quarter ellipse, as a fraction of the radius.
constexpr double kArc = 0.5522847498307936;

// NaN fails both comparisons and comes out as 0.
double clamp01(double v) {
  return v > 1 ? 1 : (v > 0 ? v : 0);
}

// A closed ellipse of radii (rx, ry) around (cx, cy), starting at its rightmost point.
void addEllipse(GraphicsPath& p, double cx, double cy, double rx, double ry) {
  // Four quarter arcs; each control point lies kArc of the radius from its end point, along the
  // tangent. For radius 100 around the origin the first arc uses (100, 55.2) and (55.2, 100).
  double kx = rx * kArc, ky = ry * kArc;
  p.moveTo({cx + rx, cy});
  p.cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
  p.cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
  p.cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
  p.cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
  p.close();
}

void append(GraphicsPath& to, const GraphicsPath& from) {
  to.verbs.insert(to.verbs.end(), from.verbs.begin(), from.verbs.end());
  to.points.insert(to.points.end(), from.points.begin(), from.points.end());
}

// Moves and closes alone paint nothing, so a path made only of them yields no draw.
bool hasSegments(const GraphicsPath& p) {
  for (auto v : p.verbs)
    if (v != GraphicsPath::Verb::Move && v != GraphicsPath::Verb::Close) return true;
  return false;
}

// Interprets the command list into paint operations.
class Builder {
 public:
  // Both lists are held by reference and must outlive the builder.
  Builder(const std::vector<std::shared_ptr<const FillStyle>>& fills, std::vector<GraphicsDraw>& out)
      : fills_(fills), out_(out) {}

  // The number and order of args for each op are fixed by the Graphics method that records it; the
  // indexing here relies on that, so change both together.
  void run(const std::vector<GraphicsCommand>& commands) {
    using Op = GraphicsCommand::Op;
    for (const auto& c : commands) {
      const auto& a = c.args;
      switch (c.op) {
        case Op::BeginFill:
        case Op::BeginGradientFill:
        case Op::BeginBitmapFill:
          // A new fill ends the one before it, as if endFill had been called, so its contours are
          // emitted with their own style.
          endFill();
          // The nth begin command takes the nth style. The index moves only here, so skipping a
          // begin command would shift all later fills.
          fill_ = nextFill_ < fills_.size() ? fills_[nextFill_++] : nullptr;
          break;
        case Op::EndFill:
          endFill();
          break;
        case Op::LineStyle:
          // A stroke draw carries a single style, so lines made so far are emitted before the
          // style changes.
          flushStroke();
          // No arguments is how lineStyle() records that the line is switched off.
          if (a.empty()) {
            line_.reset();
          } else {
            LineStyle s;
            s.thickness = a[0];
            s.color = uint32_t(a[1]);
            s.alpha = a[2];
            s.pixelHinting = a[3] != 0;
            s.caps = CapsStyle(int(a[4]));
            s.joints = JointStyle(int(a[5]));
            s.miterLimit = a[6];
            line_ = s;
          }
          break;
        case Op::MoveTo:
          moveTo({a[0], a[1]});
          break;
        case Op::LineTo:
          // Must run before pen_ moves, because a new contour opens at the old pen position. Fill
          // and stroke keep separate paths, since only the fill's contours are closed
          // automatically.
          segmentStart();
          if (fill_) fillPath_.lineTo({a[0], a[1]});
          if (line_) strokePath_.lineTo({a[0], a[1]});
          // The pen moves even with no fill or line active, so a style set later starts from the
          // right place.
          pen_ = {a[0], a[1]};
          break;
        case Op::CurveTo:
          segmentStart();
          if (fill_) fillPath_.quadTo({a[0], a[1]}, {a[2], a[3]});
          if (line_) strokePath_.quadTo({a[0], a[1]}, {a[2], a[3]});
          pen_ = {a[2], a[3]};
          break;
        case Op::CubicCurveTo:
          segmentStart();
          if (fill_) fillPath_.cubicTo({a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]});
          if (line_) strokePath_.cubicTo({a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]});
          pen_ = {a[4], a[5]};
          break;
        case Op::DrawRect: {
          GraphicsPath p;
          p.moveTo({a[0], a[1]});
          p.lineTo({a[0] + a[2], a[1]});
          p.lineTo({a[0] + a[2], a[1] + a[3]});
          p.lineTo({a[0], a[1] + a[3]});
          p.close();
          shape(p, {a[0], a[1]});
          break;
        }
        case Op::DrawRoundRect:
          // The recorded corner sizes are full ellipse widths and heights; halving gives radii.
          roundRect(a[0], a[1], a[2], a[3], a[4] / 2, a[5] / 2);
          break;
        case Op::DrawCircle: {
          GraphicsPath p;
          addEllipse(p, a[0], a[1], a[2], a[2]);
          shape(p, {a[0] + a[2], a[1]});
          break;
        }
        case Op::DrawEllipse: {
          GraphicsPath p;
          addEllipse(p, a[0] + a[2] / 2, a[1] + a[3] / 2, a[2] / 2, a[3] / 2);
          shape(p, {a[0] + a[2], a[1] + a[3] / 2});
          break;
        }
      }
    }
    // Emits a fill that was never ended. Strokes drawn under it leave with it; flushStroke then
    // catches those drawn with no fill active.
    endFill();
    flushStroke();
  }

 private:
  void moveTo(const Point& p) {
    if (fill_) {
      // A fill contour is closed before the next begins, while the stroke path just starts a new
      // subpath and draws no closing line.
      closeContour();
      fillPath_.moveTo(p);
      contourOpen_ = true;
    }
    if (line_) {
      strokePath_.moveTo(p);
      strokeOpen_ = true;
    }
    pen_ = p;
  }

  // A segment continues from the pen: open a contour there when none is open.
  void segmentStart() {
    if (fill_ && !contourOpen_) {
      fillPath_.moveTo(pen_);
      contourOpen_ = true;
    }
    if (line_ && !strokeOpen_) {
      strokePath_.moveTo(pen_);
      strokeOpen_ = true;
    }
  }

  void closeContour() {
    if (contourOpen_) fillPath_.close();
    contourOpen_ = false;
  }

  // The given path is complete and closed, so it is appended whole. Both open flags end up false,
  // which makes a following lineTo start a fresh contour at penAfter.
  void shape(const GraphicsPath& p, const Point& penAfter) {
    if (fill_) {
      closeContour();
      append(fillPath_, p);
    }
    if (line_) append(strokePath_, p);
    strokeOpen_ = false;
    pen_ = penAfter;
  }

  void roundRect(double x, double y, double w, double h, double rx, double ry) {
    if (std::isnan(ry)) ry = rx;
    // Radii stop at half a side, so opposite corners never overlap: with w = 20 a radius of 15
    // becomes 10 and the straight top edge shrinks to nothing.
    rx = std::min(std::abs(rx), std::abs(w) / 2);
    ry = std::min(std::abs(ry), std::abs(h) / 2);
    // A zero or NaN radius gives a plain rectangle.
    if (!(rx > 0) || !(ry > 0)) {
      GraphicsPath p;
      p.moveTo({x, y});
      p.lineTo({x + w, y});
      p.lineTo({x + w, y + h});
      p.lineTo({x, y + h});
      p.close();
      shape(p, {x, y});
      return;
    }
    // Works for negative sizes too: radii follow the direction of each side.
    double sx = w < 0 ? -rx : rx, sy = h < 0 ? -ry : ry;
    // For x = 0, w = -20 and rx = 5, sx is -5: the top edge runs from -5 to -15, still inside the
    // shape.
    double kx = sx * kArc, ky = sy * kArc;
    double r = x + w, b = y + h;
    GraphicsPath p;
    p.moveTo({x + sx, y});
    p.lineTo({r - sx, y});
    p.cubicTo({r - sx + kx, y}, {r, y + sy - ky}, {r, y + sy});
    p.lineTo({r, b - sy});
    p.cubicTo({r, b - sy + ky}, {r - sx + kx, b}, {r - sx, b});
    p.lineTo({x + sx, b});
    p.cubicTo({x + sx - kx, b}, {x, b - sy + ky}, {x, b - sy});
    p.lineTo({x, y + sy});
    p.cubicTo({x, y + sy - ky}, {x + sx - kx, y}, {x + sx, y});
    p.close();
    shape(p, {x + w, y + h / 2});
  }

  // Strokes finished while a fill is active wait in pending_, because the fill they must cover has
  // not been emitted yet; others go straight out.
  void flushStroke() {
    if (line_ && hasSegments(strokePath_)) {
      GraphicsDraw d;
      d.kind = GraphicsDraw::Kind::Stroke;
      d.line = *line_;
      d.path = std::move(strokePath_);
      (fill_ ? pending_ : out_).push_back(std::move(d));
    }
    // Resets the path whether it was moved out or held only moves. With the flag cleared, the next
    // segment reopens at the pen.
    strokePath_ = {};
    strokeOpen_ = false;
  }

  // The order matters: the fill goes out first, then the current stroke joins pending_, then
  // pending_ follows. fill_ must stay set until after flushStroke, which uses it to choose the
  // list. A fill with line styles A and then B gives fill, stroke A, stroke B.
  void endFill() {
    if (fill_) {
      closeContour();
      if (hasSegments(fillPath_)) {
        GraphicsDraw d;
        d.kind = GraphicsDraw::Kind::Fill;
        d.fill = fill_;
        d.path = std::move(fillPath_);
        out_.push_back(std::move(d));
      }
      fillPath_ = {};
      // Strokes made under the fill go on top of it; the current line style stays.
      flushStroke();
      for (auto& s : pending_) out_.push_back(std::move(s));
      pending_.clear();
    }
    fill_ = nullptr;
  }

  const std::vector<std::shared_ptr<const FillStyle>>& fills_;
  std::vector<GraphicsDraw>& out_;
  size_t nextFill_ = 0;
  std::shared_ptr<const FillStyle> fill_;
  std::optional<LineStyle> line_;
  GraphicsPath fillPath_, strokePath_;
  // Strokes completed under the active fill, in drawing order.
  std::vector<GraphicsDraw> pending_;
  bool contourOpen_ = false;
  bool strokeOpen_ = false;
  Point pen_;
};

}  // namespace

// Every recorded command passes through here, so the version and the stale flag cannot miss one.
void Graphics::record(GraphicsCommand::Op op, std::vector<double> args) {
  commands_.push_back({op, std::move(args)});
  ++version_;
  built_ = false;
}

void Graphics::clear() {
  commands_.clear();
  fills_.clear();
  draws_.clear();  // the built draws hold the fill styles (and their images): let them go now
  // The version goes up rather than back to zero, so a cleared drawing still differs from the
  // state before it.
  ++version_;
  built_ = false;
}

void Graphics::clearAndRelease() {
  clear();
  // Clearing a vector normally keeps its capacity; swapping with an empty temporary frees the
  // storage.
  std::vector<GraphicsCommand>().swap(commands_);
  std::vector<std::shared_ptr<const FillStyle>>().swap(fills_);
  std::vector<GraphicsDraw>().swap(draws_);
}

void Graphics::beginFill(uint32_t rgb, double alpha) {
  auto s = std::make_shared<FillStyle>();
  s->color = rgb & 0xFFFFFF;
  s->alpha = clamp01(alpha);
  fills_.push_back(s);
  // The builder takes colour and alpha from the style, not from these arguments.
  record(GraphicsCommand::Op::BeginFill, {double(rgb & 0xFFFFFF), alpha});
}

void Graphics::beginGradientFill(GradientType type, const std::vector<uint32_t>& colors,
                                 const std::vector<double>& alphas, const std::vector<double>& ratios,
                                 const Matrix* matrix, SpreadMethod spread, double focalPointRatio) {
  auto s = std::make_shared<FillStyle>();
  s->kind = FillStyle::Kind::Gradient;
  s->gradientType = type;
  // The shortest list decides: 3 colours, 2 alphas and 3 ratios give 2 stops.
  size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
  for (size_t i = 0; i < n; ++i) {
    s->colors.push_back(colors[i] & 0xFFFFFF);
    s->alphas.push_back(clamp01(alphas[i]));
    // std::clamp would let NaN through, so it is replaced first.
    s->ratios.push_back(std::clamp(std::isnan(ratios[i]) ? 0.0 : ratios[i], 0.0, 255.0));
  }
  if (matrix) s->matrix = *matrix;
  s->spread = spread;
  s->focalPointRatio = std::clamp(std::isnan(focalPointRatio) ? 0.0 : focalPointRatio, -1.0, 1.0);
  fills_.push_back(s);
  record(GraphicsCommand::Op::BeginGradientFill, {double(type == GradientType::Radial), double(n)});
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix* matrix, bool repeat,
                               bool smooth) {
  auto s = std::make_shared<FillStyle>();
  s->kind = FillStyle::Kind::Bitmap;
  s->bitmap = std::move(bitmap);
  if (matrix) s->matrix = *matrix;
  s->repeat = repeat;
  s->smooth = smooth;
  fills_.push_back(s);
  record(GraphicsCommand::Op::BeginBitmapFill, {double(repeat), double(smooth)});
}

void Graphics::endFill() {
  record(GraphicsCommand::Op::EndFill, {});
}

void Graphics::lineStyle() {
  record(GraphicsCommand::Op::LineStyle, {});
}

void Graphics::lineStyle(double thickness, uint32_t rgb, double alpha, bool pixelHinting, CapsStyle caps,
                         JointStyle joints, double miterLimit) {
  // A NaN thickness means no line, unlike 0, which still records a line style.
  if (std::isnan(thickness)) {
    lineStyle();
    return;
  }
  record(GraphicsCommand::Op::LineStyle,
         {std::max(thickness, 0.0), double(rgb & 0xFFFFFF), clamp01(alpha), double(pixelHinting),
          double(int(caps)), double(int(joints)), miterLimit});
}

void Graphics::moveTo(double x, double y) {
  record(GraphicsCommand::Op::MoveTo, {x, y});
}
void Graphics::lineTo(double x, double y) {
  record(GraphicsCommand::Op::LineTo, {x, y});
}
void Graphics::curveTo(double cx, double cy, double ax, double ay) {
  record(GraphicsCommand::Op::CurveTo, {cx, cy, ax, ay});
}
void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
  record(GraphicsCommand::Op::CubicCurveTo, {c1x, c1y, c2x, c2y, ax, ay});
}

void Graphics::drawRect(double x, double y, double w, double h) {
  // Only a rectangle with both sides zero is dropped; one with w = 10 and h = 0 is kept and can
  // still show as a stroked line. An ellipse is dropped when either side is zero.
  if (w == 0 && h == 0) return;
  record(GraphicsCommand::Op::DrawRect, {x, y, w, h});
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
  if (w == 0 && h == 0) return;
  record(GraphicsCommand::Op::DrawRoundRect, {x, y, w, h, ew, std::isnan(eh) ? ew : eh});
}

void Graphics::drawCircle(double x, double y, double radius) {
  // Written as a negation so that NaN is rejected along with zero and negative radii.
  if (!(radius > 0)) return;
  record(GraphicsCommand::Op::DrawCircle, {x, y, radius});
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
  if (w == 0 || h == 0) return;
  record(GraphicsCommand::Op::DrawEllipse, {x, y, w, h});
}

void Graphics::build() const {
  if (built_) return;
  draws_.clear();
  Builder(fills_, draws_).run(commands_);
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (const auto& d : draws_) {
    // A stroke reaches half its thickness to each side, counted as at least 1: thickness 4 pads by
    // 2, thickness 0 by 0.5.
    double pad = d.kind == GraphicsDraw::Kind::Stroke ? std::max(d.line.thickness, 1.0) / 2 : 0.0;
    // Control points count too, so bounds can exceed the curve: a quadratic from (0, 0) to (100,
    // 0) with control (50, 100) peaks at y = 50 but is measured to 100.
    for (const Point& p : d.path.points) {
      if (!any) {
        // Seeding from the first point keeps the origin out of the bounds of a drawing that lies
        // away from it.
        l = r = p.x;
        t = b = p.y;
        any = true;
      }
      l = std::min(l, p.x - pad);
      r = std::max(r, p.x + pad);
      t = std::min(t, p.y - pad);
      b = std::max(b, p.y + pad);
    }
  }
  bounds_ = any ? Rectangle(l, t, r - l, b - t) : Rectangle();
  built_ = true;
}

// The reference is to the cached list, whose contents are replaced by the first query after a
// change and emptied by clear().
const std::vector<GraphicsDraw>& Graphics::draws() const {
  build();
  return draws_;
}

Rectangle Graphics::bounds() const {
  build();
  return bounds_;
}

}  // namespace platform
