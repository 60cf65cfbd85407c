#pragma once
// Input: the static state of keyboard, pointer, touch, swipe and joystick input, and the named
// controls game code asks for ("Left", "Space", "Restart") instead of key codes.
//
// Edges (presses and releases of keys, mouse buttons and joystick inputs) are recorded between
// fixed steps and seen by exactly one step: update() ends them after each step. Held state lasts
// until the matching release.
//
// Every handler runs on the main thread, as the platform delivers events between frames. Listener
// lists of the engine are called through core::invokeListeners.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Value.h"
#include "platform/display/EventDispatcher.h"
#include "virelon/input/JoystickButton.h"

namespace platform {
class KeyboardEvent;
class MouseEvent;
class TouchEvent;
class SharedObjectStore;
}  // namespace platform

namespace virelon {

class JoystickSource;
class SwipeDetector;

class Input {
 public:
  // Key codes above this are ignored; so are negative ones (they stand for "any key" in a
  // control's list and are never a real key).
  static constexpr int32_t kMaxKeyCode = 7000;
  static constexpr size_t kMaxKeyString = 101;
  // The back key of mobile platforms.
  static constexpr int32_t kBackKey = 1073742094;

  // ---- keyboard and controls -------------------------------------------------------------------
  static inline bool _enabled = false;
  static inline core::Map _control;  // control name -> list of key codes (Ints)
  static inline std::vector<bool> _key;
  static inline int32_t _keyNum = 0;
  static inline std::vector<int32_t> _press;
  static inline int32_t _pressNum = 0;
  static inline std::vector<int32_t> _release;
  static inline int32_t _releaseNum = 0;
  static inline int32_t lastKey = 0;
  static inline std::string keyString;
  static inline core::Value lastEvent;

  static void enable();
  static void define(std::string_view control, std::vector<int32_t> keys);
  static core::Map& getControlMap() { return _control; }
  static void loadInputConfig();
  static void unMapControl(std::string_view control);

  static bool check(std::string_view control);
  static bool pressed(std::string_view control);
  static bool released(std::string_view control);
  static bool checkKey(int32_t code);
  static bool pressedKey(int32_t code);
  static bool releasedKey(int32_t code);

  static void onKeyDown(const platform::KeyboardEvent& event);
  static void onKeyUp(const platform::KeyboardEvent& event);
  static void simulateKeyPress(std::string_view control);
  static void simulateKeyRelease(std::string_view control);
  // Maps the platform back key to the controls whose first key is Escape, cancelling the event's
  // default action. No part of the program registers it.
  static void ignoreBackKey(platform::KeyboardEvent& event);
  static int32_t indexOf(const std::vector<int32_t>& list, int32_t value);

  // Ends a fixed step (after each step and when a scene is cleaned up).
  static void update();
  static void resetStatics();

  // ---- pointer, touch, swipe -------------------------------------------------------------------
  static inline double mouseX = 0, mouseY = 0;
  static inline bool mouseDown = false, mouseUp = false, mousePressed = false, mouseReleased = false;
  static inline bool rightMouseDown = false, rightMouseUp = false, rightMousePressed = false,
                     rightMouseReleased = false;
  static inline bool middleMouseDown = false, middleMouseUp = false, middleMousePressed = false,
                     middleMouseReleased = false;
  static inline bool mouseWheel = false;
  static inline int32_t mouseWheelDelta = 0;
  static inline bool multiTouchEnabled = false;
  static inline core::MapRef multiTouchPoints;  // touch point id text -> the latest event of it
  static inline int32_t numTouches = 0;
  static inline int32_t swipeDirection = -1;  // -1 none, 0 left, 1 right, 2 up, 3 down
  static inline bool swipedLeft = false, swipedRight = false, swipedUp = false, swipedDown = false;
  static inline double accelX = 0, accelY = 0, accelZ = 0;
  static inline std::shared_ptr<SwipeDetector> swipeDetector;

  static void onMouseDown();
  static void onMouseUp();
  static void onRightMouseDown();
  static void onRightMouseUp();
  static void onMiddleMouseDown();
  static void onMiddleMouseUp();
  static void onMouseWheel(const platform::MouseEvent& event);
  static void onTouchBegin(const platform::TouchEvent& event);
  static void onTouchMove(const platform::TouchEvent& event);
  static void onTouchEnd(const platform::TouchEvent& event);
  // A swipe with the vector (dx right, dy down).
  static void onSwipe(double dx, double dy);
  static void enableSwipeDetection() {}
  static void disableSwipeDetection() {}

  // ---- joysticks -------------------------------------------------------------------------------
  static constexpr double kDefaultJoySensitivity = 0.12;
  static inline bool _joystickEnabled = false;
  static inline double joySensitivity = kDefaultJoySensitivity;
  static inline std::unordered_map<int32_t, std::vector<int32_t>> _joyAxisState;
  static inline std::unordered_map<int32_t, std::vector<double>> _joyAxisPressure;
  static inline std::unordered_map<int32_t, std::vector<int32_t>> _joyHatState;
  static inline std::unordered_map<int32_t, std::vector<bool>> _joyButtonState;
  static inline core::Map _joyControlMap;  // input id -> control name
  static inline std::vector<std::pair<std::string, std::vector<JoystickButton>>> _controlButtonMap;
  static inline std::vector<std::string> _pressJoy, _releaseJoy, _downJoy;
  // The platform's joysticks (none until the program or a test installs a source).
  static inline JoystickSource* joysticks = nullptr;
  // Where joystick settings are saved ("_jc-" + name); none: saving and loading do nothing.
  static inline std::shared_ptr<platform::SharedObjectStore> store;

  static void enableJoystick();
  static void onJoystickConnected(int32_t device, std::string_view name, int32_t numAxes);
  static void onJoystickDisconnected(int32_t device, std::string_view name);
  static void onJoyAxisMove(int32_t device, int32_t axis, double value);
  static void onJoyButtonDown(int32_t device, int32_t button);
  static void onJoyButtonUp(int32_t device, int32_t button);
  static void onJoyHatMove(int32_t device, int32_t hat, int32_t position);
  static void onJoyBallMove(int32_t, int32_t, double, double) {}
  static void joyPress(const std::string& id);
  static void joyRelease(const std::string& id);
  static void mapJoystickButton(std::string_view id, std::string_view control);
  static void unMapJoystickButton(std::string_view id);
  static double getButtonPressure(std::string_view control);
  static void setJoySensitivity(double value) { joySensitivity = value; }
  static void saveJoystickConfig(std::string_view name);
  static void loadJoystickConfig(std::string_view name);
  static void clearJoystickConfig();

  // The bound inputs of a control, or null.
  static std::vector<JoystickButton>* controlButtons(std::string_view control);

 private:
  static void registerHandlers();
  static void removeHandlers();
  static void updatePointer();
  static void resetPointer();
  static void resetJoystickState();

  struct Registration {
    std::string type;
    platform::ListenerId id;
  };
  static inline std::vector<Registration> registrations_;
  static inline std::weak_ptr<core::Object> registeredOn_;  // the stage the handlers are on
};

}  // namespace virelon
