/*
 * Turns the game data file into lookup tables that the rest of the engine reads by id. The first
 * call to get builds the model from the reader held by Data, then drops that reader; loadScenes
 * does the same for the scene list and fills the scene table. Both constructors end in
 * addBuiltInGroupsAndPairs, which also replaces the static collisionMap, so building another model
 * changes the matrix for everyone.
 */
#include "virelon/models/GameModel.h"

#include <algorithm>

#include "core/FileError.h"
#include "core/Trace.h"
#include "mbs/io/MbsReader.h"
#include "virelon/Data.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/models/scene/Scene.h"

namespace virelon::models {

using namespace virelon::io::mbs;

namespace {

// Tile shapes are stored at a third of their use size.
constexpr double kShapeScale = 3.1;

platform::Point toPoint(MbsPoint& p) { return platform::Point(p.getX(), p.getY()); }

}  // namespace

GameModel& GameModel::get() {
  if (!instance_) {
    Data& data = Data::get();
    std::unique_ptr<GameModel> model;
    if (data.gameMbs) {
      // A damaged game file fails naming it.
      core::namingFile(Data::pathOf(Data::kGameFile), [&] {
        ::mbs::MbsDynamic root = data.gameMbs->getRoot();
        if (auto game = ::mbs::dynamicAs<MbsGame>(root)) {
          model = std::make_unique<GameModel>(*game, EngineState::NO_PHYSICS);
        } else {
          core::trace("GameModel - the game data file holds no game record");
        }
      });
    }
    if (!model) model = std::make_unique<GameModel>(EngineState::NO_PHYSICS);
    // Assigned only once the build is complete, so instance() does not show a half-built model.
    // The reader is released last because the records are read through it.
    instance_ = std::move(model);
    data.gameMbs.reset();
  }
  return *instance_;
}

void GameModel::install(std::unique_ptr<GameModel> model) { instance_ = std::move(model); }

// The matrix is static and outlives the model, so it needs clearing separately; install leaves it
// alone.
void GameModel::resetStatics() {
  instance_.reset();
  collisionMap = CollisionMap();
}

GameModel::GameModel(bool noPhysics) : gameAttributes(core::makeMap()) { addBuiltInGroupsAndPairs(noPhysics); }

// Each list is read through a cursor that moves on with every getNextObject or readInt, so every
// loop makes exactly one such call per entry. When an id occurs twice in the shapes, atlases or
// formats, the later entry replaces the earlier one.
GameModel::GameModel(MbsGame& m, bool noPhysics) {
  auto& shapeList = m.getShapes();
  for (int32_t i = 0, n = shapeList.length(); i < n; ++i) {
    MbsCollisionShape& shape = shapeList.getNextObject();
    const int32_t id = shape.getId();
    std::vector<b2Vec2> vertices;
    for (const io::ShapePoint& p : io::ShapeReader::readPoints(shape.getPoints())) {
      // The product is computed in double and only then narrowed to the float that b2Vec2 holds: a
      // stored 10 becomes 31.
      vertices.emplace_back(float(p.x * kShapeScale), float(p.y * kShapeScale));
    }
    // The direction has to be settled before the outline is cut into convex pieces.
    io::ShapeReader::EnsureCorrectVertexDirection(vertices);
    shapes[id] = io::ShapeReader::convexPieces(vertices);
  }

  auto& atlasList = m.getAtlases();
  for (int32_t i = 0, n = atlasList.length(); i < n; ++i) {
    MbsAtlas& a = atlasList.getNextObject();
    std::vector<int32_t> members;
    auto& memberList = a.getMembers();
    for (int32_t j = 0, k = memberList.length(); j < k; ++j) members.push_back(memberList.readInt());
    const int32_t id = a.getId();
    atlases.insert_or_assign(id, Atlas(id, std::string(a.getName()), a.getAllScenes(), std::move(members)));
  }

  auto& formatList = m.getAutotileFormats();
  for (int32_t i = 0, n = formatList.length(); i < n; ++i) {
    MbsAutotileFormat& f = formatList.getNextObject();
    std::string name(f.getName());
    const int32_t id = f.getId(), across = f.getAcross(), down = f.getDown();
    std::vector<CornersPtr> cornerSets;
    auto& cornerList = f.getCorners();
    for (int32_t j = 0, k = cornerList.length(); j < k; ++j) {
      MbsCorners& c = cornerList.getNextObject();
      cornerSets.push_back(std::make_shared<Corners>(toPoint(c.getTopLeft()), toPoint(c.getTopRight()),
                                                     toPoint(c.getBottomLeft()), toPoint(c.getBottomRight())));
    }
    // Only the first 256 flag entries are ever looked at.
    std::vector<CornersPtr> byFlags;
    auto& flags = f.getFlags();
    for (int32_t j = 0, k = std::min(flags.length(), AutotileFormat::kFlagValues); j < k; ++j) {
      const int32_t at = flags.readInt();
      // A bad index still adds an entry, a null one, because the position in byFlags is the flag
      // value. With 4 corner sets, an index of 4 or -1 gives null.
      byFlags.push_back(at >= 0 && size_t(at) < cornerSets.size() ? cornerSets[size_t(at)] : nullptr);
    }
    autotileFormats[id] = std::make_shared<AutotileFormat>(std::move(name), id, across, down, byFlags);
  }

  auto& groupList = m.getGroups();
  for (int32_t i = 0, n = groupList.length(); i < n; ++i) {
    MbsCollisionGroup& g = groupList.getNextObject();
    // Names are copied into strings of their own, since the model outlives the reader.
    groups.push_back(GroupDef{g.getId(), std::string(g.getName())});
  }
  auto& pairList = m.getCgroups();
  for (int32_t i = 0, n = pairList.length(); i < n; ++i) {
    MbsCollisionPair& p = pairList.getNextObject();
    collisionGroups.push_back(CollisionGroupDef{p.getGroup1(), p.getGroup2()});
  }
  // Runs after the stored groups and pairs are in, because the matrix size and contents are worked
  // out from both lists.
  addBuiltInGroupsAndPairs(noPhysics);

  core::Value attributes = io::AttributeValues::readMap(&m.getGameAttributes());
  // Anything but a map is replaced by an empty one, so users of gameAttributes can rely on a map.
  gameAttributes = attributes.isMap() ? attributes.asMap() : core::makeMap();
}

// Appends the built-in groups, sizes the matrix from all groups, then enters every pair both ways.
// It appends to the member lists, so it is meant to run once per model.
void GameModel::addBuiltInGroupsAndPairs(bool noPhysics) {
  for (const GroupDef& builtIn : {GroupDef{REGION_ID, "Regions"}, GroupDef{PLAYER_ID, "Players"},
                                  GroupDef{TERRAIN_ID, "Terrain"}, GroupDef{DOODAD_ID, "Doodads"},
                                  GroupDef{ACTOR_ID, "Actors"}}) {
    groups.push_back(builtIn);
  }
  // The built-in ids reach 3, so the matrix is at least 4 by 4. With a largest group id of 7 it is
  // 8 by 8; an id of 5000 is passed over and does not enlarge it.
  int32_t largest = 0;
  for (const GroupDef& g : groups) {
    if (g.ID <= kMaxMappedGroupId) largest = std::max(largest, g.ID);
  }
  collisionMap = CollisionMap(largest + 1);
  if (noPhysics) {
    // REGION_ID is negative, so these pairs reach groupsCollidesWith but get no cell in the
    // matrix.
    for (const GroupDef& g : groups) collisionGroups.push_back(CollisionGroupDef{g.ID, REGION_ID});
  }
  const int32_t size = collisionMap.size();
  for (const CollisionGroupDef& pair : collisionGroups) {
    const int32_t a = pair.group1, b = pair.group2;
    // Both references stay valid even if the second lookup makes the table grow, as an
    // unordered_map does not move its elements. For a pair of one group with itself they name the
    // same vector.
    auto& ofA = groupsCollidesWith[a];
    auto& ofB = groupsCollidesWith[b];
    // Pairs with an id outside the matrix are still listed in groupsCollidesWith below.
    if (a >= 0 && b >= 0 && a < size && b < size) {
      collisionMap.set(a, b);
      collisionMap.set(b, a);
    }
    ofA.push_back(b);
    (a == b ? ofA : ofB).push_back(a);
  }
}

void GameModel::loadScenes() {
  Data& data = Data::get();
  if (data.sceneListMbs) {
    core::namingFile(Data::pathOf(Data::kSceneListFile), [&] { loadScenes(*data.sceneListMbs); });
  } else {
    // The list was read before (the engine reads it once per start): the table stays.
    if (!scenes) scenes.emplace();
  }
  data.sceneListMbs.reset();
}

void GameModel::loadScenes(::mbs::MbsReader& sceneList) {
  // Starts from an empty table, dropping earlier scenes. If the root is not a list, the table
  // exists but stays empty.
  scenes.emplace();
  ::mbs::MbsDynamic root = sceneList.getRoot();
  auto headers = ::mbs::dynamicAs<::mbs::MbsList>(root);
  if (!headers) return;
  for (int32_t i = 0, n = headers->length(); i < n; ++i) {
    auto* header = dynamic_cast<MbsSceneHeader*>(&headers->getNextObject());
    // An entry of another kind ends the reading; the scenes entered before it are kept.
    if (header == nullptr) break;
    const int32_t id = header->getId();
    (*scenes)[id] = std::make_shared<Scene>(id, std::string(header->getName()));
  }
}

// The pointer leads into the map itself. Adding other atlases does not move it, but it must not be
// kept beyond the model's life.
const Atlas* GameModel::atlas(int32_t id) const {
  auto it = atlases.find(id);
  return it == atlases.end() ? nullptr : &it->second;
}

Atlas* GameModel::atlas(int32_t id) {
  auto it = atlases.find(id);
  return it == atlases.end() ? nullptr : &it->second;
}

std::shared_ptr<Scene> GameModel::scene(int32_t id) const {
  // Before loadScenes there is no table at all, which gives the same null as an unknown id.
  if (!scenes) return nullptr;
  auto it = scenes->find(id);
  return it == scenes->end() ? nullptr : it->second;
}

AutotileFormatPtr GameModel::autotileFormat(int32_t id) const {
  auto it = autotileFormats.find(id);
  return it == autotileFormats.end() ? nullptr : it->second;
}

}  // namespace virelon::models
