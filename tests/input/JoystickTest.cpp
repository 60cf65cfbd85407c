// Joystick inputs: ids, axes, hats, bindings, pressure, the saved settings, and disconnects.
#include "engine/EngineFixture.h"
#include "platform/store/SharedObject.h"
#include "virelon/utils/SaveText.h"

using enginetest::EngineTest;
using enginetest::Probe;
using virelon::Input;
using virelon::JoystickButton;

namespace {

// The numbers are device, kind, then details. Kind 0 is an axis with its number and sign, 1 a hat
// with x and y, 2 a button with its number. So "0, -axis 1" becomes {0, 0, 1, -1}, and "down hat"
// has y = 1. An unknown hat direction gives 0, 0; text without a usable id falls back to button 0
// of device 0.
TEST(JoystickIds, FromId) {
  struct Row {
    const char* id;
    std::vector<int32_t> a;
  } rows[] = {{"0, 7", {0, 2, 7}},           {"0, -axis 1", {0, 0, 1, -1}},   {"0, +axis 0", {0, 0, 0, 1}},
              {"0, down hat", {0, 1, 1, 1}}, {"0, left hat", {0, 1, 0, -1}}, {"0, odd hat", {0, 1, 0, 0}},
              {"3, 12", {3, 2, 12}},         {"0x1, 2", {1, 2, 2}},          {"junk", {0, 2, 0}}};
  for (const Row& r : rows) EXPECT_EQ(JoystickButton::fromID(r.id).a, r.a) << r.id;
}

class Joysticks : public EngineTest {
 protected:
  // The pad is connected before joystick input is enabled, so the tests begin with a device that
  // was already present.
  void startWithPad() {
    start();
    host->fakeJoysticks().connect(0, "Pad", 2);
    Input::enableJoystick();
    engine().whenAnyGamepadPressedListeners = core::makeList({pressed.fn});
    engine().whenAnyGamepadReleasedListeners = core::makeList({released.fn});
  }
  // Lists all presses before all releases, whatever order they happened in. A test that cares
  // about the order between the two needs its own listeners.
  std::vector<std::string> events() {
    std::vector<std::string> all;
    for (const auto& a : pressed.args) all.push_back("+" + a[0].asString());
    for (const auto& a : released.args) all.push_back("-" + a[0].asString());
    return all;
  }
  Probe pressed, released;
};

// The dead zone includes its edge: 0.12 on either side is silent and 0.13 presses.
TEST_F(Joysticks, AxisDeadZoneAndSideSwitch) {
  core::TraceCapture traces;
  startWithPad();
  auto& pad = host->fakeJoysticks();
  pad.axis(0, 0, 0.12);
  pad.axis(0, 0, -0.12);
  EXPECT_EQ(pressed.calls, 0);
  pad.axis(0, 0, 0.13);
  ASSERT_EQ(pressed.calls, 1);
  EXPECT_EQ(pressed.args[0][0], core::Value("0, +axis 0"));
  // Both listeners write to one list, which keeps the true order of presses and releases.
  std::vector<std::string> order;
  auto note = [&](std::string sign) {
    return core::Value::function([&order, sign](std::span<const core::Value> a) {
      order.push_back(sign + a[0].asString());
      return core::Value();
    });
  };
  engine().whenAnyGamepadPressedListeners = core::makeList({note("+")});
  engine().whenAnyGamepadReleasedListeners = core::makeList({note("-")});
  // This side is already held from 0.13, so moving further out adds no second press to the list.
  pad.axis(0, 0, 0.5);
  pad.axis(0, 0, -0.5);  // straight across: release first
  EXPECT_EQ(order, (std::vector<std::string>{"-0, +axis 0", "+0, -axis 0"}));
}

TEST_F(Joysticks, DiagonalHatPressesTwoAndCentreReleasesBoth) {
  startWithPad();
  auto& pad = host->fakeJoysticks();
  // The hat state is a bit mask, 1 for up and 8 for left. The horizontal part is reported before
  // the vertical one.
  pad.hat(0, 1 | 8);  // up-left
  pad.hat(0, 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"+0, left hat", "+0, up hat", "-0, left hat", "-0, up hat"}));
}

TEST_F(Joysticks, BindingsMoveAndPressureFollows) {
  startWithPad();
  auto& pad = host->fakeJoysticks();
  Input::mapJoystickButton("0, 7", "Enter");
  Input::mapJoystickButton("0, 7", "Space");
  // The input belongs to one control at a time, so mapping it to "Space" took it from "Enter",
  // which keeps an empty list, not a null one.
  EXPECT_EQ(Input::controlButtons("Enter")->size(), 0u);
  ASSERT_EQ(Input::controlButtons("Space")->size(), 1u);
  // Repeating a binding must not add a duplicate.
  Input::mapJoystickButton("0, 7", "Space");
  EXPECT_EQ(Input::controlButtons("Space")->size(), 1u);

  pad.buttonDown(0, 7);
  EXPECT_TRUE(Input::pressed("Space"));
  EXPECT_TRUE(Input::check("Space"));
  EXPECT_EQ(Input::getButtonPressure("Space"), 1.0);
  // The button is still held here; without its binding it no longer counts towards the control's
  // pressure.
  Input::unMapJoystickButton("0, 7");
  EXPECT_EQ(Input::getButtonPressure("Space"), 0.0);

  Input::mapJoystickButton("0, +axis 1", "Down");
  // A button gives full pressure, 1.0, while an axis gives how far it is pushed.
  pad.axis(0, 1, 0.6);
  EXPECT_DOUBLE_EQ(Input::getButtonPressure("Down"), 0.6);

  // An unmapped input reaches the listeners but no control.
  pressed.calls = 0;
  pad.buttonDown(0, 3);
  EXPECT_EQ(pressed.calls, 1);
  EXPECT_FALSE(Input::pressed("Space"));
}

TEST_F(Joysticks, DisconnectReleasesWhatTheDeviceHeld) {
  startWithPad();
  auto& pad = host->fakeJoysticks();
  Input::mapJoystickButton("0, left hat", "Left");
  // The hat is held when the device goes away, so no release event from the pad itself can clear
  // the control.
  pad.hat(0, 8);
  EXPECT_TRUE(Input::check("Left"));
  core::TraceCapture traces;
  pad.disconnect(0);
  EXPECT_FALSE(Input::check("Left"));  // F5: no stuck control after unplugging
  EXPECT_TRUE(Input::released("Left"));
  ASSERT_FALSE(traces.lines().empty());
  EXPECT_TRUE(traces.lines()[0].ends_with(": Disconnected Joystick: Pad"));
  // Reset drops held inputs too, and stops the platform's delivery.
  pad.connect(0, "Pad", 2);
  pad.hat(0, 8);
  Input::resetStatics();
  EXPECT_TRUE(Input::_downJoy.empty());
  EXPECT_FALSE(pad.listening());
}

TEST_F(Joysticks, SavedSettingsRoundTripAndDamagedOnesAreIgnored) {
  startWithPad();
  Input::store = std::make_shared<platform::SharedObjectStore>(folder.root() / "store",
                                                               std::make_shared<virelon::utils::SaveTextCodec>());
  Input::mapJoystickButton("0, 0", "Space");
  Input::mapJoystickButton("0, left hat", "Left");
  // Differs from the 0.12 that clearing restores, so finding 0.2 after the load shows that it came
  // from the saved settings.
  Input::setJoySensitivity(0.2);
  Input::saveJoystickConfig("pad");
  Input::clearJoystickConfig();
  EXPECT_EQ(Input::joySensitivity, 0.12);
  // Loading a name without saved settings leaves the cleared state as it is.
  Input::loadJoystickConfig("never-saved");
  EXPECT_TRUE(Input::_joyControlMap.empty());

  // A fresh store reads the file again.
  Input::store = std::make_shared<platform::SharedObjectStore>(folder.root() / "store",
                                                               std::make_shared<virelon::utils::SaveTextCodec>());
  Input::loadJoystickConfig("pad");
  EXPECT_EQ(Input::joySensitivity, 0.2);
  EXPECT_EQ(Input::_joyControlMap.keys(), (std::vector<std::string>{"0, 0", "0, left hat"}));
  ASSERT_NE(Input::controlButtons("Left"), nullptr);
  // The binding comes back as the same numbers that fromID gives for "0, left hat".
  EXPECT_EQ(Input::controlButtons("Left")->at(0).a, (std::vector<int32_t>{0, 1, 0, -1}));

  // A hand-edited store whose bindings are not texts changes nothing.
  auto damaged = Input::store->getLocal("_jc-bad");
  damaged->data().set("_joyControlMap", core::Value::map({{"0, 1", core::Value(5)}}));
  // Both values have the wrong type, a number as binding and a text as sensitivity, so the 0.2 and
  // the two bindings loaded before must remain.
  damaged->data().set("joySensitivity", core::Value("high"));
  core::TraceCapture traces;
  Input::loadJoystickConfig("bad");
  EXPECT_EQ(Input::joySensitivity, 0.2);
  EXPECT_EQ(Input::_joyControlMap.size(), 2u);
  // Names cannot reach outside the store's folder.
  Input::saveJoystickConfig("../../escape");
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "escape.sol"));
}

}  // namespace
