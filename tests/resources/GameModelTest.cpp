// The game model: groups, collision pairs and the collision map, tile shapes, atlases, autotile
// formats, and the resource base with its atlas test.
#include "SceneData.h"

namespace {

using namespace scenetest;
using virelon::models::GameModel;

// Each test writes a small game description through the generated record writers, has
// GameModel::get() build the model from it, and then reads back the model's public members and the
// static collision map. The map and the model outlive a single build() call, so a test that builds
// a second time must reset the statics first. The last test also makes resources directly, to
// check them against the atlases of the model just built.
class GameModelTest : public AssetFolder {
 protected:
  // Physics mode and data file are both set before get(), which builds the model. NO_PHYSICS is
  // assigned on every call, so a test does not inherit the mode of an earlier one.
  GameModel& build(const std::function<void(mbs::tools::MbsWriter&, MbsGame&)>& game, bool noPhysics = false) {
    virelon::Engine::NO_PHYSICS = noPhysics;
    writeData(game, [](auto&) { return std::vector<Obj>{}; });
    return GameModel::get();
  }
  // Records are filled in argument order, and the tests rely on that order in their expected
  // lists. Names stay unset, so these groups read back with an empty name.
  static void groups(MbsGame& g, std::initializer_list<int32_t> ids, std::initializer_list<std::pair<int, int>> pairs) {
    auto& list = g.createGroups(int32_t(ids.size()));
    for (int32_t id : ids) list.getNextObject().setId(id);
    auto& cp = g.createCgroups(int32_t(pairs.size()));
    for (auto [a, b] : pairs) {
      MbsCollisionPair& p = cp.getNextObject();
      p.setGroup1(a);
      p.setGroup2(b);
    }
  }
};

TEST_F(GameModelTest, PairsFillTheMapBothWaysAndTheBuiltInsComeLast) {
  GameModel& m = build([](auto&, MbsGame& g) { groups(g, {4, 9}, {{4, 9}, {0, 4}, {5, 5}, {-7, 2}, {20000, 1}}); });
  std::vector<std::string> names;
  for (const auto& g : m.groups) names.push_back(g.name);
  EXPECT_EQ(names, (std::vector<std::string>{"", "", "Regions", "Players", "Terrain", "Doodads", "Actors"}));
  // Ids 0 to 9: the highest group id plus one. The 20000 in a pair does not enlarge the map.
  ASSERT_EQ(GameModel::collisionMap.size(), 10);
  int set = 0;
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b) set += GameModel::collisionMap.get(a, b);
  EXPECT_EQ(set, 5);  // (4,9) (9,4) (0,4) (4,0) (5,5)
  EXPECT_TRUE(GameModel::collisionMap.get(4, 9) && GameModel::collisionMap.get(0, 4) && GameModel::collisionMap.get(5, 5));
  // A column outside the map answers false.
  EXPECT_FALSE(GameModel::collisionMap.get(9, 400));
  // Each pair adds to the lists of both its sides, in pair order: {4,9} gives 4 its 9, then {0,4}
  // gives it the 0. A pair of equals such as {5,5} therefore lists 5 twice, yet sets one cell.
  EXPECT_EQ(m.groupsCollidesWith.at(4), (std::vector<int32_t>{9, 0}));
  EXPECT_EQ(m.groupsCollidesWith.at(5), (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(m.groupsCollidesWith.at(-7), (std::vector<int32_t>{2}));  // listed, though not in the map
  EXPECT_EQ(&GameModel::get(), &m);
}

TEST_F(GameModelTest, HugeGroupIdsGetNoRowAndEmptyDataGivesTheBuiltIns) {
  GameModel& m = build([](auto&, MbsGame& g) { groups(g, {2000000000}, {{2000000000, 3}}); });
  // Only the built-in ids 0 to 3 count towards the size; the huge group is still kept in the group
  // list, making six.
  EXPECT_EQ(GameModel::collisionMap.size(), 4);  // not a matrix of 2e9 rows
  EXPECT_EQ(m.groups.size(), 6u);
  // Without the reset, get() would hand back the model already built and the empty data would not
  // be read.
  GameModel::resetStatics();
  virelon::Data::resetStatics();
  GameModel& empty = build([](auto&, auto&) {});
  EXPECT_EQ(empty.groups.size(), 5u);
  EXPECT_EQ(GameModel::collisionMap.size(), 4);
}

TEST_F(GameModelTest, SimplePhysicsPairsEveryGroupWithTheRegions) {
  GameModel& m = build([](auto&, MbsGame& g) { groups(g, {4}, {}); }, true);
  for (const auto& g : m.groups) {
    // Regions, id -2, is left out because its own list ends with the last group instead. Its
    // pairing with itself puts -2 there twice, as checked below.
    if (g.ID != -2) {
      EXPECT_EQ(m.groupsCollidesWith.at(g.ID).back(), -2);
    }
  }
  EXPECT_EQ(m.groupsCollidesWith.at(-2), (std::vector<int32_t>{4, -2, -2, 0, 1, 2, 3}));
}

TEST_F(GameModelTest, ShapesAtlasesAndAutotileFlags) {
  GameModel& m = build([](auto& w, MbsGame& g) {
    MbsCollisionShape& s = g.createShapes(1).getNextObject();
    s.setId(3);
    auto& pts = s.createPoints(4);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
      MbsPoint& p = pts.getNextObject();
      p.setX(x);
      p.setY(y);
    }
    auto& atlases = g.createAtlases(2);
    MbsAtlas& on = atlases.getNextObject();
    on.setId(1);
    on.setAllScenes(true);
    atlases.getNextObject().setId(2);
    MbsAutotileFormat& f = g.createAutotileFormats(1).getNextObject();
    f.setId(5);
    f.createCorners(3);
    auto& flags = f.createFlags(3);
    for (int32_t v : {2, 0, 7}) flags.writeInt(v);
    (void)w;
  });
  ASSERT_EQ(m.shapes.at(3).size(), 1u);
  const b2PolygonShape& shape = m.shapes.at(3)[0];
  ASSERT_EQ(shape.m_count, 4);
  float maxX = 0;
  // Searching for the largest x keeps the check independent of the order in which the shape stores
  // its vertices.
  for (int i = 0; i < 4; ++i) maxX = std::max(maxX, shape.m_vertices[i].x);
  EXPECT_FLOAT_EQ(maxX, 3.1f);
  EXPECT_TRUE(m.atlas(1)->active);
  EXPECT_FALSE(m.atlas(2)->active);
  // Flags [2, 0, 7] over three sets: [third, first, null], then null for the rest.
  auto format = m.autotileFormat(5);
  EXPECT_EQ(format->autotileArrayLength, 3);
  EXPECT_NE(format->animCorners[0], nullptr);
  // Flag 7 lies past the three corner sets, so its slot holds null, while its animIndex entry is
  // still filled.
  EXPECT_EQ(format->animCorners[2], nullptr);
  EXPECT_EQ(format->animIndex[2], 2);

  // Three atlas cases: an active atlas, -1 for none, and an id the model does not have. Only the
  // first counts as active.
  virelon::models::Resource member(7, "Jump", 1), loose(8, "Loose", -1), unknown(9, "Gone", 42);
  EXPECT_EQ(member.toString(), "7,Jump");
  EXPECT_EQ(member.getField("sID"), core::Value("7,Jump"));
  // The sID stays as the resource was made, whatever the ID or the name become.
  member.setField("name", core::Value("Run"));
  member.setField("ID", core::Value(70));
  EXPECT_EQ(member.sID(), "7,Jump");
  EXPECT_EQ(member.getField("name"), core::Value("Run"));
  EXPECT_EQ(member.getField("ID"), core::Value(70));
  loose.setField("ID", core::Value(80));
  EXPECT_EQ(loose.getField("sID"), core::Value("8,Loose"));
  // Only a direct write to sID changes it, and toString() follows.
  loose.setField("sID", core::Value("renamed"));
  EXPECT_EQ(loose.toString(), "renamed");
  EXPECT_TRUE(member.isAtlasActive());
  EXPECT_FALSE(loose.isAtlasActive());
  EXPECT_FALSE(unknown.isAtlasActive());
}

}  // namespace
