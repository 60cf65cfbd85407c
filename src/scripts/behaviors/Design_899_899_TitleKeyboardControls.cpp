// The title screen's menu from the keyboard: six buttons (settings, credits, start, two social
// pages, exit) visited in a fixed order by Left and Right without wrapping; Esc jumps to exit and
// Enter or Space activates the chosen button. The buttons are actors of the scene; this
// behaviour reads where they stand and puts its cursor next to the chosen one.
#include <array>
#include <cstdint>

#include "scripts/shared/Menus.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {


// The two social pages the link rows open.
constexpr const char* kFirstSocialPage = "https://twitter.com/";
constexpr const char* kSecondSocialPage = "https://www.facebook.com/";

struct Row {
  int32_t buttonType;
  double dx;         // the cursor's x beside the button's screen x
  double fromBottom; // the cursor's screen y above the screen's bottom
  const char* animation;
};

// Rows 1 to 6.
constexpr std::array<Row, 6> kRows{{
    {576, 12, 48, "4"},
    {578, 8, 48, "4"},
    {570, -16, 20, "2"},
    {574, 8, 48, "4"},
    {572, 8, 48, "4"},
    {1390, 10, 48, "4"},
}};

}  // namespace

class Design_899_899_TitleKeyboardControls : public SceneBehavior<Design_899_899_TitleKeyboardControls> {
 public:
  using Frame::Frame;

  VIRELON_ATTR(double, _Position, "Position", 3.0)
  VIRELON_ATTR(double, _SettingX, "Setting X", 0.0)
  VIRELON_ATTR(double, _CreditsX, "Credits X", 0.0)
  VIRELON_ATTR(double, _StartX, "Start X", 0.0)
  VIRELON_ATTR(double, _TwitterX, "Twitter X", 0.0)
  VIRELON_ATTR(double, _FacebookX, "Facebook X", 0.0)
  VIRELON_ATTR(double, _ExitX, "Exit X", 0.0)

  void init() override {
    createRecycledActor(Value(getActorType(kCursor)), -32, -32, 0);
    if (const ActorPtr cursor = getLastCreatedActor()) {
      cursor->anchorToScreen();
      cursor->setAnimation("4");
    }
    addWhenDrawingListener(nullptr, [this](Value, double, double, ListRef) {
      if (enabled()) placeCursor();
    });
    key("Left", [this] {
      if (_Position <= 1) return;
      _Position -= 1;
      menus::play(1387, 2);
    });
    key("Right", [this] {
      if (_Position >= 6) return;
      _Position += 1;
      menus::play(1387, 2);
    });
    key("Enter", [this] { activate(); });
    key("Space", [this] { activate(); });
    key("Esc", [this] {
      if (_Position == 6) return;
      menus::play(774, 1);
      _Position = 6;
    });
  }

 private:
  template <class F>
  void key(const char* control, F f) {
    addKeyStateListener(control, [this, f](bool pressed, bool, ListRef) {
      if (pressed && enabled() && !isTransitioning()) f();
    });
  }

  // The row of `_Position` (1 to 6), or -1.
  int32_t row() const {
    const double p = _Position;
    return p >= 1 && p <= 6 && p == double(int32_t(p)) ? int32_t(p) - 1 : -1;
  }

  virelon::behavior::Attr<double>& cache(int32_t r) {
    std::array<virelon::behavior::Attr<double>*, 6> caches{&_SettingX, &_CreditsX, &_StartX,
                                                           &_TwitterX, &_FacebookX, &_ExitX};
    return *caches[size_t(r)];
  }

  void placeCursor() {
    const int32_t r = row();
    if (r < 0) return;
    const Row& spec = kRows[size_t(r)];
    for (const ActorPtr& button : menus::liveOfType(spec.buttonType)) cache(r) = button->getScreenX();
    const double h = getScreenHeight();
    for (const ActorPtr& cursor : menus::liveOfType(kCursor)) {
      cursor->setY(h - spec.fromBottom, true, true);
      cursor->setX(cache(r) + spec.dx, true, true);
      cursor->setAnimation(spec.animation);
    }
  }

  void activate() {
    switch (row()) {
      case 0:
        menus::switchTo(208, 0.4, 0.4);
        menus::play(605, 2);
        break;
      case 1:
        menus::switchTo(48, 0.4, 0.4);
        menus::play(605, 2);
        break;
      case 2:
        menus::play(489, 2);
        if (menus::progressHolds(1)) {
          menus::switchTo(46, 0.3, 0.3);
        } else {
          fadeOutSoundOnChannel(0, 1.3);
          menus::switchTo(50, 1.5, 1.0);
          runLater(1400, [](TimedTaskPtr) { menus::loop(613, 0); }, nullptr);
        }
        break;
      case 3:
        openURLInBrowser(kFirstSocialPage);
        menus::play(605, 2);
        break;
      case 4:
        openURLInBrowser(kSecondSocialPage);
        menus::play(605, 2);
        break;
      case 5: exitGame(); break;
      default: break;
    }
  }
};

VIRELON_REGISTER(Design_899_899_TitleKeyboardControls)

}  // namespace scripts
