#include "platform/render/gl/GlTextures.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Trace.h"
#include "platform/render/PixelMath.h"

namespace platform::render::gl {

namespace {

// Every live cache, so the image release hook can tell each of them. Never destroyed: caches
// (and images) may outlive other statics at exit.
std::mutex registryMutex;
std::vector<TextureCache*>& registry() {
  static auto* caches = new std::vector<TextureCache*>;
  return *caches;
}

}  // namespace

std::array<float, 4> TextureInfo::paintMap() const {
  float sx = texWidth > 0 ? 1.0f / float(texWidth) : 0.0f;
  float sy = texHeight > 0 ? 1.0f / float(texHeight) : 0.0f;
  if (flipped) return {sx, -sy, 0.0f, float(height) * sy};
  return {sx, sy, float(x) * sx, float(y) * sy};
}

TextureCache::TextureCache(const GlApi& gl, int maxSize) : gl_(gl), maxSize_(maxSize) {
  std::lock_guard lock(registryMutex);
  registry().push_back(this);
  BitmapData::setReleaseHook(&TextureCache::onReleased);
  BitmapData::setDropHook(&TextureCache::onDropped);
}

TextureCache::~TextureCache() {
  std::lock_guard lock(registryMutex);
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  if (r.empty()) {
    BitmapData::setReleaseHook(nullptr);
    BitmapData::setDropHook(nullptr);
  }
}

void TextureCache::onReleased(uint64_t id) {
  std::lock_guard lock(registryMutex);
  for (TextureCache* c : registry()) {
    std::lock_guard pendingLock(c->pendingMutex_);
    c->pending_.push_back(id);
  }
}

void TextureCache::onDropped(uint64_t id) {
  std::lock_guard lock(registryMutex);
  for (TextureCache* c : registry()) {
    std::lock_guard pendingLock(c->pendingMutex_);
    c->pendingDropped_.push_back(id);
  }
}

void TextureCache::collect() {
  {
    std::lock_guard lock(pendingMutex_);
    collecting_.swap(pendingDropped_);
  }
  // Images whose CPU pixels went: their textures are all that is left of them.
  for (uint64_t id : collecting_) {
    if (auto it = entries_.find(id); it != entries_.end()) it->second.remakeable = false;
  }
  collecting_.clear();
  {
    std::lock_guard lock(pendingMutex_);
    collecting_.swap(pending_);
  }
  for (uint64_t id : collecting_) {
    auto it = entries_.find(id);
    if (it != entries_.end()) {
      release(it->second);
      entries_.erase(it);
    }
    tooLarge_.erase(id);
  }
  collecting_.clear();
}

void TextureCache::release(Entry& e) {
  if (e.external) return;
  if (e.page >= 0) {
    // A page none of whose images is left is freed.
    Page& p = pages_[size_t(e.page)];
    p.liveArea -= e.area;
    if (--p.live == 0) {
      linear_.erase(p.id);
      gl_.DeleteTextures(1, &p.id);
      p.id = 0;
      p.liveArea = p.placedArea = 0;
      p.packer.reset(p.width, p.height, 0, 0);
    }
    return;
  }
  linear_.erase(e.tex.id);
  gl_.DeleteTextures(1, &e.tex.id);
}

void TextureCache::releaseAll() {
  for (auto& [id, e] : entries_)
    if (!e.external && e.page < 0) gl_.DeleteTextures(1, &e.tex.id);
  entries_.clear();
  for (Page& p : pages_)
    if (p.id != 0) gl_.DeleteTextures(1, &p.id);
  pages_.clear();
  linear_.clear();
  if (copyFramebuffer_ != 0) gl_.DeleteFramebuffers(1, &copyFramebuffer_);
  copyFramebuffer_ = 0;
}

size_t TextureCache::atlasPages() const {
  return size_t(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.id != 0; }));
}

int64_t TextureCache::atlasPageTexels() const {
  int64_t texels = 0;
  for (const Page& p : pages_)
    if (p.id != 0) texels += int64_t(p.width) * p.height;
  return texels;
}

bool TextureCache::textureSize(GLuint texture, int& width, int& height) const {
  if (texture == 0) return false;
  for (const Page& p : pages_)
    if (p.id == texture) {
      width = p.width, height = p.height;
      return true;
    }
  for (const auto& [id, e] : entries_)
    if (e.tex.id == texture) {
      width = e.tex.texWidth, height = e.tex.texHeight;
      return true;
    }
  return false;
}

int64_t TextureCache::ownTextureTexels() const {
  int64_t texels = 0;
  for (const auto& [id, e] : entries_)
    if (!e.external && e.page < 0 && e.tex.id != 0) texels += int64_t(e.tex.texWidth) * e.tex.texHeight;
  return texels;
}

int64_t TextureCache::externalTextureTexels() const {
  int64_t texels = 0;
  for (const auto& [id, e] : entries_)
    if (e.external && e.tex.id != 0) texels += int64_t(e.tex.texWidth) * e.tex.texHeight;
  return texels;
}

void TextureCache::endFrame() {
  // A scene's images are uploaded in its first frames: the band would sit idle for the rest.
  if (uploadBand_.capacity() != 0) std::vector<uint32_t>().swap(uploadBand_);
  if (++frame_ % kTrimFrames == 0) trim();
}

std::vector<bool> TextureCache::pinnedPages() const {
  std::vector<bool> pinned(pages_.size(), false);
  for (const auto& [id, e] : entries_)
    if (e.page >= 0 && !e.remakeable) pinned[size_t(e.page)] = true;
  return pinned;
}

void TextureCache::trim() {
  // A page is sparse when less than a quarter of the area handed out on it is still in use:
  // the textures on it that can be made again are let go so that the whole page can go. A page
  // holding a texture that cannot be made again would stay anyway, so its others are kept.
  const std::vector<bool> pinned = pinnedPages();
  const auto sparse = [&](const Entry& e) {
    if (e.page < 0 || pinned[size_t(e.page)]) return false;
    const Page& p = pages_[size_t(e.page)];
    return p.liveArea * 4 < p.placedArea;
  };
  dropRemakeable([&](const Entry& e) { return frame_ - e.lastUsed >= kIdleFrames || sparse(e); });
}

void TextureCache::releaseRemakeable() {
  collect();
  const std::vector<bool> pinned = pinnedPages();
  // A texture of its own whose image would have to be decoded again to make it stays: letting
  // it go packs nothing, and the trim lets it go once it rests.
  dropRemakeable([&](const Entry& e) { return e.page < 0 ? !e.decodeToRemake : !pinned[size_t(e.page)]; });
}

void TextureCache::dropRemakeable(const std::function<bool(const Entry&)>& which) {
  std::vector<uint64_t> drop;
  for (const auto& [id, e] : entries_) {
    if (e.external || !e.remakeable || e.tex.id == 0) continue;
    if (which(e)) drop.push_back(id);
  }
  for (uint64_t id : drop) {
    auto it = entries_.find(id);
    release(it->second);
    entries_.erase(it);
  }
}

void TextureCache::setLinear(GLuint texture, bool linear) {
  if (linear_.contains(texture) == linear) return;
  GLint f = linear ? GL_LINEAR : GL_NEAREST;
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  if (linear)
    linear_.insert(texture);
  else
    linear_.erase(texture);
}

GLuint TextureCache::makePageTexture(int width, int height) {
  GLuint id = 0;
  id = gl_.newTexture(GL_TEXTURE3);
  // Only the places handed out are ever sampled, so the page starts undefined.
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  return id;
}

bool TextureCache::growPage(size_t index, int width, int height) {
  Page& p = pages_[index];
  if (beforePageChange_) beforePageChange_();
  const GLuint fresh = makePageTexture(width, height);
  // The old page is read through a framebuffer and copied into the new one (bound above).
  GLint previous = 0;
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  if (copyFramebuffer_ == 0) gl_.GenFramebuffers(1, &copyFramebuffer_);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.id, 0);
  const bool readable = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (readable) gl_.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, p.width, p.height);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  GLuint old = readable ? p.id : fresh;
  linear_.erase(old);
  gl_.DeleteTextures(1, &old);
  if (!readable) return false;
  p.id = fresh;
  p.width = width;
  p.height = height;
  for (auto& [id, e] : entries_) {
    if (e.page != int(index)) continue;
    e.tex.id = fresh;
    e.tex.texWidth = width;
    e.tex.texHeight = height;
  }
  return true;
}

bool TextureCache::placeInAtlas(int w, int h, bool border, Entry& e) {
  const int largest = std::min(kPageSide, maxSize_);
  if (w > kAtlasImageSide || h > kAtlasImageSide) return false;
  const int inner = border ? 1 : 0;
  const int ih = h;
  w += 2 * inner;
  h += 2 * inner;
  if (w > largest || h > largest) return false;
  int x = 0, y = 0;
  size_t page = pages_.size();
  // Room on a page as it is, else on a page made larger, else on a new page.
  for (size_t i = 0; i < pages_.size() && page == pages_.size(); ++i)
    if (pages_[i].id != 0 && pages_[i].packer.place(w, h, x, y)) page = i;
  for (size_t i = 0; i < pages_.size() && page == pages_.size(); ++i) {
    if (pages_[i].id == 0) continue;
    // Each step adds kPageGrowRows rows, up to the largest side; then the width doubles.
    const auto larger = [largest](int& width, int& height) {
      if (height < largest)
        height = std::min(largest, height + kPageGrowRows);
      else
        width *= 2;
    };
    int width = pages_[i].width, height = pages_[i].height;
    for (larger(width, height); width <= largest && height <= largest; larger(width, height)) {
      ShelfPacker grown = pages_[i].packer;
      grown.grow(width, height);
      if (!grown.place(w, h, x, y)) continue;
      if (growPage(i, width, height)) {
        pages_[i].packer = std::move(grown);
        page = i;
      }
      break;
    }
  }
  if (page == pages_.size()) {
    int side = std::min(kFirstPageSide, largest);
    while (side < std::max(w, h) && side < largest) side *= 2;
    page = addPage(side, side);
    if (!pages_[page].packer.place(w, h, x, y)) {
      gl_.DeleteTextures(1, &pages_[page].id);
      pages_[page] = Page{};
      return false;
    }
  }
  Page& p = pages_[page];
  ++p.live;
  e.area = int64_t(w) * h;
  p.liveArea += e.area;
  p.placedArea += e.area;
  e.page = int(page);
  e.tex = {p.id, p.width, p.height, ih, false, x + inner, y + inner, border};
  return true;
}

size_t TextureCache::addPage(int width, int height) {
  Page p;
  p.width = width;
  p.height = height;
  p.packer.reset(width, height, 0, 0);
  p.id = makePageTexture(width, height);
  // The slot of a freed page is taken before the list grows.
  const auto freed = std::find_if(pages_.begin(), pages_.end(), [](const Page& q) { return q.id == 0; });
  const size_t index = size_t(freed - pages_.begin());
  if (freed == pages_.end())
    pages_.push_back(std::move(p));
  else
    *freed = std::move(p);
  return index;
}

bool TextureCache::lacksBorder(const Entry& e, bool border) {
  return border && !e.tex.bordered && e.page >= 0 && !e.external;
}

bool TextureCache::serves(const Entry& e, const BitmapData& image, bool border) {
  return e.external || !image.readable() || (e.version == image.version() && !lacksBorder(e, border));
}

bool TextureCache::borderedUpFront(const BitmapData& image) {
  return image.width() + 2 <= kAtlasImageSide && image.height() + 2 <= kAtlasImageSide;
}

bool TextureCache::needsUpload(const BitmapData& image, bool border) const {
  if (!image.readable() || image.width() <= 0 || image.height() <= 0) return false;
  const auto it = entries_.find(image.id());
  return it == entries_.end() || !serves(it->second, image, border);
}

void TextureCache::uploadBeforeDrawing(std::span<const BitmapData* const> images) {
  toUpload_.clear();
  for (const BitmapData* image : images)
    if (needsUpload(*image, borderedUpFront(*image))) toUpload_.push_back(image);
  if (toUpload_.empty()) return;
  // Tallest first, then widest: each shelf is opened by its tallest image. An image the list
  // draws in several places is uploaded once.
  std::sort(toUpload_.begin(), toUpload_.end(), [](const BitmapData* a, const BitmapData* b) {
    if (a->height() != b->height()) return a->height() > b->height();
    return a->width() != b->width() ? a->width() > b->width() : a->id() < b->id();
  });
  toUpload_.erase(std::unique(toUpload_.begin(), toUpload_.end()), toUpload_.end());
  const int largest = std::min(kPageSide, maxSize_);
  if (atlasPages() == 0) {
    // The first page's size: the rows the images take when packed in this order on a page as
    // wide as the widest of them needs, a quarter more, at least a first page's side.
    const auto padded = [](const BitmapData& image, int side) { return side + (borderedUpFront(image) ? 2 : 0); };
    const auto onPage = [](const BitmapData& image) {
      return image.width() <= kAtlasImageSide && image.height() <= kAtlasImageSide;
    };
    int width = std::min(kFirstPageSide, largest);
    for (const BitmapData* image : toUpload_)
      if (onPage(*image))
        while (width < padded(*image, image->width()) && width < largest) width *= 2;
    ShelfPacker trial;
    trial.reset(width, largest, 0, 0);
    int x = 0, y = 0;
    for (const BitmapData* image : toUpload_)
      if (onPage(*image)) trial.place(padded(*image, image->width()), padded(*image, image->height()), x, y);
    const int rows = trial.rowsUsed() + trial.rowsUsed() / 4;
    const int height = std::min(largest, std::max(width, (rows + kPageGrowRows - 1) / kPageGrowRows * kPageGrowRows));
    if (trial.rowsUsed() > 0) addPage(width, height);
  }
  for (const BitmapData* image : toUpload_) get(*image, borderedUpFront(*image));
}

TextureCache::Entry* TextureCache::upload(const BitmapData& image, bool border) {
  const int w = image.width(), h = image.height();
  if (w > maxSize_ || h > maxSize_) {
    if (tooLarge_.insert(image.id()).second)
      core::trace("Image of " + std::to_string(w) + "x" + std::to_string(h) +
                  " pixels is larger than the largest texture (" + std::to_string(maxSize_) + "); not drawn");
    return nullptr;
  }
  if (!image.readable() || image.pixels() == nullptr || w <= 0 || h <= 0) return nullptr;
  Entry& e = entries_[image.id()];
  // Uploads use their own texture unit so the renderer's bindings stay as they are.
  gl_.ActiveTexture(GL_TEXTURE3);
  if (e.tex.id == 0 && placeInAtlas(w, h, border, e)) {
    gl_.BindTexture(GL_TEXTURE_2D, e.tex.id);
  } else if (e.tex.id == 0) {
    e.tex.id = gl_.newTexture(GL_TEXTURE3);
  } else {
    gl_.BindTexture(GL_TEXTURE_2D, e.tex.id);
  }
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (e.page >= 0) {
    uploadPremultiplied(image, e.tex.x, e.tex.y, e.tex.bordered);
  } else {
    if (e.tex.texWidth != w || e.tex.texHeight != h)
      gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    uploadPremultiplied(image, 0, 0);
    e.tex.texWidth = w;
    e.tex.texHeight = h;
    e.tex.height = h;
    e.tex.flipped = false;
    // A texture of its own is clamped to its edges.
    e.tex.bordered = true;
  }
  e.version = image.version();
  ++uploads_;
  // The texture now holds what the image's file can make again: the CPU copy goes until
  // something reads the image (and is made again from the file then).
  e.decodeToRemake = image.dropDecodedCopy();
  return &e;
}

void TextureCache::uploadPremultiplied(const BitmapData& image, int x, int y, bool border) {
  // The texture takes premultiplied pixels. They are made a band of rows at a time, so no
  // premultiplied copy of the whole image is kept beside its CPU pixels.
  const int w = image.width(), h = image.height();
  const int band = std::clamp(kUploadBandPixels / w, 1, h);
  uploadBand_.resize(size_t(w) * size_t(band));
  const uint32_t* source = image.pixels();
  for (int row = 0; row < h; row += band) {
    const int rows = std::min(band, h - row);
    const uint32_t* from = source + size_t(row) * size_t(w);
    const size_t count = size_t(rows) * size_t(w);
    for (size_t i = 0; i < count; ++i) uploadBand_[i] = px::premultiply(from[i]);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, w, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, uploadBand_.data());
  }
  if (!border) return;
  // The first and last rows once more below and above the image, then the first and last
  // columns (those rows' ends included) once more beside it.
  uploadBand_.resize(size_t(std::max(w, h + 2)));
  for (const int row : {0, h - 1}) {
    const uint32_t* from = source + size_t(row) * size_t(w);
    for (int i = 0; i < w; ++i) uploadBand_[size_t(i)] = px::premultiply(from[i]);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, x, row == 0 ? y - 1 : y + h, w, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      uploadBand_.data());
  }
  for (const int column : {0, w - 1}) {
    for (int i = 0; i < h + 2; ++i) {
      const int row = std::clamp(i - 1, 0, h - 1);
      uploadBand_[size_t(i)] = px::premultiply(source[size_t(row) * size_t(w) + size_t(column)]);
    }
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, column == 0 ? x - 1 : x + w, y - 1, 1, h + 2, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, uploadBand_.data());
  }
}

TextureInfo TextureCache::get(const BitmapData& image, bool border) {
  auto it = entries_.find(image.id());
  if (it != entries_.end()) {
    Entry& e = it->second;
    e.lastUsed = frame_;
    // Without CPU pixels the texture is all there is.
    if (!image.readable()) e.remakeable = false;
    const bool moveToBorder = lacksBorder(e, border);
    if (serves(e, image, border)) return e.tex;
    if (moveToBorder) {
      // The place without a border is given up (its page may go): what is queued with it is
      // sent first.
      if (beforePageChange_) beforePageChange_();
      release(e);
      e = Entry{};
    }
  } else if (!image.readable()) {
    return {};
  }
  Entry* e = upload(image, border);
  if (e) e->lastUsed = frame_;
  return e ? e->tex : TextureInfo{};
}

void TextureCache::uploadAndDrop(BitmapData& image) {
  if (!image.readable() || image.width() == 0) return;
  if (Entry* e = upload(image, false)) {
    e->remakeable = false;
    image.dropPixels();
  }
}

void TextureCache::clear(const BitmapData& image) {
  const auto it = entries_.find(image.id());
  if (it == entries_.end() || it->second.external || it->second.tex.id == 0) return;
  const Entry& e = it->second;
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return;
  const int b = e.tex.bordered ? 1 : 0;
  const std::vector<uint32_t> zeros(size_t(w + 2 * b) * size_t(h + 2 * b), 0);
  gl_.ActiveTexture(GL_TEXTURE3);
  gl_.BindTexture(GL_TEXTURE_2D, e.tex.id);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.TexSubImage2D(GL_TEXTURE_2D, 0, e.page >= 0 ? e.tex.x - b : 0, e.page >= 0 ? e.tex.y - b : 0, w + 2 * b,
                    h + 2 * b, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zeros.data());
}

void TextureCache::registerExternal(uint64_t imageId, const TextureInfo& texture) {
  Entry& e = entries_[imageId];
  if (e.tex.id) release(e);
  e.tex = texture;
  e.external = true;
  e.page = -1;
}

void TextureCache::unregister(uint64_t imageId) {
  auto it = entries_.find(imageId);
  if (it == entries_.end()) return;
  release(it->second);
  entries_.erase(it);
}

void ShelfPacker::reset(int width, int height, int reservedWidth, int reservedHeight) {
  width_ = width;
  height_ = height;
  shelves_.clear();
  top_ = 0;
  if (reservedWidth > 0 && reservedHeight > 0) {
    shelves_.push_back({0, reservedHeight, reservedWidth});
    top_ = reservedHeight;
  }
}

bool ShelfPacker::place(int w, int h, int& x, int& y) {
  if (w <= 0 || h <= 0 || w > width_ || h > height_) return false;
  // The lowest shelf that is tall enough and not much too tall, with room left.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_)
    if (s.height >= h && s.height <= h * 2 + 4 && s.x + w <= width_ && (!best || s.height < best->height)) best = &s;
  if (!best) {
    if (top_ + h > height_) return false;
    shelves_.push_back({top_, h, 0});
    top_ += h;
    best = &shelves_.back();
  }
  x = best->x;
  y = best->y;
  best->x += w;
  return true;
}

}  // namespace platform::render::gl
