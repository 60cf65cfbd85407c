// Lava sprouters: erupt (animation "1"), throw four lava blobs 90 ms apart, each with its sound,
// rest (animation "2") and start again by shouting "Start" to their own actor. The three classes
// share one body; they differ in when the first eruption starts and how long the rest lasts. Each
// step of a cycle is one timed task bound to the sprouter, so a removed sprouter throws no more
// and a paused one waits; a disabled one finishes its cycle but no longer hears the next "Start".
#include <cmath>

#include "scripts/shared/ActorEvents.h"

namespace scripts {

namespace {

struct SprouterTiming {
  double firstStartMs;  // after init; 0: at once
  double restMs;
};

constexpr int32_t kBlobType = 1069;
constexpr int32_t kBlobSound = 1073;
constexpr int32_t kBlobChannel = 2;
constexpr int kBlobs = 4;
constexpr double kEruptionMs = 600, kBlobGapMs = 90, kLastBlobToRestMs = 130;

template <class Self>
class LavaSprouter : public ActorEvents<Self> {
 public:
  using ScriptSelf = LavaSprouter;
  using ActorEvents<Self>::ActorEvents;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _CanPlaySound, "Can Play Sound", true)

  VIRELON_EVENT(Start)() {
    this->actor->setAnimation("1");
    this->after(kEruptionMs, [this] { blob(1); });
  }

  void init() override {
    this->actor->moveToBottom();
    if (Self::kTiming.firstStartMs == 0) {
      this->send(this->actor, "Start");
    } else {
      this->after(Self::kTiming.firstStartMs, [this] { this->send(this->actor, "Start"); });
    }
  }

 private:
  void blob(int n) {
    if (_CanPlaySound) this->sound(kBlobSound, kBlobChannel);
    this->spawn(kBlobType, this->actor->getX() + 1, this->actor->getY() + 2, BACK);
    if (n < kBlobs) {
      this->after(kBlobGapMs, [this, n] { blob(n + 1); });
      return;
    }
    this->after(kLastBlobToRestMs, [this] {
      this->actor->setAnimation("2");
      this->after(Self::kTiming.restMs, [this] { this->send(this->actor, "Start"); });
    });
  }
};

}  // namespace

#define LAVA_SPROUTER(Name, firstStart, rest)                      \
  class Name : public LavaSprouter<Name> {                         \
   public:                                                         \
    using LavaSprouter::LavaSprouter;                              \
    static constexpr SprouterTiming kTiming{firstStart, rest};     \
  };                                                               \
  VIRELON_REGISTER(Name)

LAVA_SPROUTER(Design_772_772_LavaSprouter1Behavior, 0, 1500)
LAVA_SPROUTER(Design_773_773_LavaSprouter2Behavior, 1300, 1500)
LAVA_SPROUTER(Design_774_774_LavaSprouterlevel113Behavior, 0, 1000)

#undef LAVA_SPROUTER

}  // namespace scripts
