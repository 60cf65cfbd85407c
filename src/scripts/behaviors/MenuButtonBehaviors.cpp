// The menu buttons' behaviours: the level and temple buttons (locked until the progress list
// holds their unlock number), the back and time-trial buttons (numbered frames without a lock),
// the trophy button that leaves play at once, and the positioning behaviour that only carries
// its settings.
#include <cstdint>
#include <memory>

#include "scripts/shared/Buttons.h"
#include "scripts/shared/Menus.h"
#include "virelon/models/Sound.h"
#include "virelon/models/scene/Scene.h"

namespace scripts {

using virelon::models::Scene;
using virelon::models::Sound;

namespace {

int32_t idOf(const std::shared_ptr<Scene>& scene) { return scene ? scene->getID() : -1; }

// A switch to a scene attribute's scene with black fades; nothing without a scene.
void leaveFor(const std::shared_ptr<Scene>& scene, double out, double in) {
  if (scene) menus::switchTo(idOf(scene), out, in, 0);
}

}  // namespace

// A level of a selection screen: open once the progress list holds its unlock number.
class Design_357_357_StageSelectButtonBehavior : public NumberedButton<Design_357_357_StageSelectButtonBehavior> {
 public:
  using NumberedButton::NumberedButton;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::string, _UnlockNumberText, "Unlock Number Text", "")
  VIRELON_ATTR(double, _UnlockNumber, "Unlock Number", 0.0)
  VIRELON_ATTR(std::shared_ptr<Scene>, _ScenetoMoveto, "Scene to Move to")
  VIRELON_ATTR(std::shared_ptr<Sound>, _LevelMusic, "Level Music")

  void init() override {
    menus::addStartMarker();
    showLook();
    listen();
  }

 protected:
  bool unlocked() const override { return menus::progressHolds(_UnlockNumber); }
  void click() override {
    menus::play(489, 2);
    fadeOutSoundOnChannel(0, 0.8);
    leaveFor(_ScenetoMoveto, 1.0, 0.25);
    runLater(900, [this](TimedTaskPtr) {
      loopSoundOnChannel(Value(_LevelMusic.get()), 0);
      setPositionForChannel(0, 0);
    }, actor);
    setGameAttribute("Death Counter", Value(11));
    setGameAttribute("Ad Counter", Value(asNumber(getGameAttribute("Ad Counter")) - 1));
  }
};
VIRELON_REGISTER(Design_357_357_StageSelectButtonBehavior)

// A temple of the selection screen: open once the progress list holds its unlock number.
class Design_325_325_TempleSelectionButton : public NumberedButton<Design_325_325_TempleSelectionButton> {
 public:
  using NumberedButton::NumberedButton;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::string, _LevelNumberText, "Level Number Text", "")
  VIRELON_ATTR(double, _UnlockNumber, "Unlock Number", 0.0)
  VIRELON_ATTR(std::shared_ptr<Scene>, _ScenetoMoveto, "Scene to Move to")

  void init() override {
    showLook();
    listen();
  }

 protected:
  bool unlocked() const override { return menus::progressHolds(_UnlockNumber); }
  void click() override {
    menus::play(489, 2);
    leaveFor(_ScenetoMoveto, 0.4, 0.3);
  }
};
VIRELON_REGISTER(Design_325_325_TempleSelectionButton)

// Back: pinned to the bottom-left corner of the screen; the click sound takes a free channel.
class Design_323_323_BackButtonBehavior : public NumberedButton<Design_323_323_BackButtonBehavior> {
 public:
  using NumberedButton::NumberedButton;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::shared_ptr<Scene>, _ScenetoMoveto, "Scene to Move to")

  void init() override {
    actor->anchorToScreen();
    actor->setX(0);
    actor->setY(getScreenHeight() - actor->getHeight());
    actor->moveToBottom();
    listen();
  }

 protected:
  void click() override {
    playSound(getSound(584));
    leaveFor(_ScenetoMoveto, 0.3, 0.3);
  }
};
VIRELON_REGISTER(Design_323_323_BackButtonBehavior)

class Design_759_759_TimeTrialButtonBehavior : public NumberedButton<Design_759_759_TimeTrialButtonBehavior> {
 public:
  using NumberedButton::NumberedButton;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::shared_ptr<Scene>, _ScenetoMoveto, "Scene to Move to")

  void init() override {
    actor->setAnimation("1");
    listen();
  }

 protected:
  void click() override {
    menus::play(605, 2);
    leaveFor(_ScenetoMoveto, 0.4, 0.4);
  }
};
VIRELON_REGISTER(Design_759_759_TimeTrialButtonBehavior)

// Leaves play as it is created; its listeners never hear a recycled actor.
class Design_606_606_TrophyButtonBehavior : public ActorBehavior<Design_606_606_TrophyButtonBehavior> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _TemleNumber, "Temple Number", 1.0)

  void init() override {
    recycleActor(actor);
    addMouseOverActorListener(actor, [](int32_t) {});
    addMouseOverActorListener(actor, [](int32_t) {});
    onMouseState(this, kMouseReleased, [] {
      if (!isTransitioning()) menus::play(605, 2);
    });
  }
};
VIRELON_REGISTER(Design_606_606_TrophyButtonBehavior)

// Settings only; nothing reads them.
class Design_907_907_ButtonPositioningBehavior : public ActorBehavior<Design_907_907_ButtonPositioningBehavior> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _AnchorSelftoScreen, "Anchor Self to Screen?", true)
  VIRELON_ATTR(double, _XPosition, "X Position", 0.0)
  VIRELON_ATTR(double, _YPosition, "Y Position", 0.0)
};
VIRELON_REGISTER(Design_907_907_ButtonPositioningBehavior)

}  // namespace scripts
