#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One connected joystick: a small id, its device name and its controls, and its events.
// Each connection makes a new Joystick object (subscriptions of an earlier connection of the
// same device are gone with it); its id is the one the device had before.
class Joystick {
 public:
  // Hat position bits.
  static constexpr int kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8;

  Joystick(int id, std::string name, int axes, int buttons, int hats)
      : id_(id), name_(std::move(name)), numAxes_(axes), numButtons_(buttons), numHats_(hats) {}

  int id() const { return id_; }
  const std::string& name() const { return name_; }
  int numAxes() const { return numAxes_; }
  int numButtons() const { return numButtons_; }
  int numHats() const { return numHats_; }
  bool connected() const { return connected_; }

  // Per-device events, one subscriber each; an empty function unsubscribes.
  std::function<void(int axis, double value)> onAxisMove;  // value in -1..1
  std::function<void(int button)> onButtonDown;
  std::function<void(int button)> onButtonUp;
  std::function<void(int hat, int position)> onHatMove;  // position: the bits above
  std::function<void(int ball, double dx, double dy)> onTrackballMove;
  std::function<void()> onDisconnect;

 private:
  friend class Joysticks;
  int id_;
  std::string name_;
  int numAxes_, numButtons_, numHats_;
  bool connected_ = true;
};

using JoystickPtr = std::shared_ptr<Joystick>;

// The connected joysticks and their ids. A back end reports devices and their input here
// (connect, disconnect, axis, button, hat, ball); the engine lists and subscribes.
//
// Ids are small numbers from 0, never more than the number of devices connected at once. A
// device that reconnects gets the id it had, recognised by the key the back end gives it (its
// model, e.g. SDL's GUID), unless another device took that id meanwhile; any other device takes
// the lowest free id, so a lone joystick is always 0 (the game's bindings name device 0).
class Joysticks {
 public:
  // The connected devices, ordered by id.
  std::vector<JoystickPtr> connected() const;
  // The connected device with this id, or null.
  JoystickPtr find(int id) const;
  // Raised for every new connection, after the device is listed.
  std::function<void(Joystick&)> onConnect;

  // Back-end side. Input for an id that is not connected is ignored.
  int connect(const std::string& key, std::string name, int axes, int buttons, int hats);
  void disconnect(int id);
  // The raw value is clamped to -1..1 (NaN counts as 0).
  void axisMove(int id, int axis, double value);
  void buttonDown(int id, int button);
  void buttonUp(int id, int button);
  void hatMove(int id, int hat, int position);
  void trackballMove(int id, int ball, double dx, double dy);

  // A signed 16-bit axis reading as -1..1 (both ends reach 1 exactly).
  static double axisFromRaw(int16_t raw);

 private:
  struct Slot {
    std::string key;  // the device that last held the id
    JoystickPtr device;
  };
  int allocate(const std::string& key);

  std::vector<Slot> slots_;
};

}  // namespace platform
