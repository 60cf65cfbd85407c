// The scene scripts of the level scenes that carry no events of their own, and of the few whose
// creation code is one of a few short start-up blocks: the still screens of the time trials and
// of a finished whole-game run among them. They share one body; a class differs from the next only
// in its scene number (its registered name, text form and class record) and in which start-up
// block, if any, its init runs.
#include <deque>
#include <string>
#include <vector>

#include "scripts/shared/ScriptBase.h"
#include "virelon/behavior/StorePlatform.h"
#include "scripts/shared/SceneSteps.h"

namespace scripts {
namespace {

using virelon::behavior::SceneScript;
using virelon::behavior::Script;

enum class StartUp {
  None,        // nothing at all
  Centre,      // the camera on the middle of the scene
  CentreIdle,  // the camera centred, then the placed hero figure standing idle
  CentreReset, // the camera centred, then the counters of a run back to zero
  CentreIdleAward  // as CentreIdle, then the whole-game run's store achievements 100 ms later
};

struct SceneRow {
  StartUp startUp;
  std::vector<int> scenes;
  int32_t figure = 2;  // the scene actor id of the idle hero figure
};

const std::vector<SceneRow>& rows() {
  static const std::vector<SceneRow> table{
      {StartUp::None,
       {14,  15,  16,  17,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,
        36,  37,  38,  39,  40,  41,  42,  43,  56,  57,  58,  60,  61,  62,  63,  64,  66,  67,  68,  69,  70,
        71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  88,  92,  93,  94,  95,
        96,  97,  98,  99,  101, 102, 103, 104, 105, 106, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 120,
        127, 128, 129, 130, 131, 132, 135, 137, 138, 139, 157, 158, 171, 172, 194, 195, 196, 197}},
      {StartUp::Centre, {13, 47}},
      {StartUp::CentreIdle, {165, 166, 167, 168, 169}},
      {StartUp::CentreIdle, {174}, 7},
      {StartUp::CentreReset, {49, 59, 173}},
      {StartUp::CentreIdleAward, {170}},
  };
  return table;
}

class PlainSceneScript : public SceneScript {
 public:
  PlainSceneScript(const core::ClassInfo* info, const SceneRow* row) : info_(info), row_(row) {}
  const core::ClassInfo& classInfo() const override { return *info_; }

  void forwardMessage(const std::string&) override {}

  void init() override {
    const StartUp startUp = row_->startUp;
    if (startUp == StartUp::None) return;
    steps::centreCamera();
    if (startUp == StartUp::CentreIdle || startUp == StartUp::CentreIdleAward) {
      // The scene data places the idle figure; a scene without one just skips it.
      if (const ActorPtr figure = getActor(row_->figure)) figure->setAnimation("Idle R");
    }
    if (startUp == StartUp::CentreIdleAward) {
      runLater(100, virelon::behavior::bindToScript(*this, [](TimedTaskPtr) { awardWholeGameRun(); }), nullptr);
    } else if (startUp == StartUp::CentreReset) {
      setGameAttribute("Death Counter", Value(0));
      setGameAttribute("Time Trial Mode", Value(0));
      setGameAttribute("Time Trial Time", Value(0));
    }
  }

 private:
  // The fifth temple's time-trial achievement and, for a run with at most 10 deaths, its
  // no-deaths one; asked afresh on every entry, whether or not the store platform runs.
  static void awardWholeGameRun() {
    using virelon::behavior::SteamWrap;
    if (asBoolean(getGameAttribute("Steam Enabled"))) SteamWrap::setAchievement("TimeTrial5Voskon");
    if (asNumber(getGameAttribute("Death Counter")) < 11 && asBoolean(getGameAttribute("Steam Enabled"))) {
      SteamWrap::setAchievement("NoDeaths5Voskon");
    }
  }

  const core::ClassInfo* info_;
  const SceneRow* row_;
};

}  // namespace

void registerPlainSceneScripts() {
  static std::deque<core::ClassInfo> records;
  if (!records.empty()) {
    for (const core::ClassInfo& info : records) core::registry().add(info);
    return;
  }
  for (const SceneRow& row : rows()) {
    for (int scene : row.scenes) {
      core::ClassInfo& info =
          records.emplace_back("scripts.SceneEvents_" + std::to_string(scene), &SceneScript::staticClassInfo());
      // The engine's argument list (0, no engine) carries nothing these scripts keep.
      info.setFactory([record = &info, rowPtr = &row](std::span<const Value>) -> std::shared_ptr<core::Object> {
        return std::make_shared<PlainSceneScript>(record, rowPtr);
      });
      virelon::behavior::describeEventScriptRecord(info, &info);
      core::registry().add(info);
    }
  }
}

}  // namespace scripts
