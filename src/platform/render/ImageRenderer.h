#pragma once

#include "platform/render/DrawList.h"
#include "platform/render/Surface.h"

namespace platform::render {

// Another device that can draw into images: the GPU renderer installs itself so that
// BitmapData::draw still works when images in the drawing live only in textures (their CPU
// pixels dropped). Installed and called on the main thread only.
class ImageRenderer {
 public:
  virtual ~ImageRenderer() = default;
  // Renders the list over the surface's pixels (premultiplied, changed in place). Returns false
  // when it could not, and the CPU renders instead.
  virtual bool renderInto(Surface& target, const DrawList& list) = 0;
};

enum class ImageRendererUse {
  WhenNeeded,  // only for lists that draw images without CPU pixels
  Always,      // every BitmapData::draw (tests holding the two renderers to one picture)
};

// Installs (or, with null, removes) the renderer BitmapData::draw hands lists to.
void setImageRenderer(ImageRenderer* renderer, ImageRendererUse use = ImageRendererUse::WhenNeeded);
ImageRenderer* imageRenderer();

// True when an item of the list draws an image (or a bitmap fill) whose pixels are not readable.
bool drawsUnreadableImages(const DrawList& list);

}  // namespace platform::render
