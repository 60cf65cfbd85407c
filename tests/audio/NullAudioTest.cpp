// The null back end: playback on the virtual clock, exact end times, and the call record that
// headless runs are checked against.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/OggWriter.h"
#include "core/Trace.h"
#include "platform/audio/NullAudio.h"

using platform::NullAudio;
using platform::PlayRequest;
using platform::SoundHandle;

namespace {

// Unlike the fixture's helper of the same name, this one also sets the channel, which the record
// prints as "ch 3".
PlayRequest from(double startMs, int32_t repeats = 0, int32_t channel = -1) {
  PlayRequest r;
  r.startMs = startMs;
  r.repeats = repeats;
  r.channel = channel;
  return r;
}

}  // namespace

TEST(NullAudio, RecordsEachCallAndEndsOnTheVirtualClock) {
  NullAudio audio;
  auto sound = audio.makeSound("sound-12", 250);
  auto handle = audio.play(sound, from(0, 0, 3));
  ASSERT_TRUE(handle);
  int completions = 0;
  handle->setCompleteHandler([&] { ++completions; });

  EXPECT_EQ(audio.update(100), 0);
  EXPECT_EQ(handle->position(), 100);
  handle->setTransform({0.5, -0.25});
  audio.setMasterVolume(0.8);
  // The end lies inside this step: it is recorded at 250, not at the step's 300.
  EXPECT_EQ(audio.update(200), 1);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(handle->playing());
  // A completed playback keeps its end position, whereas stop() resets it to 0.
  EXPECT_EQ(handle->position(), 250);
  EXPECT_EQ(audio.update(1000), 0);
  EXPECT_EQ(completions, 1);

  // The whole record is compared, so the absence of lines matters too: updates, position reads and
  // handler changes leave none. Each line opens with the virtual time of the event.
  const std::vector<std::string> expected = {
      "0 load sound-12 250ms",
      "0 play #1 sound-12 ch 3 from 0 x0 vol 1 pan 0",
      "100 transform #1 sound-12 vol 0.5 pan -0.25",
      "100 master 0.8",
      "250 complete #1 sound-12",
  };
  EXPECT_EQ(audio.callLines(), expected);
}

TEST(NullAudio, RepeatsStartOverAtTheBeginningAndEndAfterTheLastPass) {
  struct Case {
    double start;
    int32_t repeats;
    // All in milliseconds on a sound of 100: the clock time of the first look, the position
    // expected then, and the clock time of the end.
    double probeAt, positionThere, endsAt;
  };
  const Case cases[] = {
      {0, 0, 40, 40, 100},     // once
      {50, 0, 20, 70, 50},     // the first pass starts late
      {50, 2, 60, 10, 250},    // 50 + 100 + 100: later passes start from 0
      {100, 1, 30, 30, 100},   // starting at the very end goes straight to the next pass
      {999, 0, 0, 100, 0},     // a start past the end is the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + c.repeats);
    NullAudio audio;
    auto handle = audio.play(audio.makeSound("s", 100), from(c.start, c.repeats));
    ASSERT_TRUE(handle);
    double endedAt = -1;
    // The completion is recorded before its handler runs, so the last call is this end. Its own
    // time is read because the clock already stands at the end of the step: for {50, 2} that is
    // 10060, while the record says 250.
    handle->setCompleteHandler([&] { endedAt = audio.calls().back().timeMs; });
    audio.update(c.probeAt);
    EXPECT_EQ(handle->position(), c.positionThere);
    audio.update(10000);  // one long step: the end time still comes out exact
    EXPECT_EQ(endedAt, c.endsAt);
  }
}

TEST(NullAudio, LoopForeverSurvivesLongStepsAndStaysInsideThePass) {
  NullAudio audio;
  auto handle = audio.play(audio.makeSound("loop", 30), from(0, platform::kLoopForever));
  // The first three steps add up to 1000020, exactly 33334 passes of 30, so the position must wrap
  // to 0 and not read 30. The last step spans over 33 million passes.
  for (double step : {7.0, 1e6, 13.0, 1e9}) {
    audio.update(step);
    EXPECT_TRUE(handle->playing());
    EXPECT_GE(handle->position(), 0);
    EXPECT_LT(handle->position(), 30);
  }
}

TEST(NullAudio, StopEndsAtOnceWithoutCompletionAndFreesTheVoice) {
  NullAudio audio;
  auto sound = audio.makeSound("s", 100);
  std::vector<std::shared_ptr<SoundHandle>> handles;
  for (int i = 0; i < platform::kMaxVoices; ++i) handles.push_back(audio.play(sound, {}));
  EXPECT_EQ(audio.playingCount(), 32);
  EXPECT_EQ(audio.play(sound, from(0, 0, 7)), nullptr);  // every voice busy

  bool called = false;
  handles[5]->setCompleteHandler([&] { called = true; });
  audio.update(40);
  handles[5]->stop();
  EXPECT_EQ(handles[5]->position(), 0);
  EXPECT_FALSE(handles[5]->playing());
  handles[5]->setPosition(10);  // no effect on a stopped handle
  EXPECT_EQ(handles[5]->position(), 0);
  handles.push_back(audio.play(sound, {}));  // its voice is free again
  EXPECT_TRUE(handles.back());
  // The clock reaches 130: the 31 untouched playbacks ended at 100, while the one started at 40
  // stands at 90 and would end at 140.
  audio.update(90);
  EXPECT_FALSE(called);
  EXPECT_EQ(audio.playingCount(), 1);  // the others ended, the late one plays on

  // Index 0 is the load and 1 to 32 are the plays, so the refusal is 33 and the stop 34. Plays are
  // numbered from 1, which makes handles[5] #6.
  const auto& calls = audio.calls();
  EXPECT_EQ(calls[33].text(), "0 refused s ch 7");
  EXPECT_EQ(calls[34].text(), "40 stop #6 s at 40");
}

TEST(NullAudio, AHandlerStoppingAPlaybackThatEndedInTheSameUpdateSuppressesIt) {
  NullAudio audio;
  auto sound = audio.makeSound("s", 100);
  auto first = audio.play(sound, {});
  auto second = audio.play(sound, from(10));  // ends at 90, before the first
  std::vector<std::string> order;
  first->setCompleteHandler([&] { order.push_back("first"); });
  second->setCompleteHandler([&] {
    order.push_back("second");
    first->stop();
  });
  // Both ends fall inside this step and are delivered in order of end time, 90 before 100. The
  // handler for 90 stops the other playback before its turn, so just one completion is counted.
  EXPECT_EQ(audio.update(500), 1);
  EXPECT_EQ(order, std::vector<std::string>{"second"});
}

TEST(NullAudio, AThrowingHandlerLeavesTheOtherCompletionsForTheNextUpdate) {
  NullAudio audio;
  auto sound = audio.makeSound("s", 100);
  auto first = audio.play(sound, {});
  auto second = audio.play(sound, {});
  bool secondCalled = false;
  first->setCompleteHandler([] { throw std::runtime_error("script failed"); });
  second->setCompleteHandler([&] { secondCalled = true; });
  // Both end at 100 and the one started first is delivered first. Its exception leaves update()
  // with the second still pending; the next update(0) delivers that one without moving the clock
  // and does not repeat the one that threw.
  EXPECT_THROW(audio.update(100), std::runtime_error);
  EXPECT_FALSE(secondCalled);
  EXPECT_EQ(audio.update(0), 1);
  EXPECT_TRUE(secondCalled);
  EXPECT_EQ(audio.update(0), 0);
}

TEST(NullAudio, AHandlerMayStartTheNextPlaybackButNotMoveTheClock) {
  NullAudio audio;
  auto sound = audio.makeSound("s", 100);
  std::shared_ptr<SoundHandle> current = audio.play(sound, {});
  int restarts = 0;
  std::function<void()> restart = [&] {
    EXPECT_EQ(audio.update(1000), 0);  // nested updates do nothing
    current = audio.play(sound, {});
    current->setCompleteHandler(restart);
    ++restarts;
  };
  current->setCompleteHandler(restart);
  // The end at 100 is delivered with the clock at 150, and the restart counts from 150. Had it
  // counted from 100, the position would read 50 right after this step.
  audio.update(150);
  EXPECT_EQ(restarts, 1);
  // The new playback starts at the time of the update that delivered the end.
  EXPECT_EQ(current->position(), 0);
  audio.update(60);
  EXPECT_EQ(current->position(), 60);
}

TEST(NullAudio, SeekingMovesWithinThePassAndPastTheEndEndsIt) {
  NullAudio audio;
  auto handle = audio.play(audio.makeSound("s", 500), from(0, 1));
  audio.update(100);
  handle->setPosition(420.9);  // whole milliseconds
  EXPECT_EQ(handle->position(), 420);
  handle->setPosition(-5);
  EXPECT_EQ(handle->position(), 0);
  handle->setPosition(1e12);  // the end of this pass: the repeat starts
  audio.update(0);
  EXPECT_TRUE(handle->playing());
  EXPECT_EQ(handle->position(), 0);
  // The second pass is the last, so reaching 500 now ends the playback. A zero-length update is
  // enough to deliver it, and the record says 100 because the clock has not moved since.
  handle->setPosition(500);
  bool ended = false;
  handle->setCompleteHandler([&] { ended = true; });
  audio.update(0);
  EXPECT_TRUE(ended);
  EXPECT_EQ(audio.calls().back().text(), "100 complete #1 s");
}

TEST(NullAudio, SoundsWithoutDataGiveNoHandle) {
  core::TraceCapture trace;
  NullAudio audio;
  const std::vector<uint8_t> noise(64, 7);
  const std::shared_ptr<platform::Sound> sounds[] = {
      audio.makeSound("empty", 0),
      audio.loadSound("noise", noise),
      audio.openStream("/nonexistent/music.ogg"),
  };
  for (const auto& sound : sounds) {
    EXPECT_FALSE(sound->hasData()) << sound->name();
    EXPECT_EQ(sound->lengthMs(), 0);
    EXPECT_EQ(audio.play(sound, {}), nullptr);
  }
  EXPECT_EQ(audio.play(nullptr, {}), nullptr);
  // The zero-length sound is no read failure and the refused plays are silent, so neither adds a
  // trace line.
  ASSERT_EQ(trace.lines().size(), 2u);  // the two files that could not be read
  EXPECT_NE(trace.lines()[0].find("noise"), std::string::npos);

  NullAudio other;  // a sound of another device is refused too
  EXPECT_EQ(audio.play(other.makeSound("elsewhere", 100), {}), nullptr);
}

TEST(NullAudio, LengthsComeFromTheFiles) {
  NullAudio audio;
  auto effect = audio.loadSound("effect", testaudio::makeOgg(22050));
  EXPECT_DOUBLE_EQ(effect->lengthMs(), 500);
  EXPECT_FALSE(effect->streamed());

  const auto file = std::filesystem::temp_directory_path() / ("null-audio-" + std::to_string(::getpid()) + ".ogg");
  // Frames count once whatever the number of channels: 4410 stereo frames at 44100 Hz are 100 ms.
  testaudio::writeOgg(file, 4410, 2);
  auto music = audio.openStream(file.string());
  std::filesystem::remove(file);
  EXPECT_DOUBLE_EQ(music->lengthMs(), 100);
  EXPECT_TRUE(music->streamed());
}

TEST(NullAudio, ClosingASoundStopsItsPlaybacksWithoutCompletion) {
  NullAudio audio;
  auto sound = audio.makeSound("s", 100);
  auto other = audio.makeSound("t", 100);
  auto a = audio.play(sound, {});
  auto b = audio.play(other, {});
  bool aEnded = false;
  a->setCompleteHandler([&] { aEnded = true; });
  sound->close();
  EXPECT_FALSE(a->playing());
  EXPECT_TRUE(b->playing());
  EXPECT_EQ(audio.play(sound, {}), nullptr);
  audio.update(200);
  EXPECT_FALSE(aEnded);
  EXPECT_FALSE(sound->hasData());
}

TEST(NullAudio, TransformsAreKeptInRange) {
  struct Case {
    platform::SoundTransform in, out;
  };
  // Volume is held to 0..kMaxVolume and pan to -1..1. NaN needs its own rule, becoming 0, since
  // comparisons with it are false and plain clamping would let it through.
  const Case cases[] = {
      {{0.5, 0.5}, {0.5, 0.5}},   {{-1, -2}, {0, -1}},  {{NAN, NAN}, {0, 0}},
      {{1e9, 7}, {platform::kMaxVolume, 1}},            {{INFINITY, -INFINITY}, {platform::kMaxVolume, -1}},
  };
  NullAudio audio;
  auto handle = audio.play(audio.makeSound("s", 100), {});
  for (const Case& c : cases) {
    handle->setTransform(c.in);
    EXPECT_EQ(handle->transform().volume, c.out.volume);
    EXPECT_EQ(handle->transform().pan, c.out.pan);
  }
}

TEST(NullAudio, HandlesOutliveTheirDevice) {
  std::shared_ptr<SoundHandle> handle;
  std::shared_ptr<platform::Sound> sound;
  {
    NullAudio audio;
    sound = audio.makeSound("s", 100);
    handle = audio.play(sound, {});
  }
  // The device is gone here while handle and sound still exist. The handle reads as stopped, and
  // the calls below carry no expectations: they just have to return without reaching for the
  // device.
  EXPECT_FALSE(handle->playing());
  EXPECT_EQ(handle->position(), 0);
  handle->setPosition(50);
  handle->setTransform({0.1, 0});
  handle->stop();
  sound->close();
}
