// Input: controls, keyboard state, per-step edges, and the handlers' registration.
#include "virelon/input/Input.h"

#include <algorithm>

#include "core/Listeners.h"
#include "core/Numbers.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "virelon/Config.h"
#include "virelon/input/InputEvent.h"
#include "virelon/input/JoystickSource.h"
#include "virelon/input/Key.h"
#include "virelon/input/InputTargets.h"
#include "virelon/input/SwipeDetector.h"
#include "virelon/utils/EngineState.h"

namespace virelon {
namespace {

// The key list of a control, or null when it has none.
const core::List* keysOf(std::string_view control) {
  const core::Value* keys = Input::_control.find(control);
  return keys != nullptr ? keys->getIfList() : nullptr;
}

// An entry that is not an integer counts as key code 0, an ordinary code, and not as a negative
// "any key".
int32_t codeAt(const core::List& keys, size_t i) {
  const int32_t* code = keys[i].getIfInt();
  return code != nullptr ? *code : 0;
}

bool listHas(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Only the first used slots count; the vector may be longer, with spare slots from busier steps.
// used must not exceed the vector's size, which store keeps true.
bool holds(const std::vector<int32_t>& slots, int32_t used, int32_t code) {
  return std::find(slots.begin(), slots.begin() + used, code) != slots.begin() + used;
}

// Slots are reused before the vector grows. After a step with three presses the size stays 3; the
// next step's first press goes into slot 0 and makes used 1.
void store(std::vector<int32_t>& slots, int32_t& used, int32_t code) {
  if (static_cast<size_t>(used) >= slots.size()) slots.resize(static_cast<size_t>(used) + 1, -1);
  slots[static_cast<size_t>(used)] = code;
  ++used;
}

void clearSlots(std::vector<int32_t>& slots, int32_t& used) {
  for (; used > 0; --used) slots[static_cast<size_t>(used) - 1] = -1;
}

// Key handling shared by real and simulated events. A code outside 0..7000 (above the table, or
// the negative "any key" of a control list, which no real key has) only sets lastKey.
void keyDown(int64_t code, const core::Value& event) {
  Input::lastKey = static_cast<int32_t>(std::clamp<int64_t>(code, INT32_MIN, INT32_MAX));
  if (code > Input::kMaxKeyCode || code < 0) return;
  const auto key = static_cast<int32_t>(code);
  if (key == 8) {
    // The test is needed because pop_back on an empty string is undefined.
    if (!Input::keyString.empty()) Input::keyString.pop_back();
  } else if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90) || key == 32) {
    // The oldest character goes first, so the 102nd typed key leaves the latest 101. Codes are
    // stored as characters unchanged, so 65 adds "A" and letters are always capitals.
    if (Input::keyString.size() >= Input::kMaxKeyString) Input::keyString.erase(0, 1);
    Input::keyString.push_back(static_cast<char>(key));
  }
  const auto index = static_cast<size_t>(key);
  // A key-down for a key already held adds no press edge and leaves _keyNum alone, though it has
  // changed keyString above and still reaches the listeners below. This keeps _keyNum equal to the
  // number of true entries in _key, which the "any key" tests rely on.
  if (index >= Input::_key.size() || !Input::_key[index]) {
    if (index >= Input::_key.size()) Input::_key.resize(index + 1, false);
    Input::_key[index] = true;
    ++Input::_keyNum;
    store(Input::_press, Input::_pressNum, key);
  }
  // Listeners run after the state is updated, so one that calls checkKey for this key already sees
  // it held.
  if (InputTargets* to = InputTargets::current) core::invokeListeners(to->whenAnyKeyPressedListeners, event);
}

void keyUp(int64_t code, const core::Value& event) {
  if (code > Input::kMaxKeyCode || code < 0) return;
  const auto index = static_cast<size_t>(code);
  // Only a key recorded as held can be released; otherwise a stray key-up would push _keyNum below
  // the real count. The listeners are called either way.
  if (index < Input::_key.size() && Input::_key[index]) {
    Input::_key[index] = false;
    --Input::_keyNum;
    store(Input::_release, Input::_releaseNum, static_cast<int32_t>(code));
  }
  if (InputTargets* to = InputTargets::current) core::invokeListeners(to->whenAnyKeyReleasedListeners, event);
}

// The key code also serves as the character code, so a simulated 65 carries 65 in both fields.
core::Value simulatedEvent(std::string_view type, int32_t code) {
  auto e = std::make_shared<InputEvent>();
  e->type = std::string(type);
  e->keyCode = code;
  e->charCode = code;
  return core::Value(std::move(e));
}

// The first key of a control, or none when the control has no key list.
std::optional<int32_t> firstKey(std::string_view control) {
  const core::List* keys = keysOf(control);
  if (keys == nullptr) return std::nullopt;
  // An empty list differs from no list: it yields code 0, so a simulated press of such a control
  // still sends a key.
  return keys->empty() ? 0 : codeAt(*keys, 0);
}

// Reports a simulated change to the listeners of this one control, as a pressed and a released
// flag. Nothing is called unless keyPollOccurred is set and the control has a list.
void callKeyStateListeners(std::string_view control, bool isPressed, bool isReleased) {
  const InputTargets* to = InputTargets::current;
  if (to == nullptr || !to->keyPollOccurred || !to->whenKeyPressedListeners) return;
  const core::Value* list = to->whenKeyPressedListeners->find(control);
  if (list == nullptr || !list->isList()) return;
  core::invokeListeners(list->asList(), isPressed, isReleased);
}

}  // namespace

void Input::enable() {
  // A second call must not register the handlers twice. Without a stage _enabled stays false, so a
  // later call can still succeed.
  if (_enabled || EngineState::stage == nullptr) return;
  registerHandlers();
  resetPointer();
  _enabled = true;
}

void Input::registerHandlers() {
  platform::Stage& stage = *EngineState::stage;
  // A weak reference, so the registration does not keep the stage alive.
  registeredOn_ = stage.weak_from_this();
  auto on = [&](std::string_view type, platform::EventListener fn, int priority) {
    // The returned id is kept because removal needs it; the listener functions themselves cannot
    // be compared.
    registrations_.push_back({std::string(type), stage.addEventListener(type, std::move(fn), priority)});
  };
  on(platform::events::kKeyDown, [](platform::Event& e) { onKeyDown(static_cast<platform::KeyboardEvent&>(e)); }, 2);
  on(platform::events::kKeyUp, [](platform::Event& e) { onKeyUp(static_cast<platform::KeyboardEvent&>(e)); }, 2);
  on(platform::events::kMouseDown, [](platform::Event&) { onMouseDown(); }, 2);
  on(platform::events::kMouseUp, [](platform::Event&) { onMouseUp(); }, 2);
  on(platform::events::kMouseWheel, [](platform::Event& e) { onMouseWheel(static_cast<platform::MouseEvent&>(e)); }, 2);
  on(platform::events::kRightMouseDown, [](platform::Event&) { onRightMouseDown(); }, 2);
  on(platform::events::kRightMouseUp, [](platform::Event&) { onRightMouseUp(); }, 2);
  on(platform::events::kMiddleMouseDown, [](platform::Event&) { onMiddleMouseDown(); }, 2);
  on(platform::events::kMiddleMouseUp, [](platform::Event&) { onMiddleMouseUp(); }, 2);
  // Touch events are handled wherever the platform has them; on a machine without a touch
  // screen none arrive.
  multiTouchEnabled = true;
  multiTouchPoints = core::makeMap();
  on(platform::events::kTouchBegin, [](platform::Event& e) { onTouchBegin(static_cast<platform::TouchEvent&>(e)); }, 0);
  on(platform::events::kTouchMove, [](platform::Event& e) { onTouchMove(static_cast<platform::TouchEvent&>(e)); }, 0);
  on(platform::events::kTouchEnd, [](platform::Event& e) { onTouchEnd(static_cast<platform::TouchEvent&>(e)); }, 0);

  // The detector needs a root object to watch. Its clock callback looks up InputTargets::current
  // each time it runs, since the targets may change or vanish during the detector's life.
  if (InputTargets::current != nullptr && InputTargets::current->swipeRoot() != nullptr) {
    swipeDetector = std::make_shared<SwipeDetector>(
        *InputTargets::current->swipeRoot(),
        [] { return InputTargets::current != nullptr ? InputTargets::current->clockMillis() : int64_t(0); },
        [](double dx, double dy) { onSwipe(dx, dy); });
  }
}

void Input::removeHandlers() {
  if (auto stage = registeredOn_.lock()) {
    // The weak pointer holds a plain core::Object; the downcast is valid because registeredOn_ is
    // only ever set from a Stage.
    auto* dispatcher = static_cast<platform::EventDispatcher*>(stage.get());
    for (const auto& r : registrations_) dispatcher->removeEventListener(r.type, r.id);
  }
  registrations_.clear();
  registeredOn_.reset();
  swipeDetector.reset();
}

// Replaces any earlier list of the control. Order matters: with {37, 65} a simulated press sends
// 37, the first key. A negative code stands for any key.
void Input::define(std::string_view control, std::vector<int32_t> keys) {
  core::List list;
  list.reserve(keys.size());
  for (int32_t code : keys) list.emplace_back(code);
  _control.set(control, core::Value::list(std::move(list)));
}

void Input::loadInputConfig() {
  for (const auto& entry : Config::keys) {
    // Each configured name gives one code in the same order, so the first name stays the key that
    // simulation sends. An entry that is not a list leaves its control with an empty one.
    core::List codes;
    if (const core::List* names = entry.value.getIfList()) {
      for (const core::Value& name : *names) codes.emplace_back(Key::keyFromName(name.isString() ? name.asString() : ""));
    }
    _control.set(entry.key, core::Value::list(std::move(codes)));
  }
}

// Drops the control's joystick bindings in both directions, control to buttons and input id to
// control. Its keyboard list in _control stays.
void Input::unMapControl(std::string_view control) {
  std::erase_if(_controlButtonMap, [&](const auto& entry) { return entry.first == control; });
  // Walks the keys rather than the map itself, because entries are removed inside the loop.
  for (const std::string& id : _joyControlMap.keys()) {
    const core::Value* mapped = _joyControlMap.find(id);
    if (mapped != nullptr && mapped->isString() && mapped->asString() == control) _joyControlMap.remove(id);
  }
}

namespace {

// The common walk of check, pressed and released: the control's keys from the last to the first,
// then its joystick inputs.
template <class KeyTest>
bool controlTest(std::string_view control, bool anyKey, KeyTest keyTest, const std::vector<std::string>& joy) {
  const core::List* keys = keysOf(control);
  // A control without a key list is false even when joystick inputs are mapped to it; an empty
  // list is enough to reach the joystick part.
  if (keys == nullptr) return false;
  for (size_t i = keys->size(); i-- > 0;) {
    const int32_t code = codeAt(*keys, i);
    // A negative entry asks for any key and never reaches keyTest. With {-1, 32} and only key 65
    // held, check finds 32 up, then meets -1 and returns true because _keyNum is 1.
    if (code < 0 ? anyKey : keyTest(code)) return true;
  }
  if (joy.empty()) return false;
  for (const auto& entry : Input::_joyControlMap) {
    if (entry.value.isString() && entry.value.asString() == control && listHas(joy, entry.key)) return true;
  }
  return false;
}

}  // namespace

bool Input::check(std::string_view control) {
  return controlTest(control, _keyNum > 0, checkKey, _downJoy);
}

// Reads the edges recorded since the last update(), not the held state. A key that goes down and
// up again between two steps is both pressed and released here, while check is false.
bool Input::pressed(std::string_view control) {
  return controlTest(control, _pressNum != 0, pressedKey, _pressJoy);
}

bool Input::released(std::string_view control) {
  return controlTest(control, _releaseNum != 0, releasedKey, _releaseJoy);
}

bool Input::checkKey(int32_t code) {
  // Negative codes must be handled first, as the cast below would turn them into huge indexes.
  // _key grows only as far as the highest code pressed, so a larger code counts as up.
  if (code < 0) return _keyNum > 0;
  return static_cast<size_t>(code) < _key.size() && _key[static_cast<size_t>(code)];
}

bool Input::pressedKey(int32_t code) { return code < 0 ? _pressNum != 0 : holds(_press, _pressNum, code); }

bool Input::releasedKey(int32_t code) { return code < 0 ? _releaseNum != 0 : holds(_release, _releaseNum, code); }

void Input::onKeyDown(const platform::KeyboardEvent& event) {
  // Compared as unsigned, before any narrowing. 4294967295 would turn into -1 as an int32_t, and
  // that is what lastKey then holds; keyDown would clamp instead.
  if (event.keyCode > uint32_t(kMaxKeyCode)) {
    lastKey = static_cast<int32_t>(event.keyCode);  // wraps for codes beyond the int32 range
    return;
  }
  keyDown(event.keyCode, InputEvent::of(event));
}

void Input::onKeyUp(const platform::KeyboardEvent& event) {
  if (event.keyCode > uint32_t(kMaxKeyCode)) return;
  keyUp(event.keyCode, InputEvent::of(event));
}

// Takes the same path as a real key, so the key stays held until simulateKeyRelease or a real
// key-up. If the first code is negative, keyDown only sets lastKey, but the control's own
// listeners are still told.
void Input::simulateKeyPress(std::string_view control) {
  const std::optional<int32_t> code = firstKey(control);
  if (!code) return;
  keyDown(*code, simulatedEvent(platform::events::kKeyDown, *code));
  callKeyStateListeners(control, true, false);
}

void Input::simulateKeyRelease(std::string_view control) {
  const std::optional<int32_t> code = firstKey(control);
  if (!code) return;
  keyUp(*code, simulatedEvent(platform::events::kKeyUp, *code));
  callKeyStateListeners(control, false, true);
}

void Input::ignoreBackKey(platform::KeyboardEvent& event) {
  // Recorded for every key event passed in, before the back key is singled out.
  lastEvent = InputEvent::of(event);
  if (event.keyCode != uint32_t(kBackKey)) return;
  event.preventDefault();
  const bool down = event.type() == platform::events::kKeyDown;
  for (const std::string& control : _control.keys()) {
    // A control without a key list gives an empty optional, which never equals 27, so it is
    // skipped too.
    if (firstKey(control) != 27) continue;
    if (down) {
      simulateKeyPress(control);
    } else {
      simulateKeyRelease(control);
    }
  }
}

// Gives the first position when the value occurs more than once, and -1 when it is absent.
int32_t Input::indexOf(const std::vector<int32_t>& list, int32_t value) {
  const auto it = std::find(list.begin(), list.end(), value);
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void Input::update() {
  // The flags last from the update that reports a swipe to the next one, so one step in between
  // can read them.
  swipedLeft = swipedRight = swipedUp = swipedDown = false;
  if (swipeDirection >= 0) {
    switch (swipeDirection) {
      case 0: swipedLeft = true; break;
      case 1: swipedRight = true; break;
      case 2: swipedUp = true; break;
      default: swipedDown = true; break;
    }
    // A pending swipe during a scene change meets no list: a missing list is empty.
    if (InputTargets* to = InputTargets::current) core::invokeListeners(to->whenSwipedListeners);
    swipeDirection = -1;
  }
  // No accelerometer on this platform: accelX, accelY and accelZ stay 0.
  updatePointer();
  // Edges are cleared only after the swipe listeners have run, so those can still read this step's
  // presses. Held state such as _key, _downJoy and mouseDown is left alone.
  clearSlots(_press, _pressNum);
  clearSlots(_release, _releaseNum);
  _pressJoy.clear();
  _releaseJoy.clear();
  mousePressed = mouseReleased = false;
  rightMousePressed = rightMouseReleased = false;
  middleMousePressed = middleMouseReleased = false;
  mouseWheelDelta = 0;
}

void Input::resetStatics() {
  // Must go with clearing _enabled below: enable() will register again, and handlers left on the
  // stage would then run twice for each event.
  removeHandlers();
  keyString.clear();
  mouseX = mouseY = accelX = accelY = accelZ = 0;
  joySensitivity = kDefaultJoySensitivity;
  lastEvent = core::Value();
  lastKey = 0;
  mouseDown = mouseUp = mousePressed = mouseReleased = false;
  rightMouseDown = rightMouseUp = rightMousePressed = rightMouseReleased = false;
  middleMouseDown = middleMouseUp = middleMousePressed = middleMouseReleased = false;
  mouseWheel = false;
  mouseWheelDelta = 0;
  multiTouchEnabled = false;
  multiTouchPoints = nullptr;
  numTouches = 0;
  // No swipe is pending after a reset (a 0 here would report a left swipe at the next update).
  swipeDirection = -1;
  swipedLeft = swipedRight = swipedUp = swipedDown = false;
  _enabled = false;
  // The slot vectors and their counts have to be cleared together, since holds searches as many
  // slots as the count says and would run past the end of an emptied vector.
  _key.clear();
  _press.clear();
  _release.clear();
  _keyNum = _pressNum = _releaseNum = 0;
  // Controls are forgotten too, so after a reset check, pressed and released are false until
  // define or loadInputConfig fills the map again.
  _control.clear();
  resetJoystickState();
}

}  // namespace virelon
