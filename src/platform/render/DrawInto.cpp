// BitmapData::draw: the software renderer drawing into an image.
#include <cmath>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/Flatten.h"
#include "platform/render/ImageRenderer.h"
#include "platform/render/PixelMath.h"
#include "platform/render/SoftwareRenderer.h"

namespace platform {

namespace render {

namespace {
ImageRenderer* installedRenderer = nullptr;
ImageRendererUse installedUse = ImageRendererUse::WhenNeeded;
}  // namespace

void setImageRenderer(ImageRenderer* renderer, ImageRendererUse use) {
  installedRenderer = renderer;
  installedUse = use;
}

ImageRenderer* imageRenderer() {
  return installedRenderer;
}

bool drawsUnreadableImages(const DrawList& list) {
  for (const DrawItem& it : list.items) {
    if (it.kind == DrawItem::Kind::Image && it.image && !it.image->readable()) return true;
    if (it.kind == DrawItem::Kind::Shape && it.shape && it.shape->kind == GraphicsDraw::Kind::Fill &&
        it.shape->fill && it.shape->fill->kind == FillStyle::Kind::Bitmap && it.shape->fill->bitmap &&
        !it.shape->fill->bitmap->readable())
      return true;
  }
  return false;
}

}  // namespace render

namespace {

IntRect clipFor(const BitmapData& target, const Rectangle* clipRect) {
  IntRect full{0, 0, target.width(), target.height()};
  if (!clipRect) return full;
  // Pixels whose area the clip rectangle covers (edges rounded to whole pixels).
  Rectangle r = *clipRect;
  double l = std::round(r.x), t = std::round(r.y), rr = std::round(r.right()), b = std::round(r.bottom());
  if (!(rr > l) || !(b > t)) return {};
  return toIntRect({l, t, rr - l, b - t}).intersection(full);
}

// Renders the list over the image and writes back only the pixels that changed, so pixels the
// drawing did not touch keep their exact unpremultiplied value.
void renderInto(BitmapData& target, const render::DrawList& list) {
  if (list.items.empty()) return;
  render::Surface s = render::Surface::fromBitmapData(target);
  render::Surface before = s;
  render::ImageRenderer* gpu = render::imageRenderer();
  bool done = gpu &&
              (render::installedUse == render::ImageRendererUse::Always || render::drawsUnreadableImages(list)) &&
              gpu->renderInto(s, list);
  if (!done) {
    render::SoftwareRenderer r;
    r.render(list, s);
  }
  uint32_t* p = target.mutablePixels();
  bool opaque = !target.transparent();
  for (size_t i = 0; i < s.pixels.size(); ++i) {
    if (s.pixels[i] == before.pixels[i]) continue;
    uint32_t c = px::unpremultiply(s.pixels[i]);
    p[i] = opaque ? (c | 0xFF000000u) : c;
  }
}

}  // namespace

void BitmapData::draw(const DisplayObject& source, const Matrix* matrix, const ColorTransform* ct,
                      BlendMode blend, const Rectangle* clipRect,
                      bool /*smoothing: bitmaps in a subtree use their own*/) {
  if (!readable_ || width_ == 0) return;
  render::FlattenOptions o;
  if (matrix) o.matrix = *matrix;
  if (ct) o.color = *ct;
  o.blend = blend;
  o.clip = clipFor(*this, clipRect);
  o.ignoreRootTransform = true;
  if (o.clip.isEmpty()) return;
  render::DrawList list;
  render::flatten(source, o, list);
  renderInto(*this, list);
}

void BitmapData::draw(const BitmapData& source, const Matrix* matrix, const ColorTransform* ct,
                      BlendMode blend, const Rectangle* clipRect, bool smoothing) {
  // A source without CPU pixels (kept in a texture) can still be drawn by the GPU renderer.
  if (!readable_ || width_ == 0 || source.width_ == 0) return;
  IntRect clip = clipFor(*this, clipRect);
  if (clip.isEmpty()) return;
  render::DrawList list;
  // Drawing an image onto itself reads a snapshot.
  std::shared_ptr<BitmapData> copy;
  const BitmapData* src = &source;
  if (&source == this) {
    copy = clone();
    src = copy.get();
  }
  render::appendImage(list, *src, matrix ? *matrix : Matrix(), ct ? *ct : ColorTransform(), blend, clip,
                      smoothing);
  renderInto(*this, list);
}

}  // namespace platform
