// Start-up: the "Error" path of every boot failure, the window, tracing, the preload list, the
// configuration's reload effects and the game reload.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Files.h"
#include "engine/EngineFixture.h"
#include "mbswriter/MbsWriter.h"
#include "platform/store/SharedObject.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/actor/Group.h"
#include "virelon/utils/SaveText.h"
#include "virelon/utils/Utils.h"

using enginetest::EngineTest;
using enginetest::Probe;
using virelon::Config;
using virelon::Engine;
using virelon::app::ApplicationMain;

namespace {

using Startup = EngineTest;

// The lines standard error got, but for the images the fixture's game leaves out (it has none:
// each is named once, as any missing image is).
std::vector<std::string> withoutImageWarnings(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (!(line.starts_with("Warning: ") && line.find("/assets/graphics/") != std::string::npos)) kept.push_back(line);
  }
  return kept;
}

TEST_F(Startup, BootFailuresShowErrorAndExitMinusOne) {
  struct Row {
    const char* name;
    std::function<void(const enginetest::GameFolder&)> breakIt;
    const char* message;  // the box's text
    // What standard error says after "Error: " and the folder: the file, what is wrong with it
    // and, when that is another text and a reason, the box's message (a parser's or reader's
    // complaint about the nothing a missing file reads as is none, nor is "check your logs").
    const char* logged;
  };
  const Row rows[] = {
      {"malformed configuration", [](auto& f) { f.writeText("config/game-config.json", "{\"stageWidth\": "); },
       "Error: Invalid char 0 at position 15", "config/game-config.json: Invalid char 0 at position 15"},
      {"missing configuration", [](auto& f) { f.remove("config/game-config.json"); }, "Error: Invalid char 0 at position 0",
       "config/game-config.json: no such file"},
      {"configuration that is a folder",
       [](auto& f) {
         f.remove("config/game-config.json");
         std::filesystem::create_directory(f.root() / "config/game-config.json");
       },
       "Error: Invalid char 0 at position 0", "config/game-config.json: a folder, not a file"},
      {"empty configuration", [](auto& f) { f.writeText("config/game-config.json", ""); },
       "Error: Invalid char 0 at position 0", "config/game-config.json: the file is empty"},
      {"blank configuration", [](auto& f) { f.writeText("config/game-config.json", " \n\t\r\n"); },
       "Error: Invalid char 0 at position 5", "config/game-config.json: the file holds only blanks"},
      {"configuration over the bound",
       [](auto& f) {
         f.writeText("config/game-config.json", std::string(std::size_t(16) << 20, ' ') + "{}");
       },
       "Error: config/game-config.json: 16777218 bytes, more than the 16 MiB a configuration file may hold",
       "config/game-config.json: 16777218 bytes, more than the 16 MiB a configuration file may hold"},
      {"configuration that is no object", [](auto& f) { f.writeText("config/game-config.json", "[1, 2]"); },
       "Error: config/game-config.json does not hold a JSON object",
       "config/game-config.json: not a JSON object (config/game-config.json does not hold a JSON object)"},
      {"missing game data", [](auto& f) { f.remove("assets/data/game.mbs"); },
       "Error: Data - Could not load game. Check your logs for a possible cause.",
       "assets/data/game.mbs: no such file"},
      {"missing resource list", [](auto& f) { f.remove("assets/data/resources.mbs"); },
       "Error: Can't read mbs. Wrong version.", "assets/data/resources.mbs: no such file"},
      // refused by its size, unread (the file is sparse: it takes no room on the disk)
      {"resource list too long to read",
       [](auto& f) { std::filesystem::resize_file(f.root() / "assets/data/resources.mbs", core::kMaxWholeFileBytes + 1); },
       "Error: Can't read mbs. Wrong version.",
       "assets/data/resources.mbs: 67108865 bytes, more than the 64 MiB a file read whole may hold"},
      {"wrong version",
       [](auto& f) {
         auto bytes = enginetest::validImage();
         bytes[3] = 2;
         f.writeBytes("assets/data/behaviors.mbs", bytes);
       },
       "Error: Can't read mbs. Wrong version.", "assets/data/behaviors.mbs: Can't read mbs. Wrong version."},
      {"wrong schema tag",
       [](auto& f) {
         auto bytes = enginetest::validImage();
         bytes[7] ^= 0x55;
         f.writeBytes("assets/data/scenes.mbs", bytes);
       },
       "Error: Can't read mbs. Wrong typedef info.", "assets/data/scenes.mbs: Can't read mbs. Wrong typedef info."},
      {"first scene missing", [](auto& f) { f.remove("assets/data/scene-0.mbs"); }, "Error: Could not load scene: 0",
       "assets/data/scene-0.mbs: no such file (Could not load scene: 0)"},
      {"first scene of the wrong version",
       [](auto& f) {
         auto bytes = enginetest::validImage();
         bytes[3] = 2;
         f.writeBytes("assets/data/scene-0.mbs", bytes);
       },
       "Error: Could not load scene: 0", "assets/data/scene-0.mbs: Can't read mbs. Wrong version. (Could not load scene: 0)"},
      {"first scene not in the list",
       [](auto& f) {
         f.writeText("config/game-config.json", R"({"stageWidth": 480, "stageHeight": 270, "initSceneID": 9,
                                                    "gameScale": 1, "keys": {}, "scales": ["1x"]})");
       },
       "Error: Could not load scene: 9", "assets/data/scenes.mbs: lists no scene 9 (Could not load scene: 9)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    enginetest::GameFolder folder;
    row.breakIt(folder);
    virelon::app::setProgramFolder(folder.root());
    virelon::app::HeadlessHost runHost(folder.root());
    runHost.closeRequested = [] { return true; };
    core::TraceCapture traces;
    EXPECT_EQ(ApplicationMain::run(runHost), -1);
    EXPECT_EQ(runHost.messages(), std::vector<std::string>{row.message});
    EXPECT_EQ(withoutImageWarnings(runHost.errorLines()),
              std::vector<std::string>{"Error: " + (folder.root() / row.logged).string()});
    // Nothing of a failed engine stays hooked to the stage.
    EXPECT_EQ(Engine::engine, nullptr);
    EXPECT_FALSE(runHost.stage().hasEventListener(platform::events::kEnterFrame));
    TearDown();
  }
}

// A game whose scene list holds the sample scene under id 1 alone.
void listSceneOneAlone(const enginetest::GameFolder& folder) {
  mbs::tools::MbsWriter w(virelon::io::mbs::Typedefs::get());
  auto headers = std::make_shared<mbs::MbsListOf<virelon::io::mbs::MbsSceneHeader>>(w);
  headers->allocateNew(1);
  virelon::io::mbs::MbsSceneHeader& scene = headers->getNextObject();
  scene.setId(1);
  scene.setName("Level 1");
  w.header().setRoot(mbs::MbsDynamic{std::shared_ptr<mbs::MbsObject>(headers)});
  folder.writeBytes("assets/data/scenes.mbs", w.finish());
  std::filesystem::rename(folder.root() / "assets/data/scene-0.mbs", folder.root() / "assets/data/scene-1.mbs");
}

// Standard error names each value the configuration's keys do not take, and each key left out
// that no game runs without, with what was taken; the game starts with it (the first scene left
// out: the lowest scene id there is).
TEST_F(Startup, AConfigurationValueOfAWrongTypeIsNamedOnStandardErrorAndTheGameStarts) {
  folder.writeText("config/game-config.json", R"({"scaleMode": "NO_SCALING", "stageWidth": 480, "stageHeight": 270,
    "gameScale": 1, "scales": ["1x"], "keys": {}, "showConsole": "yes"})");
  listSceneOneAlone(folder);
  virelon::app::HeadlessHost runHost(folder.root());
  int sceneID = -1;
  runHost.closeRequested = [&] {
    if (Engine::engine != nullptr && Engine::engine->sceneInitialized) sceneID = Engine::engine->scene->getID();
    return true;
  };
  core::TraceCapture traces;
  EXPECT_EQ(ApplicationMain::run(runHost), 0);
  EXPECT_EQ(sceneID, 1);
  EXPECT_TRUE(runHost.messages().empty());
  const std::string file = "Warning: " + (folder.root() / "config/game-config.json").string() + ": ";
  EXPECT_EQ(withoutImageWarnings(runHost.errorLines()),
            (std::vector<std::string>{
                file + "initSceneID: left out, expected an integer from 0 to 2147483647 (taken as the lowest scene id)",
                file + "showConsole: expected a boolean, not text \"yes\" (taken as false)"}));
  TearDown();
}

// A save that cannot be written (here the store's folder name is taken by a file, which stops
// root too) is told once on standard error, with the file and the system's reason, tracing or
// not: the game's two saves and the exit save fail, one line says so.
TEST_F(Startup, ASaveThatCannotBeWrittenIsToldOnceOnStandardError) {
  folder.writeText("config/game-config.json", R"({"stageWidth": 480, "stageHeight": 270, "initSceneID": 0,
    "gameScale": 1, "scales": ["1x"], "keys": {}, "releaseMode": true})");
  folder.writeText("saves", "a file where the store's folder goes");
  virelon::Input::store = std::make_shared<platform::SharedObjectStore>(
      folder.root() / "saves", std::make_shared<virelon::utils::SaveTextCodec>());
  virelon::app::HeadlessHost runHost(folder.root());
  std::vector<bool> outcomes;
  runHost.closeRequested = [&] {
    for (double best : {12.5, 11.0}) {
      core::Map fields;
      fields.set("Best Time", core::Value(best));
      virelon::utils::Utils::saveMap(fields, "mySave", [&](bool written) { outcomes.push_back(written); });
    }
    return true;
  };
  core::TraceCapture traces;
  EXPECT_EQ(ApplicationMain::run(runHost), 0);
  EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
  EXPECT_EQ(withoutImageWarnings(runHost.errorLines()),
            std::vector<std::string>{"Error: " + (folder.root() / "saves/mySave.sol").string() +
                                     ": the save cannot be written: Not a directory (the file keeps what it held; "
                                     "each later save tries again)"});
  EXPECT_TRUE(traces.lines().empty());
  TearDown();
}

TEST_F(Startup, AGoodGameRunsAndEndsWithTheLoopsCode) {
  virelon::app::HeadlessHost runHost(folder.root());
  int frames = 0;
  bool running = false;
  runHost.closeRequested = [&] {
    running = Engine::engine != nullptr && Engine::started && Engine::engine->sceneInitialized;
    return ++frames > 3;
  };
  core::TraceCapture traces;
  EXPECT_EQ(ApplicationMain::run(runHost), 0);
  EXPECT_TRUE(runHost.messages().empty());
  EXPECT_TRUE(withoutImageWarnings(runHost.errorLines()).empty());
  EXPECT_TRUE(running);
  EXPECT_EQ(Engine::engine, nullptr);  // torn down before the host
  // The window opens at 1136 x 640 whatever the configuration says; the screen set-up resizes it.
  EXPECT_EQ(runHost.windowAttributes().get("width"), core::Value(1136));
  EXPECT_EQ(runHost.windowAttributes().get("height"), core::Value(640));
  EXPECT_EQ(runHost.platform().window().width(), 480);
  EXPECT_EQ(runHost.platform().window().height(), 270);
  EXPECT_EQ(ApplicationMain::meta.get("company"), core::Value("Virelon"));
  TearDown();  // while the host lives
}

TEST_F(Startup, TheExitSaveTracesWhatCannotBeWrittenAndTheProgramEndsNormally) {
  const std::filesystem::path saves = folder.root() / "saves";
  const auto store =
      std::make_shared<platform::SharedObjectStore>(saves, std::make_shared<virelon::utils::SaveTextCodec>());
  virelon::Input::store = store;
  auto good = store->getLocal("Good");
  good->data().set("Level", core::Value(7));
  // Values the save text cannot hold: an engine object, a list holding itself, nesting past the bound.
  auto self = core::makeList();
  self->push_back(core::Value(self));
  core::Value deep = core::Value(1);
  for (int i = 0; i <= virelon::utils::SaveText::kMaxDepth; ++i) deep = core::Value(core::makeList({deep}));
  const core::Value unwritable[] = {core::Value(std::static_pointer_cast<core::Object>(std::make_shared<virelon::models::Group>(9, "G"))), core::Value(self), deep};
  for (size_t i = 0; i < std::size(unwritable); ++i) {
    store->getLocal("Bad" + std::to_string(i))->data().set("x", unwritable[i]);
  }
  virelon::app::HeadlessHost runHost(folder.root());
  int frames = 0;
  runHost.closeRequested = [&] { return ++frames > 2; };
  core::TraceCapture traces;
  EXPECT_EQ(ApplicationMain::run(runHost), 0);
  EXPECT_TRUE(runHost.messages().empty());
  size_t failures = 0;
  for (const std::string& line : traces.lines()) failures += line.find(": Error: Failed to flush save file: ") != std::string::npos;
  EXPECT_EQ(failures, std::size(unwritable));
  EXPECT_TRUE(std::filesystem::exists(saves / "Good.sol"));
  // A store that failed keeps its fields and is written once it holds writable values again.
  auto bad = store->getLocal("Bad0");
  bad->data().set("x", core::Value(3));
  EXPECT_EQ(bad->flush(), platform::FlushStatus::FLUSHED);
  EXPECT_TRUE(std::filesystem::exists(saves / "Bad0.sol"));
  self->clear();  // the list held itself
  TearDown();
}

TEST_F(Startup, AScriptEndingTheGameEndsTheLoopAfterItsFrameAndTheExitSaveRuns) {
  const std::filesystem::path saves = folder.root() / "saves";
  virelon::Input::store =
      std::make_shared<platform::SharedObjectStore>(saves, std::make_shared<virelon::utils::SaveTextCodec>());
  virelon::Input::store->getLocal("Progress")->data().set("Level", core::Value(3));
  virelon::app::HeadlessHost runHost(folder.root());
  int framesAfterTheCall = 0;
  bool asked = false;
  runHost.closeRequested = [&] {
    if (!asked && Engine::engine != nullptr && Engine::started && Engine::engine->sceneInitialized) {
      asked = true;
      // Asked from inside a frame, as a menu's button does.
      runHost.stage().addEventListener(platform::events::kEnterFrame, [&](platform::Event&) {
        if (framesAfterTheCall++ == 0) virelon::behavior::Script::exitGame();
      });
    }
    return framesAfterTheCall > 5;  // the loop was not ended by the call
  };
  // Leaving the process from inside the loop would end this test with success: make it a failure.
  static bool inTheLoop = false;
  static const int guard = std::atexit([] {
    if (inTheLoop) {
      std::fputs("the program was ended from inside its main loop\n", stderr);
      std::_Exit(1);
    }
  });
  (void)guard;
  core::TraceCapture traces;
  inTheLoop = true;
  EXPECT_EQ(ApplicationMain::run(runHost), 0);
  inTheLoop = false;
  EXPECT_TRUE(asked);
  EXPECT_EQ(framesAfterTheCall, 1);
  EXPECT_EQ(Engine::engine, nullptr);
  EXPECT_TRUE(std::filesystem::exists(saves / "Progress.sol"));
  EXPECT_EQ(virelon::app::Universal::host, nullptr);  // nothing refers to the host once it is gone
  TearDown();
}

TEST_F(Startup, TracingFollowsReleaseModeAfterTheConfiguration) {
  folder.writeText("config/game-config.json", R"({"stageWidth": 10, "stageHeight": 10, "gameScale": 1,
    "releaseMode": true})");
  virelon::app::HeadlessHost runHost(folder.root());
  runHost.closeRequested = [] { return true; };
  core::TraceCapture traces;
  EXPECT_EQ(ApplicationMain::run(runHost), 0);
  EXPECT_TRUE(traces.lines().empty());  // silenced before the screen set-up traces
  virelon::app::Universal::setupTracing(true);
  EXPECT_TRUE(core::traceEnabled());
  virelon::app::Universal::setupTracing();
  EXPECT_FALSE(core::traceEnabled());
  TearDown();
}

TEST_F(Startup, PreloadListLines) {
  EXPECT_EQ(ApplicationMain::preloadPaths("a/IMG_BASE/x-IMG_BASE.png\r\n\nb.png", "2x"),
            (std::vector<std::string>{"a/2x/x-2x.png\r", "b.png"}));
  EXPECT_TRUE(ApplicationMain::preloadPaths("", "1x").empty());
}

TEST_F(Startup, ConfigurationReloadReappliesTheScreenOnceOrTheWholeGame) {
  start();
  core::TraceCapture traces;
  Probe sizeChanged;
  engine().screenSizeListeners = core::makeList({sizeChanged.fn});
  Config::loadFromString(R"({"scaleMode": "NO_SCALING", "stageWidth": 500, "stageHeight": 270, "initSceneID": 0,
    "physicsMode": "NORMAL_PHYSICS", "gameScale": 1, "scales": ["1x"],
    "keys": {"Left": ["LEFT", "A"], "Space": ["SPACE"], "Esc": ["ESCAPE"]}})");
  EXPECT_EQ(std::count_if(traces.lines().begin(), traces.lines().end(),
                          [](const std::string& l) { return l.find(": value of ") != std::string::npos; }),
            1);
  EXPECT_TRUE(traces.lines()[0].ends_with(": value of stageWidth changed: 480 -> 500"));
  EXPECT_EQ(std::count_if(traces.lines().begin(), traces.lines().end(),
                          [](const std::string& l) { return l.ends_with(": initScreen"); }),
            1);
  EXPECT_EQ(Engine::screenWidth, 500);
  EXPECT_EQ(sizeChanged.calls, 1);

  // physicsMode too: the game is reloaded (a new engine), the screen is not reloaded on its own.
  Engine* before = Engine::engine;
  traces.clear();
  Config::loadFromString(R"({"scaleMode": "NO_SCALING", "stageWidth": 520, "stageHeight": 270, "initSceneID": 0,
    "physicsMode": "SIMPLE_PHYSICS", "gameScale": 1, "scales": ["1x"],
    "keys": {"Left": ["LEFT", "A"], "Space": ["SPACE"], "Esc": ["ESCAPE"]}})");
  EXPECT_NE(Engine::engine, before);
  EXPECT_TRUE(Engine::NO_PHYSICS);
  EXPECT_EQ(Engine::screenWidth, 520);
  EXPECT_EQ(sizeChanged.calls, 1);  // the old scene's listeners are gone with it
  EXPECT_EQ(std::count_if(traces.lines().begin(), traces.lines().end(),
                          [](const std::string& l) { return l.ends_with(": initScreen"); }),
            1);
}

TEST_F(Startup, ReloadGameBuildsAFreshEngineWithoutTheOldHandlers) {
  start();
  int reloads = 0;
  virelon::app::Universal::addReloadListener([&] { ++reloads; });
  platform().keyDown(37);
  Engine* before = Engine::engine;
  ApplicationMain::reloadGame();
  EXPECT_EQ(reloads, 1);
  ASSERT_NE(Engine::engine, nullptr);
  EXPECT_NE(Engine::engine, before);
  EXPECT_FALSE(virelon::Input::checkKey(37));  // input state starts over
  // One engine answers the frames: one update per step.
  Probe updated;
  engine().whenUpdatedListeners = core::makeList({updated.fn});
  frame(21);
  EXPECT_EQ(updated.calls, 2);
  platform().keyDown(65);
  EXPECT_TRUE(virelon::Input::check("Left"));  // the controls were read again
}

}  // namespace
