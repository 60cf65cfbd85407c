// Screen set-up: asset scale, root scale and position, logical size, letterbox bars; the window
// events and the statistics overlay.
#include "engine/EngineFixture.h"
#include "virelon/graphics/Scale.h"

using enginetest::EngineTest;
using enginetest::Probe;
using virelon::Config;
using virelon::Engine;
using virelon::Scale;
using virelon::app::Universal;

namespace {

using Screen = EngineTest;

// Sets the static Config fields and the headless stage's full-screen size, calls initScreen on the
// root, and reads the outcome back from Engine, Universal and the root's own scale and position.
// The choice of the desired scale is a plain function and is checked first, without an engine; the
// other tests need start() before they touch the root or the engine. The last two leave the set-up
// aside: one sends window and stage events and counts listener calls, the other shows and hides
// the statistics overlay.
TEST(ScreenScale, DesiredScale) {
  struct Row {
    double w, h;
    double expected;
  } rows[] = {{1920, 1080, 4}, {1440, 810, 3}, {960, 540, 2}, {720, 405, 1.5}, {719, 405, 1}, {1920, 404, 1}, {719.5, 405, 1}};
  // Both sides have to reach a step. 1920x404 is four times as wide as the game, but 404 / 270 is
  // just under 1.5, so the result is 1; 719 / 480 falls short in the same way.
  for (const Row& r : rows) EXPECT_EQ(Universal::getDesiredScale(r.w, r.h, 480, 270), r.expected) << r.w << "x" << r.h;
}

TEST_F(Screen, SetUpTable) {
  struct Row {
    const char* name;
    int gameW, gameH;
    double gameScale;
    int mode;
    std::vector<const Scale*> scales;
    bool full;
    bool forceHiRes;
    unsigned monitorW, monitorH;
    // expected
    double scale;
    // The root makes up what the asset scale does not cover. At gameScale 2, 2x assets leave a
    // root scale of 1 and 1x assets need 2; 3x assets in a window of gameScale 1 need 1/3.
    double rootScaleX, rootScaleY, rootX, rootY;
    // Mode 5 on the taller monitor extends the logical height instead of adding an offset: 1200 /
    // 4 = 300, not 270. Mode 3 keeps the game's size and centres it.
    double logicalW, logicalH;
    int windowW;  // the window's size after the set-up (windowed rows)
  };
  // The rows run one after another on the same root, so each sets every input again and must not
  // depend on what the row before it left.
  const Row rows[] = {
      {"mode 0, 1x+2x, gameScale 2", 480, 270, 2, 0, {&Scale::X1, &Scale::X2}, false, false, 1920, 1080, 2, 1, 1, 0, 0,
       480, 270, 960},
      {"mode 0, 1x only", 480, 270, 2, 0, {&Scale::X1}, false, false, 1920, 1080, 1, 2, 2, 0, 0, 480, 270, 960},
      {"gameScale 1.5 truncates the window", 853, 480, 1.5, 0, {&Scale::X1}, false, false, 1920, 1080, 1, 1.5, 1.5,
       0, 0, 853, 480, 1279},
      {"theoretical 4 without 4x takes 3x", 480, 270, 1, 3, {&Scale::X1, &Scale::X3}, false, true, 1920, 1080, 3,
       1.0 / 3, 1.0 / 3, 0, 0, 480, 270, 480},
      {"full screen mode 5", 480, 270, 1, 5, {&Scale::X1, &Scale::X2, &Scale::X4}, true, false, 1920, 1080, 4, 1, 1, 0,
       0, 480, 270, 0},
      {"full screen mode 5, taller monitor", 480, 270, 1, 5, {&Scale::X1, &Scale::X4}, true, false, 1920, 1200, 4, 1,
       1, 0, 0, 480, 300, 0},
      {"full screen mode 3, wider monitor", 400, 300, 1, 3, {&Scale::X1}, true, false, 1920, 1080, 1, 3.6, 3.6, 240, 0,
       400, 300, 0},
      {"mode 2 stretches", 400, 300, 2, 2, {&Scale::X1}, false, false, 1920, 1080, 1, 2, 2, 0, 0, 400, 300, 800},
  };
  start();
  Universal& root = *virelon::app::ApplicationMain::universal;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Config::stageWidth = r.gameW;
    Config::stageHeight = r.gameH;
    Config::gameScale = r.gameScale;
    Config::scaleMode = r.mode;
    Config::scales = r.scales;
    Config::forceHiResAssets = r.forceHiRes;
    // The monitor size has to be in place before initScreen, which works out the full-screen scale
    // and offsets from it.
    platform().stage().setFullScreenSize(r.monitorW, r.monitorH);
    root.initScreen(r.full);
    EXPECT_EQ(Engine::SCALE, r.scale);
    EXPECT_EQ(Engine::IMG_BASE, std::string(Scale::fromString(Engine::IMG_BASE).name));
    EXPECT_NEAR(root.scaleX(), r.rootScaleX, 1e-12);
    EXPECT_NEAR(root.scaleY(), r.rootScaleY, 1e-12);
    EXPECT_NEAR(root.x(), r.rootX, 1e-9);
    EXPECT_NEAR(root.y(), r.rootY, 1e-9);
    EXPECT_NEAR(Universal::logicalWidth, r.logicalW, 1e-9);
    EXPECT_NEAR(Universal::logicalHeight, r.logicalH, 1e-9);
    EXPECT_EQ(Engine::screenScaleX, root.scaleX());
    if (!r.full) {
      EXPECT_EQ(platform().window().width(), r.windowW);
      // Universal keeps the untruncated product: 853 * 1.5 stays 1279.5 here, while the real
      // window above is 1279 wide.
      EXPECT_EQ(Universal::windowWidth, r.gameW * r.gameScale);
    }
  }
}

TEST_F(Screen, TracesOfTheSetUp) {
  start();
  Config::stageWidth = 480;
  Config::stageHeight = 270;
  Config::gameScale = 2;
  Config::scaleMode = 0;
  Config::scales = {&Scale::X1, &Scale::X2};
  // Capturing begins after start() so that only the traces of the one initScreen call below are
  // compared; the comparison is exact, so an added or reordered trace fails it.
  core::TraceCapture traces;
  virelon::app::ApplicationMain::universal->initScreen(false);
  std::vector<std::string> messages;
  // Cuts each line after its first ": ", which ends the trace prefix; a message such as "Game
  // Width: 480" keeps its own colon.
  for (const std::string& line : traces.lines()) messages.push_back(line.substr(line.find(": ") + 2));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "initScreen", "Game Width: 480", "Game Height: 270", "Game Scale: 2", "Window Width: 960",
                          "Window Height: 540", "FullScreen Width: 1920", "FullScreen Height: 1080",
                          "Enabled Scales: [1x,2x]", "Scale Mode: NO_SCALING", "Theoretical Scale: 2", "Asset Scale: 2x",
                          "Logical Width: 480", "Logical Height: 270", "Scale X: 1", "Scale Y: 1"}));
}

TEST_F(Screen, LetterboxBarsLeftAndRightInMode3) {
  start();
  Config::stageWidth = 400;
  Config::stageHeight = 300;
  Config::scaleMode = 3;
  Config::scales = {&Scale::X1};
  Universal& root = *virelon::app::ApplicationMain::universal;
  // Height limits the scale here: 1080 / 300 = 3.6 makes the game 1440 wide, which leaves 480 of
  // the 1920, or 240 on each side.
  root.initScreen(true);
  const platform::Rectangle bars = root.maskLayer->contentBounds();
  EXPECT_DOUBLE_EQ(bars.x, -240);
  EXPECT_DOUBLE_EQ(bars.width, 1920);  // the top and bottom bars are window-wide, zero high
  EXPECT_DOUBLE_EQ(bars.y, 0);
  EXPECT_DOUBLE_EQ(bars.height, 300);
  // Going back to a window has to remove the bars drawn for full screen, since the same mask layer
  // stays in use.
  root.initScreen(false);
  EXPECT_TRUE(root.maskLayer->contentBounds().isEmpty());
}

TEST_F(Screen, FullScreenSwitchFocusAndResize) {
  start();
  Probe full, focus, size;
  engine().fullscreenListeners = core::makeList({full.fn});
  engine().whenFocusChangedListeners = core::makeList({focus.fn});
  engine().screenSizeListeners = core::makeList({size.fn});
  {
    // The block ends the capture before the real switch, so only the call that changes nothing is
    // examined.
    core::TraceCapture traces;
    engine().setFullScreen(false);  // the current value: only traced
    ASSERT_EQ(traces.lines().size(), 1u);
    EXPECT_TRUE(traces.lines()[0].ends_with(": Set fullScreen: false"));
  }
  EXPECT_EQ(full.calls, 0);
  engine().setFullScreen(true);
  EXPECT_TRUE(engine().isFullScreen);
  EXPECT_TRUE(engine().isInFullScreen());
  EXPECT_EQ(full.calls, 1);
  EXPECT_FALSE(engine().ignoreResize);

  // A resize while minimised keeps full screen; one after the window left it follows it.
  platform().window().setMinimized(true);
  platform().stage().resize(100, 100);
  EXPECT_TRUE(engine().isFullScreen);
  platform().window().setMinimized(false);
  platform().window().setFullScreen(false);
  EXPECT_FALSE(engine().isFullScreen);
  // One call came from setFullScreen and one from the window leaving full screen; the resize while
  // minimised added none.
  EXPECT_EQ(full.calls, 2);

  platform().window().setFocused(false);
  platform().stage().broadcast(platform::events::kDeactivate);  // a second deactivate: no call
  platform().window().setFocused(true);
  ASSERT_EQ(focus.calls, 2);
  // The argument is true when focus is lost and false when it returns.
  EXPECT_EQ(focus.args[0][0], core::Value(true));
  EXPECT_EQ(focus.args[1][0], core::Value(false));
}

TEST_F(Screen, StatisticsOverlayOnce) {
  start();
  engine().setStatsVisible(true);
  // This handle is kept so that the overlay's parent can still be read after the engine's own
  // pointer is null.
  const auto overlay = engine().stats;
  engine().setStatsVisible(true);
  EXPECT_EQ(engine().stats, overlay);
  EXPECT_EQ(overlay->parent(), &platform().stage());
  // The overlay sits against the right edge: its x plus its width equals the stage width.
  EXPECT_DOUBLE_EQ(overlay->x(), platform().stage().stageWidth() - overlay->width());
  engine().setStatsVisible(false);
  EXPECT_EQ(engine().stats, nullptr);
  EXPECT_EQ(overlay->parent(), nullptr);
}

}  // namespace
