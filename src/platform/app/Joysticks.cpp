/*
 * Hands out joystick ids and forwards input to the subscribers of the device concerned. An id is
 * an index into `slots_`; disconnecting empties the slot but keeps its key, so the vector never
 * shrinks. Each input method drops input for an empty slot and calls a copy of the handler, so a
 * handler may replace itself or disconnect its device.
 */
#include "platform/app/Joysticks.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::vector<JoystickPtr> Joysticks::connected() const {
  std::vector<JoystickPtr> out;
  for (const Slot& s : slots_)
    if (s.device) out.push_back(s.device);
  return out;
}

JoystickPtr Joysticks::find(int id) const {
  if (id < 0 || size_t(id) >= slots_.size()) return nullptr;
  return slots_[size_t(id)].device;
}

// With A on 0 and B on 1 both gone, B reconnecting matches its key and gets 1, though 0 is free. A
// new C gets 0, and `connect` then overwrites A's key.
int Joysticks::allocate(const std::string& key) {
  // The id this device had before, if no other device took it meanwhile.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i].device && slots_[i].key == key) return int(i);
  // Otherwise the lowest free id, so a lone device is always 0.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i].device) return int(i);
  slots_.push_back({});
  return int(slots_.size() - 1);
}

int Joysticks::connect(const std::string& key, std::string name, int axes, int buttons, int hats) {
  int id = allocate(key);
  Slot& slot = slots_[size_t(id)];
  slot.key = key;
  slot.device =
      std::make_shared<Joystick>(id, std::move(name), std::max(axes, 0), std::max(buttons, 0), std::max(hats, 0));
  JoystickPtr device = slot.device;  // the handler may disconnect it
  if (auto f = onConnect) f(*device);
  return id;
}

void Joysticks::disconnect(int id) {
  JoystickPtr d = find(id);
  if (!d) return;
  // The slot is emptied before the handler runs, so `find` already returns null there; `d` keeps
  // the object alive for the call.
  slots_[size_t(id)].device.reset();
  d->connected_ = false;
  if (auto f = d->onDisconnect) f();
}

void Joysticks::axisMove(int id, int axis, double value) {
  JoystickPtr d = find(id);
  if (!d) return;
  // Clamping alone would let NaN through, as its comparisons are false.
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, -1.0, 1.0);
  if (auto f = d->onAxisMove) f(axis, value);
}

void Joysticks::buttonDown(int id, int button) {
  JoystickPtr d = find(id);
  if (!d) return;
  if (auto f = d->onButtonDown) f(button);
}

void Joysticks::buttonUp(int id, int button) {
  JoystickPtr d = find(id);
  if (!d) return;
  if (auto f = d->onButtonUp) f(button);
}

void Joysticks::hatMove(int id, int hat, int position) {
  JoystickPtr d = find(id);
  if (!d) return;
  if (auto f = d->onHatMove) f(hat, position & 15);
}

void Joysticks::trackballMove(int id, int ball, double dx, double dy) {
  JoystickPtr d = find(id);
  if (!d) return;
  if (auto f = d->onTrackballMove) f(ball, dx, dy);
}

// The lowest reading, -32768, gives about -1.00003 and needs the clamp.
double Joysticks::axisFromRaw(int16_t raw) { return std::clamp(double(raw) / 32767.0, -1.0, 1.0); }

}  // namespace platform
