/*
 * Keeps on-screen sticks in a static table by number and turns pointer events on the stage into a
 * distance and a direction. addJoystick creates a stick, starts its listeners, files it and only
 * then sets its images and options, since those setters find the stick by number. A press claims a
 * free stick through onBegin, onMove follows that pointer alone, and onEnd frees the stick and
 * restores its idle readings. The static interface takes and returns mostly unscaled units, while
 * the fields hold values multiplied by EngineState::SCALE.
 */
#include "virelon/models/Joystick.h"

#include <cmath>

#include "platform/display/Stage.h"
#include "platform/headless/AssetLibrary.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"

namespace virelon::models {
namespace {

// The direction formula uses this value of pi, not the full-precision one.
constexpr double kPi = 3.1415926535;

// Null while no scene world is current; callers then leave the display list alone.
platform::DisplayObjectContainer* engineRoot() {
  return SceneWorld::current != nullptr ? SceneWorld::current->displayRoot().get() : nullptr;
}

double imageWidth(const platform::BitmapPtr& image) { return image ? image->width() : 0; }
double imageHeight(const platform::BitmapPtr& image) { return image ? image->height() : 0; }

// Bitmaps are placed by their top left corner, so half the size is taken off: a 60 wide image
// centred on 100 gets x 70.
void centerOn(const platform::BitmapPtr& image, const platform::Point& c) {
  if (!image) return;
  image->setX(c.x - image->width() * 0.5);
  image->setY(c.y - image->height() * 0.5);
}

void setVisible(const platform::BitmapPtr& image, bool visible) {
  if (image) image->setVisible(visible);
}

void setAlpha(const platform::BitmapPtr& image, double alpha) {
  if (image) image->setAlpha(alpha);
}

}  // namespace

// The listeners capture this, so they must be gone before the stick is.
Joystick::~Joystick() { removeListeners(); }

// The table owns the stick; the pointer is good only until the stick is removed or replaced.
Joystick* Joystick::find(int32_t id) {
  if (!joystickMap) return nullptr;
  const auto it = joystickMap->find(id);
  return it == joystickMap->end() ? nullptr : it->second.get();
}

std::string Joystick::imagePath(std::string_view name) {
  std::string path = "assets/data/" + std::string(name);
  if (EngineState::SCALE == 1) {
    path += ".png";
  } else if (EngineState::SCALE == 1.5) {
    path += "@1.5x.png";
  } else if (EngineState::SCALE == 2) {
    path += "@2x.png";
  } else {
    path += "@4x.png";
  }
  return path;
}

// The first start of any stick creates the shared table and takes the view offsets; later starts
// reuse both. Since stop leaves initialized set, the table comes back only after resetStatics.
// Each call adds a full set of listeners, so a stick is started once.
void Joystick::start() {
  if (!initialized) {
    initialized = true;
    joystickMap = std::make_unique<std::map<int32_t, std::shared_ptr<Joystick>>>();
    viewOffsetX = EngineState::screenOffsetX;
    viewOffsetY = EngineState::screenOffsetY;
  }
  platform::Stage* stage = EngineState::stage;
  if (stage == nullptr) return;
  // A weak reference does not keep the stage alive and lets removeListeners notice that it has
  // gone.
  stage_ = stage->weak_from_this();
  auto on = [&](std::string_view type, platform::EventListener fn) {
    listeners_.emplace_back(std::string(type), stage->addEventListener(type, std::move(fn)));
  };
  // Touch where the platform has it, and the mouse, the pointer of a desktop. A touch that the
  // platform also reports as a mouse press meets a stick already held and changes nothing.
  on(platform::events::kTouchBegin, [this](platform::Event& e) {
    const auto& t = static_cast<platform::TouchEvent&>(e);
    onBegin(t.stageX, t.stageY, t.touchPointID);
  });
  on(platform::events::kTouchMove, [this](platform::Event& e) {
    const auto& t = static_cast<platform::TouchEvent&>(e);
    onMove(t.stageX, t.stageY, t.touchPointID);
  });
  on(platform::events::kTouchEnd, [this](platform::Event& e) {
    const auto& t = static_cast<platform::TouchEvent&>(e);
    onEnd(t.stageX, t.stageY, t.touchPointID);
  });
  on(platform::events::kMouseDown, [this](platform::Event& e) {
    const auto& m = static_cast<platform::MouseEvent&>(e);
    // The mouse uses touch number 0; -1 is kept for a stick that nobody holds.
    onBegin(m.stageX, m.stageY, 0);
  });
  on(platform::events::kMouseMove, [this](platform::Event& e) {
    const auto& m = static_cast<platform::MouseEvent&>(e);
    onMove(m.stageX, m.stageY, 0);
  });
  on(platform::events::kMouseUp, [this](platform::Event& e) {
    const auto& m = static_cast<platform::MouseEvent&>(e);
    onEnd(m.stageX, m.stageY, 0);
  });
}

// Can be called repeatedly, as the list is emptied each time; removeJoystick relies on this,
// because the destructor calls it again.
void Joystick::removeListeners() {
  if (auto stage = stage_.lock()) {
    // The downcast is valid because stage_ is only ever set from a Stage.
    auto* dispatcher = static_cast<platform::EventDispatcher*>(stage.get());
    for (const auto& [type, listener] : listeners_) dispatcher->removeEventListener(type, listener);
  }
  listeners_.clear();
  stage_.reset();
}

void Joystick::stop() {
  removeListeners();
  // Drops all sticks, perhaps including this one, so nothing may touch a member after it.
  joystickMap.reset();
}

void Joystick::addJoystick(int32_t id, double x, double y, int32_t kind, double regionX, double regionY,
                           double regionWidth, double regionHeight, bool alwaysHide) {
  // A number in use is freed first, so the old stick's images leave the display and its listeners
  // stop.
  if (find(id) != nullptr) removeJoystick(id);
  auto stick = std::make_shared<Joystick>();
  // Has to precede the table check, as the first start is what creates the table.
  stick->start();
  if (!joystickMap) return;  // stopped before a reset: no table to file the stick in
  stick->id = id;
  stick->joystickTouchID = -1;
  stick->joystickType = kind;
  stick->center = {x * EngineState::SCALE, y * EngineState::SCALE};
  (*joystickMap)[id] = stick;
  // The outer image comes first because the inner radius is worked out from the outer one.
  setJoystickImage(id, true, "outer-joystick");
  setJoystickImage(id, false, "inner-joystick");
  if (kind == showWherePressed) setTouchRegionForRJ(id, regionX, regionY, regionWidth, regionHeight);
  // Comes after the images are set, since it hides the bitmaps that exist at that moment.
  if (alwaysHide) alwaysHideRJ(id);
}

void Joystick::removeJoystick(int32_t id) {
  if (!joystickMap) return;
  const auto it = joystickMap->find(id);
  if (it == joystickMap->end()) return;
  // This copy keeps the stick alive after the erase, while its images and listeners are still
  // being removed.
  const std::shared_ptr<Joystick> stick = it->second;
  joystickMap->erase(it);
  if (auto* root = engineRoot()) {
    if (stick->outerImage) root->removeChild(stick->outerImage.get());
    if (stick->innerImage) root->removeChild(stick->innerImage.get());
  }
  // Unlike a stick left listening after its removal, this one stops here.
  stick->removeListeners();
}

void Joystick::setJoystickImage(int32_t id, bool outer, std::string_view name) {
  Joystick* stick = find(id);
  if (stick == nullptr) return;
  std::shared_ptr<platform::BitmapData> data;
  if (SceneWorld::current != nullptr) data = SceneWorld::current->assetImage(imagePath(name));
  platform::BitmapPtr& slot = outer ? stick->outerImage : stick->innerImage;
  auto* root = engineRoot();
  // The old bitmap is taken off the display before the slot is overwritten, or it would stay on
  // screen with nothing here referring to it.
  if (slot && root != nullptr) root->removeChild(slot.get());
  slot = std::make_shared<platform::Bitmap>(data);
  centerOn(slot, stick->center);
  if (root != nullptr) root->addChild(slot);
  if (outer) {
    // With an outer image 120 wide and an inner one 50 wide, outerRadius is 60 and innerRadius is
    // 60 - 25 = 35. placeKnob then lets the knob travel 60 - 35 = 25.
    stick->outerRadius = imageWidth(slot) * 0.5;
  } else {
    stick->innerRadius = stick->outerRadius - imageWidth(slot) * 0.5;
  }
}

void Joystick::setJoystickAlpha(int32_t id, bool outer, double alpha, bool released) {
  Joystick* stick = find(id);
  if (stick == nullptr) return;
  // The released value shows at once, while the pressed value is only stored and shows when
  // onBegin next takes the stick.
  if (released) {
    (outer ? stick->outerAlphaWhenReleased : stick->innerAlphaWhenReleased) = alpha;
    setAlpha(outer ? stick->outerImage : stick->innerImage, alpha);
  } else {
    (outer ? stick->outerAlphaWhenPressed : stick->innerAlphaWhenPressed) = alpha;
  }
}

void Joystick::setJoystickCenter(int32_t id, double x, double y) {
  Joystick* stick = find(id);
  if (stick == nullptr) return;
  stick->center = {x * EngineState::SCALE, y * EngineState::SCALE};
  stick->centerImages();
}

void Joystick::setJoystickRadius(int32_t id, bool outer, double radius) {
  // Changes the reach and the knob's travel only; the images keep their size. Setting an image
  // again overwrites the radius.
  if (Joystick* stick = find(id)) (outer ? stick->outerRadius : stick->innerRadius) = radius * EngineState::SCALE;
}

void Joystick::setDefaultDirection(int32_t id, double direction) {
  // Sets the current reading too, so an idle stick reports the new default without waiting for a
  // release.
  if (Joystick* stick = find(id)) stick->joystickDefaultDirection = stick->joystickDirection = direction;
}

void Joystick::setTouchRegionForRJ(int32_t id, double x, double y, double width, double height) {
  Joystick* stick = find(id);
  if (stick == nullptr || stick->joystickType != showWherePressed) return;
  const double s = EngineState::SCALE;
  // The view offset is included because onBegin compares the region with pointer positions that
  // still contain it. At scale 2 with an offset of 10, an x of 30 is stored as 70.
  stick->joystickBounds = {x * s + viewOffsetX, y * s + viewOffsetY, width * s, height * s};
}

void Joystick::alwaysHideRJ(int32_t id) {
  Joystick* stick = find(id);
  if (stick == nullptr) return;
  stick->hideWhenReleased = true;
  setVisible(stick->outerImage, false);
  setVisible(stick->innerImage, false);
}

double Joystick::getJoystickCenter(int32_t id, bool xAxis) {
  const Joystick* stick = find(id);
  // An unknown stick reads as 0, as in the other numeric getters.
  if (stick == nullptr) return 0;
  return (xAxis ? stick->center.x : stick->center.y) / EngineState::SCALE;
}

double Joystick::getJoystickRadius(int32_t id, bool inner) {
  const Joystick* stick = find(id);
  if (stick == nullptr) return 0;
  return (inner ? stick->innerRadius : stick->outerRadius) / EngineState::SCALE;
}

double Joystick::getJoystickDisDir(int32_t id, bool distance) {
  const Joystick* stick = find(id);
  if (stick == nullptr) return 0;
  return distance ? stick->joystickDistance : stick->joystickDirection;
}

double Joystick::getTouchRegionPropertyForRJ(int32_t id, int32_t property) {
  const Joystick* stick = find(id);
  if (stick == nullptr || stick->joystickType != showWherePressed) return 0;
  const platform::Rectangle& b = stick->joystickBounds;
  switch (property) {
    case 1: return b.x - viewOffsetX;
    case 2: return b.y - viewOffsetY;
    case 3: return b.width / EngineState::SCALE;
    default: return b.height / EngineState::SCALE;
  }
}

bool Joystick::isJoystickPressed(int32_t id) {
  const Joystick* stick = find(id);
  return stick != nullptr && stick->isPressed;
}

void Joystick::resetStatics() {
  if (joystickMap) {
    // Listeners are removed explicitly because a stick may be shared and so outlive the table.
    for (auto& [number, stick] : *joystickMap) stick->removeListeners();
  }
  joystickMap.reset();
  // Lets the next start create a new table and take the screen offsets afresh.
  initialized = false;
  fixedCenter = 0;
  showWherePressed = 1;
  viewOffsetX = viewOffsetY = 0;
}

void Joystick::centerImages() {
  centerOn(outerImage, center);
  centerOn(innerImage, center);
}

// Places the knob and updates both readings for a pointer given in screen units with the view
// offset still included. The centre is stored without the offset, so it is added for comparing and
// taken off for drawing.
void Joystick::placeKnob(double px, double py) {
  const double dx = center.x + viewOffsetX - px;
  const double dy = viewOffsetY + center.y - py;
  const double dist = std::sqrt(dx * dx + dy * dy);
  // The vector runs from the pointer to the centre, which is why 180 is added to the angle below.
  // A pointer 20 straight below the centre has dx 0 and dy -20, so the angle is -90 degrees and
  // the direction 90.
  const double angle = std::atan2(dy, dx);
  const double travel = outerRadius - innerRadius;
  double d = dist;
  if (innerImage) {
    if (dist > travel) {
      // Beyond its travel the knob stops at the limit in the pointer's direction; the cosine and
      // sine are subtracted because the angle points back to the centre.
      innerImage->setX(center.x - std::cos(angle) * travel - imageWidth(innerImage) * 0.5);
      innerImage->setY(center.y - std::sin(angle) * travel - imageHeight(innerImage) * 0.5);
    } else {
      innerImage->setX(px - viewOffsetX - imageWidth(innerImage) * 0.5);
      innerImage->setY(py - viewOffsetY - imageHeight(innerImage) * 0.5);
    }
  }
  if (dist > travel) d = travel;
  // With a travel of 25, a pointer 10 away reads 0.4 and one 60 away is cut to 25 and reads 1.
  // Without any travel the distance is 0, which avoids dividing by zero.
  joystickDistance = travel != 0 ? d / travel : 0;
  joystickDirection = angle * 180 / kPi + 180;
}

void Joystick::onBegin(double x, double y, int32_t touch) {
  // The first pointer keeps the stick until it is released; others are ignored meanwhile.
  if (joystickTouchID != -1) return;
  // Stage pixels are brought back to unscaled screen units; a scale of 0 leaves the value as it is
  // instead of dividing by it.
  const double px = EngineState::screenScaleX != 0 ? x / EngineState::screenScaleX : x;
  const double py = EngineState::screenScaleY != 0 ? y / EngineState::screenScaleY : y;
  if (joystickType == fixedCenter) {
    const double dx = center.x + viewOffsetX - px;
    const double dy = viewOffsetY + center.y - py;
    // A fixed stick is taken only from within its outer circle, edge included.
    if (std::sqrt(dx * dx + dy * dy) > outerRadius) return;
  } else {
    const platform::Rectangle& b = joystickBounds;
    if (!(b.x <= px && px <= b.x + b.width && b.y <= py && py <= b.y + b.height)) return;
  }
  // Only a touch that takes the stick shows it pressed.
  setAlpha(outerImage, outerAlphaWhenPressed);
  setAlpha(innerImage, innerAlphaWhenPressed);
  isPressed = true;
  joystickTouchID = touch;
  if (joystickType == fixedCenter) {
    placeKnob(px, py);
  } else {
    // The stick moves to the press, so the knob starts in the middle and the distance stays 0
    // until the first move.
    center = {px - viewOffsetX, py - viewOffsetY};
    centerImages();
    if (hideWhenReleased) {
      setVisible(outerImage, true);
      setVisible(innerImage, true);
    }
  }
}

void Joystick::onMove(double x, double y, int32_t touch) {
  // Also drops mouse moves with no button press behind them, as a free stick holds -1 and the
  // mouse sends 0.
  if (touch != joystickTouchID) return;
  const double px = EngineState::screenScaleX != 0 ? x / EngineState::screenScaleX : x;
  const double py = EngineState::screenScaleY != 0 ? y / EngineState::screenScaleY : y;
  placeKnob(px, py);
}

void Joystick::onEnd(double, double, int32_t touch) {
  // Lifting another finger must not release the stick.
  if (touch != joystickTouchID) return;
  joystickTouchID = -1;
  isPressed = false;
  setAlpha(outerImage, outerAlphaWhenReleased);
  setAlpha(innerImage, innerAlphaWhenReleased);
  if (outerImage) center = {outerImage->x() + outerRadius, outerImage->y() + outerRadius};
  // Brings the knob back to the middle of the ring.
  centerOn(innerImage, center);
  if (hideWhenReleased) {
    setVisible(outerImage, false);
    setVisible(innerImage, false);
  }
  // An idle stick reports its default direction, not the last one held, together with a distance
  // of 0.
  joystickDirection = joystickDefaultDirection;
  joystickDistance = 0;
}

}  // namespace virelon::models
