#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <cstdint>
#include <mutex>
#include <span>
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
  // Sampling that strays up to a texel past the image's edges reads its edge texels: an atlas
  // place asked for with a border (the edge texels repeated around it), or a texture of its own
  // (clamped to its edges).
  bool bordered = false;
  // (sx, sy, ox, oy): texture coordinate = (texel + 0.5) * (sx, sy) + (ox, oy).
  std::array<float, 4> paintMap() const;
};

// Packs rectangles into rows of a square area.
class ShelfPacker {
 public:
  // A square area of size x size, or one of width x height; the reserved block sits at (0, 0).
  void reset(int size, int reservedWidth, int reservedHeight) { reset(size, size, reservedWidth, reservedHeight); }
  void reset(int width, int height, int reservedWidth, int reservedHeight);
  // A free place for w x h, or false when the area is full.
  bool place(int w, int h, int& x, int& y);
  // Rows from the top down to the lowest shelf's foot.
  int rowsUsed() const { return top_; }
  // Makes the area larger (the places handed out stay where they are); a smaller side is ignored.
  void grow(int width, int height) {
    width_ = std::max(width_, width);
    height_ = std::max(height_, height);
  }

 private:
  struct Shelf {
    int y, height, x;
  };
  int width_ = 0, height_ = 0;
  int top_ = 0;
  std::vector<Shelf> shelves_;
};

// Textures of images, keyed by the image's id and refreshed when its version changes. Images
// up to kAtlasImageSide pixels a side share atlas pages (so draws of different images can go
// out in one call); larger ones get a texture each. A page starts at kFirstPageSide texels a
// side (or the smallest power of two its first image fits; or, made for the new images of a list
// about to be drawn, as tall as they need and a quarter more) and, when an image finds no room
// on it, grows by kPageGrowRows rows at a time up to kPageSide rows, then doubles its width up to
// kPageSide: the texture's storage is all resident under a software driver, so a page is only
// a few rows larger than what it holds needs. Growing moves the page into a new texture
// (a copy on the GPU, so textures without CPU pixels keep theirs) after the before-change
// callback has let the renderer send what it queued with the old one. An image whose CPU pixels were dropped
// keeps the texture it had. Textures of destroyed or disposed images are freed at the next
// collect(); a page is freed once none of its images is left. The cache is trimmed as frames
// end: an image that still has its CPU pixels loses its texture when it has not been drawn
// for kIdleFrames frames, or when it sits on a page most of whose images are gone (so the page
// can go); it is uploaded again when next drawn. Images larger than the GL limit get no
// texture (one trace per image). Every texture starts with nearest filtering; setLinear
// switches it. Main thread only, with the renderer's context current.
class TextureCache {
 public:
  TextureCache(const GlApi& gl, int maxSize);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The image's texture, uploaded now when missing or stale; id 0 when there is none. With
  // `border`, an image that goes into an atlas page gets a place with a border of its edge
  // texels (moved to one if it has a place without, when its pixels can be read); drawings
  // that only ever sample inside the image leave it out, so it costs nothing there.
  TextureInfo get(const BitmapData& image, bool border = false);
  // Uploads, before a list is drawn, those of its images that have no texture yet or a stale
  // one, with their borders (borderedUpFront), tallest first so that they share shelves well.
  // When no page is live (a scene's first frame, after releaseRemakeable), the first page is
  // made for all of them at once, with a quarter more rows for the images of the frames that
  // follow (the next frames of the animations shown): a page that grows is copied into a new
  // texture and the old one deleted, and a software driver may keep a deleted texture's storage
  // for seconds or until the program ends.
  void uploadBeforeDrawing(std::span<const BitmapData* const> images);
  // Uploads the image's current pixels, then drops its CPU copy: it stays drawable here.
  void uploadAndDrop(BitmapData& image);
  // Makes the image's texture transparent (nothing for an image without one).
  void clear(const BitmapData& image);
  // A texture owned elsewhere (a render target) drawn for the image with this id.
  void registerExternal(uint64_t imageId, const TextureInfo& texture);
  void unregister(uint64_t imageId);
  // Frees the textures of images released since the last call.
  void collect();
  // Counts a frame as ended and frees the frame's upload scratch; every kTrimFrames frames the
  // cache is trimmed (see above).
  void endFrame();
  // Frees the textures of released images, then lets go of every texture that can be made again
  // (on a page holding none that cannot, or of its own unless its image gave its CPU copy up)
  // however lately it was drawn: what is drawn next is uploaded again, onto pages sized for it
  // alone.
  void releaseRemakeable();
  // Deletes every owned texture (before the context goes away).
  void releaseAll();
  // Called before a page's texture is replaced by a larger one: draws queued with the old
  // texture or its coordinates must go out first.
  void setBeforePageChange(std::function<void()> callback) { beforePageChange_ = std::move(callback); }

  size_t size() const { return entries_.size(); }
  uint64_t uploads() const { return uploads_; }
  size_t atlasPages() const;
  // Texels of every live atlas page, added up (what the pages' storage takes is 4 bytes each).
  int64_t atlasPageTexels() const;
  // Texels of the images' own textures (those too large for a page), and of the textures owned
  // elsewhere (render targets) the cache draws images with.
  int64_t ownTextureTexels() const;
  int64_t externalTextureTexels() const;
  // Bytes of the premultiplied band uploads are made through, while held (within a frame).
  int64_t uploadScratchBytes() const { return int64_t(uploadBand_.capacity() * sizeof(uint32_t)); }

  // The size of a texture the cache holds (an atlas page, an image's own texture, one owned
  // elsewhere); false for one it does not know.
  bool textureSize(GLuint texture, int& width, int& height) const;
  // Sets the texture's filtering (linear or nearest) unless it has it already. The texture
  // must be bound to the active unit.
  void setLinear(GLuint texture, bool linear);
  // A texture deleted elsewhere (a layer, a render target) goes back to unknown filtering.
  void forgetTexture(GLuint texture) { linear_.erase(texture); }

  static constexpr int kAtlasImageSide = 512;
  static constexpr int kFirstPageSide = 512;
  static constexpr int kPageSide = 2048;
  static constexpr int kPageGrowRows = 128;
  static constexpr uint64_t kIdleFrames = 300;
  static constexpr uint64_t kTrimFrames = 60;

 private:
  struct Entry {
    TextureInfo tex;
    uint64_t version = 0;
    bool external = false;
    // Whether the image still has CPU pixels, from which the texture can be made again.
    bool remakeable = true;
    // Whether the image gave its CPU pixels up at the upload: making the texture again would
    // decode its file again.
    bool decodeToRemake = false;
    int page = -1;
    int64_t area = 0;
    uint64_t lastUsed = 0;
  };
  // A page whose texture is 0 has been freed; its slot is used again by the next new page.
  struct Page {
    GLuint id = 0;
    int width = 0, height = 0;
    int live = 0;
    int64_t liveArea = 0, placedArea = 0;
    ShelfPacker packer;
  };
  static void onReleased(uint64_t id);
  static void onDropped(uint64_t id);
  void trim();
  // Pages holding a texture that cannot be made again, by page index.
  std::vector<bool> pinnedPages() const;
  // Lets go of the textures that can be made again and that `which` picks.
  void dropRemakeable(const std::function<bool(const Entry&)>& which);
  Entry* upload(const BitmapData& image, bool border);
  // Writes the image's pixels, premultiplied, at (x, y) of the bound texture; with `border`,
  // also its edge rows and columns once more on the texels around them.
  void uploadPremultiplied(const BitmapData& image, int x, int y, bool border = false);
  // A place in an atlas page for w x h (with a one-texel border around it when asked); false
  // when the image does not go into one.
  bool placeInAtlas(int w, int h, bool border, Entry& e);
  // A new page of width x height texels in the first free slot; its index.
  size_t addPage(int width, int height);
  // Whether the entry's atlas place was made without the border now asked for.
  static bool lacksBorder(const Entry& e, bool border);
  // Whether get(image, border) answers the entry's texture as it is: one owned elsewhere, one
  // whose image has no CPU pixels to upload, or one of the image's present version with the
  // border asked for.
  static bool serves(const Entry& e, const BitmapData& image, bool border);
  // Whether get(image, border) would upload the image now.
  bool needsUpload(const BitmapData& image, bool border) const;
  // Whether an image uploaded before it is drawn gets its border: unless the border takes it
  // past kAtlasImageSide (it would need a page twice as wide; a draw that needs it moves it).
  static bool borderedUpFront(const BitmapData& image);
  // Moves the page into a texture `side` texels a side, its contents copied.
  bool growPage(size_t page, int width, int height);
  GLuint makePageTexture(int width, int height);
  void release(Entry& e);

  const GlApi& gl_;
  int maxSize_;
  std::unordered_map<uint64_t, Entry> entries_;
  std::vector<Page> pages_;
  std::unordered_set<GLuint> linear_;
  std::unordered_set<uint64_t> tooLarge_;
  uint64_t uploads_ = 0;
  std::function<void()> beforePageChange_;
  GLuint copyFramebuffer_ = 0;
  // Pixels premultiplied for one band of an upload; kept for the uploads of one frame.
  static constexpr int kUploadBandPixels = 1 << 16;
  std::vector<uint32_t> uploadBand_;
  // The images uploadBeforeDrawing uploads, kept between lists.
  std::vector<const BitmapData*> toUpload_;

  // Released image ids, filled by the image release hook from any thread.
  std::mutex pendingMutex_;
  std::vector<uint64_t> pending_, pendingDropped_;
  std::vector<uint64_t> collecting_;
  uint64_t frame_ = 0;
};

}  // namespace platform::render::gl
