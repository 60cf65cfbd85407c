#include "virelon/io/ResourceReaders.h"

#include <cmath>
#include <unordered_map>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Sound.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/scene/Tileset.h"

namespace virelon::io {

using namespace virelon::io::mbs;

models::ResourcePtr TilesetReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsTileset*>(&record);
  if (r == nullptr) return nullptr;
  auto tileset = std::make_shared<models::Tileset>(r->getId(), r->getAtlasID(), std::string(r->getName()),
                                                   r->getAcross(), r->getDown(), r->getTileWidth(), r->getTileHeight(),
                                                   r->getReadableImages());
  auto& tiles = r->getTiles();
  for (int32_t i = 0, n = tiles.length(); i < n; ++i) {
    MbsTile& t = tiles.getNextObject();
    const int32_t id = t.getId();
    if (id < 0) continue;
    if (id >= kMaxTileId) {
      core::trace("Error: tile id " + core::formatInt(id) + " of tileset " + core::formatInt(tileset->ID) +
                  " is out of range; the tile is left out.");
      continue;
    }
    std::unique_ptr<models::Tile> tile = readTile(t, tileset.get());
    if (tileset->tiles.size() <= size_t(id)) tileset->tiles.resize(size_t(id) + 1);
    tileset->tiles[size_t(id)] = std::move(tile);
  }
  if (tileset->isAtlasActive()) tileset->loadGraphics();
  return tileset;
}

std::unique_ptr<models::Tile> TilesetReader::readTile(MbsTile& record, models::Tileset* parent) {
  const int32_t id = record.getId(), collision = record.getCollision();
  std::string metadata(record.getMetadata());
  const int32_t frames = record.getFrames();
  auto durations = std::make_shared<std::vector<int32_t>>();
  auto& list = record.getDurations();
  for (int32_t i = 0, n = list.length(); i < n; ++i) durations->push_back(frameDuration(list.readInt()));
  const int32_t autotile = record.getAutotile();
  models::AutotileFormatPtr format = autotile != -1 ? models::GameModel::get().autotileFormat(autotile) : nullptr;
  std::shared_ptr<std::unordered_map<int32_t, int32_t>> merge;
  auto& mergeList = record.getAutotileMerge();
  if (mergeList.length() > 0) {
    merge = std::make_shared<std::unordered_map<int32_t, int32_t>>();
    for (int32_t i = 0, n = mergeList.length(); i < n; ++i) {
      const int32_t other = mergeList.readInt();
      (*merge)[other] = other;
    }
  }
  return std::make_unique<models::Tile>(id, collision, std::move(metadata), frames, std::move(durations),
                                        std::move(format), std::move(merge), parent);
}

models::ResourcePtr SpriteReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsSprite*>(&record);
  if (r == nullptr) return nullptr;
  // The animations are the actor model's to read with the sprite's graphics.
  return std::make_shared<models::Sprite>(r->getId(), r->getAtlasID(), std::string(r->getName()),
                                          r->getDefaultAnimation(), r->getReadableImages());
}

models::ResourcePtr SoundReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsMusic*>(&record);
  if (r == nullptr) return nullptr;
  return std::make_shared<models::Sound>(r->getId(), std::string(r->getName()), r->getStream(), r->getLoop(),
                                         double(r->getPan()), double(r->getVolume()), std::string(r->getType()),
                                         r->getAtlasID());
}

models::ResourcePtr FontReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsFont*>(&record);
  if (r == nullptr) return nullptr;
  return std::make_shared<models::Font>(r->getId(), r->getAtlasID(), std::string(r->getName()), false);
}

models::ResourcePtr BackgroundReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsBackground*>(&record);
  if (r == nullptr) return nullptr;
  const int32_t id = r->getId(), atlas = r->getAtlasID();
  std::string name(r->getName());
  const double vx = r->getXVelocity(), vy = r->getYVelocity();
  const double px = r->getXParallaxFactor(), py = r->getYParallaxFactor();
  std::vector<int32_t> durations;
  if (r->getNumFrames() >= 1) {
    auto& list = r->getDurations();
    for (int32_t i = 0, n = list.length(); i < n; ++i) durations.push_back(list.readInt());
  }
  const bool repeats = r->getRepeats();
  // A velocity that is not a number counts as moving.
  if (vx == 0 && vy == 0) {
    return std::make_shared<models::ImageBackground>(id, atlas, std::move(name), std::move(durations), px, py, repeats);
  }
  return std::make_shared<models::ScrollingBackground>(id, atlas, std::move(name), std::move(durations), px, py,
                                                       repeats, vx, vy);
}

models::ResourcePtr ActorTypeReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsActorType*>(&record);
  if (r == nullptr) return nullptr;
  const int32_t id = r->getId(), atlas = r->getAtlasID();
  std::string name(r->getName());
  models::BodyDefinition body;
  body.def.fixedRotation = r->getFixedRotation();
  const int32_t bodyType = r->getBodyType();
  body.def.type = bodyType == 0 ? b2_staticBody : bodyType == 1 ? b2_kinematicBody : b2_dynamicBody;
  body.def.linearDamping = float(r->getLinearDamping());
  body.def.angularDamping = float(r->getAngularDamping());
  body.friction = r->getFriction();
  body.bounciness = r->getRestitution();
  body.mass = r->getMass();
  body.aMass = r->getInertia();
  body.def.enabled = true;
  body.def.allowSleep = false;
  body.def.awake = true;
  body.ignoreGravity = r->getIgnoreGravity();
  body.def.bullet = r->getContinuous();
  const int32_t sprite = r->getSprite(), group = r->getGroupID(), mode = r->getPhysicsMode();
  const bool autoScale = r->getAutoScale(), pausable = r->getPausable();
  const bool ignoreGravity = body.ignoreGravity || bodyType == 0 || bodyType == 1;
  KeyedTable<BehaviorInstanceData> behaviors = AttributeValues::readBehaviors(r->getSnippets());
  if (const int32_t eventID = r->getEventSnippetID(); eventID >= 0) {
    behaviors.set(core::formatInt(eventID), BehaviorInstanceData{eventID, core::makeMap(), true});
  }
  return std::make_shared<models::ActorType>(id, atlas, std::move(name), group, sprite, std::move(behaviors),
                                             std::move(body), mode, autoScale, pausable, ignoreGravity);
}

}  // namespace virelon::io
