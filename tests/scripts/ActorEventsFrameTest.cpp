// The frame of the actor-type scripts: classes found by their registered names with their text
// forms, creation from the engine's argument list, attribute writes by name with the frame's
// conversions, and the members a script answers by name.
#include <string>
#include <vector>

#include "scripts/GameScenario.h"
#include "scripts/shared/ActorEvents.h"
#include "virelon/models/scene/Scene.h"

namespace scripttest {
namespace {

using scripts::ActorEvents;

// A class of every attribute kind these scripts use and one custom event.
class TestEventsKinds : public ActorEvents<TestEventsKinds> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(bool, _CanBeHit, "Can Be Hit?", false)
  VIRELON_EVENTS_ATTR(double, _FrameNumber, "Frame Number", 10.0)
  VIRELON_EVENTS_ATTR(ActorPtr, _Other, "Other")
  VIRELON_EVENTS_ATTR(std::shared_ptr<virelon::models::Scene>, _ScenetoMoveto, "Scene to Move to")
  VIRELON_EVENT(Decrease)() { _FrameNumber -= 1; }
};

class ActorEventsFrame : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    core::registry().add(virelon::behavior::registerScriptClass<TestEventsKinds>("scripts.TestEventsKinds"));
    start();
  }
  static std::shared_ptr<Script> make(const std::string& name, const Value& actor) {
    const core::ClassInfo* info = core::registry().find(name);
    EXPECT_NE(info, nullptr) << name;
    if (info == nullptr) return nullptr;
    const std::vector<Value> args{Value(0), actor, Value()};
    return std::dynamic_pointer_cast<Script>(info->create(args));
  }
};

TEST_F(ActorEventsFrame, game_EachClassIsFoundByItsNameAndShowsItsOwnTextForm) {
  const ActorPtr someone = character();
  for (int id : {479, 487, 495, 501, 510, 566, 738, 740, 840, 1226, 1228, 1230}) {
    const std::string name = "ActorEvents_" + std::to_string(id);
    const auto script = make("scripts." + name, Value(someone));
    ASSERT_NE(script, nullptr) << name;
    EXPECT_EQ(script->toString(), name);
    EXPECT_EQ(script->classInfo().base(), &virelon::behavior::ActorScript::staticClassInfo()) << name;
    EXPECT_EQ(std::static_pointer_cast<virelon::behavior::ActorScript>(script)->actor, someone) << name;
    // Only what a script has: the once-flag of the goal and the switches, nothing for the rest.
    const bool once = id == 501 || id == 510 || id == 738 || id == 740 || id == 840;
    const std::vector<std::string> fields = script->fieldNames();
    ASSERT_GE(fields.size(), once ? 2u : 1u);
    EXPECT_EQ(fields[0], once ? "_Hit" : "actor") << name;
    if (once) {
      EXPECT_EQ(fields[1], "actor");
      EXPECT_EQ(script->getMember("_Hit"), Value(false));
      EXPECT_EQ(script->toInternalName("Hit?"), "_Hit");
    }
    EXPECT_TRUE(script->getMember("init").isFunction());
    EXPECT_TRUE(script->getMember("forwardMessage").isFunction());
    // No constructor work: nothing registered on the actor before init.
    EXPECT_FALSE(script->scriptInit);
  }
  // A second value that is no actor gives a script without one.
  EXPECT_EQ(std::static_pointer_cast<virelon::behavior::ActorScript>(make("scripts.ActorEvents_1226", Value(5)))->actor,
            nullptr);
  EXPECT_EQ(std::static_pointer_cast<virelon::behavior::ActorScript>(make("scripts.ActorEvents_510", Value("x")))->actor,
            nullptr);
}

TEST_F(ActorEventsFrame, game_AttributeWritesByNameConvertToTheFieldsKind) {
  const auto script = make("scripts.TestEventsKinds", Value(character()));
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->fieldNames()[0], "_CanBeHit");
  EXPECT_EQ(script->getMember("_FrameNumber"), Value(10.0));
  EXPECT_EQ(script->getMember("_Other"), Value());
  struct Case {
    const char* field;
    Value written, read;
  };
  const ActorPtr hero = character();
  const auto scene = Script::getScene();
  const std::vector<Case> cases = {
      {"_CanBeHit", Value(true), Value(true)},          {"_CanBeHit", Value(0.5), Value(false)},
      {"_CanBeHit", Value(-1.7), Value(true)},          {"_CanBeHit", Value(2), Value(true)},
      {"_CanBeHit", Value(), Value(false)},             {"_FrameNumber", Value(3), Value(3.0)},
      {"_FrameNumber", Value(2.5), Value(2.5)},         {"_FrameNumber", Value(true), Value(0.0)},
      {"_FrameNumber", Value(), Value(0.0)},            {"_Other", Value(hero), Value(hero)},
      {"_Other", Value(7), Value()},                    {"_Other", Value(scene), Value()},
      {"_ScenetoMoveto", Value(scene), Value(scene)},   {"_ScenetoMoveto", Value(hero), Value()},
  };
  for (const Case& c : cases) {
    script->setMember(c.field, c.written);
    EXPECT_EQ(script->getMember(c.field), c.read) << c.field << " <- " << c.written.toString();
  }
  // The custom event is a member by name; a message the class has no member for is not.
  script->setMember("_FrameNumber", Value(10));
  ASSERT_TRUE(script->hasCallable("_customEvent_Decrease"));
  script->callMember("_customEvent_Decrease", {});
  EXPECT_EQ(script->getMember("_FrameNumber"), Value(9.0));
  EXPECT_FALSE(script->hasCallable("_customEvent_Win"));
}

}  // namespace
}  // namespace scripttest
