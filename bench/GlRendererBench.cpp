// The GL renderer against a hand-written floor: one game-sized picture (a 1136 x 640 stage, a
// 36 x 20 layer of 32-pixel tiles and 2000 sprites of 32 pixels) drawn from display lists built
// in several ways, and the same quads drawn by a plain GL 2.1 batch with one texture (vertex
// buffer rebuilt each frame, one draw call). Both sides finish every frame (glFinish) and are
// timed alternately, frame by frame, so load from other programs falls on both alike. Prints,
// per row, the median frame time of each side and the median ratio of the pairs, then the same
// for the calling thread's CPU time per frame, our draw calls, our quads against the sprites and
// tiles given, and how far our picture is from the software renderer's (checkPicture).
//
// The calling thread's CPU is the renderer's own cost: the software driver rasterises on threads
// of its own (LP_NUM_THREADS=2 unless set otherwise), work both sides share, which the wall
// clock is mostly made of; on a real GPU the calling thread's CPU is the frame's cost. The goal:
// both ratios within 1.10 on every row, and our picture the software renderer's but at sampling
// ties (the verdict line; exit 1 otherwise).
//
// Usage: bench_gl_renderer [rounds] [frames-per-round] [text] [--sprites N] (rounds x frames
// pairs in all; only the rows whose names hold the text, when given; N sprites, 2000 by default,
// at most 15,000). Runs on SDL's offscreen driver unless SDL_VIDEODRIVER names another.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Verdict.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/display/Tilemap.h"
#include "platform/render/SoftwareRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/sdl/SdlApplication.h"

namespace {

using namespace platform;
using render::gl::GlApi;
using render::gl::GlRenderer;

constexpr int kWidth = 1136, kHeight = 640, kTile = 32, kColumns = 36, kRows = 20;
constexpr int kMostQuads = 16384;  // the floor's 16-bit indices, as the renderer's batches
int gSprites = 2000;               // --sprites N
constexpr int kSheetFrames = 8;  // the sheet is 8 x 8 frames of 32 px; the last row holds sprites
constexpr uint32_t kStageColor = 0x203040;

uint32_t nextRandom(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// Tiles are opaque noise in frames 0..55; sprites are round, soft-edged, in frames 56..63.
std::shared_ptr<BitmapData> makeSheet() {
  const int size = kSheetFrames * kTile;
  auto sheet = BitmapData::create(size, size, true, 0);
  uint32_t seed = 99;
  uint32_t* p = sheet->mutablePixels();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint32_t c = nextRandom(seed) & 0x7F7F7F;
      if (y >= size - kTile) {
        int dx = x % kTile - 16, dy = y % kTile - 16, d2 = dx * dx + dy * dy;
        uint32_t a = d2 < 13 * 13 ? 0xFF : d2 < 15 * 15 ? 0x80 : 0;
        c = a << 24 | (c | 0x808080);
      } else {
        c |= 0xFF000000u;
      }
      p[size_t(y) * size_t(size) + size_t(x)] = c;
    }
  return sheet;
}

Rectangle frameRect(int frame) {
  return {double(frame % kSheetFrames * kTile), double(frame / kSheetFrames * kTile), kTile, kTile};
}

// One quad of the floor: a sheet frame placed by a matrix, at an alpha.
struct Quad {
  Matrix m;
  Rectangle src;
  float alpha = 1;
};

struct Sprite {
  double x, y, rotation;
  int frame;
};

enum class Form { Tiles, SharedImage, EightImages, ScrollRects };

struct Row {
  std::string name;
  Form form;
  bool smoothing = false;  // the tile maps' smoothing (their default is on)
  bool rotated = false;    // sprites rotated about their centres, at alpha 0.5
};

struct Built {
  std::shared_ptr<Stage> stage;
  std::vector<Quad> quads;
  bool linear = false;
};

Built build(const Row& row, const std::shared_ptr<BitmapData>& sheet) {
  Built b;
  b.stage = std::make_shared<Stage>(kWidth, kHeight, kStageColor);
  uint32_t seed = 4242;
  auto set = std::make_shared<Tileset>(sheet);
  for (int f = 0; f < kSheetFrames * kSheetFrames; ++f) set->addRect(frameRect(f));

  auto layer = std::make_shared<Tilemap>(kColumns * kTile, kRows * kTile, set, row.smoothing);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      int f = int(nextRandom(seed) % 56);
      layer->addTile(std::make_shared<Tile>(f, x * kTile, y * kTile));
      b.quads.push_back({Matrix(1, 0, 0, 1, x * kTile, y * kTile), frameRect(f), 1});
    }
  b.stage->addChild(layer);

  std::vector<Sprite> sprites;
  for (int i = 0; i < gSprites; ++i) {
    Sprite s;
    s.x = double(nextRandom(seed) % (kWidth + 32)) - 16;
    s.y = double(nextRandom(seed) % (kHeight + 32)) - 16;
    s.rotation = row.rotated ? double(nextRandom(seed) % 360) : 0;
    s.frame = row.form == Form::SharedImage ? 56 : 56 + i % 8;
    sprites.push_back(s);
  }
  const double alpha = row.rotated ? 0.5 : 1;
  // Sprite space: the frame centred on the sprite's position.
  auto spriteMatrix = [](const Sprite& s) {
    Matrix m(1, 0, 0, 1, -16, -16);
    if (s.rotation != 0) m.rotate(s.rotation * (M_PI / 180.0));
    m.translate(s.x, s.y);
    return m;
  };
  for (const Sprite& s : sprites) b.quads.push_back({spriteMatrix(s), frameRect(s.frame), float(alpha)});

  if (row.form == Form::Tiles) {
    auto map = std::make_shared<Tilemap>(kWidth, kHeight, set, row.smoothing);
    for (const Sprite& s : sprites) {
      auto t = std::make_shared<Tile>(s.frame, s.x, s.y, 1, 1, s.rotation, 16, 16);
      t->alpha = alpha;
      map->addTile(t);
    }
    b.stage->addChild(map);
  } else {
    std::vector<std::shared_ptr<BitmapData>> images;
    for (int i = 0; i < 8; ++i) {
      auto img = BitmapData::create(kTile, kTile, true, 0);
      img->copyPixels(*sheet, frameRect(56 + i), {0, 0});
      images.push_back(img);
    }
    auto holder = std::make_shared<DisplayObjectContainer>();
    for (const Sprite& s : sprites) {
      auto actor = std::make_shared<DisplayObjectContainer>();
      actor->setX(s.x);
      actor->setY(s.y);
      actor->setRotation(s.rotation);
      actor->setAlpha(alpha);
      std::shared_ptr<Bitmap> bmp;
      if (row.form == Form::ScrollRects) {
        bmp = std::make_shared<Bitmap>(sheet);
        bmp->setScrollRect(frameRect(s.frame));
      } else {
        bmp = std::make_shared<Bitmap>(images[size_t(s.frame - 56)]);
      }
      bmp->setX(-16);
      bmp->setY(-16);
      actor->addChild(bmp);
      holder->addChild(actor);
    }
    b.stage->addChild(holder);
  }
  return b;
}

// ---------------------------------------------------------------------------------------------
// The floor: one program, one texture, one vertex buffer rebuilt each frame.

const char* kFloorVertex = R"(#version 110
attribute vec2 aPos;
attribute vec2 aTex;
attribute vec4 aColor;
uniform vec4 uView;
varying vec2 vTex;
varying vec4 vColor;
void main() {
  vTex = aTex;
  vColor = aColor;
  gl_Position = vec4(aPos * uView.xy + uView.zw, 0.0, 1.0);
}
)";
const char* kFloorFragment = R"(#version 110
uniform sampler2D uTex;
varying vec2 vTex;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(uTex, vTex) * vColor; }
)";

class Floor {
 public:
  Floor(const GlApi& gl, const BitmapData& sheet) : gl_(gl) {
    std::string log;
    program_ = render::gl::linkProgram(gl, kFloorVertex, kFloorFragment, &log);
    if (!program_) {
      std::fprintf(stderr, "floor program: %s\n", log.c_str());
      std::exit(1);
    }
    posAttr_ = gl.GetAttribLocation(program_, "aPos");
    texAttr_ = gl.GetAttribLocation(program_, "aTex");
    colorAttr_ = gl.GetAttribLocation(program_, "aColor");
    view_ = gl.GetUniformLocation(program_, "uView");
    gl.GenBuffers(1, &vbo_);
    gl.GenBuffers(1, &ibo_);
    std::vector<uint16_t> idx;
    for (int q = 0; q < kMostQuads; ++q) {
      uint16_t b = uint16_t(q * 4);
      for (uint16_t k : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(b + k));
    }
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    // Premultiplied, as the renderer keeps images.
    std::vector<uint32_t> px(size_t(sheet.width()) * size_t(sheet.height()));
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x) {
        uint32_t c = sheet.getPixel32(x, y), a = c >> 24;
        auto ch = [&](int s) { return ((c >> s & 0xFF) * a + 127) / 255 << s; };
        px[size_t(y) * size_t(sheet.width()) + size_t(x)] = a << 24 | ch(16) | ch(8) | ch(0);
      }
    texWidth_ = sheet.width();
    texHeight_ = sheet.height();
    gl.GenTextures(1, &texture_);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texWidth_, texHeight_, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  px.data());
  }

  ~Floor() {
    gl_.DeleteTextures(1, &texture_);
    gl_.DeleteBuffers(1, &vbo_);
    gl_.DeleteBuffers(1, &ibo_);
    gl_.DeleteProgram(program_);
  }

  void frame(const std::vector<Quad>& quads, bool linear) {
    const GlApi& gl = gl_;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, kWidth, kHeight);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(float(kStageColor >> 16 & 0xFF) / 255, float(kStageColor >> 8 & 0xFF) / 255,
                  float(kStageColor & 0xFF) / 255, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    verts_.clear();
    for (const Quad& q : quads) {
      const double xs[4] = {0, q.src.width, q.src.width, 0}, ys[4] = {0, 0, q.src.height, q.src.height};
      for (int i = 0; i < 4; ++i) {
        Point p = q.m.transformPoint({xs[i], ys[i]});
        verts_.insert(verts_.end(), {float(p.x), float(p.y), float((q.src.x + xs[i]) / texWidth_),
                                     float((q.src.y + ys[i]) / texHeight_), q.alpha, q.alpha, q.alpha, q.alpha});
      }
    }
    gl.UseProgram(program_);
    gl.Uniform4f(view_, 2.0f / kWidth, -2.0f / kHeight, -1.0f, 1.0f);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(float)), verts_.data(), GL_STREAM_DRAW);
    GLint maxAttribs = 0;
    gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
    for (GLint i = 0; i < maxAttribs; ++i) gl.DisableVertexAttribArray(GLuint(i));
    const GLsizei stride = 8 * sizeof(float);
    gl.EnableVertexAttribArray(GLuint(posAttr_));
    gl.VertexAttribPointer(GLuint(posAttr_), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(GLuint(texAttr_));
    gl.VertexAttribPointer(GLuint(texAttr_), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    gl.EnableVertexAttribArray(GLuint(colorAttr_));
    gl.VertexAttribPointer(GLuint(colorAttr_), 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(4 * sizeof(float)));
    gl.DrawElements(GL_TRIANGLES, GLsizei(quads.size() * 6), GL_UNSIGNED_SHORT, nullptr);
    gl.Finish();
  }

 private:
  const GlApi& gl_;
  GLuint program_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
  GLint posAttr_ = -1, texAttr_ = -1, colorAttr_ = -1, view_ = -1;
  int texWidth_ = 0, texHeight_ = 0;
  std::vector<float> verts_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double threadCpuMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// One frame of f: its wall time and the calling thread's CPU time, in ms.
struct Timed {
  double wall, cpu;
};
Timed timeFrame(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = threadCpuMillis();
  f();
  const double c1 = threadCpuMillis();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(), c1 - c0};
}

// How our picture differs from the software renderer's, the engine's own picture of the stage:
// the largest channel difference, how many pixels differ by more than 2, and how many of those
// are not sampling ties. Where a pixel centre falls within a thousandth of a texel of the edge
// between two texels of a quad covering it (a turned quad's centres land anywhere), which of the
// two it takes is rounding, float on the GPU and double on the CPU, and on these noise textures
// a texel more or less is a large difference; anywhere else the pictures must agree.
struct PictureCheck {
  int worst = 0, over = 0, offTies = 0;
};
PictureCheck checkPicture(GlRenderer& renderer, const std::function<void()>& ours, const Built& b) {
  std::vector<uint32_t> a(size_t(kWidth) * kHeight);
  ours();
  renderer.readPixels({0, 0, kWidth, kHeight}, a.data());
  render::Surface soft(kWidth, kHeight);
  render::SoftwareRenderer().renderStage(*b.stage, soft);
  std::vector<Matrix> inverses;
  for (const Quad& q : b.quads) inverses.push_back(q.m.inverted());
  const auto tie = [&](int x, int y) {
    // (Not on the quad's own sides: there the renderer breaks ties as the software renderer does.)
    const auto inner = [](double v, double extent) {
      const double r = std::round(v);
      return std::abs(v - r) < 1e-3 && r > 0 && r < extent;
    };
    for (size_t i = 0; i < b.quads.size(); ++i) {
      const Point p = inverses[i].transformPoint({x + 0.5, y + 0.5});
      const Rectangle& src = b.quads[i].src;
      if (p.x > -1 && p.y > -1 && p.x < src.width + 1 && p.y < src.height + 1 &&
          (inner(p.x, src.width) || inner(p.y, src.height)))
        return true;
    }
    return false;
  };
  PictureCheck c;
  for (size_t i = 0; i < a.size(); ++i) {
    int d = 0;
    for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int(a[i] >> s & 0xFF) - int(soft.pixels[i] >> s & 0xFF)));
    c.worst = std::max(c.worst, d);
    if (d <= 2) continue;
    ++c.over;
    if (!tie(int(i % kWidth), int(i / kWidth))) ++c.offTies;
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  long rounds = 9, frames = 10, sprites = gSprites;
  std::string only;
  for (int i = 1, positional = 0; i < argc; ++i) {
    const std::string a = argv[i];
    bool ok = true;
    if (a == "--sprites" && i + 1 < argc) ok = bench::countArgument(argv[++i], 0, kMostQuads - kColumns * kRows, "--sprites", sprites);
    else if (a.rfind("-", 0) == 0) ok = false;
    else if (positional == 0) ok = bench::countArgument(argv[i], 1, 100000, "rounds", rounds), ++positional;
    else if (positional == 1) ok = bench::countArgument(argv[i], 1, 100000, "frames-per-round", frames), ++positional;
    else if (positional == 2) only = a, ++positional;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "usage: bench_gl_renderer [rounds] [frames-per-round] [text] [--sprites N]\n");
      return 2;
    }
  }
  gSprites = int(sprites);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The driver rasterises on threads of its own, so the calling thread's CPU is the renderer's
  // and the submission's (see the top).
  setenv("LP_NUM_THREADS", "2", 0);
  sdl::WindowOptions wo;
  wo.width = kWidth;
  wo.height = kHeight;
  wo.hidden = true;
  wo.vsync = false;
  std::string error;
  auto app = sdl::SdlApplication::create(wo, &error);
  if (!app) {
    std::fprintf(stderr, "no GL window: %s\n", error.c_str());
    return bench::verdict({}, "no GL window");
  }
  GlRenderer& renderer = *app->glRenderer();
  renderer.setWindowSize(kWidth, kHeight);
  auto sheet = makeSheet();
  Floor floor(renderer.gl(), *sheet);

  const std::vector<Row> rows = {
      {"tiles", Form::Tiles},
      {"one shared image", Form::SharedImage},
      {"8 images of one sheet", Form::EightImages},
      {"one sheet, scroll rectangles", Form::ScrollRects},
      {"tiles, default smoothing", Form::Tiles, Tilemap::kDefaultSmoothing},
      {"rotated, alpha 0.5: tiles", Form::Tiles, false, true},
      {"rotated, alpha 0.5: shared image", Form::SharedImage, false, true},
      {"rotated, alpha 0.5: 8 images", Form::EightImages, false, true},
  };
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("%d sprites on %d tiles, %ld rounds x %ld frames; the software driver's rasterising threads: "
              "LP_NUM_THREADS=%s\n",
              gSprites, kColumns * kRows, rounds, frames, threads ? threads : "(unset)");
  std::printf("%-36s %9s %9s %6s %9s %9s %6s %6s %6s %6s %s\n", "row", "ours ms", "floor ms", "ratio", "ours cpu",
              "floor cpu", "ratio", "calls", "quads", "given", "picture");
  constexpr double kGoal = 1.10;
  bench::Figure worstWall{"", -INFINITY, kGoal}, worstCpu{"", -INFINITY, kGoal}, wrongPixels{"", -INFINITY, 0};
  for (const Row& row : rows) {
    if (row.name.find(only) == std::string::npos) continue;
    Built b = build(row, sheet);
    auto ours = [&] {
      renderer.restoreState();
      renderer.renderStage(*b.stage);
      renderer.endFrame();
      renderer.gl().Finish();
    };
    auto theFloor = [&] { floor.frame(b.quads, b.linear); };
    // Each row is a scene of its own, as the game's scene switch makes one: without it a row
    // would draw with the image clamp a row before it needed, which a scene keeps until its
    // check frame. Its frames up to that check upload and warm up.
    renderer.releaseSceneStorage();
    for (uint64_t i = 0; i <= GlRenderer::kSceneProgramFrames; ++i) ours();
    renderer.resetStats();
    ours();
    const uint64_t calls = renderer.stats().drawCalls, quads = renderer.stats().quads;
    const PictureCheck picture = checkPicture(renderer, ours, b);
    // Frame by frame, each side first in turn: load from elsewhere falls on both alike. The
    // ratio is the median of the pairs' ratios.
    std::vector<double> o, f, ratios, oc, fc, cpuRatios;
    for (long r = 0; r < rounds * frames; ++r) {
      Timed a, b;
      if (r % 2) {
        b = timeFrame(theFloor);
        a = timeFrame(ours);
      } else {
        a = timeFrame(ours);
        b = timeFrame(theFloor);
      }
      o.push_back(a.wall);
      f.push_back(b.wall);
      ratios.push_back(a.wall / b.wall);
      oc.push_back(a.cpu);
      fc.push_back(b.cpu);
      cpuRatios.push_back(a.cpu / b.cpu);
    }
    const double wall = median(ratios), cpu = median(cpuRatios);
    std::printf("%-36s %9.3f %9.3f %6.2f %9.3f %9.3f %6.2f %6llu %6llu %6zu worst %d, %d px over 2, %d off ties\n",
                row.name.c_str(), median(o), median(f), wall, median(oc), median(fc), cpu,
                static_cast<unsigned long long>(calls), static_cast<unsigned long long>(quads), b.quads.size(),
                picture.worst, picture.over, picture.offTies);
    std::fflush(stdout);
    if (!(wall <= worstWall.value)) worstWall = {"wall ratio (worst row: " + row.name + ")", wall, kGoal};
    if (!(cpu <= worstCpu.value)) worstCpu = {"calling thread's CPU ratio (worst row: " + row.name + ")", cpu, kGoal};
    if (!(picture.offTies <= wrongPixels.value))
      wrongPixels = {"pixels off the software renderer's picture (worst row: " + row.name + ")", double(picture.offTies), 0};
  }
  if (worstWall.name.empty()) return bench::verdict({}, "no row's name holds '" + only + "'");
  if (wrongPixels.value <= 0) std::printf("our picture is the software renderer's on every row, but at sampling ties\n");
  return bench::verdict({worstWall, worstCpu, wrongPixels});
}
