#pragma once
// While the sound device is looked for, the lines the sound libraries write to standard error
// by themselves (OpenAL Soft's "AL lib: (EE) ..." and ALSA's "ALSA lib ..." when there is no
// sound card) are kept off it: the program says in one line of its own what came of it. Asked
// for a trace of them (ALSOFT_LOGLEVEL set), nothing is hidden.
namespace platform {

class QuietAudioLogs {
 public:
  QuietAudioLogs();
  ~QuietAudioLogs();
  QuietAudioLogs(const QuietAudioLogs&) = delete;
  QuietAudioLogs& operator=(const QuietAudioLogs&) = delete;

 private:
  bool setLogLevel_ = false;  // ALSOFT_LOGLEVEL set here, so unset again after
  void* alsaHandler_ = nullptr;  // ALSA's snd_lib_error_set_handler, when ALSA is there
};

}  // namespace platform
