// A general menu button pinned to the screen: its normal, hover and pressed looks follow the
// pointer, and a press then release over it plays its sound on channel 1 and switches to its
// scene with one of eleven named transition styles.
#include <array>
#include <memory>
#include <string_view>

#include "scripts/shared/Buttons.h"
#include "virelon/graphics/transitions/TransitionFactories.h"
#include "virelon/models/Sound.h"
#include "virelon/models/scene/Scene.h"

namespace scripts {

namespace {

namespace g = virelon::graphics;
using MakeTransition = std::shared_ptr<g::Transition> (*)(double);

struct Style {
  std::string_view name;
  MakeTransition leave;  // null: the scene is left at once
  MakeTransition enter;
};

// Compared in this order, by exact equality. The two-transition styles leave over "Out Time"
// and enter over "In Time"; the one-transition styles enter over "Out Time".
constexpr std::array<Style, 11> kStyles{{
    {"Fade", [](double s) { return g::createFadeOut(s); }, [](double s) { return g::createFadeIn(s); }},
    {"Blinds", [](double s) { return g::createBlindsOut(s); }, [](double s) { return g::createBlindsIn(s); }},
    {"Bubbles", [](double s) { return g::createBubblesOut(s); }, [](double s) { return g::createBubblesIn(s); }},
    {"Spotlight", [](double s) { return g::createCircleOut(s); }, [](double s) { return g::createCircleIn(s); }},
    {"Blur", [](double s) { return g::createPixelizeOut(s); }, [](double s) { return g::createPixelizeIn(s); }},
    {"Box", [](double s) { return g::createRectangleOut(s); }, [](double s) { return g::createRectangleIn(s); }},
    {"Crossfade", nullptr, [](double s) { return g::createCrossfadeTransition(s); }},
    {"Slide Up", nullptr, [](double s) { return g::createSlideUpTransition(s); }},
    {"Slide Down", nullptr, [](double s) { return g::createSlideDownTransition(s); }},
    {"Slide Left", nullptr, [](double s) { return g::createSlideLeftTransition(s); }},
    {"Slide Right", nullptr, [](double s) { return g::createSlideRightTransition(s); }},
}};

}  // namespace

class Design_321_321_SwitchSceneButton : public ActorBehavior<Design_321_321_SwitchSceneButton> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::string, _NormalAnimation, "Normal Animation")
  VIRELON_ATTR(std::string, _PressedAnimation, "Pressed Animation")
  VIRELON_ATTR(bool, _Down, "Down", false)
  VIRELON_ATTR(std::string, _HoverAnimation, "Hover Animation")
  VIRELON_ATTR(std::shared_ptr<virelon::models::Scene>, _NextScene, "Next Scene")
  VIRELON_ATTR(double, _OutTime, "Out Time", 0.5)
  VIRELON_ATTR(double, _InTime, "In Time", 0.5)
  VIRELON_ATTR(std::string, _TransitionStyle, "Transition Style", "")
  VIRELON_ATTR(std::shared_ptr<virelon::models::Sound>, _PlaySound, "Play Sound")

  VIRELON_EVENT(SwitchScene)() {
    const auto& next = _NextScene.get();
    if (!next || isTransitioning()) return;
    playSoundOnChannel(Value(_PlaySound.get()), 1);
    for (const Style& style : kStyles) {
      if (style.name != _TransitionStyle.get()) continue;
      switchScene(next->getID(), style.leave ? style.leave(_OutTime) : nullptr,
                  style.enter(style.leave ? _InTime : _OutTime));
      return;
    }
  }

  void init() override {
    actor->anchorToScreen();
    onMouseState(this, kMousePressed, [this] {
      actor->setAnimation(_PressedAnimation);
      _Down = true;
    });
    onMouseState(this, kMouseReleased, [this] {
      if (_Down) _customEvent_SwitchScene();
      actor->setAnimation(_HoverAnimation);
      _Down = false;
    });
    onMouseState(this, kMouseEntered, [this] { actor->setAnimation(_HoverAnimation); });
    onMouseState(this, kMouseLeft, [this] {
      actor->setAnimation(_NormalAnimation);
      _Down = false;
    });
  }
};

VIRELON_REGISTER(Design_321_321_SwitchSceneButton)

}  // namespace scripts
