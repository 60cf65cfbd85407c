#pragma once
// The game-wide model built once from the game data file: the shared collision shapes of tiles,
// the atlases, the autotile formats, the actor groups, the pairs of groups that collide with the
// matrix made from them, the game attributes with their start values, and one Scene per scene
// (added by loadScenes from the scene list).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Value.h"
#include "virelon/io/ShapeReader.h"
#include "virelon/models/CollisionMap.h"
#include "virelon/models/Resource.h"
#include "virelon/models/scene/AutotileFormat.h"

namespace mbs {
class MbsReader;
}

namespace virelon::io::mbs {
class MbsGame;
}

namespace virelon::models {

class Scene;

struct GroupDef {
  int32_t ID;
  std::string name;
};

// Two groups that collide; the order carries no meaning.
struct CollisionGroupDef {
  int32_t group1;
  int32_t group2;
};

class GameModel {
 public:
  static constexpr int32_t INHERIT_ID = -1000;
  static constexpr int32_t REGION_ID = -2;
  static constexpr int32_t PLAYER_ID = 0;
  static constexpr int32_t TERRAIN_ID = 1;
  static constexpr int32_t DOODAD_ID = 2;
  static constexpr int32_t ACTOR_ID = 3;
  // The collision map covers group ids up to this bound; a larger id (damaged data: no game has
  // thousands of groups) gets no row, like a negative one, instead of a giant matrix.
  static constexpr int32_t kMaxMappedGroupId = 1023;

  // The one model, built from Data::get().gameMbs on first use. Data then no longer holds the
  // game file. A second build after that (Data not reset) gives the built-in groups only.
  static GameModel& get();
  static GameModel* instance() { return instance_.get(); }
  // Installs a model (start-up and tests); null forgets it.
  static void install(std::unique_ptr<GameModel> model);
  static void resetStatics();
  static inline CollisionMap collisionMap;

  // Builds the tables from a game record; `noPhysics` adds the region pairs of simple physics.
  GameModel(io::mbs::MbsGame& m, bool noPhysics);
  // A model with only the built-in groups.
  explicit GameModel(bool noPhysics);

  // The scene table from Data's scene list, which Data then drops.
  void loadScenes();
  void loadScenes(::mbs::MbsReader& sceneList);

  const Atlas* atlas(int32_t id) const;
  Atlas* atlas(int32_t id);
  std::shared_ptr<Scene> scene(int32_t id) const;
  AutotileFormatPtr autotileFormat(int32_t id) const;

  std::vector<GroupDef> groups;
  std::unordered_map<int32_t, std::vector<int32_t>> groupsCollidesWith;
  std::vector<CollisionGroupDef> collisionGroups;
  core::MapRef gameAttributes;
  // Shape id to its convex pieces (one unless the stored outline was concave or large).
  std::unordered_map<int32_t, io::PolygonPieces> shapes;
  std::map<int32_t, Atlas> atlases;
  std::optional<std::map<int32_t, std::shared_ptr<Scene>>> scenes;
  std::unordered_map<int32_t, AutotileFormatPtr> autotileFormats;

 private:
  void addBuiltInGroupsAndPairs(bool noPhysics);
  static inline std::unique_ptr<GameModel> instance_;
};

}  // namespace virelon::models
