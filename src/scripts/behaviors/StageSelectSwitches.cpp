// Four scene behaviours that offer a scene 120 numbered ways into the game, 30 each: custom event
// k leaves for one fixed scene with a 1.0 s fade-out and a 0.5 s fade-in (both black) and, 900 ms
// later, loops music on channel 0: the intro music for the first event of each block, the
// behaviour's "Level Music" for the others. They act only when someone shouts their events.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "scripts/shared/Menus.h"
#include "virelon/behavior/ScriptClass.h"
#include "virelon/models/Sound.h"

namespace scripts {

namespace {

using virelon::behavior::SceneScript;
using virelon::models::Sound;

struct SwitchClass {
  const char* name;
  int32_t firstEvent;
  int32_t firstScene;   // the target of the block's first event (an intro cut-scene)
  int32_t secondScene;  // the target of the block's second event; the rest follow on
};

// The targets skip scene 18: the first class's fifth event (4) leads to 19.
constexpr std::array<SwitchClass, 4> kClasses{{
    {"scripts.Design_459_459_SceneSwitchStageSelect01", 0, 50, 15},
    {"scripts.Design_460_460_SceneSwitchStageSelect02", 30, 89, 60},
    {"scripts.Design_461_461_SceneSwitchStageSelect03", 60, 89, 60},
    {"scripts.Design_462_462_SceneSwitchStageSelect04", 90, 89, 60},
}};

constexpr int32_t kEvents = 30;
constexpr int32_t kIntroMusic = 613;

// The target scene of the event at a position 0 to 29 of its class.
int32_t targetOf(const SwitchClass& c, int32_t position) {
  if (position == 0) return c.firstScene;
  const int32_t scene = c.secondScene + position - 1;
  return c.secondScene == 15 && scene >= 18 ? scene + 1 : scene;
}

// "_customEvent_0" … "_customEvent_119", kept for the members that name them.
const std::string& eventName(int32_t k) {
  static const std::array<std::string, 120> names = [] {
    std::array<std::string, 120> out;
    for (int32_t i = 0; i < 120; ++i) out[size_t(i)] = "_customEvent_" + std::to_string(i);
    return out;
  }();
  return names[size_t(k)];
}

class StageSelectSwitch : public SceneScript {
 public:
  StageSelectSwitch(const core::ClassInfo* info, const SwitchClass* spec) : info_(info) {
    for (int32_t position = 0; position < kEvents; ++position) {
      const int32_t target = targetOf(*spec, position);
      const bool intro = position == 0;
      declare(virelon::behavior::DeclaredMember{
          eventName(spec->firstEvent + position), {}, {}, [this, target, intro](std::span<const Value>) {
            leaveFor(target, intro);
            return Value();
          }});
    }
  }
  const core::ClassInfo& classInfo() const override { return *info_; }

  VIRELON_ATTR(std::shared_ptr<Sound>, _LevelMusic, "Level Music")

 private:
  // No test comes first: a switch the engine refuses still schedules the music.
  void leaveFor(int32_t scene, bool intro) {
    menus::switchTo(scene, 1.0, 0.5, 0);
    const Value music = virelon::behavior::bindToScript(*this, [this, intro](TimedTaskPtr) {
      loopSoundOnChannel(intro ? getSound(kIntroMusic) : Value(_LevelMusic.get()), 0);
    });
    runLater(900, music, nullptr);
  }

  const core::ClassInfo* info_;
};

}  // namespace

void registerStageSelectSwitches() {
  static std::deque<core::ClassInfo> records;
  if (records.empty()) {
    for (const SwitchClass& c : kClasses) {
      core::ClassInfo& info = records.emplace_back(c.name, &SceneScript::staticClassInfo());
      info.setFactory([record = &info, spec = &c](std::span<const Value>) -> std::shared_ptr<core::Object> {
        return std::make_shared<StageSelectSwitch>(record, spec);
      });
    }
  }
  for (const core::ClassInfo& info : records) core::registry().add(info);
}

}  // namespace scripts
