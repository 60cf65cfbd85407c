// What the engine's sound channels rely on, held against both back ends and both kinds of
// sound: the same calls give the same playback, within the real-time slack for OpenAL.
#include <gtest/gtest.h>

#include "audio/AudioFixture.h"

using platform::SoundHandle;
using testaudio::Backend;

namespace {

// Each test runs once per parameter pair: the first element picks the device that SetUp opens
// afresh, the second whether tone() streams from a temporary file or decodes the whole sound in
// memory.
class AudioContract : public testaudio::AudioTest,
                      public ::testing::WithParamInterface<std::tuple<Backend, bool>> {
 protected:
  void SetUp() override { open(std::get<0>(GetParam())); }
  bool streamed() const { return std::get<1>(GetParam()); }
};

TEST_P(AudioContract, PlaysOnceAndCompletesOnceOnTheMainThread) {
  auto sound = tone(300, streamed());
  ASSERT_TRUE(sound->hasData());
  // tone() cuts ms * 44.1 down to whole frames, so a length can fall short by up to one frame,
  // about 0.023 ms; the 0.05 covers that.
  EXPECT_NEAR(sound->lengthMs(), 300, 0.05);
  auto handle = device_->play(sound, {});
  ASSERT_TRUE(handle);
  const double started = now();
  int calls = 0;
  double endedAt = -1;
  const auto mainThread = std::this_thread::get_id();
  handle->setCompleteHandler([&] {
    ++calls;
    endedAt = now() - started;
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
  });

  pass(120);
  EXPECT_TRUE(handle->playing());
  // slack() is 0 for the null back end, so there this and the checks like it demand the exact
  // value; OpenAL gets 150 ms.
  EXPECT_NEAR(handle->position(), 120, slack());
  // On the virtual clock the 5 ms steps land exactly on the end, 120 + 36 * 5 = 300, which lets
  // the handler read 300 with no slack. A first pass of 118 would overshoot to 303.
  ASSERT_TRUE(passUntil([&] { return calls > 0; }));
  EXPECT_NEAR(endedAt, 300, slack());
  EXPECT_FALSE(handle->playing());
  EXPECT_NEAR(handle->position(), 300, 0.05);
  EXPECT_EQ(device_->playingCount(), 0);
  pass(100);
  EXPECT_EQ(calls, 1);
}

TEST_P(AudioContract, RepeatsPlayFromTheBeginningAfterALateStart) {
  // 300 ms of the first pass, then a whole 600 ms pass: for music this takes more chunks than
  // the stream has buffers, so buffers are reused across the loop.
  auto handle = device_->play(tone(600, streamed()), from(300, 1));
  ASSERT_TRUE(handle);
  const double started = now();
  double endedAt = -1;
  handle->setCompleteHandler([&] { endedAt = now() - started; });
  EXPECT_NEAR(handle->position(), 300, slack());
  pass(400);  // 100 ms into the second pass
  EXPECT_NEAR(handle->position(), 100, slack());
  ASSERT_TRUE(passUntil([&] { return endedAt >= 0; }));
  // 300 ms left of the first pass plus the 600 ms repeat; a repeat that started from 300 again
  // would end at 600.
  EXPECT_NEAR(endedAt, 900, slack());
}

TEST_P(AudioContract, SeekingMovesPlaybackAndTheEndWithIt) {
  auto handle = device_->play(tone(800, streamed()), {});
  pass(50);
  handle->setPosition(600);
  const double seekedAt = now();
  EXPECT_NEAR(handle->position(), 600, slack() / 3);  // reported at once, before any mixing
  double endedAt = -1;
  handle->setCompleteHandler([&] { endedAt = now() - seekedAt; });
  pass(100);
  EXPECT_NEAR(handle->position(), 700, slack());
  ASSERT_TRUE(passUntil([&] { return endedAt >= 0; }));
  // What is left after the seek, 800 - 600; without it the sound would need about 750 ms more.
  EXPECT_NEAR(endedAt, 200, slack());
}

TEST_P(AudioContract, StoppingEndsAtOnceWithoutCompletion) {
  auto sound = tone(150, streamed());
  auto handle = device_->play(sound, {});
  bool called = false;
  handle->setCompleteHandler([&] { called = true; });
  pass(50);
  handle->stop();
  EXPECT_FALSE(handle->playing());
  EXPECT_EQ(handle->position(), 0);
  EXPECT_EQ(device_->playingCount(), 0);
  // A stopped handle ignores seeks and further stops, so its position stays 0 and is not moved to
  // 20.
  handle->setPosition(20);
  handle->stop();
  EXPECT_EQ(handle->position(), 0);
  pass(300);
  EXPECT_FALSE(called);
}

TEST_P(AudioContract, AtMost32PlayAtOnce) {
  auto sound = tone(2000, streamed());
  std::vector<std::shared_ptr<SoundHandle>> handles;
  for (int i = 0; i < platform::kMaxVoices; ++i) {
    // The vector must keep each handle: a released one stops its playback and would free the voice
    // being counted.
    handles.push_back(device_->play(sound, {}));
    ASSERT_TRUE(handles.back()) << i;
  }
  EXPECT_EQ(device_->playingCount(), platform::kMaxVoices);
  EXPECT_EQ(device_->play(sound, {}), nullptr);
  handles[17]->stop();
  handles.push_back(device_->play(sound, {}));
  EXPECT_TRUE(handles.back());
  EXPECT_EQ(device_->play(sound, {}), nullptr);
  handles[3].reset();  // releasing a handle frees its voice too
  EXPECT_TRUE(device_->play(sound, {}));
}

TEST_P(AudioContract, ReleasingAHandleStopsItsPlaybackWithoutCompletion) {
  bool called = false;
  {
    auto handle = device_->play(tone(100, streamed()), {});
    handle->setCompleteHandler([&] { called = true; });
    EXPECT_EQ(device_->playingCount(), 1);
  }
  EXPECT_EQ(device_->playingCount(), 0);
  pass(300);
  EXPECT_FALSE(called);
}

TEST_P(AudioContract, ClosingStopsPlaybacksWithoutCompletionAndLeavesNoData) {
  auto sound = tone(200, streamed());
  auto handle = device_->play(sound, {});
  bool called = false;
  handle->setCompleteHandler([&] { called = true; });
  pass(20);
  sound->close();
  EXPECT_FALSE(handle->playing());
  EXPECT_FALSE(sound->hasData());
  EXPECT_EQ(sound->lengthMs(), 0);
  EXPECT_EQ(device_->play(sound, {}), nullptr);
  pass(400);
  EXPECT_FALSE(called);
}

TEST_P(AudioContract, ACompletionHandlerMayStartTheNextPass) {
  // How a channel loops by hand: the handler plays the sound again.
  auto sound = tone(100, streamed());
  std::shared_ptr<SoundHandle> current = device_->play(sound, {});
  int ends = 0;
  std::function<void()> again = [&] {
    // Three ends mean two restarts; returning here on the third leaves nothing playing, which the
    // final count checks.
    if (++ends == 3) return;
    // Replaces the handle whose handler is running, so the test's reference to the old playback
    // goes while its callback is still on the stack.
    current = device_->play(sound, {});
    ASSERT_TRUE(current);
    current->setCompleteHandler(again);
  };
  current->setCompleteHandler(again);
  ASSERT_TRUE(passUntil([&] { return ends == 3; }));
  EXPECT_EQ(device_->playingCount(), 0);
}

// Test names must be unique and free of punctuation, so the pair becomes one word such as
// NullStream or OpenALDecoded.
std::string backendName(const ::testing::TestParamInfo<std::tuple<Backend, bool>>& info) {
  return std::string(std::get<0>(info.param) == Backend::Null ? "Null" : "OpenAL") +
         (std::get<1>(info.param) ? "Stream" : "Decoded");
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioContract,
                         ::testing::Combine(::testing::Values(Backend::Null, Backend::OpenAL), ::testing::Bool()),
                         backendName);

}  // namespace
