/*
 * Builds the game's resource models from their data records: tilesets, sprites, sounds, fonts,
 * backgrounds and actor types. Each read casts the record to the kind it handles and returns null
 * for another kind. A sprite's animations go through readAnimation, which walks the same shape
 * list twice, once for simple hitboxes and once for physics fixtures. Fixture and body definitions
 * pass through the pools fixtures_ and bodies_ before a model receives them, and sameFixture and
 * sameBody define when two of them are equal to the bit.
 */
#include "virelon/io/ResourceReaders.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Sound.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Animation.h"
#include "virelon/models/actor/Sprite.h"
#include "virelon/io/ShapeReader.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/scene/Tileset.h"

namespace virelon::io {

using namespace virelon::io::mbs;

namespace {

// A table of a resource kept for the run, in one block without spare room: the list it was read
// from may have held entries that were left out.
template <class T>
utils::SortedIdTable<T> keptTable(std::vector<std::pair<int32_t, T>> entries) {
  entries.shrink_to_fit();
  return utils::SortedIdTable<T>(std::move(entries));
}

// Differs from == on floats: 0.0 and -0.0 are not the same here, while two NaNs with equal bits
// are.
bool sameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// Whether two shapes are the same to the bit (only circles and polygons are read).
bool sameShape(const b2Shape& a, const b2Shape& b) {
  if (a.GetType() != b.GetType() || !sameBits(&a.m_radius, &b.m_radius, sizeof a.m_radius)) return false;
  if (a.GetType() == b2Shape::e_circle) {
    return sameBits(&static_cast<const b2CircleShape&>(a).m_p, &static_cast<const b2CircleShape&>(b).m_p,
                    sizeof(b2Vec2));
  }
  // Shapes of other kinds never count as the same, even when a shape is compared with itself.
  if (a.GetType() != b2Shape::e_polygon) return false;
  const auto& p = static_cast<const b2PolygonShape&>(a);
  const auto& q = static_cast<const b2PolygonShape&>(b);
  // Only the corners in use are compared, because Box2D's vertex arrays have a fixed size and the
  // slots past m_count carry no meaning. Four corners of two floats make 32 bytes.
  const size_t corners = size_t(p.m_count) * sizeof(b2Vec2);
  // The corner counts are compared first, since `corners` comes from p alone and says nothing
  // about q.
  return p.m_count == q.m_count && sameBits(&p.m_centroid, &q.m_centroid, sizeof(b2Vec2)) &&
         sameBits(p.m_vertices, q.m_vertices, corners) && sameBits(p.m_normals, q.m_normals, corners);
}

}  // namespace

// The order of the shapes matters: the same shapes listed differently make a different fixture. A
// member of FixtureDef that is not compared here cannot tell two fixtures apart, so a new member
// that matters has to be added.
bool sameFixture(const models::FixtureDef& a, const models::FixtureDef& b) {
  if (a.isSensor != b.isSensor || a.groupID != b.groupID || a.shapes.size() != b.shapes.size()) return false;
  if (!sameBits(&a.density, &b.density, sizeof a.density) || !sameBits(&a.friction, &b.friction, sizeof a.friction) ||
      !sameBits(&a.restitution, &b.restitution, sizeof a.restitution)) {
    return false;
  }
  // The sizes were found equal above, so the index is valid in both lists. The shape pointers must
  // not be null.
  for (size_t i = 0; i < a.shapes.size(); ++i) {
    if (!sameShape(*a.shapes[i], *b.shapes[i])) return false;
  }
  return true;
}

// Two bodies that differ only in a member not listed here count as equal, so a member added to
// BodyDefinition belongs in this comparison too.
bool sameBody(const models::BodyDefinition& a, const models::BodyDefinition& b) {
  return sameBits(&a.friction, &b.friction, sizeof a.friction) &&
         sameBits(&a.bounciness, &b.bounciness, sizeof a.bounciness) && sameBits(&a.mass, &b.mass, sizeof a.mass) &&
         sameBits(&a.aMass, &b.aMass, sizeof a.aMass) &&
         sameBits(&a.linearDamping, &b.linearDamping, sizeof a.linearDamping) &&
         sameBits(&a.angularDamping, &b.angularDamping, sizeof a.angularDamping) && a.type == b.type &&
         a.fixedRotation == b.fixedRotation && a.bullet == b.bullet && a.enabled == b.enabled &&
         a.allowSleep == b.allowSleep && a.awake == b.awake && a.ignoreGravity == b.ignoreGravity;
}

models::ResourcePtr TilesetReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsTileset*>(&record);
  if (r == nullptr) return nullptr;
  auto tileset = std::make_shared<models::Tileset>(r->getId(), r->getAtlasID(), std::string(r->getName()),
                                                   r->getAcross(), r->getDown(), r->getTileWidth(), r->getTileHeight(),
                                                   r->getReadableImages());
  auto& tiles = r->getTiles();
  // Tile ids mostly run from 0 without gaps: room for as many as the record lists.
  tileset->tiles.reserve(size_t(std::clamp(tiles.length(), 0, kMaxTileId)));
  for (int32_t i = 0, n = tiles.length(); i < n; ++i) {
    MbsTile& t = tiles.getNextObject();
    const int32_t id = t.getId();
    // Tiles are stored at the index of their id, so a negative id has no place and is passed over
    // without a trace.
    if (id < 0) continue;
    // The limit also keeps a single corrupt id from growing the vector to an enormous size.
    if (id >= kMaxTileId) {
      core::trace("Error: tile id " + core::formatInt(id) + " of tileset " + core::formatInt(tileset->ID) +
                  " is out of range; the tile is left out.");
      continue;
    }
    // The tile is handed a plain pointer to its tileset, which does not keep the tileset alive;
    // the tileset owns the tile.
    std::shared_ptr<models::Tile> tile = readTile(t, tileset.get());
    // Gaps between ids are left as null: ids 0, 1 and 5 give six slots with 2 to 4 empty, so code
    // that walks the vector has to expect null. A repeated id replaces the earlier tile.
    if (tileset->tiles.size() <= size_t(id)) tileset->tiles.resize(size_t(id) + 1);
    tileset->tiles[size_t(id)] = std::move(tile);
  }
  // Comes after the loop, when the tiles are in place. With an inactive atlas the tileset is
  // returned without its graphics being loaded here.
  if (tileset->isAtlasActive()) tileset->loadGraphics();
  return tileset;
}

std::shared_ptr<models::Tile> TilesetReader::readTile(MbsTile& record, models::Tileset* parent) {
  const int32_t id = record.getId(), collision = record.getCollision();
  std::string metadata(record.getMetadata());
  const int32_t frames = record.getFrames();
  auto durations = std::make_shared<std::vector<int32_t>>();
  auto& list = record.getDurations();
  durations->reserve(size_t(std::max(list.length(), 0)));
  for (int32_t i = 0, n = list.length(); i < n; ++i) durations->push_back(frameDuration(list.readInt()));
  const int32_t autotile = record.getAutotile();
  // -1 stands for no autotile and leaves the format null. Any other number is looked up in the
  // game model now, while the tile is being read.
  models::AutotileFormatPtr format = autotile != -1 ? models::GameModel::get().autotileFormat(autotile) : nullptr;
  // Used as a set, each id mapping to itself, so repeated ids collapse into one. It stays null,
  // rather than empty, when the tile lists no merges.
  std::shared_ptr<std::unordered_map<int32_t, int32_t>> merge;
  auto& mergeList = record.getAutotileMerge();
  if (mergeList.length() > 0) {
    merge = std::make_shared<std::unordered_map<int32_t, int32_t>>();
    for (int32_t i = 0, n = mergeList.length(); i < n; ++i) {
      const int32_t other = mergeList.readInt();
      (*merge)[other] = other;
    }
  }
  return std::make_shared<models::Tile>(id, collision, std::move(metadata), frames, std::move(durations),
                                        std::move(format), std::move(merge), parent);
}

models::ResourcePtr SpriteReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsSprite*>(&record);
  if (r == nullptr) return nullptr;
  auto sprite = std::make_shared<models::Sprite>(r->getId(), r->getAtlasID(), std::string(r->getName()),
                                                 r->getDefaultAnimation(), r->getReadableImages());
  auto& animations = r->getAnimations();
  std::vector<std::pair<int32_t, models::AnimationPtr>> byId;
  byId.reserve(size_t(std::max(animations.length(), 0)));
  for (int32_t i = 0, n = animations.length(); i < n; ++i) {
    std::shared_ptr<models::Animation> animation = readAnimation(animations.getNextObject(), sprite.get(), fixtures_);
    // std::move is only a cast here. emplace_back takes both arguments by reference, and the pair
    // copies the id before its second member takes over the pointer, so animID is read from a live
    // object.
    byId.emplace_back(animation->animID, std::move(animation));
  }
  sprite->animations = keptTable(std::move(byId));
  return sprite;
}

std::shared_ptr<models::Animation> SpriteReader::readAnimation(MbsAnimation& record, models::Sprite* parent,
                                                               FixturePool& fixtures) {
  const int32_t id = record.getId();
  std::string name(record.getName());
  const int32_t width = record.getWidth(), height = record.getHeight();
  const int32_t originX = record.getOriginX(), originY = record.getOriginY();
  const int32_t numFrames = record.getNumFrames(), across = record.getAcross(), down = record.getDown();
  // No frame grid means no frame size: the shapes are then centred on a frame of size 0.
  const int32_t frameWidth = across != 0 ? core::toInt32(double(width) / across) : 0;
  const int32_t frameHeight = down != 0 ? core::toInt32(double(height) / down) : 0;
  // This call and the next both walk the record's shape list, and each asks for it again through
  // getShapes. They rely on that cursor standing at the first shape each time.
  models::Animation::SimpleShapes simple = readSimpleShapes(record);
  models::Animation::PhysicsShapes physics = readShapes(record, frameWidth, frameHeight, fixtures);
  const bool loop = record.getLoop(), sync = record.getSync();
  std::vector<int32_t> durations;
  auto& list = record.getDurations();
  durations.reserve(size_t(std::max(list.length(), 0)));
  for (int32_t i = 0, n = list.length(); i < n; ++i) durations.push_back(frameDuration(list.readInt()));
  return std::make_shared<models::Animation>(id, std::move(name), parent, std::move(simple), std::move(physics), loop,
                                             sync, width, height, double(originX), double(originY),
                                             std::move(durations), numFrames, across, down);
}

models::Animation::PhysicsShapes SpriteReader::readShapes(MbsAnimation& record, int32_t frameWidth,
                                                          int32_t frameHeight, FixturePool& fixtures) {
  std::vector<std::pair<int32_t, std::shared_ptr<models::FixtureDef>>> result;
  auto& shapes = record.getShapes();
  result.reserve(size_t(std::max(shapes.length(), 0)));
  for (int32_t i = 0, n = shapes.length(); i < n; ++i) {
    MbsAnimShape& s = shapes.getNextObject();
    const int32_t id = s.getId();
    const bool sensor = s.getSensor();
    ::mbs::MbsDynamic value = s.getShape();
    // A definition is made for each listed shape, whatever its kind. If no circle or polygon comes
    // out of it, the entry keeps its id and settings with an empty shape list.
    auto def = std::make_shared<models::FixtureDef>();
    if (auto circle = ::mbs::dynamicAs<MbsCircle>(value)) {
      if (auto made = ShapeReader::createCircle(circle->getRadius(), circle->getPosition().getX(),
                                                circle->getPosition().getY(), frameWidth, frameHeight)) {
        def->shapes.push_back(std::make_shared<b2CircleShape>(*made));
      }
    } else if (auto polygon = ::mbs::dynamicAs<MbsPolygon>(value)) {
      const std::string typeName(polygon->getMbsType().getName());
      PolygonResult made =
          ShapeReader::createPolygon(typeName, ShapeReader::readPoints(polygon->getPoints()), frameWidth, frameHeight);
      // The result may hold something other than pieces, in which case no shape is added. Where
      // there are several pieces, they go into the same definition and so share its density,
      // friction and group.
      if (auto* pieces = std::get_if<PolygonPieces>(&made)) {
        for (const b2PolygonShape& piece : *pieces) def->shapes.push_back(std::make_shared<b2PolygonShape>(piece));
      }
    }
    def->density = s.getDensity();
    def->friction = s.getFriction();
    def->restitution = s.getRestitution();
    def->isSensor = sensor;
    def->groupID = s.getGroupID();
    // Has to be the last step. The pool may hand back an equal definition that other animations
    // hold as well, so the members must be complete before the call and stay unchanged after it.
    result.emplace_back(id, fixtures.share(std::move(def)));
  }
  return keptTable(std::move(result));
}

// Takes only polygons of exactly four points. Circles and other polygons are passed over, so this
// table can have fewer ids than the one from readShapes.
models::Animation::SimpleShapes SpriteReader::readSimpleShapes(MbsAnimation& record) {
  std::vector<std::pair<int32_t, models::HitboxDef>> result;
  auto& shapes = record.getShapes();
  result.reserve(size_t(std::max(shapes.length(), 0)));
  for (int32_t i = 0, n = shapes.length(); i < n; ++i) {
    MbsAnimShape& s = shapes.getNextObject();
    const int32_t id = s.getId(), group = s.getGroupID();
    const bool sensor = s.getSensor();
    auto polygon = ::mbs::dynamicAs<MbsPolygon>(s.getShape());
    if (!polygon) continue;
    const std::vector<ShapePoint> points = ShapeReader::readPoints(polygon->getPoints());
    if (points.size() != 4) continue;
    // The minimums start high and the maximums at 0, so that the first point replaces them.
    double minX = 10000000, minY = 10000000, maxX = 0, maxY = 0;
    for (const ShapePoint& p : points) {
      minX = core::toInt32(std::min(p.x, minX));
      minY = core::toInt32(std::min(p.y, minY));
      maxX = core::toInt32(std::max(maxX, p.x));
      maxY = core::toInt32(std::max(maxY, p.y));
    }
    // Points (2,3), (12,3), (12,8), (2,8) give bounds of 2 to 12 and 3 to 8, so the size is 10 by
    // 5, and the position is the first point, 2 and 3. The flag after them is the opposite of the
    // sensor flag.
    result.emplace_back(id, models::HitboxDef{core::toInt32(maxX - minX), core::toInt32(maxY - minY),
                                              core::toInt32(points[0].x), core::toInt32(points[0].y), !sensor,
                                              group});
  }
  return keptTable(std::move(result));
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
  // Without a frame count of at least 1 the list is not read and the durations stay empty.
  if (r->getNumFrames() >= 1) {
    auto& list = r->getDurations();
    durations.reserve(size_t(std::max(list.length(), 0)));
    // Taken as stored, without the frameDuration step that tile and animation durations go
    // through.
    for (int32_t i = 0, n = list.length(); i < n; ++i) durations.push_back(list.readInt());
  }
  const bool repeats = r->getRepeats();
  // A velocity that is not a number counts as moving.
  if (vx == 0 && vy == 0) {
    return std::make_shared<models::ImageBackground>(id, atlas, std::move(name), std::move(durations), px, py, repeats);
  }
  // Movement on one axis is enough: a velocity of 0 across and 5 down gives a scrolling
  // background.
  return std::make_shared<models::ScrollingBackground>(id, atlas, std::move(name), std::move(durations), px, py,
                                                       repeats, vx, vy);
}

models::ResourcePtr ActorTypeReader::read(::mbs::MbsObject& record) const {
  auto* r = dynamic_cast<MbsActorType*>(&record);
  if (r == nullptr) return nullptr;
  const int32_t id = r->getId(), atlas = r->getAtlasID();
  std::string name(r->getName());
  models::BodyDefinition body;
  body.fixedRotation = r->getFixedRotation();
  const int32_t bodyType = r->getBodyType();
  // 0 is static and 1 kinematic; any other number, including an unknown or negative one, makes a
  // dynamic body.
  body.type = bodyType == 0 ? b2_staticBody : bodyType == 1 ? b2_kinematicBody : b2_dynamicBody;
  body.linearDamping = float(r->getLinearDamping());
  body.angularDamping = float(r->getAngularDamping());
  body.friction = r->getFriction();
  body.bounciness = r->getRestitution();
  body.mass = r->getMass();
  body.aMass = r->getInertia();
  body.enabled = true;
  // Not read from the record but fixed for each actor type, as are `enabled` and `awake`. With
  // sleeping off, Box2D keeps simulating a body that has come to rest.
  body.allowSleep = false;
  body.awake = true;
  body.ignoreGravity = r->getIgnoreGravity();
  body.bullet = r->getContinuous();
  const int32_t sprite = r->getSprite(), group = r->getGroupID(), mode = r->getPhysicsMode();
  const bool autoScale = r->getAutoScale(), pausable = r->getPausable();
  // Box2D applies gravity to dynamic bodies only, so the actor type's flag is also true for types
  // 0 and 1. The body definition keeps the flag as stored, and the two can therefore differ.
  const bool ignoreGravity = body.ignoreGravity || bodyType == 0 || bodyType == 1;
  // Errors in the snippet list are not caught here, so a corrupt list ends the read of this actor
  // type with an MbsError.
  BehaviorPlacements behaviors = AttributeValues::readBehaviors(r->getSnippets(), r->getEventSnippetID());
  // The body is copied into a const object for the pool, because actor types with equal bodies may
  // end up holding the same one. It must be filled in completely before this point.
  return std::make_shared<models::ActorType>(id, atlas, std::move(name), group, sprite, std::move(behaviors),
                                             bodies_.share(std::make_shared<const models::BodyDefinition>(body)), mode,
                                             autoScale, pausable, ignoreGravity);
}

}  // namespace virelon::io
