#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class EventDispatcher;

// Event type names the engine listens for.
namespace events {
inline constexpr std::string_view kEnterFrame = "enterFrame";
inline constexpr std::string_view kActivate = "activate";
inline constexpr std::string_view kDeactivate = "deactivate";
inline constexpr std::string_view kResize = "resize";
inline constexpr std::string_view kFullScreen = "fullScreen";
inline constexpr std::string_view kAdded = "added";
inline constexpr std::string_view kAddedToStage = "addedToStage";
inline constexpr std::string_view kRemoved = "removed";
inline constexpr std::string_view kRemovedFromStage = "removedFromStage";
inline constexpr std::string_view kKeyDown = "keyDown";
inline constexpr std::string_view kKeyUp = "keyUp";
inline constexpr std::string_view kMouseDown = "mouseDown";
inline constexpr std::string_view kMouseUp = "mouseUp";
inline constexpr std::string_view kMouseMove = "mouseMove";
inline constexpr std::string_view kMouseWheel = "mouseWheel";
inline constexpr std::string_view kRightMouseDown = "rightMouseDown";
inline constexpr std::string_view kRightMouseUp = "rightMouseUp";
inline constexpr std::string_view kMiddleMouseDown = "middleMouseDown";
inline constexpr std::string_view kMiddleMouseUp = "middleMouseUp";
inline constexpr std::string_view kTouchBegin = "touchBegin";
inline constexpr std::string_view kTouchMove = "touchMove";
inline constexpr std::string_view kTouchEnd = "touchEnd";
inline constexpr std::string_view kSoundComplete = "soundComplete";
inline constexpr std::string_view kComplete = "complete";
}  // namespace events

enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

// An event travels from its target up through the target's ancestors when it bubbles.
class Event {
 public:
  explicit Event(std::string_view type, bool bubbles = false, bool cancelable = false)
      : type_(type), bubbles_(bubbles), cancelable_(cancelable) {}
  virtual ~Event() = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }
  EventPhase eventPhase() const { return phase_; }
  // The object the event was dispatched to, and the one whose listeners run now.
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }

  // Listeners of later objects on the path are skipped; those of the current one still run.
  void stopPropagation() { stopped_ = true; }
  // No further listener runs, not even on the current object.
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
  // Only a cancelable event can be prevented.
  void preventDefault() {
    if (cancelable_) prevented_ = true;
  }
  bool isDefaultPrevented() const { return prevented_; }

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_;
  bool cancelable_;
  bool stopped_ = false;
  bool stoppedNow_ = false;
  bool prevented_ = false;
  EventPhase phase_ = EventPhase::None;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
};

// Key codes follow the engine's key table (letters 65-90, digits 48-57, ...).
class KeyboardEvent : public Event {
 public:
  KeyboardEvent(std::string_view type, bool bubbles = true, bool cancelable = false, uint32_t charCode = 0,
                uint32_t keyCode = 0)
      : Event(type, bubbles, cancelable), charCode(charCode), keyCode(keyCode) {}
  uint32_t charCode;
  uint32_t keyCode;
  uint32_t keyLocation = 0;
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
  // True for the key-downs the system repeats while a key is held.
  bool repeat = false;
};

class MouseEvent : public Event {
 public:
  explicit MouseEvent(std::string_view type, bool bubbles = true, bool cancelable = false, double stageX = 0,
                      double stageY = 0)
      : Event(type, bubbles, cancelable), stageX(stageX), stageY(stageY) {}
  double stageX;
  double stageY;
  double localX = 0;
  double localY = 0;
  bool buttonDown = false;
  int delta = 0;  // wheel steps, positive away from the user
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
};

class TouchEvent : public Event {
 public:
  explicit TouchEvent(std::string_view type, bool bubbles = true, bool cancelable = false,
                      int touchPointID = 0, double stageX = 0, double stageY = 0)
      : Event(type, bubbles, cancelable), touchPointID(touchPointID), stageX(stageX), stageY(stageY) {}
  int touchPointID;
  double stageX;
  double stageY;
  bool isPrimaryTouchPoint = false;
  double pressure = 1;
};

class FullScreenEvent : public Event {
 public:
  FullScreenEvent(std::string_view type, bool bubbles = false, bool cancelable = false,
                  bool fullScreen = false, bool interactive = false)
      : Event(type, bubbles, cancelable), fullScreen(fullScreen), interactive(interactive) {}
  bool fullScreen;
  bool interactive;
};

}  // namespace platform
