// The scripting interface's keyboard, control and pointer queries, and the collision-group lookup
// of generated collision code.
#include "core/Trace.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/app/Host.h"
#include "virelon/app/Universal.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/physics/PhysicsRecords.h"

namespace virelon::behavior {

bool Script::isKeyDown(const std::string& control) { return Input::check(control); }
bool Script::isKeyPressed(const std::string& control) { return Input::pressed(control); }
bool Script::isKeyReleased(const std::string& control) { return Input::released(control); }
bool Script::isShiftDown() { return isKeyDown("iSHIFT"); }
bool Script::isCtrlDown() { return isKeyDown("iCTRL"); }
void Script::simulateKeyPress(const std::string& control) { Input::simulateKeyPress(control); }
void Script::simulateKeyRelease(const std::string& control) { Input::simulateKeyRelease(control); }

bool Script::isMouseDown() { return Input::mouseDown; }
bool Script::isMousePressed() { return Input::mousePressed; }
bool Script::isMouseReleased() { return Input::mouseReleased; }
// Pointer coordinates are stored multiplied by Engine::SCALE, so dividing gives scene units: a
// stored 300 at scale 2 reads as 150.
double Script::getMouseX() { return Input::mouseX / Engine::SCALE; }
double Script::getMouseY() { return Input::mouseY / Engine::SCALE; }
// The camera offset is in the same scaled units as the pointer, so it is added before the
// division: pointer 100 and camera 300 at scale 2 give 200.
double Script::getMouseWorldX() { return (Input::mouseX + Engine::cameraX) / Engine::SCALE; }
double Script::getMouseWorldY() { return (Input::mouseY + Engine::cameraY) / Engine::SCALE; }

void Script::showCursor() {
  if (app::Universal::host != nullptr) app::Universal::host->setCursorVisible(true);
}
void Script::hideCursor() {
  if (app::Universal::host != nullptr) app::Universal::host->setCursorVisible(false);
}

// Press and release positions are kept apart, so a release does not overwrite where the press
// began. With neither flag set the stored positions stay as they were.
void Script::notePointer(double x, double y, bool pressed, bool released) {
  if (pressed) {
    mpx = x;
    mpy = y;
  }
  if (released) {
    mrx = x;
    mry = y;
  }
}

std::shared_ptr<models::Group> Script::internalGetGroup(const std::shared_ptr<models::Actor>& actor,
                                                        const b2Fixture* shape,
                                                        const models::Collision& collision) const {
  if (engine == nullptr) return nullptr;
  if (Engine::NO_PHYSICS) {
    // The null check matters because an expired actorA also locks to null and would otherwise
    // match a null actor. An actor that is not side A gets side B's group.
    const bool sideA = actor != nullptr && collision.actorA.lock() == actor;
    return engine->groupOf(sideA ? collision.groupA : collision.groupB);
  }
  if (shape == nullptr) {
    core::trace("internalGetGroup - Warning - null shape passed in");
    return actor ? engine->groupOf(actor->getGroupID()) : nullptr;  // the body's group in normal physics
  }
  const physics::FixtureRecord* record = physics::recordOf(shape);
  // A shape without a record falls back to the default group.
  int32_t id = record != nullptr ? record->groupID : physics::kDefaultGroup;
  // A shape may defer to its body, so the group is looked up in two steps: the shape's own ID
  // first, then the body's.
  if (id == physics::kInheritGroup) {
    if (record->body != nullptr) {
      id = record->body->groupID;
    } else {
      core::trace("internalGetGroup - Warning - shape inherits groupID from actor but is not attached to a body");
    }
  }
  // The ID can still be the inherit marker here, when there is no body or the body carries the
  // marker too. It names no real group, so the result is null.
  return id == physics::kInheritGroup ? nullptr : engine->groupOf(id);
}

}  // namespace virelon::behavior
