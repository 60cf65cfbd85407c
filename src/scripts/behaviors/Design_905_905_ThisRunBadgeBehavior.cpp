// The close of a finished run, done once when the actor carrying it is created: the hero figure
// flexes in front of its layer, the game is saved a moment later, and a time-trial run that beats
// the trial's stored best time becomes the new record (its time and its death count together),
// shows the record badge and goes to the trial's leaderboard when the store platform runs.
#include "scripts/shared/LiveActors.h"
#include "scripts/shared/ScriptBase.h"
#include "scripts/shared/TrialRecords.h"
#include "virelon/behavior/StorePlatform.h"

namespace scripts {

using virelon::behavior::SteamWrap;

class Design_905_905_ThisRunBadgeBehavior : public ActorBehavior<Design_905_905_ThisRunBadgeBehavior> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()

  void init() override {
    for (const ActorPtr& target : liveOfType(kRegisterTarget)) target->shout("_customEvent_Register");
    for (const ActorPtr& figure : liveOfType(kFigure)) {
      figure->moveToTop();
      runLater(10, [figure](TimedTaskPtr) { figure->setAnimation("Flex"); }, actor);
    }
    // Written after the record below, so this save carries it.
    runLater(100, [](TimedTaskPtr) { saveGame("mySave", Value()); }, actor);

    const TrialRecord* trial = trialRecord(asNumber(getGameAttribute("Time Trial Mode")));
    if (trial == nullptr || !isRecord(*trial)) return;
    createRecycledActor(Value(getActorType(kRecordBadge)), 260, 56, 0);
    setGameAttribute(trial->bestTime, numberAttribute("Time Trial Time"));
    setGameAttribute(trial->leastDeaths, numberAttribute("Death Counter"));
    if (asBoolean(getGameAttribute("Steam Enabled")) && SteamWrap::isSteamRunning()) {
      SteamWrap::uploadScore(trial->leaderboard, asNumber(getGameAttribute("Time Trial Time")));
    }
  }

 private:
  static constexpr int32_t kRegisterTarget = 1190, kFigure = 566, kRecordBadge = 1198;

  // No stored best (0 or missing) makes any run a record; otherwise only a strictly faster one.
  static bool isRecord(const TrialRecord& trial) {
    const double best = asNumber(getGameAttribute(trial.bestTime));
    return best == 0 || best > asNumber(getGameAttribute("Time Trial Time"));
  }

  // A game attribute's number as it is stored (a whole count stays whole); 0 when it holds none.
  static Value numberAttribute(const std::string& name) {
    const Value v = getGameAttribute(name);
    return v.isNumber() ? v : Value(0);
  }
};

VIRELON_REGISTER(Design_905_905_ThisRunBadgeBehavior)

}  // namespace scripts
