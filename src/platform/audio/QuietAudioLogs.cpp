#include "platform/audio/QuietAudioLogs.h"

#include <dlfcn.h>

#include <cstdlib>

namespace platform {
namespace {

// ALSA's error handler type and setter (alsa/error.h), looked up at run time: the program does
// not link ALSA, OpenAL Soft loads it when it probes its ALSA back end.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}

SetAlsaErrorHandler alsaSetter() {
  // The library OpenAL Soft loads by this name is the same one, so its handler is the same.
  static void* const alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NODELETE);
  return alsa != nullptr ? reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler")) : nullptr;
}

}  // namespace

QuietAudioLogs::QuietAudioLogs() {
  if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return;  // a trace asked for: all of it shows
  // OpenAL Soft reads its log level once, as the first device opens.
  setLogLevel_ = ::setenv("ALSOFT_LOGLEVEL", "0", 0) == 0;
  if (SetAlsaErrorHandler set = alsaSetter()) {
    set(ignoreAlsa);
    alsaHandler_ = reinterpret_cast<void*>(set);
  }
}

QuietAudioLogs::~QuietAudioLogs() {
  // ALSA's own handler again (null restores it), for what a device in use later has to say;
  // and no setting of ours left for the programs this one starts.
  if (alsaHandler_ != nullptr) reinterpret_cast<SetAlsaErrorHandler>(alsaHandler_)(nullptr);
  if (setLogLevel_) ::unsetenv("ALSOFT_LOGLEVEL");
}

}  // namespace platform
