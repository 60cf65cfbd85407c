// Sound channels on the null sound back end: play, loop, pause and resume, fades over game time,
// volume times master volume, the completion path and the voice limit.
#include "SceneData.h"
#include "virelon/utils/motion/Tween.h"

namespace {

using namespace scenetest;
using virelon::models::Sound;
using virelon::models::SoundChannel;
using virelon::utils::motion::TweenManager;

class Channels : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
    for (int i = 0; i < 32; ++i) SoundChannel::channels.push_back(std::make_shared<SoundChannel>(i));
    SoundChannel::soundFinished = [this](int32_t n) {
      finished.push_back(n);
      SoundChannel::channels[size_t(n)]->currentSound = nullptr;
    };
    clip = sound(12, 1000);
  }
  void TearDown() override {
    SoundChannel::soundFinished = nullptr;
    TweenManager::resetStatics();
    AssetFolder::TearDown();
  }
  std::shared_ptr<Sound> sound(int id, double lengthMs) {
    auto s = std::make_shared<Sound>(id, "S" + std::to_string(id), false, false, 0, 100, "wav", -1);
    s->src = audio->makeSound("sound-" + std::to_string(id), lengthMs);
    return s;
  }
  SoundChannel& channel(int n) { return *SoundChannel::channels[size_t(n)]; }
  // Game time passes: tweens step by 10 ms, the sound clock runs and reports completions.
  void run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      TweenManager::update(10);
      audio->update(10);
    }
  }

  std::shared_ptr<Sound> clip;
  std::vector<int32_t> finished;
};

TEST_F(Channels, VolumeIsChannelTimesMasterAndFadesEndUnscaled) {
  SoundChannel::masterVolume = 0.5;
  channel(1).setVolume(0.8);  // free: only stored
  auto handle = channel(1).playSound(clip);
  ASSERT_NE(handle, nullptr);
  EXPECT_DOUBLE_EQ(handle->transform().volume, 0.4);
  EXPECT_DOUBLE_EQ(clip->volume, 0.4);
  channel(1).fadeInSound(0.2);
  run(100);
  EXPECT_NEAR(handle->transform().volume, 0.7, 1e-9);
  run(100);
  EXPECT_DOUBLE_EQ(handle->transform().volume, 1.0);
  channel(1).setVolume(0.8);
  EXPECT_DOUBLE_EQ(handle->transform().volume, 0.4);
  channel(1).fadeInSound(1.9999);
  EXPECT_EQ(channel(1).tweenVolume->duration, 1999);
  channel(1).fadeOutSound(0);
  EXPECT_EQ(channel(1).tweenVolume->duration, 1);
  channel(2).fadeOutSound(1);  // nothing plays there: nothing happens
  EXPECT_FALSE(channel(2).tweenVolume->active);
}

TEST_F(Channels, AOneShotSoundCompletesAndFreesItsChannel) {
  channel(3).playSound(clip);
  run(990);
  EXPECT_TRUE(finished.empty());
  run(20);
  EXPECT_EQ(finished, std::vector<int32_t>{3});
  EXPECT_EQ(channel(3).currentSound, nullptr);
}

TEST_F(Channels, PausedLoopResumesItsRestOnceThenLoopsAndADoublePauseKeepsThePoint) {
  channel(0).loopSound(clip);
  run(400);
  channel(0).setPause(true);
  channel(0).setPause(true);  // a second pause (game pause and window focus both) keeps the point
  EXPECT_DOUBLE_EQ(channel(0).position, 400);
  EXPECT_TRUE(channel(0).paused);
  EXPECT_NE(channel(0).currentSound, nullptr);  // a paused channel is not free
  run(5000);
  channel(0).setPause(false);
  const auto rest = channel(0).currentSound;
  EXPECT_DOUBLE_EQ(rest->position(), 400);
  run(610);  // the rest ends: the loop starts again from the beginning
  EXPECT_NE(channel(0).currentSound, rest);
  EXPECT_TRUE(channel(0).currentSound->playing());
  EXPECT_TRUE(finished.empty());
  channel(0).setPause(true);
  channel(0).playSound(clip);  // a new sound clears the pause: a later resume does nothing
  EXPECT_FALSE(channel(0).paused);
}

TEST_F(Channels, RefusedPlaysAndUnloadingLeaveChannelsSafe) {
  core::TraceCapture traces;
  auto silent = std::make_shared<Sound>(5, "Quiet", false, false, 0, 100, "ogg", -1);
  EXPECT_EQ(channel(1).playSound(silent), nullptr);
  EXPECT_EQ(channel(1).currentClip, nullptr);
  EXPECT_TRUE(traced(traces, "Trying to play uninitialized sound: Quiet - 5"));
  for (int i = 0; i < 32; ++i) channel(i).loopSound(clip);
  auto extra = std::make_shared<SoundChannel>(40);
  EXPECT_EQ(extra->playSound(clip), nullptr);  // the 33rd voice
  channel(4).setPause(true);
  clip->unloadGraphics();  // stops every channel playing or pausing it
  for (int i = 0; i < 32; ++i) EXPECT_EQ(channel(i).currentSound, nullptr) << i;
  EXPECT_FALSE(channel(4).paused);
  EXPECT_EQ(clip->src, nullptr);
}

}  // namespace
