// The levels of the pyramid, water and lava temples played headless on the bundled sample game.
// Each temple's levels are stamped from a few layouts, each built around one mechanic; every level
// of a layout is won by the layout's control table, its mechanic met on the way, and leads to the
// scene its level behaviour names. The levels with scene events of their own are played elsewhere.
#include <algorithm>
#include <functional>

#include "scripts/SampleGame.h"

namespace scripttest {
namespace {

size_t live(int32_t type) {
  size_t n = 0;
  const core::ListRef all = Script::getActorsOfType(Value(Script::getActorType(type)));
  for (const Value& v : *all) {
    const ActorPtr a = v.objectAs<Actor>();
    n += a && a->isAlive();
  }
  return n;
}
ActorPtr first(int32_t type) {
  const core::ListRef all = Script::getActorsOfType(Value(Script::getActorType(type)));
  return all->empty() ? nullptr : (*all)[0].objectAs<Actor>();
}
bool always() { return true; }

// At each of the steps, an up dash off the floor and, three steps into the rise, a dash to the
// right held for a second.
std::vector<ControlEvent> dashes(std::initializer_list<int> starts) {
  std::vector<ControlEvent> out;
  for (int at : starts) {
    out.insert(out.end(), {{at, "Up", true}, {at + 2, "Up", false}, {at + 3, "Right", true}, {at + 100, "Right", false}});
  }
  return out;
}

// The same table in a mirrored room: Left for Right and Right for Left.
std::vector<ControlEvent> mirrored(std::vector<ControlEvent> controls) {
  for (ControlEvent& e : controls) {
    if (e.control == "Left" || e.control == "Right") e.control = e.control == "Left" ? "Right" : "Left";
  }
  return controls;
}

// One layout: the control table that wins each of its levels, counted from the level's first step,
// whether its mechanic did its part by the win, the sounds that must have been heard, and the
// levels stamped from it.
struct Layout {
  const char* name;
  std::vector<ControlEvent> controls;
  std::function<bool()> met;
  std::vector<int32_t> sounds;
  std::vector<int32_t> scenes;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class TempleLevel : public SampleLevelScenario, public ::testing::WithParamInterface<Layout> {};

TEST_P(TempleLevel, EveryLevelOfTheLayoutIsWonByItsControlTable) {
  const Layout& layout = GetParam();
  startOn(layout.scenes.front());
  for (const int32_t scene : layout.scenes) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    if (Script::getCurrentScene() != scene) enter(scene);
    const double levelNumber = Script::getValueForScene("Scene Behavior", "_LevelNumber").asFloat();
    const auto next = Script::getValueForScene("Scene Behavior", "_NextScene").objectAs<virelon::models::Scene>();
    ASSERT_NE(next, nullptr);
    const size_t heard = soundsPlayed().size();
    const int won = playToWin(layout.controls, levelNumber);
    ASSERT_GT(won, 0) << "the goal was not reached in 10 s of fixed steps";
    EXPECT_TRUE(layout.met());
    const auto played = soundsPlayed();
    for (int32_t id : layout.sounds) {
      EXPECT_TRUE(std::any_of(played.begin() + heard, played.end(), [id](auto p) { return p.first == id; })) << id;
    }
    EXPECT_EQ(number("Death Counter"), 0);
    releaseAll();
    play({}, won + 400, [&] { return Script::getCurrentScene() == next->ID; });
    EXPECT_EQ(Script::getCurrentScene(), next->ID);
  }
}

// The pyramid: Up lifts him off what he stands on and Right (or Left), held while he rises, sends
// him sideways at that height.
INSTANTIATE_TEST_SUITE_P(
    game_PyramidLevels, TempleLevel,
    ::testing::Values(
        // riding the moving slab over the spikes, then up and right to the idol
        Layout{"Riding",
               {{112, "Up", true}, {118, "Right", true}, {120, "Up", false}, {200, "Right", false}},
               always,
               {},
               {56, 66, 73, 80}},
        // up through the plank into the ceiling, back down onto it, then right
        Layout{"OneWay",
               {{5, "Up", true}, {15, "Up", false}, {130, "Up", true}, {133, "Right", true}, {136, "Up", false},
                {300, "Right", false}},
               always,
               {},
               {60, 67, 74, 81}},
        // the slab sinks him to the gap under the wall
        Layout{"Sinking",
               {{130, "Up", true}, {132, "Right", true}, {133, "Up", false}, {300, "Right", false}},
               always,
               {1024},
               {61, 68, 75, 82}},
        // a dash into the platform's side turns its spikes under it; onto it; under the wall
        Layout{"Flipping",
               {{5, "Up", true}, {20, "Right", true}, {22, "Up", false}, {40, "Right", false}, {150, "Up", true},
                {185, "Right", true}, {187, "Up", false}, {200, "Right", false}, {270, "Up", true},
                {272, "Right", true}, {273, "Up", false}, {400, "Right", false}},
               always,
               {503},
               {62, 69, 76, 83}},
        // the path slab carries him past the circling spike ball
        Layout{"PathAndCircle",
               {{200, "Up", true}, {204, "Right", true}, {206, "Up", false}, {300, "Right", false}},
               always,
               {},
               {63, 70, 77, 84}},
        // the mirror of the flip level, with the platform that turns the way it was hit
        Layout{"SideFlipping",
               {{5, "Up", true}, {20, "Left", true}, {22, "Up", false}, {40, "Left", false}, {150, "Up", true},
                {185, "Left", true}, {187, "Up", false}, {200, "Left", false}, {270, "Up", true},
                {272, "Left", true}, {273, "Up", false}, {400, "Left", false}},
               always,
               {503},
               {64, 71, 78, 85}},
        // drifting slabs that wrap around the scene; the temple's last level leads to its ending
        Layout{"WrapAround",
               {{250, "Up", true}, {254, "Right", true}, {256, "Up", false}, {350, "Right", false}},
               always,
               {},
               {72, 79, 86, 88}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Atlantis: each room also comes mirrored, entered from the right.
INSTANTIATE_TEST_SUITE_P(
    game_AtlantisLevels, TempleLevel,
    ::testing::Values(
        // He lands on the switch, waits for the flooded tunnel to drain (in water his dash would
        // end), then dashes through.
        Layout{"WaterSwitch",
               {{230, "Right", true}, {330, "Right", false}},
               [] { return first(925)->getAnimation() == "2" && first(921)->getY() >= 148; },
               {503, 927},
               {57, 99, 110, 118}},
        Layout{"WaterSwitchMirrored",
               mirrored({{230, "Right", true}, {330, "Right", false}}),
               [] { return first(925)->getAnimation() == "2" && first(921)->getY() >= 148; },
               {503, 927},
               {95, 104, 114}},
        // The first dash pushes the crate out of the tunnel, the second goes through.
        Layout{"SlideBox", dashes({5, 150}), [] { return first(706)->getX() >= 260; }, {}, {92, 101, 111, 120}},
        Layout{"SlideBoxMirrored",
               mirrored(dashes({5, 150})),
               [] { return first(706)->getX() <= 40; },
               {},
               {96, 105, 115}},
        // Each pillar breaks at a dash and is gone 600 ms later, bursting into fragments that fall
        // out of the room.
        Layout{"BreakingBlocks",
               dashes({5, 150, 300}),
               [] { return live(536) + live(516) == 0 && live(1049) > 0; },
               {605, 609},
               {93, 102, 112}},
        Layout{"BreakingBlocksMirrored",
               mirrored(dashes({5, 150, 300})),
               [] { return live(536) + live(516) == 0 && live(1049) > 0; },
               {605, 609},
               {97, 106, 116}},
        // The first block goes at the dash that strikes it; the second has turned into one that
        // goes when he passes into it.
        Layout{"TimedBlocks",
               dashes({5, 150}),
               [] { return live(1041) + live(1055) + live(1057) == 0; },
               {605, 609},
               {94, 103, 113}},
        Layout{"TimedBlocksMirrored",
               mirrored(dashes({5, 150})),
               [] { return live(1041) + live(1055) + live(1057) == 0; },
               {605, 609},
               {98, 109, 117}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

const std::vector<ControlEvent> kWagonPush = {{5, "Up", true},    {7, "Up", false},     {8, "Right", true},
                                               {30, "Right", false}, {100, "Up", true},    {102, "Up", false},
                                               {112, "Right", true}, {200, "Right", false}, {250, "Up", true},
                                               {252, "Up", false}};

INSTANTIATE_TEST_SUITE_P(
    game_VolcanoLevels, TempleLevel,
    ::testing::Values(
        // Under the two sprouters before their first blobs come down.
        Layout{"Sprouters", dashes({5}), [] { return live(1074) == 1 && live(1076) == 1; }, {}, {58, 138}},
        Layout{"SproutersMirrored",
               mirrored(dashes({5})),
               [] { return live(1074) == 1 && live(1076) == 1; },
               {},
               {130}},
        // From the ledge over the rolling rocks, the cart and the blobs.
        Layout{"LavaRocks", dashes({5}), [] { return live(1125) >= 1; }, {609}, {127, 132}},
        Layout{"LoopingCart",
               dashes({5}),
               [] { return first(1131)->getXVelocity() == -6 && live(1259) > 0; },
               {},
               {128, 135}},
        Layout{"SproutersAndRocks", dashes({5}), [] { return live(1125) >= 1; }, {609}, {137, 158}},
        // A dash shoves the wagon along the tunnel to the far wall, where it drops into the spike
        // pit; over it, off the wall and down onto it, then up the shaft to the idol.
        Layout{"PushingCart",
               kWagonPush,
               [] { return first(1273)->getX() >= 220 && first(1273)->getY() >= 140; },
               {},
               {129, 139}},
        Layout{"PushingCartMirrored",
               mirrored(kWagonPush),
               [] { return first(1273)->getX() <= 28 && first(1273)->getY() >= 140; },
               {},
               {131}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Falling pieces in a level as big as the screen: each falls out through the bottom edge on its
// own speed and leaves play 16 px below it. Off the screen a piece's body must still be simulated
// (its type carries "Always Simulate"), or it stops where it leaves the screen and stays in play,
// alive, for the rest of the level: four rubble chains would then pile up some 16 actors a second.
class LevelDebris : public SampleLevelScenario {};

TEST_F(LevelDebris, game_PiecesFallingOutOfTheScreenLeavePlayBelowIt) {
  startOn(158);
  for (const int32_t type : {518, 558, 597, 736, 762, 866, 940, 1009, 1011, 1049, 1249, 1350}) {
    SCOPED_TRACE(type);
    const ActorPtr piece = Script::createRecycledActor(Value(Script::getActorType(type)), 200, 150, 1);
    ASSERT_NE(piece, nullptr);
    if (piece->getYVelocity() == 0) piece->setYVelocity(10);
    int steps = 0;
    while (piece->isAlive() && steps < 300) {
      step();
      ++steps;
    }
    EXPECT_FALSE(piece->isAlive()) << "still in play at y " << piece->getY() << " after 300 steps";
  }
}

}  // namespace
}  // namespace scripttest
