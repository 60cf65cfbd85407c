/*
 * Checks the three lookups that turn SDL keys into key codes, key locations and character codes.
 * They are called directly with SDL constants, so no window or event queue is needed. Keys in the
 * table get their code from the keycode; other keys get one derived from the scancode, starting at
 * kFirstUnlistedKeyCode, so that the two ranges stay apart.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/sdl/KeyMap.h"

namespace platform::sdl {
namespace {

struct Row {
  SDL_Keycode sym;
  uint32_t code;
};

// Every key of the engine's key table that a keyboard has, with the code it must arrive with.
const Row kTable[] = {
    {SDLK_a, 65},          {SDLK_m, 77},
    {SDLK_z, 90},          {SDLK_0, 48},
    {SDLK_5, 53},          {SDLK_9, 57},
    {SDLK_KP_0, 96},       {SDLK_KP_1, 97},
    {SDLK_KP_9, 105},      {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},   {SDLK_KP_ENTER, 108},
    {SDLK_KP_MINUS, 109},  {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111}, {SDLK_F1, 112},
    {SDLK_F11, 122},       {SDLK_F12, 123},
    {SDLK_F13, 124},       {SDLK_F15, 126},
    {SDLK_BACKSPACE, 8},   {SDLK_TAB, 9},
    {SDLK_RETURN, 13},     {SDLK_LGUI, 15},
    {SDLK_RGUI, 15},       {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},      {SDLK_LALT, 18},
    {SDLK_RALT, 18},       {SDLK_PAUSE, 19},
    {SDLK_CAPSLOCK, 20},   {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},      {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},   {SDLK_END, 35},
    {SDLK_HOME, 36},       {SDLK_LEFT, 37},
    {SDLK_UP, 38},         {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},       {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},     {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},     {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},    {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

TEST(KeyMap, TableKeysGetTheEngineCodes) {
  // The scancode is unknown here, so a right answer can come from the keycode alone.
  for (const Row& r : kTable) EXPECT_EQ(keyCodeFor(r.sym, SDL_SCANCODE_UNKNOWN), r.code) << SDL_GetKeyName(r.sym);
  // The code follows the key's meaning in the layout, not its place: a key typing "a" is A.
  EXPECT_EQ(keyCodeFor(SDLK_a, SDL_SCANCODE_Q), 65u);
}

TEST(KeyMap, OtherKeysGetDistinctCodesAboveTheTable) {
  const SDL_Scancode others[] = {SDL_SCANCODE_F16,        SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_MENU,
                                 SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_VOLUMEUP,    SDL_SCANCODE_KP_EQUALS,
                                 SDL_SCANCODE_APPLICATION};
  std::set<uint32_t> seen;
  for (SDL_Scancode sc : others) {
    // SDL_SCANCODE_TO_KEYCODE builds the keycode SDL uses for keys that type no character, which
    // keeps the pair consistent, as in a real event.
    uint32_t code = keyCodeFor(SDL_SCANCODE_TO_KEYCODE(sc), sc);
    EXPECT_GE(code, kFirstUnlistedKeyCode) << SDL_GetScancodeName(sc);
    // insert() reports false in `second` when the code is already in the set, which is how a
    // collision between two keys shows.
    EXPECT_TRUE(seen.insert(code).second) << "two keys share " << code;
    EXPECT_EQ(code, keyCodeFor(SDL_SCANCODE_TO_KEYCODE(sc), sc)) << "stable";
  }
  // A layout's own letter (e.g. a German sharp s) is not a table key either.
  EXPECT_EQ(keyCodeFor(0xDF, SDL_SCANCODE_MINUS), kFirstUnlistedKeyCode + SDL_SCANCODE_MINUS);
  EXPECT_EQ(keyCodeFor(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), kBackKeyCode);
}

// Locations are 0 for a plain key, 1 for left, 2 for right and 3 for the keypad. The keypad's
// Enter must differ from Return here.
TEST(KeyMap, LocationsAndCharacters) {
  EXPECT_EQ(keyLocationFor(SDLK_LSHIFT), 1u);
  EXPECT_EQ(keyLocationFor(SDLK_RCTRL), 2u);
  EXPECT_EQ(keyLocationFor(SDLK_KP_ENTER), 3u);
  EXPECT_EQ(keyLocationFor(SDLK_KP_7), 3u);
  EXPECT_EQ(keyLocationFor(SDLK_RETURN), 0u);

  EXPECT_EQ(charCodeFor(SDLK_a, KMOD_NONE), uint32_t('a'));
  EXPECT_EQ(charCodeFor(SDLK_a, KMOD_LSHIFT), uint32_t('A'));
  EXPECT_EQ(charCodeFor(SDLK_a, KMOD_CAPS), uint32_t('A'));
  // Caps Lock and Shift cancel each other out for letters, so both together give the small letter
  // again.
  EXPECT_EQ(charCodeFor(SDLK_a, KMOD_CAPS | KMOD_RSHIFT), uint32_t('a'));
  EXPECT_EQ(charCodeFor(SDLK_KP_5, KMOD_NONE), uint32_t('5'));
  EXPECT_EQ(charCodeFor(SDLK_RETURN, KMOD_NONE), 13u);
  // SDL's keycodes for F1 and the arrows are large numbers with a marker bit set. They must give 0
  // and not pass through as characters.
  EXPECT_EQ(charCodeFor(SDLK_F1, KMOD_NONE), 0u);
  EXPECT_EQ(charCodeFor(SDLK_LEFT, KMOD_NONE), 0u);
}

}  // namespace
}  // namespace platform::sdl
