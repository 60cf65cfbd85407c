#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace platform {

enum class GradientType { Linear, Radial };
enum class SpreadMethod { Pad, Reflect, Repeat };

// How an area is painted: one colour, a gradient ramp or a bitmap.
struct FillStyle {
  enum class Kind { Solid, Gradient, Bitmap };
  Kind kind = Kind::Solid;
  uint32_t color = 0;  // 0xRRGGBB (solid)
  double alpha = 1;    // 0..1 (solid)
  // Gradient: colours 0xRRGGBB, alphas 0..1 (clamped), ratios 0..255, ramp placed by matrix
  // (the unit square -819.2..819.2 of a gradient box), spread beyond the ramp's ends.
  GradientType gradientType = GradientType::Linear;
  std::vector<uint32_t> colors;
  std::vector<double> alphas;
  std::vector<double> ratios;
  SpreadMethod spread = SpreadMethod::Pad;
  double focalPointRatio = 0;
  // Bitmap (and gradient) placement.
  std::shared_ptr<BitmapData> bitmap;
  Matrix matrix;
  bool repeat = true;   // bitmap fill: tiles the image
  bool smooth = false;  // bitmap fill: bilinear sampling
};

enum class CapsStyle { Round, None, Square };
enum class JointStyle { Round, Miter, Bevel };

// A line style; thickness 0 draws the thinnest visible line (one device pixel).
struct LineStyle {
  double thickness = 0;
  uint32_t color = 0;
  double alpha = 1;
  bool pixelHinting = false;
  CapsStyle caps = CapsStyle::Round;
  JointStyle joints = JointStyle::Round;
  double miterLimit = 3;
};

// A path of move/line/curve verbs over points (two points per quadratic, three per cubic).
struct GraphicsPath {
  enum class Verb : uint8_t { Move, Line, Quad, Cubic, Close };
  std::vector<Verb> verbs;
  std::vector<Point> points;

  bool empty() const { return verbs.empty(); }
  void moveTo(const Point& p) {
    verbs.push_back(Verb::Move);
    points.push_back(p);
  }
  void lineTo(const Point& p) {
    verbs.push_back(Verb::Line);
    points.push_back(p);
  }
  void quadTo(const Point& c, const Point& p) {
    verbs.push_back(Verb::Quad);
    points.push_back(c);
    points.push_back(p);
  }
  void cubicTo(const Point& c1, const Point& c2, const Point& p) {
    verbs.push_back(Verb::Cubic);
    points.push_back(c1);
    points.push_back(c2);
    points.push_back(p);
  }
  void close() { verbs.push_back(Verb::Close); }
};

// One paint operation derived from the recorded commands: a filled area (even-odd rule, every
// contour closed) or a stroked outline, in drawing order.
struct GraphicsDraw {
  enum class Kind { Fill, Stroke };
  Kind kind = Kind::Fill;
  std::shared_ptr<const FillStyle> fill;  // Fill
  LineStyle line;                         // Stroke
  GraphicsPath path;
};

// One recorded call, kept for inspection by tests and tools.
struct GraphicsCommand {
  enum class Op {
    BeginFill,
    BeginGradientFill,
    BeginBitmapFill,
    EndFill,
    LineStyle,
    MoveTo,
    LineTo,
    CurveTo,
    CubicCurveTo,
    DrawRect,
    DrawRoundRect,
    DrawCircle,
    DrawEllipse
  };
  Op op;
  std::vector<double> args;
};

// Vector drawing of a shape or sprite. Calls are recorded; the renderer draws the fills and
// strokes they make. A fill closes its open contour when it ends (endFill, another begin*Fill,
// or the end of the commands); strokes made while a fill is open are drawn on top of that fill.
class Graphics {
 public:
  void clear();
  // clear() that also gives back the room of the lists: for a drawing that is not made again
  // soon (a drawing redrawn every frame keeps its room with clear()).
  void clearAndRelease();

  void beginFill(uint32_t rgb, double alpha = 1);
  // Alphas are clamped to 0..1 and ratios to 0..255; the shorter of the three lists decides
  // the number of colour stops.
  void beginGradientFill(GradientType type, const std::vector<uint32_t>& colors,
                         const std::vector<double>& alphas, const std::vector<double>& ratios,
                         const Matrix* matrix = nullptr, SpreadMethod spread = SpreadMethod::Pad,
                         double focalPointRatio = 0);
  // Defaults: the image repeats and is sampled without smoothing.
  void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix* matrix = nullptr, bool repeat = true,
                       bool smooth = false);
  void endFill();
  // No argument (or a NaN thickness) turns the line off; a negative thickness counts as 0.
  void lineStyle();
  void lineStyle(double thickness, uint32_t rgb = 0, double alpha = 1, bool pixelHinting = false,
                 CapsStyle caps = CapsStyle::Round, JointStyle joints = JointStyle::Round,
                 double miterLimit = 3);

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double ax, double ay);
  void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay);
  // Shapes below add closed contours; a zero-size one (or a circle of radius <= 0) adds nothing.
  void drawRect(double x, double y, double w, double h);
  // ellipseHeight NaN (the default) takes ellipseWidth; corner radii are clamped to half the sides.
  void drawRoundRect(double x, double y, double w, double h, double ellipseWidth,
                     double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
  void drawCircle(double x, double y, double radius);
  void drawEllipse(double x, double y, double w, double h);

  const std::vector<GraphicsCommand>& commands() const { return commands_; }
  bool empty() const { return commands_.empty(); }
  // The paint operations to draw, built on demand from the commands.
  const std::vector<GraphicsDraw>& draws() const;
  // Bounds of everything drawn, strokes included (in the owner's own coordinates).
  Rectangle bounds() const;
  // Changes with every call; renderers cache derived data on it.
  uint64_t version() const { return version_; }

 private:
  void record(GraphicsCommand::Op op, std::vector<double> args);
  void build() const;

  std::vector<GraphicsCommand> commands_;
  std::vector<std::shared_ptr<const FillStyle>> fills_;  // one per begin*Fill, in order
  uint64_t version_ = 0;
  mutable bool built_ = true;
  mutable std::vector<GraphicsDraw> draws_;
  mutable Rectangle bounds_;
};

}  // namespace platform
