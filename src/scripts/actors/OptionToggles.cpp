// Two-state option buttons, each showing one boolean game attribute: "1" and "2" (normal and
// pressed) while the feature it names works, "3" and "4" while it does not. The mute toggles
// (988, 986 in menus; 730, 728 anchored at the top of the pause screen) never write their
// attribute: a click releases the control of the same name, and the scene's music player answers
// that by muting or unmuting; the button then shows what the attribute holds. The direct toggles
// (984 the collapse counter, 982 the on-screen controls) flip their attribute themselves.
//
// Further down: the menu toggles that follow their attribute on every drawn frame (1373, 1375)
// and the skin selector (1121), which switches the player between the normal and golden skins.
#include <string>

#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/ActorValues.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {


enum class Click {
  ReleaseControl,  // simulate the release of the control named like the attribute
  Flip,            // flip the attribute (not during a scene transition)
};
enum class FlipSound { None, EveryClick, WhenSwitchedOff };

struct ToggleRow {
  int32_t id;
  const char* attribute;
  bool onWhenTrue;     // the button shows "on" while the attribute is true (else while it is not)
  Click click;
  FlipSound sound;     // sound 605 on channel 1 after a flip
  bool anchored;       // fixed to the screen at the top centre, shifted by `shift`
  double shift;
  const char* event;   // the custom event that refreshes the look (nullptr: none)
};

constexpr ToggleRow kToggles[] = {
    {988, "Mute Sounds", false, Click::ReleaseControl, FlipSound::None, false, 0, "_customEvent_MuteSounds"},
    {986, "Mute Music", false, Click::ReleaseControl, FlipSound::None, false, 0, "_customEvent_MuteMusic"},
    {730, "Mute Sounds", false, Click::ReleaseControl, FlipSound::None, true, 16, "_customEvent_MuteSounds"},
    {728, "Mute Music", false, Click::ReleaseControl, FlipSound::None, true, -16, "_customEvent_MuteMusic"},
    {984, "Collapse Counter On", true, Click::Flip, FlipSound::WhenSwitchedOff, false, 0, nullptr},
    {982, "Hide Controls", false, Click::Flip, FlipSound::EveryClick, false, 0, nullptr},
};

class OptionToggle : public FamilyMember<OptionToggle, ToggleRow> {
 public:
  OptionToggle(ActorPtr owner, const ToggleRow* r, const core::ClassInfo* record)
      : FamilyMember(std::move(owner), r, record) {
    if (row.event != nullptr) {
      declare(virelon::behavior::DeclaredMember{row.event, {}, {}, [this](std::span<const Value>) {
                                                  showNormal();
                                                  return Value();
                                                }});
    }
  }

  void init() override {
    if (row.anchored) {
      actor->anchorToScreen();
      actor->setY(4);
      actor->setX(getScreenWidth() * 0.5 - actor->getWidth() * 0.5 + row.shift);
    }
    showNormal();
    onMouse(3, [this] { actor->setAnimation(on() ? "2" : "4"); });
    onMouse(5, [this] { clicked(); });
    onMouse(-1, [this] { showNormal(); });
  }

 private:
  bool value() const { return isTrue(getGameAttribute(row.attribute)); }
  bool on() const { return value() == row.onWhenTrue; }
  void showNormal() { actor->setAnimation(on() ? "1" : "3"); }

  void clicked() {
    if (row.click == Click::ReleaseControl) {
      simulateKeyRelease(row.attribute);
      showNormal();
      return;
    }
    if (isTransitioning()) return;
    setGameAttribute(row.attribute, Value(!value()));
    showNormal();
    if (row.sound == FlipSound::EveryClick || (row.sound == FlipSound::WhenSwitchedOff && !on())) sound(605, 1);
  }
};

// Menu mute toggles: "1" while the attribute is not true, "2" while it is, kept up to date on
// every drawn frame; a click (not during a transition) releases the control of the same name.
struct FollowingToggleRow {
  int32_t id;
  const char* attribute;
};
constexpr FollowingToggleRow kFollowingToggles[] = {{1373, "Mute Music"}, {1375, "Mute Sounds"}};

class FollowingToggle : public FamilyMember<FollowingToggle, FollowingToggleRow> {
 public:
  using FamilyMember::FamilyMember;
  void init() override {
    show();
    onDrawing([this] { show(); });
    onMouse(5, [this] {
      if (isTransitioning()) return;
      simulateKeyRelease(row.attribute);
      show();
    });
  }

 private:
  void show() { actor->setAnimation(isTrue(getGameAttribute(row.attribute)) ? "2" : "1"); }
};

}  // namespace

void registerOptionToggles() { registerFamily<OptionToggle>(kToggles); }
void registerFollowingToggles() { registerFamily<FollowingToggle>(kFollowingToggles); }

// The skin selector: "1"/"2" while the golden skin (999) is worn, "3"/"4" for the normal one; a
// click (not during a transition) switches "Player Skin" between 999 and 0 with sound 605.
class ActorEvents_1121 : public ActorEvents<ActorEvents_1121> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->setAnimation(golden() ? "1" : "3");
    onMouse(3, [this] { actor->setAnimation(golden() ? "2" : "4"); });
    onMouse(5, [this] {
      if (isTransitioning()) return;
      const bool wasGolden = golden();
      setGameAttribute("Player Skin", Value(wasGolden ? 0 : int32_t(kGoldenSkin)));
      actor->setAnimation(wasGolden ? "3" : "1");
      sound(605, 1);
    });
    onMouse(-1, [this] { actor->setAnimation(golden() ? "1" : "3"); });
  }

 private:
  static bool golden() {
    const Value skin = getGameAttribute("Player Skin");
    return skin.isNumber() && skin.asFloat() == kGoldenSkin;
  }
};
VIRELON_REGISTER(ActorEvents_1121)

}  // namespace scripts
