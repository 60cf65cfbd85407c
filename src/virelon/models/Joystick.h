#pragma once
// The on-screen joystick: an outer ring image and an inner knob image in the engine's root,
// driven by touch or the mouse. While a touch holds the knob the stick reports a distance (0 to
// 1) and a direction in degrees (0 right, 90 below, 180 left, 270 above the centre). Sticks are
// made and read by number through the static interface; this game makes none.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/EventDispatcher.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace virelon::models {

class Joystick {
 public:
  static inline int32_t fixedCenter = 0;
  static inline int32_t showWherePressed = 1;
  static inline double viewOffsetX = 0, viewOffsetY = 0;
  static inline bool initialized = false;
  // Stick number -> stick; null before the first stick starts.
  static inline std::unique_ptr<std::map<int32_t, std::shared_ptr<Joystick>>> joystickMap;

  platform::Point center;
  double outerRadius = 0;
  double innerRadius = 0;
  platform::Rectangle joystickBounds;
  int32_t joystickTouchID = -1;
  int32_t id = 0;
  double joystickDistance = 0;
  double joystickDirection = 0;
  double joystickDefaultDirection = 0;
  int32_t joystickType = 0;
  bool hideWhenReleased = false;
  platform::BitmapPtr outerImage, innerImage;
  double outerAlphaWhenReleased = 1, outerAlphaWhenPressed = 1, innerAlphaWhenReleased = 1, innerAlphaWhenPressed = 1;
  bool isPressed = false;

  ~Joystick();

  static void addJoystick(int32_t id, double x, double y, int32_t kind = 0, double regionX = 0, double regionY = 0,
                          double regionWidth = 0, double regionHeight = 0, bool alwaysHide = false);
  static void removeJoystick(int32_t id);
  static void setJoystickImage(int32_t id, bool outer, std::string_view name);
  static void setJoystickAlpha(int32_t id, bool outer = true, double alpha = 1.0, bool released = true);
  static void setJoystickCenter(int32_t id, double x, double y);
  static void setJoystickRadius(int32_t id, bool outer, double radius);
  static void setDefaultDirection(int32_t id, double direction);
  static void setTouchRegionForRJ(int32_t id, double x = 0, double y = 0, double width = 0, double height = 0);
  static void alwaysHideRJ(int32_t id);
  static double getJoystickCenter(int32_t id, bool xAxis = true);
  static double getJoystickRadius(int32_t id, bool inner = true);
  static double getJoystickDisDir(int32_t id, bool distance = true);
  static double getTouchRegionPropertyForRJ(int32_t id, int32_t property);
  static bool isJoystickPressed(int32_t id);
  static void resetStatics();
  // The file of a stick image at the current asset scale ("assets/data/" + name + ".png",
  // "@1.5x.png", "@2x.png", or "@4x.png" for any other scale).
  static std::string imagePath(std::string_view name);

  void start();
  void stop();
  // Pointer input in stage pixels, with the touch point holding it (0 for the mouse).
  void onBegin(double x, double y, int32_t touch);
  void onMove(double x, double y, int32_t touch);
  void onEnd(double x, double y, int32_t touch);

 private:
  static Joystick* find(int32_t id);
  void placeKnob(double px, double py);
  void centerImages();
  void removeListeners();

  std::vector<std::pair<std::string, platform::ListenerId>> listeners_;
  std::weak_ptr<core::Object> stage_;
};

}  // namespace virelon::models
