// What the sample game's screens show, headless: each time-trial screen its own trial's name and
// each level select its own temple's board, a locked temple a locked look on the temple select,
// each temple's treasure in the first half of its ending, and credits on the final
// cut-scene's sky until it fades out.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scripts/SampleGame.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/background/Backgrounds.h"

namespace scripttest {
namespace {

class ScreensShowTheirOwn : public SampleLevelScenario {
 protected:
  void SetUp() override {
    SampleLevelScenario::SetUp();
    startPacked(samplePackedGame());
  }
  // The scene entered from wherever the game is, its entering transition over.
  void reach(int32_t scene) {
    for (int i = 0; i < 400 && (Script::getCurrentScene() != scene || Engine::engine->isTransitioning()); ++i) {
      if (Script::getCurrentScene() != scene && !Engine::engine->isTransitioning()) Engine::engine->switchScene(scene);
      step();
    }
    ASSERT_EQ(Script::getCurrentScene(), scene);
  }
  static std::set<std::string> pictures() {
    std::set<std::string> names;
    for (const auto& layer : Engine::engine->backgroundLayers) {
      if (layer && layer->model) names.insert(layer->model->name);
    }
    return names;
  }
  static std::vector<ActorPtr> live(int32_t type) {
    std::vector<ActorPtr> out;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (actor && actor->isAlive() && actor->getType() && actor->getType()->ID == type) out.push_back(actor);
    }
    return out;
  }
  static bool onScreen(const Actor& a) {
    return a.drawsImage() && a.getScreenX() + a.getWidth() > 0 && a.getScreenX() < 320 &&
           a.getScreenY() + a.getHeight() > 0 && a.getScreenY() < 180;
  }
};

TEST_F(ScreensShowTheirOwn, game_EveryTrialScreenAndLevelSelectShowsAPictureNoScreenOfItsKindShows) {
  // The time-trial screens (the five temples', the full game's and its results) name their trial;
  // the level selects carry their temple's board and name.
  const std::vector<std::vector<int32_t>> kinds = {{165, 166, 167, 168, 174, 169, 170}, {49, 59, 100, 126, 173}};
  for (const std::vector<int32_t>& screens : kinds) {
    std::map<int32_t, std::set<std::string>> shown;
    for (const int32_t scene : screens) {
      reach(scene);
      shown[scene] = pictures();
    }
    for (const int32_t scene : screens) {
      std::set<std::string> own = shown[scene];
      for (const int32_t other : screens) {
        if (other == scene) continue;
        for (const std::string& name : shown[other]) own.erase(name);
      }
      EXPECT_FALSE(own.empty()) << "screen " << scene << " shows only pictures that screens of its kind show too";
    }
  }
}

TEST_F(ScreensShowTheirOwn, game_ALockedTempleLooksLockedOnTheTempleSelect) {
  struct Case {
    std::vector<int> completed;
    std::map<int32_t, std::string> looks;  // temple entry type -> animation
  };
  const std::vector<Case> cases = {
      {{0}, {{586, "1"}, {588, "3"}, {590, "3"}, {592, "3"}, {1340, "3"}}},
      {{0, 30, 60}, {{586, "1"}, {588, "1"}, {590, "1"}, {592, "3"}, {1340, "3"}}},
      {{0, 30, 60, 90, 120}, {{586, "1"}, {588, "1"}, {590, "1"}, {592, "1"}, {1340, "1"}}},
  };
  for (const Case& c : cases) {
    Value list = Value::list({});
    for (const int n : c.completed) list.getIfList()->push_back(Value(n));
    reach(45);  // left, so that the temple select is made afresh
    Script::setGameAttribute("Levels Completed List", list);
    reach(46);
    for (const auto& [type, look] : c.looks) {
      SCOPED_TRACE("temple entry " + std::to_string(type) + " with " + list.toString());
      const std::vector<ActorPtr> entries = live(type);
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0]->getAnimation(), look);
    }
  }
}

TEST_F(ScreensShowTheirOwn, game_TheFirstHalfOfEveryEndingShowsTheTreasureItsFirstDialogSpeaksOf) {
  struct Ending {
    int32_t scene, treasure, firstDialog;
  };
  // Each temple's treasure is its milestone marker.
  const std::vector<Ending> endings = {{54, 617, 621}, {90, 772, 768}, {122, 928, 936}, {159, 1149, 1145},
                                       {206, 1344, 1356}};
  for (const Ending& e : endings) {
    SCOPED_TRACE("ending " + std::to_string(e.scene));
    reach(e.scene);
    for (int i = 0; i < 800 && live(e.firstDialog).empty(); ++i) step();
    ASSERT_FALSE(live(e.firstDialog).empty()) << "the ending's first dialog box never came";
    const std::vector<ActorPtr> treasures = live(e.treasure);
    ASSERT_EQ(treasures.size(), 1u);
    EXPECT_TRUE(onScreen(*treasures[0]));
  }
}

TEST_F(ScreensShowTheirOwn, game_TheFinalCutsceneShowsCreditsUntilItFadesOut) {
  // The credits cards; the scene fades out 73 s after it starts.
  const std::vector<int32_t> cards = {641, 643, 645, 647, 649, 651};
  constexpr int kSecondsShown = 73;
  reach(161);
  int longestGap = 0, gap = 0;
  bool cardAtEnd = false;
  for (int second = 1; second <= kSecondsShown - 1; ++second) {
    step(100);
    ASSERT_EQ(Script::getCurrentScene(), 161) << "left at " << second << " s";
    bool shown = false;
    for (const int32_t type : cards) {
      for (const ActorPtr& card : live(type)) shown = shown || onScreen(*card);
    }
    gap = shown ? 0 : gap + 1;
    longestGap = std::max(longestGap, gap);
    cardAtEnd = shown;
  }
  EXPECT_LE(longestGap, 6) << "seconds of sky without credits";
  EXPECT_TRUE(cardAtEnd) << "no credits left on the screen when the scene fades out";
}

}  // namespace
}  // namespace scripttest
