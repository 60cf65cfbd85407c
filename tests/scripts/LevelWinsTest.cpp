// Every level of the sample game, on one packed game in one process: the control table its
// description carries wins it from its start within ten seconds of game time, with no death on the
// way; the same level with no input is not won, nor with its table cut short by its last press.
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
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/display/Png.h"
#include "scripts/LevelTables.h"
#include "virelon/models/scene/Layers.h"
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
    exit_ = {};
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
      if (actor->typeID == kGoal) exit_ = {actor->getX(false), actor->getY(false) - 20, 20, 40};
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
      if (box.overlaps(exit_)) propFaults_.insert(prop.what + " over the exit");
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
      const bool floored = std::any_of(solidCells_.begin(), solidCells_.end(), [&](const SceneBox& c) {
        return c.overlaps(under) && std::abs(c.y - foot) <= 1;
      });
      if (!floored) propFaults_.insert(prop.what + " with no floor under it");
    }
  }
  // What stands, stands on something, and shows no hazard where it is harmless: a tile under every
  // spike trap and lava heat (no spikes over a hole); a spike block's teeth facing open air; and no
  // prop or floor decoration standing on a floor cell at a pit's very edge, where a player lands.
  void checkStanding() {
    auto solid = [&](int col, int row) { return solidSet_.contains({col, row}); };
    std::set<std::pair<int, int>> pitCells;  // cells of the spikes and the lava
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive()) continue;
      const int col = int(std::lround(actor->getX(false))) / 20, row = int(std::lround(actor->getY(false))) / 20;
      if (actor->typeID == kSpikeTrap || actor->typeID == kLavaHeat) {
        pitCells.insert({col, row});
        if (!solid(col, row + 1)) {
          standFaults_.insert(typeName(actor->typeID) + " at " + at({actor->getX(false), actor->getY(false)}) +
                              " over a hole");
        }
      }
      if (actor->typeID == kSpikeBlock) {
        const SceneBox box{actor->getX(false), actor->getY(false), actor->getWidth(), actor->getHeight()};
        // the row of cells the teeth point into, over the columns the picture is drawn across
        const SpikeBlockPicture& picture = spikeBlockPicture();
        const long top = std::lround(box.y), left = std::lround(box.x);
        const int row = int(picture.teethUp ? (top + picture.top - 1) / 20 : (top + picture.bottom + 1) / 20);
        for (int col = int((left + picture.left) / 20); col * 20 <= left + picture.right; ++col) {
          if (solid(col, row)) {
            standFaults_.insert(typeName(kSpikeBlock) + " at " + at(box) + " with its teeth into cell (" +
                                std::to_string(col) + ", " + std::to_string(row) + ")");
          }
        }
      }
    }
    // a pit: an open cell whose column goes down to spikes, lava or the stage's bottom edge
    auto pit = [&](int col, int row) {
      for (int r = row; r * 20 < stageH_; ++r) {
        if (pitCells.contains({col, r})) return true;
        if (solid(col, r)) return false;
      }
      return true;
    };
    for (const Prop& prop : props_) {
      const bool standing = prop.actor ? floorPropTypes().contains(prop.actor->typeID)
                                       : prop.what.starts_with("floor tufts") || prop.what.starts_with("floor decoration");
      if (!standing || prop.behind) continue;
      const SceneBox box = prop.now();
      const int col = int(box.x + box.w / 2) / 20, row = int(std::lround(box.y + box.h)) / 20;
      if (solid(col, row) && ((!solid(col - 1, row) && pit(col - 1, row)) || (!solid(col + 1, row) && pit(col + 1, row)))) {
        standFaults_.insert(prop.what + " at a pit's edge");
      }
    }
  }
  // Where the spike block's picture is drawn in its frame (its first and last opaque rows and
  // columns), and which way it points its teeth: the end row (top or bottom) that is not drawn
  // across the whole width is the one its teeth end at.
  struct SpikeBlockPicture {
    bool teethUp = false;
    int top = 0, bottom = 0, left = 0, right = 0;
  };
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
  std::set<std::string> standFaults_;

  std::vector<Prop> props_;
  SceneBox exit_;
  std::set<std::string> propFaults_;

  // The explorer's body: the collision box every animation of his gives him in his 32 x 32 frame.
  static SceneBox bodyOf(const ActorPtr& explorer) {
    return {explorer->getX(false) + 11, explorer->getY(false) + 11, 10, 18};
  }
  // A box shrunk by `by` pixels on every side: Box2D lets bodies in contact sink into each other by
  // a fraction of a pixel, which is contact, not overlap.
  static SceneBox inset(const SceneBox& b, double by) { return {b.x + by, b.y + by, b.w - 2 * by, b.h - 2 * by}; }

  // The solid cells of the room (tiles with a collision shape) as boxes, noted on the level's first
  // step with the stage's size.
  void noteTerrain() {
    solidCells_.clear();
    stageW_ = Script::getSceneWidth();
    stageH_ = Script::getSceneHeight();
    solidSet_.clear();
    forEachTile([&](const auto&, int row, int col, const virelon::models::Tile& tile) {
      if (tile.collisionID < 0) return;
      solidCells_.push_back({col * 20.0, row * 20.0, 20, 20});
      solidSet_.insert({col, row});
    });
  }
  // The first solid cell the box shares some area with, as " cell (col, row)"; empty for none.
  std::string terrainUnder(const SceneBox& box) const {
    for (const SceneBox& c : solidCells_) {
      if (c.overlaps(box)) return " cell (" + std::to_string(int(c.x) / 20) + ", " + std::to_string(int(c.y) / 20) + ")";
    }
    return {};
  }
  // What is wrong with the explorer where he is now: out of the stage or inside the terrain, alive
  // (empty when nothing is).
  std::string explorerFault() {
    const ActorPtr explorer = firstOfType(kCharacterType);
    if (!explorer || !explorer->isAlive()) return {};
    const SceneBox body = bodyOf(explorer);
    const double cx = body.x + body.w / 2, cy = body.y + body.h / 2;
    const std::string at = " at (" + std::to_string(int(body.x)) + ", " + std::to_string(int(body.y)) + ")";
    if (cx < 0 || cy < 0 || cx > stageW_ || cy > stageH_) return "alive outside the stage" + at;
    if (const std::string cell = terrainUnder(inset(body, 2)); !cell.empty()) return "alive inside the terrain" + at + cell;
    return {};
  }
  std::vector<SceneBox> solidCells_;
  std::set<std::pair<int, int>> solidSet_;  // (col, row)
  double stageW_ = 0, stageH_ = 0;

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
  static std::string at(const SceneBox& b) {
    return "(" + std::to_string(int(std::lround(b.x))) + ", " + std::to_string(int(std::lround(b.y))) + ")";
  }

  // What moves or stands solid in the room, followed over one run, each actor from where it first
  // showed: the moving solids (the movers, the slabs, the sinking platform), everything that kills
  // (hazards) and the other solid things (doors, blocks, boxes, planks, flipping platforms, the ore
  // wagon). At every step: no moving solid passes through stone, the exit or a solid thing; no
  // hazard is in stone, standing or moving; and nothing that moves (a moving solid, or a hazard
  // that has left its place) passes through a hazard, a moving solid or another solid thing. Two
  // actors that already overlap where they first show together are one piece (an owner and the
  // companions it keeps on itself, such as the flipping platforms' spikes) and are not a fault.
  // The box each solid thing sweeps over the run is kept too (`swept_`), for the scenery behind.
  struct Followed {
    std::string name;
    SceneBox first, last;
    int seen = 0;    // the last step it showed at
    int inside = 0;  // the last step it was found in stone at
  };
  void startFollowing(const char* run) {
    run_ = run;
    followed_.clear();
    together_.clear();
  }
  void follow(int t) {
    struct Body {
      int32_t id;
      Followed* who;
      SceneBox box;
      bool hazard, mover, solid, moved, fresh;
    };
    std::vector<Body> bodies;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive()) continue;
      // (an undrawn companion, such as the ore wagon's, goes with its owner)
      const bool hazard = kHazards.contains(actor->typeID) && actor->drawsImage();
      const bool mover = kMovingSolids.contains(actor->typeID);
      const bool solid = actor->typeID == kDoor || actor->groupID == kSolidObjects;
      if (!hazard && !mover && !solid) continue;
      const SceneBox box{actor->getX(false), actor->getY(false), actor->getWidth(), actor->getHeight()};
      Followed& who = followed_[actor->getID()];
      // one that shows again, or leaps, is a new piece (a drop or a rock used once more)
      const bool fresh = who.seen != t - 1 || std::abs(box.x - who.last.x) > 24 || std::abs(box.y - who.last.y) > 24;
      if (fresh) {
        who = {typeName(actor->typeID) + " from " + at(box), box, box, t, 0};
        const auto id = actor->getID();  // a structured binding cannot be captured under C++20
        std::erase_if(together_, [id](const auto& p) { return p.first.first == id || p.first.second == id; });
      }
      who.seen = t;
      who.last = box;
      const bool moved = std::abs(box.x - who.first.x) > 0.5 || std::abs(box.y - who.first.y) > 0.5;
      bodies.push_back({actor->getID(), &who, box, hazard, mover, solid, moved, fresh});
      if (mover || kFlippers.contains(actor->typeID)) {
        sweep(who.name, kFlippers.contains(actor->typeID) ? turned(box) : box);
      } else if (solid && movable().contains(actor->typeID)) {
        sweep(who.name, {box.x, box.y - 2, box.w, box.h + 2});  // and what stands on it
      }
    }
    const std::string when = " at step " + std::to_string(t) + " of the " + run_ + " run";
    auto fault = [&](const std::string& what, const std::string& where) {
      if (!solidFaults_.contains(what)) solidFaults_[what] = where;
    };
    for (const Body& a : bodies) {
      if (a.mover || a.hazard) {
        // a body of Box2D's sinks a little into what it rests or lands on, a round hazard's frame
        // reaches up to three pixels past its shape, and a drop that lands is in the stone for the
        // one step before it leaves play: a fault is a hazard in stone where it shows, or one in
        // stone two steps running
        const std::string cell = terrainUnder(inset(a.box, a.mover ? 1 : 3));
        if (!cell.empty() && (a.fresh || a.who->inside == t - 1)) {
          fault(a.who->name + " in the terrain", when + " at " + at(a.box) + cell);
        }
        if (!cell.empty()) a.who->inside = t;
      }
      const SceneBox inner = inset(a.box, 1);
      if (a.mover && inner.overlaps(exit_)) fault(a.who->name + " over the exit", when + " at " + at(a.box));
      for (const Body& b : bodies) {
        if (&a == &b) continue;
        const bool overlap = inner.overlaps(inset(b.box, 1));
        // two that overlap where they first show together are one piece (an owner and what it
        // keeps on itself, a trap and what it drops)
        const auto [seen, fresh] = together_.try_emplace(std::minmax(a.id, b.id), overlap);
        if (!overlap || seen->second) continue;
        // (two of one kind from one place are one stream: rocks a vent throws, drops a trap lets go)
        if (a.who->name == b.who->name) continue;
        // what moves (a moving solid, or a hazard that left its place) against the moving solids,
        // the hazards that move and the solid things
        const bool moves = a.mover || (a.hazard && a.moved);
        if (!moves || !(b.mover || b.solid || (b.hazard && b.moved))) continue;
        fault(a.who->name + " through " + b.who->name, when + " at " + at(a.box));
      }
    }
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
  std::map<int32_t, Followed> followed_;
  std::map<std::pair<int32_t, int32_t>, bool> together_;
  const char* run_ = "";
  std::map<std::string, std::string> solidFaults_;
  static constexpr int32_t kDoor = 734, kSolidObjects = 5;
  // The temple mover, the path mover, the drifting slab, the four slab movers and the sinking
  // platform.
  static inline const std::set<int32_t> kMovingSolids = {1279, 1283, 1287, 876, 1160, 1162, 1164, 1022};
  // The platforms that turn over (their spikes from above to below them).
  static inline const std::set<int32_t> kFlippers = {1255, 1265};
  // The square a box sweeps turning about its centre.
  static SceneBox turned(const SceneBox& b) {
    const double r = std::hypot(b.w, b.h) / 2;
    return {b.x + b.w / 2 - r, b.y + b.h / 2 - r, 2 * r, 2 * r};
  }
  void sweep(const std::string& name, const SceneBox& box) {
    const auto [it, fresh] = swept_.try_emplace(name, box);
    if (fresh) return;
    SceneBox& s = it->second;
    const double x1 = std::max(s.x + s.w, box.x + box.w), y1 = std::max(s.y + s.h, box.y + box.h);
    s.x = std::min(s.x, box.x);
    s.y = std::min(s.y, box.y);
    s.w = x1 - s.x;
    s.h = y1 - s.y;
  }
  std::map<std::string, SceneBox> swept_;
  static constexpr int kIdleLife = 400;  // steps of 10 ms

  // Scenery that shows a thing standing still: the Back layer's columns and door frames (the exit's
  // arch, the temple doors) and the jackal statues, noted on the level's first step. None of them
  // may be drawn through: none within the box a moving, flipping or movable solid sweeps over the
  // two runs (nor standing on one), no column inside a door frame, no statue against a column or
  // a door frame.
  void noteFrames() {
    frames_.clear();
    static const std::set<std::string> columns = {"pillar top", "pillar", "pillar base"};
    forEachTile([&](const auto& layer, int row, int col, const virelon::models::Tile& tile) {
      if (layer != Engine::engine->bottomLayer) return;
      const bool column = columns.contains(tile.metadata);
      if (!column && !tile.metadata.starts_with("door ")) return;
      frames_.push_back({tile.metadata + " tile at cell (" + std::to_string(col) + ", " + std::to_string(row) + ")",
                         {col * 20.0, row * 20.0, 20, 20}, column ? Frame::kColumn : Frame::kDoor});
    });
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive() || (actor->typeID != kDoor && actor->typeID != kJackalStatue)) continue;
      const SceneBox box{actor->getX(false), actor->getY(false), actor->getWidth(), actor->getHeight()};
      frames_.push_back({typeName(actor->typeID) + " at " + at(box), box,
                         actor->typeID == kDoor ? Frame::kDoor : Frame::kStatue});
    }
  }
  void checkFrames() {
    for (const Frame& f : frames_) {
      const SceneBox inner = inset(f.box, 1);
      for (const auto& [name, box] : swept_) {
        if (inner.overlaps(box)) frameFaults_.insert(f.what + " drawn through by " + name);
      }
      for (const Frame& g : frames_) {
        if (&f != &g && f.kind < g.kind && inner.overlaps(g.box)) frameFaults_.insert(f.what + " against " + g.what);
      }
    }
  }
  struct Frame {
    std::string what;
    SceneBox box;
    enum Kind { kColumn, kDoor, kStatue } kind;
  };
  std::vector<Frame> frames_;
  std::set<std::string> frameFaults_;
  static constexpr int32_t kJackalStatue = 702;

  // The explorer left alone from the start for ten seconds: he stays alive inside the stage and
  // out of the terrain, or something kills him no sooner than four seconds in and the level starts
  // again (a new explorer at the start). Returns the fault with its step, or nothing; the level is
  // never won. What moves is followed meanwhile (follow).
  std::string idleFault(int32_t scene) {
    enterAfresh(scene);
    if (::testing::Test::HasFatalFailure()) return "not entered";
    const double level = Script::getValueForScene("Scene Behavior", "_LevelNumber").asFloat();
    const double deaths = number("Death Counter");
    const ActorPtr first = firstOfType(kCharacterType);
    std::string fault;
    int diedAt = -1;
    startFollowing("idle");
    play({}, kLevelStepLimit, [&] {
      const int t = levelSteps();
      follow(t);
      if (listHolds(attribute("Levels Completed List"), level)) {
        fault = "won with no input at step " + std::to_string(t);
        return true;
      }
      if (diedAt < 0 && number("Death Counter") > deaths) {
        diedAt = t;
        if (t < kIdleLife) {
          fault = "killed at step " + std::to_string(t) + ", within four seconds of the start";
          return true;
        }
      }
      if (diedAt >= 0) {
        const ActorPtr again = firstOfType(kCharacterType);
        if (again && again != first && again->isAlive()) return true;  // the level started again
        if (t > diedAt + 400) {
          fault = "killed at step " + std::to_string(diedAt) + " and the level not started again";
          return true;
        }
        return false;
      }
      const std::string wrong = explorerFault();
      if (!wrong.empty()) fault = wrong + " at step " + std::to_string(t);
      return !fault.empty();
    });
    releaseAll();
    return fault;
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
        standFaults_.clear();
        checkStanding();
        noteFrames();
        solidFaults_.clear();
        frameFaults_.clear();
        swept_.clear();
        startFollowing("winning");
        routeFault.clear();
      }
      checkProps(t);
      follow(t);
      if (routeFault.empty()) {
        const std::string wrong = explorerFault();
        if (!wrong.empty()) routeFault = wrong + " at step " + std::to_string(t);
      }
      return false;
    });
    EXPECT_TRUE(propFaults_.empty()) << "props in the way: " << ::testing::PrintToString(propFaults_);
    EXPECT_TRUE(standFaults_.empty()) << "level " << levelNumber() << ": not standing right: "
                                      << ::testing::PrintToString(standFaults_);
    EXPECT_EQ(routeFault, "") << "on the table's run";
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(won.wonAt, 0) << "not won within " << kLevelStepLimit << " steps" << (won.died ? " (died)" : "");
    EXPECT_FALSE(won.died);
    EXPECT_TRUE(sceneOfNumber.emplace(levelNumber(), level.id).second)
        << "level number " << levelNumber() << " also in scene " << sceneOfNumber[levelNumber()];
    const auto [sameTiles, fresh] = sceneOfLayout.emplace(solidLayout(), level.id);
    EXPECT_TRUE(fresh) << "the same solid tiles as scene " << sameTiles->second;

    EXPECT_EQ(idleFault(level.id), "") << "the explorer left alone from the start";
    checkFrames();
    EXPECT_TRUE(solidFaults_.empty()) << "level " << levelNumber() << ": moved through: " << ::testing::PrintToString(solidFaults_);
    EXPECT_TRUE(frameFaults_.empty()) << "level " << levelNumber() << ": drawn through: " << ::testing::PrintToString(frameFaults_);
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
