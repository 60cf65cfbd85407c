// vosk: the game. It starts the engine in its window and returns its exit code: -1 (with an
// "Error" message) when start-up fails, else the main loop's (0 when the window is closed).
// It takes no arguments: --help prints what it reads instead, anything else is a wrong call
// (the same text on standard error, exit code 2).
#include <cstdio>
#include <string_view>

#include "core/Pool.h"
#include "platform/audio/Audio.h"
#include "scripts/Scripts.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/SdlHost.h"
#include "virelon/models/Media.h"

namespace {

#ifndef VOSK_PACKAGE_NAME
#define VOSK_PACKAGE_NAME "the package name"
#endif

constexpr const char* kUsage =
    "usage: vosk\n"
    "Starts the game in a window. It takes no arguments: the game is the one in the program's own\n"
    "folder, whatever the current folder: config/ (the configuration), assets/ (data files, images\n"
    "and sounds) and manifest/ (the list of assets), as the content packer lays them out.\n"
    "Environment:\n"
    "  SDL_VIDEODRIVER  the display driver; offscreen runs without a window\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "                   the X11 or Wayland display the window opens on\n"
    "  XDG_DATA_HOME    the folder that holds the save folder " VOSK_PACKAGE_NAME "/ (when unset or\n"
    "                   not absolute: $HOME/.local/share)\n"
    "  HOME             the home folder, for the above\n"
    "  ALSOFT_DRIVERS   the sound library's output (null: silent); with no sound card the game runs\n"
    "                   on silently\n"
    "  ALSOFT_LOGLEVEL  set: the sound libraries' own lines (OpenAL Soft's, ALSA's) are shown on\n"
    "                   standard error; unset, they are kept off it\n"
    "  WAYLAND_DEBUG    set: the Wayland library's own lines are shown; unset, kept off\n"
    "Exit code: 0 when the window is closed, -1 (255) when start-up fails, 2 for a wrong call.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    const bool help = argc == 2 && (arg == "--help" || arg == "-h");
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }
  // Every thread's blocks from the main heap, before the driver or the sound device starts one.
  core::heap::shareOneArena();
#ifdef VOSK_TITLE
  virelon::app::ApplicationMain::build = {VOSK_TITLE, VOSK_PACKAGE_NAME, VOSK_VERSION};
#endif
  // Every script class of the game, by its dotted name, before anything can ask for one.
  scripts::registerAll();
  // The sound card, or the silent device when none opens (one trace line says so).
  virelon::models::Media::audio = platform::openAudioDevice();
  virelon::app::SdlHost host(virelon::app::programFolder());
  const int code = virelon::app::ApplicationMain::run(host);
  virelon::models::Media::audio.reset();
  return code;
}
