#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Object.h"
#include "platform/display/BlendMode.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace platform {

class BitmapFilter;
class DisplayObject;

// Bytes of image pixels held in memory now, over every image (their premultiplied copies too).
inline std::atomic<int64_t> pixelBytesHeld{0};

// Allocates pixel storage without clearing it: every way an image is made writes its pixels
// itself (a fill, a copy or a decoder), so clearing first would only cost time. What it holds
// is counted in pixelBytesHeld.
template <class T>
struct PixelAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = PixelAllocator<U>;
  };
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    T* p = std::allocator<T>::allocate(n);
    pixelBytesHeld.fetch_add(int64_t(n * sizeof(T)), std::memory_order_relaxed);
    return p;
  }
  void deallocate(T* p, std::size_t n) noexcept {
    pixelBytesHeld.fetch_sub(int64_t(n * sizeof(T)), std::memory_order_relaxed);
    std::allocator<T>::deallocate(p, n);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PixelBuffer = std::vector<uint32_t, PixelAllocator<uint32_t>>;

// A CPU image of 32-bit pixels 0xAARRGGBB, unpremultiplied, rows top to bottom.
// An opaque image (transparent = false) keeps alpha 0xFF in every pixel whatever is written.
// Every operation clips to the images involved; coordinates outside read 0 and writes there are
// ignored. After dispose() the image has no pixels and size 0 x 0; after dropPixels() (its
// pixels live only in a GPU texture) it keeps its size but is no longer readable. Either way
// further operations do nothing and reads give 0.
// An image made from a file can be told how to make its pixels again (setSource). Until anything
// writes it, the holder of a copy of its pixels elsewhere (a GPU texture) may give the CPU copy
// up (dropDecodedCopy): the image stays readable, and whatever next reads or writes its pixels
// makes them again from the source first. Nothing about the image tells the two states apart
// but pixelsHeld().
// An image is an object a script value can hold (scripts make, keep and pass images).
class BitmapData : public core::Object {
 public:
  // The fill a new image gets when the caller names none: opaque white.
  static constexpr uint32_t kDefaultFill = 0xFFFFFFFF;
  // Largest image, in pixels; a bigger request (or a side <= 0) makes an empty 0 x 0 image.
  static constexpr int64_t kMaxPixels = int64_t(1) << 26;

  BitmapData(int width, int height, bool transparent = true, uint32_t fill = kDefaultFill);
  ~BitmapData() override;
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;

  static std::shared_ptr<BitmapData> create(int width, int height, bool transparent = true,
                                            uint32_t fill = kDefaultFill) {
    return std::make_shared<BitmapData>(width, height, transparent, fill);
  }
  // An image whose pixels are undefined until written, for a maker that writes every one of
  // them through mutablePixels() at once (a decoder).
  static std::shared_ptr<BitmapData> createForOverwrite(int width, int height, bool transparent = true);

  int width() const { return width_; }
  int height() const { return height_; }
  Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }
  bool transparent() const { return transparent_; }
  bool readable() const { return readable_; }

  // 0xRRGGBB of a pixel, 0 outside.
  uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
  // 0xAARRGGBB of a pixel, 0 outside.
  uint32_t getPixel32(int x, int y) const;
  // Sets red, green and blue; the pixel keeps its alpha.
  void setPixel(int x, int y, uint32_t rgb);
  void setPixel32(int x, int y, uint32_t argb);

  void fillRect(const Rectangle& r, uint32_t argb);
  // Copies srcRect of src to destPoint. With alphaBitmap, each source alpha is multiplied by the
  // alpha bitmap's alpha at alphaPoint + the pixel's offset inside srcRect (nothing is copied
  // where the alpha bitmap has no pixel). mergeAlpha false replaces destination pixels (alpha
  // included); true composites the source over them.
  void copyPixels(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                  const BitmapData* alphaBitmap = nullptr, const Point& alphaPoint = {},
                  bool mergeAlpha = false);
  void colorTransform(const Rectangle& r, const ColorTransform& ct);
  // Applies the filter to srcRect of src and writes the result at destPoint (src may be this).
  void applyFilter(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                   const BitmapFilter& filter);
  // For each pixel p of srcRect: if (p & mask) <op> (threshold & mask) the destination pixel
  // becomes color, otherwise it becomes p when copySource is true (else stays). op is one of
  // "<", "<=", ">", ">=", "==", "!="; any other text changes nothing. Returns the number of
  // pixels that passed the test.
  uint32_t threshold(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                     const std::string& op, uint32_t threshold, uint32_t color = 0,
                     uint32_t mask = 0xFFFFFFFF, bool copySource = false);
  // Channel flags: 1 red, 2 green, 4 blue, 8 alpha (one each).
  enum Channel : uint32_t { Red = 1, Green = 2, Blue = 4, Alpha = 8 };
  void copyChannel(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                   uint32_t srcChannel, uint32_t destChannel);

  // Draws a display subtree as if it stood at the origin with no transform of its own, through
  // matrix, colour transform, blend mode and clip rectangle (in this image's pixels).
  // `smoothing` applies to image sources; bitmaps inside a subtree use their own setting.
  void draw(const DisplayObject& source, const Matrix* matrix = nullptr, const ColorTransform* ct = nullptr,
            BlendMode blend = BlendMode::Normal, const Rectangle* clipRect = nullptr, bool smoothing = false);
  void draw(const BitmapData& source, const Matrix* matrix = nullptr, const ColorTransform* ct = nullptr,
            BlendMode blend = BlendMode::Normal, const Rectangle* clipRect = nullptr, bool smoothing = false);

  // Pixels of r (clipped) as big-endian ARGB bytes, rows top to bottom, unpremultiplied.
  std::vector<uint8_t> getPixels(const Rectangle& r) const;
  // Writes big-endian ARGB bytes into r (clipped), row by row; stops when the bytes run out.
  void setPixels(const Rectangle& r, std::span<const uint8_t> bytes);

  std::shared_ptr<BitmapData> clone() const;
  // Releases the pixels; the object stays valid with size 0 x 0.
  void dispose();
  // Drops the CPU copy of the pixels (their texture holds them); the size is kept.
  void dropPixels();

  // Makes the image's current pixels again when they were given up: an image of the same size
  // made the same way from the same file (null when that is no longer possible).
  using Source = std::function<std::shared_ptr<BitmapData>()>;
  // Names how the pixels as they are now can be made again; any later write forgets it.
  void setSource(Source source);
  // Whether the CPU pixels may be given up: a source named and nothing written since.
  bool remakeable() const { return readable_ && source_ && version_ == sourceVersion_; }
  // Gives the CPU pixels (and the premultiplied copy) up when remakeable(); the caller holds
  // them elsewhere. Answers whether they went. The image stays readable all the same.
  bool dropDecodedCopy() const;
  // Whether the CPU pixels are in memory now: false once given up until they are made again,
  // and for an unreadable image.
  bool pixelsHeld() const { return readable_ && !dropped_; }
  // How many times, in this process, given-up pixels were made again from their source.
  static uint64_t remadeCount();
  // A transparent image of this size that starts as one whose pixels were given up: they are
  // made from `source` (as by setSource) when first read or written, for an image the caller
  // rarely reads but has to hold. A size that makes no image, or no source, gives an empty image.
  static std::shared_ptr<BitmapData> createDeferred(int width, int height, Source source);

  // Raw access. mutablePixels() counts as a change (bumps version()).
  const uint32_t* pixels() const {
    hold();
    return pixels_.data();
  }
  uint32_t* mutablePixels();
  // Changes whenever the pixels may have changed: caches (premultiplied copy, textures) key on it.
  uint64_t version() const { return version_; }
  // Unique for the life of the process; textures are cached by (id, version).
  uint64_t id() const { return id_; }
  // The pixels premultiplied by alpha, rebuilt lazily after a change; empty when unreadable.
  const PixelBuffer& premultiplied() const;
  // Lets the premultiplied copy go (it is made again when next asked for); whether it held any.
  bool dropPremultipliedCopy() const;
  // True when every pixel has alpha 0xFF (kept with the premultiplied copy).
  bool fullyOpaque() const {
    premultiplied();
    return opaque_;
  }
  // Marks the pixels changed after writing through pixels() by other means.
  void touch() { ++version_; }

  // Called with an image's id when the image is destroyed or disposed, so that caches keyed on
  // the id (textures) can free what they hold for it. May run on any thread that drops the
  // last reference; null (the default) calls nothing.
  using ReleaseHook = void (*)(uint64_t id);
  static void setReleaseHook(ReleaseHook hook);
  // Called with an image's id when its CPU pixels are dropped (dropPixels), so that a cache of
  // its texture knows the texture has become the only copy.
  static void setDropHook(ReleaseHook hook);

 private:
  uint32_t fixAlpha(uint32_t argb) const { return transparent_ ? argb : (argb | 0xFF000000u); }
  // Makes the pixels again if they were given up; every access to pixels_ comes after it.
  void hold() const {
    if (dropped_) remake();
  }
  void remake() const;
  void forgetSource();
  // The pixels an operation reads from `src`: its own, or a copy in `snapshot` when `src` is this
  // image, so that a copy within one image reads what was there before it started.
  const uint32_t* sourcePixels(const BitmapData& src, std::vector<uint32_t>& snapshot) const;

  int width_ = 0;
  int height_ = 0;
  bool transparent_ = true;
  bool readable_ = true;
  uint64_t version_ = 1;
  uint64_t id_;
  struct Unfilled {};
  BitmapData(Unfilled, int width, int height, bool transparent);
  struct Deferred {};
  BitmapData(Deferred, int width, int height, Source source);

  // Mutable: giving pixels up and making them again change no state a reader can see.
  mutable PixelBuffer pixels_;
  mutable bool dropped_ = false;
  Source source_;
  uint64_t sourceVersion_ = 0;
  mutable PixelBuffer premultiplied_;
  mutable uint64_t premultipliedVersion_ = 0;
  mutable bool opaque_ = false;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

}  // namespace platform
