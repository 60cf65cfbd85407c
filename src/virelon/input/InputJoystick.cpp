// Input: joystick devices, their inputs, bindings to controls, and the saved bindings.
#include <algorithm>
#include <cmath>

#include "core/Listeners.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/store/SharedObject.h"
#include "virelon/input/InputTargets.h"
#include "virelon/utils/EngineState.h"
#include "virelon/input/Input.h"
#include "virelon/input/JoystickSource.h"

namespace virelon {
namespace {

constexpr std::string_view kStorePrefix = "_jc-";

// Looks a device up without creating an entry, so null means it has not been announced since the
// last reset. Do not use the pointer after listeners have run, as they can clear the table.
template <class T>
std::vector<T>* stateOf(std::unordered_map<int32_t, std::vector<T>>& table, int32_t device) {
  const auto it = table.find(device);
  return it == table.end() ? nullptr : &it->second;
}

// A held input of a device: its id starts with the device number and ", ".
bool belongsTo(const std::string& id, int32_t device) {
  // The separator is part of the prefix: device 1 gives "1, ", which matches "1, 7" but not "10,
  // 7".
  const std::string prefix = core::formatInt(device) + ", ";
  return id.starts_with(prefix);
}

void callList(core::ListRef InputTargets::*list, const std::string& id) {
  if (InputTargets::current != nullptr) core::invokeListeners(InputTargets::current->*list, core::Value(id));
}

}  // namespace

std::vector<JoystickButton>* Input::controlButtons(std::string_view control) {
  for (auto& [name, buttons] : _controlButtonMap) {
    if (name == control) return &buttons;
  }
  return nullptr;
}

// Without a stage the flag stays off, so a later call can try again. Devices plugged in earlier
// are put through onJoystickConnected here, because the axis, button and hat handlers ignore
// devices that have no state entry.
void Input::enableJoystick() {
  if (_joystickEnabled || EngineState::stage == nullptr) return;
  _joystickEnabled = true;
  if (joysticks == nullptr) return;
  joysticks->setListening(true);
  for (const JoystickSource::Device& device : joysticks->connected()) {
    onJoystickConnected(device.id, device.name, device.numAxes);
  }
}

// Gives the device fresh state at rest, replacing what an earlier connection under the same number
// left. A negative axis count is taken as 0. The button list starts empty and grows as buttons are
// used.
void Input::onJoystickConnected(int32_t device, std::string_view name, int32_t numAxes) {
  core::trace("Connected Joystick: " + std::string(name));
  const auto axes = static_cast<size_t>(std::max(numAxes, 0));
  _joyAxisState[device] = std::vector<int32_t>(axes, 0);
  _joyAxisPressure[device] = std::vector<double>(axes, 0.0);
  _joyHatState[device] = {0, 0};
  _joyButtonState[device] = {};
}

void Input::onJoystickDisconnected(int32_t device, std::string_view name) {
  core::trace("Disconnected Joystick: " + std::string(name));
  // What the device held is released, so no control stays down after it is unplugged.
  std::vector<std::string> held;
  // The ids are gathered in a separate list, once each, because joyRelease erases from _downJoy
  // and would invalidate this loop's iterator.
  for (const std::string& id : _downJoy) {
    if (belongsTo(id, device) && std::find(held.begin(), held.end(), id) == held.end()) held.push_back(id);
  }
  for (const std::string& id : held) {
    while (std::find(_downJoy.begin(), _downJoy.end(), id) != _downJoy.end()) joyRelease(id);
  }
  // The entries are reset rather than erased. getButtonPressure reads these tables, so a leftover
  // 1 or true would keep reporting a control as held.
  if (auto* axes = stateOf(_joyAxisState, device)) std::fill(axes->begin(), axes->end(), 0);
  if (auto* pressure = stateOf(_joyAxisPressure, device)) std::fill(pressure->begin(), pressure->end(), 0.0);
  if (auto* hat = stateOf(_joyHatState, device)) std::fill(hat->begin(), hat->end(), 0);
  if (auto* buttons = stateOf(_joyButtonState, device)) std::fill(buttons->begin(), buttons->end(), false);
}

void Input::onJoyAxisMove(int32_t device, int32_t axis, double value) {
  auto* state = stateOf(_joyAxisState, device);
  auto* pressure = stateOf(_joyAxisPressure, device);
  if (state == nullptr || pressure == nullptr || axis < 0) return;
  const auto index = static_cast<size_t>(axis);
  if (index >= state->size()) state->resize(index + 1, 0);
  if (index >= pressure->size()) pressure->resize(index + 1, 0.0);
  // The axis counts as deflected strictly beyond the threshold: with joySensitivity 0.5, a value
  // of -0.7 gives -1, while 0.5 still gives 0.
  const int32_t now = value < -joySensitivity ? -1 : (value > joySensitivity ? 1 : 0);
  const int32_t before = (*state)[index];
  // Events come from a change of direction, so more movement on the same side does not press
  // again. A jump from -1 to 1 releases "0, -axis 1" first and then presses "0, +axis 1".
  if (now != before) {
    if (before != 0) joyRelease(joystickAxisId(device, axis, before));
    if (now != 0) joyPress(joystickAxisId(device, axis, now));
  }
  // Listeners may have reset the joystick state: look the lists up again.
  if (auto* s = stateOf(_joyAxisState, device); s != nullptr && index < s->size()) (*s)[index] = now;
  // The signed raw value is kept even when the direction did not change, so getButtonPressure
  // follows the axis between events.
  if (auto* p = stateOf(_joyAxisPressure, device); p != nullptr && index < p->size()) (*p)[index] = value;
}

// The state is written before joyPress calls listeners, so a listener that asks getButtonPressure
// already sees a bound button down, and the list pointer is no longer needed once they have run.
void Input::onJoyButtonDown(int32_t device, int32_t button) {
  auto* buttons = stateOf(_joyButtonState, device);
  if (buttons == nullptr || button < 0) return;
  if (static_cast<size_t>(button) >= buttons->size()) buttons->resize(static_cast<size_t>(button) + 1, false);
  (*buttons)[static_cast<size_t>(button)] = true;
  joyPress(joystickButtonId(device, button));
}

void Input::onJoyButtonUp(int32_t device, int32_t button) {
  auto* buttons = stateOf(_joyButtonState, device);
  if (buttons == nullptr || button < 0) return;
  if (static_cast<size_t>(button) >= buttons->size()) buttons->resize(static_cast<size_t>(button) + 1, false);
  (*buttons)[static_cast<size_t>(button)] = false;
  joyRelease(joystickButtonId(device, button));
}

void Input::onJoyHatMove(int32_t device, int32_t /*hat*/, int32_t position) {
  auto* state = stateOf(_joyHatState, device);
  if (state == nullptr || state->size() < 2) return;
  // The position is a set of bits: 1 up, 2 right, 4 down, 8 left. Position 9 is 8 + 1, so x = -1
  // and y = -1, holding both "left" and "up". If opposite bits are set, left and up win.
  const int32_t x = (position & 8) != 0 ? -1 : ((position & 2) != 0 ? 1 : 0);
  const int32_t y = (position & 1) != 0 ? -1 : ((position & 4) != 0 ? 1 : 0);
  const int32_t oldX = (*state)[0];
  const int32_t oldY = (*state)[1];
  auto side = [&](int32_t value, std::string_view negative, std::string_view positive) {
    return joystickHatId(device, value < 0 ? negative : positive);
  };
  // The two directions are compared separately: going from 9 (up and left) to 8 (left) releases
  // "up" and leaves "left" held. On a reversal the old side is released before the new one is
  // pressed.
  if (x != oldX) {
    if (oldX != 0) joyRelease(side(oldX, "left", "right"));
    if (x != 0) joyPress(side(x, "left", "right"));
  }
  if (y != oldY) {
    if (oldY != 0) joyRelease(side(oldY, "up", "down"));
    if (y != 0) joyPress(side(y, "up", "down"));
  }
  // Looked up again because the listeners called above may have reset the tables.
  if (auto* s = stateOf(_joyHatState, device); s != nullptr && s->size() >= 2) *s = {x, y};
}

// Ids bound to a control enter the pressed and held lists. Unbound ids skip them but still reach
// the listeners, so an input can be heard before it is bound.
void Input::joyPress(const std::string& id) {
  if (_joyControlMap.contains(id)) {
    _pressJoy.push_back(id);
    _downJoy.push_back(id);
  }
  callList(&InputTargets::whenAnyGamepadPressedListeners, id);
}

void Input::joyRelease(const std::string& id) {
  if (_joyControlMap.contains(id)) {
    _releaseJoy.push_back(id);
    if (const auto it = std::find(_downJoy.begin(), _downJoy.end(), id); it != _downJoy.end()) _downJoy.erase(it);
  }
  callList(&InputTargets::whenAnyGamepadReleasedListeners, id);
}

// An id has one control, while a control may have several ids. _joyControlMap leads from id to
// control and _controlButtonMap from control to parsed buttons, and the two must agree. Rebinding
// "0, 7" from "jump" to "fire" therefore takes it out of jump's list first, or both controls would
// answer to it.
void Input::mapJoystickButton(std::string_view id, std::string_view control) {
  JoystickButton button = JoystickButton::fromID(id);
  if (const core::Value* old = _joyControlMap.find(id); old != nullptr && old->isString()) {
    if (auto* buttons = controlButtons(old->asString())) {
      std::erase_if(*buttons, [&](const JoystickButton& b) { return b.equals(button); });
    }
  }
  auto* buttons = controlButtons(control);
  if (buttons == nullptr) buttons = &_controlButtonMap.emplace_back(std::string(control), std::vector<JoystickButton>{}).second;
  buttons->push_back(std::move(button));
  _joyControlMap.set(id, core::Value(control));
}

// The control is read before the map entry goes, since it tells which list holds the button. A
// list emptied this way stays, and getButtonPressure then falls through to the keyboard check.
void Input::unMapJoystickButton(std::string_view id) {
  if (const core::Value* control = _joyControlMap.find(id); control != nullptr && control->isString()) {
    if (auto* buttons = controlButtons(control->asString())) {
      const auto it = std::find_if(buttons->begin(), buttons->end(), [&](const JoystickButton& b) { return b.id == id; });
      if (it != buttons->end()) buttons->erase(it);
    }
  }
  _joyControlMap.remove(id);
}

// A held button or hat side answers 1.0 at once. Axes are analog, so all of the control's bindings
// are searched for the strongest one.
double Input::getButtonPressure(std::string_view control) {
  if (const auto* buttons = controlButtons(control)) {
    double best = 0;
    for (const JoystickButton& b : *buttons) {
      if (b.a.size() < 3) continue;
      const int32_t device = b.a[0];
      if (b.a[1] == JoystickButton::BUTTON) {
        const auto* state = stateOf(_joyButtonState, device);
        const auto index = static_cast<size_t>(std::max(b.a[2], 0));
        if (state != nullptr && b.a[2] >= 0 && index < state->size() && (*state)[index]) return 1.0;
      } else if (b.a.size() >= 4 && b.a[1] == JoystickButton::HAT) {
        const auto* state = stateOf(_joyHatState, device);
        const auto axis = static_cast<size_t>(b.a[2]);
        if (state != nullptr && axis < state->size() && (*state)[axis] == b.a[3]) return 1.0;
      } else if (b.a.size() >= 4 && b.a[1] == JoystickButton::AXIS && b.a[2] >= 0) {
        const auto* state = stateOf(_joyAxisState, device);
        const auto* pressure = stateOf(_joyAxisPressure, device);
        const auto axis = static_cast<size_t>(b.a[2]);
        // The direction must match the binding: with the axis at -0.7 its state is -1, so a
        // binding to -1 yields 0.7 and one to +1 adds nothing.
        if (state != nullptr && pressure != nullptr && axis < state->size() && axis < pressure->size() &&
            (*state)[axis] == b.a[3]) {
          best = std::max(best, std::abs((*pressure)[axis]));
        }
      }
    }
    if (best != 0) return best;
  }
  // No bound input is held: the keyboard answers.
  return check(control) ? 1.0 : 0.0;
}

// Writes the id-to-control map and the sensitivity. The per-control lists are left out because
// loading rebuilds them from the ids. Store errors are traced and not passed to the caller.
void Input::saveJoystickConfig(std::string_view name) {
  if (!store) return;
  const std::string storeName = std::string(kStorePrefix) + std::string(name);
  try {
    const auto shared = store->getLocal(storeName);
    auto controls = core::makeMap();
    for (const auto& entry : _joyControlMap) controls->set(entry.key, entry.value);
    shared->data().set("_joyControlMap", core::Value(controls));
    shared->data().set("joySensitivity", core::Value(joySensitivity));
    if (shared->flush() != platform::FlushStatus::FLUSHED) core::trace("Could not save joystick settings " + storeName);
  } catch (const platform::StoreError& e) {
    core::trace(std::string(e.what()) + " (" + storeName + ")");
  }
}

// Everything is checked before the first clear, so absent or damaged settings leave the current
// bindings as they are.
void Input::loadJoystickConfig(std::string_view name) {
  if (!store) return;
  const std::string storeName = std::string(kStorePrefix) + std::string(name);
  std::shared_ptr<platform::SharedObject> shared;
  try {
    shared = store->getLocal(storeName);
  } catch (const platform::StoreError& e) {
    core::trace(std::string(e.what()) + " (" + storeName + ")");
    return;
  }
  const core::Map& data = shared->data();
  if (data.empty()) return;
  // The file can be edited by hand: only a map of texts and a finite number are taken.
  const core::Map* controls = data.get("_joyControlMap").getIfMap();
  // The values are read with asString below, so a single value that is not text rejects the whole
  // map. An empty map passes and loads as no bindings.
  const bool controlsValid =
      controls != nullptr && std::all_of(controls->begin(), controls->end(), [](const auto& e) { return e.value.isString(); });
  const core::Value sensitivity = data.get("joySensitivity");
  const bool sensitivityValid = sensitivity.isNull() || (sensitivity.isNumber() && std::isfinite(sensitivity.asFloat()));
  if (!controlsValid || !sensitivityValid) {
    core::trace("Ignoring damaged joystick settings " + storeName);
    return;
  }
  _joyControlMap.clear();
  _controlButtonMap.clear();
  for (const auto& entry : *controls) {
    _joyControlMap.set(entry.key, entry.value);
    auto* buttons = controlButtons(entry.value.asString());
    if (buttons == nullptr) {
      buttons = &_controlButtonMap.emplace_back(entry.value.asString(), std::vector<JoystickButton>{}).second;
    }
    buttons->push_back(JoystickButton::fromID(entry.key));
  }
  joySensitivity = sensitivity.isNull() ? 0.0 : sensitivity.asFloat();
}

// Drops the bindings and restores the default sensitivity, but leaves device state and listening
// alone, unlike resetJoystickState.
void Input::clearJoystickConfig() {
  _joyControlMap.clear();
  _controlButtonMap.clear();
  joySensitivity = kDefaultJoySensitivity;
}

// Stops joystick input and drops device state and bindings together, while joySensitivity keeps
// its value. With the tables empty, the axis, button and hat handlers return early until a device
// is registered again.
void Input::resetJoystickState() {
  // The platform stops delivering events to this input: a later enableJoystick subscribes anew
  // without doubling every event.
  if (_joystickEnabled && joysticks != nullptr) joysticks->setListening(false);
  _joystickEnabled = false;
  _joyAxisState.clear();
  _joyAxisPressure.clear();
  _joyHatState.clear();
  _joyButtonState.clear();
  _joyControlMap.clear();
  _controlButtonMap.clear();
  // Nothing stays held or pending across a reset.
  _pressJoy.clear();
  _releaseJoy.clear();
  _downJoy.clear();
}

}  // namespace virelon
