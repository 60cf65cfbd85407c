#pragma once
// Devices and sounds for the audio tests. OpenAL plays on OpenAL Soft's null output driver,
// whose playback runs in real time; the null back end plays on the game time the test passes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "audio/OggWriter.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/OpenALAudio.h"

namespace testaudio {

// Must run before the process's first OpenAL call (the library reads it once).
inline std::unique_ptr<platform::OpenALAudio> openNullOutput() {
  ::setenv("ALSOFT_DRIVERS", "null", 1);
  return platform::OpenALAudio::open();
}

enum class Backend { Null, OpenAL };

class AudioTest : public ::testing::Test {
 protected:
  void open(Backend backend) {
    backend_ = backend;
    if (backend == Backend::OpenAL) {
      device_ = openNullOutput();
      ASSERT_TRUE(device_) << "OpenAL Soft's null output driver did not open";
    } else {
      device_ = std::make_unique<platform::NullAudio>();
    }
    start_ = std::chrono::steady_clock::now();
  }
  void TearDown() override {
    device_.reset();
    for (const auto& file : files_) std::filesystem::remove(file);
  }

  bool realTime() const { return backend_ == Backend::OpenAL; }
  // How far a real-time position or end may lie from the exact one: the null driver mixes in
  // blocks of about 46 ms and the stream worker looks every 10 ms.
  double slack() const { return realTime() ? 150 : 0; }
  // Milliseconds of playing time so far: game time (null) or real time (OpenAL).
  double now() const {
    if (!realTime()) return static_cast<platform::NullAudio&>(*device_).nowMs();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }
  // Lets `ms` of playing time pass, then runs the frame loop's update.
  int pass(double ms) {
    if (realTime()) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
    return device_->update(ms);
  }
  // Passes time in small steps until `done` holds or `budgetMs` ran out.
  bool passUntil(const std::function<bool()>& done, double budgetMs = 3000) {
    for (double spent = 0; spent < budgetMs; spent += 5) {
      if (done()) return true;
      pass(5);
    }
    return done();
  }

  // A tone of `ms` at 44.1 kHz, decoded whole or streamed from a file.
  std::shared_ptr<platform::Sound> tone(double ms, bool streamed = false, int channels = 1) {
    const int64_t frames = int64_t(ms * 44.1);
    if (!streamed) return device_->loadSound("tone", makeOgg(frames, channels));
    const auto file = std::filesystem::temp_directory_path() /
                      ("audio-test-" + std::to_string(::getpid()) + "-" + std::to_string(files_.size()) + ".ogg");
    writeOgg(file, frames, channels);
    files_.push_back(file);
    return device_->openStream(file.string());
  }

  static platform::PlayRequest from(double startMs, int32_t repeats = 0) {
    platform::PlayRequest r;
    r.startMs = startMs;
    r.repeats = repeats;
    return r;
  }

  Backend backend_ = Backend::Null;
  std::unique_ptr<platform::AudioDevice> device_;
  std::chrono::steady_clock::time_point start_;
  std::vector<std::filesystem::path> files_;
};

}  // namespace testaudio
