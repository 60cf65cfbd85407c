#pragma once
// One kind of actor of the game: its sprite, its collision group, the physics settings of its
// actors and the behaviour values they start with.
#include <cstdint>
#include <memory>
#include <string>

#include <box2d/b2_body.h>

#include "virelon/io/AttributeValues.h"
#include "virelon/models/Resource.h"
#include "virelon/models/actor/Sprite.h"

namespace virelon::models {

// What an actor's body is made with: the Box2D settings a body is made with before it is placed
// (every other field of a b2BodyDef at Box2D's default) and the engine's additions. Actor types
// are kept for the run and many give the same settings: they share one definition (never changed
// once read), which holds these settings, not a whole b2BodyDef.
struct BodyDefinition {
  double friction = 0;
  double bounciness = 0;
  double mass = 0;
  double aMass = 0;
  float linearDamping = 0;
  float angularDamping = 0;
  b2BodyType type : 8 = b2_staticBody;  // one byte, beside the flags
  bool fixedRotation = false;
  bool bullet = false;
  bool enabled = true;
  bool allowSleep = true;
  bool awake = true;
  bool ignoreGravity = false;

  // The settings of a Box2D definition (its place, speeds, gravity scale and user data left out).
  static BodyDefinition of(const b2BodyDef& def);
  // A Box2D definition with these settings, at the origin and at rest.
  b2BodyDef boxDef() const;
};

class ActorType : public Resource {
 public:
  ActorType(int32_t ID, int32_t atlasID, std::string name, int32_t groupID, int32_t spriteID,
            io::BehaviorPlacements behaviorValues, std::shared_ptr<const BodyDefinition> bodyDef, int32_t physicsMode,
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
  std::shared_ptr<const BodyDefinition> bodyDef;  // never null
  int32_t physicsMode;
  bool autoScale;
  bool pausable;
  bool ignoreGravity;
};

}  // namespace virelon::models
