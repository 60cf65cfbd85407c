/*
 * Keeps a node's local matrix in step with its scale and rotation, and works out its place, bounds
 * and pointer position from the matrices up the parent chain. The scale and rotation setters store
 * their value and rebuild the matrix from it, while setMatrix goes the other way and derives the
 * values from the matrix. Conversions between spaces go through the root's space. Sizes and bounds
 * come from the virtual boundsThrough, which a container extends to its children.
 */
#include "platform/display/DisplayObject.h"

#include <cmath>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"

namespace platform {

namespace {

// Sine and cosine of a rotation in degrees; exact for multiples of 90 so that quarter turns
// map pixels exactly.
void sinCosDegrees(double deg, double& s, double& c) {
  double q = deg / 90.0;
  if (q == std::floor(q) && std::isfinite(q)) {
    static constexpr double kS[4] = {0, 1, 0, -1};
    static constexpr double kC[4] = {1, 0, -1, 0};
    // For -90 degrees q is -1; fmod keeps the sign, so 4 is added and entry 3 gives sine -1 and
    // cosine 0.
    int i = int(std::fmod(q, 4.0));
    if (i < 0) i += 4;
    s = kS[i];
    c = kC[i];
    return;
  }
  double r = deg * (M_PI / 180.0);
  s = std::sin(r);
  c = std::cos(r);
}

double normalizeDegrees(double deg) {
  if (!std::isfinite(deg)) return 0;
  deg = std::fmod(deg, 360.0);
  if (deg > 180)
    deg -= 360;
  else if (deg < -180)
    deg += 360;
  return deg;
}

}  // namespace

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

// Leaves tx and ty alone. Skew that came in through setMatrix is lost here, because one rotation
// and two scales cannot express it.
void DisplayObject::rebuildMatrix() {
  double s, c;
  sinCosDegrees(rotation_, s, c);
  matrix_.a = c * scaleX_;
  matrix_.b = s * scaleX_;
  matrix_.c = -s * scaleY_;
  matrix_.d = c * scaleY_;
}

void DisplayObject::setScaleX(double v) {
  scaleX_ = v;
  rebuildMatrix();
}

void DisplayObject::setScaleY(double v) {
  scaleY_ = v;
  rebuildMatrix();
}

void DisplayObject::setRotation(double degrees) {
  rotation_ = normalizeDegrees(degrees);
  rebuildMatrix();
}

void DisplayObject::setAlpha(double v) {
  // NaN fails both comparisons below and would otherwise be stored as it is.
  if (std::isnan(v)) v = 0;
  colorTransform_.alphaMultiplier = v < 0 ? 0 : (v > 1 ? 1 : v);
}

void DisplayObject::setFilters(const FilterList& filters) {
  filters_.clear();
  for (const auto& f : filters)
    if (f) filters_.push_back(f->clone());
}

void DisplayObject::setMatrix(const Matrix& m) {
  matrix_ = m;
  scaleX_ = std::sqrt(m.a * m.a + m.b * m.b);
  scaleY_ = std::sqrt(m.c * m.c + m.d * m.d);
  // The square roots lose the sign, so a mirror is put on the y axis: a = -1, d = 1 reads as
  // scaleX 1, scaleY -1, rotation 180, which rebuilds to the same matrix.
  if (m.determinant() < 0) scaleY_ = -scaleY_;
  rotation_ = (m.a == 0 && m.b == 0) ? 0 : std::atan2(m.b, m.a) * (180.0 / M_PI);
}

Stage* DisplayObject::stage() const {
  const DisplayObject* r = root();
  return r->displayKind() == DisplayKind::Container ? dynamic_cast<Stage*>(const_cast<DisplayObject*>(r))
                                                    : nullptr;
}

const DisplayObject* DisplayObject::root() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

EventDispatcher* DisplayObject::bubbleParent() const {
  return parent_;
}

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = matrix_;
  for (const DisplayObject* p = parent_; p; p = p->parent_) {
    // The corner of a parent's scrollRect is the origin for its children, so the shift comes
    // before that parent's matrix. This object's own scrollRect plays no part.
    if (p->scrollRect_) m.translate(-p->scrollRect_->x, -p->scrollRect_->y);
    m.concat(p->matrix_);
  }
  return m;
}

Point DisplayObject::localToGlobal(const Point& p) const {
  return concatenatedMatrix().transformPoint(p);
}

Point DisplayObject::globalToLocal(const Point& p) const {
  return concatenatedMatrix().inverted().transformPoint(p);
}

Rectangle DisplayObject::boundsThrough(const Matrix& toSpace) const {
  return toSpace.transformRect(contentBounds());
}

Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
  if (!targetSpace || targetSpace == this) return boundsThrough(Matrix());
  Matrix m = concatenatedMatrix().then(targetSpace->concatenatedMatrix().inverted());
  return boundsThrough(m);
}

double DisplayObject::width() const {
  return boundsThrough(matrix_).width;
}
double DisplayObject::height() const {
  return boundsThrough(matrix_).height;
}

void DisplayObject::setWidth(double w) {
  // Measured without the current scale, so content 50 wide set to 100 gets scaleX 2 whatever the
  // scale was before.
  double own = boundsThrough(Matrix()).width;
  if (own == 0 || std::isnan(w)) return;
  setScaleX(w / own);
}

void DisplayObject::setHeight(double h) {
  double own = boundsThrough(Matrix()).height;
  if (own == 0 || std::isnan(h)) return;
  setScaleY(h / own);
}

double DisplayObject::mouseX() const {
  Stage* s = stage();
  return s ? globalToLocal({s->pointerX(), s->pointerY()}).x : 0;
}

double DisplayObject::mouseY() const {
  Stage* s = stage();
  return s ? globalToLocal({s->pointerX(), s->pointerY()}).y : 0;
}

}  // namespace platform
