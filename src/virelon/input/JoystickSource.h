#pragma once
// The platform's joysticks as the engine's input sees them: a list of connected devices, and
// events delivered to Input's handlers (onJoystickConnected, onJoyAxisMove, ...) while listening.
#include <cstdint>
#include <string>
#include <vector>

namespace virelon {

class JoystickSource {
 public:
  struct Device {
    int32_t id = 0;  // small, stable while connected
    std::string name;
    int32_t numAxes = 0;
  };

  virtual ~JoystickSource() = default;
  virtual std::vector<Device> connected() const = 0;
  // While on, every joystick event (connect, axis, button, hat, ball, disconnect) reaches Input.
  virtual void setListening(bool on) = 0;
};

}  // namespace virelon
