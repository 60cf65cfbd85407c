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
// the texture (t = 0); render targets keep the picture's top row at the top (flipped), with
// `height` rows in use.
struct TextureInfo {
  GLuint id = 0;
  int texWidth = 0, texHeight = 0;
  int height = 0;
  bool flipped = false;
  // (sx, sy, ox, oy): texture coordinate = (texel + 0.5) * (sx, sy) + (ox, oy).
  std::array<float, 4> paintMap() const;
};

// Textures of images, keyed by the image's id and refreshed when its version changes. An image
// whose CPU pixels were dropped keeps the texture it had. Textures of destroyed or disposed
// images are freed at the next collect(). Images larger than the GL limit get no texture (one
// trace per image). Main thread only, with the renderer's context current.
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
  // A texture owned elsewhere (a render target) drawn for the image with this id.
  void registerExternal(uint64_t imageId, const TextureInfo& texture);
  void unregister(uint64_t imageId);
  // Frees the textures of images released since the last call.
  void collect();
  // Deletes every owned texture (before the context goes away).
  void releaseAll();

  size_t size() const { return entries_.size(); }
  uint64_t uploads() const { return uploads_; }

 private:
  struct Entry {
    TextureInfo tex;
    uint64_t version = 0;
    bool external = false;
  };
  static void onReleased(uint64_t id);
  Entry* upload(const BitmapData& image);

  const GlApi& gl_;
  int maxSize_;
  std::unordered_map<uint64_t, Entry> entries_;
  std::unordered_set<uint64_t> tooLarge_;
  uint64_t uploads_ = 0;

  // Released image ids, filled by the image release hook from any thread.
  std::mutex pendingMutex_;
  std::vector<uint64_t> pending_;
  std::vector<uint64_t> collecting_;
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

}  // namespace platform::render::gl
