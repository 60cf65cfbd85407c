// The SDL application: the window it opens, SDL input as stage events, window events, the
// frame loop, and joysticks through SDL (virtual devices stand in for real ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <string>
#include <vector>

#include "GlTestApp.h"
#include "platform/display/Event.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlApplication.h"

namespace platform::sdl {
namespace {

// Opens a fresh application for each test and closes it afterwards. A test queues raw SDL events
// with push(), lets the application read them with pumpEvents(), frame() or exec(), and compares
// what the stage listeners wrote to log_ in order of arrival.
class SdlApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useOffscreenVideoUnlessSet();
    // A hidden test window never has focus; joystick input must still arrive.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    WindowOptions o;
    o.hidden = true;
    std::string error;
    app_ = SdlApplication::create(o, &error);
    // The skip returns from this function only, so app_ stays null and a derived SetUp must check
    // it before going on.
    if (!app_) GTEST_SKIP() << "no window with a GL context on this machine: " << error;
  }
  void TearDown() override { app_.reset(); }

  void push(SDL_Event e) {
    // Window events name their window by id. The real id is filled in here so that tests need not
    // set it.
    if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(app_->window().handle());
    // SDL_PushEvent copies the event into the queue, so callers can change and reuse their own
    // variable at once. A result other than 1 means it was filtered out or failed.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Records events of the given types on the stage as short texts.
  void record(std::initializer_list<std::string_view> types) {
    for (auto t : types)
      app_->stage().addEventListener(t, [this](Event& e) {
        std::string s = e.type();
        // One listener serves several event types, so the casts decide which details are added. An
        // event that matches none of them is logged by its type alone.
        if (auto* k = dynamic_cast<KeyboardEvent*>(&e))
          s += " " + std::to_string(k->keyCode) + (k->repeat ? " repeat" : "") + (k->shiftKey ? " shift" : "");
        if (auto* m = dynamic_cast<MouseEvent*>(&e))
          s += " " + std::to_string(int(m->stageX)) + "," + std::to_string(int(m->stageY)) +
               (m->delta ? " delta " + std::to_string(m->delta) : "");
        if (auto* f = dynamic_cast<FullScreenEvent*>(&e)) s += f->fullScreen ? " on" : " off";
        // The width is read from the stage while the event is being handled, so the text also
        // proves that the stage already had its new size by then.
        if (e.type() == events::kResize) s += " " + std::to_string(app_->stage().stageWidth());
        log_.push_back(s);
      });
  }

  std::unique_ptr<SdlApplication> app_;
  std::vector<std::string> log_;
};

TEST_F(SdlApplicationTest, OpensTheGameWindowWithAGlContext) {
  // Only `hidden` was set in the options, so 1136 by 640 is the default size.
  EXPECT_EQ(app_->window().width(), 1136);
  EXPECT_EQ(app_->window().height(), 640);
  EXPECT_EQ(app_->stage().stageWidth(), 1136);
  EXPECT_EQ(app_->stage().stageHeight(), 640);
  EXPECT_EQ(app_->stage().displayState(), DisplayState::Normal);
  EXPECT_FALSE(app_->window().fullScreen());
  EXPECT_FALSE(SDL_GetWindowFlags(app_->window().handle()) & SDL_WINDOW_RESIZABLE);
  ASSERT_NE(app_->glRenderer(), nullptr);
  EXPECT_EQ(app_->glRenderer()->windowWidth(), 1136);
  EXPECT_EQ(render::imageRenderer(), app_->glRenderer()) << "draw() of texture-only images goes to the GPU";
  EXPECT_GT(app_->stage().fullScreenWidth(), 0u);
}

// One SDL_Event is changed step by step and pushed again, so a field keeps its value until it is
// reset. That is why `repeat` goes back to 0 before the key-up and `mod` back to 0 before Print
// Screen.
TEST_F(SdlApplicationTest, KeysArriveAsStageEventsWithTableCodes) {
  record({events::kKeyDown, events::kKeyUp});
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LEFT;
  e.key.keysym.scancode = SDL_SCANCODE_LEFT;
  push(e);
  e.key.repeat = 1;  // the system repeating the held key
  push(e);
  e.type = SDL_KEYUP;
  e.key.repeat = 0;
  push(e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_x;
  e.key.keysym.scancode = SDL_SCANCODE_X;
  e.key.keysym.mod = KMOD_LSHIFT;
  push(e);
  e.key.keysym.sym = SDLK_PRINTSCREEN;
  e.key.keysym.scancode = SDL_SCANCODE_PRINTSCREEN;
  e.key.keysym.mod = 0;
  push(e);
  // Nothing has reached the stage until this call; it delivers the five queued events in the order
  // they were pushed.
  app_->pumpEvents();
  EXPECT_EQ(log_,
            (std::vector<std::string>{"keyDown 37", "keyDown 37 repeat", "keyUp 37", "keyDown 88 shift",
                                      "keyDown " + std::to_string(kFirstUnlistedKeyCode + SDL_SCANCODE_PRINTSCREEN)}));
}

// A program's fixed steps run inside "enterFrame" and read the keys held (as the engine's input
// does); a step here stands in for one. Events pushed between two frames are read together at
// the start of the next one.
class SdlApplicationKeyTaps : public SdlApplicationTest {
 protected:
  // Holding back releases is switched on here for these tests. held_ is kept by listeners on the
  // same stage events that record() logs, so it shows what a step would find if it asked for a
  // key.
  void SetUp() override {
    SdlApplicationTest::SetUp();
    if (!app_) return;
    app_->setReleasesWaitForSteps(true);
    record({events::kKeyDown, events::kKeyUp});
    app_->stage().addEventListener(events::kKeyDown, [this](Event& e) { held_[keyOf(e)] = true; });
    app_->stage().addEventListener(events::kKeyUp, [this](Event& e) { held_[keyOf(e)] = false; });
  }
  static uint32_t keyOf(Event& e) { return static_cast<KeyboardEvent&>(e).keyCode; }
  void key(SDL_Keycode sym, SDL_Scancode scancode, bool down, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    push(e);
  }
  void up(bool down) { key(SDLK_UP, SDL_SCANCODE_UP, down); }
  // One frame that runs `steps` steps; what each saw of Up ("held" or "free").
  std::string frame(int steps = 1) {
    std::string seen;
    // The listener refers to locals of this call, so it must be removed before the function
    // returns. Left in place, it would also run extra steps in later frames.
    const auto id = app_->stage().addEventListener(events::kEnterFrame, [&](Event&) {
      for (int i = 0; i < steps; ++i) {
        seen += held_[38] ? "held " : "free ";
        // Tells the application that a step has now seen the keys. It comes after the read,
        // because this is what allows a waiting release to go out later.
        app_->stepTaken();
      }
    });
    app_->frame();
    app_->stage().removeEventListener(events::kEnterFrame, id);
    return seen;
  }
  std::map<uint32_t, bool> held_;
};

// Press and release are read in the same frame. Both steps of that frame still see the key held,
// since the release waits for the next frame and does not slip in between two steps.
TEST_F(SdlApplicationKeyTaps, AKeyLetGoInTheFrameItWentDownIsHeldForAStep) {
  up(true);
  up(false);
  EXPECT_EQ(frame(2), "held held ");
  EXPECT_EQ(log_, (std::vector<std::string>{"keyDown 38"}));
  EXPECT_EQ(frame(), "free ");
  EXPECT_EQ(log_, (std::vector<std::string>{"keyDown 38", "keyUp 38"}));
  // A frame that runs no step keeps the release back for the next one that does.
  up(true);
  up(false);
  // With no step taken, nobody has seen the press, so the release stays back through this frame
  // and the next one still reads "held".
  EXPECT_EQ(frame(0), "");
  EXPECT_EQ(frame(), "held ");
  EXPECT_EQ(frame(), "free ");
  // A release whose press a step has seen is not held back.
  up(true);
  EXPECT_EQ(frame(), "held ");
  up(false);
  EXPECT_EQ(frame(), "free ");
  // Three taps, each with one keyDown and one keyUp, make six entries: merging or holding back
  // lost none of them.
  EXPECT_EQ(log_.size(), 6u);
}

TEST_F(SdlApplicationKeyTaps, TapsInOneFrameMergeAndKeepTheirModifiers) {
  // Down, up and down again before any step: to the steps the key stays down until its last
  // release, which passes once the press has been seen.
  up(true);
  up(false);
  up(true);
  // The release between the two presses is never delivered: the log ends with two keyDowns and one
  // keyUp. The second frame is still "held" because no release is waiting after the second press.
  EXPECT_EQ(frame(), "held ");
  EXPECT_EQ(frame(), "held ");
  up(false);
  EXPECT_EQ(frame(), "free ");
  EXPECT_EQ(log_, (std::vector<std::string>{"keyDown 38", "keyDown 38", "keyUp 38"}));
  // A held-back release goes out with the modifiers it came with, not those of keys after it.
  log_.clear();
  key(SDLK_x, SDL_SCANCODE_X, true, KMOD_LSHIFT);
  key(SDLK_x, SDL_SCANCODE_X, false, KMOD_LSHIFT);
  key(SDLK_a, SDL_SCANCODE_A, true);
  // The first frame delivers both presses and keeps the X release. The second sends that release,
  // still with its Shift, although A was pressed without Shift in the meantime.
  frame();
  frame();
  EXPECT_EQ(log_, (std::vector<std::string>{"keyDown 88 shift", "keyDown 65", "keyUp 88 shift"}));
  // Turned off, a release waits no more, and one held back goes out at once.
  up(true);
  up(false);
  // Delivers the press and leaves the release waiting, as no step has run. Switching the mode off
  // must then send it without another pump, which the next check sees in held_.
  app_->pumpEvents();
  app_->setReleasesWaitForSteps(false);
  EXPECT_FALSE(held_[38]);
  up(true);
  up(false);
  app_->pumpEvents();
  EXPECT_FALSE(held_[38]);
}

// Sends motion, buttons and wheel in one batch. Entries hold the stage position, which equals the
// window position here.
TEST_F(SdlApplicationTest, MouseButtonsWheelAndPositionInStagePixels) {
  record({events::kMouseMove, events::kMouseDown, events::kMouseUp, events::kRightMouseDown, events::kRightMouseUp,
          events::kMiddleMouseDown, events::kMouseWheel});
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;
  push(e);
  // Cleared because SDL_Event is a union: bytes left over from the motion event would otherwise be
  // read as button fields.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 101;
  e.button.y = 51;
  push(e);
  // Only the type changes, so the release keeps the button and the position 101,51 of the press
  // before it.
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_MIDDLE;
  push(e);
  e.button.button = SDL_BUTTON_X1;  // not a button the stage knows
  push(e);
  // The wheel events carry no position of their own, yet they are expected at 101,51, the last
  // place the pointer was reported.
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 2;
  push(e);
  e.wheel.y = 1;
  // A flipped wheel counts the other way, so y = 1 arrives as a delta of -1.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  push(e);
  app_->pumpEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"mouseMove 100,50", "mouseDown 101,51", "mouseUp 101,51",
                                            "rightMouseDown 101,51", "rightMouseUp 101,51", "middleMouseDown 101,51",
                                            "mouseWheel 101,51 delta 2", "mouseWheel 101,51 delta -1"}));
  EXPECT_EQ(app_->stage().pointerX(), 101);
}

// Focus changes become stage events, while minimising and restoring go to the window's own state
// and its onRestore callback. The log therefore holds just the two focus entries.
TEST_F(SdlApplicationTest, WindowEventsReachTheStageAndTheWindowSubscribers) {
  record({events::kActivate, events::kDeactivate});
  int restores = 0;
  app_->window().onRestore = [&] { ++restores; };
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  push(e);
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  push(e);
  app_->pumpEvents();
  EXPECT_TRUE(app_->window().minimized());
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  push(e);
  push(e);  // restored again without being minimised: no second restore event
  app_->pumpEvents();
  EXPECT_FALSE(app_->window().minimized());
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"deactivate", "activate"}));

  app_->window().setCursorVisible(false);
  // SDL_QUERY asks for the cursor state without changing it, so this checks SDL itself and not
  // just the window's own flag.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_FALSE(app_->window().cursorVisible());
  app_->window().setCursorVisible(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Goes to full screen and back through the stage, without pumping events in between: state, size
// and events must be right as soon as each call returns.
TEST_F(SdlApplicationTest, DesktopFullScreenOnRequestAndBack) {
  record({events::kFullScreen, events::kResize});
  int fullScreenEvents = 0;
  app_->window().onFullScreen = [&] { ++fullScreenEvents; };
  app_->stage().setDisplayState(DisplayState::FullScreenInteractive);
  // A driver may refuse the request, and then there is nothing to compare.
  if (!app_->window().fullScreen()) GTEST_SKIP() << "this video driver has no full screen";
  EXPECT_EQ(app_->stage().displayState(), DisplayState::FullScreenInteractive);
  EXPECT_EQ(fullScreenEvents, 1);
  const int fullWidth = app_->stage().stageWidth();
  app_->stage().setDisplayState(DisplayState::Normal);
  EXPECT_FALSE(app_->window().fullScreen());
  EXPECT_EQ(app_->stage().displayState(), DisplayState::Normal);
  EXPECT_EQ(app_->stage().stageWidth(), 1136);
  // The count is still 1 after leaving, so onFullScreen reports entering full screen and not the
  // way back.
  EXPECT_EQ(fullScreenEvents, 1);
  std::vector<std::string> expected = {"fullScreen on"};
  // A resize is expected only if the display's width differs from the window's 1136. When it
  // comes, it follows the full-screen event in both directions.
  if (fullWidth != 1136) expected.push_back("resize " + std::to_string(fullWidth));
  expected.push_back("fullScreen off");
  if (fullWidth != 1136) expected.push_back("resize 1136");
  EXPECT_EQ(log_, expected);
}

// resize() has to bring window, stage and renderer into step before it returns, since no events
// are pumped before the checks.
TEST_F(SdlApplicationTest, ResizeFollowsOnTheStageAndRenderer) {
  record({events::kResize});
  app_->window().resize(800, 450);
  EXPECT_EQ(app_->window().width(), 800);
  EXPECT_EQ(app_->stage().stageHeight(), 450);
  EXPECT_EQ(app_->glRenderer()->windowWidth(), 800);
  EXPECT_EQ(log_, (std::vector<std::string>{"resize 800"}));
}

// A window made smaller (or larger) than it opened is centred on its display for its new size.
TEST_F(SdlApplicationTest, AResizedWindowIsCentredForItsOwnSize) {
  SDL_Window* w = app_->window().handle();
  SDL_Rect display{};
  // SDL_GetWindowDisplayIndex gives a negative number on failure; max() then falls back to display
  // 0.
  ASSERT_EQ(SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(w), 0), &display), 0) << SDL_GetError();
  for (const auto& [width, height] : {std::pair{128, 96}, std::pair{300, 200}}) {
    app_->window().resize(width, height);
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetWindowPosition(w, &x, &y);
    // On a display 1024 wide starting at 0, a width of 128 must give x = 448 and a width of 300
    // must give 362. Keeping the position of the old size would fail both.
    EXPECT_EQ(x, display.x + (display.w - width) / 2) << width << "x" << height << " on " << display.w;
    EXPECT_EQ(y, display.y + (display.h - height) / 2) << width << "x" << height << " on " << display.h;
  }
}

// quit() is called from inside the third frame. That frame ends normally, no fourth hook runs, and
// exec() returns the code given to quit().
TEST_F(SdlApplicationTest, EachFrameRunsHooksThenEnterFrameUntilQuit) {
  std::vector<std::string> order;
  app_->addBetweenFramesHook([&] { order.push_back("hook"); });
  int frames = 0;
  app_->stage().addEventListener(events::kEnterFrame, [&](Event&) {
    order.push_back("enterFrame");
    if (++frames == 3) app_->quit(7);
  });
  EXPECT_EQ(app_->exec(), 7);
  EXPECT_EQ(order, (std::vector<std::string>{"hook", "enterFrame", "hook", "enterFrame", "hook", "enterFrame"}));
  EXPECT_GE(app_->getTimer(), 0);
}

TEST_F(SdlApplicationTest, ClosingTheWindowEndsTheRun) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  push(e);
  // The quit event is already queued when the loop starts, so exec() ends by itself, with 0 as the
  // exit code.
  EXPECT_EQ(app_->exec(), 0);
  EXPECT_FALSE(app_->running());
}

// Two virtual pads are attached, the first is used, removed and attached again, and both must keep
// their ids. pumpEvents() after each change lets the application notice it before the next one.
TEST_F(SdlApplicationTest, JoystickIdsStayTheSameAcrossAReconnect) {
  auto attach = [](const char* name, Uint16 product) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = 2;
    d.nbuttons = 8;
    d.nhats = 1;
    d.vendor_id = 0x1234;
    d.product_id = product;
    d.name = name;
    return SDL_JoystickAttachVirtualEx(&d);
  };
  std::vector<std::string> log;
  app_->joysticks().onConnect = [&](Joystick& j) {
    log.push_back("connect " + std::to_string(j.id()) + " " + j.name());
    // The id is captured by value because the callback outlives the reference `j`, which is a
    // parameter of onConnect.
    j.onAxisMove = [&log, id = j.id()](int axis, double v) {
      log.push_back("axis " + std::to_string(id) + "/" + std::to_string(axis) + " " + std::to_string(int(v * 100)));
    };
    j.onButtonDown = [&log, id = j.id()](int b) {
      log.push_back("down " + std::to_string(id) + "/" + std::to_string(b));
    };
    j.onHatMove = [&log, id = j.id()](int, int p) {
      log.push_back("hat " + std::to_string(id) + " " + std::to_string(p));
    };
    j.onDisconnect = [&log, id = j.id()] { log.push_back("disconnect " + std::to_string(id)); };
  };
  int a = attach("Pad A", 1);
  // The attach call returns a device index, or a negative number when virtual devices are not
  // available.
  if (a < 0) GTEST_SKIP() << "no virtual joysticks in this SDL: " << SDL_GetError();
  app_->pumpEvents();
  // Index 1 makes sure that the two pads are the only devices. Otherwise index 0 below might not
  // be Pad A.
  ASSERT_EQ(attach("Pad B", 2), 1);
  app_->pumpEvents();
  ASSERT_EQ(app_->joysticks().connected().size(), 2u);

  // This lookup finds only joysticks that are already open, so a non-null result shows that the
  // application opened the pad.
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(0));
  ASSERT_NE(pad, nullptr);
  // -16384 becomes about -0.5, which the callback logs as int(-50.0...) = -50. Left and up
  // together are logged as 9.
  SDL_JoystickSetVirtualAxis(pad, 1, -16384);
  SDL_JoystickSetVirtualButton(pad, 7, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFTUP);
  app_->pumpEvents();

  // SDL's device indices close up after a removal, so Pad B moves to index 0 there. The ids given
  // out by joysticks() must not follow: B keeps 1, and A gets 0 back.
  SDL_JoystickDetachVirtual(0);  // A goes away; B stays
  app_->pumpEvents();
  int again = attach("Pad A", 1);
  ASSERT_GE(again, 0);
  app_->pumpEvents();

  std::vector<int> ids;
  for (const auto& j : app_->joysticks().connected()) ids.push_back(j->id());
  EXPECT_EQ(ids, (std::vector<int>{0, 1}));
  EXPECT_EQ(app_->joysticks().find(0)->name(), "Pad A");
  EXPECT_EQ(app_->joysticks().find(1)->name(), "Pad B");
  // SDL also reports controls at rest (first readings, recentring on removal): left out here.
  std::erase_if(log, [](const std::string& s) { return s == "axis 0/1 0" || s == "hat 0 0"; });
  EXPECT_EQ(log, (std::vector<std::string>{"connect 0 Pad A", "connect 1 Pad B", "axis 0/1 -50", "down 0/7", "hat 0 9",
                                           "disconnect 0", "connect 0 Pad A"}));
  // Counts down because each detach shifts the indices above it. It is done here, while `log`,
  // which the disconnect callbacks write to, still exists.
  for (int i = SDL_NumJoysticks(); i-- > 0;) SDL_JoystickDetachVirtual(i);
  app_->pumpEvents();
}

}  // namespace
}  // namespace platform::sdl
