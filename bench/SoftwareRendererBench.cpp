// One game-sized frame on the software renderer: a 1136 x 640 stage with a full tile layer
// (16 x 16 tiles) and 2000 sprites (actor-like containers holding a 32 x 32 bitmap).
// Prints frames per second as the "fps" counter.
#include <benchmark/benchmark.h>

#include "Verdict.h"

#include <cstdint>
#include <memory>

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/display/Tilemap.h"
#include "platform/render/Flatten.h"
#include "platform/render/SoftwareRenderer.h"

namespace {

using namespace platform;

constexpr int kWidth = 1136, kHeight = 640, kSprites = 2000, kTile = 16;

// A linear congruential step that relies on unsigned wraparound at 32 bits. The caller's state
// advances through the reference, so a fixed seed gives the same scene on each run. The low 8 bits
// are dropped because they repeat with short periods in such a generator.
uint32_t nextRandom(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

std::shared_ptr<BitmapData> spriteImage(uint32_t seed) {
  auto img = BitmapData::create(32, 32, true, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int dx = x - 16, dy = y - 16;
      // Pixels strictly within 15 of (16, 16) become opaque and the rest stay clear: at x = 16, y
      // = 2 gives 196 < 225 and is drawn, while y = 1 gives 225 and is not.
      if (dx * dx + dy * dy < 15 * 15) img->setPixel32(x, y, 0xFF000000u | (nextRandom(seed) & 0xFFFFFF));
    }
  return img;
}

struct Scene {
  std::shared_ptr<Stage> stage;
};

// mixed: a quarter of the sprites rotated and scaled, a quarter half transparent, some smoothed.
Scene makeScene(bool mixed) {
  Scene s{std::make_shared<Stage>(kWidth, kHeight, 0x203040)};
  uint32_t seed = 12345;
  auto sheet = BitmapData::create(128, 128, true, 0);
  for (int i = 0; i < 128 * 128; ++i) sheet->mutablePixels()[i] = 0xFF000000u | (nextRandom(seed) & 0x7F7F7F);
  auto set = std::make_shared<Tileset>(sheet);
  // 8 x 8 rectangles of 16 pixels cover the 128-pixel sheet exactly; the % 64 below must match
  // their number.
  for (int ty = 0; ty < 8; ++ty)
    for (int tx = 0; tx < 8; ++tx) set->addRect({double(tx * kTile), double(ty * kTile), kTile, kTile});
  auto map = std::make_shared<Tilemap>(kWidth, kHeight, set, false);
  // Rows divide exactly (640 / 16 = 40) and columns round up (1151 / 16 = 71), making 2840 tiles.
  for (int y = 0; y < kHeight / kTile; ++y)
    for (int x = 0; x < (kWidth + kTile - 1) / kTile; ++x)
      map->addTile(std::make_shared<Tile>(int(nextRandom(seed) % 64), x * kTile, y * kTile));
  s.stage->addChild(map);

  auto layer = std::make_shared<Sprite>();
  std::shared_ptr<BitmapData> images[8];
  for (int i = 0; i < 8; ++i) images[i] = spriteImage(uint32_t(i) + 1);
  for (int i = 0; i < kSprites; ++i) {
    auto actor = std::make_shared<Sprite>();
    auto bmp = std::make_shared<Bitmap>(images[i % 8]);
    // Puts the image's centre on the actor's origin, so rotation and scale act about the middle.
    bmp->setX(-16);
    bmp->setY(-16);
    actor->addChild(bmp);
    actor->setX(double(nextRandom(seed) % kWidth) + 0.25);
    actor->setY(double(nextRandom(seed) % kHeight) + 0.5);
    if (mixed) {
      if (i % 4 == 1) {
        // This extra draw shifts the random sequence, so later sprites stand elsewhere than in the
        // unmixed scene.
        actor->setRotation(double(nextRandom(seed) % 360));
        actor->setScaleX(1.25);
        actor->setScaleY(1.25);
      }
      if (i % 4 == 2) actor->setAlpha(0.5);
      if (i % 8 == 3) bmp->setSmoothing(true);
    }
    layer->addChild(actor);
  }
  s.stage->addChild(layer);
  return s;
}

void frame(benchmark::State& state, bool mixed) {
  Scene scene = makeScene(mixed);
  render::SoftwareRenderer renderer;
  render::Surface target(kWidth, kHeight);
  // Scene, renderer and target are built before the loop, so their construction is not timed.
  for (auto _ : state) {
    renderer.renderStage(*scene.stage, target);
    benchmark::DoNotOptimize(target.pixels.data());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameAxisAligned(benchmark::State& state) {
  frame(state, false);
}
void BM_FrameMixed(benchmark::State& state) {
  frame(state, true);
}

void BM_FlattenOnly(benchmark::State& state) {
  Scene scene = makeScene(true);
  render::DrawList list;
  for (auto _ : state) {
    // Clearing each pass lets the list be reused, and leaves one frame's items for the counter
    // below.
    list.clear();
    render::FlattenOptions o;
    o.clip = {0, 0, kWidth, kHeight};
    render::flatten(*scene.stage, o, list);
    benchmark::DoNotOptimize(list.items.data());
  }
  state.counters["items"] = double(list.items.size());
}

BENCHMARK(BM_FrameAxisAligned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows; anything left over ends the run before a benchmark
  // starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::noGoal("frames per second, no floor");
}
