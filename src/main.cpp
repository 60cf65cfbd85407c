// vosk: the game. It starts the engine on the application back end and returns its exit code:
// -1 (with an "Error" message) when start-up fails, else the main loop's.
//
// The back end is the headless one until the windowed back end is wired in: the game then runs
// its frame loop in real time without a window, until it is interrupted or terminated (a close).
#include <atomic>
#include <csignal>

#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"

namespace {

std::atomic<bool> closeRequested{false};

extern "C" void requestClose(int) { closeRequested = true; }

}  // namespace

int main() {
  std::signal(SIGINT, requestClose);
  std::signal(SIGTERM, requestClose);
#ifdef VOSK_TITLE
  virelon::app::ApplicationMain::build = {VOSK_TITLE, VOSK_PACKAGE_NAME, VOSK_VERSION};
#endif
  virelon::app::HeadlessHost host(virelon::app::programFolder());
  host.closeRequested = [] { return closeRequested.load(); };
  return virelon::app::ApplicationMain::run(host);
}
