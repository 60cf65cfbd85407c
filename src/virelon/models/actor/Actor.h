#pragma once
// The engine's one object type for everything in a scene that moves, collides, animates or is
// clicked: a display sprite with its identity (ID, groupID, typeID), its position and motion in
// one of three physics modes, the animations of its sprite, its actor values and the listener
// lists game scripts hang on it.
//
// Physics modes: normal (0) keeps position and angle in a Box2D body of the scene's world; simple
// (1) keeps its own position, speeds and gravity and collides through masks; minimal (2) is
// simple without gravity, behaviour initialisation or events. Positions are scene pixels: the
// public position (getX, getY) is the frame's left and top edge, realX and realY the origin point
// (frame centre plus the origin offset).
//
// Without the physics world (simple and minimal physics) an actor collides through its mask
// (`shape()`): every move goes through moveActorBy, which tests the mask against the masks of
// the groups it collides with pixel by pixel, stops flush against solid ones and files a
// Collision record for each actor hit (mirrored into that actor's table); once per step the
// current records go to the actor's collision listeners and the engine's handler.
//
// Normal physics: the body (`body`) is made by the constructor in the engine's physics world (see
// ActorBody.cpp); an actor made without a world (no engine, or an engine without one) has none,
// stays where it was placed, and the engine neither updates nor recycles it. Place left for the
// subsystems that build on the actor: the behaviour manager (scripts start in initScripts).
//
// Actors are owned by shared pointers (make them with Actor::create); listeners hold them weakly
// or test `destroyed`. Main thread only.
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/InlineVector.h"
#include "core/Pool.h"
#include "core/Value.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "virelon/graphics/BitmapAnimation.h"
#include "virelon/models/actor/ActorTweenProperties.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/SimpleRecordTable.h"
#include "virelon/models/actor/Sprite.h"
#include "virelon/models/collision/MaskHost.h"
#include "virelon/models/SceneWorld.h"

#include <box2d/b2_polygon_shape.h>

#include <set>

namespace virelon {
namespace behavior {
class Behavior;
class BehaviorManager;
}
}
namespace virelon::physics {
class PhysicsWorld;
struct BodyRecord;
}
namespace virelon::graphics {
class G;
class Label;
}

namespace virelon::models {

class Layer;
class Region;
class RegularLayer;
namespace collision {
class Grid;
class Hitbox;
class Mask;
class Masklist;
}
class Collision;
class Group;
using GroupPtr = std::shared_ptr<Group>;

enum PhysicsModes : int32_t { kNormalPhysics = 0, kSimplePhysics = 1, kMinimalPhysics = 2 };

class Actor;
using ActorPtr = std::shared_ptr<Actor>;

// What an actor is made from; the defaults are the constructor's.
struct ActorArgs {
  SceneWorld* engine = nullptr;
  int32_t ID = 0;
  int32_t groupID = 0;
  double x = 0, y = 0;
  int32_t layerID = -1;
  double width = 32, height = 32;
  SpritePtr sprite;
  // None: the type's own.
  std::optional<io::BehaviorPlacements> behaviorValues;
  std::shared_ptr<ActorType> actorType;
  const BodyDefinition* bodyDef = nullptr;
  bool asSensor = false, asStatic = false, asKinematic = false, rotatable = false;
  bool autoScale = true;
  bool ignoreGravity = false;
  int32_t physicsMode = kNormalPhysics;
  // A collision mask as the actor's shape (the tile layers' terrain actor): no body is made.
  std::shared_ptr<collision::Mask> maskShape;
  // Normal physics without a body definition: the body's shape (null: a box of width x height),
  // or a list of shapes (terrain outlines), each a fixture of the terrain group. Physics units.
  std::shared_ptr<const b2Shape> shape;
  std::vector<std::shared_ptr<const b2Shape>> shapeList;
};

class Actor : public platform::Sprite, public collision::MaskHost {
 public:
  // The ID of the tile layers' terrain actor: a hit with it is a hit with tiles.
  static constexpr int32_t TILE_ACTOR_ID = 100000000;
  static constexpr int32_t GROUP_OFFSET = 1000000;
  // Constructs the actor, shows its default animation, places it and puts it on its layer.
  static ActorPtr create(const ActorArgs& args);
  explicit Actor(const ActorArgs& args);  // the first half of create; use create
  ~Actor() override;

  std::string toString() const override;

  // ---- per step and per frame ----------------------------------------------------------------
  // (The engine's walk calls Actor's own for every actor that is no region (isRegion): a class
  // that overrides it otherwise is a region.)
  virtual void innerUpdate(double elapsed, bool flag);
  void update(double elapsed) { innerUpdate(elapsed, true); }
  void internalUpdate(double elapsed, bool animate);
  void updateTweenProperties();
  // A walk over many actors (the engine's step) asks, before each update, the four actors after
  // the one it updates to fetch the memory their updates will read, one stage each: the fourth
  // its own fields, the third what they point at (its record table, masks and listener lists),
  // the second its records and its masks' parts, the next its records' mirrors and its box. Each
  // stage reads only what the stage before fetched (one update earlier), so none of them waits
  // for memory; the update itself then finds its state in the cache. Any of the four may be
  // null. (One call for the four: the walk makes it for every actor.)
  static void prefetchStepStates(const Actor* next, const Actor* second, const Actor* third, const Actor* fourth);
  void checkScreenState();
  bool isOnScreen() const;
  bool isInScene() const;
  virtual bool isMouseOver();
  // Steps the pointer state machine and tells the mouse-over listeners; nothing without any.
  // (The test is inline: every step of every actor asks it, and most actors have none.)
  void updateMouseState() {
    if (!mouseOverListeners->empty()) stepMouseState();
  }
  void updateDrawingMatrix(bool force = false);
  void updateChildrenPositions();

  // ---- position and motion -------------------------------------------------------------------
  double getX(bool round = true) const;
  double getY(bool round = true) const;
  double getXCenter() const;
  double getYCenter() const;
  double getScreenX() const;
  double getScreenY() const;
  void setX(double x, bool resetSpeed = false, bool noCollision = false);
  void setY(double y, bool resetSpeed = false, bool noCollision = false);
  void setXY(double x, double y, bool resetSpeed = false, bool noCollision = false);
  virtual void setLocation(double x, double y);
  // The origin at (x, y), and the collision box with it. (Inline: every step places every
  // moving actor so at least twice.)
  void resetReal(double x, double y) {
    realX = x;
    realY = y;
    colX = x - halfWidth() - currOffset.x;
    colY = y - halfHeight() - currOffset.y;
  }
  void setXCenter(double x) { setX(x - getWidth() * 0.5); }
  void setYCenter(double y) { setY(y - getHeight() * 0.5); }
  void setScreenX(double x);
  void setScreenY(double y);
  // Moves the origin by (dx, dy). Without groups it travels unhindered; with them (only whether
  // they are given matters: the groups tested are those of the actor's mask) each axis is
  // tested against the other actors' masks, at most a pixel per test when the destination is
  // taken or sweep is set, and stops flush against a solid mask.
  void moveActorBy(double dx, double dy, const std::vector<int32_t>* groups = nullptr, bool sweep = false);
  void moveActorTo(double x, double y, const std::vector<int32_t>* groups = nullptr, bool sweep = false) {
    moveActorBy(x - realX, y - realY, groups, sweep);
  }
  // Moves `amount` pixels towards (x, y).
  void moveActorTowards(double x, double y, double amount, const std::vector<int32_t>* groups = nullptr,
                        bool sweep = false);
  // Half the width (height) corrected by the box of the mask part that hit last: how far the
  // origin lies from the hitting box's right (flag true) or left (flag false) edge.
  double adjustByWidth(bool flag) const;
  double adjustByHeight(bool flag) const;
  virtual void follow(const Actor* other);
  void followWithOffset(const Actor* other, int32_t dx, int32_t dy);
  // The region this actor is (a Region overrides it), or null: cheaper than a cast on the
  // mover's path, which asks it of every actor it hits.
  virtual Region* asRegion() { return nullptr; }
  virtual double getWidth() const { return cacheWidth; }
  virtual double getHeight() const { return cacheHeight; }
  double getPhysicsWidth() const;
  double getPhysicsHeight() const;

  // Inline: scripts and controls read the speeds of many actors every step.
  double getXVelocity() const { return hasBody() ? bodyVelocity().x : xSpeed; }
  double getYVelocity() const { return hasBody() ? bodyVelocity().y : ySpeed; }
  void setXVelocity(double v);
  void setYVelocity(double v);
  void accelerateX(double dv);
  void accelerateY(double dv);
  void setVelocity(double angleDegrees, double speed);
  void accelerate(double angleDegrees, double magnitude);
  void applyImpulse(double dirX, double dirY, double magnitude);
  // applyImpulse along (cos, sin) of the angle in degrees; with y down, 270 is straight up.
  void applyImpulseInDirection(double angleDegrees, double magnitude);
  void push(double dirX, double dirY, double magnitude);
  // push along (cos, sin) of the angle in degrees.
  void pushInDirection(double angleDegrees, double magnitude);
  // Kept for scripts that call them: they do nothing.
  void moveCollideX(const CollisionPtr& /*record*/, double /*distance*/) {}
  void moveCollideY(const CollisionPtr& /*record*/, double /*distance*/) {}

  double getAngle() const;
  double getAngleInDegrees() const;
  void setAngle(double angle, bool inRadians = true);
  void rotate(double angle, bool inRadians = true);
  double getAngularVelocity() const;
  void setAngularVelocity(double w);
  void changeAngularVelocity(double dw);
  void applyTorque(double torque);
  void enableRotation();
  void disableRotation();
  bool ignoresGravity() const;
  void setIgnoreGravity(bool flag);
  // Normal physics: the friction of every fixture of the body (a value that is negative or not a
  // number is refused). Other modes have no friction: nothing happens.
  void setFriction(double value);
  // Normal physics reads and writes the body (values that are negative or not numbers are
  // refused); simple and minimal physics answer 0 and ignore the setters.
  double getFriction() const;  // the first fixture's (0 without fixtures)
  double getBounciness() const;
  void setBounciness(double value);
  double getLinearDamping() const;
  void setLinearDamping(double value);
  double getAngularDamping() const;
  void setAngularDamping(double value);
  // The mass data kept for the body (md), or the body's own when it has none.
  double getMass() const;
  void setMass(double mass);
  double getAngularMass() const;
  void setAngularMass(double inertia);
  bool alwaysSimulates() const { return alwaysSimulate; }
  void makeAlwaysSimulate(bool alterBody = true);
  void makeSometimesSimulate(bool alterBody = true);
  // The origin as a point of the frame (whole pixels from its top-left corner); the picture stays.
  void setOriginPoint(int32_t x, int32_t y);

  // Tweened changes: a duration of exactly 0 applies the change at once; the default is 1 second.
  void moveTo(double x, double y, double duration = 1, std::shared_ptr<utils::motion::EasingFunction> easing = nullptr);
  void moveBy(double dx, double dy, double duration = 1,
              std::shared_ptr<utils::motion::EasingFunction> easing = nullptr);
  void spinTo(double angle, double duration = 1, std::shared_ptr<utils::motion::EasingFunction> easing = nullptr);
  void spinBy(double dAngle, double duration = 1, std::shared_ptr<utils::motion::EasingFunction> easing = nullptr);
  void fadeTo(double value, double duration = 1, std::shared_ptr<utils::motion::EasingFunction> easing = nullptr);
  void growTo(double scaleX = 1, double scaleY = 1, double duration = 1,
              std::shared_ptr<utils::motion::EasingFunction> easing = nullptr);
  void cancelTweens() { tweenProps.cancel(); }

  // ---- values, layers and display ------------------------------------------------------------
  core::Value getActorValue(const std::string& name) const;
  void setActorValue(const std::string& name, const core::Value& value);
  bool hasActorValue(const std::string& name) const;

  Layer* getLayer() const { return layer; }
  int32_t getLayerID() const;
  std::string getLayerName() const;
  int32_t getLayerOrder() const;
  void moveToLayer(const std::shared_ptr<RegularLayer>& target);
  void bringToFront();
  void sendToBack();
  void bringForward();
  void sendBackward();
  void anchorToScreen();
  void unanchorFromScreen();
  bool isAnchoredToScreen() const { return isHUD; }
  int32_t getZIndex() const;
  void setZIndex(int32_t index);
  void moveToTop();
  void moveToBottom();
  void moveUp();
  void moveDown();

  void enableActorDrawing() { setActorDrawing(true); }
  void disableActorDrawing() { setActorDrawing(false); }
  bool drawsImage() const { return drawActor; }
  void setFilter(const platform::FilterList& filters);
  void clearFilters();
  void resetBlendMode() { setBlendMode(platform::BlendMode::Normal); }
  void removeAttachedImages();
  void enableSmoothMotion() { smoothMove = true; }

  int32_t getID() const { return ID; }
  const std::shared_ptr<ActorType>& getType() const { return type; }
  // The body's group in normal physics, else groupID.
  int32_t getGroupID() const;
  // The engine's group under getGroupID(); null when there is none.
  GroupPtr getGroup() const;
  bool isAlive() const { return !dead && !dying && !recycled; }
  bool isDying() const { return dying; }
  bool isPaused() const { return paused; }
  bool isPausable() const { return type && type->pausable; }
  void killSelfAfterLeavingScreen() { killLeaveScreen = true; }
  bool isMouseDown();
  bool isMouseHover();
  bool isMousePressed();
  bool isMouseReleased();

  // ---- animations ----------------------------------------------------------------------------
  void addAnim(Animation* animation);
  // Shows `animation` under `name` from now on (replacing one of that name).
  void addAnimation(const std::string& name, const graphics::BitmapAnimationPtr& animation);
  // Draws the current frame into the drawing context at its point (the actor's drawing
  // listeners' context), turned by the actor's angle, at the context's opacity.
  void drawImage(graphics::G& g);
  void switchAnimation(const std::string& name, bool shapesChanged = false);
  void setAnimation(const std::string& name) { switchAnimation(name); }
  void switchToDefaultAnimation();
  void reloadAnimationGraphics(int32_t animID);
  const std::string& getAnimation() const { return currAnimationName; }
  int32_t getCurrentFrame() const { return currAnimation ? currAnimation->getCurrentFrame() : 0; }
  int32_t getNumFrames() const { return currAnimation ? currAnimation->getNumFrames() : 0; }
  void setCurrentFrame(int32_t frame);
  std::shared_ptr<platform::BitmapData> getCurrentImage() const;
  bool isAnimationPlaying() const { return currAnimation && !currAnimation->isFinished(); }
  // Simple physics: the collision boxes of an animation, by its name.
  const std::vector<HitboxDef>* simpleShapesOf(const std::string& animationName) const;

  // ---- behaviours (the actor's manager; nothing once it is destroyed) -------------------------
  core::Value shout(const std::string& message, const core::Value& args = core::Value());
  core::Value say(const std::string& behaviorName, const std::string& message, const core::Value& args = core::Value());
  core::Value getValue(const std::string& behaviorName, const std::string& attributeName);
  void setValue(const std::string& behaviorName, const std::string& attributeName, const core::Value& value);
  void enableBehavior(const std::string& behaviorName);
  void disableBehavior(const std::string& behaviorName);
  bool hasBehavior(const std::string& behaviorName) const;
  bool isBehaviorEnabled(const std::string& behaviorName) const;
  void enableAllBehaviors();
  // Attaches another behaviour (not started here); nothing without a manager.
  void addBehavior(const std::shared_ptr<behavior::Behavior>& behavior);

  // ---- life ----------------------------------------------------------------------------------
  void initScripts();
  void die();
  void destroy();
  void pause();
  void unpause();
  void registerListener(const core::ListRef& list, const core::Value& listener);
  void removeAllListeners();
  void resetListeners();
  static void resetStatics();

  // ---- normal physics: body and fixtures (ActorBody.cpp) -------------------------------------
  // The engine's physics world, and this actor's record in it; null without them.
  physics::PhysicsWorld* world() const;
  physics::BodyRecord* bodyRecord() const;
  // The body of an actor without a body definition (regions, terrain, the camera, script actors):
  // one fixture of `shape` in the body's own group, or one terrain fixture per element of
  // `shapes` when that is not empty.
  void initBody(int32_t group, bool asSensor, bool asStatic, bool asKinematic, bool rotatable, const b2Shape* shape,
                const std::vector<std::shared_ptr<const b2Shape>>& shapes = {});
  // A box of the given pixel size centred on the body; null for a size Box2D cannot take.
  static std::optional<b2PolygonShape> createBox(double width, double height);
  // A fixture with the body definition's material (density mass x 0.1); null when refused.
  b2Fixture* createFixture(const b2Shape& shape);
  // Script-made fixtures (normal physics only; the next fixture replacement removes them).
  void addCircularShape(double x, double y, double radius);
  void addRectangularShape(double x, double y, double width, double height);
  void addPolygonalShape(const std::vector<b2Vec2>& vertices);
  void addVertex(std::vector<b2Vec2>& vertices, double x, double y) const;
  // A body made from `def` (sleeping not allowed, owned by this actor) in the engine's world,
  // replacing any body the actor had; nothing without a world.
  void initFromBody(const b2BodyDef& def);
  // Normal physics: the fixture made last (the head of the body's list); otherwise null.
  b2Fixture* getLastCreatedFixture() const;
  // Whether the body's first fixture differs from the default animation's single shape.
  bool defaultShapeChanged() const;
  // The same-shape test of an animation switch: whether the stored shapes of the two animations
  // differ.
  bool shapesDiffer(const std::string& oldName, const std::string& newName) const;
  // Every fixture rebuilt from the named animation's shapes, moved to the origin (w, h: the new
  // frame size at scale 1, ox, oy: its origin).
  void replaceFixtures(const std::string& name, double w, double h, double ox, double oy);
  // Rescales the fixtures from bodyScale to the absolute scale (scaleX, scaleY).
  void scaleBody(double scaleX, double scaleY);
  static void scaleShape(b2Shape& shape, b2Vec2 centre, double factor);
  // Recycling: the body's contacts end and it leaves the world's walk, or comes back to it.
  void parkBody();
  void unparkBody();
  // Destroys the body and frees its records (destroy, scene cleanup).
  void releaseBody();
  // Contact bookkeeping by the engine after each world step (contact keys, see ContactListener).
  void addContact(int64_t key);
  void removeContact(int64_t key);
  void addRegionContact(int64_t key) { regionContacts.insert(key); }
  void removeRegionContact(int64_t key) { regionContacts.erase(key); }
  void clearContacts();
  // Each contact not seen before becomes a Collision record, known ones get fresh points, and
  // every record is delivered to the collision listeners (once per step while its contact
  // lasts).
  void handleCollisions();
  // Normal physics with a body: the state lives in the body.
  bool hasBody() const { return physicsMode == kNormalPhysics && body != nullptr; }
  // The body's linear speed (hasBody() must be true).
  b2Vec2 bodyVelocity() const;
  // The body's position in pixels (its origin point), or realX/realY without a body.
  double bodyX() const;
  double bodyY() const;

  // The collision mask in use: the actor's own box (HITBOX) or the mask list of its animation.
  // Setting another detaches the old mask and attaches the new one to this actor.
  const std::shared_ptr<collision::Mask>& shape() const { return mask_; }
  const std::shared_ptr<collision::Mask>& setShape(std::shared_ptr<collision::Mask> mask);

  // ---- mask collision (simple and minimal physics) -------------------------------------------
  // Overlap queries at a trial origin (x, y); the actor's position is the same afterwards.
  // Actors that are not alive (dead, dying, recycled, destroyed) are never hit.
  ActorPtr collide(int32_t groupID, double x, double y);
  void collideInto(int32_t groupID, double x, double y, std::vector<ActorPtr>& array);
  // Every actor of the groups the mask collides with (or of the one group `group` names),
  // gathered into collidedList; the last one newly added, or null.
  ActorPtr collideTypes(const std::vector<int32_t>* types, double x, double y);
  ActorPtr collideTypes(const std::string& group, double x, double y);
  ActorPtr collideWith(const ActorPtr& e, double x, double y);

  // Every move calls it more than once, mostly on an empty list: defined here, so it costs nothing then.
  void clearCollidedList() {
    collidedList.clear();
    listChecked = 0;
  }
  void clearCollisionInfoList();
  // Files the records of the actors gathered since the last call; the last solid one, or null.
  // It is returned without a reference taken: it stays filed in this actor's table while the
  // move that asked for it runs (a move runs no scripts).
  Collision* getAllCollisionInfo(double xDir, double yDir);
  void fillCollisionInfo(Collision& info, Actor& other, double xDir, double yDir);
  CollisionPtr addCollision(const CollisionPtr& info);
  // The key of a record for this pair of masks (either order), or -1; a solid tile hit from
  // above or below is never merged.
  int32_t alreadyCollided(const collision::Mask* maskA, const collision::Mask* maskB) const;
  // Delivers the current records: own collision listeners, then the engine's handler.
  void handleCollisionsSimple();
  // The hidden actor of group 1 that carries a tile layer's grid as its shape (a hit with it is
  // a hit with tiles), added to the engine's group 1.
  static ActorPtr makeTerrainActor(SceneWorld* engine, const std::shared_ptr<collision::Grid>& grid);
  // The engine-level half of delivery (listeners by type and group); set by the engine.
  static inline void (*engineCollisionHandler)(SceneWorld*, const ActorPtr&, const CollisionPtr&) = nullptr;

  // MaskHost: the collision box the masks read.
  double maskColX() const override { return colX; }
  double maskColY() const override { return colY; }
  double maskWidth() const override { return cacheWidth; }
  double maskHeight() const override { return cacheHeight; }
  platform::Point maskOffset() const override { return currOffset; }
  int32_t maskGroupID() const override { return groupID; }

  // The placeholder animation every actor holds ("recyclingDefault"), made once per run.
  static Animation* recycledAnimation();
  // The other actor of the collision being delivered.
  static inline std::weak_ptr<Actor> lastCollided;

  // ---- fields ----------------------------------------------------------------------------------
  // Those every step of a moving actor reads and writes (updateActors, innerUpdate,
  // internalUpdate, the moves and their records) come first, in one block of kStepLines lines
  // of memory that starts a line of its own (from engine to the first part of simpleCollisions,
  // see kStepBytes) and holds nothing the step does not read: at 10,000 actors a step finds no
  // actor's state in the cache, so each line it reads is a wait for memory. The others follow
  // in the order the data model gives them.
  static constexpr size_t kStepLines = 8;
  alignas(64) SceneWorld* engine;
  int32_t groupID;
  int32_t physicsMode;
  bool recycled = false;
  bool paused = false;
  bool isRegion = false;
  bool isTerrainRegion = false;
  bool isTerrain = false;
  bool destroyed = false;
  bool drawActor = true;
  bool isHUD = false;
  bool alwaysSimulate = false;
  bool isCamera = false;
  bool killLeaveScreen = false;
  bool autoScale;
  bool dead = false;
  bool dying = false;
  bool fixedRotation = false;
  bool ignoreGravity;
  bool defaultGravity;
  bool collidable = true;
  bool solid;
  bool resetOrigin = true;
  bool continuousCollision = false;
  bool updateMatrix = true;
  bool isOnScreenCache = false;
  // Whether the current animation is one that cannot change frame (graphics::BitmapAnimation::
  // still): the step does not advance it. Set with the animation.
  bool animationStill = false;
  // Whether a tween of this actor was ever handed out to be started (see startTweens): until
  // then the step has nothing to copy from tweenProps and does not read it.
  bool tweensStarted = false;
  int32_t collisionsCount = 0;
  int32_t positionListenerCount = 0;
  int32_t collisionListenerCount = 0;
  int32_t listChecked = 0;
  double realX = 0, realY = 0, realAngle = 0;
  double realScaleX = 1, realScaleY = 1;
  double lastX = -1000, lastY = -1000, lastAngle = 0;
  platform::Point lastScale{1, 1};
  double colX = 0, colY = 0;
  double xSpeed = 0, ySpeed = 0, rSpeed = 0;
  double cacheWidth = 0, cacheHeight = 0;
  platform::Point currOffset;
  // floor(cacheWidth / 2) and floor(cacheHeight / 2): how far the collision box's corner lies
  // left of and above the origin, less the origin offset. Every placement of the box (each step
  // places it for every test of a move) needs them; they are worked out again only when a size
  // is not bit for bit the one they were worked out for, so a size written anywhere is followed.
  double halfWidth() const { return halfOf(cacheWidth, halves_.width, halves_.halfWidth); }
  double halfHeight() const { return halfOf(cacheHeight, halves_.height, halves_.halfHeight); }

 private:
  static double halfOf(double size, double& known, double& half) {
    if (std::bit_cast<uint64_t>(size) != std::bit_cast<uint64_t>(known)) learnHalf(size, known, half);
    return half;
  }
  // A size changes seldom: working its half out again stays out of the inlined placements.
  [[gnu::cold, gnu::noinline]] static void learnHalf(double size, double& known, double& half) {
    known = size;
    half = std::floor(size / 2);
  }
  mutable struct {
    double width = 0, height = 0, halfWidth = 0, halfHeight = 0;
  } halves_;

 public:
  // (The handles from here on start a line of their own: the scalars above end on one.)
  alignas(64) graphics::BitmapAnimationPtr currAnimation;
  core::ListRef whenUpdatedListeners, mouseOverListeners;
  // At most one text label, following the actor's alpha and anchor.
  std::shared_ptr<graphics::Label> label;
  // The actor's own box mask: a plain mask, or the mask list of the current animation.
  std::shared_ptr<collision::Mask> HITBOX;

 private:
  // The mask in use (see shape()).
  std::shared_ptr<collision::Mask> mask_;

 public:
  std::optional<std::vector<int32_t>> groupsToCollideWith;
  // Actors hit since the list was last emptied, in the order first hit; listChecked counts how
  // many of them were already turned into records. A move empties it as it starts and as it ends.
  // The list takes no references (taking and letting go of one costs two atomic operations a
  // hit): it is read only by the move or query that fills it, which runs no scripts, so every
  // actor in it stays in play meanwhile.
  core::InlineVector<Actor*, 1> collidedList;

 private:
  // The records a move's start took out as stale, each with its stale mirror (or null), held
  // uncleared until the move ends: a new record of the same pair takes one over with its
  // handles as they are. The move's end recycles the rest. No script runs during a move, so no
  // one sees them meanwhile.
  struct SpareRecord {
    CollisionPtr record, mirror;
  };
  std::vector<SpareRecord> spareRecords_;

 public:
  // The other mask of the last hit.
  std::shared_ptr<collision::Mask> colMask;

 private:
  // A weak handle on this actor, made once, to fill and compare records' actor handles with.
  std::weak_ptr<Actor> selfHandle_;

 public:
  // Simple physics: the records by key; keys only grow, so key order is filing order. Its first
  // kStepBytes bytes end the step's block.
  SimpleRecordTable simpleCollisions;
  ActorTweenProperties tweenProps;

 private:
  // Whether handleCollisionsSimple is delivering (a listener may move the actor meanwhile).
  bool delivering_ = false;
  // tweenProps, for a tween about to be started.
  ActorTweenProperties& startTweens() {
    tweensStarted = true;
    return tweenProps;
  }

 public:
  // Read by no step.
  std::shared_ptr<ActorType> type;
  int32_t ID;
  int32_t typeID;
  b2Body* body = nullptr;  // made by the physics world; see the header comment
  Layer* cachedLayer = nullptr;  // layers outlive the actors on them (cleanup empties them first)
  Layer* layer = nullptr;
  double createTime = 0;
  platform::Point currOrigin;
  int32_t mouseState = 0;
  bool lastScreenState = false;
  bool lastSceneState = false;
  std::string currAnimationName;
  std::map<std::string, graphics::BitmapAnimationPtr> animationMap;
  std::optional<platform::FilterList> bitmapFilters;
  SpritePtr sprite;
  // Per animation name: its fixture definitions (normal physics) or its boxes (simple physics).
  std::map<std::string, std::vector<std::shared_ptr<FixtureDef>>> physicsShapeMap;
  std::map<std::string, std::vector<HitboxDef>> simpleShapeMap;
  std::map<std::string, platform::Point> originMap;
  std::optional<std::string> defaultAnim;
  platform::Point cacheAnchor;
  platform::Point transformPoint;
  platform::Matrix transformMatrix;
  platform::Matrix drawMatrix;
  std::vector<platform::DisplayObjectPtr> attachedImages;
  bool smoothMove = false;
  bool firstMove = false;
  bool snapOnSet = false;
  double drawX = 0, drawY = 0;
  double moveMultiplier = 0.33;
  double moveXDistance = 0, moveYDistance = 0;
  double minMove = 3;
  double maxMove = 99999;
  core::MapRef registry;
  std::shared_ptr<behavior::BehaviorManager> behaviors;
  std::vector<std::pair<core::ListRef, std::vector<core::Value>>> allListeners;
  core::ListRef whenCreatedListeners, whenDrawingListeners, whenKilledListeners, positionListeners, collisionListeners;
  const BodyDefinition* bodyDef = nullptr;
  // Mass data applied after every fixture rebuild (bodies from a type's definition only), and
  // the scale the fixtures have now.
  std::optional<b2MassData> md;
  platform::Point bodyScale{1, 1};
  // Contact keys of the body's touching contacts (ordinary ones, and those with regions). These
  // tables change with every contact that starts or ends: their nodes come from the pool.
  std::set<int64_t, std::less<int64_t>, core::PoolAllocator<int64_t>> contacts, regionContacts;
  // This actor's collision record of each ordinary contact, by contact key.
  std::map<int64_t, std::shared_ptr<Collision>, std::less<int64_t>,
           core::PoolAllocator<std::pair<const int64_t, std::shared_ptr<Collision>>>>
      collisions;
  bool handlesCollisions = true;
  int32_t contactCount = 0;
  void fileRecord(int32_t key, const CollisionPtr& record);
  void unfileRecord(int32_t key);
  // Simple physics: the mask list of each animation, by name.
  std::map<std::string, std::shared_ptr<collision::Masklist>> maskShapeMap;

 protected:
  // The rest of construction, once the actor is owned: picture, placement, layer.
  virtual void placeAfterConstruction(const ActorArgs& args);

 private:
  void setActorDrawing(bool on);
  // updateMouseState for an actor with mouse-over listeners.
  void stepMouseState();
  // internalUpdate's work, inlined into the step's call of it (innerUpdate) to save that call.
  inline void stepMotion(double elapsed, bool animate);
  // Whether the engine keeps listeners under this actor's type or group in `map` (keyed by type id,
  // or by group id + GROUP_OFFSET).
  template <class Listeners>
  bool engineListens(const std::map<int32_t, Listeners>& map) const {
    if (map.empty()) return false;
    if (type && map.count(type->ID) != 0) return true;
    return map.count(groupID + GROUP_OFFSET) != 0;
  }
  // The group whose members `collide` walks; null when the engine has none.
  const std::vector<ActorPtr>* groupMembers(int32_t groupID) const;
  // Whether this actor at its current box would meet q (box pre-test, then the masks): the mask
  // of q it was tested against is left in `tested` (null when the boxes alone decide). (cx, cy)
  // is the corner of this actor's collision box, colX and colY, as the caller already has it.
  bool meets(Actor& q, collision::Mask*& tested) { return meets(q, tested, colX, colY); }
  // A test of q's grid with this actor's box list that reaches q's grid through the list's one
  // member, a box of this actor that passes the group table: the same test from another place
  // of this box needs only that box (see meetsAgain). Box is null when the test went otherwise.
  // (No member initializers: a test keeps a few of them on the stack, filled only as used.)
  struct GridShortcut {
    collision::Grid* grid;
    collision::Hitbox* box;
  };
  // With `shortcut`, what the test found out for meetsAgain is left there.
  bool meets(Actor& q, collision::Mask*& tested, double cx, double cy, GridShortcut* shortcut = nullptr);
  // Whether the boxes of this actor, its corner at (cx, cy), and q meet (the test before the masks).
  bool boxesMeet(const Actor& q, double cx, double cy) const;
  // meets of an actor already tested with `shortcut` from another place, no script having run
  // and no mask having hit since.
  bool meetsAgain(Actor& q, const GridShortcut& shortcut, double cx, double cy);
  // collideTypes for the mover: whether the groups of the actor's mask added an actor to
  // collidedList (the mover only asks whether one did, so no handle is taken to return).
  bool gathersAt(double x, double y);
  // The mover's destination tests of a move of both axes, in one walk: gathersAt(x1, y1); when
  // that met nothing, the origin moves to x2 (as the mover moves an axis that met nothing) and
  // gathersAt(x2, y2) follows, testing the actors the first test tested without walking the
  // groups again. 1: the first met something (it alone ran), 2: the second did, 0: neither.
  int gathersAtBoth(double x1, double y1, double x2, double y2);
  // A trial origin of the box for the overlap queries (see ActorCollision.cpp).
  struct TrialPlacement;
  // gathersAt's walk over the groups, telling `seen` of every actor it tests (in play,
  // collidable, not this one) in order; the box stands at the trial origin (x, y) from the first
  // group with members on. Whether the box was placed (a group had members).
  template <class Seen>
  bool gatherGroupsAt(TrialPlacement& trial, double x, double y, Seen&& seen);
  // Adds to array every actor of members that the box meets where it stands now (not yet there),
  // its collision box's corner being (cx, cy): as a handle (ActorPtr) or as the actor itself
  // (Actor*, the mover's own list).
  // `seen` learns of every actor tested; when it returns a GridShortcut*, the test of that actor
  // fills it in.
  template <class List, class Seen>
  void gatherFrom(const std::vector<ActorPtr>& members, List& array, double cx, double cy, Seen&& seen);
  // Adds to array every actor of group `id` the box meets at the trial origin (x, y).
  template <class List>
  void gatherGroupAt(int32_t id, double x, double y, List& array);
  // The entry of the record a new record of this pair replaces (alreadyCollided's), or null.
  const SimpleRecordTable::Entry* mergeableRecord(const collision::Mask* maskA, const collision::Mask* maskB) const;
  // Whether a new record of its pair would replace this one, it being the pair's first.
  static bool mergeable(const Collision& first);
  // A hit of a pair whose first record (not merged) the move's start left stale, with its stale
  // mirror: instead of a new record and mirror, the two are refilled where they are and filed again
  // under the next keys, as the new pair would be. Null (nothing done) when the pair has no such
  // record; the new pair is then made as usual. The renewed record is returned as the table holds it.
  Collision* renewStaleRecord(const SimpleRecordTable::Entry& first, Actor& other, double xDir, double yDir);
  // The response filed for this actor's group and other's: 0 none, 1 "sensor", 2 any other.
  int responseTo(const Actor& other) const;
  // Whether a hit of this actor's mask on colMask is solid under that response.
  bool solidHit(int responded) const;
  // fillCollisionInfo for an actor that is no region, with the pair's response.
  void fillRecord(Collision& info, Actor& other, double xDir, double yDir, int responded);
  // A move's start: recycles the records left stale by the previous move (with their stale
  // mirrors), then marks the rest and their mirrors stale, as clearCollisionInfoList does.
  void startMoveRecords();
  // Recycles every record and takes the mirrors out of the other actors' tables.
  void dropAllRecords();
  // The spare whose record was last filed against `other` with its mask, taken out; or none.
  SpareRecord takeSpareRecord(Actor& other, const collision::Mask* otherMask);
  void recycleSpareRecords();
  // selfHandle_, made on first use.
  const std::weak_ptr<Actor>& selfHandle();
  // handleCollisionsSimple's copy of the current records, kept for its capacity; a delivery
  // inside a delivery (a listener moving this actor) uses a copy of its own.
  std::vector<std::pair<int32_t, CollisionPtr>> deliveryScratch_;
  std::shared_ptr<BodyDefinition> ownBodyDef_;  // the definition initBody made
  // The body from an actor type's definition, with its placeholder fixture until the first
  // animation's shapes replace it.
  void buildTypeBody(const BodyDefinition& def, bool ignoreGravity);
  // Moves the body to a new left edge x and/or top edge y (a region's: its centre).
  void moveBody(std::optional<double> x, std::optional<double> y, bool resetSpeed);
};

}  // namespace virelon::models
