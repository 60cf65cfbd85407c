// The program against hand-written GL programs that draw the same picture, run as child processes
// one after another:
//
// - frame: the program (its real start-up, window and frame loop, paced to 65 frames a second)
//   taken to a level of the sample game (by default the busiest level of each of the five
//   temples, one after the other), against a hand loop drawing the quads of that level's
//   frame (the same images, the same background pieces at the same scale, as plain textured
//   quads of one program, one texture per image, the vertex buffer rebuilt each frame, paced the
//   same way and waiting for each frame as the program does; a first quad that fills the whole
//   stage with one opaque colour is its clear colour, as in the program), and against the
//   minimal loop, which replays one frame of the program's own as its GL renderer drew it
//   (recorded on the program's run: its atlas pages and textures read back, its draw calls with
//   their programs, state, uniforms and vertices) and nothing else: each frame the clear, for
//   each draw call its state, its vertices sent and the call, then the swap. So frame / minimal
//   is what everything but the drawing costs: the engine's step, the display tree, flattening,
//   batching. The replay's first frame is read back against the program's picture of the same
//   frame. The hand windows are the program's stage size. Per side: the calling thread's CPU per
//   frame (the software driver fills pixels on threads of its own, LP_NUM_THREADS=2 unless set:
//   what is left is the side's own work, the engine's and the renderer's for the program, the
//   quads' vertices for the hand loop, with the GL submission of each), the whole process's CPU
//   per frame and the frames a second reached. The three sides of a pair run one after another
//   (three at once, or two, do not hold 65 frames a second on two cores), the program between the
//   two loops, each loop first in turn; a pair where a side stayed below 64 frames a second is run
//   again, twice at most, and then left out as not judged, since a program that misses its rate
//   runs more than one step a frame.
// - startup: from the start of the process to its first frame shown: the program against a hand
//   program that opens the same window, reads the files the program opened before its first
//   frame (the game's configuration and the data files the engine opens for the first screen,
//   noted through inotify on a run of the program) and draws the images among them.
//
// Prints a table per level (each pair's figures, its ratios, its load: the larger 1-minute load
// average of its start and its end, and whether it was judged), a row per level of the medians
// of its judged pairs, one table for start-up with its median, the load before and after, and the
// verdict line. Goals: the engine ratio (the calling threads' CPU, program / hand loop), the
// median of every judged pair of every level, within 1.8; the frame (the whole processes'),
// each level's median, within 1.25x the hand loop and 1.5x the minimal loop; start-up within
// 1.3x. On the busiest levels the program's thread costs 0.4-0.5 ms a frame: its draw calls in
// the driver about as much as the hand loop's whole thread (0.2-0.3 ms), the game's steps about
// 0.1 ms (1.54 a frame), the rest the display tree, flattening, batching and events. So the
// engine ratio reads about 1.6, a step twice as slow adds about 0.4 to it and a submission twice
// as slow about 0.9; the goal stands half a doubled step above the engine's figure. One pair's
// ratio moves by a tenth or two on a busy machine (the same loop's thread costs 20% more in one
// second than in the next), the median of fifteen pairs by about 0.05. Exits 1 when one is above
// its goal, when a level has a pair not judged, when the replayed frame is not the program's
// picture on some level (the minimal loop would then not draw what the program draws) or when a
// side gives no figure.
//
// Built beside the program (the game's files are found in the program's folder).
// Usage: game/bench_game_frame [pairs] [seconds] [scene...]   (defaults: 3 pairs of 4 s on each
// temple's busiest level); game/bench_game_frame scan scene... prints what each scene draws.
// SDL's offscreen driver unless SDL_VIDEODRIVER names another; the software GL driver filling
// pixels on two threads of its own for the frames and on the calling thread for start-up, unless
// LP_NUM_THREADS says otherwise.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Verdict.h"
#include "core/Pool.h"
#include "platform/app/FramePacer.h"
#include "platform/audio/Audio.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Png.h"
#include "platform/display/Stage.h"
#include "platform/headless/AssetLibrary.h"
#include "platform/render/Flatten.h"
#include "platform/render/PathGeometry.h"
#include "platform/render/gl/GlFrameReplay.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlShaders.h"
#include "scripts/Scripts.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/SdlHost.h"
#include "virelon/behavior/Script.h"
#include "virelon/engine/Engine.h"
#include "virelon/models/Media.h"

extern char** environ;

namespace {

using platform::render::gl::GlApi;

// The level of each temple with the most to draw (most quads once entered, counted with the
// "scan" mode over the levels with the most actors and tiles): Level 28 of the Incan temple, 43
// of the Pyramid, 75 of Atlantis, 112 of the Volcano and 144 of the Crystal caves.
constexpr int32_t kBusiestLevels[] = {42, 71, 106, 148, 197};
constexpr double kFrameRate = 65;
constexpr double kWarmUpSeconds = 2;

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// When the parent started this child (CLOCK_MONOTONIC, from the environment).
double spawnedAt() {
  const char* v = std::getenv("GAME_FRAME_BENCH_SPAWNED");
  return v ? std::atof(v) : monotonicSeconds();
}

std::string dumpPath() { return (virelon::app::programFolder() / "bench_game_frame.quads").string(); }
std::string filesPath() { return (virelon::app::programFolder() / "bench_game_frame.files").string(); }
std::string recordPath() { return (virelon::app::programFolder() / "bench_game_frame.draws").string(); }
std::string windowPath() { return (virelon::app::programFolder() / "bench_game_frame.window").string(); }

// ---------------------------------------------------------------------------------------------
// The picture as plain quads: what the hand loop draws.

struct HandQuad {
  int image = -1;  // -1: solid colour
  float x[4], y[4], u[4], v[4];  // device corners; texels
  float mul[4];                   // premultiplied colour multiplier
};

struct HandPicture {
  uint32_t stageColor = 0;
  int width = 0, height = 0;  // the program's stage (its window), in device pixels
  struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, top row first
  };
  std::vector<Image> images;
  std::vector<HandQuad> quads;
  int skipped = 0;  // items the quads leave out (masked shapes, groups, custom drawing)
};

void writePicture(const HandPicture& p, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  auto put = [&](const void* d, size_t n) { out.write(static_cast<const char*>(d), std::streamsize(n)); };
  const uint32_t counts[6] = {p.stageColor,      uint32_t(p.width),   uint32_t(p.height),
                              uint32_t(p.images.size()), uint32_t(p.quads.size()), uint32_t(p.skipped)};
  put(counts, sizeof counts);
  for (const auto& img : p.images) {
    const int32_t wh[2] = {img.width, img.height};
    put(wh, sizeof wh);
    put(img.pixels.data(), img.pixels.size() * 4);
  }
  put(p.quads.data(), p.quads.size() * sizeof(HandQuad));
}

bool readPicture(HandPicture& p, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  auto get = [&](void* d, size_t n) { return bool(in.read(static_cast<char*>(d), std::streamsize(n))); };
  uint32_t counts[6];
  if (!get(counts, sizeof counts) || counts[1] == 0 || counts[2] == 0 || counts[1] > 8192 || counts[2] > 8192)
    return false;
  p.stageColor = counts[0];
  p.width = int(counts[1]);
  p.height = int(counts[2]);
  p.skipped = int(counts[5]);
  p.images.resize(counts[3]);
  for (auto& img : p.images) {
    int32_t wh[2];
    if (!get(wh, sizeof wh) || wh[0] <= 0 || wh[1] <= 0 || wh[0] > 8192 || wh[1] > 8192) return false;
    img.width = wh[0];
    img.height = wh[1];
    img.pixels.resize(size_t(wh[0]) * size_t(wh[1]));
    if (!get(img.pixels.data(), img.pixels.size() * 4)) return false;
  }
  p.quads.resize(counts[4]);
  return get(p.quads.data(), p.quads.size() * sizeof(HandQuad));
}

// The quads of the stage's frame as the program draws it, the images read back from the GPU
// (the program keeps many only as textures).
HandPicture pictureOf(platform::Stage& stage, platform::render::gl::GlRenderer& gl) {
  using namespace platform;
  HandPicture pic;
  pic.stageColor = stage.color().value_or(0);
  pic.width = stage.stageWidth();
  pic.height = stage.stageHeight();
  render::DrawList list;
  render::FlattenOptions o;
  o.clip = {0, 0, stage.stageWidth(), stage.stageHeight()};
  render::flatten(stage, o, list);
  std::map<const BitmapData*, int> index;
  auto imageIndex = [&](const BitmapData& img) {
    auto [it, fresh] = index.emplace(&img, int(pic.images.size()));
    if (!fresh) return it->second;
    HandPicture::Image out;
    out.width = img.width();
    out.height = img.height();
    out.pixels.resize(size_t(img.width()) * size_t(img.height()));
    auto target = gl.createTarget(img.width(), img.height());
    gl.setRenderTarget(target.get());
    gl.clear(0, 0, 0, 0);
    render::DrawList one;
    render::appendImage(one, img, Matrix(), ColorTransform(), BlendMode::Normal, {0, 0, img.width(), img.height()},
                        false);
    one.items.back().blend = BlendMode::Normal;
    gl.render(one);
    gl.readPixels({0, 0, img.width(), img.height()}, out.pixels.data());
    gl.setRenderTarget(nullptr);
    pic.images.push_back(std::move(out));
    return it->second;
  };
  auto alphaOf = [](const ColorTransform& c) { return float(std::clamp(c.alphaMultiplier, 0.0, 1.0)); };
  for (const render::DrawItem& item : list.items) {
    if (item.kind == render::DrawItem::Kind::Image && item.image) {
      HandQuad q;
      q.image = imageIndex(*item.image);
      const double W = item.source.width, H = item.source.height;
      const double xs[4] = {0, W, W, 0}, ys[4] = {0, 0, H, H};
      for (int k = 0; k < 4; ++k) {
        Point p = item.matrix.transformPoint({xs[k], ys[k]});
        q.x[k] = float(p.x);
        q.y[k] = float(p.y);
        q.u[k] = float(item.source.x + xs[k]);
        q.v[k] = float(item.source.y + ys[k]);
      }
      const float a = alphaOf(*item.color);
      std::fill(q.mul, q.mul + 4, a);
      pic.quads.push_back(q);
      continue;
    }
    const GraphicsDraw* d = item.kind == render::DrawItem::Kind::Shape ? item.shape : nullptr;
    const FillStyle* fill = d && d->kind == GraphicsDraw::Kind::Fill ? d->fill.get() : nullptr;
    Rectangle r;
    if (!fill || !render::axisRect(d->path, item.matrix, r)) {
      ++pic.skipped;
      continue;
    }
    const Rectangle b = r.intersection({double(item.bounds.x), double(item.bounds.y), double(item.bounds.width),
                                        double(item.bounds.height)});
    if (b.width <= 0 || b.height <= 0) continue;
    const float a = alphaOf(*item.color);
    if (fill->kind == FillStyle::Kind::Solid) {
      HandQuad q;
      const uint32_t c = fill->color;
      const float fa = float(std::clamp(fill->alpha, 0.0, 1.0)) * a;
      q.mul[0] = float((c >> 16) & 0xFF) / 255 * fa, q.mul[1] = float((c >> 8) & 0xFF) / 255 * fa;
      q.mul[2] = float(c & 0xFF) / 255 * fa, q.mul[3] = fa;
      const double xs[4] = {b.x, b.right(), b.right(), b.x}, ys[4] = {b.y, b.y, b.bottom(), b.bottom()};
      for (int k = 0; k < 4; ++k) q.x[k] = float(xs[k]), q.y[k] = float(ys[k]), q.u[k] = q.v[k] = 0;
      pic.quads.push_back(q);
      continue;
    }
    const Matrix t = fill->matrix.then(item.matrix);
    if (fill->kind != FillStyle::Kind::Bitmap || !fill->bitmap || !t.isAxisAligned() || t.a == 0 || t.d == 0) {
      ++pic.skipped;
      continue;
    }
    // A background: one quad per repeat of its image over the rectangle, at the same scale.
    const int img = imageIndex(*fill->bitmap);
    const double W = fill->bitmap->width(), H = fill->bitmap->height();
    Matrix inv = t;
    inv.invert();
    const Point p0 = inv.transformPoint({b.x, b.y}), p1 = inv.transformPoint({b.right(), b.bottom()});
    const double u0 = std::min(p0.x, p1.x), u1 = std::max(p0.x, p1.x), v0 = std::min(p0.y, p1.y),
                 v1 = std::max(p0.y, p1.y);
    const double i0 = fill->repeat ? std::floor(u0 / W) : 0, i1 = fill->repeat ? std::floor(u1 / W) : 0;
    const double j0 = fill->repeat ? std::floor(v0 / H) : 0, j1 = fill->repeat ? std::floor(v1 / H) : 0;
    for (double j = j0; j <= j1; ++j)
      for (double i = i0; i <= i1; ++i) {
        const double a0 = fill->repeat ? std::max(u0, i * W) : u0, a1 = fill->repeat ? std::min(u1, (i + 1) * W) : u1;
        const double c0 = fill->repeat ? std::max(v0, j * H) : v0, c1 = fill->repeat ? std::min(v1, (j + 1) * H) : v1;
        if (!(a1 > a0 && c1 > c0)) continue;
        HandQuad q;
        q.image = img;
        const double us[4] = {a0, a1, a1, a0}, vs[4] = {c0, c0, c1, c1};
        for (int k = 0; k < 4; ++k) {
          Point p = t.transformPoint({us[k], vs[k]});
          q.x[k] = float(p.x), q.y[k] = float(p.y);
          q.u[k] = float(us[k] - i * W), q.v[k] = float(vs[k] - j * H);
        }
        std::fill(q.mul, q.mul + 4, a);
        pic.quads.push_back(q);
      }
  }
  return pic;
}

// ---------------------------------------------------------------------------------------------
// The program's recorded frame: what the minimal loop replays.

using platform::render::gl::GlFrameRecord;

void writeRecord(const GlFrameRecord& r, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  auto put = [&](const void* d, size_t n) { out.write(static_cast<const char*>(d), std::streamsize(n)); };
  auto number = [&](int64_t v) { put(&v, sizeof v); };
  auto floats = [&](const std::vector<float>& v) {
    number(int64_t(v.size()));
    put(v.data(), v.size() * sizeof(float));
  };
  number(r.width), number(r.height);
  put(r.clearColor.data(), sizeof r.clearColor);
  number(int64_t(r.draws.size()));
  for (const GlFrameRecord::Draw& d : r.draws) {
    number(int64_t(d.program)), number(d.floatsPerVertex), number(d.texture), number(d.linear), number(d.blend);
    number(d.sourceFactor), number(d.destinationFactor), number(d.matrixCount), number(d.output), number(d.quads);
    put(d.view.data(), sizeof d.view);
    put(d.paintMap.data(), sizeof d.paintMap);
    floats(d.matrices), floats(d.matrixOffsets), floats(d.vertices);
  }
  number(int64_t(r.textures.size()));
  for (const GlFrameRecord::Texture& t : r.textures) {
    number(t.id), number(t.width), number(t.height);
    put(t.texels.data(), t.texels.size() * 4);
  }
  put(r.picture.data(), r.picture.size() * 4);
}

bool readRecord(GlFrameRecord& r, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  bool ok = true;
  auto get = [&](void* d, size_t n) { ok = ok && bool(in.read(static_cast<char*>(d), std::streamsize(n))); };
  auto number = [&](int64_t low, int64_t high) {
    int64_t v = 0;
    get(&v, sizeof v);
    if (v < low || v > high) ok = false;
    return ok ? v : low;
  };
  auto floats = [&](std::vector<float>& v, int64_t most) {
    v.resize(size_t(number(0, most)));
    get(v.data(), v.size() * sizeof(float));
  };
  r.width = int(number(1, 8192)), r.height = int(number(1, 8192));
  get(r.clearColor.data(), sizeof r.clearColor);
  r.draws.resize(size_t(number(0, 100000)));
  for (GlFrameRecord::Draw& d : r.draws) {
    d.program = platform::render::gl::DrawProgram(number(0, platform::render::gl::kDrawProgramKinds - 1));
    d.floatsPerVertex = int(number(1, platform::render::gl::kFloatsPerVertex));
    d.texture = GLuint(number(0, UINT32_MAX)), d.linear = number(0, 1) != 0, d.blend = number(0, 1) != 0;
    d.sourceFactor = GLenum(number(0, UINT32_MAX)), d.destinationFactor = GLenum(number(0, UINT32_MAX));
    d.matrixCount = int(number(0, platform::render::gl::kMaxColorMatrices));
    d.output = int(number(0, 1)), d.quads = int(number(0, 16384));
    get(d.view.data(), sizeof d.view);
    get(d.paintMap.data(), sizeof d.paintMap);
    floats(d.matrices, 16 * platform::render::gl::kMaxColorMatrices);
    floats(d.matrixOffsets, 4 * platform::render::gl::kMaxColorMatrices);
    floats(d.vertices, int64_t(d.quads) * 4 * d.floatsPerVertex);
    ok = ok && d.vertices.size() == size_t(d.quads) * 4 * size_t(d.floatsPerVertex) &&
         d.matrices.size() == size_t(d.matrixCount) * 16 && d.matrixOffsets.size() == size_t(d.matrixCount) * 4;
  }
  r.textures.resize(size_t(number(0, 4096)));
  for (GlFrameRecord::Texture& t : r.textures) {
    t.id = GLuint(number(1, UINT32_MAX)), t.width = int(number(1, 16384)), t.height = int(number(1, 16384));
    if (!ok) return false;
    t.texels.resize(size_t(t.width) * size_t(t.height));
    get(t.texels.data(), t.texels.size() * 4);
  }
  if (!ok) return false;
  r.picture.resize(size_t(r.width) * size_t(r.height));
  get(r.picture.data(), r.picture.size() * 4);
  return ok;
}

// ---------------------------------------------------------------------------------------------
// The program's side: the real start-up and frames, through a host that adds the bench's own
// steps to each frame.

class BenchHost final : public virelon::app::Host {
 public:
  explicit BenchHost(std::function<bool(platform::sdl::SdlApplication&, uint64_t frame)> afterFrame)
      : inner_(virelon::app::programFolder()), afterFrame_(std::move(afterFrame)) {}
  // The size the window is opened at goes to windowPath(): the hand windows are opened the same
  // way (the program then sizes it to the stage), since on some drivers the surface keeps the
  // first size, and where its rows start decides how a texel boundary near a pixel centre falls.
  void createWindow(const core::Map& attributes) override {
    inner_.createWindow(attributes);
    if (platform::sdl::SdlApplication* app = inner_.application())
      std::ofstream(windowPath()) << app->window().width() << " " << app->window().height() << "\n";
  }
  platform::Stage& stage() override { return inner_.stage(); }
  virelon::app::HostWindow& window() override { return inner_.window(); }
  int32_t getTimer() const override { return inner_.getTimer(); }
  platform::AssetLibrary& assets() override { return inner_.assets(); }
  std::shared_ptr<platform::AssetLibrary> assetsPtr() override { return inner_.assetsPtr(); }
  virelon::JoystickSource* joysticks() override { return inner_.joysticks(); }
  void showMessageBox(std::string_view title, std::string_view, std::string_view logged) override {
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(logged.size()), logged.data());
  }
  void logError(std::string_view line) override { inner_.logError(line); }
  void setCursorVisible(bool visible) override { inner_.setCursorVisible(visible); }
  // The program's loop (SdlApplication::exec), with the bench's step after each frame.
  int exec() override {
    platform::sdl::SdlApplication& app = *inner_.application();
    platform::FramePacer pacer(kFrameRate);
    const double start = monotonicSeconds();
    uint64_t frames = 0;
    while (app.running()) {
      if (!app.frame()) break;
      if (!afterFrame_(app, ++frames)) break;
      int64_t wait = pacer.waitAfterFrame(int64_t((monotonicSeconds() - start) * 1e6));
      if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
    return 0;
  }
  void quit(int code) override { inner_.quit(code); }

 private:
  virelon::app::SdlHost inner_;
  std::function<bool(platform::sdl::SdlApplication&, uint64_t)> afterFrame_;
};

int runProgram(const std::string& mode, int32_t scene, double seconds) {
  const double spawned = spawnedAt();
  // As the program's main starts.
  scripts::registerAll();
  virelon::models::Media::audio = platform::openAudioDevice();
  double measureStart = 0, cpuStart = 0, threadStart = 0, enteredAt = 0;
  uint64_t measureFrames = 0, firstMeasured = 0;
  int result = 1;
  GlFrameRecord record;
  bool recording = false;
  BenchHost host([&](platform::sdl::SdlApplication& app, uint64_t frame) {
    const double now = monotonicSeconds();
    if (recording) {
      // The frame just shown was recorded; the hand loop's quads are taken from the same frame.
      if (!record.unreplayable.empty()) {
        std::printf("unreplayable %s\n", record.unreplayable.c_str());
        return false;
      }
      writeRecord(record, recordPath());
      size_t quads = 0, vertexBytes = 0, texels = 0;
      for (const auto& d : record.draws) quads += size_t(d.quads), vertexBytes += d.vertices.size() * sizeof(float);
      for (const auto& t : record.textures) texels += t.texels.size();
      std::printf("replayed frame: %zu draw calls, %zu quads, %.1f kB of vertices, %zu textures of %.2f Mtexels\n",
                  record.draws.size(), quads, double(vertexBytes) / 1000, record.textures.size(), double(texels) / 1e6);
      HandPicture pic = pictureOf(app.stage(), *app.glRenderer());
      writePicture(pic, dumpPath());
      auto shot = app.glRenderer()->screenshot();
      platform::savePngFile(*shot, (virelon::app::programFolder() / "bench_game_frame.png").string());
      std::printf("quads %zu skipped %d stage %d x %d\n", pic.quads.size(), pic.skipped, pic.width, pic.height);
      result = 0;
      return false;
    }
    if (mode == "startup") {
      std::printf("startup_ms %.3f stage %d %d\n", (now - spawned) * 1000, app.stage().stageWidth(),
                  app.stage().stageHeight());
      result = 0;
      return false;
    }
    virelon::Engine* engine = virelon::Engine::engine;
    if (frame == 1 && engine) engine->switchScene(scene);
    if (enteredAt == 0) {
      if (virelon::behavior::Script::getCurrentScene() == scene) enteredAt = now;
      if (frame > 2000) return false;
      return true;
    }
    if (mode == "scan") {
      if (now - enteredAt < kWarmUpSeconds) return true;
      HandPicture pic = pictureOf(app.stage(), *app.glRenderer());
      std::printf("scene %d quads %zu skipped %d\n", scene, pic.quads.size(), pic.skipped);
      result = 0;
      return false;
    }
    if (measureStart == 0) {
      if (now - enteredAt < kWarmUpSeconds) return true;
      measureStart = now;
      cpuStart = processCpuSeconds();
      threadStart = threadCpuSeconds();
      firstMeasured = frame;
      app.glRenderer()->resetStats();
      return true;
    }
    if (now - measureStart < seconds) return true;
    measureFrames = frame - firstMeasured;
    const double cpu = processCpuSeconds() - cpuStart, thread = threadCpuSeconds() - threadStart;
    std::printf("cpu_ms %.4f thread_ms %.4f fps %.2f\n", cpu * 1000 / double(measureFrames),
                thread * 1000 / double(measureFrames), double(measureFrames) / (now - measureStart));
    if (mode == "dump") {
      const auto& st = app.glRenderer()->stats();
      std::printf("per frame: %.1f draw calls, %.1f quads, %.1f of them by the general programs\n",
                  double(st.drawCalls) / double(measureFrames), double(st.quads) / double(measureFrames),
                  double(st.generalQuads) / double(measureFrames));
      // The next frame is recorded for the minimal loop.
      app.glRenderer()->recordNextFrame(&record);
      recording = true;
      return true;
    }
    result = 0;
    return false;
  });
  virelon::app::ApplicationMain::run(host);
  std::fflush(stdout);
  // Leaves at once: the measure is taken, and closing is not what is measured.
  std::_Exit(result);
}

// ---------------------------------------------------------------------------------------------
// The hand side.

const char* kHandVertex = R"(#version 110
attribute vec2 aPos;
attribute vec2 aTex;
attribute vec4 aMul;
uniform vec4 uView;
varying vec2 vTex;
varying vec4 vMul;
void main() {
  vTex = aTex;
  vMul = aMul;
  gl_Position = vec4(aPos * uView.xy + uView.zw, 0.0, 1.0);
}
)";
const char* kHandFragment = R"(#version 110
uniform sampler2D uTex;
varying vec2 vTex;
varying vec4 vMul;
void main() { gl_FragColor = texture2D(uTex, vTex) * vMul; }
)";

struct HandWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlApi gl;
};

// A window of the program's stage size (the picture's, or the one the program reported), opened
// at the size the program opened its own at and then sized to the stage, as the program's is.
bool openHandWindow(HandWindow& w, int width, int height) {
  if (width <= 0 || height <= 0) {
    SDL_SetError("no stage size for the hand window");
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  int openedWidth = 0, openedHeight = 0;
  if (!(std::ifstream(windowPath()) >> openedWidth >> openedHeight) || openedWidth <= 0 || openedHeight <= 0)
    openedWidth = width, openedHeight = height;
  w.window = SDL_CreateWindow("hand", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, openedWidth, openedHeight,
                              SDL_WINDOW_OPENGL);
  if (!w.window) return false;
  if (openedWidth != width || openedHeight != height) SDL_SetWindowSize(w.window, width, height);
  w.context = SDL_GL_CreateContext(w.window);
  if (!w.context) return false;
  SDL_GL_MakeCurrent(w.window, w.context);
  SDL_GL_SetSwapInterval(1);
  return w.gl.load(reinterpret_cast<GlApi::Loader>(SDL_GL_GetProcAddress));
}

// Whether a quad paints the whole of a width x height stage with one opaque colour.
bool coversStageOpaquely(const HandQuad& q, int width, int height) {
  const auto [x0, x1] = std::minmax_element(q.x, q.x + 4);
  const auto [y0, y1] = std::minmax_element(q.y, q.y + 4);
  // An axis-aligned rectangle: its corners pair up on two columns and two rows.
  for (int k = 0; k < 4; ++k)
    if ((q.x[k] != *x0 && q.x[k] != *x1) || (q.y[k] != *y0 && q.y[k] != *y1)) return false;
  return q.image < 0 && q.mul[3] == 1 && *x0 <= 0 && *y0 <= 0 && *x1 >= float(width) && *y1 >= float(height);
}

class HandDrawer {
 public:
  // A first quad of one opaque colour covering the whole stage is the clear, as in the program.
  HandDrawer(const GlApi& gl, const HandPicture& pic) : gl_(gl), pic_(pic) {
    if (!pic.quads.empty() && coversStageOpaquely(pic.quads.front(), pic.width, pic.height)) {
      const HandQuad& q = pic.quads.front();
      clear_ = {q.mul[0], q.mul[1], q.mul[2]};
      firstQuad_ = 1;
    }
    std::string log;
    program_ = platform::render::gl::linkProgram(gl, kHandVertex, kHandFragment, &log);
    if (!program_) {
      std::fprintf(stderr, "hand program: %s\n", log.c_str());
      std::_Exit(1);
    }
    pos_ = gl.GetAttribLocation(program_, "aPos");
    tex_ = gl.GetAttribLocation(program_, "aTex");
    mul_ = gl.GetAttribLocation(program_, "aMul");
    view_ = gl.GetUniformLocation(program_, "uView");
    gl.GenBuffers(1, &vbo_);
    const uint32_t white = 0xFFFFFFFFu;
    white_ = upload(1, 1, &white);
    for (const auto& img : pic.images) {
      // GL rows bottom up: the picture is stored flipped, texel rows counted from the top.
      std::vector<uint32_t> rows(img.pixels.size());
      for (int y = 0; y < img.height; ++y)
        std::copy_n(img.pixels.data() + size_t(y) * size_t(img.width), img.width,
                    rows.data() + size_t(img.height - 1 - y) * size_t(img.width));
      textures_.push_back(upload(img.width, img.height, rows.data()));
    }
  }

  void frame() {
    const GlApi& gl = gl_;
    const int w = pic_.width, h = pic_.height;
    gl.Viewport(0, 0, w, h);
    const uint32_t c = pic_.stageColor;
    if (firstQuad_)
      gl.ClearColor(clear_[0], clear_[1], clear_[2], 1);
    else
      gl.ClearColor(float((c >> 16) & 0xFF) / 255, float((c >> 8) & 0xFF) / 255, float(c & 0xFF) / 255, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program_);
    gl.Uniform4f(view_, 2.0f / float(w), -2.0f / float(h), -1.0f, 1.0f);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    verts_.clear();
    runs_.clear();
    for (size_t i = firstQuad_; i < pic_.quads.size(); ++i) {
      const HandQuad& q = pic_.quads[i];
      const float tw = q.image < 0 ? 1 : float(pic_.images[size_t(q.image)].width);
      const float th = q.image < 0 ? 1 : float(pic_.images[size_t(q.image)].height);
      if (runs_.empty() || runs_.back().image != q.image) runs_.push_back({q.image, int(verts_.size() / 8), 0});
      for (int k : {0, 1, 2, 0, 2, 3})
        verts_.insert(verts_.end(),
                      {q.x[k], q.y[k], q.u[k] / tw, 1 - q.v[k] / th, q.mul[0], q.mul[1], q.mul[2], q.mul[3]});
      runs_.back().count += 6;
    }
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(float)), verts_.data(), GL_STREAM_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    gl.EnableVertexAttribArray(GLuint(pos_));
    gl.VertexAttribPointer(GLuint(pos_), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(GLuint(tex_));
    gl.VertexAttribPointer(GLuint(tex_), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    gl.EnableVertexAttribArray(GLuint(mul_));
    gl.VertexAttribPointer(GLuint(mul_), 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    gl.ActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs_) {
      gl.BindTexture(GL_TEXTURE_2D, r.image < 0 ? white_ : textures_[size_t(r.image)]);
      gl.DrawArrays(GL_TRIANGLES, r.first, r.count);
    }
  }
  bool clears() const { return firstQuad_ == 1; }

 private:
  struct Run {
    int image, first, count;
  };
  GLuint upload(int w, int h, const uint32_t* px) {
    GLuint t = 0;
    gl_.GenTextures(1, &t);
    gl_.BindTexture(GL_TEXTURE_2D, t);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px);
    return t;
  }
  const GlApi& gl_;
  const HandPicture& pic_;
  GLuint program_ = 0, vbo_ = 0, white_ = 0;
  GLint pos_ = -1, tex_ = -1, mul_ = -1, view_ = -1;
  std::vector<GLuint> textures_;
  std::vector<float> verts_;
  std::vector<Run> runs_;
  size_t firstQuad_ = 0;  // 1 when the first quad is the clear
  std::array<float, 3> clear_{};
};

// Waits for the frame before the last one, as the program's frameShown does.
void shown(const GlApi& gl) {
  static GLsync fence = nullptr;
  if (!gl.hasSync()) {
    gl.Finish();
    return;
  }
  if (fence) {
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    while (gl.ClientWaitSync(fence, flags, 100'000'000) == GL_TIMEOUT_EXPIRED) flags = 0;
    gl.DeleteSync(fence);
  }
  fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// The frames of `draw` paced as the program's, each shown and waited for as the program does;
// after the warm-up, the process's CPU per frame and the frames a second over `seconds`.
[[noreturn]] void measureFrames(HandWindow& w, double seconds, const std::function<void()>& draw,
                                const std::string& note) {
  platform::FramePacer pacer(kFrameRate);
  const double start = monotonicSeconds();
  double measureStart = 0, cpuStart = 0, threadStart = 0;
  uint64_t frames = 0, first = 0;
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    draw();
    SDL_GL_SwapWindow(w.window);
    shown(w.gl);
    ++frames;
    const double now = monotonicSeconds();
    if (measureStart == 0 && now - start >= kWarmUpSeconds) {
      measureStart = now;
      cpuStart = processCpuSeconds();
      threadStart = threadCpuSeconds();
      first = frames;
    } else if (measureStart != 0 && now - measureStart >= seconds) {
      const double cpu = processCpuSeconds() - cpuStart, thread = threadCpuSeconds() - threadStart;
      std::printf("cpu_ms %.4f thread_ms %.4f fps %.2f %s\n", cpu * 1000 / double(frames - first),
                  thread * 1000 / double(frames - first), double(frames - first) / (now - measureStart), note.c_str());
      std::fflush(stdout);
      std::_Exit(0);
    }
    int64_t wait = pacer.waitAfterFrame(int64_t((now - start) * 1e6));
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
  }
}

// The hand loop.
int runHandFrames(double seconds) {
  HandPicture pic;
  if (!readPicture(pic, dumpPath())) {
    std::fprintf(stderr, "no picture at %s (the program's run writes it)\n", dumpPath().c_str());
    return 1;
  }
  HandWindow w;
  if (!openHandWindow(w, pic.width, pic.height)) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  HandDrawer drawer(w.gl, pic);
  measureFrames(w, seconds, [&] { drawer.frame(); }, drawer.clears() ? "fill_as_clear 1" : "fill_as_clear 0");
}

// The minimal loop: the program's recorded frame replayed. Its first frame is read back against
// the program's picture before it is shown.
int runReplayFrames(double seconds) {
  GlFrameRecord record;
  if (!readRecord(record, recordPath())) {
    std::fprintf(stderr, "no recorded frame at %s (the program's run writes it)\n", recordPath().c_str());
    return 1;
  }
  HandWindow w;
  if (!openHandWindow(w, record.width, record.height)) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  platform::render::gl::GlFrameReplay replay(w.gl, record);
  if (!replay.error().empty()) {
    std::fprintf(stderr, "the recorded frame cannot be replayed: %s\n", replay.error().c_str());
    return 1;
  }
  replay.frame();
  const size_t differ = replay.differingPixels();
  measureFrames(w, seconds, [&] { replay.frame(); }, "differing_pixels " + std::to_string(differ));
}

// The first screen by hand: the window at the program's stage size, the files the program opened
// before its first frame (their list written by the parent, see recordStartupFiles), the images
// among them decoded and drawn, the frame shown.
int runHandStartup(int width, int height) {
  const double spawned = spawnedAt();
  HandWindow w;
  if (!openHandWindow(w, width, height)) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<std::string> list;
  {
    std::ifstream in(filesPath());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) list.push_back(line);
  }
  if (list.empty()) {
    std::fprintf(stderr, "no file list at %s\n", filesPath().c_str());
    return 1;
  }
  platform::AssetLibrary assets(virelon::app::programFolder());
  HandPicture pic;
  pic.width = width;
  pic.height = height;
  size_t bytes = 0, files = 0;
  for (const std::string& name : list) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
      auto img = assets.getBitmapData(name, false);
      if (!img) continue;
      ++files;
      HandPicture::Image out;
      out.width = img->width();
      out.height = img->height();
      const auto& px = img->premultiplied();
      out.pixels.assign(px.data(), px.data() + size_t(img->width()) * size_t(img->height()));
      HandQuad q;
      q.image = int(pic.images.size());
      const float iw = float(out.width), ih = float(out.height);
      const float xs[4] = {0, iw, iw, 0}, ys[4] = {0, 0, ih, ih};
      for (int k = 0; k < 4; ++k) q.x[k] = q.u[k] = xs[k], q.y[k] = q.v[k] = ys[k];
      std::fill(q.mul, q.mul + 4, 1.0f);
      pic.quads.push_back(q);
      pic.images.push_back(std::move(out));
    } else if (auto b = assets.getBytes(name)) {
      ++files;
      bytes += b->size();
    }
  }
  if (files != list.size()) {
    std::fprintf(stderr, "only %zu of the first screen's files found\n", files);
    return 1;
  }
  HandDrawer drawer(w.gl, pic);
  drawer.frame();
  SDL_GL_SwapWindow(w.window);
  w.gl.Finish();
  std::printf("startup_ms %.3f files %zu bytes %zu\n", (monotonicSeconds() - spawned) * 1000, files, bytes);
  std::fflush(stdout);
  std::_Exit(0);
}

// ---------------------------------------------------------------------------------------------
// The parent: the children, the table.

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

Child spawnChild(const std::vector<std::string>& args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<char*> argv;
  static std::string self = "/proc/self/exe";
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char when[64];
  std::snprintf(when, sizeof when, "%.6f", monotonicSeconds());
  setenv("GAME_FRAME_BENCH_SPAWNED", when, 1);
  pid_t pid = 0;
  std::string exe = virelon::app::programFolder().string() + "/bench_game_frame";
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  return {rc == 0 ? pid : -1, out[0]};
}

// What a child printed, once it has ended.
std::string collectChild(const Child& child) {
  std::string text;
  char buf[4096];
  for (ssize_t n; child.out >= 0 && (n = read(child.out, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  if (child.out >= 0) close(child.out);
  int status = 0;
  if (child.pid > 0) waitpid(child.pid, &status, 0);
  return text;
}

std::string runChild(const std::vector<std::string>& args) { return collectChild(spawnChild(args)); }

// Runs the program to its first frame once, noting (through inotify) every file of the game's
// folder it opens on the way, in order; the list goes to filesPath() for the hand side, the
// program's stage size to `width` and `height`.
size_t recordStartupFiles(int& width, int& height) {
  namespace fs = std::filesystem;
  const fs::path root = virelon::app::programFolder();
  int fd = inotify_init1(IN_NONBLOCK);
  if (fd < 0) return 0;
  std::map<int, std::string> dirs;
  auto watch = [&](const fs::path& dir) {
    const int wd = inotify_add_watch(fd, dir.c_str(), IN_OPEN);
    if (wd >= 0) dirs[wd] = fs::relative(dir, root).generic_string();
  };
  watch(root);
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_directory()) watch(e.path());
  const std::string run = runChild({"bench_game_frame", "program", "startup", "0", "0"});
  const size_t at = run.find("stage ");
  width = height = 0;
  if (at != std::string::npos) std::sscanf(run.c_str() + at, "stage %d %d", &width, &height);
  std::vector<std::string> files;
  alignas(inotify_event) char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
    for (char* p = buf; p < buf + n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(p);
      p += sizeof(inotify_event) + ev->len;
      if ((ev->mask & IN_ISDIR) || ev->len == 0) continue;
      const std::string dir = dirs[ev->wd];
      const std::string name = (dir == "." ? "" : dir + "/") + ev->name;
      // The program's own files are not the game's.
      if (name.rfind("config/", 0) != 0 && name.rfind("assets/", 0) != 0 && name.rfind("manifest/", 0) != 0) continue;
      if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    }
  }
  close(fd);
  std::ofstream out(filesPath());
  for (const auto& f : files) out << f << "\n";
  return files.size();
}

double field(const std::string& text, const std::string& key) {
  size_t at = text.find(key + " ");
  return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + key.size() + 1);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? std::nan("") : v[v.size() / 2];
}

std::string load() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
  // As the program does (the hand-written programs run under the same heap).
  core::heap::shareOneArena();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Unless LP_NUM_THREADS says otherwise, the software driver fills pixels on two threads of its
  // own for the frames, so that the calling thread's CPU is each side's own frame: the engine's
  // step, the display tree, flattening, batching and the GL submission, without the fill all
  // sides share. Start-up draws on the calling thread: the driver's threads starting would be
  // one more thing a busy machine schedules late on both sides.
  const bool threadsGiven = std::getenv("LP_NUM_THREADS") != nullptr;
  if (!threadsGiven) setenv("LP_NUM_THREADS", "2", 1);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "program") {
    return runProgram(argv[2], int32_t(std::atoi(argv[3])), std::atof(argv[4]));
  }
  if (mode == "hand-frames") return runHandFrames(std::atof(argv[2]));
  if (mode == "replay-frames") return runReplayFrames(std::atof(argv[2]));
  if (mode == "hand-startup") return argc > 3 ? runHandStartup(std::atoi(argv[2]), std::atoi(argv[3])) : 1;

  if (mode == "scan") {
    // How much each named scene draws once entered.
    for (int i = 2; i < argc; ++i) {
      const std::string out = runChild({"bench_game_frame", "program", "scan", argv[i], "0"});
      const size_t at = out.find("scene ");
      std::printf("%s", at == std::string::npos ? ("scene " + std::string(argv[i]) + " failed\n").c_str() : out.substr(at).c_str());
    }
    return 0;
  }
  long pairs = 3;
  double seconds = 4;
  std::vector<int32_t> scenes;
  for (int i = 1; i < argc; ++i) {
    long v = 0;
    const char* what = i == 1 ? "pairs" : i == 2 ? "seconds" : "scene";
    if (!bench::countArgument(argv[i], i == 3 ? 0 : 1, i == 1 ? 100 : i == 2 ? 600 : INT32_MAX, what, v)) {
      std::fprintf(stderr, "usage: bench_game_frame [pairs] [seconds] [scene...] | scan scene...\n");
      return 2;
    }
    if (i == 1) pairs = v;
    else if (i == 2) seconds = double(v);
    else scenes.push_back(int32_t(v));
  }
  if (scenes.empty()) scenes.assign(std::begin(kBusiestLevels), std::end(kBusiestLevels));
  const std::string secondsText = std::to_string(seconds);
  std::printf("load before: %s; the software driver's rasterising threads: LP_NUM_THREADS=%s%s\n", load().c_str(),
              std::getenv("LP_NUM_THREADS"), threadsGiven ? "" : " for the frames, 0 for start-up");
  // A side below this many frames a second did not hold the rate it is paced at: its figures
  // per frame are not those of the frame measured (the program then runs more than one step a
  // frame), so its pair is run again, twice at most, and otherwise left out.
  constexpr double kLeastFps = 64;
  constexpr int kTries = 3;
  constexpr double kEngineGoal = 1.8, kFrameGoal = 1.25, kMinimalGoal = 1.5;
  struct Side {
    double cpu = std::nan(""), thread = std::nan(""), fps = std::nan("");
  };
  struct LevelRow {
    int32_t scene;
    int judged = 0, notJudged = 0;  // pairs
    std::vector<double> engines, ratios, minimals;  // its judged pairs'
    double engine, ratio, minimal;                   // their medians (NaN: none judged)
    bool handClears;                // in every run
    double differingPixels;         // the most of any run
    bool sideFailed;
  };
  std::vector<LevelRow> levels;
  for (const int32_t scene : scenes) {
    const std::string sceneText = std::to_string(scene);
    // The program's frame of the level, recorded for the minimal loop, and its quads for the hand
    // loop.
    std::string dump = runChild({"bench_game_frame", "program", "dump", sceneText, "1"});
    if (const size_t at = dump.find("unreplayable "); at != std::string::npos) {
      std::fprintf(stderr, "the program's frame on level %d cannot be replayed: %s", scene, dump.c_str() + at + 13);
      return bench::verdict({}, "the program's frame on level " + sceneText + " cannot be replayed");
    }
    if (std::isnan(field(dump, "quads"))) {
      std::fprintf(stderr, "the program's run on level %d failed:\n%s\n", scene, dump.c_str());
      return bench::verdict({}, "the program's run on level " + sceneText + " failed");
    }
    std::printf("\nlevel %d: %s", scene, dump.substr(dump.find("per frame")).c_str());
    std::printf("frame (the program on level %d against a hand loop of the same quads, which clears to a first "
                "whole-stage opaque fill, and the minimal loop replaying the program's recorded frame; %.0f s each, "
                "one after another; engine: the calling thread's CPU, the driver filling pixels on threads of its "
                "own; frame and minimal: the whole process's)\n",
                scene, seconds);
    std::printf("%4s %3s %6s %9s %9s %9s %9s %9s %9s %7s %7s %7s %6s %6s %6s  %s\n", "pair", "try", "load",
                "program", "hand", "minimal", "program", "hand", "minimal", "engine", "frame", "minimal", "fps",
                "fps", "fps", "");
    std::printf("%4s %3s %6s %9s %9s %9s %9s %9s %9s %7s %7s %7s %6s %6s %6s\n", "", "", "", "thread ms", "thread ms",
                "thread ms", "cpu ms", "cpu ms", "cpu ms", "ratio", "ratio", "ratio", "prog", "hand", "min");
    LevelRow row{scene, 0, 0, {}, {}, {}, std::nan(""), std::nan(""), std::nan(""), true, 0, false};
    for (int i = 0; i < pairs; ++i) {
      for (int attempt = 1; attempt <= kTries; ++attempt) {
        const double before = std::atof(load().c_str());
        const std::vector<std::string> sides[3] = {{"bench_game_frame", "program", "frames", sceneText, secondsText},
                                                   {"bench_game_frame", "hand-frames", secondsText},
                                                   {"bench_game_frame", "replay-frames", secondsText}};
        // One after another (three at once cannot all hold the rate on two cores), the program
        // in the middle: its CPU drifts with what else the machine runs over a few seconds, so
        // each loop it is held against runs just before or after it, first in turn.
        Side side[3];
        std::string out[3];
        const int order[2][3] = {{2, 0, 1}, {1, 0, 2}};
        for (int k = 0; k < 3; ++k) {
          const int which = order[(i + attempt) % 2][k];
          out[which] = runChild(sides[which]);
          side[which] = {field(out[which], "cpu_ms"), field(out[which], "thread_ms"), field(out[which], "fps")};
        }
        row.handClears = row.handClears && field(out[1], "fill_as_clear") == 1;
        const double d = field(out[2], "differing_pixels");
        row.differingPixels = std::isnan(d) || std::isnan(row.differingPixels) ? std::nan("")
                                                                              : std::max(row.differingPixels, d);
        const double runLoad = std::max(before, std::atof(load().c_str()));
        const double engine = side[0].thread / side[1].thread, frame = side[0].cpu / side[1].cpu,
                     minimal = side[0].cpu / side[2].cpu;
        const bool failed = std::isnan(engine) || std::isnan(frame) || std::isnan(minimal);
        const bool slow = !(side[0].fps >= kLeastFps && side[1].fps >= kLeastFps && side[2].fps >= kLeastFps);
        const char* note = failed ? "a side gave no figure"
                           : slow ? (attempt < kTries ? "a side below 64 fps: run again" : "a side below 64 fps: not judged")
                                  : "judged";
        std::printf("%4d %3d %6.2f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %7.2f %6.1f %6.1f %6.1f  %s\n",
                    i + 1, attempt, runLoad, side[0].thread, side[1].thread, side[2].thread, side[0].cpu, side[1].cpu,
                    side[2].cpu, engine, frame, minimal, side[0].fps, side[1].fps, side[2].fps, note);
        std::fflush(stdout);
        if (failed) {
          row.sideFailed = true;
          break;
        }
        if (slow) {
          if (attempt == kTries) ++row.notJudged;
          continue;
        }
        ++row.judged;
        row.engines.push_back(engine), row.ratios.push_back(frame), row.minimals.push_back(minimal);
        break;
      }
    }
    row.engine = median(row.engines), row.ratio = median(row.ratios), row.minimal = median(row.minimals);
    levels.push_back(row);
  }
  std::printf("\nframe per level (the medians of its judged pairs; goals: frame %.2f, minimal %.2f, each level; engine "
              "%.2f, the median of all levels' pairs)\n",
              kFrameGoal, kMinimalGoal, kEngineGoal);
  std::printf("%6s %8s %8s %8s %8s %12s  %s\n", "level", "engine", "frame", "minimal", "judged", "not judged",
              "the hand loop's first quad; the replay's first frame against the program's");
  // The engine ratio is held by the median of every judged pair of every level: the engine's
  // steps, tree and batching cost much the same on each of these levels, and the median of one
  // level's three pairs moves by a tenth or two on a busy machine, as much as half a doubled step
  // adds, that of all of them by about 0.05.
  std::vector<double> allEngines;
  for (const LevelRow& r : levels) allEngines.insert(allEngines.end(), r.engines.begin(), r.engines.end());
  const bench::Figure engine{"engine ratio (the median of " + std::to_string(allEngines.size()) + " judged pairs)",
                             median(allEngines), kEngineGoal};
  bench::Figure frame{"frame ratio", -INFINITY, kFrameGoal}, minimal{"minimal-loop ratio", -INFINITY, kMinimalGoal};
  std::string notJudged;
  const auto addNote = [&](const std::string& text) { notJudged += (notJudged.empty() ? "" : "; ") + text; };
  for (const LevelRow& r : levels) {
    const std::string replay = std::isnan(r.differingPixels) ? "replay not read back"
                               : r.differingPixels == 0       ? "the same pixels"
                                                              : std::to_string(int64_t(r.differingPixels)) +
                                                              " pixels differ";
    std::printf("%6d %8.2f %8.2f %8.2f %8d %12d  %s; %s\n", r.scene, r.engine, r.ratio, r.minimal, r.judged,
                r.notJudged, r.handClears ? "taken as the clear" : "no whole-stage fill taken as the clear",
                replay.c_str());
    const std::string level = "level " + std::to_string(r.scene);
    if (!(r.differingPixels == 0)) addNote("the replayed frame is not the program's picture on " + level);
    if (r.sideFailed) addNote("a side gave no figure on " + level);
    if (r.notJudged > 0) addNote(std::to_string(r.notJudged) + " pair(s) of " + level + " below 64 fps, not judged");
    if (r.judged == 0) continue;
    const std::string worstAt = " (worst: " + level + ")";
    if (!(r.ratio <= frame.value)) frame = {"frame ratio" + worstAt, r.ratio, kFrameGoal};
    if (!(r.minimal <= minimal.value)) minimal = {"minimal-loop ratio" + worstAt, r.minimal, kMinimalGoal};
  }
  std::printf("engine ratio over every level: %.2f, the median of %zu judged pairs (goal %.2f)\n", engine.value,
              allEngines.size(), kEngineGoal);
  bool pixelsDiffer = false;
  for (const LevelRow& r : levels) pixelsDiffer = pixelsDiffer || !(r.differingPixels == 0);
  if (!pixelsDiffer) std::printf("the replayed frame is the program's picture on every level\n");
  for (bench::Figure* f : {&frame, &minimal})
    if (std::isinf(f->value)) f->value = std::nan("");
  const std::string sceneText = std::to_string(scenes.front());

  if (!threadsGiven) setenv("LP_NUM_THREADS", "0", 1);
  int startupWidth = 0, startupHeight = 0;
  const size_t startupFiles = recordStartupFiles(startupWidth, startupHeight);
  const std::vector<std::string> handStartup = {"bench_game_frame", "hand-startup", std::to_string(startupWidth),
                                                std::to_string(startupHeight)};
  std::printf("\nstartup (process start to the first frame shown; %zu files of the game read before it)\n",
              startupFiles);
  std::printf("%4s %14s %14s %8s\n", "pair", "program ms", "hand ms", "ratio");
  std::vector<double> sr, sp, sh;
  for (int i = 0; i < pairs; ++i) {
    std::string p, h;
    if (i % 2 == 0) {
      p = runChild({"bench_game_frame", "program", "startup", sceneText, "0"});
      h = runChild(handStartup);
    } else {
      h = runChild(handStartup);
      p = runChild({"bench_game_frame", "program", "startup", sceneText, "0"});
    }
    const double a = field(p, "startup_ms"), b = field(h, "startup_ms");
    sr.push_back(a / b), sp.push_back(a), sh.push_back(b);
    std::printf("%4d %14.1f %14.1f %8.2f\n", i + 1, a, b, a / b);
  }
  const double startupRatio = median(sr);
  std::printf("%4s %14.1f %14.1f %8.2f   (floor: ratio 1.30)\n", "med", median(sp), median(sh), startupRatio);
  std::printf("\nload after: %s\n", load().c_str());
  return bench::verdict({engine, frame, minimal, {"startup ratio", startupRatio, 1.3}}, notJudged);
}
