// platform-testpattern: opens the game's window and shows a test pattern through the GL
// renderer until the window is closed (Escape also quits, F toggles full screen).
//   platform-testpattern [--frames N] [--screenshot out.png]
// --frames ends the run after N frames; --screenshot then writes the last picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Trace.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Event.h"
#include "platform/display/Png.h"
#include "platform/sdl/SdlApplication.h"

using namespace platform;

namespace {

// Eight colour bars, a grey ramp and a gradient, a checkerboard with a moving bar, and a
// turning square with a ring: enough to see colours, alpha, sampling, vector fills and strokes.
void buildPattern(Stage& stage, std::shared_ptr<Sprite>& spinner) {
  const int w = stage.stageWidth(), h = stage.stageHeight();
  auto bars = std::make_shared<Shape>();
  const uint32_t colors[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  // The division is by 8.0, so bar edges keep their fraction when the width is not a multiple of
  // eight. At 1136 wide each bar is exactly 142, and bar 3 starts at 426.
  for (int i = 0; i < 8; ++i) {
    bars->graphics().beginFill(colors[i]);
    bars->graphics().drawRect(i * w / 8.0, 0, w / 8.0, h * 0.45);
    bars->graphics().endFill();
  }
  for (int i = 0; i < 16; ++i) {
    // Multiplying by 17 spreads sixteen steps over the full byte: 0 gives 0, 1 gives 0x11 and 15
    // gives 255. The same byte goes into red, green and blue, so each step is a pure grey.
    uint32_t g = uint32_t(i * 17);
    bars->graphics().beginFill(g << 16 | g << 8 | g);
    bars->graphics().drawRect(i * w / 16.0, h * 0.45, w / 16.0, h * 0.08);
    bars->graphics().endFill();
  }
  Matrix box;
  // The box has the same position and size as the rectangle drawn with it below, so the colour
  // ramp spans that strip exactly once. The strip starts at 0.53 of the height because the bars
  // take 0.45 and the ramp 0.08.
  box.createGradientBox(w, h * 0.07, 0, 0, h * 0.53);
  bars->graphics().beginGradientFill(GradientType::Linear, {0xFF0000, 0x00FF00, 0x0000FF}, {1, 1, 1}, {0, 128, 255},
                                     &box);
  bars->graphics().drawRect(0, h * 0.53, w, h * 0.07);
  bars->graphics().endFill();
  stage.addChild(bars);

  auto checker = BitmapData::create(16, 16, true, 0xFF202020);
  // Integer division groups the pixels into 4 x 4 cells, and an odd sum of cell indices makes a
  // cell light: (4, 0) gives 1, light, while (4, 4) gives 2 and stays dark. Scaled by 8, each cell
  // covers 32 stage units.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x / 4 + y / 4) % 2) checker->setPixel32(x, y, 0xFFE0E0E0);
  auto board = std::make_shared<Bitmap>(checker);
  board->setScaleX(8);
  board->setScaleY(8);
  board->setX(40);
  board->setY(h * 0.62);
  stage.addChild(board);

  spinner = std::make_shared<Sprite>();
  spinner->graphics().beginFill(0xF0A020, 0.8);
  // Drawn around the sprite's own origin, so that a change of rotation turns it in place instead
  // of swinging it round a corner.
  spinner->graphics().drawRect(-50, -50, 100, 100);
  spinner->graphics().endFill();
  // The fill has ended by now, so the circle is only a stroke. It runs from radius 67 to 73 and
  // covers the square's corners, which lie about 70.7 from the centre.
  spinner->graphics().lineStyle(6, 0x2040C0);
  spinner->graphics().drawCircle(0, 0, 70);
  spinner->setX(w * 0.6);
  spinner->setY(h * 0.78);
  stage.addChild(spinner);
}

}  // namespace

int main(int argc, char** argv) {
  // A negative count means no limit.
  long frames = -1;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    // An option given last, without its value, fails this test and ends in the usage message.
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--screenshot out.png]\n", argv[0]);
      return 2;
    }
  }

  sdl::WindowOptions options;
  options.title = "Virelon test pattern";
  options.background = 0x303030;
  std::string error;
  auto app = sdl::SdlApplication::create(options, &error);
  if (!app) {
    sdl::SdlApplication::showErrorBox(error);
    return -1;
  }
  core::trace("GL " + app->glRenderer()->glVersion() + (app->vsync() ? ", vsync" : ", no vsync: paced by sleeping"));

  Stage& stage = app->stage();
  std::shared_ptr<Sprite> spinner;
  buildPattern(stage, spinner);

  // The listeners capture these locals by reference, so they have to stay in scope for as long as
  // exec() runs frames.
  long frame = 0;
  int32_t lastReport = app->getTimer();
  long framesSinceReport = 0;
  stage.addEventListener(events::kEnterFrame, [&](Event&) {
    ++frame;
    ++framesSinceReport;
    // The angle follows the frame count, not the clock, so a given frame number has the same angle
    // in every run: frame 45 is at 90 degrees, frame 200 at 40.
    spinner->setRotation(std::fmod(frame * 2.0, 360.0));
    int32_t now = app->getTimer();
    if (now - lastReport >= 5000) {
      // Divides by the time that really passed, as the report comes on the first frame past the
      // interval: 330 frames in 5100 ms give about 64.7.
      core::trace("frames per second: " + std::to_string(framesSinceReport * 1000.0 / (now - lastReport)));
      lastReport = now;
      framesSinceReport = 0;
    }
    if (frames >= 0 && frame >= frames) app->quit(0);
  });
  stage.addEventListener(events::kKeyDown, [&](Event& e) {
    auto& k = static_cast<KeyboardEvent&>(e);
    if (k.keyCode == 27) app->quit(0);
    // Repeats are ignored, or holding the key would keep flipping the mode. The window's current
    // state picks the direction, so a change made from outside is taken into account.
    if (k.keyCode == 70 && !k.repeat)
      stage.setDisplayState(app->window().fullScreen() ? DisplayState::Normal : DisplayState::FullScreenInteractive);
  });

  int code = app->exec();
  if (!screenshot.empty()) {
    // Draws the stage again before reading the picture, since the back buffer's content is not
    // defined once a frame has been shown.
    app->glRenderer()->renderStage(stage);
    auto shot = app->glRenderer()->screenshot();
    if (!savePngFile(*shot, screenshot)) {
      std::fprintf(stderr, "cannot write %s\n", screenshot.c_str());
      return 1;
    }
  }
  return code;
}
