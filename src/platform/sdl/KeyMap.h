#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

namespace platform::sdl {

// Key codes above this are outside the engine's key table (the engine ignores them).
inline constexpr uint32_t kFirstUnlistedKeyCode = 7001;
// The mobile back key keeps the code the engine checks for it.
inline constexpr uint32_t kBackKeyCode = 1073742094;

// The engine's key code for an SDL key: letters 65-90, digits 48-57, numeric keypad 96-111,
// F1-F15 112-126 and the key table's fixed codes (Enter 13, Shift 16, Left 37, ...). Every other
// key gets 7001 plus its scancode: above the table, distinct per physical key and the same in
// every run.
uint32_t keyCodeFor(SDL_Keycode sym, SDL_Scancode scancode);

// 1 for the left and 2 for the right one of a pair (Shift, Control, Alt, Command), 3 for the
// numeric keypad, 0 otherwise.
uint32_t keyLocationFor(SDL_Keycode sym);

// The character a key types, for the event's charCode: printable ASCII (letters upper case with
// Shift or Caps Lock), Backspace 8, Tab 9, Enter 13, Escape 27, Delete 127; 0 for other keys.
uint32_t charCodeFor(SDL_Keycode sym, uint16_t modifiers);

}  // namespace platform::sdl
