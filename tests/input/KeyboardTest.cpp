// Controls and keyboard state over explicit step boundaries.
#include "engine/EngineFixture.h"

using enginetest::EngineTest;
using enginetest::Probe;
using virelon::Engine;
using virelon::Input;

namespace {

using Keyboard = EngineTest;

// Input's press and release flags record what happened since the last Input::update(), not the
// current state. A key that goes down and up inside one step therefore sets both while check is
// already false.
TEST_F(Keyboard, PressAndReleaseBetweenStepsAreBothSeenByOneStep) {
  start();
  platform().keyDown(37);
  platform().keyUp(37);
  EXPECT_TRUE(Input::pressed("Left"));
  EXPECT_TRUE(Input::released("Left"));
  EXPECT_FALSE(Input::check("Left"));
  // Input::update() ends the step: it clears the two edge flags, so each edge is visible for one
  // step only.
  Input::update();
  EXPECT_FALSE(Input::pressed("Left"));
  EXPECT_FALSE(Input::released("Left"));
  platform().keyDown(65);  // the control's second key
  EXPECT_TRUE(Input::check("Left"));
  EXPECT_TRUE(Input::checkKey(65));
  EXPECT_FALSE(Input::check("Unknown"));
}

TEST_F(Keyboard, RepeatsAndTypedText) {
  start();
  Probe anyKey;
  engine().whenAnyKeyPressedListeners = core::makeList({anyKey.fn});
  platform().keyDown(65);
  platform().keyDown(65, 0, true);
  platform().keyDown(65, 0, true);
  EXPECT_EQ(Input::_pressNum, 1);  // a held key records one press
  EXPECT_EQ(anyKey.calls, 3);      // the listeners hear every repeat
  EXPECT_EQ(Input::keyString, "AAA");
  for (uint32_t code : {186u, 16u, 96u}) platform().keyDown(code);  // punctuation, Shift, keypad: no text
  EXPECT_EQ(Input::keyString, "AAA");
  // Five Backspaces meet three letters, so the last two act on an empty string and must leave it
  // empty.
  for (int i = 0; i < 5; ++i) platform().keyDown(8);  // Backspace past the start
  EXPECT_EQ(Input::keyString, "");
  // i runs from 0 to 101, giving 102 letters against a string that keeps 101. The 'A' typed at i =
  // 0 falls off the front, which leaves the 'B' of i = 1 first.
  for (int i = 0; i < 102; ++i) {
    platform().keyDown(uint32_t('A' + i % 26));
    platform().keyUp(uint32_t('A' + i % 26));
  }
  EXPECT_EQ(Input::keyString.size(), 101u);
  EXPECT_EQ(Input::keyString.front(), 'B');  // the first letter dropped
}

TEST_F(Keyboard, CodesOutsideTheTableOnlySetLastKey) {
  start();
  Probe anyKey;
  engine().whenAnyKeyPressedListeners = core::makeList({anyKey.fn});
  platform().keyDown(7001);
  EXPECT_EQ(Input::lastKey, 7001);
  // The key table must not grow to make room for code 7001; only lastKey takes the value.
  EXPECT_EQ(Input::_key.size(), 0u);
  EXPECT_EQ(anyKey.calls, 0);

  // A negative code means "any key" in a control; pressing it for real is never a key (F3).
  Input::define("Any", {-1});
  Input::simulateKeyPress("Any");
  EXPECT_EQ(Input::lastKey, -1);
  EXPECT_FALSE(Input::check("Any"));
  EXPECT_EQ(anyKey.calls, 0);
  platform().keyDown(32);
  EXPECT_TRUE(Input::check("Any"));
  EXPECT_TRUE(Input::pressed("Any"));
  // Key 32 is never released, so update ends the press but the control stays held.
  Input::update();
  EXPECT_FALSE(Input::pressed("Any"));
  EXPECT_TRUE(Input::check("Any"));
}

TEST_F(Keyboard, JoystickMappingsWithoutKeysAnswerFalse) {
  start();
  Input::mapJoystickButton("0, 3", "PadOnly");
  // The two lists are filled by hand to stand for a held and a newly pressed button. PadOnly has a
  // button mapping but no key definition, and that alone makes both answers false.
  Input::_downJoy.push_back("0, 3");
  Input::_pressJoy.push_back("0, 3");
  EXPECT_FALSE(Input::check("PadOnly"));
  EXPECT_FALSE(Input::pressed("PadOnly"));
  Input::mapJoystickButton("0, 3", "Space");
  // Only the press list gets another entry. The held entry pushed earlier is not renewed, yet
  // check answers true once the button maps to a control that has keys.
  Input::_pressJoy.push_back("0, 3");
  EXPECT_TRUE(Input::check("Space"));
  EXPECT_TRUE(Input::pressed("Space"));
}

TEST_F(Keyboard, SimulatedPressAfterThePollReachesTheListenersAtOnce) {
  start();
  Probe space;
  engine().whenKeyPressedListeners->set("Space", core::Value(core::makeList({space.fn})));
  engine().hasKeyPressedListeners = true;
  bool pressedSeen = false;
  engine().whenUpdatedListeners = core::makeList({core::Value::function([&](std::span<const core::Value>) {
    Input::simulateKeyPress("Space");  // after the step's key poll
    // Read inside the listener, because the press flag belongs to this step and may be gone when
    // frame returns.
    pressedSeen = Input::pressed("Space");
    return core::Value();
  })});
  frame(11);
  ASSERT_EQ(space.calls, 1);
  // The listener's two arguments are pressed and released, in that order; the release further down
  // arrives as false, true.
  EXPECT_EQ(space.args[0], (std::vector<core::Value>{core::Value(true), core::Value(false)}));
  EXPECT_TRUE(pressedSeen);

  // Before the poll (between steps), the poll of the next step reports it.
  engine().whenUpdatedListeners = core::makeList();
  // The update listener had to be emptied first, or the next step would simulate another press and
  // spoil the count.
  Input::simulateKeyRelease("Space");
  // Still 1: a release between steps is not delivered on the spot, unlike the press made during
  // the step.
  EXPECT_EQ(space.calls, 1);
  frame(10);
  ASSERT_EQ(space.calls, 2);
  EXPECT_EQ(space.args[1], (std::vector<core::Value>{core::Value(false), core::Value(true)}));
}

TEST_F(Keyboard, BackKeyDrivesTheEscapeControls) {
  start();
  platform::KeyboardEvent back(platform::events::kKeyDown, true, true, 0, uint32_t(Input::kBackKey));
  Input::ignoreBackKey(back);
  EXPECT_TRUE(back.isDefaultPrevented());
  EXPECT_TRUE(Input::check("Esc"));
}

TEST_F(Keyboard, DefineReplacesUntilTheConfigurationIsReadAgain) {
  start();
  Input::define("Left", {90});
  platform().keyDown(37);
  EXPECT_FALSE(Input::check("Left"));
  // Key 37 has been down since before the reload, so the restored mapping finds it held without a
  // new key event.
  Input::loadInputConfig();
  EXPECT_TRUE(Input::check("Left"));
}

}  // namespace
