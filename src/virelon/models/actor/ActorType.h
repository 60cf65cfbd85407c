#pragma once
// The resources of the actor model as the game data registry builds them: an actor type (its
// group, sprite, attached behaviours and physics body settings) and a sprite (its animations'
// description). Their graphics are the actor model's: these classes load none themselves.
#include <cstdint>
#include <string>

#include <box2d/b2_body.h>

#include "virelon/io/AttributeValues.h"
#include "virelon/models/Resource.h"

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
            io::KeyedTable<io::BehaviorInstanceData> behaviorValues, BodyDefinition bodyDef, int32_t physicsMode,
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

  int32_t groupID;
  int32_t spriteID;
  io::KeyedTable<io::BehaviorInstanceData> behaviorValues;
  BodyDefinition bodyDef;
  int32_t physicsMode;
  bool autoScale;
  bool pausable;
  bool ignoreGravity;
};

class Sprite : public Resource {
 public:
  Sprite(int32_t ID, int32_t atlasID, std::string name, int32_t defaultAnimation, bool readableImages)
      : Resource(ID, std::move(name), atlasID), defaultAnimation(defaultAnimation), readableImages(readableImages) {}

  int32_t defaultAnimation;
  bool readableImages;
};

}  // namespace virelon::models
