#pragma once
// What the scene scripts of the cut-scenes, the credits and the final sequence share: scene-script
// families (one body, one class record per row of a table), and the small steps their timelines
// are made of. A timeline is a chain of one-shot timed tasks bound to no actor: each step does its
// work and schedules the next, carrying the actor it acts on, so a chain stands still while the
// game is paused and dies with the scene.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "scripts/shared/ScriptBase.h"
#include "virelon/utils/Utils.h"

namespace scripts {

namespace steps {

using virelon::behavior::Script;

// Layer positions handed to spawn: the scene's top, middle and bottom layer.
inline constexpr int32_t kFront = 0, kMiddle = 1, kBack = 2;

// The skip prompt every cut-scene creates, and the progress list its milestones go into.
inline constexpr int32_t kSkipPrompt = 606;
inline constexpr const char* kProgress = "Levels Completed List";

// The camera on the middle of the scene, from its whole-pixel size.
inline void centreCamera() {
  if (Engine::engine != nullptr) {
    Engine::engine->moveCamera(Script::getSceneWidth() * 0.5, Script::getSceneHeight() * 0.5);
  }
}

// Each live actor of a type (neither null, dead nor recycled), in the engine's order.
template <class F>
void eachLive(int32_t typeID, F f) {
  const ListRef list = Script::getActorsOfType(Value(Script::getActorType(typeID)));
  for (size_t i = 0; i < list->size(); ++i) {
    const ActorPtr a = (*list)[i].objectAs<virelon::models::Actor>();
    if (a && a->isAlive()) f(a);
  }
}
inline void recycleAll(int32_t typeID) {
  eachLive(typeID, [](const ActorPtr& a) { Script::recycleActor(a); });
}

inline ActorPtr spawn(int32_t typeID, double x, double y, int32_t layer) {
  return Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, layer);
}

inline void sound(int32_t soundID, int32_t channel) { Script::playSoundOnChannel(Script::getSound(soundID), channel); }
// A sound started from its beginning on a channel, once or looped.
inline void soundFromStart(int32_t soundID, int32_t channel, bool loop = false) {
  if (loop) {
    Script::loopSoundOnChannel(Script::getSound(soundID), channel);
  } else {
    sound(soundID, channel);
  }
  Script::setPositionForChannel(channel, 0);
}

// A switch to a scene with black fades of those lengths (seconds).
inline void switchTo(int32_t sceneID, double outSeconds, double inSeconds) {
  Script::switchScene(sceneID, Script::createFadeOut(outSeconds, 0), Script::createFadeIn(inSeconds, 0));
}

// The progress list (null when the attribute holds no list).
inline ListRef progress() {
  const Value v = Script::getGameAttribute(kProgress);
  return v.isList() ? v.asList() : nullptr;
}
inline bool inProgress(int32_t n) {
  const ListRef list = progress();
  return list && virelon::utils::Utils::contains(list, Value(n));
}
// Appends the numbers from `first` to `last` in order, changing the list in place.
inline void appendProgress(int32_t first, int32_t last) {
  if (const ListRef list = progress()) {
    for (int32_t n = first; n <= last; ++n) {
      const Value number(n);
      list->push_back(number);
    }
  }
}
// A number appended only while the list lacks it.
inline void ensureProgress(int32_t n) {
  if (!inProgress(n)) appendProgress(n, n);
}

}  // namespace steps

// A scene script whose timeline steps are scheduled with `later`: one-shot tasks bound to no actor.
template <class Self>
class TimelineScene : public SceneBehavior<Self> {
 public:
  using SceneBehavior<Self>::SceneBehavior;

 protected:
  template <class F>
  void later(double ms, F f) {
    this->runLater(ms, [f = std::move(f)](TimedTaskPtr) mutable { f(); }, nullptr);
  }
};

// A scene script whose class is one row of a family's table: the class record is the one
// registerSceneFamily made for the row.
template <class Self, class Row>
class SceneFamilyMember : public TimelineScene<Self> {
 public:
  SceneFamilyMember(const Row* row, const core::ClassInfo* record) : row(*row), record_(record) {}
  const core::ClassInfo& classInfo() const override { return *record_; }

 protected:
  const Row& row;

 private:
  const core::ClassInfo* record_;
};

// Registers "scripts.SceneEvents_<row.id>" for each row of a static table; calling it again
// registers the same records.
template <class Body, class Rows>
void registerSceneFamily(const Rows& rows) {
  static std::deque<core::ClassInfo> records;
  if (records.empty()) {
    for (const auto& row : rows) {
      core::ClassInfo& info = records.emplace_back("scripts.SceneEvents_" + std::to_string(row.id),
                                                   &virelon::behavior::SceneScript::staticClassInfo());
      info.setFactory([record = &info, rowPtr = &row](std::span<const Value>) -> std::shared_ptr<core::Object> {
        return std::make_shared<Body>(rowPtr, record);
      });
      virelon::behavior::describeEventScriptRecord(info, &info);
    }
  }
  for (const core::ClassInfo& info : records) core::registry().add(info);
}

}  // namespace scripts
