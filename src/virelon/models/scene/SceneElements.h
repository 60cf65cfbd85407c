#pragma once
// The definitions a scene's data file gives of the things placed in it: actors, sensor regions,
// solid terrain regions and terrain outlines, the physics joints between placed actors, and the
// actors a script asked to create in the next scene. The engine turns each into a live object
// when it enters the scene.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <box2d/b2_math.h>
#include <box2d/b2_shape.h>

#include "platform/display/Rectangle.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/io/ShapeReader.h"

namespace virelon::models {

class ActorType;
class Resource;

using BehaviorValues = io::BehaviorPlacements;

struct ActorInstance {
  // Looks the actor type up in the game data (null when there is none, or when the resource with
  // that id is of another kind, which is traced).
  ActorInstance(int32_t elementID, int32_t x, int32_t y, double scaleX, double scaleY, int32_t layerID, int32_t angle,
                int32_t groupID, int32_t actorID, std::optional<BehaviorValues> behaviorValues, bool isCustomized);
  // The same with the resource of actorID already looked up (null: none).
  ActorInstance(int32_t elementID, int32_t x, int32_t y, double scaleX, double scaleY, int32_t layerID, int32_t angle,
                int32_t groupID, int32_t actorID, std::optional<BehaviorValues> behaviorValues, bool isCustomized,
                std::shared_ptr<Resource> resource);

  int32_t elementID;
  int32_t x, y;  // pixels
  double scaleX, scaleY;
  int32_t layerID;
  int32_t angle;
  int32_t groupID;
  int32_t actorID;
  bool isCustomized;
  std::optional<BehaviorValues> behaviorValues;  // none: the type's own
  std::shared_ptr<ActorType> actorType;
};

struct DeferredActor {
  std::shared_ptr<ActorType> type;
  double x, y;  // pixels
  int32_t layer;
};

using ShapePtr = std::shared_ptr<b2Shape>;

struct RegionDef {
  double x, y;  // pixels
  ShapePtr shape;  // the first of shapes, or null
  std::vector<ShapePtr> shapes;  // physics units, relative to the region; empty in simple physics
  int32_t ID;
  std::string name;
  int32_t shapeID = 0;
  std::optional<platform::Rectangle> simpleBounds;  // simple physics: the region's box
};

struct TerrainDef {
  double x, y;  // physics units
  ShapePtr shape;
  std::vector<ShapePtr> shapes;
  int32_t ID;
  std::string name;
  int32_t groupID = 0;
  int32_t fillColor = 0;
};

struct Wireframe {
  double x, y;  // pixels
  double width, height;  // physics units
  std::shared_ptr<const io::WireframeShape> shape;
};

// A joint between two placed actors (element ids), as stored: nothing is converted here.
struct JointDef {
  enum class Kind { Distance, Revolute, Line };
  explicit JointDef(Kind k) : kind(k) {}
  virtual ~JointDef() = default;
  Kind kind;
  int32_t ID = 0;
  int32_t actor1 = 0;
  int32_t actor2 = 0;
  bool collideConnected = false;
  // Unset: chosen when the joint is made.
  std::optional<b2Vec2> localAnchorA, localAnchorB;
};

struct DistanceJointDef : JointDef {
  DistanceJointDef() : JointDef(Kind::Distance) {}
  double length = 1;
  double dampingRatio = 0;
  double frequencyHz = 0;
};

struct RevoluteJointDef : JointDef {
  RevoluteJointDef() : JointDef(Kind::Revolute) {}
  double referenceAngle = 0;
  bool enableLimit = false;
  bool enableMotor = false;
  double lowerAngle = 0, upperAngle = 0;
  double maxMotorTorque = 0, motorSpeed = 0;
};

// A sliding joint: translation along localAxisA.
struct LineJointDef : JointDef {
  LineJointDef() : JointDef(Kind::Line) {}
  b2Vec2 localAxisA{1, 0};
  bool enableLimit = false;
  bool enableMotor = false;
  double lowerTranslation = 0, upperTranslation = 0;
  double maxMotorForce = 0, motorSpeed = 0;
};

}  // namespace virelon::models
