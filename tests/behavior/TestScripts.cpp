/*
 * Gives the test scripts their names in the shared registry and lets a running echo script attach
 * one more behaviour, which refers to its class by the same name, scripts.TestEcho, that the
 * registration uses.
 */
#include "behavior/TestScripts.h"

#include "virelon/behavior/BehaviorManager.h"

namespace behaviortest {

// A second behaviour named "Echo" joins the actor during the shout that reaches this one.
void TestEcho::_customEvent_Grow() {
  log().push_back("echo grow");
  auto late = std::make_shared<virelon::behavior::Behavior>(actor.get(), engine, 901, "Echo", "scripts.TestEcho", true,
                                                            false, virelon::behavior::Behavior::Attributes{}, "actor",
                                                            false);
  actor->behaviors->add(late);
  // Adding comes before this call, so the script starts when its behaviour is already among the
  // actor's own.
  late->initScript();
}

void registerTestScripts() {
  core::registry().add(virelon::behavior::registerScriptClass<TestRecorder>("scripts.TestRecorder"));
  core::registry().add(virelon::behavior::registerScriptClass<TestEcho>("scripts.TestEcho"));
  core::registry().add(virelon::behavior::registerScriptClass<TestFlaky>("scripts.TestFlaky"));
  core::registry().add(virelon::behavior::registerScriptClass<TestSceneCounter>("scripts.TestSceneCounter"));
  core::registry().add(virelon::behavior::registerScriptClass<TestRefs>("scripts.TestRefs"));
}

}  // namespace behaviortest
