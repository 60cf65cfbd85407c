/*
 * Tests the asset folder reader and the headless platform without a real window or clock. The
 * asset tests share a fixture that builds a small folder on disk before each test and deletes it
 * afterwards; each then opens its own AssetLibrary on that root and asks for files by id. The
 * headless tests drive a HeadlessPlatform by hand: input, window and frame calls go in, and what
 * arrives at the stage's listeners or in a screenshot is compared. Time moves when a test says so,
 * so the results do not depend on how fast it runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/Png.h"
#include "platform/headless/HeadlessPlatform.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class AssetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("virelon-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "assets/data");
    fs::create_directories(root_ / "assets/graphics/1x");
    fs::create_directories(root_ / "assets/sfx");
    // The length is given because the text holds a zero byte; without it the string would stop
    // after MBS.
    write("assets/data/game.mbs", std::string("MBS\0\1", 5));
    write("config/preloadPaths.txt", "IMG_BASE/a.png\n");
    write("assets/sfx/sound-1.ogg", "OggS");
    auto img = BitmapData::create(2, 1, true, 0x80FF0000);
    savePngFile(*img, (root_ / "assets/graphics/1x/sprite-2-0.png").string());
    // Lands beside the root, in the temp directory itself. The file really exists, so a failed
    // lookup of ../outside.txt shows that the path was refused. TearDown removes it separately
    // because it is not under root_.
    write("../outside.txt", "secret");
  }
  void TearDown() override {
    fs::remove_all(root_);
    fs::remove(root_.parent_path() / "outside.txt");
  }
  void write(const std::string& rel, const std::string& content) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of the statement, so the content is written out before
    // a test reads it.
    std::ofstream(p, std::ios::binary) << content;
  }
  fs::path root_;
};

TEST_F(AssetFolder, ServesBytesTextImagesAndSoundsByPath) {
  AssetLibrary lib(root_);
  auto bytes = lib.getBytes("assets/data/game.mbs");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 5u);
  EXPECT_EQ((*bytes)[4], 1);
  EXPECT_EQ(lib.getText("config/preloadPaths.txt"), "IMG_BASE/a.png\n");
  auto img = lib.getBitmapData("assets/graphics/1x/sprite-2-0.png", false);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->getPixel32(1, 0), 0x80FF0000u);
  auto sound = lib.getSound("assets/sfx/sound-1.ogg");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->bytes.size(), 4u);
  EXPECT_TRUE(fs::exists(sound->path));
}

TEST_F(AssetFolder, AbsentOrEscapingPathsGiveNone) {
  AssetLibrary lib(root_);
  // In turn: a missing file, an empty id, a folder, two ways of climbing out of the root, and an
  // absolute path.
  for (const char* id : {"assets/data/none.mbs", "", "assets/data", "../outside.txt",
                         "assets/../../outside.txt", "/etc/passwd"}) {
    EXPECT_FALSE(lib.getBytes(id)) << id;
    EXPECT_FALSE(lib.getText(id)) << id;
    EXPECT_FALSE(lib.getSound(id)) << id;
    EXPECT_EQ(lib.getBitmapData(id), nullptr) << id;
    EXPECT_FALSE(lib.exists(id)) << id;
  }
  write("assets/data/broken.png", "not a png");
  EXPECT_EQ(lib.getBitmapData("assets/data/broken.png"), nullptr);
  // Images read as they are decoded refuse the same ids, a truncated file and a pipe (which is
  // not waited on).
  const PngFrame same = [](int w, int h) { return std::pair{w, h}; };
  // Opening a pipe for reading normally blocks while nobody writes to it, so a reader that does
  // not check the file type would hang here.
  ASSERT_EQ(::mkfifo((root_ / "assets/data/pipe.png").c_str(), 0600), 0);
  const std::vector<uint8_t> whole = encodePng(*BitmapData::create(8, 8, true, 0xFF336699));
  // The first half of a valid PNG starts with a correct signature, so the failure has to be
  // noticed during decoding.
  write("assets/data/cut.png", std::string(whole.begin(), whole.begin() + long(whole.size() / 2)));
  for (const char* id : {"assets/data/none.png", "", "assets/data", "../outside.txt", "/etc/passwd",
                         "assets/data/broken.png", "assets/data/cut.png", "assets/data/pipe.png"}) {
    EXPECT_EQ(lib.getBitmapDataFramed(id, same), nullptr) << id;
    EXPECT_EQ(lib.getBitmapData(id, false), nullptr) << id;
  }
}

// An image decoded into a frame of the caller's size: each row of the file at the start of the
// frame's row, the rest left to the caller; a frame smaller than the image, or too large to
// make, gives none.
TEST_F(AssetFolder, FramedImagesLandRowByRowInTheCallersFrame) {
  AssetLibrary lib(root_);
  auto img = BitmapData::create(3, 2, true, 0);
  // Each pixel gets its own value, for example 0x80000012 at (2, 1), so a swapped or shifted row
  // would be noticed.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img->setPixel32(x, y, 0x80000000u | uint32_t(y * 16 + x));
  savePngFile(*img, (root_ / "assets/graphics/1x/grid.png").string());
  int seenW = 0, seenH = 0;
  auto framed = lib.getBitmapDataFramed("assets/graphics/1x/grid.png", [&](int w, int h) {
    seenW = w;
    seenH = h;
    return std::pair{5, 4};
  });
  ASSERT_TRUE(framed);
  EXPECT_EQ(std::pair(seenW, seenH), std::pair(3, 2));
  ASSERT_EQ(std::pair(framed->width(), framed->height()), std::pair(5, 4));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(framed->getPixel32(x, y), 0x80000000u | uint32_t(y * 16 + x)) << x << "," << y;
  // Too narrow, too low, and 16384 by 16384, which is over 268 million pixels.
  for (const auto& frame : {std::pair{2, 2}, std::pair{3, 1}, std::pair{1 << 14, 1 << 14}}) {
    EXPECT_EQ(lib.getBitmapDataFramed("assets/graphics/1x/grid.png", [&](int, int) { return frame; }), nullptr)
        << frame.first << " x " << frame.second;
  }
}

TEST_F(AssetFolder, ImageCacheOnlyWhenAsked) {
  AssetLibrary lib(root_);
  const char* id = "assets/graphics/1x/sprite-2-0.png";
  // Compares the pointers, not the pixels. Both results are alive during the comparison, so a
  // reused address cannot make two images look like one.
  EXPECT_NE(lib.getBitmapData(id, false), lib.getBitmapData(id, false))
      << "uncached: a fresh image each time";
  auto cached = lib.getBitmapData(id, true);
  EXPECT_EQ(lib.getBitmapData(id, true), cached);
  EXPECT_NE(lib.getBitmapData(id, false), cached);
}

TEST(Headless, ClockAdvancesOnlyWhenTold) {
  HeadlessPlatform p(64, 32);
  EXPECT_EQ(p.clock().getTimer(), 0);
  int frames = 0;
  p.stage().addEventListener(events::kEnterFrame, [&](Event&) { ++frames; });
  p.frame(16);
  p.frame(17);
  p.clock().advance(-5);  // time never runs backwards
  // 16 + 17; the negative step is ignored and fires no enterFrame either.
  EXPECT_EQ(p.clock().getTimer(), 33);
  EXPECT_EQ(frames, 2);
}

TEST(Headless, InjectedInputReachesStageListeners) {
  HeadlessPlatform p(100, 100);
  std::vector<std::string> log;
  // One recorder for several event classes: the casts find which details exist. Key repeats add r,
  // and the wheel delta appears when it is not zero.
  auto rec = [&](Event& e) {
    std::string s = e.type();
    if (auto* k = dynamic_cast<KeyboardEvent*>(&e))
      s += ":" + std::to_string(k->keyCode) + (k->repeat ? "r" : "");
    if (auto* m = dynamic_cast<MouseEvent*>(&e))
      s += ":" + std::to_string(int(m->stageX)) + "," + std::to_string(int(m->stageY)) +
           (m->delta ? ":" + std::to_string(m->delta) : "");
    if (auto* t = dynamic_cast<TouchEvent*>(&e)) s += ":" + std::to_string(t->touchPointID);
    log.push_back(s);
  };
  for (auto type : {events::kKeyDown, events::kKeyUp, events::kMouseMove, events::kMouseDown,
                    events::kMouseUp, events::kRightMouseDown, events::kMouseWheel, events::kTouchBegin})
    p.stage().addEventListener(type, rec, 2);
  p.keyDown(65);
  p.keyDown(65, 0, true);
  p.keyUp(65);
  p.mouseMove(10, 20);
  p.mouseDown();
  p.mouseUp();
  // Button 2 arrives as a right button event. The position is not passed again: it is the one from
  // the last mouseMove.
  p.mouseDown(2);
  p.mouseWheel(-3);
  p.touchBegin(7, 1, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"keyDown:65", "keyDown:65r", "keyUp:65", "mouseMove:10,20",
                                           "mouseDown:10,20", "mouseUp:10,20", "rightMouseDown:10,20",
                                           "mouseWheel:10,20:-3", "touchBegin:7"}));
  // The touch at 1, 2 leaves the mouse position alone.
  EXPECT_EQ(p.stage().pointerX(), 10);
}

TEST(Headless, WindowStatesReachTheStage) {
  HeadlessPlatform p(1136, 640);
  // Differs from the window size, so the resize events show which size is in force: 1920 on
  // entering full screen, 1136 on leaving.
  p.stage().setFullScreenSize(1920, 1080);
  std::vector<std::string> log;
  p.stage().addEventListener(
      events::kResize, [&](Event&) { log.push_back("resize " + std::to_string(p.stage().stageWidth())); });
  p.stage().addEventListener(events::kFullScreen, [&](Event& e) {
    log.push_back(std::string("fullScreen ") + (static_cast<FullScreenEvent&>(e).fullScreen ? "on" : "off"));
  });
  p.stage().addEventListener(events::kDeactivate, [&](Event&) { log.push_back("deactivate"); });
  p.stage().addEventListener(events::kActivate, [&](Event&) { log.push_back("activate"); });

  EXPECT_EQ(p.stage().displayState(), DisplayState::Normal);
  p.stage().setDisplayState(DisplayState::FullScreenInteractive);  // the program asks
  EXPECT_TRUE(p.window().fullScreen());
  EXPECT_EQ(p.stage().displayState(), DisplayState::FullScreenInteractive);
  p.window().setFullScreen(false);  // the user leaves full screen
  EXPECT_EQ(p.stage().displayState(), DisplayState::Normal);
  p.window().setSize(800, 600);
  p.window().setMinimized(true);
  EXPECT_TRUE(p.window().minimized());
  p.window().setFocused(false);
  p.window().setFocused(true);
  EXPECT_EQ(log, (std::vector<std::string>{"fullScreen on", "resize 1920", "fullScreen off", "resize 1136",
                                           "resize 800", "deactivate", "activate"}));
}

TEST(Headless, ScreenshotShowsStageColourAndContent) {
  HeadlessPlatform p(4, 2);
  p.stage().setColor(0x102030);
  auto dot = std::make_shared<Bitmap>(BitmapData::create(1, 1, true, 0x80FFFFFF));
  dot->setX(1);
  p.stage().addChild(dot);
  auto shot = p.screenshot();
  EXPECT_EQ(shot->getPixel32(0, 0), 0xFF102030u);
  // White at alpha 0x80 / 255 over 0x102030: red is 16 + 239 * 0.502 = 136, or 0x88; green gives
  // 0x90 and blue 0x98.
  EXPECT_EQ(shot->getPixel32(1, 0), 0xFF889098u);
  p.stage().setColor(std::nullopt);
  EXPECT_EQ(p.screenshot()->getPixel32(0, 0), 0u);
}

}  // namespace
}  // namespace platform
