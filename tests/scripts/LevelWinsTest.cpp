// Every level of the sample game, on one packed game in one process: the control table its
// description carries wins it from its start within ten seconds of game time, with no death on the
// way; the same level with no input is not won, nor with its table cut short by its last press. No
// table is a single press, and the winning run meets one of the room's objects (touches it, or
// passes what kills within a person's mistimed press of it).
// Every press of its tables (its own and those for a person who waits) that is let go is held at
// least as long as a person's shortest tap: a window reads the keys once a frame, and a press of a
// step or two lands in the game shorter or longer as it falls between frames.
// Beside them, the level scenes themselves: 150 of them, numbered 1 to 150, no two with the same
// solid tiles, among them every level object that once stood only in the gallery, a spike tile
// under every spike trap and the exit door over the goal; and no prop (a decoration tile or an
// actor of a prop type) over the exit, over the explorer where he starts or, unless it stands
// behind the room, over his figure anywhere along the table's run; no prop over or against a hazard
// or the ore wagon, none standing where there is no floor or at a pit's very edge, and no spikes over
// a hole. On the table's run the explorer is never alive outside the stage or inside the terrain;
// left alone from the start he is not carried, pushed or squeezed out of the room alive, and nothing
// kills him within his first four seconds. On both runs, at every step, no moving solid passes
// through stone, a door, a block or the exit, nothing that kills is in stone, and nothing that moves
// passes through another moving thing or a solid one; no column, door frame or statue is drawn
// through by what moves, turns or can be pushed, nor stands in a door frame or against a statue.
// What is drawn of the water lies in a basin of stone at every step (never over open air nor inside
// a solid cell), and the switches, carts, wagons and spike blocks stand on a floor under the middle
// of what is drawn of them, the lava sprouters against a ceiling.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/display/Png.h"
#include "scripts/HumanPlay.h"
#include "scripts/LevelRules.h"
#include "scripts/LevelTables.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/TileLayer.h"
#include "virelon/models/scene/Tileset.h"

namespace scripttest {
namespace {

class LevelWins : public LevelRunScenario {
 protected:
  // The types (by id) and behaviours (by name) of the actors in play, noted for the scene.
  void noteObjects(int32_t scene) {
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive()) continue;
      levelsOf[std::to_string(actor->typeID)].insert(scene);
      for (const char* behaviour : {"Platform Motion 2", "Hide Sprite"}) {
        if (actor->hasBehavior(behaviour)) levelsOf[behaviour].insert(scene);
      }
    }
  }
  std::map<std::string, std::set<int32_t>> levelsOf;

  // The spike trap's own sprite shows only a glint: its spikes are the tile of its cell, in the
  // temple's look. A trap over any other cell would kill unseen.
  static void expectSpikeTilesUnderTraps() {
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive() || actor->typeID != kSpikeTrap) continue;
      const int col = int(actor->getX()) / 20;
      const int row = int(actor->getY()) / 20;
      const virelon::models::Tile* tile = nullptr;
      for (const auto& layer : Engine::engine->interactiveLayers) {
        if (layer->tiles && layer->tiles->layerID == actor->getLayerID()) tile = layer->tiles->getTileAt(row, col);
      }
      EXPECT_TRUE(tile && tile->metadata == "spikes")
          << "spike trap at (" << actor->getX() << ", " << actor->getY() << ") over "
          << (tile ? "tile \"" + tile->metadata + "\"" : std::string("no tile"));
    }
  }
  static constexpr int32_t kSpikeTrap = 512;

  // The goal is never drawn, so the way out must be shown by the room: the tileset's exit door,
  // its lower cell on the goal's cell and its upper cell above it, on some layer.
  static void expectExitDoorAtGoal() {
    int goals = 0;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive() || actor->typeID != kGoal) continue;
      ++goals;
      const int col = int(actor->getX()) / 20;
      const int row = int(actor->getY()) / 20;
      auto shown = [&](int r, const char* part) {
        for (const auto& layer : Engine::engine->interactiveLayers) {
          const virelon::models::Tile* tile = layer->tiles ? layer->tiles->getTileAt(r, col) : nullptr;
          if (tile && tile->metadata == part) return true;
        }
        return false;
      };
      EXPECT_TRUE(shown(row, "door bottom") && shown(row - 1, "door top"))
          << "no exit door at the goal (" << actor->getX() << ", " << actor->getY() << ")";
    }
    EXPECT_EQ(goals, 1);
  }
  static constexpr int32_t kGoal = 510;

  // The props: the types the temples dress their rooms with, less the lava pool and the heat under
  // it, which are the volcano pits' hazard.
  static const std::set<int32_t>& propTypes() {
    static const std::set<int32_t> types = [] {
      std::set<int32_t> out;
      for (const auto& [path, text] : sampleDescription()) {
        if (path != "actors/temple-props.json") continue;
        for (const auto& type : nlohmann::json::parse(text)) out.insert(type["id"].get<int32_t>());
      }
      out.erase(kLavaPool);
      out.erase(kLavaHeat);
      out.insert(kCrystalCluster);
      return out;
    }();
    return types;
  }
  static constexpr int32_t kLavaPool = 964, kLavaHeat = 1127, kCrystalCluster = 1106, kOreWagon = 1273;

  // The props that stand on a floor, by name, as the actor descriptions number them.
  static const std::set<int32_t>& floorPropTypes() {
    static const std::set<int32_t> types = [] {
      static const std::set<std::string> names = {
          "Incan Torch", "Sun Stele", "Jackal Statue", "Scarab",           "Coral",          "Kelp",
          "Broken Column", "Bubble Stream", "Sea Grass", "Steam Vent", "Crystal Lantern", "Crystal Shards",
          "Switch Lamp", "Crystal Cluster"};
      std::set<int32_t> out;
      for (const auto& [path, text] : sampleDescription()) {
        if (!path.starts_with("actors/")) continue;
        for (const auto& type : nlohmann::json::parse(text)) {
          if (names.contains(type.value("name", ""))) out.insert(type["id"].get<int32_t>());
        }
      }
      return out;
    }();
    return types;
  }
  // What kills, or drops, sprays or throws what kills: the spike trap, the lava and its heat, the
  // ceiling trap and the stones it drops, the spike block, the fire jet, the falling spikes, the
  // spike balls, the flip spikes, the lava sprouters, vents, rocks and blobs and the looping cart.
  static inline const std::set<int32_t> kHazards = {512,  964,  1127, 1239, 1241, 1267, 1104, 531,  1285, 850,
                                                    1257, 1263, 1074, 1076, 1078, 1129, 1125, 1069, 1131};

  // A prop of the level: a decoration tile (no collision) or an actor of a prop type. One drawn on
  // the scene's bottom layer stands behind the room's walls and floors, and so behind the explorer.
  struct Prop {
    std::string what;
    SceneBox box;
    ActorPtr actor;  // none for a tile
    bool behind = false;
    SceneBox now() const {
      return actor ? SceneBox{actor->getX(false), actor->getY(false), actor->getWidth(), actor->getHeight()} : box;
    }
  };

  // Calls `fn(layer, row, col, tile)` for every tile of the scene's tile layers.
  template <class Fn>
  static void forEachTile(Fn fn) {
    for (const auto& layer : Engine::engine->interactiveLayers) {
      const auto& tiles = layer->tiles;
      if (!tiles) continue;
      for (int row = 0; row < tiles->numRows; ++row) {
        for (int col = 0; col < tiles->numCols; ++col) {
          if (const virelon::models::Tile* tile = tiles->getTileAt(row, col)) fn(layer, row, col, *tile);
        }
      }
    }
  }

  // Noted on the level's first step: its props and the exit (the goal's cell and the arch's upper
  // cell above it).
  void noteProps() {
    props_.clear();
    propFaults_.clear();
    rules_.exit = {};
    static const std::set<std::string> decorations = {"hanging plants",   "floor tufts",       "wall light",
                                                      "ceiling decoration", "floor decoration", "wall decoration a",
                                                      "wall decoration b"};
    const auto& bottom = Engine::engine->bottomLayer;
    forEachTile([&](const auto& layer, int row, int col, const virelon::models::Tile& tile) {
      if (tile.collisionID >= 0 || !decorations.contains(tile.metadata)) return;
      props_.push_back({tile.metadata + " tile at cell (" + std::to_string(col) + ", " + std::to_string(row) + ")",
                        {col * 20.0, row * 20.0, 20, 20}, nullptr, layer == bottom});
    });
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive()) continue;
      if (actor->typeID == kGoal) rules_.exit = {actor->getX(false), actor->getY(false) - 20, 20, 40};
      if (!propTypes().contains(actor->typeID)) continue;
      props_.push_back({"prop " + std::to_string(actor->typeID) + " at (" + std::to_string(int(actor->getX())) + ", " +
                            std::to_string(int(actor->getY())) + ")",
                        {}, actor, bottom && actor->getLayerID() == bottom->ID});
    }
  }
  // In every step of the winning run: no prop over the exit, and none but those behind the room over
  // the explorer's figure (at the first step, where he starts).
  void checkProps(int t) {
    const ActorPtr explorer = firstOfType(kCharacterType);
    for (const Prop& prop : props_) {
      const SceneBox box = prop.now();
      if (box.overlaps(rules_.exit)) propFaults_.insert(prop.what + " over the exit");
      if (explorer && !prop.behind && box.overlaps(figureOf(explorer))) {
        propFaults_.insert(prop.what + (t <= 1 ? " over the start" : " over the route"));
      }
    }
  }
  // Where the level starts: no prop drawn over or against a hazard that is drawn (a prop's box
  // overlapping a hazard's box, or touching it from the side), and none standing on a floor that is
  // not there.
  void checkScenery() {
    std::vector<std::pair<int32_t, SceneBox>> hazards;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      // (an undrawn companion, such as the ore wagon's, is the owner's business, not a look; the
      // wagon itself is kept clear, so that nothing is drawn over its wheels)
      if (!actor || !actor->isAlive() || !actor->drawsImage()) continue;
      if (!kHazards.contains(actor->typeID) && actor->typeID != kOreWagon) continue;
      SceneBox box{actor->getX(false) - 1, actor->getY(false), actor->getWidth() + 2, actor->getHeight()};
      if (actor->typeID == kSpikeBlock) {
        // the part of its frame that is drawn (the rows over its teeth are clear)
        const SpikeBlockPicture& picture = spikeBlockPicture();
        box = {box.x + picture.left, box.y + picture.top, double(picture.right - picture.left + 3),
               double(picture.bottom - picture.top + 1)};
      }
      hazards.emplace_back(actor->typeID, box);
    }
    for (const Prop& prop : props_) {
      const SceneBox box = prop.now();
      for (const auto& [type, hazard] : hazards) {
        if (box.overlaps(hazard)) {
          propFaults_.insert(prop.what + " against hazard " + std::to_string(type) + " at (" +
                             std::to_string(int(hazard.x + 1)) + ", " + std::to_string(int(hazard.y)) + ")");
        }
      }
      const bool standing = prop.actor ? floorPropTypes().contains(prop.actor->typeID)
                                       : prop.what.starts_with("floor tufts") || prop.what.starts_with("floor decoration");
      if (!standing) continue;
      // the cell under the middle of its foot, whose top its foot rests on
      const double foot = box.y + box.h;
      const SceneBox under{box.x + box.w / 2 - 0.5, foot + 1, 1, 1};
      const bool floored = std::any_of(rules_.solidCells().begin(), rules_.solidCells().end(), [&](const SceneBox& c) {
        return c.overlaps(under) && std::abs(c.y - foot) <= 1;
      });
      if (!floored) propFaults_.insert(prop.what + " with no floor under it");
    }
  }
  // What stands, stands on something, and shows no hazard where it is harmless: a tile under every
  // spike trap and lava heat (no spikes over a hole); a spike block's teeth facing open air; and no
  // prop or floor decoration standing on a floor cell at a pit's very edge, where a player lands.
  void checkStanding() {
    std::vector<LevelRules::Standing> things;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive()) continue;
      const SceneBox box{actor->getX(false), actor->getY(false), actor->getWidth(), actor->getHeight()};
      if (actor->typeID == kSpikeTrap || actor->typeID == kLavaHeat) {
        things.push_back({typeName(actor->typeID), box, LevelRules::Standing::kPit});
      } else if (actor->typeID == kSpikeBlock) {
        things.push_back({typeName(kSpikeBlock), box, LevelRules::Standing::kSpikeBlock});
      }
    }
    for (const Prop& prop : props_) {
      const bool standing = prop.actor ? floorPropTypes().contains(prop.actor->typeID)
                                       : prop.what.starts_with("floor tufts") || prop.what.starts_with("floor decoration");
      if (standing && !prop.behind) things.push_back({prop.what, prop.now(), LevelRules::Standing::kFloorProp});
    }
    rules_.checkStanding(things, spikeBlockPicture());
  }
  // What is drawn of an actor's current animation in its frame: the first and last opaque rows
  // and columns over all its frames (none drawn: right < left). Read from the animation's strip.
  struct Drawn {
    int left = 0, top = 0, right = -1, bottom = -1;
  };
  struct Strips {
    std::map<int32_t, std::string> spriteOfType;
    std::map<std::pair<std::string, std::string>, nlohmann::json> animations;  // (sprite, animation)
  };
  static const Strips& strips() {
    static const Strips out = [] {
      std::map<int32_t, std::string> sprites;
      std::map<std::pair<std::string, std::string>, nlohmann::json> animations;  // (sprite, animation)
      for (const auto& [path, text] : sampleDescription()) {
        if (path.starts_with("actors/")) {
          for (const auto& t : nlohmann::json::parse(text)) {
            if (t.contains("sprite")) sprites[t["id"].get<int32_t>()] = t["sprite"].get<std::string>();
          }
        } else if (path.starts_with("sprites/") && path.ends_with(".json")) {
          const auto doc = nlohmann::json::parse(text);
          for (const auto& sprite : doc.is_array() ? doc : nlohmann::json::array({doc})) {
            for (const auto& a : sprite.value("animations", nlohmann::json::array())) {
              animations[{sprite.value("name", ""), a.value("name", "")}] = a;
            }
          }
        }
      }
      return Strips{sprites, animations};
    }();
    return out;
  }
  static std::vector<std::string> animationsOf(int32_t type) {
    std::vector<std::string> out;
    const auto sprite = strips().spriteOfType.find(type);
    if (sprite == strips().spriteOfType.end()) return out;
    for (const auto& [key, strip] : strips().animations) {
      if (key.first == sprite->second) out.push_back(key.second);
    }
    return out;
  }
  static Drawn drawnOf(int32_t type, const std::string& animation) {
    static std::map<std::pair<int32_t, std::string>, Drawn> cache;
    const auto key = std::make_pair(type, animation);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    Drawn out;
    const auto sprite = strips().spriteOfType.find(type);
    const auto strip = sprite == strips().spriteOfType.end() ? strips().animations.end()
                                                             : strips().animations.find({sprite->second, animation});
    if (strip != strips().animations.end()) {
      const auto image = platform::loadPngFile(std::string(VIRELON_SAMPLE_GAME) + "/sprites/" +
                                               strip->second.value("image", ""));
      const int across = std::max(1, strip->second.value("across", 1)), down = std::max(1, strip->second.value("down", 1));
      if (image) {
        const int fw = image->width() / across, fh = image->height() / down;
        out = {fw, fh, -1, -1};
        for (int y = 0; y < image->height(); ++y) {
          for (int x = 0; x < image->width(); ++x) {
            if ((image->getPixel32(x, y) >> 24) == 0) continue;
            out.left = std::min(out.left, x % fw);
            out.right = std::max(out.right, x % fw);
            out.top = std::min(out.top, y % fh);
            out.bottom = std::max(out.bottom, y % fh);
          }
        }
      }
    }
    return cache[key] = out;
  }
  // The order of the layer of that id counted from the front, as the rules count it (its
  // drawing order from the back, negated).
  static int layerOrder(int32_t layerID) {
    for (const auto& layer : Engine::engine->interactiveLayers) {
      if (layer->ID == layerID) return -layer->order;
    }
    return 0;
  }
  // Where the level starts, what rests on a floor or hangs from a ceiling, by what is drawn of it:
  // the floor switches, the water-level switch, the looping cart and the ore wagon on a floor under
  // their middle, the spike block on a shelf under the whole of it, the lava sprouters against the
  // ceiling in each of their animations (one that erupts reaches higher than one that rests).
  void checkResting() {
    std::vector<LevelRules::Resting> things;
    for (const auto& entry : Engine::engine->allActors) {
      // a named reference, not a structured binding: the lambda below captures it
      const auto& actor = entry.second;
      if (!actor || !actor->isAlive() || !actor->drawsImage()) continue;
      const bool rests = kResting.contains(actor->typeID), hangs = kHanging.contains(actor->typeID);
      if (!rests && !hangs) continue;
      const std::string what = typeName(actor->typeID) + " at " + at({actor->getX(false), actor->getY(false)});
      auto drawn = [&](const Drawn& d) {
        return SceneBox{actor->getX(false) + d.left, actor->getY(false) + d.top, double(d.right - d.left + 1),
                        double(d.bottom - d.top + 1)};
      };
      if (rests) {
        const Drawn d = drawnOf(actor->typeID, actor->getAnimation());
        if (d.right < d.left) continue;
        things.push_back({what, drawn(d), actor->typeID == kSpikeBlock ? LevelRules::Resting::kOnShelf
                                                                       : LevelRules::Resting::kOnFloor});
        continue;
      }
      for (const std::string& animation : animationsOf(actor->typeID)) {
        const Drawn d = drawnOf(actor->typeID, animation);
        if (d.right >= d.left) things.push_back({what + " in \"" + animation + "\"", drawn(d), LevelRules::Resting::kHanging});
      }
    }
    rules_.checkResting(things);
  }
  static inline const std::set<int32_t> kResting = {501, 738, 740, 840, 925, 1131, 1273, 1267};
  static inline const std::set<int32_t> kHanging = {1074, 1076, 1078};
  // At every step: the water drawn, its frame and the order of its layer.
  void checkLiquids(int t) {
    std::vector<LevelRules::Liquid> liquids;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive() || !actor->drawsImage() || actor->typeID != kWater) continue;
      liquids.push_back({typeName(kWater),
                         {actor->getX(false), actor->getY(false), actor->getWidth(), actor->getHeight()},
                         layerOrder(actor->getLayerID())});
    }
    rules_.checkLiquids(t, liquids);
  }
  static constexpr int32_t kWater = 921;
  // Where the spike block's picture is drawn in its frame, and which way it points its teeth: the
  // end row (top or bottom) that is not drawn across the whole width is the one its teeth end at.
  static const SpikeBlockPicture& spikeBlockPicture() {
    static const SpikeBlockPicture picture = [] {
      SpikeBlockPicture out;
      const auto image = platform::loadPngFile(std::string(VIRELON_SAMPLE_GAME) + "/sprites/spike-block.png");
      if (!image) return out;
      std::vector<int> rows(size_t(image->height()), 0);
      out.left = image->width();
      out.right = -1;
      for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
          if ((image->getPixel32(x, y) >> 24) == 0) continue;
          ++rows[size_t(y)];
          out.left = std::min(out.left, x);
          out.right = std::max(out.right, x);
        }
      }
      out.top = int(std::find_if(rows.begin(), rows.end(), [](int n) { return n > 0; }) - rows.begin());
      out.bottom = int(rows.rend() - std::find_if(rows.rbegin(), rows.rend(), [](int n) { return n > 0; })) - 1;
      if (out.top <= out.bottom) out.teethUp = rows[size_t(out.top)] < rows[size_t(out.bottom)];
      return out;
    }();
    return picture;
  }
  static constexpr int32_t kSpikeBlock = 1267;

  std::vector<Prop> props_;
  std::set<std::string> propFaults_;
  LevelRules rules_;

  // The explorer's body: the collision box every animation of his gives him in his 32 x 32 frame.
  static SceneBox bodyOf(const ActorPtr& explorer) {
    return {explorer->getX(false) + 11, explorer->getY(false) + 11, 10, 18};
  }
  // The solid cells of the room (tiles with a collision shape) as boxes, noted on the level's first
  // step with the stage's size.
  void noteTerrain() {
    rules_.clearRoom(Script::getSceneWidth(), Script::getSceneHeight());
    forEachTile([&](const auto& layer, int row, int col, const virelon::models::Tile& tile) {
      // (the engine counts its layers' order from the back: the rules count from the front)
      if (tile.collisionID >= 0) rules_.addSolidCell(col, row, -layer->order);
    });
  }
  // What is wrong with the explorer where he is now: out of the stage or inside the terrain, alive
  // (empty when nothing is).
  std::string explorerFault() {
    const ActorPtr explorer = firstOfType(kCharacterType);
    if (!explorer || !explorer->isAlive()) return {};
    return rules_.explorerFault(bodyOf(explorer));
  }

  // The actor types by id, named as their descriptions name them (for the faults' words).
  static std::string typeName(int32_t type) {
    static const std::map<int32_t, std::string> names = [] {
      std::map<int32_t, std::string> out;
      for (const auto& [path, text] : sampleDescription()) {
        if (!path.starts_with("actors/")) continue;
        for (const auto& t : nlohmann::json::parse(text)) out[t["id"].get<int32_t>()] = t.value("name", "");
      }
      return out;
    }();
    const auto it = names.find(type);
    return (it == names.end() ? std::string("type") : it->second) + " (" + std::to_string(type) + ")";
  }

  // What moves or stands solid in the room, followed over one run (LevelRules::follow): the
  // moving solids (the movers, the slabs, the sinking platform), everything that kills (hazards)
  // and the other solid things (doors, blocks, boxes, planks, flipping platforms, the ore wagon).
  void follow(int t) {
    std::vector<LevelRules::Seen> seen;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive()) continue;
      if (auto s = seenOf(actor, actor->getX(false), actor->getY(false))) seen.push_back(*s);
    }
    rules_.follow(t, seen);
  }
  // The actor as the rules see it with its frame's corner at (x, y): a hazard, a moving solid or
  // another solid thing; none for what is none of these.
  static std::optional<LevelRules::Seen> seenOf(const ActorPtr& actor, double x, double y) {
    // (an undrawn companion, such as the ore wagon's, goes with its owner)
    const bool hazard = kHazards.contains(actor->typeID) && actor->drawsImage();
    const bool mover = kMovingSolids.contains(actor->typeID);
    const bool solid = actor->typeID == kDoor || actor->groupID == kSolidObjects;
    if (!hazard && !mover && !solid) return std::nullopt;
    return LevelRules::Seen{actor->getID(), typeName(actor->typeID), {x, y, actor->getWidth(), actor->getHeight()},
                            hazard, mover, solid, kFlippers.contains(actor->typeID), movable().contains(actor->typeID)};
  }
  // What the room lays (LevelRules::lay): the actors the scene places, each where it is placed
  // (the world has stepped since, and pushed apart what was laid into something). One placed
  // turned or scaled lies where its frame is turned to, and is judged where it first shows.
  void layRoom() {
    std::vector<LevelRules::Seen> placed;
    ASSERT_TRUE(Engine::engine->scene && Engine::engine->scene->actors) << "no scene loaded";
    for (const auto& [key, instance] : *Engine::engine->scene->actors) {
      const auto it = Engine::engine->allActors.find(instance.elementID);
      if (it == Engine::engine->allActors.end() || !it->second || instance.angle != 0 || instance.scaleX != 1 ||
          instance.scaleY != 1) {
        continue;
      }
      if (auto s = seenOf(it->second, instance.x, instance.y)) placed.push_back(*s);
    }
    rules_.lay(placed);
  }
  // The room's objects, as its temple places them, followed over the winning run for how near the
  // explorer comes to each (LevelRules::meet): what kills (less the spikes and the lava of the pits,
  // which every temple's floors have, and the sprouters, the vent and the ceiling trap, which kill
  // only by what they spray, throw or drop), the moving solids and the other solid things (blocks,
  // boxes, planks, flipping platforms, the wagon), and the doors, switches, pushers, timed blocks,
  // the cart stop, the marker and the water. What is not drawn (an owner's companion) goes with its
  // owner.
  void meetObjects(int t) {
    static const std::set<int32_t> others = {734, 501, 738, 740, 840, 925, 844, 846, 856, 862, 1269, 1392, 921, 1055, 1057};
    static const std::set<int32_t> throwers = {1074, 1076, 1078, 1129, 1239};
    const ActorPtr explorer = firstOfType(kCharacterType);
    if (!explorer || !explorer->isAlive()) return;
    std::vector<LevelRules::Seen> objects;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive() || !actor->drawsImage() || actor == explorer) continue;
      const int32_t type = actor->typeID;
      if (throwers.contains(type)) continue;
      const bool hazard = kHazards.contains(type) && type != kSpikeTrap && type != kLavaPool && type != kLavaHeat;
      if (!hazard && !kMovingSolids.contains(type) && actor->groupID != kSolidObjects && !others.contains(type)) continue;
      objects.push_back({actor->getID(), typeName(type),
                         {actor->getX(false), actor->getY(false), actor->getWidth(), actor->getHeight()}, hazard});
    }
    rules_.meet(t, bodyOf(explorer), objects);
  }
  // The solid things that can be moved: those of dynamic bodies (boxes, pushers, the ore wagon,
  // the spike block).
  static const std::set<int32_t>& movable() {
    static const std::set<int32_t> types = [] {
      std::set<int32_t> out;
      for (const auto& [path, text] : sampleDescription()) {
        if (!path.starts_with("actors/")) continue;
        for (const auto& t : nlohmann::json::parse(text)) {
          if (t.value("body", "") == "dynamic" && t.value("group", "") == "Solid Objects") out.insert(t["id"].get<int32_t>());
        }
      }
      return out;
    }();
    return types;
  }
  static constexpr int32_t kDoor = 734, kSolidObjects = 5;
  // The temple mover, the path mover, the drifting slab, the four slab movers and the sinking
  // platform.
  static inline const std::set<int32_t> kMovingSolids = {1279, 1283, 1287, 876, 1160, 1162, 1164, 1022};
  // The platforms that turn over (their spikes from above to below them).
  static inline const std::set<int32_t> kFlippers = {1255, 1265};

  // Scenery that shows a thing standing still: the Back layer's columns and door frames (the exit's
  // arch, the temple doors) and the jackal statues, noted on the level's first step. None of them
  // may be drawn through: none within the box a moving, flipping or movable solid sweeps over the
  // two runs (nor standing on one), no column inside a door frame, no statue against a column or
  // a door frame.
  void noteFrames() {
    rules_.frames.clear();
    static const std::set<std::string> columns = {"pillar top", "pillar", "pillar base"};
    forEachTile([&](const auto& layer, int row, int col, const virelon::models::Tile& tile) {
      if (layer != Engine::engine->bottomLayer) return;
      const bool column = columns.contains(tile.metadata);
      if (!column && !tile.metadata.starts_with("door ")) return;
      rules_.frames.push_back({tile.metadata + " tile at cell (" + std::to_string(col) + ", " + std::to_string(row) + ")",
                               {col * 20.0, row * 20.0, 20, 20},
                               column ? LevelRules::Frame::kColumn : LevelRules::Frame::kDoor});
    });
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive() || (actor->typeID != kDoor && actor->typeID != kJackalStatue)) continue;
      const SceneBox box{actor->getX(false), actor->getY(false), actor->getWidth(), actor->getHeight()};
      rules_.frames.push_back({typeName(actor->typeID) + " at " + at(box), box,
                               actor->typeID == kDoor ? LevelRules::Frame::kDoor : LevelRules::Frame::kStatue});
    }
  }
  static constexpr int32_t kJackalStatue = 702;

  // The explorer left alone from the start for ten seconds: he stays alive inside the stage and
  // out of the terrain, or something kills him no sooner than four seconds in and the level starts
  // again (a new explorer at the start). Returns the fault with its step, or nothing; the level is
  // never won. What moves is followed meanwhile (follow).
  std::string idleFault(int32_t scene) {
    enterAfresh(scene);
    if (::testing::Test::HasFatalFailure()) return "not entered";
    const double level = Script::getValueForScene("Scene Behavior", "_LevelNumber").asFloat();
    const ActorPtr first = firstOfType(kCharacterType);
    IdleJudge judge(number("Death Counter"));
    rules_.startFollowing("idle");
    play({}, kLevelStepLimit, [&] {
      const int t = levelSteps();
      follow(t);
      checkLiquids(t);
      const ActorPtr again = firstOfType(kCharacterType);
      return judge.step(t, listHolds(attribute("Levels Completed List"), level), number("Death Counter"),
                        again && again != first && again->isAlive(), explorerFault());
    });
    releaseAll();
    return judge.fault;
  }

  // The solid cells of the scene shown, layer by layer, as text: each cell's tile id where the tile
  // has a collision shape, whatever its tileset (a look of its own does not make a layout new, and
  // nor do decorations).
  static std::string solidLayout() {
    std::string out;
    for (const auto& layer : Engine::engine->interactiveLayers) {
      const auto& tiles = layer->tiles;
      if (!tiles) continue;
      for (int row = 0; row < tiles->numRows; ++row) {
        for (int col = 0; col < tiles->numCols; ++col) {
          const virelon::models::Tile* tile = tiles->getTileAt(row, col);
          out += tile && tile->collisionID >= 0 ? std::to_string(tile->tileID) + "," : ".,";
        }
        out += "/";
      }
      out += "|";
    }
    return out;
  }
};

// Levels whose room lays a standing solid into the stone or into another one, by scene id: none
// now. A listed level laid right fails the run, so the list only shrinks.
const std::set<int32_t> kLaidIntoYet = {};
// Levels whose winning run still meets none of the room's objects (LevelRules::meet), by scene id,
// one line per temple: each is to get a room that asks something of its objects. A listed level
// that meets one fails the run, so the list only shrinks.
const std::set<int32_t> kAsksNothingYet = {
    // temple 1
    24,
    // temple 2
    61, 63, 64, 77, 87,
    // temple 3
    99, 101, 107, 108, 119, 120,
    // temple 4
    134, 158,
    // temple 5
    171, 192, 200,
};
// The first level of all teaches the dash over a pit of spikes, and places no object.
constexpr int32_t kFirstLevel = 14;

TEST_F(LevelWins, game_EveryLevelIsWonByItsTableAndNotWithoutIt) {
  const std::vector<LevelScene> levels = levelScenesOf(sampleDescription());
  ASSERT_FALSE(levels.empty());
  startPacked(samplePackedGame());
  std::map<double, int32_t> sceneOfNumber;
  std::map<std::string, int32_t> sceneOfLayout;
  for (const LevelScene& level : levels) {
    SCOPED_TRACE("scene " + std::to_string(level.id) + " (" + level.file + ")");
    std::optional<std::vector<ControlEvent>> table;
    std::string routeFault;
    ASSERT_NO_THROW(table = parseControlTable(level.description));
    ASSERT_TRUE(table.has_value()) << "no control table in the description";
    ASSERT_FALSE(table->empty());

    const LevelOutcome won = runLevel(level.id, *table, kLevelStepLimit, [&](int t) {
      if (t == 1) {
        noteObjects(level.id);
        expectSpikeTilesUnderTraps();
        expectExitDoorAtGoal();
        noteTerrain();
        noteProps();
        checkScenery();
        rules_.standFaults.clear();
        checkStanding();
        rules_.restFaults.clear();
        checkResting();
        rules_.liquidFaults.clear();
        noteFrames();
        rules_.solidFaults.clear();
        rules_.laidFaults.clear();
        layRoom();
        rules_.frameFaults.clear();
        rules_.swept.clear();
        rules_.startFollowing("winning");
        rules_.startMeeting();
        routeFault.clear();
      }
      checkProps(t);
      follow(t);
      meetObjects(t);
      checkLiquids(t);
      if (routeFault.empty()) {
        const std::string wrong = explorerFault();
        if (!wrong.empty()) routeFault = wrong + " at step " + std::to_string(t);
      }
      return false;
    });
    EXPECT_TRUE(propFaults_.empty()) << "props in the way: " << ::testing::PrintToString(propFaults_);
    EXPECT_TRUE(rules_.standFaults.empty()) << "level " << levelNumber() << ": not standing right: "
                                            << ::testing::PrintToString(rules_.standFaults);
    EXPECT_TRUE(rules_.restFaults.empty()) << "level " << levelNumber() << ": not resting right: "
                                           << ::testing::PrintToString(rules_.restFaults);
    EXPECT_EQ(routeFault, "") << "on the table's run";
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(won.wonAt, 0) << "not won within " << kLevelStepLimit << " steps" << (won.died ? " (died)" : "");
    EXPECT_FALSE(won.died);
    // the winning run meets one of the room's objects: it touches one, or passes what kills close
    // enough that a press a few steps off dies
    if (level.id != kFirstLevel) {
      const bool met = rules_.metAny();
      if (kAsksNothingYet.contains(level.id)) {
        EXPECT_FALSE(met) << "level " << levelNumber() << " meets its objects now (" << rules_.closestApproaches()
                          << "): take scene " << level.id << " off the list of levels that ask nothing of them yet";
      } else {
        EXPECT_TRUE(met) << "level " << levelNumber() << ": its winning run meets none of its objects (nearest: "
                         << rules_.closestApproaches() << ")";
      }
    }
    // every press of its tables, its own and those for a person who waits, held for a tap at least
    std::vector<std::pair<std::string, std::vector<ControlEvent>>> tables = {{"its own table", *table}};
    std::vector<int> waits;
    ASSERT_NO_THROW(waits = waitsOf(level.description));
    for (const int wait : waits) {
      std::optional<std::vector<ControlEvent>> waiting;
      ASSERT_NO_THROW(waiting = parseWaitingTable(level.description, wait));
      tables.emplace_back("its table after " + std::to_string(wait) + " steps", waiting.value());
    }
    for (const auto& [which, written] : tables) {
      // a table of one press asks nothing of the room that a dash from the start does not
      EXPECT_GE(pressesOf(written).size(), 2u) << "level " << levelNumber() << ": " << which << " is a single press";
      for (const TablePress& p : pressesShorterThanATap(written)) {
        ADD_FAILURE() << "level " << levelNumber() << ": " << p.control << " pressed at step " << p.down << " held "
                      << p.up - p.down << " steps in " << which << " (a person's shortest tap is " << kHumanTapMin
                      << ")";
      }
    }
    EXPECT_TRUE(sceneOfNumber.emplace(levelNumber(), level.id).second)
        << "level number " << levelNumber() << " also in scene " << sceneOfNumber[levelNumber()];
    const auto [sameTiles, fresh] = sceneOfLayout.emplace(solidLayout(), level.id);
    EXPECT_TRUE(fresh) << "the same solid tiles as scene " << sameTiles->second;

    EXPECT_EQ(idleFault(level.id), "") << "the explorer left alone from the start";
    rules_.checkFrames();
    if (kLaidIntoYet.contains(level.id)) {
      EXPECT_FALSE(rules_.laidFaults.empty()) << "level " << levelNumber() << " is laid right now: take scene "
                                              << level.id << " off the list of rooms laid into";
    } else {
      EXPECT_TRUE(rules_.laidFaults.empty())
          << "level " << levelNumber() << ": laid into: " << ::testing::PrintToString(rules_.laidFaults);
    }
    EXPECT_TRUE(rules_.solidFaults.empty())
        << "level " << levelNumber() << ": moved through: " << ::testing::PrintToString(rules_.solidFaults);
    EXPECT_TRUE(rules_.frameFaults.empty())
        << "level " << levelNumber() << ": drawn through: " << ::testing::PrintToString(rules_.frameFaults);
    EXPECT_TRUE(rules_.liquidFaults.empty())
        << "level " << levelNumber() << ": water out of its basin: " << ::testing::PrintToString(rules_.liquidFaults);
    EXPECT_LT(runLevel(level.id, withoutLastPress(*table)).wonAt, 0) << "won with the table cut short";
  }
  // Each of these level objects stands in some level (the runs above visit level scenes only,
  // not the gallery or the lab), as an actor of its type or a behaviour on one: the switches,
  // blocks, markers, pushers, movers and spike balls, then the temples' props (torches, statues,
  // vines, coral, fish, lava, crystal lanterns and the rest, the lamps the floor switch lights
  // and the heat of the lava pits among them).
  for (const int32_t type : {501, 738, 740, 840, 522, 534, 538, 1053, 1269, 1392, 844, 846, 856, 862, 876, 1160,
                             1162, 1164, 850,
                             493, 499, 520, 524, 702, 708, 710, 732, 838, 848, 854, 860, 864, 868, 874, 878,
                             964, 1025, 1047, 1065, 1127, 1135, 1206, 1216, 1237, 1243, 1253, 1261, 1271}) {
    EXPECT_TRUE(levelsOf.contains(std::to_string(type))) << "type " << type << " stands in no level";
  }
  for (const char* behaviour : {"Platform Motion 2", "Hide Sprite"}) {
    EXPECT_TRUE(levelsOf.contains(behaviour)) << behaviour << " is on no actor of a level";
  }
  EXPECT_EQ(sceneOfNumber.size(), 150u);
  EXPECT_EQ(sceneOfLayout.size(), 150u) << "distinct solid layouts";
  if (!sceneOfNumber.empty()) {
    EXPECT_EQ(sceneOfNumber.begin()->first, 1);
    EXPECT_EQ(sceneOfNumber.rbegin()->first, 150);
  }
}

}  // namespace
}  // namespace scripttest
