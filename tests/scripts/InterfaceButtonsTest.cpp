// The menu and screen buttons worked with the mouse on a small test game (a 640 x 480 screen, one
// pixel per window pixel, 32 x 32 buttons), packed once for all the tests here: the mute toggles
// answered by a stand-in of the music player, the URL buttons through a recording browser, the
// on-screen button pressing its control, the hidden unlock and reset buttons after their run of
// clicks, and the on-screen controls taking their corners.
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/net/UrlOpener.h"
#include "platform/store/SharedObject.h"
#include "scripts/GameScenario.h"
#include "scripts/Pointer.h"
#include "virelon/physics/PhysicsRecords.h"
#include "virelon/utils/PlatformSaveStores.h"
#include "virelon/utils/SaveText.h"
#include "virelon/utils/Utils.h"

namespace scripttest {
namespace {

namespace fs = std::filesystem;

// Stands in for the music player: a release of "Mute Music" or "Mute Sounds" flips the attribute.
class TestMuteAnswer : public virelon::behavior::SceneBehavior<TestMuteAnswer> {
 public:
  void init() override {
    for (const char* control : {"Mute Music", "Mute Sounds"}) {
      addKeyStateListener(control, [control](bool, bool released, core::ListRef) {
        if (released) setGameAttribute(control, Value(!asBoolean(getGameAttribute(control))));
      });
    }
  }
};

// Actor ids in scene 1 of the buttons game.
constexpr int32_t kSoundToggleID = 1, kUrlID = 2, kMobileUrlID = 3, kPadID = 4, kSlidePadID = 5, kUnlockID = 6,
                  kResetID = 7, kMobileOnlyPadID = 8;

// The buttons that take themselves out of play while they are created.
constexpr int kOutOfPlay[] = {1194, 1224, 1234, 1367};

packer::DescriptionFiles buttonsGame() {
  packer::DescriptionFiles files = testGame();
  std::string& game = files["game.json"];
  game.replace(game.find(R"("0": ["NUMBER_0"])"), 17, R"("0": ["NUMBER_0"], "Mute Music": ["M"], "Mute Sounds": ["N"])");
  files["sprites/buttons.json"] = "[" + spriteJson("Button", "square.png", 32, 32, {"1", "2", "3", "4"}, false) + "]";
  for (const char* sound : {"options-sounds.json", "erase.ogg", "temple2.json", "platform-turn.ogg", "sinking-stone.ogg"}) {
    files[std::string("sounds/") + sound] = sampleFile(std::string("sounds/") + sound);
  }
  files["behaviors/options-events.json"] = sampleFile("behaviors/options-events.json");
  files["behaviors/options-buttons.json"] = sampleFile("behaviors/options-buttons.json");
  std::string definitions =
      R"([ { "name": "Mute Answer", "class": "scripts.TestMuteAnswer", "type": "scene", "attributes": [] })";
  for (const int id : kOutOfPlay) definitions += "," + actorEventsDefinition(id);
  files["behaviors/test.json"] = definitions + "]";
  std::string types = "[";
  for (const int id : {988, 542, 544, 546, 548, 550, 552, 554, 994, 996, 1194, 1224, 1234, 1367}) {
    types += R"({ "id": )" + std::to_string(id) + R"(, "name": "Button )" + std::to_string(id) +
             R"(", "sprite": "Button", "group": "Doodads", "body": "kinematic", "ignoreGravity": true,
                 "events": "ActorEvents )" + std::to_string(id) + "\" },";
  }
  types += R"(
    { "id": 110, "name": "Link", "sprite": "Button", "group": "Doodads", "body": "kinematic", "ignoreGravity": true,
      "behaviors": [ { "behavior": "Open URL Button", "attributes": { "URL": "https://example.com/page",
        "Normal Animation": "1", "Pressed Animation": "2", "Hover Animation": "3" } } ] },
    { "id": 111, "name": "Mobile Link", "sprite": "Button", "group": "Doodads", "body": "kinematic", "ignoreGravity": true,
      "behaviors": [ { "behavior": "Open URL Button Android", "attributes": { "URL": "https://example.com/app",
        "Normal Animation": "1", "Pressed Animation": "2", "Hover Animation": "3" } } ] },
    { "id": 112, "name": "Pad", "sprite": "Button", "group": "Doodads", "body": "kinematic", "ignoreGravity": true,
      "behaviors": [ { "behavior": "On Screen Button", "attributes": { "Control": "Up",
        "Normal Animation": "1", "Pressed Animation": "2", "Hover Animation": "3" } } ] } ])";
  files["actors/buttons.json"] = types;
  const auto at = [](int type, int x, int y, int id, const std::string& extra = "") {
    return R"(, { "type": )" + std::to_string(type) + R"(, "x": )" + std::to_string(x) + R"(, "y": )" +
           std::to_string(y) + R"(, "layer": "Front", "id": )" + std::to_string(id) + extra + " }";
  };
  const auto pad = [](const std::string& option) {
    return R"(, "behaviors": [ { "behavior": "On Screen Button", "attributes": { "Control": "Up",
             "Normal Animation": "1", "Pressed Animation": "2", "Hover Animation": "3", )" +
           option + " } } ]";
  };
  const std::string slide = pad(R"("Allow Slide": true)");
  const std::string mobileOnly = pad(R"("Show Only in Mobile Games": true)");
  files["scenes/movement.json"] =
      sceneJson(1, "Buttons",
                at(988, 100, 100, kSoundToggleID) + at(110, 200, 100, kUrlID) + at(111, 300, 100, kMobileUrlID) +
                    at(112, 100, 200, kPadID) + at(112, 200, 200, kSlidePadID, slide) + at(994, 0, 0, kUnlockID) +
                    at(996, 0, 0, kResetID) + at(112, 300, 200, kMobileOnlyPadID, mobileOnly),
                R"([ { "behavior": "Mute Answer" } ])", false);
  files["scenes/controls.json"] = sceneJson(4, "Controls", at(542, 0, 0, 1) + at(552, 0, 0, 2) + at(546, 0, 0, 3) +
                                                               at(548, 0, 0, 4),
                                            "[]", false);
  return files;
}

const fs::path& packedButtons() {
  static const fs::path& game = packer::sharedPackedGame(buttonsGame());
  return game;
}

class InterfaceButtons : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    core::registry().add(virelon::behavior::registerScriptClass<TestMuteAnswer>("scripts.TestMuteAnswer"));
    folder_ = fs::temp_directory_path() / ("vosk-buttons-store-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    virelon::Input::store =
        std::make_shared<platform::SharedObjectStore>(folder_, std::make_shared<virelon::utils::SaveTextCodec>());
    virelon::utils::Utils::setSaveStores(std::make_shared<virelon::utils::PlatformSaveStores>(virelon::Input::store));
    auto opener = std::make_unique<platform::UrlOpener>(platform::UrlOpener::Mode::Record);
    browser = opener.get();
    Script::useUrlOpener(std::move(opener));
    startPacked(packedButtons());
  }
  void TearDown() override {
    GameScenario::TearDown();
    Script::useUrlOpener(nullptr);
    virelon::utils::Utils::setSaveStores(nullptr);
    fs::remove_all(folder_);
  }

  // Pointer events, each followed by two fixed steps: the frame loop hands an event to the
  // engine at the start of the next frame.
  void pointAt(const ActorPtr& a) {
    const auto [x, y] = windowPointOver(*a);
    host->platform().mouseMove(x, y);
    step(2);
  }
  void pointAway() {
    host->platform().mouseMove(620, 460);
    step(2);
  }
  void down() {
    host->platform().mouseDown();
    step(2);
  }
  void up() {
    host->platform().mouseUp();
    step(2);
  }
  void click(const ActorPtr& a) {
    pointAt(a);
    down();
    up();
  }

  platform::UrlOpener* browser = nullptr;
  fs::path folder_;
};

TEST_F(InterfaceButtons, game_AMuteToggleShowsTheValueTheMusicPlayerLeaves) {
  Script::setGameAttribute("Mute Sounds", Value(true));
  Script::switchScene(1);  // the toggle reads the attribute when it is created
  step(3);
  const ActorPtr toggle = Script::getActor(kSoundToggleID);
  EXPECT_EQ(toggle->getAnimation(), "3");
  pointAt(toggle);
  down();
  EXPECT_EQ(toggle->getAnimation(), "4");
  up();
  EXPECT_EQ(attribute("Mute Sounds"), Value(false));
  EXPECT_EQ(toggle->getAnimation(), "1");
  // Pressed on the toggle, released elsewhere: the value stays.
  down();
  pointAway();
  up();
  EXPECT_EQ(attribute("Mute Sounds"), Value(false));
  EXPECT_EQ(toggle->getAnimation(), "1");
}

TEST_F(InterfaceButtons, game_AUrlButtonOpensItsPageOnlyForAWholeClick) {
  const ActorPtr link = Script::getActor(kUrlID);
  click(link);
  EXPECT_EQ(browser->opened(), std::vector<std::string>{"https://example.com/page"});
  EXPECT_EQ(link->getAnimation(), "3");
  // Pressed, off the button and back, released: the leave cleared the press.
  down();
  pointAway();
  pointAt(link);
  up();
  EXPECT_EQ(browser->opened().size(), 1u);
  EXPECT_EQ(link->getAnimation(), "3");
  link->shout("_customEvent_Action");
  EXPECT_EQ(browser->opened().size(), 2u);
  // The mobile variant is switched off: no look changes, no page, no message.
  const ActorPtr mobile = Script::getActor(kMobileUrlID);
  const std::string look = mobile->getAnimation();
  click(mobile);
  mobile->shout("_customEvent_Action");
  EXPECT_EQ(mobile->getAnimation(), look);
  EXPECT_EQ(browser->opened().size(), 2u);
}

TEST_F(InterfaceButtons, game_AnOnScreenButtonHoldsItsControlWhileHeld) {
  const ActorPtr mobileOnly = Script::getActor(kMobileOnlyPadID);
  EXPECT_TRUE(mobileOnly == nullptr || !mobileOnly->isAlive()) << "mobile-only buttons leave at once";
  const ActorPtr pad = Script::getActor(kPadID);
  pointAt(pad);
  EXPECT_EQ(pad->getAnimation(), "3");
  down();
  EXPECT_TRUE(Script::isKeyDown("Up"));
  EXPECT_EQ(pad->getAnimation(), "2");
  step(5);
  EXPECT_TRUE(Script::isKeyDown("Up"));
  up();
  EXPECT_FALSE(Script::isKeyDown("Up"));
  EXPECT_EQ(pad->getAnimation(), "3");
  // Pressed on it and dragged off it, the control is let go at once, not left down until a
  // later click on the button.
  down();
  EXPECT_TRUE(Script::isKeyDown("Up"));
  pointAway();
  EXPECT_FALSE(Script::isKeyDown("Up"));
  up();
  EXPECT_FALSE(Script::isKeyDown("Up"));
  pointAt(pad);
  EXPECT_FALSE(Script::isKeyDown("Up")) << "coming back over it without a press presses nothing";
  // Without sliding, coming over it with the button held only shows the hover look.
  pointAway();
  down();
  pointAt(pad);
  EXPECT_FALSE(Script::isKeyDown("Up"));
  EXPECT_EQ(pad->getAnimation(), "3");
  up();
  // With sliding, coming over it presses and leaving it releases.
  const ActorPtr slide = Script::getActor(kSlidePadID);
  pointAway();
  down();
  pointAt(slide);
  EXPECT_TRUE(Script::isKeyDown("Up"));
  pointAway();
  EXPECT_FALSE(Script::isKeyDown("Up"));
  up();
}

// Each has made itself always simulated before recycling itself: its body stays always active
// in the pool, whether it was on the screen layer or not when it left.
TEST_F(InterfaceButtons, game_TheButtonsOutOfPlayWereMadeAlwaysSimulatedFirst) {
  for (const int type : kOutOfPlay) {
    const ActorPtr b = Script::createRecycledActor(Value(Script::getActorType(type)), 50, 50, 0);
    ASSERT_NE(b, nullptr) << type;
    EXPECT_TRUE(b->recycled) << type;
    ASSERT_TRUE(b->hasBody()) << type;
    EXPECT_TRUE(b->bodyRecord()->alwaysActive) << type;
  }
}

TEST_F(InterfaceButtons, game_TheHiddenButtonsActAfterTheirRunOfClicks) {
  const ActorPtr unlock = Script::getActor(kUnlockID);
  EXPECT_FALSE(unlock->drawsImage());
  Script::setGameAttribute("Levels Completed List", Value::list({Value(7)}));
  for (int i = 0; i < 9; ++i) click(unlock);
  EXPECT_EQ(attribute("Levels Completed List").asList()->size(), 1u) << "clicks below the limit only count";
  click(unlock);
  const core::ListRef list = attribute("Levels Completed List").asList();
  ASSERT_EQ(list->size(), 152u);
  EXPECT_EQ((*list)[0], Value(7));
  EXPECT_EQ((*list)[1], Value(0));
  EXPECT_EQ((*list)[151], Value(150));
  ASSERT_FALSE(soundsPlayed().empty());
  EXPECT_EQ(soundsPlayed().back(), std::make_pair(503, 1));
  step(30);  // the scene comes back with new scripts and counters
  const ActorPtr reset = Script::getActor(kResetID);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->getScreenX(), 640 - 32) << "top-right corner";
  for (int i = 0; i < 10; ++i) click(reset);
  EXPECT_EQ(attribute("Levels Completed List").toString(), "[0]");
  EXPECT_FALSE(fs::exists(folder_ / "mySave.sol")) << "saved only 100 ms later";
  step(10);
  EXPECT_TRUE(fs::exists(folder_ / "mySave.sol"));
}

TEST_F(InterfaceButtons, game_OnScreenControlsTakeTheirCornersAndStayHiddenWhenAsked) {
  struct Place {
    int32_t type;
    double x, y;
  };
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "controls hidden" : "controls shown");
    Script::setGameAttribute("Hide Controls", Value(hidden));
    Script::switchScene(4);
    step(3);
    for (const Place& p : {Place{542, 0, 448}, Place{544, 48, 448}, Place{552, 0, 448}, Place{550, 32, 448},
                           Place{546, 608, 448}, Place{548, 608, 0}}) {
      const ActorPtr a = firstOfType(p.type);
      ASSERT_NE(a, nullptr) << "type " << p.type;
      EXPECT_EQ(a->getScreenX(), p.x) << "type " << p.type;
      EXPECT_EQ(a->getScreenY(), p.y) << "type " << p.type;
      EXPECT_EQ(a->drawsImage(), !hidden) << "type " << p.type;
    }
  }
}

}  // namespace
}  // namespace scripttest
