// The OpenAL back end on OpenAL Soft's null output: completions wait for the frame loop, long
// loops are kept fed, and the device can go away while sounds still play.
#include <gtest/gtest.h>

#include "audio/AudioFixture.h"
#include "core/Trace.h"

using platform::SoundHandle;
using testaudio::Backend;

namespace {

class OpenALBackend : public testaudio::AudioTest {
 protected:
  void SetUp() override { open(Backend::OpenAL); }
  static void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_F(OpenALBackend, ACompletionWaitsForTheFrameLoopAndAStopBeforeThenDropsIt) {
  auto sound = tone(80);
  auto delivered = device_->play(sound, {});
  auto dropped = device_->play(sound, {});
  int deliveredCalls = 0;
  bool droppedCalled = false;
  delivered->setCompleteHandler([&] { ++deliveredCalls; });
  dropped->setCompleteHandler([&] { droppedCalled = true; });

  sleepMs(400);  // both have ended; nothing was handed out without an update
  EXPECT_EQ(deliveredCalls, 0);
  EXPECT_FALSE(delivered->playing());
  EXPECT_EQ(device_->playingCount(), 0);
  dropped->stop();
  EXPECT_EQ(device_->update(0), 1);
  EXPECT_EQ(deliveredCalls, 1);
  EXPECT_FALSE(droppedCalled);
  EXPECT_EQ(dropped->position(), 0);
}

TEST_F(OpenALBackend, AShortEffectLoopsForeverWithoutGaps) {
  // 40 ms a pass: the worker must keep several passes queued to keep up.
  auto handle = device_->play(tone(40), from(0, platform::kLoopForever));
  for (int i = 0; i < 12; ++i) {
    pass(50);
    EXPECT_TRUE(handle->playing());
    EXPECT_GE(handle->position(), 0);
    EXPECT_LE(handle->position(), 40);
  }
}

TEST_F(OpenALBackend, StereoAndPannedSoundsPlay) {
  for (const bool streamed : {false, true}) {
    platform::PlayRequest request;
    request.transform = {0.7, 1.0};
    auto handle = device_->play(tone(100, streamed, 2), request);
    ASSERT_TRUE(handle);
    handle->setTransform({0.3, -0.5});
    EXPECT_EQ(handle->transform().pan, -0.5);
    bool ended = false;
    handle->setCompleteHandler([&] { ended = true; });
    EXPECT_TRUE(passUntil([&] { return ended; }));
  }
}

TEST_F(OpenALBackend, TheDeviceMayGoAwayWhileSoundsPlay) {
  auto effect = tone(2000);
  auto music = tone(2000, true);
  auto a = device_->play(effect, {});
  auto b = device_->play(music, {});
  bool called = false;
  a->setCompleteHandler([&] { called = true; });
  pass(60);
  device_.reset();  // joins the worker, stops both
  for (const auto& handle : {a, b}) {
    EXPECT_FALSE(handle->playing());
    EXPECT_EQ(handle->position(), 0);
    handle->setPosition(10);
    handle->setTransform({0.5, 0});
    handle->stop();
  }
  EXPECT_FALSE(called);

  // The sounds still hold the output device: a second device cannot open until they are gone.
  {
    core::TraceCapture trace;
    EXPECT_EQ(platform::OpenALAudio::open(), nullptr);
    EXPECT_EQ(trace.lines().size(), 1u);
  }
  effect->close();
  effect.reset();
  music.reset();
  a.reset();
  b.reset();
  device_ = platform::OpenALAudio::open();
  EXPECT_TRUE(device_);
}

TEST_F(OpenALBackend, UndecodableDataGivesASoundWithoutData) {
  core::TraceCapture trace;
  const std::vector<uint8_t> noise(500, 0x33);
  auto sound = device_->loadSound("noise", noise);
  auto missing = device_->openStream("/nonexistent/music.ogg");
  EXPECT_FALSE(sound->hasData());
  EXPECT_FALSE(missing->hasData());
  EXPECT_EQ(device_->play(sound, {}), nullptr);
  EXPECT_EQ(device_->play(missing, {}), nullptr);
  EXPECT_EQ(trace.lines().size(), 2u);

  platform::NullAudio other;
  EXPECT_EQ(device_->play(other.makeSound("elsewhere", 100), {}), nullptr);
}

}  // namespace
