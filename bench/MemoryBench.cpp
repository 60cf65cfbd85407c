// The program's resident memory on the sample game against what the GL driver takes for a bare
// window and against the images the current scene has loaded. The program runs in its real window
// (SDL's offscreen driver unless SDL_VIDEODRIVER names another) through its whole start-up, then:
//   start-up        once the start-up road has come to rest on the title;
//   first visit     Level 01 entered straight from there and settled;
//   a minute of play  60 s of dashes held in turn on the level (and wherever winning leads);
//   N switches      every scene of the game in turn by id, at least 100 switches and at least one
//                   per scene (the whole game has more than 100 scenes), then Level 01 once more
//                   (settled for 8 s, past the texture cache's idle time).
// Two baselines, each this same program started again: --probe opens the same window and GL
// context and draws nothing (the bare window); --probe-draw also draws one flat triangle with a
// minimal program and shows it. On a software driver the first triangle alone costs about 15 MB
// (the rasteriser's set-up and its first compiled code) whatever is drawn, so the drawing baseline
// is what the driver itself takes to draw at all; everything above it is the program's own.
// Two image columns, both width x height x 4 bytes at the asset scale in use:
//   "scene images"  the images the current scene has loaded, read from the engine's resources at
//                   the moment: every resource already built whose atlas is active and whose
//                   graphics are loaded; a sprite counts the frames of its loaded animations, an
//                   image background its frames, a tileset the padded sheet its tiles are drawn
//                   from, a font its glyph image (read from the PNG header), plus the default font.
//                   The size counts whether the pixels are still in memory or live only on the GPU.
//   "atlas images"  every image of every atlas loaded for the scene, decoded or not (read from the
//                   PNG headers of the packed files), plus the default font.
// Each "ratio" is the resident memory above the baseline before it divided by the scene images
// (the goal holds it at 2 or less); the last is above the bare window over the atlas images. A
// line then compares the memory after the switches with the first visit of the same scene:
// nothing kept per scene gives a ratio near 1.
// Then two accounts, item by item: the first visit above the drawing baseline, and what was added
// from the first visit to the last one. The mappings come from /proc/self/smaps of the program and
// of the probe (code and data pages of the program, of the GL driver's libraries and of the rest;
// heap and anonymous memory; other mappings); within the heap, what the program can count of its
// own: the renderer's textures and vertex buffers by their storage sizes (a software driver keeps
// them in the process's heap), its drawing programs by what each takes when the drawing probe
// builds it alone, the pixels images hold, the data files; the rest of malloc's count (the engine's
// objects and the driver's draw state), the pages of the lasting region (the registry's resources
// and behaviour definitions, kept for the run: core/Lasting.h) and what is resident but not handed
// out by malloc (free blocks it keeps, stacks, the driver's own mappings) close the sum. The last
// lines are the figures the memory goals are set in, then the verdict:
//   above the one-triangle window on the first visit: X MiB
//   growth over the switches: Y MB handed out (...); beside it: ... resident anonymous memory ...
//   verdict: within|ABOVE: growth over the switches, MB handed out Y <= 1.00
// The growth is from the first visit to the last, in 10^6 bytes. The figure held against the goal
// is what the allocators hand out: malloc's blocks in use (mallinfo2, every arena and its large
// mapped blocks) and the lasting region's: what the program and the driver allocated and kept.
// Resident anonymous memory (RssAnon) is given beside it: it also counts the free blocks malloc
// keeps resident, which differ by most of a megabyte from run to run of one build. So does the
// file-backed part (RssFile and RssShmem): mostly the GL driver's code pages, paged in as later
// scenes first use a path of the rasteriser, which the kernel can drop again.
//
// Built beside the program (the game's files are found in the program's folder).
// Usage: game/bench_memory [seconds of play] [--switches N] [--stop-after N]
// --switches N switches N times instead (a short run that only shows the bench works).
// --stop-after N ends the process at once (no clean-up) after the Nth moment of the table, so that
// a heap profiler's "leaked" figures are what was live at that moment.
#include <SDL2/SDL.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Verdict.h"
#include "core/Lasting.h"
#include "core/Pool.h"
#include "platform/audio/Audio.h"
#include "platform/display/BitmapData.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/sdl/SdlApplication.h"
#include "scripts/Scripts.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/SdlHost.h"
#include "virelon/Data.h"
#include "virelon/behavior/Script.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/Resource.h"
#include "virelon/models/actor/Sprite.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/scene/Tileset.h"

namespace {

namespace fs = std::filesystem;
using namespace virelon;
using Clock = std::chrono::steady_clock;

constexpr int32_t kTitle = 45;       // where the start-up road rests
constexpr int32_t kFirstLevel = 14;  // "Level 01"
constexpr int kProgramKinds = 6;     // the renderer's DrawProgram kinds
const char* const kProgramNames[kProgramKinds] = {"simple", "full", "reads-destination", "image",
                                                  "image-clamped-below", "image-aligned"};

struct Resident {
  long totalKb = 0, anonKb = 0, fileKb = 0;
};

Resident residentNow() {
  std::ifstream in("/proc/self/status");
  Resident r;
  std::string key;
  while (in >> key) {
    long kb = 0;
    if (key == "VmRSS:") in >> r.totalKb;
    else if (key == "RssAnon:") in >> r.anonKb;
    else if (key == "RssFile:") in >> kb, r.fileKb += kb;
    else if (key == "RssShmem:") in >> kb, r.fileKb += kb;
    std::getline(in, key);
  }
  return r;
}

// Resident kB of the process's mappings by what they hold, read from /proc/self/smaps, and the
// heap as malloc counts it (every arena).
struct MapAccount {
  long programCode = 0, programData = 0;  // the executable's own pages
  long driverCode = 0, driverData = 0;    // the GL driver's libraries (its compiler among them)
  long libraryCode = 0, libraryData = 0;  // every other shared library
  long heap = 0;                          // the main arena's heap
  long anonymous = 0;                     // other anonymous memory: large blocks, arenas, stacks, driver buffers
  long other = 0;                         // other files, shared memory, the main stack
  long mallocInUse = 0, mallocFree = 0;   // malloc's own count: bytes handed out, free bytes it holds (kB)
  long lasting = 0, lastingInUse = 0;      // the lasting region's resident pages, its blocks handed out (kB)
  long heapAndAnonymous() const { return heap + anonymous; }
  long total() const { return programCode + programData + driverCode + driverData + libraryCode + libraryData +
                              heap + anonymous + other; }
};

bool isDriverLibrary(const std::string& path) {
  static const char* const kDriver[] = {"libLLVM", "_dri.so", "libgallium", "libglapi", "libGL", "libEGL",
                                        "libGLX", "libdrm", "libz3", "libelf", "libedit", "libxml2", "libicu",
                                        "libsensors", "libxshmfence", "libLLVM"};
  for (const char* name : kDriver)
    if (path.find(name) != std::string::npos) return true;
  return false;
}

MapAccount mapAccount() {
  MapAccount a;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
  std::ifstream in("/proc/self/smaps");
  std::string line, path;
  bool code = false, lasting = false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      // "start-end perms offset dev inode [path]"
      std::istringstream head(line);
      std::string range, perms, offset, dev, inode;
      head >> range >> perms >> offset >> dev >> inode;
      // An anonymous mapping has no path (reading it then leaves the string as it was).
      path.clear();
      std::getline(head >> std::ws, path);
      code = perms.find('x') != std::string::npos;
      lasting = core::lasting::owns(reinterpret_cast<const void*>(std::stoull(range, nullptr, 16)));
      continue;
    }
    if (line.rfind("Rss:", 0) != 0) continue;
    const long kb = std::atol(line.c_str() + 4);
    if (path.empty()) {
      a.anonymous += kb;
      if (lasting) a.lasting += kb;  // the region is one anonymous mapping of its own
    }
    else if (path == "[heap]") a.heap += kb;
    else if (!exe.empty() && path == exe) (code ? a.programCode : a.programData) += kb;
    else if (path.find(".so") != std::string::npos && path[0] == '/') {
      if (isDriverLibrary(path)) (code ? a.driverCode : a.driverData) += kb;
      else (code ? a.libraryCode : a.libraryData) += kb;
    } else a.other += kb;
  }
  const struct mallinfo2 m = mallinfo2();
  a.mallocInUse = long((m.uordblks + m.hblkhd) / 1024);
  a.mallocFree = long(m.fordblks / 1024);
  a.lastingInUse = long(core::lasting::bytesInUse() / 1024);
  return a;
}

// Draws one flat triangle into the current context's back buffer and shows it.
bool drawOneTriangle() {
  namespace gl = platform::render::gl;
  gl::GlApi api;
  std::string missing;
  if (!api.load([](const char* name) { return SDL_GL_GetProcAddress(name); }, &missing)) {
    std::fprintf(stderr, "GL function missing: %s\n", missing.c_str());
    return false;
  }
  const char* version = reinterpret_cast<const char*>(api.GetString(GL_VERSION));
  const bool es = version && std::strstr(version, "OpenGL ES");
  const std::string head = es ? "#version 100\nprecision mediump float;\n" : "#version 110\n";
  std::string log;
  const GLuint program = gl::linkProgram(
      api, head + "attribute vec2 aPos;\nvoid main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n",
      head + "void main() { gl_FragColor = vec4(1.0, 0.5, 0.0, 1.0); }\n", &log);
  if (!program) {
    std::fprintf(stderr, "probe program: %s\n", log.c_str());
    return false;
  }
  const float corners[6] = {-1, -1, 1, -1, 0, 1};
  GLuint buffer = 0;
  api.GenBuffers(1, &buffer);
  api.BindBuffer(GL_ARRAY_BUFFER, buffer);
  api.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  api.UseProgram(program);
  const GLint position = api.GetAttribLocation(program, "aPos");
  if (position < 0) {
    std::fprintf(stderr, "probe program: no position attribute\n");
    return false;
  }
  api.EnableVertexAttribArray(GLuint(position));
  api.VertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  api.DrawArrays(GL_TRIANGLES, 0, 3);
  SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
  api.Finish();
  return true;
}

// The bare window: the same window and GL context the program opens, nothing drawn. With `draw`,
// one flat triangle is drawn with a minimal program of the probe's own and shown: what the driver
// spends on drawing anything at all (its rasteriser's set-up and first compiled code), before any
// of the program's own shaders, textures or buffers.
int probe(bool draw) {
  std::string error;
  auto app = platform::sdl::SdlApplication::create({}, &error);
  if (!app) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  if (draw && !drawOneTriangle()) return 1;
  for (int i = 0; i < 20; ++i) {
    app->pumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const Resident r = residentNow();
  const MapAccount a = mapAccount();
  std::printf("%ld %ld %ld\n", r.totalKb, r.anonKb, r.fileKb);
  std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld\n", a.programCode, a.programData, a.driverCode,
              a.driverData, a.libraryCode, a.libraryData, a.heap, a.anonymous, a.other, a.mallocInUse, a.mallocFree);
  if (draw) {
    // What each of the renderer's drawing programs takes once linked, on this driver after its
    // first triangle: built, measured by malloc's count and deleted, one at a time.
    namespace gl = platform::render::gl;
    gl::GlApi api;
    std::string missing;
    api.load([](const char* name) { return SDL_GL_GetProcAddress(name); }, &missing);
    const char* version = reinterpret_cast<const char*>(api.GetString(GL_VERSION));
    const bool es = version && std::strstr(version, "OpenGL ES");
    for (int kind = 0; kind < kProgramKinds; ++kind) {
      const long before = mapAccount().mallocInUse;
      std::string log;
      const GLuint program = gl::buildDrawProgram(api, gl::DrawProgram(kind), es, &log);
      std::printf("%ld ", program ? mapAccount().mallocInUse - before : 0L);
      if (program) api.DeleteProgram(program);
    }
    std::printf("\n");
  }
  return 0;
}

// A probe's reading: its resident memory, its map and (drawing probe) what each drawing program
// takes, in kB by DrawProgram.
struct Probe {
  Resident resident;
  MapAccount map;
  std::array<long, kProgramKinds> programKb{};
};

// The probe in `mode`, run three times: the run of the median total (the driver's share varies
// by a megabyte or two between runs).
Probe baseline(const char* mode) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = 0;
  const std::string command = "'" + std::string(self) + "' " + mode;
  std::vector<Probe> runs;
  for (int i = 0; i < 3; ++i) {
    Probe r;
    if (FILE* p = popen(command.c_str(), "r")) {
      Resident& t = r.resident;
      MapAccount& a = r.map;
      if (std::fscanf(p, "%ld %ld %ld", &t.totalKb, &t.anonKb, &t.fileKb) != 3 ||
          std::fscanf(p, "%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", &a.programCode, &a.programData,
                      &a.driverCode, &a.driverData, &a.libraryCode, &a.libraryData, &a.heap, &a.anonymous, &a.other,
                      &a.mallocInUse, &a.mallocFree) != 11)
        t = {};
      for (long& kb : r.programKb)
        if (std::fscanf(p, "%ld", &kb) != 1) kb = 0;
      pclose(p);
    }
    if (r.resident.totalKb == 0) return {};
    runs.push_back(r);
  }
  std::sort(runs.begin(), runs.end(),
            [](const Probe& a, const Probe& b) { return a.resident.totalKb < b.resident.totalKb; });
  return runs[1];
}

// Decoded bytes of every image file of the packed game at the asset scale, by resource id (the
// files are named kind-ID[-more].png).
std::map<int32_t, uint64_t> imageBytesByResource(const fs::path& folder, uint64_t& wholeGame) {
  std::map<int32_t, uint64_t> bytes;
  wholeGame = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), 24)) continue;
    const auto big = [&](int at) {
      return uint64_t(head[at]) << 24 | uint64_t(head[at + 1]) << 16 | uint64_t(head[at + 2]) << 8 | head[at + 3];
    };
    const uint64_t size = big(16) * big(20) * 4;
    wholeGame += size;
    const size_t dash = name.find('-');
    if (dash == std::string::npos) continue;
    bytes[std::atoi(name.c_str() + dash + 1)] += size;
  }
  return bytes;
}

uint64_t imageBytes(const platform::BitmapData& image) { return uint64_t(image.width()) * uint64_t(image.height()) * 4; }

// The bytes of a frame list, each image counted once (frames may repeat an image); the
// placeholder of unloaded frames counts nothing.
uint64_t distinctFrameBytes(const std::vector<std::shared_ptr<platform::BitmapData>>& frames) {
  uint64_t total = 0;
  std::set<const platform::BitmapData*> seen;
  for (const auto& frame : frames) {
    if (frame && frame != models::Animation::unloadedImage() && seen.insert(frame.get()).second) {
      total += imageBytes(*frame);
    }
  }
  return total;
}

// Decoded bytes of the images the built resources have loaded, at the moment (see the head of the
// file). Fonts' glyph images are sized from the packed files (`fontBytes`, by resource id).
uint64_t loadedSceneImageBytes(const std::map<int32_t, uint64_t>& fontBytes) {
  uint64_t total = 0;
  Data* data = Data::instance();
  if (data == nullptr) return 0;
  for (const models::ResourcePtr& resource : data->resources.values()) {
    if (!resource || !resource->isAtlasActive()) continue;
    if (const auto* sprite = dynamic_cast<const models::Sprite*>(resource.get())) {
      for (const auto& [id, animation] : sprite->animations) {
        if (animation && animation->graphicsLoaded) total += distinctFrameBytes(animation->frames);
      }
    } else if (const auto* background = dynamic_cast<const models::ImageBackground*>(resource.get())) {
      if (background->graphicsLoaded) total += distinctFrameBytes(background->frames);
    } else if (const auto* tileset = dynamic_cast<const models::Tileset*>(resource.get())) {
      if (tileset->graphicsLoaded && tileset->flTileset && tileset->flTileset->bitmapData()) {
        total += imageBytes(*tileset->flTileset->bitmapData());
      }
    } else if (const auto* font = dynamic_cast<const models::Font*>(resource.get())) {
      if (!font->graphicsLoaded) continue;
      if (const auto it = fontBytes.find(font->ID); it != fontBytes.end()) total += it->second;
    }
  }
  return total;
}

struct Row {
  std::string moment;
  int32_t scene;
  Resident resident;
  uint64_t assets;       // atlas images
  uint64_t sceneImages;  // images the scene has loaded
  MapAccount map;
  platform::render::gl::GlStorage gl;  // the renderer's GL objects
  int64_t pixels = 0;                  // image pixels held in memory
  int64_t dataFiles = 0;               // the game's data files, held whole
};

// One side of an account: a moment of the run, or a probe (which has none of the program's own).
struct Side {
  long residentKb = 0;
  MapAccount map;
  long texturesKb = 0, verticesKb = 0, shadersKb = 0, pixelsKb = 0, dataFilesKb = 0;
  std::string programs;
};

Side sideOf(const Probe& probe) { return {probe.resident.totalKb, probe.map, 0, 0, 0, 0, 0, "none of its own"}; }

Side sideOf(const Row& row, const Probe& drawing) {
  Side s{row.resident.totalKb, row.map, long(row.gl.textures() / 1024), long(row.gl.vertices() / 1024), 0,
         long(row.pixels / 1024), long(row.dataFiles / 1024), ""};
  for (const auto kind : row.gl.programs) {
    s.shadersKb += drawing.programKb[size_t(kind)];
    s.programs += std::string(s.programs.empty() ? "" : ", ") + kProgramNames[size_t(kind)];
  }
  return s;
}

// The difference a - b, item by item, in MiB. The heap's owners are what the program itself can
// count (the renderer's textures and buffers, the programs' size measured beside the window,
// pixels, data files); the rest of malloc's count is the engine's objects and the driver's
// per-draw state together, and what is resident but not handed out is stacks, the driver's own
// mappings, page rounding and the free blocks malloc keeps resident.
void printAccount(const std::string& title, const Side& a, const Side& b) {
  const auto mib = [](long kb) { return kb / 1024.0; };
  const auto line = [&](int indent, const std::string& what, long kb, const std::string& note = "") {
    std::printf("%*s%-*s %+8.2f MiB%s%s\n", indent, "", 52 - indent, what.c_str(), mib(kb), note.empty() ? "" : "   ",
                note.c_str());
  };
  const MapAccount &x = a.map, &y = b.map;
  std::printf("\n%s\n", title.c_str());
  line(2, "the program's code pages", x.programCode - y.programCode);
  line(2, "the program's data pages", x.programData - y.programData);
  line(2, "GL driver libraries' code pages", x.driverCode - y.driverCode, "(LLVM, the driver, their own libraries)");
  line(2, "GL driver libraries' data pages", x.driverData - y.driverData);
  line(2, "other libraries", x.libraryCode + x.libraryData - y.libraryCode - y.libraryData);
  line(2, "heap and anonymous memory", x.heapAndAnonymous() - y.heapAndAnonymous(), "of which:");
  line(4, "textures (in the driver's heap)", a.texturesKb - b.texturesKb);
  line(4, "shader programs", a.shadersKb - b.shadersKb, "(" + a.programs + ")");
  line(4, "vertex and index buffers", a.verticesKb - b.verticesKb);
  line(4, "decoded images' CPU pixels", a.pixelsKb - b.pixelsKb);
  line(4, "game data files", a.dataFilesKb - b.dataFilesKb);
  const long owned = a.texturesKb + a.shadersKb + a.verticesKb + a.pixelsKb + a.dataFilesKb -
                     (b.texturesKb + b.shadersKb + b.verticesKb + b.pixelsKb + b.dataFilesKb);
  line(4, "engine objects and driver draw state", x.mallocInUse - y.mallocInUse - owned,
       "(the rest of malloc's count: scene model, actors, physics, scripts, fonts, compiled draw states)");
  char lasting[64];
  std::snprintf(lasting, sizeof lasting, "(its resident pages; %.2f MiB in blocks handed out)",
                (x.lastingInUse - y.lastingInUse) / 1024.0);
  line(4, "kept registry objects (the lasting region)", x.lasting - y.lasting, lasting);
  line(4, "resident but not handed out by malloc", x.heapAndAnonymous() - y.heapAndAnonymous() -
                                                       (x.mallocInUse - y.mallocInUse) -
                                                       (x.lasting - y.lasting),
       "(free blocks still resident, thread stacks, the driver's own mappings; malloc's free total " +
           std::to_string((x.mallocFree - y.mallocFree) / 1024) + " MiB counts trimmed pages too)");
  line(2, "other mappings", x.other - y.other, "(other files, shared memory, the main stack)");
  line(2, "resident in all", a.residentKb - b.residentKb);
}

class MemoryRun {
 public:
  MemoryRun(double playSeconds, size_t stopAfter) : playSeconds_(playSeconds), stopAfter_(stopAfter) {}

  // Called between two frames on the main thread; false once the run is over.
  bool step() {
    Engine* engine = Engine::engine;
    if (engine == nullptr || engine->scene == nullptr) return true;
    if (!counted_) {
      // The asset scale is known once the start-up has chosen it.
      counted_ = true;
      const fs::path graphics = app::programFolder() / "assets" / "graphics";
      imageBytes_ = imageBytesByResource(graphics / Engine::IMG_BASE, wholeGame_);
      uint64_t ignored = 0;
      for (const auto& [id, bytes] : imageBytesByResource(graphics, ignored)) defaultFontBytes_ += bytes;
    }
    const int32_t scene = behavior::Script::getCurrentScene();
    const auto now = Clock::now();
    if (scene != lastScene_) {
      lastScene_ = scene;
      sceneSince_ = now;
    }
    const auto settled = [&](double seconds) { return now - sceneSince_ >= std::chrono::duration<double>(seconds); };
    switch (phase_) {
      case Phase::StartUp:
        if (scene != kTitle || !settled(3)) return now - sceneSince_ < std::chrono::seconds(60);
        note("start-up", scene);
        enter(kFirstLevel);
        phase_ = Phase::FirstVisit;
        return true;
      case Phase::FirstVisit:
        if (scene != kFirstLevel || !settled(2)) return timedOut(now);
        note("first visit", scene);
        firstVisit_ = rows_.back();
        playStart_ = now;
        phase_ = Phase::Play;
        return true;
      case Phase::Play:
        play(now);
        if (now - playStart_ < std::chrono::duration<double>(playSeconds_)) return true;
        for (const char* control : {"Up", "Left", "Right"}) Input::simulateKeyRelease(control);
        note("a minute of play", scene);
        for (const auto& [id, model] : *models::GameModel::get().scenes) scenes_.push_back(id);
        phase_ = Phase::Switches;
        next();
        return true;
      case Phase::Switches:
        // Each scene is shown for a moment once loaded (a scene that goes on by itself at once
        // counts as visited too).
        if ((scene != target_ || !settled(0.3)) && now - askedAt_ < std::chrono::seconds(8)) return true;
        if (switches_ < switchCount()) {
          next();
          return true;
        }
        // The lab, which no scene leads to in play, turns the physics debug view on, and the
        // engine keeps that switch across scenes: every level after it draws its shapes' outlines.
        // The first visit was drawn without them, so the view goes off again before the same
        // scene is measured against it.
        behavior::Script::disableDebugDrawing();
        enter(kFirstLevel);
        phase_ = Phase::Back;
        return true;
      case Phase::Back:
        // Long enough for the texture cache to let go of what the other scenes drew.
        if (scene != kFirstLevel || !settled(8)) return timedOut(now);
        note("after " + std::to_string(switches_) + " switches", scene);
        return false;
    }
    return false;
  }

  void print(const Probe& bareProbe, const Probe& drawingProbe) const {
    const Resident &bare = bareProbe.resident, &drawing = drawingProbe.resident;
    const auto mb = [](long kb) { return kb / 1024.0; };
    std::printf("baseline (bare window, same driver, nothing drawn): %.1f MB resident (%.1f anonymous, %.1f files)\n",
                mb(bare.totalKb), mb(bare.anonKb), mb(bare.fileKb));
    std::printf("drawing baseline (the same, one flat triangle drawn): %.1f MB resident (%.1f anonymous, %.1f "
                "files)\n",
                mb(drawing.totalKb), mb(drawing.anonKb), mb(drawing.fileKb));
    std::printf("whole game's images at this scale: %.2f MiB\n\n", double(wholeGame_) / (1 << 20));
    std::printf("%-20s %6s %10s %10s %8s %13s %8s %13s %13s %8s\n", "moment", "scene", "resident", "above bare",
                "ratio", "above drawing", "ratio", "scene images", "atlas images", "ratio");
    for (const Row& r : rows_) {
      const double above = mb(r.resident.totalKb - bare.totalKb);
      const double aboveDrawing = mb(r.resident.totalKb - drawing.totalKb);
      const double assets = double(r.assets) / (1 << 20);
      const double images = double(r.sceneImages) / (1 << 20);
      const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
      std::printf("%-20s %6d %8.1fMB %8.1fMB %8.2f %11.1fMB %8.2f %10.2fMiB %10.2fMiB %8.2f   (anonymous %.1f MB, "
                  "files %.1f MB)\n",
                  r.moment.c_str(), r.scene, mb(r.resident.totalKb), above, ratio(above, images), aboveDrawing,
                  ratio(aboveDrawing, images), images, assets, ratio(above, assets), mb(r.resident.anonKb),
                  mb(r.resident.fileKb));
    }
    if (rows_.size() >= 4) {
      const Row& last = rows_.back();
      std::printf("\nscene %d %s against its first visit: %.1f MB against %.1f MB above the bare "
                  "baseline, ratio %.2f\n",
                  last.scene, last.moment.c_str(), mb(last.resident.totalKb - bare.totalKb),
                  mb(firstVisit_.resident.totalKb - bare.totalKb),
                  double(last.resident.totalKb - bare.totalKb) / double(firstVisit_.resident.totalKb - bare.totalKb));
    }
    if (rows_.size() < 4) return;
    const Row& last = rows_.back();
    std::printf("\nthe window's drawing programs, each built alone beside the one-triangle window:");
    for (int kind = 0; kind < kProgramKinds; ++kind)
      std::printf(" %s %.2f MiB;", kProgramNames[kind], drawingProbe.programKb[size_t(kind)] / 1024.0);
    std::printf("\n");
    const auto storage = [](const Row& r) {
      const auto& g = r.gl;
      const auto m = [](int64_t bytes) { return double(bytes) / (1 << 20); };
      std::printf("textures at %s: atlas pages %.2f, own textures %.2f, render targets %.2f, layers %.2f, "
                  "coverage atlas %.2f, other %.2f MiB; vertices: staging %.2f, buffer %.2f, indices %.2f MiB\n",
                  r.moment.c_str(), m(g.atlasPages), m(g.imageTextures), m(g.targetTextures), m(g.layers),
                  m(g.coverage), m(g.other), m(g.vertexStaging), m(g.vertexBuffer), m(g.indexBuffer));
    };
    storage(firstVisit_);
    storage(last);
    std::printf("sounds: %s\n", models::Media::audio && models::Media::audio->kind() == "null"
                                      ? "no output device opened, so none is decoded (the silent device reads "
                                        "only their lengths)"
                                      : "decoded into the sound library's buffers (not itemised)");
    printAccount("Level 01, first visit, above the one-triangle window:", sideOf(firstVisit_, drawingProbe),
                 sideOf(drawingProbe));
    printAccount("growth from the first visit to Level 01 " + last.moment + ":", sideOf(last, drawingProbe),
                 sideOf(firstVisit_, drawingProbe));
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("\nthe software driver's rasterising threads: LP_NUM_THREADS=%s\n", threads ? threads : "(unset)");
    std::printf("above the one-triangle window on the first visit: %.2f MiB\n",
                (firstVisit_.resident.totalKb - drawing.totalKb) / 1024.0);
    const auto megabytes = [](long kb) { return double(kb) * 1024.0 / 1e6; };
    const Resident &from = firstVisit_.resident, &to = last.resident;
    const MapAccount &a = firstVisit_.map, &b = last.map;
    const double handedOut = growth();
    std::printf("growth over the switches: %.2f MB handed out (malloc's blocks in use and the lasting region's); "
                "beside it: %.2f MB resident anonymous memory (with the free blocks malloc keeps), %.2f MB "
                "file-backed (%.2f MB of it the GL driver libraries' code pages), %.2f MB resident in all\n",
                handedOut, megabytes(to.anonKb - from.anonKb), megabytes(to.fileKb - from.fileKb),
                megabytes(b.driverCode - a.driverCode), megabytes(to.totalKb - from.totalKb));
  }
  // The growth over the switches held against the 1 MB goal, in 10^6 bytes (NaN before the end).
  double growth() const {
    if (rows_.size() < 4) return std::nan("");
    const MapAccount &a = firstVisit_.map, &b = rows_.back().map;
    return double((b.mallocInUse + b.lastingInUse) - (a.mallocInUse + a.lastingInUse)) * 1024.0 / 1e6;
  }
  bool complete() const { return rows_.size() == 4; }
  void setRenderer(const platform::render::gl::GlRenderer* renderer) { renderer_ = renderer; }

 private:
  enum class Phase { StartUp, FirstVisit, Play, Switches, Back };

  void enter(int32_t scene) {
    target_ = scene;
    askedAt_ = Clock::now();
    Engine::engine->switchScene(scene);
  }
  int switchCount() const { return switches > 0 ? switches : std::max(100, int(scenes_.size())); }
  void next() {
    enter(scenes_[size_t(switches_) % scenes_.size()]);
    ++switches_;
  }
  bool timedOut(Clock::time_point now) {
    if (now - askedAt_ < std::chrono::seconds(20)) return true;
    std::fprintf(stderr, "scene %d was not reached\n", target_);
    return false;
  }
  // Dashes in turn: right, up, left, up, each held 300 ms of every 700 ms.
  void play(Clock::time_point now) {
    static const char* const kOrder[] = {"Right", "Up", "Left", "Up"};
    const double t = std::chrono::duration<double>(now - playStart_).count();
    const int slot = int(t / 0.7);
    const bool held = t - slot * 0.7 < 0.3;
    const char* control = kOrder[slot % 4];
    if (held && pressed_ == nullptr) {
      Input::simulateKeyPress(control);
      pressed_ = control;
    } else if (!held && pressed_ != nullptr) {
      Input::simulateKeyRelease(pressed_);
      pressed_ = nullptr;
    }
  }
  void note(const std::string& moment, int32_t scene) {
    uint64_t assets = 0;
    for (const int32_t atlasId : Engine::engine->loadedAtlases) {
      const models::Atlas* atlas = models::GameModel::get().atlas(atlasId);
      if (atlas == nullptr) continue;
      for (const int32_t member : atlas->members) {
        if (const auto it = imageBytes_.find(member); it != imageBytes_.end()) assets += it->second;
      }
    }
    assets += defaultFontBytes_;
    const uint64_t sceneImages =
        loadedSceneImageBytes(imageBytes_) + (models::Font::defaultFont != nullptr ? defaultFontBytes_ : 0);
    int64_t dataFiles = 0;
    if (const Data* data = Data::instance()) {
      for (const auto* reader : {data->gameMbs.get(), data->resourceListMbs.get(), data->sceneListMbs.get(),
                                 data->behaviorListMbs.get()})
        if (reader) dataFiles += reader->imageSize();
    }
    rows_.push_back({moment, scene, residentNow(), assets, sceneImages, mapAccount(),
                     renderer_ ? renderer_->storage() : platform::render::gl::GlStorage{},
                     platform::pixelBytesHeld.load(), dataFiles});
    std::fprintf(stderr, "%s: scene %d, %ld kB resident\n", moment.c_str(), scene, rows_.back().resident.totalKb);
    if (rows_.size() == stopAfter_) {
      std::fflush(nullptr);
      _exit(0);
    }
  }

  double playSeconds_;
  size_t stopAfter_;

 public:
  int switches = 0;  // 0: the whole game's (see switchCount)

 private:
  const platform::render::gl::GlRenderer* renderer_ = nullptr;
  bool counted_ = false;
  std::map<int32_t, uint64_t> imageBytes_;
  uint64_t wholeGame_ = 0, defaultFontBytes_ = 0;
  Phase phase_ = Phase::StartUp;
  int32_t lastScene_ = -1, target_ = -1;
  Clock::time_point sceneSince_, askedAt_, playStart_;
  const char* pressed_ = nullptr;
  std::vector<int32_t> scenes_;
  int switches_ = 0;
  std::vector<Row> rows_;
  Row firstVisit_;
};

// The program's host with the run's step between frames.
class MeasuredHost final : public app::Host {
 public:
  MeasuredHost(app::SdlHost& inner, MemoryRun& run) : inner_(inner), run_(run) {}
  void createWindow(const core::Map& attributes) override { inner_.createWindow(attributes); }
  platform::Stage& stage() override { return inner_.stage(); }
  app::HostWindow& window() override { return inner_.window(); }
  int32_t getTimer() const override { return inner_.getTimer(); }
  platform::AssetLibrary& assets() override { return inner_.assets(); }
  std::shared_ptr<platform::AssetLibrary> assetsPtr() override { return inner_.assetsPtr(); }
  JoystickSource* joysticks() override { return inner_.joysticks(); }
  void showMessageBox(std::string_view title, std::string_view text, std::string_view logged) override {
    inner_.showMessageBox(title, text, logged);
  }
  void logError(std::string_view line) override { inner_.logError(line); }
  void setCursorVisible(bool visible) override { inner_.setCursorVisible(visible); }
  int exec() override {
    if (auto* app = inner_.application()) {
      run_.setRenderer(app->glRenderer());
      app->addBetweenFramesHook([this] {
        if (!done_ && !run_.step()) {
          done_ = true;
          inner_.quit(0);
        }
      });
    }
    return inner_.exec();
  }
  void quit(int code) override { inner_.quit(code); }

 private:
  app::SdlHost& inner_;
  MemoryRun& run_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // As the program does; the probes too, so that the baselines are taken under the same heap.
  core::heap::shareOneArena();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The software driver's rasterising threads each keep the storage of the busiest frames they
  // have binned, and how much of it a run ends holding depends on how the frames fell to them:
  // about 3 MB of anonymous memory in half the runs with a thread per core, none with two or none.
  // That is the driver's, not the program's, so the driver draws on the calling thread here (and
  // in the probes) unless LP_NUM_THREADS says otherwise.
  setenv("LP_NUM_THREADS", "0", 0);
  if (argc > 1 && std::strcmp(argv[1], "--probe") == 0) return probe(false);
  if (argc > 1 && std::strcmp(argv[1], "--probe-draw") == 0) return probe(true);
  double seconds = 60;
  size_t stopAfter = 0;
  int switches = 0;
  for (int i = 1; i < argc; ++i) {
    long n = 0;
    if (std::strcmp(argv[i], "--stop-after") == 0 && i + 1 < argc) stopAfter = size_t(std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--switches") == 0 && i + 1 < argc && bench::countArgument(argv[++i], 1, 100000, "--switches", n)) switches = int(n);
    else seconds = std::max(1.0, std::atof(argv[i]));
  }
  const Probe bare = baseline("--probe"), drawing = baseline("--probe-draw");
  if (bare.resident.totalKb == 0 || drawing.resident.totalKb == 0) {
    std::fprintf(stderr, "the %s probe did not run\n", bare.resident.totalKb == 0 ? "bare-window" : "drawing");
    return bench::verdict({}, "a baseline probe did not run");
  }
  MemoryRun run(seconds, stopAfter);
  run.switches = switches;
  scripts::registerAll();
  models::Media::audio = platform::openAudioDevice();
  int code = 0;
  {
    app::SdlHost sdl(app::programFolder());
    MeasuredHost host(sdl, run);
    code = app::ApplicationMain::run(host);
  }
  if (!run.complete()) {
    std::fprintf(stderr, "the run did not reach its end (exit code %d)\n", code);
    return bench::verdict({}, "the run did not reach its end");
  }
  run.print(bare, drawing);
  models::Media::audio.reset();
  return bench::verdict({{"growth over the switches, MB handed out", run.growth(), 1}});
}
