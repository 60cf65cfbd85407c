/*
 * Holds images as rows of straight (not premultiplied) ARGB words and carries out pixel reads,
 * fills, copies, filters and channel operations on them. Operations between two images share a
 * path: clipCopy finds the common area, sourcePixels gives a source that writing cannot disturb,
 * and a loop writes row by row. Changes to the pixels raise version_, which tells premultiplied()
 * that its cached copy is stale. An image with a source may give up its pixels and have them made
 * again by remake, so hold() comes before pixels_ is used.
 */
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/Trace.h"
#include "platform/display/Filters.h"
#include "platform/render/PixelMath.h"

namespace platform {

namespace {

// Counts up for the whole process, so an id is not given to a second image and hooks can use it as
// a key. Ids start at 1.
std::atomic<uint64_t> nextImageId{1};
std::atomic<BitmapData::ReleaseHook> releaseHook{nullptr};
std::atomic<BitmapData::ReleaseHook> dropHook{nullptr};
std::atomic<uint64_t> remade{0};

// dispose reports an image that has a size, and the destructor reports it once more, so a hook has
// to accept the same id twice.
void released(uint64_t id) {
  if (BitmapData::ReleaseHook hook = releaseHook.load(std::memory_order_acquire)) hook(id);
}

// A copy between two images after clipping: source origin, destination origin, size.
struct CopyArea {
  int sx, sy, dx, dy, w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};

// Clips srcRect to the source and the destination (placed at destPoint) to the destination.
CopyArea clipCopy(int srcW, int srcH, const Rectangle& srcRect, int dstW, int dstH, const Point& destPoint) {
  IntRect s = toIntRect(srcRect);
  // The point goes through toIntRect as an empty rectangle so that it is rounded by the same rule
  // as srcRect.
  int dx = toIntRect({destPoint.x, destPoint.y, 0, 0}).x;
  int dy = toIntRect({destPoint.x, destPoint.y, 0, 0}).y;
  // Clip against the source.
  if (s.x < 0) {
    dx -= s.x;
    s.width += s.x;
    s.x = 0;
  }
  if (s.y < 0) {
    dy -= s.y;
    s.height += s.y;
    s.y = 0;
  }
  s.width = std::min(s.width, srcW - s.x);
  s.height = std::min(s.height, srcH - s.y);
  // Clip against the destination.
  if (dx < 0) {
    s.x -= dx;
    s.width += dx;
    dx = 0;
  }
  if (dy < 0) {
    s.y -= dy;
    s.height += dy;
    dy = 0;
  }
  s.width = std::min(s.width, dstW - dx);
  s.height = std::min(s.height, dstH - dy);
  return {s.x, s.y, dx, dy, s.width, s.height};
}

// Rounds halves up, so 127.5 gives 128. The test is written as a negation so that NaN also gives
// 0.
uint32_t clampChannel(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v + 0.5);
}

}  // namespace

// A size that is not positive, or over kMaxPixels, yields an image without pixels rather than an
// error. The product is taken in 64 bits so that it cannot overflow before the check.
BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fill)
    : transparent_(transparent), id_(nextImageId.fetch_add(1)) {
  if (width > 0 && height > 0 && int64_t(width) * height <= kMaxPixels) {
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height), fixAlpha(fill));
  }
}

// Leaves the filling to the caller, who must write all pixels before they are read. No fixAlpha
// runs here either, so for an opaque image the caller must also write full alpha.
BitmapData::BitmapData(Unfilled, int width, int height, bool transparent)
    : transparent_(transparent), id_(nextImageId.fetch_add(1)) {
  if (width > 0 && height > 0 && int64_t(width) * height <= kMaxPixels) {
    width_ = width;
    height_ = height;
    pixels_.resize(size_t(width) * size_t(height));
  }
}

std::shared_ptr<BitmapData> BitmapData::createForOverwrite(int width, int height, bool transparent) {
  return std::shared_ptr<BitmapData>(new BitmapData(Unfilled{}, width, height, transparent));
}

// Starts out in the dropped state: the size is known at once, the pixels come from the source when
// first held. Without a source the image gets no size.
BitmapData::BitmapData(Deferred, int width, int height, Source source) : id_(nextImageId.fetch_add(1)) {
  if (width > 0 && height > 0 && int64_t(width) * height <= kMaxPixels && source) {
    width_ = width;
    height_ = height;
    source_ = std::move(source);
    // Ties the source to the present content; an edit raises version_ past this mark.
    sourceVersion_ = version_;
    dropped_ = true;
  }
}

std::shared_ptr<BitmapData> BitmapData::createDeferred(int width, int height, Source source) {
  return std::shared_ptr<BitmapData>(new BitmapData(Deferred{}, width, height, std::move(source)));
}

BitmapData::~BitmapData() {
  released(id_);
}

// The pointer is good as long as src keeps its pixels and snapshot lives. The snapshot takes the
// whole image rather than the copied area, so callers use the same row offsets in both cases.
const uint32_t* BitmapData::sourcePixels(const BitmapData& src, std::vector<uint32_t>& snapshot) const {
  src.hold();
  hold();
  if (&src != this) return src.pixels_.data();
  snapshot.assign(pixels_.begin(), pixels_.end());
  return snapshot.data();
}

void BitmapData::setDropHook(ReleaseHook hook) { dropHook.store(hook, std::memory_order_release); }

void BitmapData::setReleaseHook(ReleaseHook hook) {
  releaseHook.store(hook, std::memory_order_release);
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  hold();
  // Outside the image, or with unreadable pixels, the answer is 0, which cannot be told from a
  // fully transparent black pixel.
  if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * width_ + x];
}

void BitmapData::setPixel(int x, int y, uint32_t rgb) {
  hold();
  if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint32_t& p = pixels_[size_t(y) * width_ + x];
  // Keeps the alpha already there: 0x80112233 set to 0xFF445566 becomes 0x80445566.
  p = (p & 0xFF000000u) | (rgb & 0xFFFFFFu);
  ++version_;
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  hold();
  if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * width_ + x] = fixAlpha(argb);
  ++version_;
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
  hold();
  if (!readable_) return;
  IntRect c = toIntRect(r).intersection({0, 0, width_, height_});
  // Nothing was touched, so version_ stays and the cached copy remains valid.
  if (c.isEmpty()) return;
  uint32_t v = fixAlpha(argb);
  for (int y = c.y; y < c.bottom(); ++y) {
    uint32_t* row = pixels_.data() + size_t(y) * width_;
    std::fill(row + c.x, row + c.right(), v);
  }
  ++version_;
}

void BitmapData::copyPixels(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                            const BitmapData* alphaBitmap, const Point& alphaPoint, bool mergeAlpha) {
  if (!readable_ || !src.readable_ || (alphaBitmap && !alphaBitmap->readable_)) return;
  hold();
  src.hold();
  if (alphaBitmap) alphaBitmap->hold();
  CopyArea a = clipCopy(src.width_, src.height_, srcRect, width_, height_, destPoint);
  if (a.empty()) return;
  IntRect sr = toIntRect(srcRect);
  // Overlapping copies within one image read from a snapshot.
  std::vector<uint32_t> snapshot;
  const uint32_t* sp = sourcePixels(src, snapshot);
  int ax0 = 0, ay0 = 0;
  if (alphaBitmap) {
    IntRect ap = toIntRect({alphaPoint.x, alphaPoint.y, 0, 0});
    // alphaPoint belongs to the corner of srcRect before clipping. If clipping moved the source
    // from x -2 to 0, the mask has to start two columns further in as well.
    ax0 = ap.x + (a.sx - sr.x);
    ay0 = ap.y + (a.sy - sr.y);
  }
  bool srcOpaque = !src.transparent_;
  if (!alphaBitmap && !mergeAlpha) {
    // A plain copy: each pixel as it is, with alpha forced to opaque when either image is.
    const uint32_t opaque = srcOpaque || !transparent_ ? 0xFF000000u : 0u;
    for (int j = 0; j < a.h; ++j) {
      const uint32_t* s = sp + size_t(a.sy + j) * src.width_ + a.sx;
      uint32_t* d = pixels_.data() + size_t(a.dy + j) * width_ + a.dx;
      // With both images transparent the words are copied as they are, whole rows at a time.
      if (opaque == 0) {
        std::memmove(d, s, size_t(a.w) * sizeof(uint32_t));
      } else {
        for (int i = 0; i < a.w; ++i) d[i] = s[i] | opaque;
      }
    }
    ++version_;
    return;
  }
  for (int j = 0; j < a.h; ++j) {
    const uint32_t* s = sp + size_t(a.sy + j) * src.width_ + a.sx;
    uint32_t* d = pixels_.data() + size_t(a.dy + j) * width_ + a.dx;
    int ay = ay0 + j;
    for (int i = 0; i < a.w; ++i) {
      uint32_t c = srcOpaque ? (s[i] | 0xFF000000u) : s[i];
      if (alphaBitmap) {
        int ax = ax0 + i;
        // Where the mask does not reach, the destination keeps its pixel. An opaque mask counts as
        // 255 throughout.
        if (ax < 0 || ay < 0 || ax >= alphaBitmap->width_ || ay >= alphaBitmap->height_) continue;
        uint32_t m = alphaBitmap->transparent_
                         ? alphaBitmap->pixels_[size_t(ay) * alphaBitmap->width_ + ax] >> 24
                         : 255u;
        // The mask scales the alpha and leaves the colour alone, which is right for straight
        // pixels: alpha 128 under a mask of 128 gives about 64.
        c = (c & 0xFFFFFFu) | px::mul255(c >> 24, m) << 24;
      }
      // With mergeAlpha the pixel is blended over the destination; otherwise it replaces it, alpha
      // included.
      d[i] = fixAlpha(mergeAlpha ? px::overStraight(c, d[i]) : c);
    }
  }
  ++version_;
}

void BitmapData::colorTransform(const Rectangle& r, const ColorTransform& ct) {
  hold();
  if (!readable_) return;
  IntRect c = toIntRect(r).intersection({0, 0, width_, height_});
  if (c.isEmpty()) return;
  for (int y = c.y; y < c.bottom(); ++y) {
    uint32_t* row = pixels_.data() + size_t(y) * width_;
    // fixAlpha comes after the transform, which may have changed the alpha of an opaque image.
    for (int x = c.x; x < c.right(); ++x) row[x] = fixAlpha(ct.apply(row[x]));
  }
  ++version_;
}

// Carries out colour matrix filters; with another kind of filter it returns and leaves the image
// and its version as they were.
void BitmapData::applyFilter(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                             const BitmapFilter& filter) {
  if (!readable_ || !src.readable_) return;
  hold();
  src.hold();
  const auto* cm = dynamic_cast<const ColorMatrixFilter*>(&filter);
  if (!cm) return;
  CopyArea a = clipCopy(src.width_, src.height_, srcRect, width_, height_, destPoint);
  if (a.empty()) return;
  std::vector<uint32_t> snapshot;
  const uint32_t* sp = sourcePixels(src, snapshot);
  const auto& m = cm->matrix();
  for (int j = 0; j < a.h; ++j) {
    const uint32_t* s = sp + size_t(a.sy + j) * src.width_ + a.sx;
    uint32_t* d = pixels_.data() + size_t(a.dy + j) * width_ + a.dx;
    for (int i = 0; i < a.w; ++i) {
      uint32_t c = src.transparent_ ? s[i] : (s[i] | 0xFF000000u);
      double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF, al = c >> 24;
      // Each output channel takes five matrix entries: weights for red, green, blue and alpha,
      // then an offset on the 0 to 255 scale. Weights 0.5, 0, 0, 0 and offset 10 turn a red of 100
      // into 60. All four results are computed from the original channels.
      uint32_t nr = clampChannel(m[0] * r + m[1] * g + m[2] * b + m[3] * al + m[4]);
      uint32_t ng = clampChannel(m[5] * r + m[6] * g + m[7] * b + m[8] * al + m[9]);
      uint32_t nb = clampChannel(m[10] * r + m[11] * g + m[12] * b + m[13] * al + m[14]);
      uint32_t na = clampChannel(m[15] * r + m[16] * g + m[17] * b + m[18] * al + m[19]);
      d[i] = fixAlpha(px::pack(na, nr, ng, nb));
    }
  }
  ++version_;
}

// Compares masked source pixels with the masked threshold, writes color where the test holds, and
// returns how many pixels passed. Those that fail are copied with copySource and otherwise leave
// the destination alone. An unknown operator changes nothing and returns 0.
uint32_t BitmapData::threshold(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                               const std::string& op, uint32_t thresholdValue, uint32_t color, uint32_t mask,
                               bool copySource) {
  if (!readable_ || !src.readable_) return 0;
  hold();
  src.hold();
  enum { Lt, Le, Gt, Ge, Eq, Ne } kind;
  if (op == "<")
    kind = Lt;
  else if (op == "<=")
    kind = Le;
  else if (op == ">")
    kind = Gt;
  else if (op == ">=")
    kind = Ge;
  else if (op == "==")
    kind = Eq;
  else if (op == "!=")
    kind = Ne;
  else
    return 0;
  CopyArea a = clipCopy(src.width_, src.height_, srcRect, width_, height_, destPoint);
  if (a.empty()) return 0;
  std::vector<uint32_t> snapshot;
  const uint32_t* sp = sourcePixels(src, snapshot);
  // Both sides are masked and compared as unsigned words. With mask 0xFF000000, threshold
  // 0x80000000 and "<", pixels with alpha below 128 pass. If the mask spans several channels, the
  // highest one decides first.
  uint32_t t = thresholdValue & mask;
  uint32_t count = 0;
  for (int j = 0; j < a.h; ++j) {
    const uint32_t* s = sp + size_t(a.sy + j) * src.width_ + a.sx;
    uint32_t* d = pixels_.data() + size_t(a.dy + j) * width_ + a.dx;
    for (int i = 0; i < a.w; ++i) {
      uint32_t p = src.transparent_ ? s[i] : (s[i] | 0xFF000000u);
      uint32_t v = p & mask;
      bool pass = false;
      switch (kind) {
        case Lt:
          pass = v < t;
          break;
        case Le:
          pass = v <= t;
          break;
        case Gt:
          pass = v > t;
          break;
        case Ge:
          pass = v >= t;
          break;
        case Eq:
          pass = v == t;
          break;
        case Ne:
          pass = v != t;
          break;
      }
      if (pass) {
        d[i] = fixAlpha(color);
        ++count;
      } else if (copySource) {
        d[i] = fixAlpha(p);
      }
    }
  }
  ++version_;
  return count;
}

void BitmapData::copyChannel(const BitmapData& src, const Rectangle& srcRect, const Point& destPoint,
                             uint32_t srcChannel, uint32_t destChannel) {
  if (!readable_ || !src.readable_) return;
  hold();
  src.hold();
  auto shiftOf = [](uint32_t ch) -> int {
    switch (ch) {
      case Red:
        return 16;
      case Green:
        return 8;
      case Blue:
        return 0;
      case Alpha:
        return 24;
      // A combination of channels, or an unknown value, ends the call without a change.
      default:
        return -1;
    }
  };
  int ss = shiftOf(srcChannel), ds = shiftOf(destChannel);
  if (ss < 0 || ds < 0) return;
  if (ds == 24 && !transparent_) return;  // an opaque image keeps its alpha
  CopyArea a = clipCopy(src.width_, src.height_, srcRect, width_, height_, destPoint);
  if (a.empty()) return;
  std::vector<uint32_t> snapshot;
  const uint32_t* sp = sourcePixels(src, snapshot);
  // For green, ds is 8 and keep is 0xFFFF00FF. Copying red from 0xFF123456 onto 0xFF000000 then
  // gives 0xFF001200.
  uint32_t keep = ~(0xFFu << ds);
  for (int j = 0; j < a.h; ++j) {
    const uint32_t* s = sp + size_t(a.sy + j) * src.width_ + a.sx;
    uint32_t* d = pixels_.data() + size_t(a.dy + j) * width_ + a.dx;
    for (int i = 0; i < a.w; ++i) {
      uint32_t p = src.transparent_ ? s[i] : (s[i] | 0xFF000000u);
      d[i] = (d[i] & keep) | ((p >> ss) & 0xFFu) << ds;
    }
  }
  ++version_;
}

// Gives the bytes of each pixel as alpha, red, green, blue, whatever the machine's byte order:
// 0x80FF0010 becomes 80 FF 00 10. Only the part of r inside the image is returned, so the result
// can be shorter than r suggests, or empty.
std::vector<uint8_t> BitmapData::getPixels(const Rectangle& r) const {
  hold();
  std::vector<uint8_t> out;
  if (!readable_) return out;
  IntRect c = toIntRect(r).intersection({0, 0, width_, height_});
  if (c.isEmpty()) return out;
  out.resize(size_t(c.width) * c.height * 4);
  uint8_t* to = out.data();
  for (int y = c.y; y < c.bottom(); ++y) {
    const uint32_t* row = pixels_.data() + size_t(y) * width_;
    for (int x = c.x; x < c.right(); ++x, to += 4) {
      const uint32_t p = row[x];
      to[0] = uint8_t(p >> 24);
      to[1] = uint8_t(p >> 16);
      to[2] = uint8_t(p >> 8);
      to[3] = uint8_t(p);
    }
  }
  return out;
}

// Reads bytes in the layout getPixels writes. They are matched to the clipped rectangle, not to r
// as passed.
void BitmapData::setPixels(const Rectangle& r, std::span<const uint8_t> bytes) {
  hold();
  if (!readable_) return;
  IntRect c = toIntRect(r).intersection({0, 0, width_, height_});
  if (c.isEmpty()) return;
  size_t k = 0;
  for (int y = c.y; y < c.bottom(); ++y)
    for (int x = c.x; x < c.right(); ++x) {
      // Short input ends the write early and what was written stays: 10 bytes set two pixels and
      // the last two bytes are ignored. The version still has to rise for those pixels.
      if (k + 4 > bytes.size()) {
        ++version_;
        return;
      }
      uint32_t p = uint32_t(bytes[k]) << 24 | uint32_t(bytes[k + 1]) << 16 | uint32_t(bytes[k + 2]) << 8 |
                   bytes[k + 3];
      k += 4;
      pixels_[size_t(y) * width_ + x] = fixAlpha(p);
    }
  ++version_;
}

// Starts from an empty image to get an id of its own, then copies size, state and pixels. The
// source is not carried over, so the clone depends on the pixels it holds.
std::shared_ptr<BitmapData> BitmapData::clone() const {
  hold();
  auto c = std::make_shared<BitmapData>(0, 0, transparent_);
  c->width_ = width_;
  c->height_ = height_;
  c->readable_ = readable_;
  c->pixels_ = pixels_;
  return c;
}

// The hook must be called before the size is cleared, since the size tells whether there is
// anything to report. Swapping with an empty buffer gives the memory back, which clear() need not
// do.
void BitmapData::dispose() {
  if (width_ != 0) released(id_);
  forgetSource();
  width_ = height_ = 0;
  readable_ = false;
  PixelBuffer().swap(pixels_);
  PixelBuffer().swap(premultiplied_);
  ++version_;
}

// Unlike dispose it keeps the size, but the pixels can no longer be read or remade. readable_ is
// false afterwards, so a second call does not reach the hook.
void BitmapData::dropPixels() {
  if (readable_ && width_ != 0) {
    if (ReleaseHook hook = dropHook.load(std::memory_order_acquire)) hook(id_);
  }
  forgetSource();
  readable_ = false;
  PixelBuffer().swap(pixels_);
  PixelBuffer().swap(premultiplied_);
  ++version_;
}

void BitmapData::forgetSource() {
  source_ = nullptr;
  dropped_ = false;
}

void BitmapData::setSource(Source source) {
  // Pixels that were dropped must come back through the old source before it is replaced.
  hold();
  source_ = std::move(source);
  sourceVersion_ = version_;
}

// Frees memory without changing the image, hence const and no new version. It refuses when the
// pixels are already dropped, cannot be remade, or the image has no size.
bool BitmapData::dropDecodedCopy() const {
  if (dropped_ || !remakeable() || width_ == 0) return false;
  PixelBuffer().swap(pixels_);
  PixelBuffer().swap(premultiplied_);
  premultipliedVersion_ = 0;
  dropped_ = true;
  return true;
}

// dropped_ is cleared first, so the image no longer counts as dropped while its source runs.
// version_ stays, because the content is meant to be what it was.
void BitmapData::remake() const {
  dropped_ = false;
  remade.fetch_add(1, std::memory_order_relaxed);
  std::shared_ptr<BitmapData> fresh = source_ ? source_() : nullptr;
  // A result of another size would break the row arithmetic, so it is treated like a failed
  // decode.
  if (fresh && fresh->width_ == width_ && fresh->height_ == height_ && fresh->readable_) {
    // The fresh image may itself be deferred, so its pixels are brought in before they are swapped
    // over.
    fresh->hold();
    pixels_.swap(fresh->pixels_);
    if (!transparent_)
      for (uint32_t& p : pixels_) p = fixAlpha(p);
    return;
  }
  // The file changed or went away while the pixels lived only in a texture: the image reads as
  // transparent (opaque black when opaque) rather than as something else.
  core::trace("Image " + std::to_string(width_) + "x" + std::to_string(height_) +
              " could not be decoded again from its file; its pixels read as empty");
  pixels_.assign(size_t(width_) * size_t(height_), fixAlpha(0));
}

uint64_t BitmapData::remadeCount() { return remade.load(std::memory_order_relaxed); }

// The version rises when the pointer is handed out, not when it is written through. Write before
// premultiplied() is next called and ask for a new pointer for later edits, or the cached copy
// goes stale unnoticed. Alpha is not corrected here.
uint32_t* BitmapData::mutablePixels() {
  hold();
  ++version_;
  return pixels_.data();
}

bool BitmapData::dropPremultipliedCopy() const {
  // Capacity, not size, tells whether there is memory to give back.
  if (premultiplied_.capacity() == 0) return false;
  PixelBuffer().swap(premultiplied_);
  premultipliedVersion_ = 0;
  return true;
}

// Rebuilds the copy when the version has moved on and returns the cached one otherwise. The
// reference shows later edits only after another call.
const PixelBuffer& BitmapData::premultiplied() const {
  hold();
  if (premultipliedVersion_ != version_) {
    premultiplied_.resize(pixels_.size());
    uint32_t allAlpha = 0xFF000000u;
    for (size_t i = 0; i < pixels_.size(); ++i) {
      premultiplied_[i] = px::premultiply(pixels_[i]);
      // ANDing all pixels keeps the top byte at FF only if each alpha is FF; a single FE clears a
      // bit and the image counts as not opaque. An empty image is not opaque either.
      allAlpha &= pixels_[i];
    }
    opaque_ = !pixels_.empty() && (allAlpha & 0xFF000000u) == 0xFF000000u;
    premultipliedVersion_ = version_;
  }
  return premultiplied_;
}

}  // namespace platform
