#pragma once
// Script classes of the tests, written in the game's frame, and a log they write to.
#include <string>
#include <vector>

#include "core/ScriptError.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/models/Sound.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/actor/Region.h"

namespace behaviortest {

using scripts::ActorBehavior;
using scripts::SceneBehavior;
using scripts::TimedTaskPtr;

// What the test scripts did, in order.
inline std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}

class TestRecorder : public ActorBehavior<TestRecorder> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _TemleNumber, "Temple Number", 7.0)
  VIRELON_ATTR(core::ListRef, _Items, "Items")
  VIRELON_ATTR(core::MapRef, _Table, "Table")
  VIRELON_ATTR(std::shared_ptr<virelon::models::Sound>, _Music, "Music")
  VIRELON_ATTR(virelon::models::ActorPtr, _Other, "Other")

  VIRELON_HANDLER(int32_t, _customEvent_Ping)() { return 1; }
  VIRELON_EVENT(Throw)() { throw core::ScriptError("recorder refuses"); }
  VIRELON_BLOCK(double, Add)(double a, double b) { return a + b; }
  void forwardMessage(const std::string& message) override { log().push_back("recorder forward " + message); }
};

class TestEcho : public ActorBehavior<TestEcho> {
 public:
  using Frame::Frame;
  VIRELON_HANDLER(int32_t, _customEvent_Ping)() {
    log().push_back("echo ping");
    return 2;
  }
  VIRELON_EVENT(Grow)();
  void forwardMessage(const std::string& message) override { log().push_back("echo forward " + message); }
};

class TestFlaky : public ActorBehavior<TestFlaky> {
 public:
  using Frame::Frame;
  static inline int failures = 0;  // init throws while this is above 0, counting down
  void init() override {
    log().push_back("flaky init");
    if (failures > 0) {
      --failures;
      throw core::ScriptError("not yet");
    }
  }
};

class TestSceneCounter : public SceneBehavior<TestSceneCounter> {
 public:
  VIRELON_ATTR(double, _TemleNumber, "Temple Number", 0.0)
  VIRELON_HANDLER(core::Value, _customEvent_Count)(double n) { return core::Value(n + 1); }
};

// A scene script whose attributes refer to a group and a region of the scene.
class TestRefs : public SceneBehavior<TestRefs> {
 public:
  VIRELON_ATTR(std::shared_ptr<virelon::models::Group>, _Team, "Team")
  VIRELON_ATTR(std::shared_ptr<virelon::models::Region>, _Zone, "Zone")
};

// Registers the test classes (once per process).
void registerTestScripts();

}  // namespace behaviortest
