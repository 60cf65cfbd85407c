// The second half of the five temple endings, one body and a table of their differences. The
// scene's rubble emitters start shedding debris and slide down for 7 s while the hero runs in;
// then the music starts, the hero flexes and the temple's milestone appears. In the first three
// temples an actor crosses the scene, the hero is shocked and runs off, and the game fades to the
// temple select with the menu music started again; in the fourth, lava rains, the milestone goes
// and the hero dashes off before the same fade; in the fifth all five milestones burst out and
// the final sequence follows. Each makes sure the progress list marks the temple as finished.
// Skip (released "Esc") leaves at once for the same place.
#include <vector>

#include "scripts/shared/SceneSteps.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

using namespace steps;

constexpr int32_t kMenuMusic = 612;
constexpr int32_t kTempleSelect = 46;
constexpr int32_t kLavaDrop = 1152;

enum class Middle {
  Crossing,  // an actor crosses, the hero is shocked and runs off
  Lava,      // lava rains, the milestone goes, the hero dashes off
  Finale     // the five milestones burst out
};

// One test of the progress list: when `absent` is missing, `append` is added in order.
struct ProgressRule {
  int32_t absent;
  std::vector<int32_t> append;
};

struct EndingTwoRow {
  int32_t id;
  Middle middle;
  int32_t emitter;
  int32_t milestone;
  int32_t crossing;
  double crossingY;
  int32_t music;
  std::vector<ProgressRule> rules;
};

const std::vector<ProgressRule> kFourTests{{0, {0}}, {1, {1}}, {120, {120}}, {90, {90}}};

const std::vector<EndingTwoRow>& endings() {
  static const std::vector<EndingTwoRow> table{
      {55, Middle::Crossing, 594, 617, 627, 83, 626, {{30, {30}}}},
      {91, Middle::Crossing, 760, 772, 635, 79, 626, {{60, {60, 1}}}},
      {123, Middle::Crossing, 942, 928, 637, 85, 626, {{90, {90}}, {0, {0}}}},
      {160, Middle::Lava, 1007, 1149, 0, 0, 1151, kFourTests},
      {207, Middle::Finale, 1346, 1344, 0, 0, 626, kFourTests},
  };
  return table;
}

// The five milestones of the finale, in creation order, and how far each moves out.
struct Burst {
  int32_t milestone;
  double dx;
};
constexpr Burst kBurst[] = {{617, -20}, {772, -40}, {928, 20}, {1149, 40}, {1344, 0}};

class EndingSecondPart : public SceneFamilyMember<EndingSecondPart, EndingTwoRow> {
 public:
  EndingSecondPart(const EndingTwoRow* ending, const core::ClassInfo* record) : SceneFamilyMember(ending, record) {
    // Only the volcano ending answers the lava event; the others hand it to forwardMessage.
    if (row.middle == Middle::Lava) {
      virelon::behavior::Handler(this, "_customEvent_Lava", &EndingSecondPart::_customEvent_Lava);
    }
  }

  void init() override {
    stopShakingScreen();
    centreCamera();
    sound(611, 1);
    eachLive(row.emitter, [this](const ActorPtr& emitter) {
      emitter->setAnimation("2");
      emitter->shout("_customEvent_Rubble");
      emitter->setYVelocity(3);
      later(7000, [emitter] { emitter->setYVelocity(0); });
    });
    eachLive(kHero, [this](const ActorPtr& hero) {
      hero->setAnimation("Run L");
      hero->moveTo(152, 104, 2.0, Easing::linear());
      later(2000, [this, hero] { pose(hero); });
    });
    spawn(kSkipPrompt, 0, 0, kFront);
    applyRules();
    if (row.middle == Middle::Lava) {
      addActorEntersRegionListener(getRegion(0), [this](const ActorPtr& entering) {
        if (enabled() && entering && entering->typeID == kLavaDrop) recycleActor(entering);
      });
    }
  }

  VIRELON_EVENT(Skip)() {
    if (isTransitioning()) return;
    pauseSoundOnChannel(0);
    if (row.middle == Middle::Finale) {
      switchTo(kFinalSequence, 0.5, 0.5);
      applyRules();
      return;
    }
    switchTo(kTempleSelect, 0.5, 0.5);
    ensureProgress(0);
    later(400, [] { restartMenuMusic(); });
  }

  // Scene 160's rain: a drop at a random place above the scene every 150 ms until it is left.
  void _customEvent_Lava() {
    spawn(kLavaDrop, randomInt(48, 272), -16, kMiddle);
    later(150, [] { shoutToScene("_customEvent_Lava"); });
  }

 private:
  static constexpr int32_t kFinalSequence = 164;

  void applyRules() {
    for (const ProgressRule& rule : row.rules) {
      if (inProgress(rule.absent)) continue;
      for (const int32_t n : rule.append) appendProgress(n, n);
    }
  }

  static void restartMenuMusic() { soundFromStart(kMenuMusic, 0, true); }

  // Step A: the music and the hero standing; then the temple's own middle part.
  void pose(const ActorPtr& hero) {
    soundFromStart(row.music, 0);
    hero->setAnimation("Idle R");
    later(800, [this, hero] {
      hero->setAnimation("Flex");
      switch (row.middle) {
        case Middle::Crossing: crossing(hero); break;
        case Middle::Lava: lava(hero); break;
        case Middle::Finale: finale(); break;
      }
    });
  }

  void crossing(const ActorPtr& hero) {
    spawn(row.milestone, 168, 90, kMiddle);
    later(1300, [this, hero] {
      spawn(row.crossing, 322, row.crossingY, kMiddle);
      if (const ActorPtr crosser = getLastCreatedActor()) crosser->setXVelocity(-12);
      later(1200, [this, hero] {
        hero->setAnimation("Shock L");
        later(1200, [this, hero] {
          hero->setAnimation("Run L");
          hero->setXVelocity(-6);
          later(1000, [this] { leaveForTempleSelect(1100, 1.2); });
        });
      });
    });
  }

  void lava(const ActorPtr& hero) {
    spawn(row.milestone, 168, 90, kFront);
    later(1800, [this, hero] {
      startShakingScreen(0.03, 0.2);
      sound(611, 2);
      hero->setAnimation("Shock L");
      spawn(kLavaDrop, 122, -16, kMiddle);
      later(300, [this, hero] {
        spawn(kLavaDrop, 208, -16, kMiddle);
        later(1500, [this, hero] {
          recycleAll(row.milestone);
          sound(489, 1);
          hero->setAnimation("Dash L");
          hero->setXVelocity(-21);
          // The dust goes beside the scene's actor 2, which need not be the hero.
          if (const ActorPtr placed = getActor(2)) {
            spawn(490, placed->getX() + 24, placed->getY() + 20, kBack);
            if (const ActorPtr dust = getLastCreatedActor()) dust->setXVelocity(2);
          }
          shoutToScene("_customEvent_Lava");
          later(2000, [this] { leaveForTempleSelect(1600, 1.7); });
        });
      });
    });
  }

  void finale() {
    for (const Burst& b : kBurst) {
      const ActorPtr made = spawn(b.milestone, 168, 90, kFront);
      if (made) made->moveBy(b.dx, 0, 0.3, Easing::linear());
    }
    later(5000, [] {
      switchTo(kFinalSequence, 1.0, 0.5);
      recycleAll(kSkipPrompt);
    });
  }

  void leaveForTempleSelect(double musicAfter, double fadeOut) {
    later(musicAfter, [] { restartMenuMusic(); });
    switchTo(kTempleSelect, fadeOut, 0.5);
    recycleAll(kSkipPrompt);
  }
};

}  // namespace

void registerEndingCutscenesSecondPart() { registerSceneFamily<EndingSecondPart>(endings()); }

}  // namespace scripts
