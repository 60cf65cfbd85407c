// How a sideways dash meets floors, as headless scenarios on a small level: a ledge, a pit and a far
// floor of the same height. A character standing on a floor keeps one contact from below for as long
// as he rests or slides on it, so a sideways dash begun there ends in its next step. A dash flown in
// the air at the height a standing character rests at lies within the collision skin of every floor
// top of that height: it lands on the far floor at its corner and ends there, bounced back over the
// pit. A dash a few pixels lower meets the far floor's wall instead; one flown clear of the skin
// passes over the corner.
#include <cmath>

#include "scripts/GameScenario.h"
#include "virelon/models/actor/Collision.h"

namespace scripttest {
namespace {

// The ledge ends at x 192 and the far floor starts at x 288, both with their top at y 400; the pit
// between them is 48 px deep; a wall stands at x 608. `oneOutline` joins ledge, pit and far floor in
// one terrain outline, otherwise each is an outline of its own.
std::string gapScene(int id, bool oneOutline) {
  const std::string floors =
      oneOutline ? R"({ "x": 0, "y": 0, "points": [[0,400],[192,400],[192,448],[288,448],[288,400],[640,400],
                                                   [640,480],[0,480]] })"
                 : R"({ "x": 0, "y": 0, "points": [[0,400],[192,400],[192,480],[0,480]] },
                      { "x": 0, "y": 0, "points": [[192,448],[288,448],[288,480],[192,480]] },
                      { "x": 0, "y": 0, "points": [[288,400],[640,400],[640,480],[288,480]] })";
  return R"({ "id": )" + std::to_string(id) + R"(, "name": "Gap )" + std::to_string(id) + R"(", "width": 640, "height": 480,
    "tileWidth": 32, "tileHeight": 32, "gravity": [0, 0],
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ],
    "terrain": [ )" + floors + R"(, { "x": 0, "y": 0, "points": [[608,0],[640,0],[640,400],[608,400]] } ],
    "actors": [ { "type": 100, "x": 96, "y": 368, "layer": "Middle", "id": 0 } ] })";
}

// Two floors of one height side by side, meeting at x 288, and the wall at x 608; the character
// stands on the first.
std::string seamScene(int id) {
  return R"({ "id": )" + std::to_string(id) + R"(, "name": "Seam", "width": 640, "height": 480,
    "tileWidth": 32, "tileHeight": 32, "gravity": [0, 0],
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ],
    "terrain": [ { "x": 0, "y": 0, "points": [[0,400],[288,400],[288,480],[0,480]] },
                 { "x": 0, "y": 0, "points": [[288,400],[640,400],[640,480],[288,480]] },
                 { "x": 0, "y": 0, "points": [[608,0],[640,0],[640,400],[608,400]] } ],
    "actors": [ { "type": 100, "x": 200, "y": 368, "layer": "Middle", "id": 0 } ] })";
}

constexpr int kOneOutline = 10;
constexpr int kOutlines = 11;
constexpr int kSeam = 12;
constexpr double kFloorTop = 400;
constexpr double kCharacterSize = 32;  // the test character is a 32 px box

packer::DescriptionFiles gapGame() {
  packer::DescriptionFiles files = testGame(kOneOutline);
  files["scenes/gap-one.json"] = gapScene(kOneOutline, true);
  files["scenes/gap-apart.json"] = gapScene(kOutlines, false);
  files["scenes/seam.json"] = seamScene(kSeam);
  return files;
}

class DashAlongFloors : public GameScenario {
 protected:
  void begin(int scene) {
    // A second game in one test starts from a clean engine.
    if (started_) {
      TearDown();
      SetUp();
    }
    started_ = true;
    start(gapGame());
    if (scene != kOneOutline) {
      Engine::engine->switchScene(scene);
      for (int i = 0; i < 100 && Script::getCurrentScene() != scene; ++i) step();
      ASSERT_EQ(Script::getCurrentScene(), scene);
    }
    step(5);
    ASSERT_NE(character(), nullptr);
  }
  std::shared_ptr<Script> controller() { return scriptOf("Vosk Controls 4 Swimming", character()); }
  bool dashing() { return controller()->getMember("_DashingSideways").asBool(); }
  bool coolingDown() { return controller()->getMember("_DashCooldown").asBool(); }
  double bottom() { return character()->getY(false) + kCharacterSize; }
  double right() { return character()->getX(false) + kCharacterSize; }

  bool started_ = false;
};

// ---- along a floor ---------------------------------------------------------------------------------

// Resting and sliding on the ledge, the floor's contact is one record from below, delivered at every
// step; a dash begun there is ended by it in its second step, so Right held makes him hop: the 4 px
// bounce, then the slide at the dash speed (the character has no friction) until the cooldown lets
// the next dash start and end at once again.
TEST_F(DashAlongFloors, game_TheFloorStopsEveryDashBegunOnIt) {
  begin(kOneOutline);
  ActorPtr vosk = character();
  // He rests inside the skin of the floor, a little above its top.
  EXPECT_GT(bottom(), kFloorTop - 0.2);
  EXPECT_LT(bottom(), kFloorTop);
  ASSERT_EQ(vosk->collisions.size(), 1u);
  const int64_t floorKey = vosk->collisions.begin()->first;
  const virelon::models::CollisionPtr floor = vosk->collisions.begin()->second;
  EXPECT_TRUE(floor->thisFromBottom);
  EXPECT_FALSE(floor->thisFromLeft || floor->thisFromRight || floor->thisFromTop);

  hold("Right");
  step();
  EXPECT_TRUE(dashing());
  EXPECT_DOUBLE_EQ(vosk->getXVelocity(), 21);
  step();
  // The same record, still from below, ended the dash: the bounce and the cooldown have begun.
  ASSERT_EQ(vosk->collisions.count(floorKey), 1u);
  EXPECT_EQ(vosk->collisions.at(floorKey), floor);
  EXPECT_FALSE(dashing());
  EXPECT_TRUE(coolingDown());
  EXPECT_EQ(vosk->getAnimation(), "Idle R");

  // Held for half a second: a dash per cooldown, each ended at once; he advances at about half the
  // speed of a dash flown in the air.
  const double from = vosk->getX(false);
  int dashes = 0;
  for (int s = 0; s < 50; ++s) {
    const bool was = dashing();
    step();
    dashes += !was && dashing();
    EXPECT_EQ(vosk->collisions.count(floorKey), 1u) << "step " << s;
  }
  EXPECT_EQ(dashes, 2);
  const double speed = (vosk->getX(false) - from) / 0.5;
  EXPECT_GT(speed, 80);
  EXPECT_LT(speed, 130);
}

// A tap of Right sends him sliding; where the floor passes from one outline to the next at the same
// height nothing touches his side: he slides on to the wall.
TEST_F(DashAlongFloors, game_ASlideCrossesTheSeamOfTwoFloorsOfOneHeight) {
  begin(kSeam);
  ActorPtr vosk = character();
  tap("Right");
  while (right() < 288 + 40 && steps() < 300) {
    step();
    for (const auto& [key, record] : vosk->collisions) {
      ASSERT_FALSE(record->thisFromLeft || record->thisFromRight) << "at x " << vosk->getX(false);
    }
    ASSERT_GT(vosk->getXVelocity(), 20);
  }
  ASSERT_LT(steps(), 300);
  step(150);
  EXPECT_NEAR(right(), 608, 0.2);
  EXPECT_NEAR(bottom(), kFloorTop, 0.2);
}

// ---- across a pit to a floor of the same height ------------------------------------------------------

struct Crossing {
  const char* what;
  double underside;  // the dash's height: his underside relative to the floor top (negative: above)
  bool lands;        // ended by a contact from below at the far floor's corner
  bool hitsWall;     // ended by a contact on his right side, against the far floor's wall
};

// Placed over the pit with Right pressed in the same step, he flies level from there at 2.1 px per
// step. Within the skin of the far floor's top (where a standing character rests) the corner takes
// him as a landing and the dash ends with a bounce back over the pit; 4 px lower it is the wall; 1 px
// higher he passes over the corner and flies on to the far wall. Whether the floors are one outline
// or three makes no difference.
TEST_F(DashAlongFloors, game_ADashAtFloorHeightLandsOnTheFarCornerAndEnds) {
  const std::vector<Crossing> cases = {
      {"at the height he rests at", -0.15, true, false},
      {"flush with the top", 0, true, false},
      {"4 px below the top", 4, false, true},
      {"1 px above the top", -1, false, false},
  };
  for (const int scene : {kOneOutline, kOutlines}) {
    for (const Crossing& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (scene == kOneOutline ? ", one outline" : ", three outlines"));
      begin(scene);
      ActorPtr vosk = character();
      vosk->setX(200);
      vosk->setY(kFloorTop + c.underside - kCharacterSize);
      hold("Right");
      step();
      ASSERT_TRUE(dashing());
      const double height = vosk->getY(false);
      // Level flight to the far floor.
      while (dashing() && right() < 600 && steps() < 200) {
        step();
        if (dashing()) {
          ASSERT_DOUBLE_EQ(vosk->getY(false), height);
        }
      }
      ASSERT_LT(steps(), 200);
      bool fromBelow = false, fromRight = false;
      for (const auto& [key, record] : vosk->collisions) {
        fromBelow = fromBelow || record->thisFromBottom;
        fromRight = fromRight || record->thisFromRight;
      }
      if (!c.lands && !c.hitsWall) {
        // Over the corner and on to the far wall, which ends the dash.
        EXPECT_GT(right(), 600);
        EXPECT_FALSE(fromBelow);
        continue;
      }
      EXPECT_FALSE(dashing());
      EXPECT_TRUE(coolingDown());
      EXPECT_EQ(fromBelow, c.lands);
      EXPECT_EQ(fromRight, c.hitsWall);
      // Ended at the corner (the contact is found and delivered within two steps of flight over the
      // far floor) and bounced back off it, down to the pit's floor.
      EXPECT_LT(right(), 288 + 2 * 2.1 + 0.5);
      step(150);
      EXPECT_LT(right(), 288);
      EXPECT_NEAR(bottom(), 448, 0.2);
    }
  }
}

}  // namespace
}  // namespace scripttest
