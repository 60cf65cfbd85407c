// vosk: the game. It starts the engine in its window and returns its exit code: -1 (with an
// "Error" message) when start-up fails, else the main loop's (0 when the window is closed).
#include "core/Pool.h"
#include "platform/audio/Audio.h"
#include "scripts/Scripts.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/SdlHost.h"
#include "virelon/models/Media.h"

int main() {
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
