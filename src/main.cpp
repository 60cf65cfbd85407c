// vosk: the game. It starts the engine in its window and returns its exit code: -1 (with an
// "Error" message) when start-up fails, else the main loop's (0 when the window is closed).
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/SdlHost.h"

int main() {
#ifdef VOSK_TITLE
  virelon::app::ApplicationMain::build = {VOSK_TITLE, VOSK_PACKAGE_NAME, VOSK_VERSION};
#endif
  virelon::app::SdlHost host(virelon::app::programFolder());
  return virelon::app::ApplicationMain::run(host);
}
