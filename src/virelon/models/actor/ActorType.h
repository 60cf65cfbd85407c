#pragma once
// One kind of actor of the game: its sprite, its collision group, the physics settings of its
// actors and the behaviour values they start with.
#include <cstdint>
#include <string>

#include <box2d/b2_body.h>

#include "virelon/io/AttributeValues.h"
#include "virelon/models/Resource.h"
#include "virelon/models/actor/Sprite.h"

namespace virelon::models {

// A body definition with the engine's additions.
struct BodyDefinition {
  b2BodyDef def;
  double friction = 0;
  double bounciness = 0;
  double mass = 0;
  double aMass = 0;
  bool ignoreGravity = false;
};

class ActorType : public Resource {
 public:
  ActorType(int32_t ID, int32_t atlasID, std::string name, int32_t groupID, int32_t spriteID,
            io::BehaviorPlacements behaviorValues, BodyDefinition bodyDef, int32_t physicsMode,
            bool autoScale, bool pausable, bool ignoreGravity)
      : Resource(ID, std::move(name), atlasID),
        groupID(groupID),
        spriteID(spriteID),
        behaviorValues(std::move(behaviorValues)),
        bodyDef(std::move(bodyDef)),
        physicsMode(physicsMode),
        autoScale(autoScale),
        pausable(pausable),
        ignoreGravity(ignoreGravity) {}

  // The type's sprite, fetched from the game data on first use, loads or releases its images.
  void loadGraphics() override;
  void unloadGraphics() override;
  std::string toString() const override { return name; }

  int32_t groupID;
  int32_t spriteID;
  io::BehaviorPlacements behaviorValues;
  BodyDefinition bodyDef;
  int32_t physicsMode;
  bool autoScale;
  bool pausable;
  bool ignoreGravity;
};

}  // namespace virelon::models
