#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/render/gl/GlApi.h"

namespace platform::render::gl {

// A texture as the drawing program samples it. Uploaded images keep row 0 at the bottom of
// their place in the texture (t grows with the row), which starts at texel (x, y): small images
// share atlas pages. Render targets keep the picture's top row at the top (flipped), with
// `height` rows in use.
struct TextureInfo {
  GLuint id = 0;
  int texWidth = 0, texHeight = 0;
  int height = 0;
  bool flipped = false;
  int x = 0, y = 0;
  // (sx, sy, ox, oy): texture coordinate = (texel + 0.5) * (sx, sy) + (ox, oy).
  std::array<float, 4> paintMap() const;
};

// Packs rectangles into rows of a square area.
class ShelfPacker {
 public:
  void reset(int size, int reservedWidth, int reservedHeight);
  // A free place for w x h, or false when the area is full.
  bool place(int w, int h, int& x, int& y);

 private:
  struct Shelf {
    int y, height, x;
  };
  int size_ = 0;
  int top_ = 0;
  std::vector<Shelf> shelves_;
};

// Textures of images, keyed by the image's id and refreshed when its version changes. Images
// up to kAtlasImageSide pixels a side share atlas pages (so draws of different images can go
// out in one call); larger ones get a texture each. An image whose CPU pixels were dropped
// keeps the texture it had. Textures of destroyed or disposed images are freed at the next
// collect() (a page is reused once none of its images is left). Images larger than the GL
// limit get no texture (one trace per image). Every texture starts with nearest filtering;
// setLinear switches it. Main thread only, with the renderer's context current.
class TextureCache {
 public:
  TextureCache(const GlApi& gl, int maxSize);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The image's texture, uploaded now when missing or stale; id 0 when there is none.
  TextureInfo get(const BitmapData& image);
  // Uploads the image's current pixels, then drops its CPU copy: it stays drawable here.
  void uploadAndDrop(BitmapData& image);
  // Makes the image's texture transparent (nothing for an image without one).
  void clear(const BitmapData& image);
  // A texture owned elsewhere (a render target) drawn for the image with this id.
  void registerExternal(uint64_t imageId, const TextureInfo& texture);
  void unregister(uint64_t imageId);
  // Frees the textures of images released since the last call.
  void collect();
  // Deletes every owned texture (before the context goes away).
  void releaseAll();

  size_t size() const { return entries_.size(); }
  uint64_t uploads() const { return uploads_; }
  size_t atlasPages() const { return pages_.size(); }

  // Sets the texture's filtering (linear or nearest) unless it has it already. The texture
  // must be bound to the active unit.
  void setLinear(GLuint texture, bool linear);
  // A texture deleted elsewhere (a layer, a render target) goes back to unknown filtering.
  void forgetTexture(GLuint texture) { linear_.erase(texture); }

  static constexpr int kAtlasImageSide = 512;

 private:
  struct Entry {
    TextureInfo tex;
    uint64_t version = 0;
    bool external = false;
    int page = -1;
  };
  struct Page {
    GLuint id = 0;
    int size = 0;
    int live = 0;
    ShelfPacker packer;
  };
  static void onReleased(uint64_t id);
  Entry* upload(const BitmapData& image);
  // A place in an atlas page for w x h; false when the image does not go into one.
  bool placeInAtlas(int w, int h, Entry& e);
  void release(Entry& e);

  const GlApi& gl_;
  int maxSize_;
  std::unordered_map<uint64_t, Entry> entries_;
  std::vector<Page> pages_;
  std::unordered_set<GLuint> linear_;
  std::unordered_set<uint64_t> tooLarge_;
  uint64_t uploads_ = 0;

  // Released image ids, filled by the image release hook from any thread.
  std::mutex pendingMutex_;
  std::vector<uint64_t> pending_;
  std::vector<uint64_t> collecting_;
};

}  // namespace platform::render::gl
