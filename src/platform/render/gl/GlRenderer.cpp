#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "core/Trace.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/render/Flatten.h"
#include "platform/render/Paint.h"
#include "platform/render/PathGeometry.h"
#include "platform/render/PixelMath.h"
#include "platform/render/gl/GlShaders.h"

namespace platform::render::gl {

// What the renderer and its render targets share; targets may outlive the renderer, and then
// leave GL alone.
struct GlShared {
  GlApi gl;
  std::unique_ptr<TextureCache> cache;
  GlRenderer* renderer = nullptr;
  GLuint boundFramebuffer = 0;
};

namespace {

constexpr int kMaxQuads = 16384;  // 16-bit indices
constexpr int kRampWidth = 256, kRampRows = 256;
constexpr int kLayerGranule = 64;
constexpr int kMaskAtlasSide = 2048;
// The coverage atlas's side when a shape first needs it. When full it doubles its width, then its
// height (256 x 256, 512 x 256, 512 x 512, ...): its storage is all resident under a software
// driver, so it is only as large as the masks in use need, and a mask as large as the window
// takes a 2048 x 1024 atlas rather than a 2048 x 2048 one.
constexpr int kFirstMaskSide = 256;
constexpr double kTexelEdgeBias = 1.0 / 1024;
constexpr uint64_t kLayerIdleFrames = 600;

// Items whose colour work is done on the CPU (mode 0) combine with any filter uniforms.
const FilterList kAnyFiltersList;
const FilterList* const kAnyFilters = &kAnyFiltersList;

BlendMode normalised(BlendMode m) { return m == BlendMode::Layer || m == BlendMode::Shader ? BlendMode::Normal : m; }

// Modes fixed-function blending reproduces exactly; the rest read the destination.
bool readsDestination(BlendMode m) {
  switch (m) {
    case BlendMode::Normal:
    case BlendMode::Add:
    case BlendMode::Screen:
    case BlendMode::Erase:
    case BlendMode::Alpha:
      return false;
    default:
      return true;
  }
}

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}
uint64_t bitsOf(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

bool integral(double v) { return std::abs(v - std::round(v)) < 1e-9; }

std::array<float, 4> channels(uint32_t c) {
  return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
          float(c >> 24) / 255.0f};
}

int majorVersion(const std::string& v, bool& es, int* minor = nullptr) {
  es = v.rfind("OpenGL ES", 0) == 0;
  size_t i = v.find_first_of("0123456789");
  if (i == std::string::npos) return 0;
  char* end = nullptr;
  long major = std::strtol(v.c_str() + i, &end, 10);
  if (minor) *minor = end && *end == '.' ? std::atoi(end + 1) : 0;
  return int(major);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Render targets

GlRenderTarget::~GlRenderTarget() { release(); }

void GlRenderTarget::allocate(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  status_ = 0;
  if (!shared_->renderer || width_ == 0 || height_ == 0) return;
  const GlApi& gl = shared_->gl;
  texture_ = gl.newTexture(GL_TEXTURE3);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  gl.GenFramebuffers(1, &framebuffer_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  status_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status_ == GL_FRAMEBUFFER_COMPLETE) {
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, shared_->boundFramebuffer);
  image_ = BitmapData::create(width_, height_, true, 0);
  image_->dropPixels();
  shared_->cache->registerExternal(image_->id(), {texture_, width_, height_, height_, true});
}

void GlRenderTarget::release() {
  GlRenderer* r = shared_->renderer;
  if (r) r->forgetTarget(this);
  if (r && image_) shared_->cache->unregister(image_->id());
  if (r && framebuffer_) shared_->gl.DeleteFramebuffers(1, &framebuffer_);
  if (r && texture_) {
    shared_->cache->forgetTexture(texture_);
    shared_->gl.DeleteTextures(1, &texture_);
  }
  framebuffer_ = texture_ = 0;
  image_.reset();
}

void GlRenderTarget::resize(int width, int height) {
  release();
  allocate(width, height);
}

// ---------------------------------------------------------------------------------------------
// Set-up

std::unique_ptr<GlRenderer> GlRenderer::create(GlApi::Loader loader, std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->init(loader, error)) return nullptr;
  return r;
}

bool GlRenderer::init(GlApi::Loader loader, std::string* error) {
  shared_ = std::make_shared<GlShared>();
  std::string missing;
  if (!loader || !shared_->gl.load(loader, &missing)) {
    if (error) *error = "GL function missing: " + missing;
    return false;
  }
  const GlApi& gl = shared_->gl;
  const char* v = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  version_ = v ? v : "";
  int minor = 0;
  int major = majorVersion(version_, es_, &minor);
  if (major < 2) {
    if (error) *error = "GL 2.1 or GLES 2 needed; the context is \"" + version_ + "\"";
    return false;
  }
  fences_ = gl.hasSync() && (es_ ? major >= 3 : major > 3 || (major == 3 && minor >= 2));
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  shared_->cache = std::make_unique<TextureCache>(gl, maxTextureSize_);
  shared_->renderer = this;
  // A page moving into a larger texture: what is queued addresses the old one, and the paint
  // texture bound may be deleted.
  shared_->cache->setBeforePageChange([this] {
    flush();
    boundPaint_ = 0;
  });
  // The general and destination-reading programs are built when first drawn with: a game
  // that never needs them does not wait for them at start.
  if (!buildProgram(simple_, int(DrawProgram::Simple), error) || !buildProgram(image_, int(DrawProgram::Image), error))
    return false;

  gl.GenBuffers(1, &vbo_);
  gl.GenBuffers(1, &ibo_);
  std::vector<uint16_t> idx(size_t(kMaxQuads) * 6);
  for (int q = 0; q < kMaxQuads; ++q) {
    uint16_t b = uint16_t(q * 4);
    uint16_t* p = &idx[size_t(q) * 6];
    p[0] = b, p[1] = uint16_t(b + 1), p[2] = uint16_t(b + 2), p[3] = b, p[4] = uint16_t(b + 2), p[5] = uint16_t(b + 3);
  }
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  vertices_.reserve(size_t(4096) * 4 * kFloatsPerVertex);

  auto makeTexture = [&](GLuint& id, GLint internal, int w, int h, GLenum format, GLenum type, const void* data) {
    id = gl.newTexture(GL_TEXTURE3);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, data);
  };
  const uint32_t white = 0xFFFFFFFFu;
  makeTexture(white_, GL_RGBA8, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
  // Until a shape needs coverage the mask texture is only its opaque corner (what unmasked
  // quads sample); the atlas is made at the first masked shape, so a game drawing none never
  // pays for it.
  const uint8_t opaque[4] = {255, 255, 255, 255};
  maskWidth_ = maskHeight_ = 2;
  makeTexture(maskTexture_, GL_ALPHA, 2, 2, GL_ALPHA, GL_UNSIGNED_BYTE, opaque);
  resetMasks();
  makeTexture(rampTexture_, GL_RGBA8, kRampWidth, kRampRows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);

  base_ = {0, {0, 0, 0, 0}, nullptr, -1};
  targets_ = {base_};
  restoreState();
  return true;
}

bool GlRenderer::buildProgram(Program& p, int kind, std::string* error) {
  const GlApi& gl = shared_->gl;
  std::string log;
  p.id = buildDrawProgram(gl, DrawProgram(kind), es_, &log);
  if (!p.id) {
    if (error) *error = "drawing program: " + log;
    return false;
  }
  p.view = gl.GetUniformLocation(p.id, "uView");
  p.paint = gl.GetUniformLocation(p.id, "uPaint");
  p.mask = gl.GetUniformLocation(p.id, "uMask");
  p.paintMap = gl.GetUniformLocation(p.id, "uPaintMap");
  p.matrixCount = gl.GetUniformLocation(p.id, "uMatrixCount");
  p.matrix = gl.GetUniformLocation(p.id, "uMatrix");
  p.matrixOffset = gl.GetUniformLocation(p.id, "uMatrixOffset");
  p.output = gl.GetUniformLocation(p.id, "uOutput");
  p.dst = gl.GetUniformLocation(p.id, "uDst");
  p.dstMap = gl.GetUniformLocation(p.id, "uDstMap");
  p.blend = gl.GetUniformLocation(p.id, "uBlend");
  gl.UseProgram(p.id);
  gl.Uniform1i(p.paint, 0);
  gl.Uniform1i(p.mask, 1);
  if (p.dst >= 0) gl.Uniform1i(p.dst, 2);
  gl.Uniform1i(p.matrixCount, 0);
  gl.Uniform1i(p.output, 0);
  return true;
}

GlRenderer::~GlRenderer() {
  if (!shared_) return;
  if (imageRenderer() == this) setImageRenderer(nullptr);
  const GlApi& gl = shared_->gl;
  if (shared_->renderer) {
    for (Layer& l : layers_) {
      gl.DeleteFramebuffers(1, &l.framebuffer);
      gl.DeleteTextures(1, &l.texture);
    }
    GLuint textures[] = {white_, maskTexture_, rampTexture_, dstTexture_};
    for (GLuint t : textures)
      if (t) gl.DeleteTextures(1, &t);
    if (vbo_) gl.DeleteBuffers(1, &vbo_);
    if (ibo_) gl.DeleteBuffers(1, &ibo_);
    for (const Program* p : {&simple_, &full_, &dstProgram_, &image_, &imageBelow_, &imageAligned_})
      if (p->id) gl.DeleteProgram(p->id);
    if (shared_->cache) shared_->cache->releaseAll();
    if (frameFence_) gl.DeleteSync(frameFence_);
  }
  // Targets still alive leave GL alone from now on.
  shared_->renderer = nullptr;
}

size_t GlRenderer::cachedTextures() const { return shared_->cache->size(); }

uint64_t GlRenderer::textureUploads() const { return shared_->cache->uploads(); }

size_t GlRenderer::atlasPages() const { return shared_->cache->atlasPages(); }

int64_t GlRenderer::atlasPageTexels() const { return shared_->cache->atlasPageTexels(); }

const GlApi& GlRenderer::gl() const { return shared_->gl; }

void GlRenderer::restoreState() {
  const GlApi& gl = shared_->gl;
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  GLint maxAttribs = 0;
  gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
  for (GLint i = kAttributeCount; i < maxAttribs; ++i) gl.DisableVertexAttribArray(GLuint(i));
  imageFormat_ = true;
  useVertexFormat(false);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_STENCIL_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_DITHER);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, maskTexture_);
  gl.ActiveTexture(GL_TEXTURE2);
  gl.BindTexture(GL_TEXTURE_2D, dstTexture_);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, white_);
  boundPaint_ = white_;
  gl.UseProgram(simple_.id);
  boundProgram_ = simple_.id;
  blendState_ = -1;
  bindTarget(current());
}

void GlRenderer::useVertexFormat(bool image) {
  if (image == imageFormat_) return;
  imageFormat_ = image;
  const GlApi& gl = shared_->gl;
  auto attribute = [&](GLuint i, GLint size, int stride, size_t offset) {
    gl.EnableVertexAttribArray(i);
    gl.VertexAttribPointer(i, size, GL_FLOAT, GL_FALSE, GLsizei(stride * sizeof(float)),
                           reinterpret_cast<const void*>(offset * sizeof(float)));
  };
  if (image) {
    attribute(kPos, 2, kImageFloatsPerVertex, 0);
    attribute(kTex, 2, kImageFloatsPerVertex, 2);
    attribute(kRect, 4, kImageFloatsPerVertex, 4);
    attribute(kMul, 1, kImageFloatsPerVertex, 8);
    for (GLuint i : {kMask, kAdd, kMode}) gl.DisableVertexAttribArray(i);
    return;
  }
  static const GLint sizes[kAttributeCount] = {2, 2, 2, 4, 4, 4, 2};
  size_t offset = 0;
  for (GLuint i = 0; i < kAttributeCount; ++i) {
    attribute(i, sizes[i], kFloatsPerVertex, offset);
    offset += size_t(sizes[i]);
  }
}

// ---------------------------------------------------------------------------------------------
// Targets

void GlRenderer::bindTarget(const Target& t) {
  const GlApi& gl = shared_->gl;
  gl.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  shared_->boundFramebuffer = t.framebuffer;
  gl.Viewport(0, 0, std::max(t.area.width, 1), std::max(t.area.height, 1));
  ++viewVersion_;
  ++stats_.targetSwitches;
}

void GlRenderer::setWindowSize(int width, int height) {
  windowWidth_ = std::max(width, 0);
  windowHeight_ = std::max(height, 0);
  if (base_.target || base_.layer >= 0) return;
  flush();
  base_.area = {0, 0, windowWidth_, windowHeight_};
  targets_.front() = base_;
  if (targets_.size() == 1) bindTarget(base_);
}

std::shared_ptr<GlRenderTarget> GlRenderer::createTarget(int width, int height) {
  flush();
  std::shared_ptr<GlRenderTarget> t(new GlRenderTarget(shared_));
  t->allocate(width, height);
  if (t->status() != GL_FRAMEBUFFER_COMPLETE && width > 0 && height > 0)
    core::trace("Render target " + std::to_string(width) + "x" + std::to_string(height) +
                " is incomplete: framebuffer status " + std::to_string(t->status()));
  return t;
}

void GlRenderer::setRenderTarget(GlRenderTarget* target) {
  flush();
  if (target && (target->framebuffer_ == 0 || target->status_ != GL_FRAMEBUFFER_COMPLETE)) target = nullptr;
  base_.target = target;
  base_.layer = -1;
  base_.framebuffer = target ? target->framebuffer_ : 0;
  base_.area = target ? IntRect{0, 0, target->width_, target->height_} : IntRect{0, 0, windowWidth_, windowHeight_};
  targets_.front() = base_;
  if (targets_.size() == 1) bindTarget(base_);
}

void GlRenderer::forgetTarget(GlRenderTarget* target) {
  if (base_.target != target) return;
  setRenderTarget(nullptr);
}

int GlRenderer::acquireLayer(int width, int height) {
  int best = -1;
  for (size_t i = 0; i < layers_.size(); ++i) {
    const Layer& l = layers_[i];
    if (l.inUse || l.width < width || l.height < height) continue;
    if (best < 0 || int64_t(l.width) * l.height < int64_t(layers_[size_t(best)].width) * layers_[size_t(best)].height)
      best = int(i);
  }
  if (best < 0) {
    const GlApi& gl = shared_->gl;
    Layer l;
    l.width = std::min(maxTextureSize_, (width + kLayerGranule - 1) / kLayerGranule * kLayerGranule);
    l.height = std::min(maxTextureSize_, (height + kLayerGranule - 1) / kLayerGranule * kLayerGranule);
    l.texture = gl.newTexture(GL_TEXTURE3);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, l.width, l.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl.GenFramebuffers(1, &l.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, l.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.texture, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shared_->boundFramebuffer);
    layers_.push_back(l);
    best = int(layers_.size() - 1);
  }
  layers_[size_t(best)].inUse = true;
  layers_[size_t(best)].lastUsed = frame_;
  return best;
}

void GlRenderer::popLayersWithoutDrawing(size_t depth) {
  flush();
  depth = std::max<size_t>(depth, 1);
  if (targets_.size() <= depth) return;
  while (targets_.size() > depth) {
    if (targets_.back().layer >= 0) layers_[size_t(targets_.back().layer)].inUse = false;
    targets_.pop_back();
  }
  bindTarget(current());
}

void GlRenderer::clear(float r, float g, float b, float a) {
  flush();
  const Target& t = current();
  if (inCustom_) bindTarget(t);
  if (t.area.isEmpty()) return;
  const GlApi& gl = shared_->gl;
  gl.Disable(GL_SCISSOR_TEST);
  gl.ClearColor(r, g, b, a);
  gl.Clear(t.framebuffer == 0 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                              : GL_COLOR_BUFFER_BIT);
}

// ---------------------------------------------------------------------------------------------
// Frames

void GlRenderer::renderStage(const Stage& stage) {
  shared_->cache->collect();
  stageList_.clear();
  FlattenOptions o;
  o.clip = {0, 0, stage.stageWidth(), stage.stageHeight()};
  flatten(stage, o, stageList_);
  // A first item painting the whole target one opaque colour is the clear: the frame starts
  // with that colour instead of filling every pixel twice.
  uint32_t fill = 0;
  const std::span<const DrawItem> items(stageList_.items);
  const bool filled = !items.empty() && opaqueCover(items.front(), fill);
  if (filled) {
    clear(float((fill >> 16) & 0xFF) / 255.0f, float((fill >> 8) & 0xFF) / 255.0f, float(fill & 0xFF) / 255.0f, 1.0f);
  } else if (stage.color()) {
    uint32_t c = *stage.color();
    clear(float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f, 1.0f);
  } else {
    clear(0, 0, 0, 0);
  }
  renderItems(items.subspan(filled ? 1 : 0));
}

bool GlRenderer::opaqueCover(const DrawItem& item, uint32_t& rgb) const {
  if (item.kind != DrawItem::Kind::Shape || !item.shape || item.shape->kind != GraphicsDraw::Kind::Fill) return false;
  const FillStyle* fill = item.shape->fill.get();
  if (!fill || fill->kind != FillStyle::Kind::Solid || normalised(item.blend) != BlendMode::Normal) return false;
  const IntRect& area = current().area;
  IntRect cover;
  if (area.isEmpty() || !alignedRect(item.shape->path, item.matrix, cover) || cover.intersection(area) != area ||
      item.clip.intersection(area) != area)
    return false;
  // The colour as drawShape works it out: opaque after the colour work, or not the clear.
  const uint32_t a = uint32_t(std::clamp(fill->alpha, 0.0, 1.0) * 255 + 0.5);
  const uint32_t c = px::premultiply(ColorOp(item.color, item.filters).applyStraight(a << 24 | fill->color));
  if (c >> 24 != 0xFF) return false;
  rgb = c & 0xFFFFFF;
  return true;
}

void GlRenderer::render(const DrawList& list) { renderItems(list.items); }

void GlRenderer::renderItems(std::span<const DrawItem> items) {
  if (inCustom_) restoreState();
  // Groups this list opens and leaves open are dropped; those around it (a custom node drawing
  // through the renderer inside a group) stay.
  const size_t depth = targets_.size();
  for (const DrawItem& item : items) {
    switch (item.kind) {
      case DrawItem::Kind::Image:
        drawImage(item);
        break;
      case DrawItem::Kind::Shape:
        drawShape(item);
        break;
      case DrawItem::Kind::BeginGroup:
        beginGroup(item);
        break;
      case DrawItem::Kind::EndGroup:
        endGroup(item);
        break;
      case DrawItem::Kind::Custom:
        drawCustom(item);
        break;
    }
  }
  // A group left open draws nothing, as in the software renderer.
  popLayersWithoutDrawing(depth);
}

void GlRenderer::endFrame() {
  popLayersWithoutDrawing(1);
  setRenderTarget(nullptr);
  ++frame_;
  shared_->cache->collect();
  shared_->cache->endFrame();
  // Layers idle for a while are freed (none is in use between frames).
  freeLayersIdleFor(kLayerIdleFrames);
}

void GlRenderer::freeLayersIdleFor(uint64_t frames) {
  const GlApi& gl = shared_->gl;
  for (size_t i = layers_.size(); i-- > 0;) {
    Layer& l = layers_[i];
    if (l.inUse || frame_ - l.lastUsed < frames) continue;
    gl.DeleteFramebuffers(1, &l.framebuffer);
    shared_->cache->forgetTexture(l.texture);
    gl.DeleteTextures(1, &l.texture);
    layers_.erase(layers_.begin() + std::ptrdiff_t(i));
  }
}

void GlRenderer::releaseSceneStorage() {
  // Queued quads address the masks, layers and pages about to go.
  flush();
  if (maskWidth_ > 2 || maskHeight_ > 2)
    resizeMaskAtlas(2, 2);
  else
    resetMasks();
  std::vector<uint8_t>().swap(coverage_);
  freeLayersIdleFor(0);
  shared_->cache->releaseRemakeable();
}

void GlRenderer::frameShown() {
  const GlApi& gl = shared_->gl;
  if (!fences_) {
    gl.Finish();
    return;
  }
  if (frameFence_) {
    // The first wait also sends what is queued, so the fence cannot wait on itself.
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    while (gl.ClientWaitSync(frameFence_, flags, 100'000'000) == GL_TIMEOUT_EXPIRED) flags = 0;
    gl.DeleteSync(frameFence_);
  }
  frameFence_ = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlRenderer::readPixels(const IntRect& r, uint32_t* out) {
  flush();
  const Target& t = current();
  if (inCustom_) bindTarget(t);
  IntRect a = r.intersection(t.area);
  if (a.isEmpty()) return;
  const GlApi& gl = shared_->gl;
  pixels_.resize(size_t(a.width) * size_t(a.height));
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ReadPixels(a.x - t.area.x, t.area.height - (a.bottom() - t.area.y), a.width, a.height, GL_BGRA,
                GL_UNSIGNED_INT_8_8_8_8_REV, pixels_.data());
  // GL rows run bottom up; the caller's rows of r top down.
  for (int y = 0; y < a.height; ++y) {
    const uint32_t* src = pixels_.data() + size_t(a.height - 1 - y) * size_t(a.width);
    uint32_t* dst = out + size_t(a.y - r.y + y) * size_t(r.width) + size_t(a.x - r.x);
    std::copy(src, src + a.width, dst);
  }
}

std::shared_ptr<BitmapData> GlRenderer::screenshot() {
  const IntRect& a = current().area;
  Surface s(a.width, a.height);
  readPixels(a, s.pixels.data());
  return s.toBitmapData();
}

void GlRenderer::uploadAndDropPixels(BitmapData& image) { shared_->cache->uploadAndDrop(image); }

bool GlRenderer::uploadTexture(const BitmapData& image) { return shared_->cache->get(image).id != 0; }

void GlRenderer::clearTexture(const BitmapData& image) { shared_->cache->clear(image); }

bool GlRenderer::renderInto(Surface& target, const DrawList& list) {
  const int w = target.width, h = target.height;
  if (targets_.size() > 1 || w <= 0 || h <= 0 || w > maxTextureSize_ || h > maxTextureSize_) return false;
  if (inCustom_) restoreState();
  flush();
  const GlApi& gl = shared_->gl;
  int li = acquireLayer(w, h);
  const Layer& layer = layers_[size_t(li)];
  // The target's rows go in bottom up, as everything drawn here is stored.
  pixels_.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    std::copy(target.row(h - 1 - y), target.row(h - 1 - y) + w, pixels_.data() + size_t(y) * w);
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BindTexture(GL_TEXTURE_2D, layer.texture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels_.data());
  Target saved = base_;
  base_ = {layer.framebuffer, {0, 0, w, h}, nullptr, li};
  targets_.front() = base_;
  bindTarget(base_);
  render(list);
  readPixels({0, 0, w, h}, target.pixels.data());
  base_ = saved;
  targets_.front() = base_;
  bindTarget(base_);
  layers_[size_t(li)].inUse = false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Items

GlRenderer::VertexColor GlRenderer::colorFor(const ColorTransform& ct, const FilterList* filters) const {
  VertexColor c;
  c.filters = kAnyFilters;
  bool anyFilter = hasColorMatrix(filters);
  if (anyFilter || !ct.isAlphaOnly()) {
    c.mode = 1;
    c.mul = {float(ct.redMultiplier), float(ct.greenMultiplier), float(ct.blueMultiplier), float(ct.alphaMultiplier)};
    c.add = {float(ct.redOffset / 255), float(ct.greenOffset / 255), float(ct.blueOffset / 255),
             float(ct.alphaOffset / 255)};
    c.filters = anyFilter ? filters : nullptr;
  } else if (ct.alphaMultiplier < 1) {
    // The software renderer scales by the alpha rounded to 1/255.
    float k = float(std::lround(std::max(0.0, ct.alphaMultiplier) * 255)) / 255.0f;
    c.mul = {k, k, k, k};
  }
  return c;
}

namespace {

// A point of an image quad: device position and source texel position.
struct ImagePoint {
  double x, y, u, v;
};

// Cuts a convex polygon down to the part inside r (Sutherland-Hodgman); the texel positions
// follow linearly. A quad gives at most 8 points.
int clipPolygon(ImagePoint* pts, int n, const IntRect& r) {
  ImagePoint tmp[12];
  auto edge = [&](auto inside, auto cross) {
    int m = 0;
    for (int i = 0; i < n && m < 10; ++i) {
      const ImagePoint& a = pts[i];
      const ImagePoint& b = pts[(i + 1) % n];
      bool ia = inside(a), ib = inside(b);
      if (ia) tmp[m++] = a;
      if (ia != ib) {
        double t = cross(a, b);
        tmp[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
      }
    }
    std::copy(tmp, tmp + m, pts);
    n = m;
  };
  const double l = r.x, t = r.y, rr = r.right(), b = r.bottom();
  edge([&](const ImagePoint& p) { return p.x >= l; }, [&](const ImagePoint& p, const ImagePoint& q) { return (l - p.x) / (q.x - p.x); });
  edge([&](const ImagePoint& p) { return p.x <= rr; }, [&](const ImagePoint& p, const ImagePoint& q) { return (rr - p.x) / (q.x - p.x); });
  edge([&](const ImagePoint& p) { return p.y >= t; }, [&](const ImagePoint& p, const ImagePoint& q) { return (t - p.y) / (q.y - p.y); });
  edge([&](const ImagePoint& p) { return p.y <= b; }, [&](const ImagePoint& p, const ImagePoint& q) { return (b - p.y) / (q.y - p.y); });
  return n >= 3 ? n : 0;
}

// True when every pixel centre maps onto a texel centre: a whole-pixel move, flip or quarter
// turn. Smoothing then samples exactly one texel, as without it.
bool texelAligned(const Matrix& m) {
  auto unit = [](double v) { return v == 1.0 || v == -1.0; };
  bool straight = (unit(m.a) && unit(m.d) && m.b == 0 && m.c == 0) || (unit(m.b) && unit(m.c) && m.a == 0 && m.d == 0);
  return straight && integral(m.tx) && integral(m.ty);
}

// Blend modes the image program draws (fixed-function blending of its output).
bool imageProgramBlend(BlendMode m) {
  return m == BlendMode::Normal || m == BlendMode::Add || m == BlendMode::Screen || m == BlendMode::Erase;
}

}  // namespace

void GlRenderer::drawImage(const DrawItem& item) {
  const Target& t = current();
  IntRect area = item.bounds.intersection(t.area);
  if (area.isEmpty() || !item.image) return;
  Matrix inv = item.matrix;
  if (!inv.invert()) return;
  TextureInfo tex = shared_->cache->get(*item.image);
  if (!tex.id) return;
  const double W = item.source.width, H = item.source.height;
  Batch want;
  want.texture = tex.id;
  want.paintMap = tex.paintMap();
  want.blend = normalised(item.blend);
  want.readsDestination = readsDestination(want.blend);
  VertexColor col = colorFor(item.color, item.filters);
  want.filters = col.filters;
  const bool smooth = item.smooth && !texelAligned(item.matrix);
  const bool imageProgram = col.mode == 0 && imageProgramBlend(want.blend);

  // The software renderer draws the pixels whose centres map into [0, W) x [0, H) of the
  // source. GL breaks ties on edges its own way (and differently per framebuffer), so the quad
  // is moved back by a hair along both source axes, its texture coordinates with it: a centre
  // on the first row or column is then inside, one on the far edge outside, as on the CPU.
  const double scale = std::max(std::hypot(item.matrix.a, item.matrix.b), std::hypot(item.matrix.c, item.matrix.d));
  const double hair = (1.0 / 128) / std::max(scale, 1e-9);
  ImagePoint pts[12];
  const double lx[4] = {-hair, W - hair, W - hair, -hair}, ly[4] = {-hair, -hair, H - hair, H - hair};
  for (int i = 0; i < 4; ++i) {
    Point p = item.matrix.transformPoint({lx[i], ly[i]});
    pts[i] = {p.x, p.y, item.source.x + lx[i], item.source.y + ly[i]};
  }
  // What reaches past the clip (a scroll rectangle, the stage's edge) is cut off the quad
  // itself, so images of every clip share one draw call.
  int n = 4;
  IntRect clip = item.clip.intersection(t.area);
  Rectangle ext = item.matrix.transformRect({0, 0, W, H});
  if (ext.x < clip.x || ext.y < clip.y || ext.right() > clip.right() || ext.bottom() > clip.bottom())
    n = clipPolygon(pts, 4, clip);
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return;
  if (n == 0) return;
  const int quads = (n - 1) / 2;
  // Points of quad q: 0, 2q + 1, 2q + 2, 2q + 3 (the last repeated where the polygon ends).
  auto pointOf = [&](int q, int k) { return k == 0 ? 0 : std::min(2 * q + k, n - 1); };

  if (imageProgram) {
    want.program = ProgramKind::Image;
    want.linear = smooth;
    const auto& pm = want.paintMap;
    // A whole-pixel move, flip or quarter turn puts every pixel centre on a texel centre of the
    // source (the hair moves the quad and its texture coordinates together): no clamp acts.
    // Otherwise, unsmoothed, a pixel centre inside the quad lies within the source or a hair
    // before its first row or column, never past its last: only the clamp below the first
    // texel centres acts, where texture coordinates grow with the source's and the hair stays
    // well above the interpolation's float error (up to a scale of 4, a 500th of a texel).
    if (!smooth && texelAligned(item.matrix))
      want.clamp = ImageClamp::None;
    else if (!smooth && pm[0] > 0 && pm[1] > 0 && scale <= 4)
      want.clamp = ImageClamp::Below;
    else
      want.clamp = ImageClamp::Both;
    openBatch(want, area, quads);
    // Sampling stays on the centres of the source's edge texels.
    float x0 = float((item.source.x + 0.5) * pm[0] + pm[2]), x1 = float((item.source.right() - 0.5) * pm[0] + pm[2]);
    float y0 = float((item.source.y + 0.5) * pm[1] + pm[3]), y1 = float((item.source.bottom() - 0.5) * pm[1] + pm[3]);
    const float r[4] = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    for (int q = 0; q < quads; ++q) {
      for (int k = 0; k < 4; ++k) {
        const ImagePoint& p = pts[pointOf(q, k)];
        pushImageVertex(p.x, p.y, p.u * pm[0] + pm[2], p.v * pm[1] + pm[3], r, col.mul[3]);
      }
      ++quads_;
    }
    return;
  }

  const float kind = float(smooth ? kBilinear : kNearest);
  want.program = col.mode != 0 || smooth ? ProgramKind::Full : ProgramKind::Simple;
  openBatch(want, area, quads);
  const float maskU = 1.0f / float(maskWidth_), maskV = 1.0f / float(maskHeight_);
  const float rect[4] = {float(item.source.x), float(item.source.y), float(item.source.right()),
                         float(item.source.bottom())};
  for (int q = 0; q < quads; ++q) {
    for (int k = 0; k < 4; ++k) {
      const ImagePoint& p = pts[pointOf(q, k)];
      pushVertex({p.x, p.y, p.u, p.v, maskU, maskV}, rect, kind, col);
    }
    ++quads_;
  }
  if (want.readsDestination) flush();
}

void GlRenderer::drawShape(const DrawItem& item) {
  const Target& t = current();
  IntRect area = item.bounds.intersection(t.area);
  if (area.isEmpty() || !item.shape) return;
  const GraphicsDraw& d = *item.shape;
  const FillStyle* fill = d.kind == GraphicsDraw::Kind::Fill ? d.fill.get() : nullptr;
  int64_t ox = 0, oy = 0;
  IntRect cover;
  if (fill && wholePixelRepeat(*fill, item.matrix, ox, oy) && alignedRect(d.path, item.matrix, cover) &&
      drawRepeatedImage(item, *fill, cover.intersection(area), ox, oy))
    return;
  // An image fill of a rectangle at any scale: the pixels it covers fully go out as image
  // quads, only its edge pixels (part-covered where its sides fall between pixels) through the
  // general path.
  IntRect inner;
  if (fill && drawScaledImageFill(item, *fill, area, inner)) {
    for (const IntRect& strip : framing(area, inner))
      if (!strip.isEmpty()) drawShapeIn(item, strip);
    return;
  }
  drawShapeIn(item, area);
}

void GlRenderer::drawShapeIn(const DrawItem& item, const IntRect& area) {
  const GraphicsDraw& d = *item.shape;
  const FillStyle* fill = d.kind == GraphicsDraw::Kind::Fill ? d.fill.get() : nullptr;
  ColorOp op(item.color, item.filters);

  Batch want;
  want.blend = normalised(item.blend);
  want.readsDestination = readsDestination(want.blend);
  VertexColor col;
  col.filters = kAnyFilters;
  float kind = kSolid;
  float rect[4] = {0, 0, 0, 0};
  Matrix inv;
  bool paintSpace = false;
  auto solid = [&](uint32_t rgb, double alpha) {
    uint32_t a = uint32_t(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5);
    col.mul = channels(px::premultiply(op.applyStraight(a << 24 | rgb)));
  };
  if (!fill) {
    solid(d.line.color, d.line.alpha);
  } else if (fill->kind == FillStyle::Kind::Solid) {
    solid(fill->color, fill->alpha);
  } else {
    inv = fill->matrix.then(item.matrix);
    if (!inv.invert()) return;
    paintSpace = true;
    if (fill->kind == FillStyle::Kind::Gradient) {
      if (fill->colors.empty()) return;
      int row = rampRow(gradientRamp(*fill, op));
      want.texture = rampTexture_;
      want.paintMap = {1.0f / kRampWidth, 1.0f / kRampRows, 0, 0};
      kind = fill->gradientType == GradientType::Linear ? kLinearGradient : kRadialGradient;
      rect[0] = float(row);
      rect[1] = float(int(fill->spread));
    } else {
      const BitmapData* img = fill->bitmap.get();
      if (!img || img->width() == 0) return;
      TextureInfo tex = shared_->cache->get(*img);
      if (!tex.id) return;
      want.texture = tex.id;
      want.paintMap = tex.paintMap();
      kind = float(fill->repeat ? (fill->smooth ? kBilinearRepeat : kNearestRepeat)
                                : (fill->smooth ? kBilinear : kNearest));
      rect[2] = float(img->width());
      rect[3] = float(img->height());
      col = colorFor(item.color, item.filters);
    }
  }
  want.filters = col.filters;

  auto emit = [&](const IntRect& r, int mx, int my, bool masked) {
    const float su = 1.0f / float(maskWidth_), sv = 1.0f / float(maskHeight_);
    std::array<Corner, 4> c;
    const int xs[4] = {r.x, r.right(), r.right(), r.x}, ys[4] = {r.y, r.y, r.bottom(), r.bottom()};
    for (int i = 0; i < 4; ++i) {
      Corner& k = c[size_t(i)];
      k.x = xs[i];
      k.y = ys[i];
      Point g = paintSpace ? inv.transformPoint({double(xs[i]), double(ys[i])}) : Point{0, 0};
      k.u = g.x;
      k.v = g.y;
      k.mu = masked ? float(mx + (xs[i] - r.x)) * su : su;
      k.mv = masked ? float(my + (ys[i] - r.y)) * sv : sv;
    }
    quad(want, c, rect, kind, col, r);
  };

  IntRect full;
  if (fill && alignedRect(d.path, item.matrix, full)) {
    IntRect r = full.intersection(area);
    if (!r.isEmpty()) emit(r, 0, 0, false);
    return;
  }
  // Coverage in tiles the atlas can hold (one tile for all but huge shapes).
  auto throughCoverage = [&](const IntRect& part, int tile) {
    for (int ty = part.y; ty < part.bottom(); ty += tile)
      for (int tx = part.x; tx < part.right(); tx += tile) {
        IntRect r{tx, ty, std::min(tile, part.right() - tx), std::min(tile, part.bottom() - ty)};
        int mx, my;
        if (coverageFor(item, r, mx, my)) emit(r, mx, my, true);
      }
  };
  // A rectangle whose sides fall between pixels covers the pixels wholly inside it fully: only
  // the part-covered rows and columns along its sides need coverage, in pieces the first atlas
  // holds. (A window-sized cover a fraction of a pixel off would otherwise take a window-sized
  // mask, and a long thin side a long atlas.)
  Rectangle box;
  if (fill && axisRect(d.path, item.matrix, box)) {
    const int piece = std::min(kFirstMaskSide, maxTextureSize_) - 2;
    const IntRect inner = wholePixelsInside(box).intersection(area);
    if (inner.isEmpty()) {
      throughCoverage(area, piece);  // a side of its own (one left by an image fill's inner quads)
      return;
    }
    emit(inner, 0, 0, false);
    for (const IntRect& strip : framing(area, inner))
      if (!strip.isEmpty()) throughCoverage(strip, piece);
    return;
  }
  throughCoverage(area, std::min(kMaskAtlasSide, maxTextureSize_) - 2);
}

bool GlRenderer::drawRepeatedImage(const DrawItem& item, const FillStyle& fill, const IntRect& r, int64_t ox,
                                   int64_t oy) {
  const BitmapData* img = fill.bitmap.get();
  VertexColor col = colorFor(item.color, item.filters);
  Batch want;
  want.blend = normalised(item.blend);
  if (!img || img->width() == 0 || col.mode != 0 || !imageProgramBlend(want.blend)) return false;
  if (r.isEmpty()) return true;
  // A tiny image repeated many times is cheaper as one quad of the general program.
  const int64_t pieces = (int64_t(r.width) / img->width() + 2) * (int64_t(r.height) / img->height() + 2);
  if (pieces > 4096) return false;
  TextureInfo tex = shared_->cache->get(*img);
  if (!tex.id) return true;
  want.texture = tex.id;
  want.paintMap = tex.paintMap();
  want.filters = col.filters;
  want.program = ProgramKind::Image;
  want.clamp = ImageClamp::None;
  const auto& pm = want.paintMap;
  // One quad per unbroken piece of the image, its pixel centres on texel centres.
  forEachRepeat(r, ox, oy, img->width(), img->height(), [&](const IntRect& piece, int u, int v) {
    openBatch(want, piece, 1);
    float x0 = float((u + 0.5) * pm[0] + pm[2]), x1 = float((u + piece.width - 0.5) * pm[0] + pm[2]);
    float y0 = float((v + 0.5) * pm[1] + pm[3]), y1 = float((v + piece.height - 0.5) * pm[1] + pm[3]);
    const float clamp[4] = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const int xs[4] = {0, piece.width, piece.width, 0}, ys[4] = {0, 0, piece.height, piece.height};
    for (int k = 0; k < 4; ++k)
      pushImageVertex(piece.x + xs[k], piece.y + ys[k], (u + xs[k]) * pm[0] + pm[2], (v + ys[k]) * pm[1] + pm[3],
                      clamp, col.mul[3]);
    ++quads_;
  });
  return true;
}

bool GlRenderer::drawScaledImageFill(const DrawItem& item, const FillStyle& fill, const IntRect& area,
                                     IntRect& inner) {
  const BitmapData* img = fill.bitmap.get();
  if (fill.kind != FillStyle::Kind::Bitmap || !img || img->width() == 0 || img->height() == 0) return false;
  const Matrix t = fill.matrix.then(item.matrix);
  if (!t.isAxisAligned() || t.a == 0 || t.d == 0 || !std::isfinite(t.a) || !std::isfinite(t.d) ||
      !std::isfinite(t.tx) || !std::isfinite(t.ty))
    return false;
  // Smoothing between texels is the general program's, except where every pixel centre falls
  // on a texel centre.
  if (fill.smooth && !texelAligned(t)) return false;
  VertexColor col = colorFor(item.color, item.filters);
  Batch want;
  want.blend = normalised(item.blend);
  if (col.mode != 0 || !imageProgramBlend(want.blend)) return false;
  Rectangle rect;
  if (!axisRect(item.shape->path, item.matrix, rect)) return false;
  // The pixels wholly inside the rectangle; those are all the image program draws.
  inner = wholePixelsInside(rect).intersection(area);
  if (inner.isEmpty()) return false;

  // The inner rectangle in fill space, and the repeats it takes.
  const double W = img->width(), H = img->height();
  Matrix inv = t;
  if (!inv.invert()) return false;
  const Point p0 = inv.transformPoint({double(inner.x), double(inner.y)});
  const Point p1 = inv.transformPoint({double(inner.right()), double(inner.bottom())});
  const double u0 = std::min(p0.x, p1.x), u1 = std::max(p0.x, p1.x);
  const double v0 = std::min(p0.y, p1.y), v1 = std::max(p0.y, p1.y);
  // Seams between repeats move back by a hair, as image quads' edges do, so a pixel centre
  // falling on one takes the next repeat's first texel, as on the CPU.
  const double hu = (1.0 / 128) / std::abs(t.a), hv = (1.0 / 128) / std::abs(t.d);
  double i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  if (fill.repeat) {
    i0 = std::floor((u0 + hu) / W), i1 = std::floor((u1 + hu) / W);
    j0 = std::floor((v0 + hv) / H), j1 = std::floor((v1 + hv) / H);
    if (!(std::abs(i0) < 1e9 && std::abs(i1) < 1e9 && std::abs(j0) < 1e9 && std::abs(j1) < 1e9)) return false;
    // A small image repeated many times is cheaper as quads of the general program.
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > 4096) return false;
  }
  TextureInfo tex = shared_->cache->get(*img);
  if (!tex.id) return false;
  want.texture = tex.id;
  want.paintMap = tex.paintMap();
  want.filters = col.filters;
  want.program = ProgramKind::Image;
  want.linear = false;
  const auto& pm = want.paintMap;
  // Beyond a single (unrepeated) image its edge texels go on, as the clamp to texel centres
  // gives.
  float cx0 = float(0.5 * pm[0] + pm[2]), cx1 = float((W - 0.5) * pm[0] + pm[2]);
  float cy0 = float(0.5 * pm[1] + pm[3]), cy1 = float((H - 0.5) * pm[1] + pm[3]);
  const float clamp[4] = {std::min(cx0, cx1), std::min(cy0, cy1), std::max(cx0, cx1), std::max(cy0, cy1)};
  for (double j = j0; j <= j1; ++j) {
    const double pv0 = fill.repeat ? std::max(v0, j * H - hv) : v0, pv1 = fill.repeat ? std::min(v1, (j + 1) * H - hv) : v1;
    if (!(pv1 > pv0)) continue;
    for (double i = i0; i <= i1; ++i) {
      const double pu0 = fill.repeat ? std::max(u0, i * W - hu) : u0, pu1 = fill.repeat ? std::min(u1, (i + 1) * W - hu) : u1;
      if (!(pu1 > pu0)) continue;
      openBatch(want, inner, 1);
      const double us[4] = {pu0, pu1, pu1, pu0}, vs[4] = {pv0, pv0, pv1, pv1};
      for (int k = 0; k < 4; ++k) {
        // Ends of the piece at the inner rectangle's sides take those sides exactly.
        Point q = t.transformPoint({us[k], vs[k]});
        if (us[k] == u0 || us[k] == u1) q.x = (t.a > 0) == (us[k] == u0) ? inner.x : inner.right();
        if (vs[k] == v0 || vs[k] == v1) q.y = (t.d > 0) == (vs[k] == v0) ? inner.y : inner.bottom();
        // A pixel centre landing exactly on a texel edge (frequent at scales like 71/60) takes
        // the texel after it, as the software renderer's rounding gives; a thousandth of a
        // texel is well above the interpolation's float error.
        const double lu = us[k] - i * W + kTexelEdgeBias, lv = vs[k] - j * H + kTexelEdgeBias;
        pushImageVertex(q.x, q.y, lu * pm[0] + pm[2], lv * pm[1] + pm[3], clamp, col.mul[3]);
      }
      ++quads_;
    }
  }
  return true;
}

bool GlRenderer::coverageFor(const DrawItem& item, const IntRect& area, int& mx, int& my) {
  const GraphicsDraw& d = *item.shape;
  uint64_t key = mix(0, uint64_t(d.kind));
  for (auto v : d.path.verbs) key = mix(key, uint64_t(v));
  for (const Point& p : d.path.points) key = mix(mix(key, bitsOf(p.x)), bitsOf(p.y));
  if (d.kind == GraphicsDraw::Kind::Stroke)
    key = mix(mix(mix(key, bitsOf(d.line.thickness)), uint64_t(d.line.caps)), uint64_t(d.line.joints));
  const Matrix& m = item.matrix;
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) key = mix(key, bitsOf(v));
  key = mix(mix(mix(mix(key, uint64_t(uint32_t(area.x))), uint64_t(uint32_t(area.y))), uint64_t(area.width)),
            uint64_t(area.height));
  if (auto it = masks_.find(key); it != masks_.end() && it->second.area == area) {
    mx = it->second.x;
    my = it->second.y;
    return true;
  }

  // Exactly the software renderer's coverage.
  std::vector<Polyline> lines = flattenPath(d.path, m);
  raster_.reset(area);
  FillRule rule = FillRule::EvenOdd;
  if (d.kind == GraphicsDraw::Kind::Fill) {
    for (const Polyline& l : lines) raster_.addContour(l.points);
  } else {
    double w = std::max(d.line.thickness * std::sqrt(std::abs(m.determinant())), 1.0);
    for (const auto& poly : strokePolygons(lines, w, d.line.caps, d.line.joints)) raster_.addContour(poly);
    rule = FillRule::NonZero;
  }
  if (raster_.empty()) return false;
  coverage_.assign(size_t(area.width) * size_t(area.height), 0);
  raster_.sweep(rule, [&](int y, int x0, std::span<const uint8_t> cov) {
    std::copy(cov.begin(), cov.end(),
              coverage_.begin() + std::ptrdiff_t(size_t(y - area.y) * area.width + (x0 - area.x)));
  });
  const int largest = std::min(kMaskAtlasSide, maxTextureSize_);
  if (maskWidth_ < kFirstMaskSide && maskWidth_ < largest) {
    const int first = std::min(kFirstMaskSide, largest);
    resizeMaskAtlas(first, first);
  }
  while (!maskPacker_.place(area.width, area.height, mx, my)) {
    // A full atlas starts again empty when it holds masks of earlier frames; it doubles, up to
    // its largest side, only when the masks of one frame need more room.
    const bool atLargest = maskWidth_ >= largest && maskHeight_ >= largest;
    if (masksSince_ != frame_ || (atLargest && !masks_.empty())) {
      flush();
      resetMasks();
    } else if (!atLargest) {
      // The side a mask does not fit across grows first, so a long thin mask does not make the
      // atlas large both ways; otherwise the sides take turns. (Shelves start below the opaque
      // corner's two rows, so a mask fits down the atlas only two short of its height.)
      const bool tooWide = area.width > maskWidth_ && maskWidth_ < largest;
      const bool tooTall = area.height + 2 > maskHeight_ && maskHeight_ < largest;
      const bool taller = tooTall || (!tooWide && (maskWidth_ > maskHeight_ || maskWidth_ >= largest));
      if (taller)
        resizeMaskAtlas(maskWidth_, std::min(maskHeight_ * 2, largest));
      else
        resizeMaskAtlas(std::min(maskWidth_ * 2, largest), maskHeight_);
    } else {
      return false;
    }
  }
  const GlApi& gl = shared_->gl;
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BindTexture(GL_TEXTURE_2D, maskTexture_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, mx, my, area.width, area.height, GL_ALPHA, GL_UNSIGNED_BYTE, coverage_.data());
  masks_[key] = {mx, my, area};
  ++stats_.maskRasterizations;
  return true;
}

void GlRenderer::resizeMaskAtlas(int width, int height) {
  // Quads queued so far address the smaller texture; the masks are made again as needed.
  flush();
  maskWidth_ = width;
  maskHeight_ = height;
  const GlApi& gl = shared_->gl;
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BindTexture(GL_TEXTURE_2D, maskTexture_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Only the opaque corner and the places handed out are ever sampled.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, maskWidth_, maskHeight_, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
  const uint8_t opaque[4] = {255, 255, 255, 255};
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_ALPHA, GL_UNSIGNED_BYTE, opaque);
  resetMasks();
}

void GlRenderer::resetMasks() {
  masks_.clear();
  masksSince_ = frame_;
  maskPacker_.reset(maskWidth_, maskHeight_, 2, 2);
}

int GlRenderer::rampRow(const std::array<uint32_t, 256>& ramp) {
  uint64_t key = 0;
  for (uint32_t c : ramp) key = mix(key, c);
  if (auto it = ramps_.find(key); it != ramps_.end()) return it->second;
  if (rampRows_ >= kRampRows) {
    flush();
    ramps_.clear();
    rampRows_ = 0;
  }
  int row = rampRows_++;
  const GlApi& gl = shared_->gl;
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BindTexture(GL_TEXTURE_2D, rampTexture_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, row, kRampWidth, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, ramp.data());
  ramps_[key] = row;
  return row;
}

void GlRenderer::beginGroup(const DrawItem& item) {
  flush();
  Target t;
  t.area = item.bounds.intersection(current().area);
  t.framebuffer = current().framebuffer;
  if (!t.area.isEmpty()) {
    t.layer = acquireLayer(t.area.width, t.area.height);
    t.framebuffer = layers_[size_t(t.layer)].framebuffer;
  }
  targets_.push_back(t);
  if (t.layer < 0) return;
  bindTarget(t);
  clear(0, 0, 0, 0);
}

void GlRenderer::endGroup(const DrawItem& item) {
  flush();
  if (targets_.size() <= 1) return;
  Target layer = targets_.back();
  targets_.pop_back();
  bindTarget(current());
  if (layer.layer < 0) return;
  const Layer& l = layers_[size_t(layer.layer)];
  IntRect area = layer.area.intersection(current().area).intersection(item.clip);
  if (!area.isEmpty()) {
    TextureInfo tex{l.texture, l.width, l.height, layer.area.height, true};
    Batch want;
    want.texture = tex.id;
    want.paintMap = tex.paintMap();
    want.blend = normalised(item.blend);
    want.readsDestination = readsDestination(want.blend);
    VertexColor col = colorFor(item.color, item.filters);
    want.filters = col.filters;
    const float su = 1.0f / float(maskWidth_), sv = 1.0f / float(maskHeight_);
    std::array<Corner, 4> c;
    const int xs[4] = {area.x, area.right(), area.right(), area.x};
    const int ys[4] = {area.y, area.y, area.bottom(), area.bottom()};
    for (int i = 0; i < 4; ++i)
      c[size_t(i)] = {double(xs[i]), double(ys[i]), double(xs[i] - layer.area.x), double(ys[i] - layer.area.y), su, sv};
    const float rect[4] = {0, 0, float(layer.area.width), float(layer.area.height)};
    quad(want, c, rect, kNearest, col, area);
    flush();
  }
  layers_[size_t(layer.layer)].inUse = false;
}

void GlRenderer::drawCustom(const DrawItem& item) {
  auto* node = dynamic_cast<GlDrawable*>(const_cast<DisplayObject*>(item.node));
  if (!node) return;
  flush();
  // The node draws with whatever GL it likes; its own per-draw state (a pass's time) changes,
  // which is why the tree's const node is drawn as mutable here. While it runs, GL state is
  // unknown: the renderer's own calls put theirs back first.
  inCustom_ = true;
  node->drawGL(*this, item);
  inCustom_ = false;
  restoreState();
}

// ---------------------------------------------------------------------------------------------
// Batching

bool GlRenderer::compatible(const Batch& want, int quads) const {
  if (!batchOpen_) return true;
  if (quads_ + quads > kMaxQuads || want.readsDestination || batch_.readsDestination) return false;
  if (want.program != batch_.program || want.blend != batch_.blend) return false;
  if (want.texture && batch_.texture && want.texture != batch_.texture) return false;
  // Quads with and without the clamp share a batch: the clamp is harmless where it never acts.
  if (want.program == ProgramKind::Image) return want.linear == batch_.linear;
  if (want.texture && batch_.texture && want.paintMap != batch_.paintMap) return false;
  if (want.filters != kAnyFilters && batch_.filters != kAnyFilters && want.filters != batch_.filters) return false;
  return true;
}

void GlRenderer::openBatch(const Batch& want, const IntRect& dstArea, int quads) {
  if (!compatible(want, quads)) flush();
  if (want.readsDestination) copyDestination(dstArea);
  if (!batchOpen_) {
    batch_ = want;
    batchOpen_ = true;
  } else {
    if (!batch_.texture && want.texture) {
      batch_.texture = want.texture;
      batch_.paintMap = want.paintMap;
    }
    if (batch_.filters == kAnyFilters) batch_.filters = want.filters;
    batch_.clamp = std::max(batch_.clamp, want.clamp);
  }
}

void GlRenderer::pushImageVertex(double x, double y, double u, double v, const float rect[4], float alpha) {
  const float vtx[kImageFloatsPerVertex] = {float(x), float(y), float(u), float(v), rect[0], rect[1],
                                            rect[2],  rect[3],  alpha};
  vertices_.insert(vertices_.end(), vtx, vtx + kImageFloatsPerVertex);
}

void GlRenderer::pushVertex(const Corner& k, const float rect[4], float kind, const VertexColor& color) {
  const float v[kFloatsPerVertex] = {float(k.x),   float(k.y),   float(k.u),   float(k.v),   k.mu,
                                     k.mv,         rect[0],      rect[1],      rect[2],      rect[3],
                                     color.mul[0], color.mul[1], color.mul[2], color.mul[3], color.add[0],
                                     color.add[1], color.add[2], color.add[3], kind,         color.mode};
  vertices_.insert(vertices_.end(), v, v + kFloatsPerVertex);
}

void GlRenderer::quad(const Batch& want, const std::array<Corner, 4>& c, const float rect[4], float kind,
                      const VertexColor& color, const IntRect& dstArea) {
  // Quads the simple program can draw stay apart from those that need the full one: on a
  // software rasteriser the full program costs several times as much per pixel.
  Batch w = want;
  w.program = color.mode != 0 || (kind != float(kSolid) && kind != float(kNearest)) ? ProgramKind::Full
                                                                                   : ProgramKind::Simple;
  openBatch(w, dstArea, 1);
  for (const Corner& k : c) pushVertex(k, rect, kind, color);
  ++quads_;
  if (want.readsDestination) flush();
}

void GlRenderer::copyDestination(const IntRect& area) {
  const Target& t = current();
  IntRect r = area.intersection(t.area);
  if (r.isEmpty()) return;
  const GlApi& gl = shared_->gl;
  gl.ActiveTexture(GL_TEXTURE2);
  if (!dstTexture_ || dstWidth_ < r.width || dstHeight_ < r.height) {
    if (!dstTexture_) gl.GenTextures(1, &dstTexture_);
    dstWidth_ = std::max(dstWidth_, (r.width + kLayerGranule - 1) / kLayerGranule * kLayerGranule);
    dstHeight_ = std::max(dstHeight_, (r.height + kLayerGranule - 1) / kLayerGranule * kLayerGranule);
    gl.BindTexture(GL_TEXTURE_2D, dstTexture_);
    gl.sampleNearestClamped();
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dstWidth_, dstHeight_, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  } else {
    gl.BindTexture(GL_TEXTURE_2D, dstTexture_);
  }
  int gx = r.x - t.area.x, gy = t.area.height - (r.bottom() - t.area.y);
  gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gx, gy, r.width, r.height);
  gl.ActiveTexture(GL_TEXTURE0);
  batchDstArea_ = {gx, gy, r.width, r.height};
  ++stats_.destinationCopies;
}

bool GlRenderer::applyBatch() {
  const GlApi& gl = shared_->gl;
  const bool image = batch_.program == ProgramKind::Image;
  Program* lighter = !image                                 ? nullptr
                     : batch_.clamp == ImageClamp::None  ? &imageAligned_
                     : batch_.clamp == ImageClamp::Below ? &imageBelow_
                                                         : nullptr;
  if (lighter && !lighter->id && !lighter->failed) {
    std::string log;
    const DrawProgram kind = lighter == &imageAligned_ ? DrawProgram::ImageAligned : DrawProgram::ImageClampedBelow;
    if (buildProgram(*lighter, int(kind), &log))
      boundProgram_ = lighter->id;
    else
      lighter->failed = true;  // the clamping program draws the same picture
  }
  Program& p = batch_.readsDestination             ? dstProgram_
               : lighter && lighter->id            ? *lighter
               : image                             ? image_
               : batch_.program == ProgramKind::Full ? full_
                                                     : simple_;
  if (!p.id) {
    // Built on first use; one the driver refuses leaves its quads undrawn, said once.
    if (p.failed) return false;
    std::string log;
    if (!buildProgram(p, int(&p == &dstProgram_ ? DrawProgram::ReadsDestination : DrawProgram::Full), &log)) {
      p.failed = true;
      core::trace("GL " + log + "; what needs it is not drawn");
      return false;
    }
    boundProgram_ = p.id;
  }
  if (boundProgram_ != p.id) {
    gl.UseProgram(p.id);
    boundProgram_ = p.id;
  }
  useVertexFormat(image);
  if (p.viewSet != viewVersion_) {
    const IntRect& a = current().area;
    float w = float(std::max(a.width, 1)), h = float(std::max(a.height, 1));
    gl.Uniform4f(p.view, 2.0f / w, -2.0f / h, -1.0f - 2.0f * float(a.x) / w, 1.0f + 2.0f * float(a.y) / h);
    p.viewSet = viewVersion_;
  }
  GLuint tex = batch_.texture ? batch_.texture : white_;
  gl.ActiveTexture(GL_TEXTURE0);
  if (boundPaint_ != tex) {
    gl.BindTexture(GL_TEXTURE_2D, tex);
    boundPaint_ = tex;
  }
  if (batch_.texture) shared_->cache->setLinear(tex, batch_.linear);
  if (image) {
    applyBlend(false);
    return true;
  }
  gl.Uniform4f(p.paintMap, batch_.paintMap[0], batch_.paintMap[1], batch_.paintMap[2], batch_.paintMap[3]);

  // Colour matrices: the filters' values are read each time (a node's list can change in place).
  int count = 0;
  if (batch_.filters && batch_.filters != kAnyFilters) {
    float m[kMaxColorMatrices * 16], o[kMaxColorMatrices * 4];
    for (const auto& f : *batch_.filters) {
      const auto* cm = dynamic_cast<const ColorMatrixFilter*>(f.get());
      if (!cm) continue;
      if (count == kMaxColorMatrices) {
        if (!tracedMatrixLimit_) core::trace("More than 4 colour-matrix filters on one object: the rest are skipped");
        tracedMatrixLimit_ = true;
        break;
      }
      const auto& v = cm->matrix();
      for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) m[count * 16 + col * 4 + row] = float(v[size_t(row * 5 + col)]);
        o[count * 4 + row] = float(v[size_t(row * 5 + 4)] / 255.0);
      }
      ++count;
    }
    if (count) {
      gl.UniformMatrix4fv(p.matrix, count, GL_FALSE, m);
      gl.Uniform4fv(p.matrixOffset, count, o);
    }
  }
  gl.Uniform1i(p.matrixCount, count);
  gl.Uniform1i(p.output, batch_.blend == BlendMode::Alpha ? 1 : 0);

  if (batch_.readsDestination) {
    gl.Uniform4f(p.dstMap, float(batchDstArea_.x), float(batchDstArea_.y), 1.0f / float(dstWidth_),
                 1.0f / float(dstHeight_));
    gl.Uniform1i(p.blend, int(batch_.blend));
  }
  applyBlend(batch_.readsDestination);
  return true;
}

void GlRenderer::applyBlend(bool inShader) {
  const GlApi& gl = shared_->gl;
  int blendState = inShader ? 0 : 1 + int(batch_.blend);
  if (blendState == blendState_) return;
  blendState_ = blendState;
  if (blendState == 0) {
    gl.Disable(GL_BLEND);
    return;
  }
  gl.Enable(GL_BLEND);
  switch (batch_.blend) {
    case BlendMode::Add:
      gl.BlendFunc(GL_ONE, GL_ONE);
      break;
    case BlendMode::Screen:
      gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
      break;
    case BlendMode::Erase:
      gl.BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Alpha:
      gl.BlendFunc(GL_ZERO, GL_SRC_ALPHA);
      break;
    default:
      gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

void GlRenderer::flush() {
  if (!batchOpen_) return;
  if (quads_ > 0 && applyBatch()) {
    const GlApi& gl = shared_->gl;
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
    gl.DrawElements(GL_TRIANGLES, quads_ * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    stats_.quads += uint64_t(quads_);
    if (batch_.program != ProgramKind::Image) stats_.generalQuads += uint64_t(quads_);
  }
  vertices_.clear();
  quads_ = 0;
  batchOpen_ = false;
}

}  // namespace platform::render::gl
