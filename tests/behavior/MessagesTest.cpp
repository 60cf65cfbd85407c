// Behaviours on a packed scene: creation by class name with attribute copying and its traces,
// messages (shout, say, custom blocks, thrown texts), attribute access by name, enabling, the
// scene's own behaviours and property-change listeners.
#include "behavior/BehaviorWorld.h"
#include "virelon/behavior/BehaviorManager.h"
#include "behavior/TestScripts.h"
#include "core/Listeners.h"

namespace behaviortest {
namespace {

// Packs a small game whose behaviours load well, fail to load or sit in the wrong place, and
// checks how their scripts are created, sent messages, and read or written by name. messagesGame
// builds the description files, Messages::start runs them and keeps the traces of loading, and the
// tests work on rec, the first actor of type 20. The test scripts write to a shared log(), which
// is cleared after loading so that a test sees only what its own messages caused. The script
// classes must be registered before the game starts, because loading makes scripts from their
// class names.
packer::DescriptionFiles messagesGame(bool flaky = false) {
  auto files = baseGame();
  // Some entries are meant to fail: "_Nope" has no field in the recorder's class, Ghost names a
  // class that cannot be made, and Wrong Place is an actor behaviour that the scene below attaches
  // to itself. "Temple Number" is stored under its display name, so its value reaches the field
  // _TemleNumber only through the script's name map.
  files["behaviors/test.json"] = R"([
    { "id": 900, "name": "Recorder", "class": "scripts.TestRecorder", "type": "actor", "attributes": [
        { "name": "Temple Number", "fullname": "Temple Number", "type": "number", "default": 0 },
        { "name": "_Items", "fullname": "Items", "type": "list", "default": [] },
        { "name": "_Table", "fullname": "Table", "type": "map", "default": {} },
        { "name": "_Music", "fullname": "Music", "type": "sound", "default": -1 },
        { "name": "_Other", "fullname": "Other", "type": "actor", "default": null },
        { "name": "_Nope", "fullname": "Nope", "type": "text", "default": "x" } ] },
    { "id": 901, "name": "Echo", "class": "scripts.TestEcho", "type": "actor", "attributes": [] },
    { "id": 902, "name": "Ghost", "class": "scripts.Nope", "type": "actor", "attributes": [] },
    { "id": 903, "name": "Scene Counter", "class": "scripts.TestSceneCounter", "type": "scene", "attributes": [
        { "name": "Temple Number", "fullname": "Temple Number", "type": "number", "default": 0 } ] },
    { "id": 904, "name": "Wrong Place", "class": "scripts.TestEcho", "type": "actor", "attributes": [] },
    { "id": 905, "name": "Flaky", "class": "scripts.TestFlaky", "type": "actor", "attributes": [] },
    { "id": 906, "name": "Bare", "class": "virelon.behavior.ActorScript", "type": "actor", "attributes": [] } ])";
  // The text is cut in two so that Flaky can be spliced in as the third behaviour of Rec. The
  // attach order matters to the tests: Recorder comes before Echo, so Echo's result is the one a
  // shout returns.
  files["actors/types.json"] = std::string(R"([
    { "id": 20, "name": "Rec", "sprite": "Box", "physicsMode": "simple", "behaviors": [
        { "behavior": "Recorder", "attributes": { "Temple Number": 3, "Items": [1, 2], "Other": "thisactor" } },
        { "behavior": "Echo" })") +
                                 (flaky ? R"(, { "behavior": "Flaky" })" : "") + R"( ] },
    { "id": 21, "name": "Ghosted", "sprite": "Box", "physicsMode": "simple", "behaviors": [ { "behavior": "Ghost" } ] },
    { "id": 22, "name": "Plain", "sprite": "Box", "physicsMode": "simple", "behaviors": [ { "behavior": "Bare" } ] } ])";
  // Ghosted is placed twice, so its missing class is reported twice, once for each owner.
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 320, "height": 180, "layers": [ { "name": "Main" } ],
    "actors": [ { "type": "Rec", "x": 16, "y": 16 }, { "type": "Ghosted", "x": 64, "y": 16 },
                { "type": "Ghosted", "x": 96, "y": 16 }, { "type": "Plain", "x": 128, "y": 16 } ],
    "behaviors": [ { "behavior": "Scene Counter", "attributes": { "Temple Number": 5 } },
                   { "behavior": "Wrong Place" } ] })";
  return files;
}

class Messages : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    registerTestScripts();
    log().clear();
  }
  // Called by each test rather than by SetUp, because a test may have to choose the flaky variant
  // and set TestFlaky::failures before any creation code runs.
  void start(bool flaky = false) {
    // The capture ends with this function, so a test that opens its own sees only the traces made
    // after loading.
    core::TraceCapture capture;
    startGame(messagesGame(flaky));
    startTraces = messages(capture);
    rec = firstOfType(20);
    ASSERT_NE(rec, nullptr);
    log().clear();
  }
  std::vector<std::string> startTraces;
  ActorPtr rec;
};

TEST_F(Messages, ScriptsAreMadeByClassNameWithTheirAttributesAndTraces) {
  start();
  auto script = std::dynamic_pointer_cast<TestRecorder>(scriptOf("Recorder", rec));
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->scriptInit);
  EXPECT_EQ(script->behavior()->name, "Recorder");
  EXPECT_EQ(script->actor, rec);
  EXPECT_EQ(script->toString(), "TestRecorder");
  // The 3 is the actor type's own value, which wins over the declared default of 0.
  EXPECT_EQ(script->_TemleNumber.get(), 3.0);  // mapped through the name map
  ASSERT_TRUE(script->_Items.get());
  EXPECT_EQ(*script->_Items.get(), (core::List{Value(1), Value(2)}));
  // The type gives no Table, so the default {} applies: a real table that is empty, not a null
  // one.
  ASSERT_TRUE(script->_Table.get());
  EXPECT_TRUE(script->_Table->empty());
  EXPECT_EQ(script->_Music.get(), nullptr);  // sound -1
  EXPECT_EQ(script->_Other.get(), rec);      // "thisactor" is the behaviour's own actor
  // The script's list is its own copy, never the attribute's.
  auto behavior = rec->behaviors->find("Recorder");
  // The references are compared here, not the contents. With a shared list, a script that changed
  // its items would also change the stored attribute from which later scripts are filled.
  EXPECT_NE(behavior->attributes.find("1")->get()->getRealValue().asList(), script->_Items.get());
  // Field order: declared attributes, then the bases' fields.
  const std::vector<std::string> fields = script->fieldNames();
  const std::vector<std::string> expected{"_TemleNumber", "_Items", "_Table", "_Music", "_Other", "actor", "wrapper",
                                          "propertyChangeListeners", "equalityPairs", "checkProperties", "nameMap",
                                          "attributeTweens", "scriptInit"};
  EXPECT_EQ(fields, expected);
  // The name map belongs to the class and not to the declaration: it has "Actor", which the
  // behaviour does not declare, and lacks "Nope", which it does.
  EXPECT_EQ(script->nameMap->keys(), (std::vector<std::string>{"Actor", "Temple Number", "Items", "Table", "Music", "Other"}));

  // One trace per failing owner and per failing attribute; the game runs on.
  // The scene's behaviours start first, then the placed actors' in creation order.
  const std::vector<std::string> wanted{
      "Actor behavior Wrong Place failed to init because parent is scene.  Open and save the scene to resolve this "
      "error.",
      "Could not init attribute: _Nope - Invalid field:_Nope",
      "Could not init Behavior: Ghost with scripts.Nope",
      "Could not init Behavior: Ghost with scripts.Nope",
  };
  // Keeps only the lines about behaviours and attributes, so other loading traces do not matter.
  // The search text "ehavior" matches both "Behavior" and "behavior".
  std::vector<std::string> behaviourTraces;
  for (const std::string& line : startTraces) {
    if (line.find("ehavior") != std::string::npos || line.find("attribute") != std::string::npos)
      behaviourTraces.push_back(line);
  }
  EXPECT_EQ(behaviourTraces, wanted);
  auto ghost = firstOfType(21);
  EXPECT_TRUE(ghost->shout("_customEvent_Ping").isNull());
  // A behaviour whose class could not be made still has a script, a plain SceneScript, so messages
  // to its owner find something to call and come back null.
  EXPECT_NE(std::dynamic_pointer_cast<virelon::behavior::SceneScript>(scriptOf("Ghost", ghost)), nullptr);
  // The engine's plain actor script, named as a behaviour's class, is made for its own actor.
  const ActorPtr plain = firstOfType(22);
  ASSERT_NE(plain, nullptr);
  const auto bare = std::dynamic_pointer_cast<virelon::behavior::ActorScript>(scriptOf("Bare", plain));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->actor, plain);
  EXPECT_EQ(bare->ownActor(), plain);
  step(3);
}

// A recycled actor comes back with new scripts: what was bound to the old ones does nothing, and
// the new ones' tables are as new ones are (empty, the name table holding the class's entries),
// whether the old tables were as made, changed, or still held by someone else.
TEST_F(Messages, ARecycledActorComesBackWithNewScriptsWhoseTablesAreAsNew) {
  start();
  ASSERT_TRUE(rec->layer);
  // Read while the actor is in play, since each row below has to bring it back on this same layer.
  const int32_t layerID = rec->layer->ID;
  const std::vector<std::string> names{"Actor", "Temple Number", "Items", "Table", "Music", "Other"};
  struct Row {
    const char* what;
    std::function<void(virelon::behavior::Script&)> change;
    bool hold;  // someone else holds the old name table
  };
  const std::vector<Row> rows{
      {"as made", [](virelon::behavior::Script&) {}, false},
      {"an entry changed", [](virelon::behavior::Script& s) { s.nameMap->set("Items", Value("_Other")); }, false},
      {"an entry added", [](virelon::behavior::Script& s) { s.nameMap->set("Extra", Value("_Extra")); }, false},
      {"an entry removed", [](virelon::behavior::Script& s) { s.nameMap->remove("Other"); }, false},
      {"held elsewhere", [](virelon::behavior::Script&) {}, true},
  };
  // The rows share one actor, so each begins with the scripts the row before it brought back. A
  // change that survived recycling would show in its own row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::weak_ptr<virelon::behavior::Script> old;
    Value oldPing;
    core::MapRef held, heldValues;
    rec->setActorValue("Score", Value(4));
    // Takes a second reference to the actor-value table after Score is set, to show later that
    // recycling does not empty a table someone else still uses.
    if (row.hold) heldValues = rec->registry;
    {
      // The inner block drops this strong reference before the actor is recycled; otherwise the
      // old script could not expire and the check below would fail.
      const auto script = scriptOf("Recorder", rec);
      ASSERT_TRUE(script);
      old = script;
      oldPing = script->getMember("_customEvent_Ping");
      ASSERT_EQ(oldPing.call({}), Value(1));
      // Puts something into the three other tables, so that finding them empty on the new script
      // proves they were not carried over.
      script->propertyChangeListeners->set("_TemleNumber", Value::list());
      script->attributeTweens->set("_TemleNumber", Value(1));
      script->equalityPairs->push_back(Value(2));
      row.change(*script);
      if (row.hold) held = script->nameMap;
    }
    engine().recycleActor(rec);
    // The pool has to hand back this very actor. With another one, the checks below would say
    // nothing about recycling.
    ASSERT_EQ(engine().getRecycledActorOfTypeOnLayer(rec->type, 16, 16, layerID), rec);
    // oldPing is still held at this point, so this also shows that a callable read by name does
    // not keep its script alive.
    EXPECT_TRUE(old.expired());
    EXPECT_TRUE(oldPing.call({}).isNull()) << "bound to the old script";
    const auto fresh = std::dynamic_pointer_cast<TestRecorder>(scriptOf("Recorder", rec));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->scriptInit);
    EXPECT_EQ(fresh->nameMap->keys(), names);
    // The key list alone would miss the row that changed an entry: there "Items" led to "_Other"
    // while the keys stayed the same. So the fields behind the names are compared too.
    for (const auto& [display, field] : std::vector<std::pair<std::string, std::string>>{
             {"Actor", "actor"}, {"Temple Number", "_TemleNumber"}, {"Items", "_Items"}, {"Other", "_Other"}}) {
      EXPECT_EQ(fresh->nameMap->get(display), Value(field)) << display;
    }
    EXPECT_EQ(fresh->_TemleNumber.get(), 3.0) << "the stored value, through the name table";
    EXPECT_EQ(fresh->_Other.get(), rec);
    EXPECT_TRUE(fresh->propertyChangeListeners->empty());
    EXPECT_TRUE(fresh->attributeTweens->empty());
    EXPECT_TRUE(fresh->equalityPairs->empty());
    EXPECT_TRUE(rec->registry->empty()) << "a new empty actor-value table";
    EXPECT_EQ(rec->say("Recorder", "_customEvent_Ping"), Value(1)) << "the new script's handler";
    if (row.hold) {
      // Compares identity: clearing the old table in place and using it again would also give the
      // right keys, but would change it under its holder.
      EXPECT_NE(fresh->nameMap.get(), held.get()) << "a new table, not the one someone holds";
      EXPECT_EQ(held->keys(), names) << "the held table keeps what it had";
      EXPECT_NE(rec->registry.get(), heldValues.get());
      EXPECT_EQ(heldValues->get("Score"), Value(4));
    }
  }
}

TEST_F(Messages, ShoutSayAndBlocksFollowAttachOrderAndSwallowThrownTexts) {
  start();
  struct Row {
    const char* what;
    std::function<Value()> send;
    Value result;
    std::vector<std::string> log;
  };
  // The rows run in order and share state: Echo stays disabled from the row that disables it until
  // the row that enables it. For Ping, Recorder answers 1 without logging and Echo answers 2 and
  // logs, so the result tells who answered last: 2 with both enabled, 1 with Echo disabled. A
  // message nobody handles leaves a forward line from each script and gives null.
  const std::vector<Row> rows{
      {"last receiver's result", [&] { return rec->shout("_customEvent_Ping"); }, Value(2), {"echo ping"}},
      {"say one", [&] { return rec->say("Recorder", "_customEvent_Ping"); }, Value(1), {}},
      {"block with arguments", [&] { return rec->say("Recorder", "_customBlock_Add", Value::list({2, 3.5})); },
       Value(5.5), {}},
      {"unknown message", [&] { return rec->shout("_customEvent_Nothing"); }, Value(),
       {"recorder forward _customEvent_Nothing", "echo forward _customEvent_Nothing"}},
      {"thrown text", [&] { return rec->shout("_customEvent_Throw"); }, Value(),
       {"recorder forward _customEvent_Throw", "echo forward _customEvent_Throw"}},
      {"say to a missing behaviour", [&] { return rec->say("Nobody", "_customEvent_Ping"); }, Value(), {}},
      {"disabled: skipped by shout",
       [&] {
         rec->disableBehavior("Echo");
         return rec->shout("_customEvent_Ping");
       },
       Value(1), {}},
      {"disabled: say gives null", [&] { return rec->say("Echo", "_customEvent_Ping"); }, Value(), {}},
      {"enabled again",
       [&] {
         rec->enableBehavior("Echo");
         return rec->shout("_customEvent_Ping");
       },
       Value(2), {"echo ping"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    log().clear();
    EXPECT_EQ(row.send(), row.result);
    EXPECT_EQ(log(), row.log);
  }
}

TEST_F(Messages, BehavioursJoiningDuringAShoutWaitForTheNextAndTheLaterNameWins) {
  start();
  rec->shout("_customEvent_Grow");
  EXPECT_EQ(log(), (std::vector<std::string>{"recorder forward _customEvent_Grow", "echo grow"}));
  // Recorder, the first Echo, and a second Echo that joined during the shout. The newcomer logged
  // nothing above because it was not yet among the receivers.
  ASSERT_EQ(rec->behaviors->behaviors().size(), 3u);
  log().clear();
  EXPECT_EQ(rec->shout("_customEvent_Ping"), Value(2));
  EXPECT_EQ(log(), (std::vector<std::string>{"echo ping", "echo ping"}));  // both "Echo"s
  // By name, the later one: disabling "Echo" leaves the first one receiving shouts.
  rec->disableBehavior("Echo");
  // Positions follow attach order: 0 is Recorder, 1 the Echo from the actor type, 2 the one that
  // joined later.
  EXPECT_TRUE(rec->behaviors->behaviors()[1]->enabled);
  EXPECT_FALSE(rec->behaviors->behaviors()[2]->enabled);
}

TEST_F(Messages, AttributesByNameReadEitherNameButWriteOnlyTheField) {
  start();
  // Open for the whole test, so the two warnings expected further down also prove that the other
  // reads and writes traced nothing.
  core::TraceCapture capture;
  EXPECT_EQ(rec->getValue("Recorder", "Temple Number"), Value(3.0));
  EXPECT_EQ(rec->getValue("Recorder", "_TemleNumber"), Value(3.0));
  EXPECT_EQ(rec->getValue("Recorder", "actor"), Value(rec));
  EXPECT_EQ(rec->getValue("Recorder", "Actor"), Value(rec));  // through the name map
  EXPECT_TRUE(scriptOf("Recorder", rec)->getMember("Actor").isNull());  // a display name is no member
  rec->setValue("Recorder", "_TemleNumber", Value("12.5 rooms"));     // converted to a number
  EXPECT_EQ(rec->getValue("Recorder", "Temple Number"), Value(12.5));
  // Caught by hand instead of with EXPECT_THROW so that the error's text can be checked. Unlike a
  // read, a write does not go through the name map, and its error reaches the caller.
  try {
    rec->setValue("Recorder", "Temple Number", Value(9));
    ADD_FAILURE() << "a display name is not a field";
  } catch (const core::ScriptError& e) {
    EXPECT_EQ(e.text(), "Invalid field:Temple Number");
  }
  // The refused write left the earlier value in place.
  EXPECT_EQ(rec->getValue("Recorder", "_TemleNumber"), Value(12.5));
  // A disabled behaviour is still read and written.
  rec->disableBehavior("Recorder");
  rec->setValue("Recorder", "_TemleNumber", Value(1));
  EXPECT_EQ(rec->getValue("Recorder", "_TemleNumber"), Value(1.0));
  EXPECT_TRUE(rec->getValue("Nobody", "x").isNull());
  rec->setValue("Nobody", "x", Value(1));
  EXPECT_EQ(messages(capture), (std::vector<std::string>{"Warning: Behavior does not exist - Nobody",
                                                         "Warning: Behavior does not exist - Nobody"}));
  // A destroyed manager (its owner is gone) answers null and writes nothing, silently.
  {
    virelon::behavior::BehaviorManager gone;
    gone.destroy();
    // Drops the two warnings already checked, so that any line left afterwards comes from the
    // destroyed manager.
    capture.clear();
    EXPECT_TRUE(gone.getAttribute("Recorder", "_TemleNumber").isNull());
    gone.setAttribute("Recorder", "_TemleNumber", Value(2));
    EXPECT_TRUE(messages(capture).empty());
  }
  // Reading a method by name gives a callable bound to the script.
  auto script = scriptOf("Recorder", rec);
  const Value add = script->getMember("_customBlock_Add");
  ASSERT_TRUE(add.isFunction());
  EXPECT_EQ(add.call({Value(1), Value(2)}), Value(3.0));
  // Methods of the script's bases are reached by name like its own, and an unknown name gives null
  // instead of an error.
  EXPECT_TRUE(script->getMember("forwardMessage").isFunction());
  EXPECT_TRUE(script->getMember("nothingHere").isNull());
}

TEST_F(Messages, SceneBehavioursThroughTheScriptingInterface) {
  start();
  EXPECT_TRUE(Script::sceneHasBehavior("Scene Counter"));
  // The scene's own value 5 wins over the declared default of 0, as with actor types.
  EXPECT_EQ(Script::getValueForScene("Scene Counter", "Temple Number"), Value(5.0));
  Script::setValueForScene("Scene Counter", "_TemleNumber", Value(6));
  EXPECT_EQ(Script::getValueForScene("Scene Counter", "_TemleNumber"), Value(6.0));
  EXPECT_THROW(Script::setValueForScene("Scene Counter", "Temple Number", Value(1)), core::ScriptError);
  // The handler's results go with the arguments, 4 to 5 and 1 to 2, so a list passed to shout or
  // say arrives as the handler's arguments.
  EXPECT_EQ(Script::shoutToScene("_customEvent_Count", Value::list({4})), Value(5.0));
  EXPECT_EQ(Script::sayToScene("Scene Counter", "_customEvent_Count", Value::list({1})), Value(2.0));
  Script::disableBehaviorForScene("Scene Counter");
  EXPECT_FALSE(Script::isBehaviorEnabledForScene("Scene Counter"));
  EXPECT_TRUE(Script::shoutToScene("_customEvent_Count", Value::list({4})).isNull());
  scriptOf("Scene Counter")->enabled();
  // A scene script's disableThisBehavior reaches the scene's manager.
  Script::enableBehaviorForScene("Scene Counter");
  scriptOf("Scene Counter")->disableThisBehavior();
  EXPECT_FALSE(Script::isBehaviorEnabledForScene("Scene Counter"));
  // Game attributes: the name's text form is the key.
  Script::setGameAttribute("Score", Value(3));
  // The numeric key 3 and the text "3" name the same attribute, as the read below shows.
  engine().setGameAttribute(Value(3), Value("three"));
  EXPECT_EQ(Script::getGameAttribute("Score"), Value(3));
  EXPECT_EQ(Script::getGameAttribute("3"), Value("three"));
  EXPECT_TRUE(Script::getGameAttribute("Nothing").isNull());
}

TEST_F(Messages, FailedCreationCodeRunsAgainOnTheNextEnable) {
  // Has to be set before start, since the first failure happens while the game loads. The second
  // comes with the first enableBehavior, and the next call succeeds.
  TestFlaky::failures = 2;
  start(true);
  core::TraceCapture capture;
  auto flaky = scriptOf("Flaky", rec);
  EXPECT_FALSE(flaky->scriptInit);
  // Failing creation code does not disable the behaviour; only scriptInit tells that it has yet to
  // succeed.
  EXPECT_TRUE(rec->isBehaviorEnabled("Flaky"));
  const auto& lines = startTraces;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Error in when created for behavior: Flaky\nnot yet"), lines.end());
  capture.clear();
  rec->enableBehavior("Flaky");  // throws again: two trace lines, still enabled
  EXPECT_EQ(messages(capture), (std::vector<std::string>{"Error in when created for behavior: Flaky", "not yet"}));
  EXPECT_FALSE(flaky->scriptInit);
  rec->enableBehavior("Flaky");
  EXPECT_TRUE(flaky->scriptInit);
  rec->enableBehavior("Flaky");  // runs no more
  // Two entries for three enables: the failing run and the successful one, as the last enable ran
  // nothing. The run during loading is absent because start clears the log.
  EXPECT_EQ(log(), (std::vector<std::string>{"flaky init", "flaky init"}));
}

TEST_F(Messages, PropertyChangeListenersMayRemoveThemselvesFromBothLists) {
  start();
  auto script = scriptOf("Recorder", rec);
  std::vector<std::string> calls;
  // Declared before it is assigned because the function captures it by reference and needs its own
  // value to find itself in the list.
  Value selfRemoving;
  selfRemoving = Value::function([&](std::span<const Value> a) {
    calls.push_back("pair " + a[0].toString());
    core::removeListener(a[1].asList(), selfRemoving);
    return Value();
  });
  const Value always = Value::function([&](std::span<const Value> a) {
    calls.push_back("always " + a[0].toString());
    return Value();
  });
  EXPECT_FALSE(script->checkProperties);
  // Naming a second property files the listener as a pair, to be called when either changes; the
  // null in the next call means a single property. Setting 4 calls both listeners, and the pair
  // removes itself. Setting _Items then calls nobody, and setting 5 reaches only the single one.
  script->addPropertyChangeListener("_TemleNumber", Value("_Items"), selfRemoving);
  script->addPropertyChangeListener("_TemleNumber", Value(), always);
  rec->setValue("Recorder", "_TemleNumber", Value(4));
  rec->setValue("Recorder", "_Items", Value::list());
  rec->setValue("Recorder", "_TemleNumber", Value(5));
  // The self-removing listener left both lists in its first call; the one after it still ran.
  EXPECT_EQ(calls, (std::vector<std::string>{"pair 4", "always 4", "always 5"}));
  EXPECT_TRUE(script->equalityPairs->empty());
  selfRemoving = Value();
}

}  // namespace
}  // namespace behaviortest
