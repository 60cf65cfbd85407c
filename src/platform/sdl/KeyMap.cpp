/*
 * Translates one SDL key event into the three numbers the input layer passes on: a key code, a
 * location and a character code. SdlApplication::onKey calls the three functions side by side for
 * each press and release. They share no state, and only the character code looks at the modifiers,
 * so a release matches its press by key code even if Shift changed in between.
 */
#include "platform/sdl/KeyMap.h"

namespace platform::sdl {

uint32_t keyCodeFor(SDL_Keycode sym, SDL_Scancode scancode) {
  // SDL letter symbols are lower case whatever Shift does, so they are shifted onto the upper-case
  // codes: SDLK_c is 99, and 99 - 97 + 65 gives 67.
  if (sym >= SDLK_a && sym <= SDLK_z) return uint32_t(sym - SDLK_a) + 65;
  if (sym >= SDLK_0 && sym <= SDLK_9) return uint32_t(sym - SDLK_0) + 48;
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return uint32_t(sym - SDLK_F1) + 112;
  // SDL's values for F13 onwards do not follow F12 directly, so this run needs its own base; the
  // results still continue from F12's 123.
  if (sym >= SDLK_F13 && sym <= SDLK_F15) return uint32_t(sym - SDLK_F13) + 124;
  // SDL places keypad 0 after keypad 9, so 0 cannot join this range and is handled in the switch.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return uint32_t(sym - SDLK_KP_1) + 97;
  switch (sym) {
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_ENTER:
      return 108;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_RETURN2:
      return 13;
    case SDLK_LGUI:
    case SDLK_RGUI:
      return 15;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    case SDLK_PAUSE:
      return 19;
    case SDLK_CAPSLOCK:
      return 20;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_NUMLOCKCLEAR:
      return 144;
    case SDLK_SEMICOLON:
      return 186;
    case SDLK_EQUALS:
      return 187;
    case SDLK_COMMA:
      return 188;
    case SDLK_MINUS:
      return 189;
    case SDLK_PERIOD:
      return 190;
    case SDLK_SLASH:
      return 191;
    case SDLK_BACKQUOTE:
      return 192;
    case SDLK_LEFTBRACKET:
      return 219;
    case SDLK_BACKSLASH:
      return 220;
    case SDLK_RIGHTBRACKET:
      return 221;
    case SDLK_QUOTE:
      return 222;
    case SDLK_AC_BACK:
      return kBackKeyCode;
    default:
      break;
  }
  // A negative scancode counts as 0; added as it is, -1 would give 7000, below the first unlisted
  // code.
  int sc = scancode < 0 ? 0 : int(scancode);
  return kFirstUnlistedKeyCode + uint32_t(sc);
}

uint32_t keyLocationFor(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_LCTRL:
    case SDLK_LALT:
    case SDLK_LGUI:
      return 1;
    case SDLK_RSHIFT:
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_RGUI:
      return 2;
    default:
      break;
  }
  // SDL numbers the keypad from divide to period without gaps, Enter included; the decimal key and
  // Num Lock lie outside that run.
  if ((sym >= SDLK_KP_DIVIDE && sym <= SDLK_KP_PERIOD) || sym == SDLK_KP_DECIMAL || sym == SDLK_NUMLOCKCLEAR) return 3;
  return 0;
}

uint32_t charCodeFor(SDL_Keycode sym, uint16_t modifiers) {
  if (sym >= SDLK_a && sym <= SDLK_z) {
    // Shift and Caps Lock cancel out: either alone turns 97 into 65, both together leave 97.
    bool upper = ((modifiers & KMOD_SHIFT) != 0) != ((modifiers & KMOD_CAPS) != 0);
    return uint32_t(sym) - (upper ? 32u : 0u);
  }
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return uint32_t('1' + (sym - SDLK_KP_1));
  switch (sym) {
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_PLUS:
      return '+';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_PERIOD:
      return '.';
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_ENTER:
      return 13;
    default:
      break;
  }
  if (sym == SDLK_BACKSPACE || sym == SDLK_TAB || sym == SDLK_RETURN || sym == SDLK_ESCAPE || sym == SDLK_DELETE)
    return uint32_t(sym);
  // Keys without a character of their own, such as arrows, have symbols far above 126 and fall
  // through to 0.
  if (sym >= 32 && sym < 127) return uint32_t(sym);
  return 0;
}

}  // namespace platform::sdl
