// Saved games and web calls through the scripting interface: a scene script saves the game
// attributes and the next run of the program, on the same store folder, loads them back; HTTP
// requests against a server on 127.0.0.1 the test starts; pages opened in record mode.
#include <chrono>
#include <thread>

#include "behavior/BehaviorWorld.h"
#include "behavior/TestScripts.h"
#include "core/ScriptError.h"
#include "net/LocalHttpServer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlOpener.h"
#include "scripts/shared/ScriptBase.h"
#include "store/SameValue.h"
#include "virelon/utils/PlatformSaveStores.h"
#include "virelon/utils/SaveText.h"
#include "virelon/utils/Utils.h"

namespace behaviortest {

// Exercises the scripting interface from a running game down to real files and a real local
// server. For saves, a scene script loads, counts the run and saves on its own at creation, so a
// test just starts the game, restarts it over the same folder and compares attributes; save
// results come back through a static vector. For the web, a test issues requests, pumps
// Script::updateWeb until the expected callbacks have arrived, then checks what they received.
packer::DescriptionFiles apiGame();

namespace {

// Loads the store at creation; on the first run (no "Runs" yet) sets the attributes; counts the
// run and saves.
class TestSaver : public scripts::SceneBehavior<TestSaver> {
 public:
  void init() override {
    Script::loadGame("mySave");
    const Value runs = Script::getGameAttribute("Runs");
    // A null count means nothing was loaded, so the sample values are set in the first run only.
    // Later runs leave them alone, and whatever the test then finds must have come from the store.
    if (runs.isNull()) {
      Script::setGameAttribute("Death Counter", Value(12));
      Script::setGameAttribute("Best", Value(12.5));
      Script::setGameAttribute("Music On", Value(false));
      Script::setGameAttribute("Player", Value("Vosk \"the\" brave: 100%"));
      // The nulls between 1 and 4 check that empty places keep their positions through the save
      // text.
      Script::setGameAttribute("Levels Completed List", Value::list({Value(1), Value(), Value(), Value(4)}));
      Script::setGameAttribute("Records", Value::map({{"1-1", Value::map({{"time", Value(31.25)}})}}));
    }
    // Written after the load, which supplies the old count: null gives 1, a loaded 1 gives 2.
    Script::setGameAttribute("Runs", Value(runs.isNull() ? 1 : Script::asNumber(runs) + 1));
    Script::saveGame("mySave", Value::function([](std::span<const Value> args) {
                       // Anything but a single true as first argument, including a call without
                       // arguments, is recorded as false.
                       saved.push_back(!args.empty() && args[0].isBool() && args[0].asBool());
                       return Value();
                     }));
  }
  // Static, so it outlives the script object and gathers one entry per save over several runs.
  static inline std::vector<bool> saved;
};

// The scene finds the behavior by the name "Saver", and the class text must equal the one
// registered in ScriptSaves::SetUp.
packer::DescriptionFiles saverGame() {
  auto files = baseGame();
  files["behaviors/test.json"] = R"([
    { "id": 910, "name": "Saver", "class": "scripts.TestSaver", "type": "scene", "attributes": [] } ])";
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 320, "height": 180, "layers": [ { "name": "Main" } ],
    "behaviors": [ { "behavior": "Saver" } ] })";
  return files;
}

class ScriptSaves : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    // SetUp runs for each test, but the class is registered once per process.
    static bool registered = false;
    if (!registered) {
      core::registry().add(virelon::behavior::registerScriptClass<TestSaver>("scripts.TestSaver"));
      registered = true;
    }
    // The process id keeps test processes running at the same time out of each other's folder; the
    // removal below clears leftovers from an earlier process with the same id.
    folder_ = std::filesystem::temp_directory_path() / ("script-saves-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    TestSaver::saved.clear();
    run();
  }
  void TearDown() override {
    BehaviorWorld::TearDown();
    // Comes after the world's teardown, whose exit flush still writes the stores, and before the
    // folder is deleted.
    virelon::utils::Utils::setSaveStores(nullptr);
    std::filesystem::remove_all(folder_);
  }
  // One run of the program over the store folder (a new store object, as after a restart).
  void run() {
    // Both ways to the store get the same object, and before the game starts, because
    // TestSaver::init loads from it.
    virelon::Input::store = std::make_shared<platform::SharedObjectStore>(
        folder_, std::make_shared<virelon::utils::SaveTextCodec>());
    virelon::utils::Utils::setSaveStores(std::make_shared<virelon::utils::PlatformSaveStores>(virelon::Input::store));
    startGame(saverGame());
    step(2);
  }
  void restart() {
    // Named with its class on purpose: this fixture's own TearDown would delete the folder the
    // next run has to read.
    BehaviorWorld::TearDown();  // the program's end: the exit flush writes every store
    run();
  }
  std::filesystem::path folder_;
};

TEST_F(ScriptSaves, behavior_AttributesSavedComeBackAfterARestart) {
  // A deep copy, so the nested list and map of the first run stay independent of the engine's
  // data.
  const core::MapRef first = core::deepCopy(Value(engine().gameAttributes)).asMap();
  EXPECT_EQ(first->get("Runs"), Value(1));
  // Checked before the restart, so the file comes from the save itself and not from the exit
  // flush.
  ASSERT_TRUE(std::filesystem::exists(folder_ / "mySave.sol"));
  restart();
  const core::MapRef second = engine().gameAttributes;
  EXPECT_EQ(TestSaver::saved, (std::vector<bool>{true, true}));
  EXPECT_EQ(second->get("Runs"), Value(2));
  for (const auto& entry : *first) {
    // "Runs" is the one attribute meant to differ, 1 against 2.
    if (entry.key == "Runs") continue;
    EXPECT_TRUE(storetest::sameValue(second->get(entry.key), entry.value)) << entry.key;
  }
  EXPECT_TRUE(Script::checkData("mySave", "Best"));
  EXPECT_FALSE(Script::checkData("mySave", "Nowhere"));
  Script::saveData("mySave", "Extra", Value::list({Value("x")}));
  EXPECT_TRUE(storetest::sameValue(Script::loadData("mySave", "Extra"), Value::list({Value("x")})));
}

TEST_F(ScriptSaves, behavior_RefusedStoreNameIsAThrownText) {
  for (const std::string name : {"", "my save", "a:b", "what?"}) {
    try {
      Script::saveGame(name);
      // Reached only when the name was accepted; the failure is noted and the remaining names are
      // still tried.
      ADD_FAILURE() << name;
    } catch (const core::ScriptError& e) {
      EXPECT_EQ(e.text(), "Error #2134: Cannot create SharedObject.");
    }
  }
}

// ---- web -------------------------------------------------------------------------------------

class ScriptWeb : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    registerTestScripts();
    startGame(apiGame());
    Script::useUrlOpener(std::make_unique<platform::UrlOpener>(platform::UrlOpener::Mode::Record));
  }
  void TearDown() override {
    Script::useUrlOpener(nullptr);
    BehaviorWorld::TearDown();
  }
  // Delivers finished requests until `done` holds (at most five seconds).
  template <class F>
  bool pumpUntil(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until) {
      Script::updateWeb();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked again after the loop, so an answer delivered by the last update before the deadline
    // still counts.
    return done();
  }
  Value collector(std::vector<Value>& events) {
    // Holds the vector by reference, so it must outlive every request that can still answer.
    return Value::function([&events](std::span<const Value> args) {
      events.push_back(args.empty() ? Value() : args[0]);
      return Value();
    });
  }
  testnet::LocalHttpServer server;
};

TEST_F(ScriptWeb, behavior_GetAndPostReachTheServer) {
  std::vector<Value> events;
  Script::visitURL(server.url("/hello"), collector(events));
  ASSERT_TRUE(pumpUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(events[0].asMap()->get("data"), Value("hello world"));
  EXPECT_EQ(events[0].asMap()->get("status"), Value(200));

  Script::postToURL(server.url("/echo"), Value("name=Vosk the brave&score=12"), collector(events));
  ASSERT_TRUE(pumpUntil([&] { return events.size() == 2; }));
  // The echo shows method, content type and body: spaces became %20 while the = and & between
  // fields stayed.
  EXPECT_EQ(events[1].asMap()->get("data"),
            Value("POST|application/x-www-form-urlencoded|name=Vosk%20the%20brave&score=12"));

  // A null body is still sent as a form POST, with nothing after the last bar.
  Script::postToURL(server.url("/echo"), Value(), collector(events));
  ASSERT_TRUE(pumpUntil([&] { return events.size() == 3; }));
  EXPECT_EQ(events[2].asMap()->get("data"), Value("POST|application/x-www-form-urlencoded|"));
}

TEST_F(ScriptWeb, behavior_DefaultHandlerRefusedAddressesAndTheClosedPost) {
  {
    core::TraceCapture capture;
    Script::visitURL(server.url("/hello"));
    ASSERT_TRUE(pumpUntil([&] { return !capture.lines().empty(); }));
    EXPECT_EQ(messages(capture), std::vector<std::string>{"Visited URL: " + server.url("/hello")});
  }
  {
    core::TraceCapture capture;
    Script::visitURL("file:///etc/passwd");
    Script::postToURL("javascript:alert(1)", Value("a=1"));
    // Checked without pumping: both refusals are traced during the calls themselves.
    EXPECT_EQ(messages(capture), (std::vector<std::string>{"Cannot open URL.", "Cannot open URL."}));
  }
  // A POST still unanswered after half a second of game time is closed: no callback.
  std::vector<Value> events;
  Script::postToURL(server.url("/slow"), Value(), collector(events));
  // Two requests are /hello and /slow, as the refused addresses never got here. Waiting makes sure
  // the POST is at the server before game time moves.
  ASSERT_TRUE(server.waitForRequests(2));
  // At 100 steps a second, 51 steps is just past the half second.
  step(51);
  server.releaseSlow();
  // Real time for the late answer to travel back, so that the update below would deliver it if the
  // request were still open.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Script::updateWeb();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Script::httpClient().pending(), 0u);
}

TEST_F(ScriptWeb, behavior_BrowserAndShareAddress) {
  Script::openURLInBrowser("https://example.org/vosk");
  Script::openURLInBrowser("file:///etc/passwd");  // refused by the opener
  Script::simpleTweet("Two words", "https://example.org/x");
  const auto& opened = Script::urlOpener().opened();
  // Three calls but two entries, since the refused address is not recorded.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://example.org/vosk");
  // Text and address are joined by a space and then encoded as one value, hence %20 between them
  // and %3A%2F%2F for "://".
  EXPECT_EQ(opened[1], Script::tweetAddress + "Two%20words%20https%3A%2F%2Fexample.org%2Fx");
}

}  // namespace
}  // namespace behaviortest
