// The platforms and movers of the later temples as headless scenarios on one small packed game: a
// rider carried by a moving platform, a one-way platform passed from below and landed on, flipping
// platforms turned by side hits and by their events, a path follower, a circle mover, a
// wrap-around mover and the sinking platform.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scripts/GameScenario.h"

namespace scripttest {
namespace {

constexpr int32_t kMover = 110, kOneWay = 112, kPathFollower = 113, kCircler = 114, kWrapper = 115;
constexpr int32_t kFlipPlatform = 1255, kFlipSpikes = 1257, kSideFlipPlatform = 1265, kSideFlipSpikes = 1263;
constexpr int32_t kSinking = 1022;

// Scenes of the game, one per mechanic; scene 1 is an empty hall the game starts in.
enum Scene { kHall = 1, kRide = 2, kOneWayScene = 3, kFlip = 4, kMovers = 5, kSink = 6 };

std::string plankSprite(const std::string& name, const std::vector<std::pair<std::string, bool>>& animations) {
  std::string out = R"({ "name": ")" + name + R"(", "animations": [)";
  for (size_t i = 0; i < animations.size(); ++i) {
    out += std::string(i ? "," : "") + R"( { "name": ")" + animations[i].first + R"(", "image": "plank.png")" +
           (animations[i].second ? R"(, "shapes": [ { "box": [0, 0, 64, 16] } ])" : "") + " }";
  }
  return out + " ] }";
}

// A scene of the test level's size with the floor, the wall, a ceiling from x 0 to 480 at y 168-200
// when `ceiling`, `actors` (made with actor()) and, after them, the character at (x, y) when x is
// not negative: actors are updated in this order, so a rider sees his platform's velocity of the
// same step.
std::string platformScene(int id, const std::string& name, double x, double y, const std::string& actors,
                          bool ceiling = false) {
  std::string terrain = R"({ "x": 0, "y": 448, "points": [[0,0],[640,0],[640,32],[0,32]] },
                 { "x": 480, "y": 0, "points": [[0,0],[32,0],[32,448],[0,448]] })";
  if (ceiling) terrain += R"(, { "x": 0, "y": 168, "points": [[0,0],[480,0],[480,32],[0,32]] })";
  std::string list = x >= 0 ? R"({ "type": 100, "x": )" + std::to_string(int(x)) + R"(, "y": )" +
                                  std::to_string(int(y)) + R"(, "layer": "Middle", "id": 50 })"
                            : R"({ "type": 619, "x": -100, "y": -100, "layer": "Back", "id": 0 })";
  return R"({ "id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(",
    "width": 640, "height": 480, "tileWidth": 32, "tileHeight": 32, "gravity": [0, 0],
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ],
    "terrain": [ )" + terrain + R"( ],
    "actors": [ )" + actors + list + " ] }";
}

std::string actor(int32_t type, int x, int y) {
  return R"({ "type": )" + std::to_string(type) + R"(, "x": )" + std::to_string(x) + R"(, "y": )" +
         std::to_string(y) + R"(, "layer": "Middle" }, )";
}

packer::DescriptionFiles platformsGame() {
  packer::DescriptionFiles files = testGame(kHall);
  for (const char* name : {"platforms", "always-simulate"}) {
    const std::string path = std::string("behaviors/") + name + ".json";
    files[path] = sampleFile(path);
  }
  files["sprites/plank.png"] = squarePng(64, 16, 0xFF806040u);
  files["sprites/ball.png"] = squarePng(20, 20, 0xFFC04040u);
  const std::vector<std::pair<std::string, bool>> faces = {
      {"1", true}, {"2", true}, {"3", true}, {"flip1", true}, {"flip2", true},
      {"FlipRight1", true}, {"FlipRight2", true}, {"FlipLeft1", true}, {"FlipLeft2", true}};
  files["sprites/platforms.json"] =
      "[" + plankSprite("Plank", {{"1", true}, {"2", true}}) + "," +
      plankSprite("One Way", {{"Solid", true}, {"Pass", false}}) + "," + plankSprite("Flip", faces) + "," +
      spriteJson("Ball", "ball.png", 20, 20, {"1"}) + "]";
  files["actors/character.json"] = R"([
    { "id": 100, "name": "Character", "sprite": "Character", "group": "Players", "body": "dynamic",
      "fixedRotation": true, "ignoreGravity": true, "friction": 0, "restitution": 0,
      "behaviors": [ { "behavior": "Vosk Controls 4 Swimming" },
                     { "behavior": "Ride Platforms", "attributes": { "Platform Actor Group": "Solid Objects",
                        "Left Key": "Left", "Right Key": "Right", "Jump Key": "Down" } },
                     { "behavior": "Flip Platform Vosk" } ] } ])";
  files["actors/platforms.json"] = R"([
    { "id": 110, "name": "Mover", "sprite": "Plank", "group": "Solid Objects", "body": "kinematic",
      "fixedRotation": true, "ignoreGravity": true,
      "behaviors": [ { "behavior": "Platform Motion", "attributes": { "Direction": 2, "Speed": 10, "Period": 1 } } ] },
    { "id": 112, "name": "One Way", "sprite": "One Way", "group": "Solid Objects", "body": "static",
      "behaviors": [ { "behavior": "One Way Platform", "attributes": { "Player Actor Type": 100,
        "Platform Solid Animation": "Solid", "Platform Pass Through Animation": "Pass" } } ] },
    { "id": 113, "name": "Path Follower", "sprite": "Ball", "group": "Doodads", "body": "kinematic",
      "fixedRotation": true, "ignoreGravity": true,
      "behaviors": [ { "behavior": "Follow Path", "attributes": { "Coordinates": ["100,50", "200,50,4"] } } ] },
    { "id": 114, "name": "Circler", "sprite": "Ball", "group": "Doodads", "body": "kinematic", "ignoreGravity": true,
      "behaviors": [ { "behavior": "Rotate Around Point",
                       "attributes": { "Center X": 320, "Center Y": 240, "Speed": -90 } } ] },
    { "id": 115, "name": "Wrapper", "sprite": "Block", "group": "Doodads", "body": "kinematic",
      "fixedRotation": true, "ignoreGravity": true,
      "behaviors": [ { "behavior": "Wrap Around Scene" } ] },
    { "id": 1255, "name": "Flipping Platform", "sprite": "Flip", "group": "Solid Objects", "body": "static",
      "behaviors": [ { "behavior": "Flipping Platform Behavior" } ] },
    { "id": 1265, "name": "Side Flipping Platform", "sprite": "Flip", "group": "Solid Objects", "body": "static",
      "behaviors": [ { "behavior": "Flipping Platform Behavior 2" } ] },
    { "id": 1257, "name": "Flip Spikes", "sprite": "Dot", "group": "Doodads", "body": "kinematic", "ignoreGravity": true },
    { "id": 1263, "name": "Side Flip Spikes", "sprite": "Dot", "group": "Doodads", "body": "kinematic",
      "ignoreGravity": true },
    { "id": 1022, "name": "Sinking Platform", "sprite": "Plank", "group": "Solid Objects", "body": "kinematic",
      "fixedRotation": true, "ignoreGravity": true, "events": "ActorEvents 1022",
      "behaviors": [ { "behavior": "Always Simulate" } ] } ])";
  std::string sounds = files["sounds/sounds.json"];
  sounds.insert(sounds.rfind(']'), R"(, { "id": 503, "name": "Turn", "file": "dash.ogg" },
                                       { "id": 1024, "name": "Sink", "file": "dash.ogg" })");
  files["sounds/sounds.json"] = sounds;

  files["scenes/movement.json"] = platformScene(kHall, "Hall", -1, 0, "");
  files["scenes/kill.json"] = platformScene(kRide, "Ride", 112, 268, actor(kMover, 96, 300));
  files["scenes/target.json"] = platformScene(kOneWayScene, "One Way", 96, 416, actor(kOneWay, 80, 300), true);
  files["scenes/flip.json"] =
      platformScene(kFlip, "Flip", 96, 300, actor(kFlipPlatform, 320, 296) + actor(kSideFlipPlatform, 0, 296));
  files["scenes/movers.json"] = platformScene(kMovers, "Movers", -1, 0,
                                              actor(kPathFollower, 0, 0) + actor(kCircler, 360, 230) +
                                                  actor(kWrapper, 560, 100));
  files["scenes/sink.json"] = platformScene(kSink, "Sink", 112, 268, actor(kSinking, 96, 300));
  return files;
}

// The platforms game, packed on first use and kept until the program ends.
const std::filesystem::path& platformsPacked() {
  static const std::unique_ptr<packer::PackedGame> game = std::make_unique<packer::PackedGame>(platformsGame());
  return game->out();
}

class Platforms : public GameScenario {
 protected:
  // Starts the game and goes straight to `scene`; steps are counted from its first step.
  void enter(int scene) {
    startPacked(platformsPacked());
    Script::switchScene(scene, nullptr, nullptr);
    while (Script::getCurrentScene() != scene) GameScenario::step();
    base_ = steps();
  }
  int at() const { return steps() - base_; }
  void runTo(int last, const std::vector<ControlEvent>& events = {}) { GameScenario::runTo(base_ + last, shifted(events)); }

  std::vector<ControlEvent> shifted(std::vector<ControlEvent> events) const {
    for (ControlEvent& e : events) e.step += base_;
    return events;
  }

 private:
  int base_ = 0;
};

// ---- riding a moving platform -------------------------------------------------------------------

// The diagonal mover goes up-left at 1 px a step for a second, then down-right for a second; the
// character standing on it keeps his place on it both ways, through the turns.
TEST_F(Platforms, game_RiderKeepsHisOffsetOnAMovingPlatform) {
  enter(kRide);
  const ActorPtr rider = character(), platform = firstOfType(kMover);
  ASSERT_TRUE(rider && platform);
  struct Row {
    int step;
    double x, y;  // the platform's top-left corner
  };
  const std::vector<Row> table = {{1, 94, 298}, {50, 45, 249}, {99, -4, 200}, {150, 47, 251}, {199, 96, 300},
                                  {201, 94, 298}, {260, 35, 239}};
  size_t row = 0;
  while (at() < 260) {
    runTo(at() + 1);
    if (at() >= 2) {
      ASSERT_NEAR(rider->getX(false) - platform->getX(false), 17, 1e-3) << "step " << at();
      ASSERT_NEAR(rider->getY(false) - platform->getY(false), -32.15, 0.1) << "step " << at();
    }
    if (row < table.size() && table[row].step == at()) {
      EXPECT_NEAR(platform->getX(false), table[row].x, 1e-3) << "step " << at();
      EXPECT_NEAR(platform->getY(false), table[row].y, 1e-3) << "step " << at();
      ++row;
    }
  }
  EXPECT_EQ(row, table.size());
}

// While one of his controls is held the platform does not carry him: across the turn he keeps the
// velocity he had and leaves it.
TEST_F(Platforms, game_AHeldControlLeavesTheRiderAlone) {
  enter(kRide);
  const ActorPtr rider = character(), platform = firstOfType(kMover);
  runTo(100, {{95, "Down", true}});
  EXPECT_DOUBLE_EQ(platform->getXVelocity(), 10);
  EXPECT_DOUBLE_EQ(rider->getXVelocity(), -10);
  EXPECT_DOUBLE_EQ(rider->getYVelocity(), -10);
  runTo(110);
  EXPECT_GT(std::fabs(rider->getX(false) - platform->getX(false) - 17), 5);
}

// ---- the one-way platform -------------------------------------------------------------------------

// Up held on the floor dashes him up through the platform (passable while his feet are below its
// top), into the ceiling; he falls back and lands on it, now solid under him.
TEST_F(Platforms, game_DashesUpThroughAOneWayPlatformAndLandsOnIt) {
  enter(kOneWayScene);
  const ActorPtr c = character(), platform = firstOfType(kOneWay);
  struct Row {
    int step;
    const char* animation;
    double y;  // his top edge
  };
  const std::vector<Row> table = {{4, "Pass", 415.86},   {60, "Pass", 300.357}, {75, "Pass", 268.857},
                                  {76, "Solid", 266.757}, {108, "Solid", 200.15}, {161, "Solid", 266.8},
                                  {162, "Solid", 267.85}, {250, "Solid", 267.85}};
  for (const Row& r : table) {
    runTo(r.step, {{5, "Up", true}, {15, "Up", false}});
    EXPECT_EQ(platform->getAnimation(), r.animation) << "step " << r.step;
    EXPECT_NEAR(c->getY(false), r.y, 0.01) << "step " << r.step;
  }
  EXPECT_EQ(c->getYVelocity(), 0);
}

// ---- flipping platforms ---------------------------------------------------------------------------

struct FlipRow {
  int step;
  const char* platform;
  const char* spikes;
  bool facingUp;
};

class FlipScenario : public Platforms {
 protected:
  void check(const ActorPtr& platform, const ActorPtr& spikes, const std::vector<FlipRow>& table,
             const std::vector<ControlEvent>& controls, int shoutAt = -1, const char* event = "") {
    for (const FlipRow& r : table) {
      while (at() < r.step) {
        if (at() + 1 == shoutAt) platform->shout(std::string("_customEvent_") + event);
        runTo(at() + 1, controls);
      }
      EXPECT_EQ(platform->getAnimation(), r.platform) << "step " << r.step;
      EXPECT_EQ(spikes->getAnimation(), r.spikes) << "step " << r.step;
      EXPECT_EQ(flag(platform, "FacingUp"), r.facingUp) << "step " << r.step;
    }
  }
};

// Dashing right into the side of the first kind turns it over in 300 ms; a second "Flip" inside
// the turn is dropped, and leaning on it afterwards (not dashing) turns nothing. Its spikes follow.
TEST_F(FlipScenario, game_ASideHitWhileDashingFlipsThePlatform) {
  enter(kFlip);
  const ActorPtr platform = firstOfType(kFlipPlatform), spikes = firstOfType(kFlipSpikes);
  ASSERT_TRUE(platform && spikes);
  EXPECT_FALSE(spikes->drawsImage());
  check(platform, spikes,
        {{94, "1", "1", true}, {95, "flip1", "3", true}, {124, "flip1", "3", true}, {125, "2", "2", false},
         {250, "2", "2", false}},
        {{2, "Right", true}}, 100, "Flip");
  const auto sounds = soundsPlayed();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::make_pair(503, 1)), 1);
}

// "Flip" itself turns it back the other way once the first turn is over.
TEST_F(FlipScenario, game_FlipTurnsEachWayInTurn) {
  enter(kFlip);
  const ActorPtr platform = firstOfType(kFlipPlatform), spikes = firstOfType(kFlipSpikes);
  check(platform, spikes, {{1, "flip1", "3", true}, {29, "flip1", "3", true}, {30, "2", "2", false}}, {}, 1,
        "Flip");
  check(platform, spikes, {{40, "flip2", "3", false}, {68, "flip2", "3", false}, {69, "1", "1", true}}, {}, 40,
        "Flip");
}

// The second kind, hit on its right side by a dash to the left, hears "RightHitFlip": it starts
// facing down and turns with "FlipLeft1".
TEST_F(FlipScenario, game_TheSecondKindShowsTheSideItWasHitOn) {
  enter(kFlip);
  const ActorPtr platform = firstOfType(kSideFlipPlatform), spikes = firstOfType(kSideFlipSpikes);
  ASSERT_TRUE(platform && spikes);
  check(platform, spikes, {{2, "2", "2", false}, {20, "FlipLeft1", "3", false}, {60, "1", "1", true}},
        {{2, "Left", true}, {30, "Left", false}});
  check(platform, spikes, {{80, "FlipRight1", "3", true}, {120, "2", "2", false}}, {}, 80, "LeftHitFlip");
}

// ---- movers ---------------------------------------------------------------------------------------

// The follower starts on its first node, goes to the second at that node's own speed 4 (0.4 px a
// step), easing over the last stretch, and loops back at the default speed 10 (1 px a step).
TEST_F(Platforms, game_APathFollowerVisitsItsNodesInOrderAtTheirSpeeds) {
  enter(kMovers);
  const ActorPtr follower = firstOfType(kPathFollower);
  ASSERT_TRUE(follower);
  const std::vector<std::pair<int, double>> centreX = {{2, 100}, {10, 104}, {100, 140}, {240, 196},
                                                      {250, 199}, {260, 200}, {270, 191}, {300, 161}};
  for (const auto& [step, x] : centreX) {
    runTo(step);
    EXPECT_EQ(follower->getXCenter(), x) << "step " << step;
    EXPECT_EQ(follower->getYCenter(), 50) << "step " << step;
  }
}

// Other scripts extend and clear the path through its blocks: the node texts they write, a path
// that has ended without looping and goes on to a node added later, and a cleared path that stops.
TEST_F(Platforms, game_PathBlocksAddNodesAndClearThePath) {
  enter(kMovers);
  const ActorPtr follower = firstOfType(kPathFollower);
  const std::string path = "Follow Path";
  const auto block = [&](const std::string& name, core::ListRef args) {
    follower->say(path, "_customBlock_" + name, Value(std::move(args)));
  };
  const auto nodes = [&] {
    std::vector<std::string> out;
    for (const Value& v : *follower->getValue(path, "_Coordinates").asList()) out.push_back(v.asString());
    return out;
  };
  follower->setValue(path, "_Loop", Value(false));
  block("AddNode", core::makeList({Value(12.5), Value(40)}));
  block("AddNodeWithCustomSpeed", core::makeList({Value(3), Value(7.0), Value(20)}));
  EXPECT_EQ(nodes(), (std::vector<std::string>{"100,50", "200,50,4", "12.5,40", "3,7,20"}));
  block("ClearPath", core::makeList());
  runTo(2);
  EXPECT_EQ(follower->getXVelocity(), 0);
  EXPECT_EQ(follower->getYVelocity(), 0);
  EXPECT_EQ(nodes(), std::vector<std::string>{});
  // From rest on (100, 50), a node 10 px right at the default speed: 1 px a step, then at rest there.
  block("AddNode", core::makeList({Value(110), Value(50)}));
  runTo(60);
  EXPECT_EQ(follower->getXCenter(), 110);
  EXPECT_EQ(follower->getXVelocity(), 0);
  block("AddNode", core::makeList({Value(110), Value(30)}));
  runTo(70);
  EXPECT_LT(follower->getYCenter(), 50);
}

// Turning at -90 degrees a second (0.9 degrees a step, against the clock) around (320, 240), the
// circler keeps its radius of 50 every step.
TEST_F(Platforms, game_ACircleMoverKeepsItsRadius) {
  enter(kMovers);
  const ActorPtr circler = firstOfType(kCircler);
  double last = std::nan("");
  for (int i = 0; i < 400; ++i) {
    runTo(at() + 1);
    const double dx = circler->getX(false) + 10 - 320, dy = circler->getY(false) + 10 - 240;
    ASSERT_NEAR(std::hypot(dx, dy), 50, 1e-3) << "step " << at();
    const double angle = std::atan2(dy, dx) * 180 / 3.14159265358979;
    if (!std::isnan(last)) {
      ASSERT_NEAR(std::remainder(angle - last, 360), -0.9, 1e-3) << "step " << at();
    }
    last = angle;
  }
}

// Moving right 10 px and up 5 px a step, the wrapper leaves the right edge (its left edge past
// 640 - 16) for x = 16 - 32, and the top (its bottom edge above 16) for y = 480 - 16.
TEST_F(Platforms, game_AWrapAroundMoverLeavesOneEdgeAndAppearsAtTheOther) {
  enter(kMovers);
  const ActorPtr wrapper = firstOfType(kWrapper);
  wrapper->setXVelocity(100);
  wrapper->setYVelocity(-50);
  const std::vector<std::tuple<int, double, double>> table = {
      {6, 620, 70}, {7, -16, 65}, {8, -6, 60}, {23, 144, -15}, {24, 154, 464}, {25, 164, 459}};
  for (const auto& [step, x, y] : table) {
    runTo(step);
    EXPECT_NEAR(wrapper->getX(false), x, 1e-3) << "step " << step;
    EXPECT_NEAR(wrapper->getY(false), y, 1e-3) << "step " << step;
  }
}

// ---- the sinking platform -------------------------------------------------------------------------

// He lands on it in the first step; "Sink" in the meantime changes nothing: 300 ms later it
// starts down at 0.45 px a step with its sinking look and one sound, carrying him, and leaves play
// once its top is below the scene. One taken again from the pool rests until landed on.
TEST_F(Platforms, game_TheSinkingPlatformSinksUnderHimAndLeavesBelowTheScene) {
  enter(kSink);
  const ActorPtr c = character(), platform = firstOfType(kSinking);
  ASSERT_TRUE(platform);
  struct Row {
    int step;
    double y, vy;
    const char* animation;
  };
  for (const Row& r : std::vector<Row>{{29, 300, 0, "1"}, {31, 300.9, 4.5, "2"}, {100, 331.95, 4.5, "2"}}) {
    while (at() < r.step) {
      if (at() == 10) platform->shout("_customEvent_Sink");
      runTo(at() + 1);
    }
    EXPECT_NEAR(platform->getY(false), r.y, 0.01) << "step " << r.step;
    EXPECT_NEAR(platform->getYVelocity(), r.vy, 1e-6) << "step " << r.step;
    EXPECT_EQ(platform->getAnimation(), r.animation) << "step " << r.step;
    // He takes its velocity from the step after it starts.
    if (r.step != 31) {
      EXPECT_NEAR(c->getY(false) - platform->getY(false), -32.15, 0.1) << "step " << r.step;
    }
  }
  EXPECT_EQ(soundsPlayed(), (std::vector<std::pair<int32_t, int32_t>>{{1024, 2}}));
  runTo(430);
  EXPECT_TRUE(platform->isAlive());
  EXPECT_EQ(platform->getY(), 480);
  runTo(431);
  EXPECT_FALSE(platform->isAlive());

  const ActorPtr again = Script::createRecycledActor(Value(Script::getActorType(kSinking)), 200, 100, 1);
  runTo(480);
  EXPECT_NEAR(again->getY(false), 100, 1e-3);
  EXPECT_EQ(again->getAnimation(), "1");
}

// Without the physics world: a rider under the scene's gravity on a horizontal mover that eases
// in and out (a period under 200 steps is all ease-out: 0.99 of the speed after a turn, down to
// 0.01 before the next) is carried at his place on it.
TEST_F(Platforms, game_RidingWorksWithoutThePhysicsWorld) {
  packer::DescriptionFiles files = platformsGame();
  std::string& game = files["game.json"];
  game.replace(game.find("NORMAL_PHYSICS"), 14, "SIMPLE_PHYSICS");
  files["actors/rider.json"] = R"([
    { "id": 116, "name": "Rider", "sprite": "Block", "group": "Players",
      "behaviors": [ { "behavior": "Ride Platforms", "attributes": { "Platform Actor Group": "Solid Objects" } } ] },
    { "id": 117, "name": "Slider", "sprite": "Plank", "group": "Solid Objects", "ignoreGravity": true,
      "behaviors": [ { "behavior": "Platform Motion 2", "attributes": { "Direction": 1, "Speed": 10, "Period": 1,
                       "Apply Smoothing?": true } } ] } ])";
  std::string scene = platformScene(7, "Simple", -1, 0,
                                    actor(117, 96, 300) + R"({ "type": 116, "x": 112, "y": 268, "layer": "Middle" }, )");
  scene.replace(scene.find("\"gravity\": [0, 0]"), 17, "\"gravity\": [0, 10]");
  files["scenes/simple.json"] = scene;
  start(files);
  Script::switchScene(7, nullptr, nullptr);
  while (Script::getCurrentScene() != 7) GameScenario::step();
  const ActorPtr rider = firstOfType(116), platform = firstOfType(117);
  ASSERT_TRUE(rider && platform);
  const std::vector<std::pair<int, double>> speeds = {{1, -9.8}, {51, -4.8}, {98, -0.1}, {99, 10}, {100, 9.9}, {150, 4.9}};
  size_t row = 0;
  for (int i = 1; i <= 250; ++i) {
    GameScenario::step();
    ASSERT_NEAR(rider->getX(false) - platform->getX(false), 17, 1e-6) << "step " << i;
    ASSERT_NEAR(rider->getY(false), 268, 1e-6) << "step " << i;
    if (row < speeds.size() && speeds[row].first == i) {
      EXPECT_NEAR(platform->getXVelocity(), speeds[row].second, 1e-9) << "step " << i;
      ++row;
    }
  }
}

}  // namespace
}  // namespace scripttest
