#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/display/BlendMode.h"
#include "platform/render/DrawList.h"
#include "platform/render/ImageRenderer.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/Surface.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlFrameRecord.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlTextures.h"

namespace platform {
class Stage;
}

namespace platform::render::gl {

class GlRenderer;
struct GlShared;

// A display node that draws itself with GL (a node whose displayKind is Custom). The renderer
// reaches it in tree order: everything drawn before it is on its target by then, and once it
// returns the renderer puts back its own GL state, so the node may use any program, buffer or
// texture, switch render targets (setRenderTarget) and clear them, and may also draw through
// the renderer (render, clear) in between its own GL calls. Items after it go to whatever
// target it left current.
class GlDrawable {
 public:
  virtual ~GlDrawable() = default;
  virtual void drawGL(GlRenderer& renderer, const DrawItem& item) = 0;
};

// A texture the renderer can draw into: RGBA, no depth or stencil, no multisampling, nearest
// sampling clamped at the edges. Its picture is stored top row at the top (t = 1), so a quad
// sampling it with texture coordinates (0, 0) at the bottom left shows it upright. Must not
// outlive the renderer's GL context.
class GlRenderTarget {
 public:
  ~GlRenderTarget();
  GlRenderTarget(const GlRenderTarget&) = delete;
  GlRenderTarget& operator=(const GlRenderTarget&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  GLuint texture() const { return texture_; }
  GLuint framebuffer() const { return framebuffer_; }
  // GL_FRAMEBUFFER_COMPLETE when the target can be drawn into.
  GLenum status() const { return status_; }
  // A stand-in image showing the target's texture: a Bitmap of it (or draw() of it on the GPU)
  // draws what the target holds. It has no CPU pixels.
  const std::shared_ptr<BitmapData>& image() const { return image_; }
  // Remakes the texture at a new size, cleared to transparent; the stand-in image is replaced.
  void resize(int width, int height);

 private:
  friend class GlRenderer;
  explicit GlRenderTarget(std::shared_ptr<GlShared> shared) : shared_(std::move(shared)) {}
  void allocate(int width, int height);
  void release();

  std::shared_ptr<GlShared> shared_;
  int width_ = 0, height_ = 0;
  GLuint texture_ = 0, framebuffer_ = 0;
  GLenum status_ = 0;
  std::shared_ptr<BitmapData> image_;
};

struct GlStats {
  uint64_t drawCalls = 0;
  uint64_t quads = 0;
  uint64_t generalQuads = 0;  // of those, drawn by the programs other than the one-texel image program
  uint64_t maskRasterizations = 0;
  uint64_t destinationCopies = 0;
  uint64_t targetSwitches = 0;
};

// What the renderer's GL objects take, in bytes of their storage (a software driver keeps all of
// it in the process's memory), and the drawing programs built at the moment.
struct GlStorage {
  int64_t atlasPages = 0;      // the atlas pages small images share
  int64_t imageTextures = 0;   // the own textures of larger images
  int64_t targetTextures = 0;  // render targets images are drawn from
  int64_t layers = 0;          // group layers
  int64_t coverage = 0;        // the shapes' coverage atlas (one byte a texel)
  int64_t other = 0;           // gradient ramps, the destination copy, the white texel
  int64_t vertexStaging = 0;   // the CPU side of the vertex stream (its capacity)
  int64_t vertexBuffer = 0;    // the last vertex upload, which the buffer object holds
  int64_t indexBuffer = 0;     // the fixed quad indices
  int64_t drawList = 0;        // the frame's flattened draw items (the list's capacity)
  int64_t uploadScratch = 0;   // premultiplied pixels of an upload under way (none between frames)
  std::vector<DrawProgram> programs;
  int64_t textures() const { return atlasPages + imageTextures + targetTextures + layers + coverage + other; }
  int64_t vertices() const { return vertexStaging + vertexBuffer + indexBuffer; }
};

// Draws flattened display lists with OpenGL (a GL 2.1 compatibility or GLES 2 context): the
// same draw items as the software renderer and, within a unit or two per channel, the same
// picture. Quads sharing a texture, blend mode and clip go out in one draw call; image
// textures are cached by image id and version; shape coverage is rasterised on the CPU exactly
// as the software renderer does, cached in an atlas and applied in one pass with the shape's
// paint; groups draw into pooled layer textures; blend modes that fixed-function blending
// cannot express read the destination from a copy. Main thread only, with its context current.
class GlRenderer final : public ImageRenderer {
 public:
  // Loads GL through `loader` (the context must be current) and sets up programs and buffers.
  // Null, with the reason in `error`, when the context cannot run the renderer.
  static std::unique_ptr<GlRenderer> create(GlApi::Loader loader, std::string* error = nullptr);
  ~GlRenderer() override;

  const GlApi& gl() const;
  const std::string& glVersion() const { return version_; }
  bool isGles() const { return es_; }
  int maxTextureSize() const { return maxTextureSize_; }

  // Size of the default framebuffer (the window's drawable) in pixels.
  void setWindowSize(int width, int height);
  int windowWidth() const { return windowWidth_; }
  int windowHeight() const { return windowHeight_; }

  // One frame of the stage into the current target: the stage colour (opaque), or transparent
  // black without one, then its display list. A first item filling the whole target with one
  // opaque colour is drawn as the clear to that colour (the same picture).
  void renderStage(const Stage& stage);
  // Draws the items into the current target.
  void render(const DrawList& list);
  // Clears the whole current target to a colour; the window's depth and stencil too when a
  // custom node asks for it (the renderer's own drawing uses neither, see drawCustom).
  void clear(float r, float g, float b, float a);

  // Render targets. Null is the window.
  std::shared_ptr<GlRenderTarget> createTarget(int width, int height);
  void setRenderTarget(GlRenderTarget* target);
  GlRenderTarget* renderTarget() const { return base_.target; }

  // Sends queued quads to GL.
  void flush();
  // Puts back the renderer's GL state after foreign GL calls (done by itself after a custom node).
  void restoreState();

  // Pixels of r (inside the current target), premultiplied 0xAARRGGBB, top row first.
  void readPixels(const IntRect& r, uint32_t* out);
  // The whole current target as an image.
  std::shared_ptr<BitmapData> screenshot();

  // Uploads the image's pixels as its texture and drops its CPU copy; it stays drawable here.
  void uploadAndDropPixels(BitmapData& image);
  // Makes sure the image has a current texture (uploaded now when missing or stale); false when
  // it cannot have one (no pixels, or larger than the largest texture).
  bool uploadTexture(const BitmapData& image);
  // Makes the image's texture transparent (its CPU pixels, if any, are the caller's).
  void clearTexture(const BitmapData& image);
  // BitmapData::draw on the GPU (see ImageRenderer); false in the middle of a group.
  bool renderInto(Surface& target, const DrawList& list) override;

  // Ends a frame: sends what is queued, makes the window the target again and lets go of
  // layer textures unused for a while.
  void endFrame();

  // Gives back the GL storage sized for what earlier scenes drew; the engine calls it when it
  // builds a new scene, between frames. The coverage atlas goes back to its opaque corner (the
  // next masked shape makes it again at its first size, and it grows only as far as the new
  // scene's masks need) and its CPU scratch is freed; layers not in use are deleted; the texture
  // cache lets go of every texture it can make again (releaseRemakeable), so that empty pages
  // go; the gradient ramps go; and the programs the new scene has not drawn with by its
  // kSceneProgramFrames-th frame go then, when the heap's free pages also go back to the system.
  // What is drawn next is made again as it is needed: no picture changes.
  void releaseSceneStorage();

  // Called once a frame has been handed to the window (after the swap): waits until the GL
  // work of the frame before it is done, so at most one frame is ever queued however slowly
  // the driver draws, and closing never waits for a backlog. Uses a fence where the context
  // has them and glFinish elsewhere.
  void frameShown();

  // Records the next frame (from the next renderStage to its endFrame) into `into`, which must
  // outlive that frame; null cancels a recording not yet begun. See GlFrameRecord. A frame not
  // recorded costs one test of a pointer per draw call.
  void recordNextFrame(GlFrameRecord* into) { recordNext_ = into; }

  const GlStats& stats() const { return stats_; }
  // Frames ended so far.
  uint64_t framesEnded() const { return frame_; }
  // Image textures held (render targets' stand-ins included).
  size_t cachedTextures() const;
  uint64_t textureUploads() const;
  // Atlas pages the small images share.
  size_t atlasPages() const;
  // Texels of the cache's atlas pages, added up.
  int64_t atlasPageTexels() const;
  // Width and height of the shapes' coverage atlas: 2 x 2 (its opaque corner only) until a shape
  // needed coverage.
  int coverageAtlasWidth() const { return maskWidth_; }
  int coverageAtlasHeight() const { return maskHeight_; }
  void resetStats() { stats_ = {}; }
  // Drawing programs built now. The simple and image programs are built at the start (a context
  // that cannot run them gets no renderer), the others at their first use; each is built again
  // when needed after it went. A program goes once it has drawn nothing for kProgramIdleFrames
  // frames, one the current scene has not drawn with by its kSceneProgramFrames-th frame goes
  // then, and an image program lighter than what the image quads have needed goes at the end of
  // the frame that needed more (on a software driver each holds about one to two megabytes of
  // compiled code and state, and a scene that needed one, for its blend modes, shapes or colour
  // transforms, would otherwise leave it to the next scene for seconds, or for good). A scene
  // starts with the image clamp of the one before; its kSceneProgramFrames-th frame brings the
  // clamp down to what it has needed, and the heavier image program goes then.
  size_t programsBuilt() const;
  GlStorage storage() const;
  // How the programs were built (from sources or from binaries) and the compiler's releases.
  const DrawProgramCache& programCache() const;
  static constexpr uint64_t kProgramIdleFrames = 300;
  static constexpr uint64_t kSceneProgramFrames = 60;

 private:
  struct Program {
    GLuint id = 0;
    GLint view = -1, paint = -1, mask = -1, paintMap = -1, matrixCount = -1, matrix = -1, matrixOffset = -1,
          output = -1, dst = -1, dstMap = -1, blend = -1;
    uint64_t viewSet = 0;   // the target its view uniform was set for
    bool failed = false;    // could not be built
    uint64_t lastUsed = 0;  // the frame it last drew in
  };
  struct Layer {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
    bool inUse = false;
    uint64_t lastUsed = 0;
  };
  // Where drawing goes: a framebuffer covering `area` of device space.
  struct Target {
    GLuint framebuffer = 0;
    IntRect area;
    GlRenderTarget* target = nullptr;  // base only
    int layer = -1;                    // index into layers_ for group layers
  };
  enum class ProgramKind : uint8_t { Image, Simple, Full };
  // How an image quad's sampling must be held inside its source rectangle: not at all, only
  // below its first texel centres, or on every side (the image programs of the same names).
  enum class ImageClamp : uint8_t { None, Below, Both };
  // What quads of one draw call share. Texture 0 and kAnyFilters accept any.
  struct Batch {
    GLuint texture = 0;
    std::array<float, 4> paintMap{};
    BlendMode blend = BlendMode::Normal;
    const FilterList* filters = nullptr;
    bool readsDestination = false;
    ProgramKind program = ProgramKind::Simple;
    bool linear = false;  // the texture filtered linearly (image program only)
    // The most any quad of the batch needs, or the scene's image clamp if that is more (image
    // program only); the batch draws with the image program of that clamp.
    ImageClamp clamp = ImageClamp::Both;
    // Floats of its vertices (image program only): the clamp rectangle is left out while every
    // quad is unclamped (kCompactImageFloatsPerVertex), and its high corner while none is
    // clamped above (kLowImageFloatsPerVertex).
    int imageFloats = kImageFloatsPerVertex;
  };
  enum class VertexFormat : uint8_t { General, Image, LowImage, CompactImage, Unknown };
  // Colour work of one item, as vertex values.
  struct VertexColor {
    std::array<float, 4> mul{1, 1, 1, 1};
    std::array<float, 4> add{0, 0, 0, 0};
    float mode = 0;
    const FilterList* filters = nullptr;  // kAnyFilters unless mode is 1
  };
  struct Corner {
    double x, y;   // device
    double u, v;   // paint space
    float mu, mv;  // mask atlas
  };
  struct MaskEntry {
    int x, y;
    IntRect area;
  };

  friend class GlRenderTarget;
  GlRenderer() = default;
  // A target going away stops being drawn into; GL state changed behind the renderer's back.
  void forgetTarget(GlRenderTarget* target);
  bool init(GlApi::Loader loader, std::string* error);
  bool buildProgram(Program& p, int kind, std::string* error);

  void renderItems(std::span<const DrawItem> items);
  // Uploads the images the items draw (and their bitmap fills) that have no texture yet or a
  // stale one before any of them is drawn (TextureCache::uploadBeforeDrawing): an upload into a
  // texture the frame has already drawn from makes the driver send what it has queued first, and
  // a page grown in the middle of a list splits its batches.
  void uploadNewTextures(std::span<const DrawItem> items);
  // True, with the colour (0xRRGGBB), when the item fills the whole current target with one
  // opaque colour, wholly covered pixels and normal blending: drawing it is a clear.
  bool opaqueCover(const DrawItem& item, uint32_t& rgb) const;
  void drawImage(const DrawItem& item);
  void drawShape(const DrawItem& item);
  // A repeating image fill of a whole-pixel rectangle, moved by whole pixels, as image quads
  // clipped to r; false when its colour work or blending needs the general path.
  bool drawRepeatedImage(const DrawItem& item, const FillStyle& fill, const IntRect& r, int64_t ox, int64_t oy);
  // A shape's general path over the part `area` of its bounds.
  void drawShapeIn(const DrawItem& item, const IntRect& area);
  // An image fill (repeating or not) of a rectangle kept axis-aligned, at any scale or flip, not
  // smoothed: the device pixels the rectangle covers wholly (within `area`, returned in `inner`)
  // as image quads. False, with nothing drawn, when the fill needs the general path.
  bool drawScaledImageFill(const DrawItem& item, const FillStyle& fill, const IntRect& area, IntRect& inner);
  void beginGroup(const DrawItem& item);
  void endGroup(const DrawItem& item);
  void drawCustom(const DrawItem& item);

  const Target& current() const { return targets_.back(); }
  void bindTarget(const Target& t);
  // Drops open group layers above the first `depth` targets.
  void popLayersWithoutDrawing(size_t depth);
  // Clears the window's depth and stencil, the bound framebuffer kept.
  void clearWindowDepthAndStencil();
  int acquireLayer(int width, int height);

  VertexColor colorFor(const ColorTransform& ct, const FilterList* filters) const;
  // Queues one quad; the batch is flushed first when it cannot take it.
  void quad(const Batch& want, const std::array<Corner, 4>& c, const float rect[4], float kind,
            const VertexColor& color, const IntRect& dstArea);
  // Opens a batch for `quads` more quads of `want`, flushing the current one when it cannot
  // take them.
  void openBatch(const Batch& want, const IntRect& dstArea, int quads) {
    // One more run of the open image batch (its texture, blending, filtering and filters, with
    // no more clamping than the scene has asked for, which the batch already draws with):
    // nothing changes. Most image quads of a frame come this way.
    if (batchOpen_ && want.program == ProgramKind::Image && batch_.program == ProgramKind::Image &&
        want.texture == batch_.texture && want.blend == batch_.blend && want.linear == batch_.linear &&
        want.filters == batch_.filters && !want.readsDestination && want.clamp <= sceneImageClamp_ &&
        quads_ + quads <= kMaxQuads)
      return;
    changeBatch(want, dstArea, quads);
  }
  // openBatch when the open batch changes or another opens.
  void changeBatch(const Batch& want, const IntRect& dstArea, int quads);
  static constexpr int kMaxQuads = 16384;  // a batch's most: 16-bit indices
  void pushVertex(const Corner& k, const float rect[4], float kind, const VertexColor& color);
  // One vertex of the image programs: device position, normalised texture coordinate, the
  // normalised rectangle sampling is clamped to, the alpha multiplier.
  void pushImageVertex(double x, double y, double u, double v, const float rect[4], float alpha);
  // Room for `count` more vertices of the open image batch, to be filled by writeImageVertex;
  // a quad's four grow the stream at once.
  float* appendImageVertices(int count) { return vertices_.grow(size_t(count) * size_t(batch_.imageFloats)); }
  // Writes one vertex of the open image batch's format at `at`; returns the place after it.
  float* writeImageVertex(float* at, double x, double y, double u, double v, const float rect[4], float alpha) const;
  // Rewrites the open image batch's vertices with `floats` floats each (more than they have):
  // the parts of the clamp rectangle they leave out become sides the clamp never acts on.
  void widenImageVertices(int floats);
  // An image's texture and its paint map. The images a list draws over and over (a tile
  // layer's sheet, a crowd of a few sprites) ask the cache once each: the answer is kept, by
  // image id in one of kImageTextureSlots places, for the image, its version and the border asked
  // for, until the cache may have moved a texture (a page change, another kind of lookup, a
  // custom node, the next list).
  struct ImageTexture {
    const BitmapData* image = nullptr;
    uint64_t id = 0, version = 0;
    bool border = false;
    TextureInfo info;
    std::array<float, 4> paintMap{};
  };
  static constexpr size_t kImageTextureSlots = 8;
  const ImageTexture& imageTexture(const BitmapData& image, bool border) {
    const ImageTexture& slot = imageTextures_[image.id() % kImageTextureSlots];
    if (slot.image == &image && slot.id == image.id() && slot.version == image.version() && slot.border == border)
      return slot;
    return lookUpImageTexture(image, border);
  }
  // imageTexture when its slot does not hold the answer.
  const ImageTexture& lookUpImageTexture(const BitmapData& image, bool border);
  void forgetImageTextures() {
    for (ImageTexture& t : imageTextures_) t.image = nullptr;
  }
  // A texture looked up by any other kind of draw: the cache may move what the slots above
  // kept, so they are forgotten first.
  TextureInfo otherTexture(const BitmapData& image, bool border = false);
  bool compatible(const Batch& want, int quads) const;
  // Makes the index buffer hold the indices of at least `quads` quads (it is bound by this).
  void reserveIndices(int quads);
  // The vertex attributes of the image program (with or without the clamp rectangle), or of
  // the others.
  void useVertexFormat(VertexFormat format);
  // Binds the open batch's program and state; false when its program cannot be built.
  bool applyBatch();
  // Blending for the open batch: fixed-function, or off where the shader blends itself.
  void applyBlend(bool inShader);
  // The open batch's colour matrices as uniform values (column-major matrices, offsets 0..1);
  // their count.
  int colorMatrices(float* matrices, float* offsets);
  // The draw call just made from the open batch, added to the frame being recorded.
  void recordDraw();
  // The frame being recorded cannot be replayed from its record alone, for this reason.
  void unreplayable(const char* why);
  // Reads back the textures the recorded draws sampled and the picture; the record is done.
  void finishRecord();
  void copyDestination(const IntRect& area);
  bool coverageFor(const DrawItem& item, const IntRect& area, int& mx, int& my);
  int rampRow(const std::array<uint32_t, 256>& ramp);
  void resetMasks();
  // Remakes the mask texture at width x height, empty but for its opaque corner.
  void resizeMaskAtlas(int width, int height);
  // Deletes the layers not in use that were last used at least `frames` frames ago.
  void freeLayersIdleFor(uint64_t frames);
  // Deletes the programs that have drawn nothing for kProgramIdleFrames frames, and once the
  // scene has drawn kSceneProgramFrames frames those it has not drawn with; each is built again
  // when next needed.
  void freePrograms();
  // Every drawing program with its kind.
  std::array<std::pair<Program*, DrawProgram>, 6> programTable();

  std::shared_ptr<GlShared> shared_;
  std::string version_;
  bool es_ = false;
  int maxTextureSize_ = 0;
  GLint maxAttributes_ = 0;  // the context's vertex attributes
  int windowWidth_ = 0, windowHeight_ = 0;

  // The image programs by clamp: image_ stands in for one of the other two the driver refuses.
  Program simple_, full_, dstProgram_, image_, imageBelow_, imageAligned_;
  // The frame the current scene began with (releaseSceneStorage), and whether the programs it
  // has not drawn with are still to be let go.
  uint64_t sceneStart_ = 0;
  bool sceneProgramsPending_ = false;
  // The clamping every image batch draws with at least, so that a scene keeps a single image
  // program however its quads mix (on a software driver each holds a megabyte or more); drawing a
  // quad with more clamping than it needs gives the same picture. It rises with the quads drawn
  // and is carried into the next scene until that scene's check (kSceneProgramFrames), which sets
  // it to what the scene has needed: a scene seen only briefly builds no image program of its
  // own, and a program is not built for a scene's first frame only to go at its end.
  ImageClamp imageClampFloor_ = ImageClamp::None;
  // The most clamping any image quad has needed since the scene began.
  ImageClamp sceneImageClamp_ = ImageClamp::None;
  GLuint vbo_ = 0, ibo_ = 0, white_ = 0;
  GLuint maskTexture_ = 0, rampTexture_ = 0, dstTexture_ = 0;
  int maskWidth_ = 0, maskHeight_ = 0, dstWidth_ = 0, dstHeight_ = 0;
  int64_t lastVertexUpload_ = 0;
  int indexQuads_ = 0;  // quads the index buffer holds indices for
  ShelfPacker maskPacker_;
  std::unordered_map<uint64_t, MaskEntry> masks_;
  std::unordered_map<uint64_t, int> ramps_;
  int rampRows_ = 0;

  Target base_;
  std::vector<Target> targets_;  // base first, then open group layers
  std::vector<Layer> layers_;

  std::array<ImageTexture, kImageTextureSlots> imageTextures_;
  // The colour work of the last image item drawn (an item's colour transform and filters are
  // mostly those of the item before), for the list being drawn; `kept` is where that item's
  // list keeps the colour transform, which the items of a run share.
  struct ItemColor {
    bool known = false;
    const ColorTransform* kept = nullptr;
    ColorTransform color;
    const FilterList* filters = nullptr;
    VertexColor vertex;
  };
  ItemColor itemColor_;
  Batch batch_;
  bool batchOpen_ = false;
  IntRect batchDstArea_;
  // The open batch's vertices. The image quads write theirs in place: growing the stream hands
  // out room left unset rather than zeroing what is overwritten straight away, and the room is
  // there at the cost of one comparison (every image item grows it).
  class VertexStream {
   public:
    float* grow(size_t count) {
      if (count > capacity_ - size_) reserve(std::max(size_ + count, capacity_ * 2));
      float* p = data_.get() + size_;
      size_ += count;
      return p;
    }
    void append(const float* from, size_t count) { std::copy(from, from + count, grow(count)); }
    // Makes room for `capacity` floats, keeping those written.
    void reserve(size_t capacity);
    // Lets the room go, down to `capacity` floats.
    void release(size_t capacity) {
      data_.reset();
      size_ = capacity_ = 0;
      reserve(capacity);
    }
    void resize(size_t size) {
      if (size > capacity_) reserve(size);
      size_ = size;
    }
    void clear() { size_ = 0; }
    float* data() { return data_.get(); }
    const float* begin() const { return data_.get(); }
    const float* end() const { return data_.get() + size_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }

   private:
    std::unique_ptr<float[]> data_;
    size_t size_ = 0, capacity_ = 0;
  };
  VertexStream vertices_;
  int quads_ = 0;

  // GL state as last set (restoreState forgets it).
  GLuint boundProgram_ = 0, boundPaint_ = 0;
  int blendState_ = -1;
  VertexFormat vertexFormat_ = VertexFormat::Unknown;
  // Whether texture units 1 and 2 hold the mask atlas and the destination copy, which only the
  // general programs sample.
  bool generalUnitsBound_ = false;
  uint64_t viewVersion_ = 1;

  Rasterizer raster_;
  std::vector<uint8_t> coverage_;
  std::vector<uint32_t> pixels_;
  DrawList stageList_;
  // The images of the list being drawn, for uploadNewTextures.
  std::vector<const BitmapData*> listImages_;
  uint64_t frame_ = 0;
  // The frame in which the coverage atlas was last emptied.
  uint64_t masksSince_ = 0;
  GlStats stats_;
  bool tracedMatrixLimit_ = false;
  bool fences_ = false;
  GLsync frameFence_ = nullptr;
  bool inCustom_ = false;
  // The frame (frame_) whose first custom node had the window's depth and stencil cleared.
  uint64_t depthStencilClearedIn_ = UINT64_MAX;
  GlFrameRecord* recordNext_ = nullptr;  // asked for, begins at the next renderStage
  GlFrameRecord* recording_ = nullptr;   // the frame under way is recorded into it
  GLuint recordFramebuffer_ = 0;         // the target the recorded frame draws into
};

}  // namespace platform::render::gl
