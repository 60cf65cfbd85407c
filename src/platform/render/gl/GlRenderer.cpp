#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "core/Pool.h"
#include "core/Trace.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/render/Flatten.h"
#include "platform/render/Paint.h"
#include "platform/render/PathGeometry.h"
#include "platform/render/PixelMath.h"
#include "platform/render/gl/GlRendererInternal.h"
#include "platform/render/gl/GlShaders.h"

namespace platform::render::gl {

using namespace internal;

namespace {

int majorVersion(const std::string& v, bool& es, int* minor = nullptr) {
  es = v.rfind("OpenGL ES", 0) == 0;
  size_t i = v.find_first_of("0123456789");
  if (i == std::string::npos) return 0;
  char* end = nullptr;
  long major = std::strtol(v.c_str() + i, &end, 10);
  if (minor) *minor = end && *end == '.' ? std::atoi(end + 1) : 0;
  return int(major);
}

// The fixed-function blending of a blend mode the renderer does not blend in its shader.
void blendFactors(BlendMode mode, GLenum& source, GLenum& destination) {
  switch (mode) {
    case BlendMode::Add:
      source = GL_ONE, destination = GL_ONE;
      break;
    case BlendMode::Screen:
      source = GL_ONE, destination = GL_ONE_MINUS_SRC_COLOR;
      break;
    case BlendMode::Erase:
      source = GL_ZERO, destination = GL_ONE_MINUS_SRC_ALPHA;
      break;
    case BlendMode::Alpha:
      source = GL_ZERO, destination = GL_SRC_ALPHA;
      break;
    default:
      source = GL_ONE, destination = GL_ONE_MINUS_SRC_ALPHA;
      break;
  }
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
  gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes_);
  shared_->cache = std::make_unique<TextureCache>(gl, maxTextureSize_);
  shared_->renderer = this;
  // A page moving into a larger texture: what is queued addresses the old one, and the paint
  // texture bound may be deleted.
  shared_->cache->setBeforePageChange([this] {
    flush();
    boundPaint_ = 0;
    forgetImageTextures();
  });
  // The general and destination-reading programs are built when first drawn with: a game
  // that never needs them does not hold them. Where binaries load, every kind is compiled here
  // once for its binary, so that the compiler goes after the first frame (DrawProgramCache).
  // The two built here show that the context can run the renderer; like the others they go when
  // unused (freePrograms).
  shared_->programs.prepare(gl, es_);
  if (!buildProgram(simple_, int(DrawProgram::Simple), error) || !buildProgram(image_, int(DrawProgram::Image), error))
    return false;

  gl.GenBuffers(1, &vbo_);
  gl.GenBuffers(1, &ibo_);
  reserveIndices(kFirstIndexQuads);
  // Room for a modest batch; a larger one grows the buffer, which keeps that size until the next
  // scene (a game-sized frame's batches need far less than the 1.3 MB a 4096-quad reserve took).
  vertices_.reserve(kFirstVertexFloats);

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
  // The gradient ramps' texture is made at the first gradient (rampRow).

  base_ = {0, {0, 0, 0, 0}, nullptr, -1};
  targets_ = {base_};
  restoreState();
  return true;
}

void GlRenderer::reserveIndices(int quads) {
  if (quads <= indexQuads_) return;
  const int n = std::min(kMaxQuads, std::max({quads, 2 * indexQuads_, kFirstIndexQuads}));
  std::vector<uint16_t> idx(size_t(n) * 6);
  for (int q = 0; q < n; ++q) {
    uint16_t b = uint16_t(q * 4);
    uint16_t* p = &idx[size_t(q) * 6];
    p[0] = b, p[1] = uint16_t(b + 1), p[2] = uint16_t(b + 2), p[3] = b, p[4] = uint16_t(b + 2), p[5] = uint16_t(b + 3);
  }
  const GlApi& gl = shared_->gl;
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  indexQuads_ = n;
}

bool GlRenderer::buildProgram(Program& p, int kind, std::string* error) {
  const GlApi& gl = shared_->gl;
  std::string log;
  p.id = shared_->programs.build(gl, DrawProgram(kind), es_, &log);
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
  for (GLint i = kAttributeCount; i < maxAttributes_; ++i) gl.DisableVertexAttribArray(GLuint(i));
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_STENCIL_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_DITHER);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.ActiveTexture(GL_TEXTURE0);
  // The vertex format, the program, the paint texture and the mask and destination units are
  // set by the first batch that draws with them (applyBatch): a frame of images alone never
  // touches the general format or the units it does not sample.
  vertexFormat_ = VertexFormat::Unknown;
  boundProgram_ = boundPaint_ = 0;
  generalUnitsBound_ = false;
  blendState_ = -1;
  bindTarget(current());
}

void GlRenderer::useVertexFormat(VertexFormat format) {
  if (format == vertexFormat_) return;
  vertexFormat_ = format;
  const GlApi& gl = shared_->gl;
  auto attribute = [&](GLuint i, GLint size, int stride, size_t offset) {
    gl.EnableVertexAttribArray(i);
    gl.VertexAttribPointer(i, size, GL_FLOAT, GL_FALSE, GLsizei(stride * sizeof(float)),
                           reinterpret_cast<const void*>(offset * sizeof(float)));
  };
  if (format == VertexFormat::CompactImage) {
    attribute(kPos, 2, kCompactImageFloatsPerVertex, 0);
    attribute(kTex, 2, kCompactImageFloatsPerVertex, 2);
    attribute(kMul, 1, kCompactImageFloatsPerVertex, 4);
    for (GLuint i : {kMask, kRect, kAdd, kMode}) gl.DisableVertexAttribArray(i);
    return;
  }
  if (format == VertexFormat::LowImage || format == VertexFormat::Image) {
    // The clamp rectangle whole (x0, y0, x1, y1) or its low corner alone, then the alpha.
    const int stride = format == VertexFormat::Image ? kImageFloatsPerVertex : kLowImageFloatsPerVertex;
    const int rect = stride - kCompactImageFloatsPerVertex;
    attribute(kPos, 2, stride, 0);
    attribute(kTex, 2, stride, 2);
    attribute(kRect, rect, stride, 4);
    attribute(kMul, 1, stride, size_t(4 + rect));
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
  if (recording_ && t.framebuffer != recordFramebuffer_) unreplayable("a group drawn through a layer");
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
  // A recorded frame ends where drawing leaves its target (a custom node's switch is recorded as
  // a layer would be: the record then cannot replay the frame).
  if (recording_ && !inCustom_ && targets_.size() == 1) finishRecord();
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
  if (recording_) {
    if (!recording_->draws.empty() || inCustom_) unreplayable("a clear in the middle of the frame");
    recording_->clearColor = {r, g, b, a};
  }
  const GlApi& gl = shared_->gl;
  gl.Disable(GL_SCISSOR_TEST);
  gl.ClearColor(r, g, b, a);
  if (t.framebuffer == 0 && inCustom_) {
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(~0u);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    depthStencilClearedIn_ = frame_;
  } else {
    gl.Clear(GL_COLOR_BUFFER_BIT);
  }
}

void GlRenderer::clearWindowDepthAndStencil() {
  const GlApi& gl = shared_->gl;
  if (shared_->boundFramebuffer != 0) gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Disable(GL_SCISSOR_TEST);
  gl.DepthMask(GL_TRUE);
  gl.StencilMask(~0u);
  gl.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (shared_->boundFramebuffer != 0) gl.BindFramebuffer(GL_FRAMEBUFFER, shared_->boundFramebuffer);
  depthStencilClearedIn_ = frame_;
}

// ---------------------------------------------------------------------------------------------
// Frames

void GlRenderer::renderStage(const Stage& stage) {
  if (recordNext_) {
    recording_ = recordNext_;
    recordNext_ = nullptr;
    *recording_ = {};
    recordFramebuffer_ = current().framebuffer;
    recording_->width = current().area.width;
    recording_->height = current().area.height;
    if (targets_.size() > 1 || inCustom_) unreplayable("a frame begun inside a group or a custom node");
  }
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
  const uint32_t c = px::premultiply(ColorOp(*item.color, item.filters).applyStraight(a << 24 | fill->color));
  if (c >> 24 != 0xFF) return false;
  rgb = c & 0xFFFFFF;
  return true;
}

void GlRenderer::render(const DrawList& list) { renderItems(list.items); }

void GlRenderer::renderItems(std::span<const DrawItem> items) {
  if (inCustom_) restoreState();
  forgetImageTextures();
  itemColor_.known = false;
  uploadNewTextures(items);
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
  if (recording_) finishRecord();
  setRenderTarget(nullptr);
  ++frame_;
  shared_->cache->collect();
  shared_->cache->endFrame();
  // Layers idle for a while are freed (none is in use between frames).
  freeLayersIdleFor(kLayerIdleFrames);
  freePrograms();
}

size_t GlRenderer::programsBuilt() const {
  size_t n = 0;
  for (const Program* p : {&simple_, &full_, &dstProgram_, &image_, &imageBelow_, &imageAligned_}) n += p->id != 0;
  return n;
}

std::array<std::pair<GlRenderer::Program*, DrawProgram>, 6> GlRenderer::programTable() {
  return {{{&simple_, DrawProgram::Simple},
           {&full_, DrawProgram::Full},
           {&dstProgram_, DrawProgram::ReadsDestination},
           {&image_, DrawProgram::Image},
           {&imageBelow_, DrawProgram::ImageClampedBelow},
           {&imageAligned_, DrawProgram::ImageAligned}}};
}

GlStorage GlRenderer::storage() const {
  GlStorage s;
  const TextureCache& cache = *shared_->cache;
  s.atlasPages = cache.atlasPageTexels() * 4;
  s.imageTextures = cache.ownTextureTexels() * 4;
  s.targetTextures = cache.externalTextureTexels() * 4;
  for (const Layer& l : layers_) s.layers += int64_t(l.width) * l.height * 4;
  s.coverage = int64_t(maskWidth_) * maskHeight_;
  s.other = 4 + (rampTexture_ ? int64_t(kRampWidth) * kRampRows * 4 : 0) + (dstTexture_ ? int64_t(dstWidth_) * dstHeight_ * 4 : 0);
  s.vertexStaging = int64_t(vertices_.capacity() * sizeof(float));
  s.drawList = int64_t(stageList_.items.capacity() * sizeof(DrawItem) + stageList_.colors.size() * sizeof(ColorTransform));
  s.uploadScratch = cache.uploadScratchBytes();
  s.vertexBuffer = lastVertexUpload_;
  s.indexBuffer = int64_t(indexQuads_) * 6 * 2;
  const std::pair<const Program*, DrawProgram> programs[] = {
      {&simple_, DrawProgram::Simple}, {&full_, DrawProgram::Full},
      {&dstProgram_, DrawProgram::ReadsDestination}, {&image_, DrawProgram::Image},
      {&imageBelow_, DrawProgram::ImageClampedBelow}, {&imageAligned_, DrawProgram::ImageAligned}};
  for (const auto& [p, kind] : programs)
    if (p->id) s.programs.push_back(kind);
  return s;
}

const DrawProgramCache& GlRenderer::programCache() const { return shared_->programs; }

void GlRenderer::freePrograms() {
  const GlApi& gl = shared_->gl;
  // The scene's first frames have shown what it draws with: the programs only earlier scenes
  // needed go now rather than kProgramIdleFrames after their last use.
  const bool sceneCheck = sceneProgramsPending_ && frame_ - sceneStart_ >= kSceneProgramFrames;
  if (sceneCheck) sceneProgramsPending_ = false;
  // The image clamp carried from the scenes before comes down to what this scene has needed.
  const bool clampDropped = sceneCheck && sceneImageClamp_ < imageClampFloor_;
  if (clampDropped) imageClampFloor_ = sceneImageClamp_;
  bool freed = false;
  // An image program other than the one of the image clamp is not drawn with again before the
  // clamp changes: a lighter one before a scene's check brings the clamp down, a heavier one (the
  // clamp has just come down) before a quad needs more.
  const auto outclassed = [&](DrawProgram kind) {
    if (kind != DrawProgram::Image && kind != DrawProgram::ImageClampedBelow && kind != DrawProgram::ImageAligned)
      return false;
    const ImageClamp clamp = kind == DrawProgram::ImageAligned        ? ImageClamp::None
                             : kind == DrawProgram::ImageClampedBelow ? ImageClamp::Below
                                                                      : ImageClamp::Both;
    return clamp < imageClampFloor_ || (clampDropped && clamp > imageClampFloor_);
  };
  for (auto [p, kind] : programTable()) {
    const bool idle = frame_ - p->lastUsed > kProgramIdleFrames || (sceneCheck && p->lastUsed < sceneStart_) ||
                      outclassed(kind);
    if (!p->id || !idle) continue;
    // A program still in use is only marked for deletion: it is unbound first so that the
    // driver lets go of it now.
    if (boundProgram_ == p->id) {
      gl.UseProgram(0);
      boundProgram_ = 0;
    }
    gl.DeleteProgram(p->id);
    *p = Program{};
    freed = true;
  }
  // The driver's compiler goes once the frame's builds are done (DrawProgramCache).
  const bool compilerReleased = shared_->programs.releaseCompiler(gl);
  // The heap's free pages go back to the system when programs or the compiler went (what the
  // driver held for them lies between live blocks) and once the new scene has drawn its first
  // frames (what was freed since the engine's collection at the switch: the scene's loading and
  // first frames free as they go). The collection takes a millisecond or less on the game's heap.
  if (freed || compilerReleased || sceneCheck) core::heap::trim();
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
  raster_.releaseStorage();
  // The vertex stream and the quad indices go back to their first sizes and the draw list to
  // none: the largest batch and the longest list of an earlier scene would otherwise stay
  // reserved for the rest of the game.
  if (vertices_.capacity() > kFirstVertexFloats) vertices_.release(kFirstVertexFloats);
  if (indexQuads_ > kFirstIndexQuads) {
    indexQuads_ = 0;
    reserveIndices(kFirstIndexQuads);
  }
  std::vector<DrawItem>().swap(stageList_.items);
  std::deque<ColorTransform>().swap(stageList_.colors);
  std::vector<const BitmapData*>().swap(listImages_);
  freeLayersIdleFor(0);
  shared_->cache->releaseRemakeable();
  // The gradient ramps go too; the texture is made again at the next gradient.
  if (rampTexture_) {
    const GlApi& gl = shared_->gl;
    if (boundPaint_ == rampTexture_) boundPaint_ = 0;
    shared_->cache->forgetTexture(rampTexture_);
    gl.DeleteTextures(1, &rampTexture_);
    rampTexture_ = 0;
    ramps_.clear();
    rampRows_ = 0;
  }
  sceneStart_ = frame_;
  sceneProgramsPending_ = true;
  sceneImageClamp_ = ImageClamp::None;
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

void GlRenderer::changeBatch(const Batch& want, const IntRect& dstArea, int quads) {
  if (!compatible(want, quads)) flush();
  if (want.readsDestination) copyDestination(dstArea);
  // An image quad draws with the image program of the image clamp (imageClampFloor_): the lighter
  // programs draw nothing more, so the renderer holds one (freePrograms).
  ImageClamp clamp = want.clamp;
  if (want.program == ProgramKind::Image) {
    sceneImageClamp_ = std::max(sceneImageClamp_, want.clamp);
    imageClampFloor_ = std::max(imageClampFloor_, want.clamp);
    clamp = imageClampFloor_;
  }
  // The image vertices carry as much of the clamp rectangle as the batch's program reads.
  const auto floatsFor = [](ImageClamp c) {
    return c == ImageClamp::None    ? kCompactImageFloatsPerVertex
           : c == ImageClamp::Below ? kLowImageFloatsPerVertex
                                    : kImageFloatsPerVertex;
  };
  if (!batchOpen_) {
    batch_ = want;
    batch_.clamp = clamp;
    batch_.imageFloats = want.program == ProgramKind::Image ? floatsFor(clamp) : kImageFloatsPerVertex;
    batchOpen_ = true;
  } else {
    // A quad that needs more clamping joins quads that need less: their vertices take the sides
    // they leave out, where the clamp never acts.
    if (batch_.program == ProgramKind::Image && floatsFor(clamp) > batch_.imageFloats)
      widenImageVertices(floatsFor(clamp));
    if (!batch_.texture && want.texture) {
      batch_.texture = want.texture;
      batch_.paintMap = want.paintMap;
    }
    if (batch_.filters == kAnyFilters) batch_.filters = want.filters;
    batch_.clamp = std::max(batch_.clamp, clamp);
  }
}

void GlRenderer::VertexStream::reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  std::unique_ptr<float[]> more(new float[capacity]);
  std::copy(begin(), end(), more.get());
  data_ = std::move(more);
  capacity_ = capacity;
}

float* GlRenderer::writeImageVertex(float* p, double x, double y, double u, double v, const float rect[4],
                                    float alpha) const {
  p[0] = float(x), p[1] = float(y), p[2] = float(u), p[3] = float(v);
  if (batch_.imageFloats == kCompactImageFloatsPerVertex) {
    p[4] = alpha;
    return p + kCompactImageFloatsPerVertex;
  }
  p[4] = rect[0], p[5] = rect[1];
  if (batch_.imageFloats == kLowImageFloatsPerVertex) {
    p[6] = alpha;
    return p + kLowImageFloatsPerVertex;
  }
  p[6] = rect[2], p[7] = rect[3], p[8] = alpha;
  return p + kImageFloatsPerVertex;
}

void GlRenderer::widenImageVertices(int floats) {
  // Texture coordinates stay inside 0..1: a clamp to -1 below or 2 above never acts.
  static constexpr float kNoClamp[4] = {-1, -1, 2, 2};
  const int from = batch_.imageFloats;
  const bool low = from == kLowImageFloatsPerVertex;  // the low corner is there already
  const size_t count = vertices_.size() / size_t(from);
  vertices_.resize(count * size_t(floats));
  for (size_t i = count; i-- > 0;) {
    const float* p = vertices_.data() + i * size_t(from);
    float v[kImageFloatsPerVertex] = {p[0], p[1], p[2], p[3], low ? p[4] : kNoClamp[0], low ? p[5] : kNoClamp[1],
                                      kNoClamp[2], kNoClamp[3], p[from - 1]};
    if (floats == kLowImageFloatsPerVertex) v[6] = v[8];
    std::copy(v, v + floats, vertices_.data() + i * size_t(floats));
  }
  batch_.imageFloats = floats;
}

void GlRenderer::pushImageVertex(double x, double y, double u, double v, const float rect[4], float alpha) {
  writeImageVertex(appendImageVertices(1), x, y, u, v, rect, alpha);
}

TextureInfo GlRenderer::otherTexture(const BitmapData& image, bool border) {
  forgetImageTextures();
  return shared_->cache->get(image, border);
}

const GlRenderer::ImageTexture& GlRenderer::lookUpImageTexture(const BitmapData& image, bool border) {
  ImageTexture& slot = imageTextures_[image.id() % kImageTextureSlots];
  slot.info = shared_->cache->get(image, border);
  // (The lookup may have changed pages: what it answers is kept only from here on.)
  slot.image = slot.info.id ? &image : nullptr;
  slot.id = image.id();
  slot.version = image.version();
  slot.border = border;
  slot.paintMap = slot.info.paintMap();
  return slot;
}

void GlRenderer::pushVertex(const Corner& k, const float rect[4], float kind, const VertexColor& color) {
  const float v[kFloatsPerVertex] = {float(k.x),   float(k.y),   float(k.u),   float(k.v),   k.mu,
                                     k.mv,         rect[0],      rect[1],      rect[2],      rect[3],
                                     color.mul[0], color.mul[1], color.mul[2], color.mul[3], color.add[0],
                                     color.add[1], color.add[2], color.add[3], kind,         color.mode};
  vertices_.append(v, kFloatsPerVertex);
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
  // The clamping program reads the whole rectangle.
  if (lighter && !lighter->id && batch_.imageFloats != kImageFloatsPerVertex) widenImageVertices(kImageFloatsPerVertex);
  Program& p = batch_.readsDestination             ? dstProgram_
               : lighter && lighter->id            ? *lighter
               : image                             ? image_
               : batch_.program == ProgramKind::Full ? full_
                                                     : simple_;
  if (!p.id) {
    // Built on first use; one the driver refuses leaves its quads undrawn, said once.
    if (p.failed) return false;
    std::string log;
    DrawProgram kind = DrawProgram::Simple;
    for (auto [q, k] : programTable())
      if (q == &p) kind = k;
    if (!buildProgram(p, int(kind), &log)) {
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
  p.lastUsed = frame_;
  useVertexFormat(!image                                                 ? VertexFormat::General
                  : batch_.imageFloats == kCompactImageFloatsPerVertex ? VertexFormat::CompactImage
                  : batch_.imageFloats == kLowImageFloatsPerVertex     ? VertexFormat::LowImage
                                                                        : VertexFormat::Image);
  if (p.viewSet != viewVersion_) {
    const IntRect& a = current().area;
    float w = float(std::max(a.width, 1)), h = float(std::max(a.height, 1));
    gl.Uniform4f(p.view, 2.0f / w, -2.0f / h, -1.0f - 2.0f * float(a.x) / w, 1.0f + 2.0f * float(a.y) / h);
    p.viewSet = viewVersion_;
  }
  if (!image && !generalUnitsBound_) {
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, maskTexture_);
    gl.ActiveTexture(GL_TEXTURE2);
    gl.BindTexture(GL_TEXTURE_2D, dstTexture_);
    generalUnitsBound_ = true;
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

  float m[kMaxColorMatrices * 16], o[kMaxColorMatrices * 4];
  const int count = colorMatrices(m, o);
  if (count) {
    gl.UniformMatrix4fv(p.matrix, count, GL_FALSE, m);
    gl.Uniform4fv(p.matrixOffset, count, o);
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
  GLenum source = GL_ONE, destination = GL_ONE_MINUS_SRC_ALPHA;
  blendFactors(batch_.blend, source, destination);
  gl.BlendFunc(source, destination);
}

int GlRenderer::colorMatrices(float* m, float* o) {
  // The filters' values are read each time (a node's list can change in place).
  int count = 0;
  if (!batch_.filters || batch_.filters == kAnyFilters) return 0;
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
  return count;
}

void GlRenderer::flush() {
  if (!batchOpen_) return;
  if (quads_ > 0 && applyBatch()) {
    const GlApi& gl = shared_->gl;
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
    lastVertexUpload_ = int64_t(vertices_.size() * sizeof(float));
    reserveIndices(quads_);
    gl.DrawElements(GL_TRIANGLES, quads_ * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    stats_.quads += uint64_t(quads_);
    if (batch_.program != ProgramKind::Image) stats_.generalQuads += uint64_t(quads_);
    if (recording_) recordDraw();
  }
  vertices_.clear();
  quads_ = 0;
  batchOpen_ = false;
}

// ---------------------------------------------------------------------------------------------
// Recording a frame

void GlRenderer::unreplayable(const char* why) {
  if (recording_->unreplayable.empty()) recording_->unreplayable = why;
}

void GlRenderer::recordDraw() {
  GlFrameRecord::Draw d;
  for (auto [p, kind] : programTable())
    if (p->id == boundProgram_) d.program = kind;
  const bool image = batch_.program == ProgramKind::Image;
  if (batch_.readsDestination) unreplayable("a blend mode read from the destination");
  if (!image && (maskWidth_ > 2 || maskHeight_ > 2)) unreplayable("shapes drawn through the coverage atlas");
  d.floatsPerVertex = vertexFormat_ == VertexFormat::General ? kFloatsPerVertex : batch_.imageFloats;
  d.texture = batch_.texture ? batch_.texture : white_;
  d.linear = batch_.texture && batch_.linear;
  d.blend = blendState_ != 0;
  blendFactors(batch_.blend, d.sourceFactor, d.destinationFactor);
  const IntRect& a = current().area;
  const float w = float(std::max(a.width, 1)), h = float(std::max(a.height, 1));
  d.view = {2.0f / w, -2.0f / h, -1.0f - 2.0f * float(a.x) / w, 1.0f + 2.0f * float(a.y) / h};
  if (!image) {
    d.paintMap = batch_.paintMap;
    float m[kMaxColorMatrices * 16], o[kMaxColorMatrices * 4];
    d.matrixCount = colorMatrices(m, o);
    d.matrices.assign(m, m + d.matrixCount * 16);
    d.matrixOffsets.assign(o, o + d.matrixCount * 4);
    d.output = batch_.blend == BlendMode::Alpha ? 1 : 0;
  }
  d.quads = quads_;
  d.vertices.assign(vertices_.begin(), vertices_.end());
  recording_->draws.push_back(std::move(d));
}

void GlRenderer::finishRecord() {
  GlFrameRecord& r = *recording_;
  recording_ = nullptr;
  const GlApi& gl = shared_->gl;
  GLuint framebuffer = 0;
  for (const GlFrameRecord::Draw& d : r.draws) {
    const auto known = [&](const GlFrameRecord::Texture& t) { return t.id == d.texture; };
    if (std::any_of(r.textures.begin(), r.textures.end(), known)) continue;
    GlFrameRecord::Texture t;
    t.id = d.texture;
    if (t.id == white_) {
      t.width = t.height = 1;
    } else if (t.id == rampTexture_) {
      t.width = kRampWidth, t.height = kRampRows;
    } else if (!shared_->cache->textureSize(t.id, t.width, t.height)) {
      if (r.unreplayable.empty()) r.unreplayable = "a texture the renderer does not know the size of";
      continue;
    }
    if (!framebuffer) gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      if (r.unreplayable.empty()) r.unreplayable = "a texture that cannot be read back";
      continue;
    }
    t.texels.resize(size_t(t.width) * size_t(t.height));
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, t.width, t.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, t.texels.data());
    r.textures.push_back(std::move(t));
  }
  if (framebuffer) {
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shared_->boundFramebuffer);
    gl.DeleteFramebuffers(1, &framebuffer);
  }
  const IntRect& area = current().area;
  r.picture.resize(size_t(std::max(area.width, 0)) * size_t(std::max(area.height, 0)));
  readPixels(area, r.picture.data());
}

}  // namespace platform::render::gl
