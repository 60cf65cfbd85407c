/*
 * Drives Joysticks directly with made-up devices, so ids, events and value ranges are checked
 * without SDL. A test connects devices by an identifying string, feeds input under the id it got
 * back, and reads the result through the callbacks or the list of connected devices. Callbacks
 * belong to one connection's Joystick object, so they are set inside onConnect, before any input
 * is sent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/app/Joysticks.h"

namespace platform {
namespace {

TEST(Joysticks, AReconnectingDeviceKeepsItsId) {
  Joysticks js;
  EXPECT_EQ(js.connect("pad-A", "Pad A", 2, 8, 1), 0);
  EXPECT_EQ(js.connect("pad-B", "Pad B", 2, 8, 1), 1);
  js.disconnect(0);
  // A's old id is not reserved while A is away: C may take 0. Later B gets 1 although 0 is free
  // too, because its own last id comes before the lowest free one.
  EXPECT_EQ(js.connect("pad-C", "Pad C", 2, 8, 1), 0) << "a new device takes the lowest free id";
  js.disconnect(1);
  js.disconnect(0);
  EXPECT_EQ(js.connect("pad-B", "Pad B", 2, 8, 1), 1) << "B gets its own id back";
  EXPECT_EQ(js.connect("pad-A", "Pad A", 2, 8, 1), 0);
  // Two of the same model: each keeps its place.
  EXPECT_EQ(js.connect("pad-A", "Pad A", 2, 8, 1), 2);
  js.disconnect(2);
  EXPECT_EQ(js.connect("pad-A", "Pad A", 2, 8, 1), 2);
  std::vector<int> ids;
  for (const auto& j : js.connected()) ids.push_back(j->id());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
}

TEST(Joysticks, ALoneDeviceIsAlwaysZero) {
  Joysticks js;
  EXPECT_EQ(js.connect("pad-A", "Pad A", 2, 8, 1), 0);
  js.disconnect(0);
  EXPECT_EQ(js.connect("pad-B", "Pad B", 2, 8, 1), 0);
  js.disconnect(0);
  // A took id 0 last but B had it after: A returns to the lowest free id, which is 0 again.
  EXPECT_EQ(js.connect("pad-A", "Pad A", 2, 8, 1), 0);
}

TEST(Joysticks, EventsReachTheSubscribersOfTheCurrentConnection) {
  Joysticks js;
  std::vector<std::string> log;
  js.onConnect = [&](Joystick& j) {
    log.push_back("connect " + std::to_string(j.id()) + " " + j.name() + " axes " + std::to_string(j.numAxes()));
    EXPECT_EQ(js.find(j.id()).get(), &j) << "listed before the event";
    j.onAxisMove = [&log](int axis, double v) {
      log.push_back("axis " + std::to_string(axis) + " " + std::to_string(v));
    };
    j.onButtonDown = [&log](int b) { log.push_back("down " + std::to_string(b)); };
    j.onButtonUp = [&log](int b) { log.push_back("up " + std::to_string(b)); };
    j.onHatMove = [&log](int h, int p) { log.push_back("hat " + std::to_string(h) + " " + std::to_string(p)); };
    j.onDisconnect = [&log]() { log.push_back("gone"); };
  };
  int id = js.connect("pad", "Pad", 2, 10, 1);
  // Holding the pointer keeps the old object alive past the disconnect, so it can still be asked
  // whether it is connected.
  JoystickPtr first = js.find(id);
  // Out-of-range input is tamed before the callback: 2.5 arrives as 1, NaN as 0, and the hat loses
  // the 0x70 bits and arrives as 9.
  js.axisMove(id, 1, 2.5);
  js.axisMove(id, 0, std::nan(""));
  js.buttonDown(id, 7);
  js.buttonUp(id, 7);
  js.hatMove(id, 0, Joystick::kHatUp | Joystick::kHatLeft | 0x70);
  js.buttonDown(id + 5, 1);  // no such device
  js.disconnect(id);
  EXPECT_FALSE(first->connected());
  js.buttonDown(id, 1);  // after the disconnect: nobody hears it
  js.connect("pad", "Pad", 2, 10, 1);
  EXPECT_NE(js.find(id), first) << "a new connection is a new object";
  EXPECT_EQ(log, (std::vector<std::string>{"connect 0 Pad axes 2", "axis 1 1.000000", "axis 0 0.000000", "down 7",
                                           "up 7", "hat 0 9", "gone", "connect 0 Pad axes 2"}));
}

TEST(Joysticks, RawAxisReadingsSpanMinusOneToOne) {
  EXPECT_EQ(Joysticks::axisFromRaw(32767), 1.0);
  EXPECT_EQ(Joysticks::axisFromRaw(-32768), -1.0);
  EXPECT_EQ(Joysticks::axisFromRaw(-32767), -1.0);
  EXPECT_EQ(Joysticks::axisFromRaw(0), 0.0);
  // 16384 / 32767 is about 0.500015, so this one is compared with a margin.
  EXPECT_NEAR(Joysticks::axisFromRaw(16384), 0.5, 1e-4);
}

}  // namespace
}  // namespace platform
