/*
 * Lets transitions work on the scene's picture on the GPU, by running a callback when the renderer
 * reaches the step's node. Helpers photograph the scene into a target and pixelize one target into
 * another. ScenePhotograph joins these: with a renderer it puts a step on the transition layer
 * that takes the picture again at each draw, and without one it keeps a bitmap that retake
 * refills.
 */
#include "virelon/graphics/transitions/GpuTransitionStep.h"

#include "core/Trace.h"
#include "platform/render/Flatten.h"
#include "platform/render/gl/GlShaders.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/shaders/PostProcess.h"
#include "virelon/graphics/transitions/ShapedTransitions.h"
#include "virelon/graphics/transitions/TransitionScreen.h"

namespace virelon::graphics {
namespace {

using platform::render::gl::GlRenderer;
using platform::render::gl::GlRenderTarget;

// Passes no texture coordinates; the fragment program works out its sample point from
// gl_FragCoord.
const char* kVertex =
    "attribute vec2 aVertex;\n"
    "void main() { gl_Position = vec4(aVertex, 0.0, 1.0); }\n";

// Block sizes, grid starts and sample points are whole or half pixels, exact in floats; high
// precision is asked for on GL ES, where medium would not hold screen coordinates.
const char* kPixelize =
    "#ifdef GL_ES\nprecision highp float;\n#endif\n"
    "uniform sampler2D uScene;\nuniform vec2 uSize;\nuniform vec4 uGrid;\n"
    "float tr(float a) { return a < 0.0 ? -floor(-a) : floor(a); }\n"
    "float block(float p, float g0, float size) {\n"
    "  float i = floor((p - g0) / size);\n"
    "  if (p < tr(g0 + i * size)) i -= 1.0;\n"
    "  else if (p >= tr(g0 + (i + 1.0) * size)) i += 1.0;\n"
    "  return i;\n"
    "}\n"
    "void main() {\n"
    "  float x = floor(gl_FragCoord.x);\n"
    "  float y = uSize.y - 1.0 - floor(gl_FragCoord.y);\n"
    "  float sx = tr(uGrid.w + uGrid.x + block(x, uGrid.x, uGrid.z) * uGrid.z);\n"
    "  float sy = tr(uGrid.w + uGrid.y + block(y, uGrid.y, uGrid.z) * uGrid.z);\n"
    "  if (sx < 0.0 || sy < 0.0 || sx >= uSize.x || sy >= uSize.y) gl_FragColor = vec4(0.0);\n"
    "  else gl_FragColor = texture2D(uScene, vec2((sx + 0.5) / uSize.x, 1.0 - (sy + 0.5) / uSize.y));\n"
    "}\n";

}  // namespace

// Nothing is deleted when pixelize never ran or when the current renderer is not the one the
// objects were built with.
GpuTransitionStep::~GpuTransitionStep() {
  if (!built_ || built_ != renderer()) return;
  const auto& gl = built_->gl();
  if (program_) gl.DeleteProgram(program_);
  if (buffer_) gl.DeleteBuffers(1, &buffer_);
}

GlRenderer* GpuTransitionStep::renderer() { return PostProcess::renderer; }

// Opaque white is the background wherever the scene leaves pixels uncovered. The renderer's
// previous target is put back, so this can be called in the middle of other drawing.
std::shared_ptr<GlRenderTarget> GpuTransitionStep::whiteTarget(GlRenderer& r, int width, int height) {
  auto target = r.createTarget(width, height);
  GlRenderTarget* before = r.renderTarget();
  r.setRenderTarget(target.get());
  r.clear(1, 1, 1, 1);
  r.setRenderTarget(before);
  return target;
}

void GpuTransitionStep::photographScene(GlRenderer& r, GlRenderTarget& target) {
  models::SceneWorld* engine = models::SceneWorld::current;
  if (!engine) return;
  platform::render::FlattenOptions o;
  o.clip = {0, 0, target.width(), target.height()};
  o.ignoreRootTransform = true;
  platform::render::DrawList list;
  // The colour layer goes into the list ahead of master, so the scene is drawn over it.
  if (engine->colorLayer) platform::render::flatten(*engine->colorLayer, o, list);
  if (engine->master) platform::render::flatten(*engine->master, o, list);
  GlRenderTarget* before = r.renderTarget();
  r.setRenderTarget(&target);
  r.render(list);
  r.setRenderTarget(before);
}

// The callback may switch targets freely; the one in use is restored so that later nodes draw
// where they should.
void GpuTransitionStep::drawGL(GlRenderer& r, const platform::render::DrawItem& /*item*/) {
  if (!work_) return;
  GlRenderTarget* before = r.renderTarget();
  work_(r);
  r.setRenderTarget(before);
}

// Fills each block of out with one pixel of scene, counting rows from the top. With size 8, gridX
// 0 and halfSize 4, column 13 lies in block 1 and samples column 4 + 0 + 1 * 8 = 12, as do columns
// 8 to 15. A sample point outside the picture gives transparent black.
void GpuTransitionStep::pixelize(GlRenderer& r, GlRenderTarget& scene, GlRenderTarget& out, double gridX,
                                 double gridY, int size, int halfSize) {
  const auto& gl = r.gl();
  if (built_ != &r) {
    // Set before the build, so a program that fails is traced once and not rebuilt on later calls
    // with the same renderer.
    built_ = &r;
    std::string log;
    program_ = platform::render::gl::linkProgram(gl, kVertex, kPixelize, &log);
    if (!program_) core::trace("The pixelize program does not build: " + log);
    vertex_ = program_ ? gl.GetAttribLocation(program_, "aVertex") : -1;
    scene_ = program_ ? gl.GetUniformLocation(program_, "uScene") : -1;
    sizeU_ = program_ ? gl.GetUniformLocation(program_, "uSize") : -1;
    grid_ = program_ ? gl.GetUniformLocation(program_, "uGrid") : -1;
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, -1, 1, 1, -1, 1};
    gl.GenBuffers(1, &buffer_);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  }
  // After a failed build, out keeps its contents.
  if (!program_ || vertex_ < 0) return;
  r.setRenderTarget(&out);
  r.flush();
  // With blending and the scissor off, the quad overwrites the whole of out, transparent samples
  // included.
  gl.Disable(GL_BLEND);
  gl.Disable(GL_SCISSOR_TEST);
  gl.UseProgram(program_);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, scene.texture());
  gl.Uniform1i(scene_, 0);
  // The shader uses this size for sampling scene too, so block positions match only when both
  // targets are equally large.
  gl.Uniform2f(sizeU_, float(out.width()), float(out.height()));
  gl.Uniform4f(grid_, float(gridX), float(gridY), float(size), float(halfSize));
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  gl.EnableVertexAttribArray(GLuint(vertex_));
  gl.VertexAttribPointer(GLuint(vertex_), 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  gl.DrawArrays(GL_TRIANGLES, 0, 6);
  gl.DisableVertexAttribArray(GLuint(vertex_));
  gl.Enable(GL_BLEND);
  r.restoreState();
}

void ScenePhotograph::begin(int width, int height) {
  if (platform::render::gl::GlRenderer* gpu = GpuTransitionStep::renderer()) {
    target_ = GpuTransitionStep::whiteTarget(*gpu, width, height);
    image = target_->image();
    // The callback holds a raw pointer, so target_ has to stay alive for as long as the step can
    // be drawn.
    step_ = std::make_shared<GpuTransitionStep>(
        [target = target_.get()](GlRenderer& r) { GpuTransitionStep::photographScene(r, *target); });
    addToTransitionLayer(step_);
  } else {
    image = platform::BitmapData::create(width, height);
  }
}

// Needed only for the bitmap; with a step, the picture is renewed when the layer is drawn.
void ScenePhotograph::retake() {
  if (!step_ && image) graphics::photographScene(*image);
}

// Only the step leaves the layer. The image and its target are kept, so the last picture remains
// usable.
void ScenePhotograph::end() { removeFromTransitionLayer(step_); }

}  // namespace virelon::graphics
