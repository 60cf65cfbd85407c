#pragma once
// The readers that turn one record of the resources file into the engine's resource: tilesets
// with their tiles, sprites, sounds, fonts, image and scrolling backgrounds, and actor types. The
// registry asks them in order and builds with the first that accepts the record's type name.
// Each reads every field it needs before it returns: the record view is the registry's pooled
// one, re-pointed for the next record.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "mbs/core/MbsObject.h"
#include "virelon/models/Resource.h"
#include "virelon/utils/SortedIdTable.h"

namespace virelon::models {
class Animation;
class Sprite;
class Tile;
class Tileset;
struct BodyDefinition;
struct FixtureDef;
struct HitboxDef;
}  // namespace virelon::models

namespace virelon::io {

namespace mbs {
class MbsAnimation;
class MbsTile;
}

class AbstractReader {
 public:
  virtual ~AbstractReader() = default;
  virtual bool accepts(std::string_view type) const = 0;
  // A new resource, or null when the record is not of the accepted class.
  virtual models::ResourcePtr read(::mbs::MbsObject& record) const = 0;
};

// Tile ids below this bound only: the tile table is indexed by id, and a damaged id must not
// make it grow without end (no tileset has that many tiles).
inline constexpr int32_t kMaxTileId = 1 << 16;

class TilesetReader : public AbstractReader {
 public:
  bool accepts(std::string_view type) const override { return type == "MbsTileset"; }
  models::ResourcePtr read(::mbs::MbsObject& record) const override;
  static std::shared_ptr<models::Tile> readTile(mbs::MbsTile& record, models::Tileset* parent);
};

// The definitions of one kind read so far, each kept once: resources kept for the run mostly
// give the same few (a character's box in every pose of its sprites, the same body settings for
// many actor types), and definitions are never changed once read, so the resources share them.
// `same` says when two are alike; a walk finds them (few distinct ones per game).
template <class T, bool (*same)(const T&, const T&)>
class DefinitionPool {
 public:
  // The pooled definition alike to `def`, or else `def`, pooled from now on.
  std::shared_ptr<T> share(std::shared_ptr<T> def) {
    for (const std::shared_ptr<T>& pooled : defs_) {
      if (same(*pooled, *def)) return pooled;
    }
    defs_.push_back(def);
    return def;
  }

 private:
  std::vector<std::shared_ptr<T>> defs_;
};

// Whether two fixture definitions have the same material, sensor flag, group and shapes, bit for
// bit (a definition with its Box2D shape takes about 270 bytes).
bool sameFixture(const models::FixtureDef& a, const models::FixtureDef& b);
using FixturePool = DefinitionPool<models::FixtureDef, sameFixture>;
// Whether two body definitions hold the same settings, bit for bit.
bool sameBody(const models::BodyDefinition& a, const models::BodyDefinition& b);
using BodyPool = DefinitionPool<const models::BodyDefinition, sameBody>;

class SpriteReader : public AbstractReader {
 public:
  bool accepts(std::string_view type) const override { return type == "MbsSprite"; }
  models::ResourcePtr read(::mbs::MbsObject& record) const override;
  static std::shared_ptr<models::Animation> readAnimation(mbs::MbsAnimation& record, models::Sprite* parent,
                                                          FixturePool& fixtures);
  // Physics fixtures by shape id, shapes centred on a frame of the given size, taken from the
  // pool where it has an equal one.
  static utils::SortedIdTable<std::shared_ptr<models::FixtureDef>> readShapes(mbs::MbsAnimation& record,
                                                                             int32_t frameWidth, int32_t frameHeight,
                                                                             FixturePool& fixtures);
  // Boxes by shape id, from the shapes stored as four points.
  static utils::SortedIdTable<models::HitboxDef> readSimpleShapes(mbs::MbsAnimation& record);

 private:
  // Shared by every sprite this reader reads (reading leaves the reader as it was otherwise).
  mutable FixturePool fixtures_;
};

class SoundReader : public AbstractReader {
 public:
  bool accepts(std::string_view type) const override { return type == "MbsMusic"; }
  models::ResourcePtr read(::mbs::MbsObject& record) const override;
};

class FontReader : public AbstractReader {
 public:
  bool accepts(std::string_view type) const override { return type == "MbsFont"; }
  models::ResourcePtr read(::mbs::MbsObject& record) const override;
};

class BackgroundReader : public AbstractReader {
 public:
  bool accepts(std::string_view type) const override { return type == "MbsBackground"; }
  models::ResourcePtr read(::mbs::MbsObject& record) const override;
};

class ActorTypeReader : public AbstractReader {
 public:
  bool accepts(std::string_view type) const override { return type == "MbsActorType"; }
  models::ResourcePtr read(::mbs::MbsObject& record) const override;

 private:
  // Shared by every actor type this reader reads.
  mutable BodyPool bodies_;
};

// Frame durations of tiles and animations: cut down to a multiple of 10 ms.
inline int32_t frameDuration(int32_t ms) {
  const int64_t tens = ms >= 0 ? ms / 10 : -((-int64_t(ms) + 9) / 10);
  return int32_t(std::max<int64_t>(tens * 10, INT32_MIN));
}

}  // namespace virelon::io
