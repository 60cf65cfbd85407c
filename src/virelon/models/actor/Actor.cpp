// Actor: construction, the per-step update, screen state, the mouse test and the drawing
// transform. Position and motion are in ActorMotion.cpp, values, layers, display and the life
// cycle in ActorDisplay.cpp, animations in ActorAnimation.cpp.
#include "virelon/models/actor/Actor.h"

#include <array>
#include <cmath>

#include "core/Listeners.h"
#include "core/Numbers.h"
#include "virelon/Config.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/behavior/BehaviorManager.h"
#include "virelon/input/Input.h"
#include "virelon/graphics/BitmapWrapper.h"
#include "virelon/graphics/fonts/Label.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/collision/Masklist.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/utils/Utils.h"

namespace virelon::models {
// One placeholder serves all actors and lives until the program ends, so the returned pointer is
// not the caller's to free.
Animation* Actor::recycledAnimation() {
  static Animation placeholder(-1, "recyclingDefault", nullptr, {}, {}, false, false, 1, 1, 0, 0, {10}, 1, 1, 1);
  return &placeholder;
}

// Works in two phases because shared_from_this is usable only once make_shared has returned, and
// placing the actor hands a shared reference to its layer.
ActorPtr Actor::create(const ActorArgs& args) {
  auto actor = std::make_shared<Actor>(args);
  actor->placeAfterConstruction(args);
  // The behaviours are built last, once the actor is owned (they hold it as their parent); their
  // scripts start in initScripts.
  const io::BehaviorPlacements* values =
      args.behaviorValues ? &*args.behaviorValues : (args.actorType ? &args.actorType->behaviorValues : nullptr);
  // Placements given in the arguments win over those of the actor type; with neither, null is
  // passed.
  actor->behaviors->addPlacedInGame(values, actor.get(), actor->engine != nullptr, false);
  return actor;
}

// Sets the actor up at 0,0, then its animations, then its body; the real position follows in
// placeAfterConstruction. With NO_PHYSICS set, a request for normal physics becomes simple
// physics, so the branches below must test the member physicsMode and not the argument.
Actor::Actor(const ActorArgs& args)
    : engine(args.engine),
      groupID(args.groupID),
      physicsMode(EngineState::NO_PHYSICS && args.physicsMode == kNormalPhysics ? kSimplePhysics : args.physicsMode),
      autoScale(args.autoScale),
      ignoreGravity(args.ignoreGravity),
      defaultGravity(args.ignoreGravity),
      solid(!args.asSensor),
      type(args.actorType),
      ID(args.ID),
      typeID(args.actorType ? args.actorType->ID : -1),
      registry(core::makeMap()),
      behaviors(std::make_shared<behavior::BehaviorManager>()),
      whenCreatedListeners(core::makeList()),
      whenDrawingListeners(core::makeList()),
      whenKilledListeners(core::makeList()),
      positionListeners(core::makeList()),
      collisionListeners(core::makeList()) {
  // The two lists every step of every actor reads, in one allocation: the step finds both on
  // one line of memory instead of two.
  const auto stepLists = std::make_shared<std::array<core::List, 2>>();
  // Each reference points at one list but shares ownership of the pair, so the array lives until
  // both are let go.
  whenUpdatedListeners = core::ListRef(stepLists, &(*stepLists)[0]);
  mouseOverListeners = core::ListRef(stepLists, &(*stepLists)[1]);
  setX(0);
  setY(0);
  setRotation(0);
  setName("Unknown");
  HITBOX = std::make_shared<collision::Mask>();
  setShape(HITBOX);
  if (const GameModel* model = GameModel::instance()) {
    // A group without an entry leaves groupsToCollideWith unset, and moves then pass null for it.
    if (const auto it = model->groupsCollidesWith.find(groupID); it != model->groupsCollidesWith.end()) {
      groupsToCollideWith = it->second;
    }
  }
  sprite = args.sprite;
  if (sprite) {
    for (const auto& [id, animation] : sprite->animations) {
      addAnim(animation.get());
      if (id == sprite->defaultAnimation) defaultAnim = animation->animName;
    }
  }
  addAnim(recycledAnimation());
  if (args.bodyDef != nullptr && physicsMode == kNormalPhysics) {
    bodyDef = args.bodyDef;
    buildTypeBody(*args.bodyDef, args.ignoreGravity);
  } else {
    if (args.bodyDef != nullptr) {
      // Without a body the definition is still kept, and its bullet flag decides
      // continuousCollision.
      bodyDef = args.bodyDef;
      continuousCollision = args.bodyDef->bullet;
    }
    if (physicsMode == kNormalPhysics) {
      // The box is made only when no shape was given. It is a local that `shape` may point into,
      // so it has to stay in scope until initBody returns.
      const std::optional<b2PolygonShape> box = args.shape ? std::nullopt : createBox(args.width, args.height);
      const b2Shape* shape = args.shape ? args.shape.get() : box ? &*box : nullptr;
      initBody(groupID, args.asSensor, args.asStatic, args.asKinematic, args.rotatable, shape, args.shapeList);
    }
  }
  if (args.maskShape) {
    setShape(args.maskShape);
    isTerrain = true;
  }
}

Actor::~Actor() {
  // Masks outlive their actor in records and lists: none keeps pointing at it.
  if (mask_) mask_->assignTo(nullptr);
  if (HITBOX) HITBOX->assignTo(nullptr);
  for (const auto& [name, list] : maskShapeMap) {
    if (list) list->assignTo(nullptr);
  }
  // No body record may point at an actor that is gone.
  if (body != nullptr) releaseBody();
}

// Chooses one way of placing: by sprite, by terrain mask (which takes only its size here), or by
// moving the body directly. It needs an actor already owned by a shared_ptr when a layer is given.
void Actor::placeAfterConstruction(const ActorArgs& args) {
  cacheAnchor = {0, 0};
  switchToDefaultAnimation();
  if (sprite) {
    setLocation(args.x, args.y);
  } else if (args.maskShape) {
    cacheWidth = args.width;
    cacheHeight = args.height;
  } else if (physicsMode == kNormalPhysics) {
    // Without a body the position waits in the actor's own fields.
    const double px = args.x / EngineState::physicsScale, py = args.y / EngineState::physicsScale;
    // Box2D works in scaled units, so 320 at a physicsScale of 10 becomes 32. Infinite, NaN or
    // huge results never reach the body, though resetReal below still gets the requested position.
    if (body != nullptr && std::isfinite(px) && std::isfinite(py) && std::fabs(px) < 1.0e7 && std::fabs(py) < 1.0e7) {
      body->SetTransform(b2Vec2(float(px), float(py)), body->GetAngle());
    }
    resetReal(args.x, args.y);
  }
  if (args.layerID != -1 && engine != nullptr) {
    // A layerID of -1 means no layer was asked for, and the actor is then left out of them.
    engine->moveActorToLayer(std::static_pointer_cast<Actor>(shared_from_this()), engine->getLayerById(args.layerID, true));
  }
}

std::string Actor::toString() const {
  // Reached only after a rename to empty text, as the constructor sets the name "Unknown".
  if (name().empty()) return "Unknown Actor " + core::formatInt(ID);
  return "[Actor " + core::formatInt(ID) + "," + name() + "]";
}

// The pointer's state over the actor, told to its mouse-over listeners each step: 1 entered,
// 2 over, 3 pressed, 4 held down, 5 released over it, -1 left, 0 away.
void Actor::stepMouseState() {
  const bool over = isMouseOver();
  int32_t s = mouseState;
  // Entering takes a step of its own: a pointer that arrives with the button held gives 1 first
  // and 4 on the next step.
  if (s <= 0 && over) {
    s = 1;
  } else if (s >= 1 && over) {
    s = 2;
    if (Input::mousePressed) {
      s = 3;
    } else if (Input::mouseDown) {
      s = 4;
    }
    // Tested last so that a release wins over a press or hold seen in the same step.
    if (Input::mouseReleased) s = 5;
  } else if (s >= 1 && !over) {
    // Lasts a single step: the next gives 0 if the pointer is still away, or 1 if it has come
    // back.
    s = -1;
  } else if (s == -1 && !over) {
    s = 0;
  }
  mouseState = s;
  core::invokeListeners(mouseOverListeners, s);
}

[[gnu::always_inline]] inline void Actor::stepMotion(double elapsed, bool animate) {
  if (paused) return;
  if (hasBody()) {
    // The physics world moves the body, so here its position and angle are only copied into the
    // actor's own fields.
    resetReal(bodyX(), bodyY());
    realAngle = double(body->GetAngle()) * utils::Utils::RAD_TO_DEG;
  } else {
    if (physicsMode == kSimplePhysics && !ignoreGravity && !isHUD && engine != nullptr) {
      // Gravity is per 1000 units of elapsed time: 50 over 10 elapsed adds 0.5 to the speed. Only
      // simple physics takes this path; minimal physics never falls.
      xSpeed += elapsed * engine->gravityX * 0.001;
      ySpeed += elapsed * engine->gravityY * 0.001;
    }
    if (physicsMode != kNormalPhysics && (xSpeed != 0 || ySpeed != 0)) {
      resetReal(realX, realY);
      // Scales the move to the step size: with a STEP_SIZE of 10, an elapsed time of 10 and an
      // xSpeed of 30, dx is 10 * 30 * 1 * 0.01 = 3.
      const double steps = 10.0 / EngineState::STEP_SIZE;
      const double dx = elapsed * xSpeed * steps * 0.01;
      const double dy = steps * (elapsed * ySpeed) * 0.01;
      moveActorBy(dx, dy, groupsToCollideWith ? &*groupsToCollideWith : nullptr);
    }
    if (physicsMode != kNormalPhysics && rSpeed != 0) realAngle += rSpeed * elapsed * 0.001;
    // Runs after the spin was added, so a fixed actor ends the step at angle 0 whatever rSpeed
    // was.
    if (physicsMode != kNormalPhysics && fixedRotation) {
      realAngle = 0;
      rSpeed = 0;
    }
  }
  // Compares with the previous step, so an actor at rest asks for no new matrix. The tweens run
  // further down, so a scale they write is noticed at the next step.
  if (realX != lastX || realY != lastY || realAngle != lastAngle || realScaleX != lastScale.x ||
      realScaleY != lastScale.y) {
    updateMatrix = true;
  }
  lastX = realX;
  lastY = realY;
  lastAngle = realAngle;
  lastScale = {realScaleX, realScaleY};
  if (animate && currAnimation && !animationStill) currAnimation->update(elapsed);
  updateTweenProperties();
}

void Actor::innerUpdate(double elapsed, bool flag) {
  if (paused || isCamera || dying || dead || destroyed) return;
  // Actors on the HUD and those simulated everywhere are passed over when the flag is set; they
  // advance only on calls without it.
  if (flag && (isHUD || alwaysSimulate)) return;
  updateMouseState();
  // Normal physics reports collisions before the motion is read back, simple physics after the
  // actor has moved itself. Both are skipped when neither the actor nor the engine has a listener,
  // which saves the work in most steps.
  if (physicsMode == kNormalPhysics &&
      (collisionListenerCount > 0 || (engine != nullptr && engineListens(engine->collisionListeners)))) {
    handleCollisions();
  }
  stepMotion(elapsed, true);
  if (physicsMode == kSimplePhysics &&
      (collisionListenerCount > 0 || (engine != nullptr && engineListens(engine->collisionListeners)))) {
    handleCollisionsSimple();
  }
  // Actors with minimal physics get no update event.
  if (physicsMode != kMinimalPhysics) core::invokeListeners(whenUpdatedListeners, elapsed);
  if (positionListenerCount > 0 || (engine != nullptr && engineListens(engine->typeGroupPositionListeners))) {
    checkScreenState();
  }
  // Done at the end because a tween inside stepMotion may have changed the alpha in this step.
  if (label) label->setAlpha(alpha());
}

// Motion, animation and tweens alone: no mouse state, no collisions and no listeners.
void Actor::internalUpdate(double elapsed, bool animate) { stepMotion(elapsed, animate); }

void Actor::updateTweenProperties() {
  if (!tweensStarted) return;  // no tween of this actor ever ran: none is updated
  const ActorTweenProperties& t = tweenProps;
  if (t.alpha().updated) setAlpha(t.alpha().value);
  if (t.realScaleXY().updated) {
    realScaleX = t.realScaleXY().value1;
    realScaleY = t.realScaleXY().value2;
    // A zero scale would collapse the body's shapes, so it changes only the drawn size. Static
    // bodies keep their shape too.
    if (autoScale && hasBody() && body->GetType() != b2_staticBody && realScaleX != 0 && realScaleY != 0) {
      scaleBody(realScaleX, realScaleY);
    }
  }
  const bool moved = t.xy().updated, turned = t.angle().updated;
  // With a body the tweened values are set on the actor outright. Without one, a position becomes
  // a move by the difference, so a target of 120 from 100 moves 20 and takes the collision groups
  // into account.
  if (hasBody()) {
    if (moved) setXY(t.xy().value1, t.xy().value2);
    if (turned) setAngle(t.angle().value, false);
    return;
  }
  if (moved && turned) {
    moveActorBy(t.xy().value1 - getX(), t.xy().value2 - getY(), groupsToCollideWith ? &*groupsToCollideWith : nullptr);
    setAngle(t.angle().value, false);
    updateMatrix = true;
  } else {
    if (moved) {
      moveActorBy(t.xy().value1 - getX(), t.xy().value2 - getY(), groupsToCollideWith ? &*groupsToCollideWith : nullptr);
      updateMatrix = true;
    }
    if (turned) setAngle(t.angle().value, false);
  }
  // Passes the final position through resetReal once the tween has ended.
  if (moved && t.xy().finished) resetReal(realX, realY);
}

bool Actor::isOnScreen() const {
  if (physicsMode == kNormalPhysics && (body == nullptr || !body->IsEnabled())) return false;
  const double x = getX(), y = getY();
  // The camera is held in scaled pixels and actors in unscaled ones: at a SCALE of 2, a cameraX of
  // 200 is 100 here.
  const double cx = EngineState::cameraX / EngineState::SCALE, cy = EngineState::cameraY / EngineState::SCALE;
  // Touching the left or top edge counts, touching the right or bottom does not: without padding
  // and with the camera at 0, a 32 wide actor is on screen at x = -32 but not at x = screenWidth.
  return x + cacheWidth >= cx - EngineState::paddingLeft && y + cacheHeight >= cy - EngineState::paddingTop &&
         x < EngineState::screenWidth + cx + EngineState::paddingRight && y < EngineState::screenHeight + cy + EngineState::paddingBottom;
}

// The same test against the whole scene, without camera or padding. A missing or disabled body
// counts as outside under normal physics.
bool Actor::isInScene() const {
  if (physicsMode == kNormalPhysics && (body == nullptr || !body->IsEnabled())) return false;
  const double x = getX(), y = getY();
  return x + cacheWidth >= 0 && y + cacheHeight >= 0 && x < EngineState::sceneWidth && y < EngineState::sceneHeight;
}

void Actor::checkScreenState() {
  const bool onScreen = isOnScreen();
  // On screen implies in scene, even where the padded screen reaches past the scene's edge.
  const bool inScene = onScreen || isInScene();
  const bool enteredScreen = onScreen && !lastScreenState, leftScreen = lastScreenState && !onScreen;
  const bool enteredScene = inScene && !lastSceneState, leftScene = lastSceneState && !inScene;
  // This reference also keeps the actor alive while the listeners run.
  const ActorPtr self = std::static_pointer_cast<Actor>(shared_from_this());
  core::invokeListeners(positionListeners, enteredScreen, leftScreen, enteredScene, leftScene);
  if (engine != nullptr) {
    // The offset keeps group ids apart from type ids in the one map. Group listeners are told
    // before type listeners.
    for (const int32_t key : {groupID + GROUP_OFFSET, typeID}) {
      const auto it = engine->typeGroupPositionListeners.find(key);
      if (it == engine->typeGroupPositionListeners.end()) continue;
      const core::ListRef list = it->second;  // held: a listener may change the map
      core::invokeListeners(list, core::Value(self), enteredScreen, leftScreen, enteredScene, leftScene);
    }
  }
  // Stored only after the calls, so each change of state is reported once.
  lastScreenState = onScreen;
  lastSceneState = inScene;
}

bool Actor::isMouseOver() {
  double mx, my;
  if (isHUD) {
    const double hx = engine && engine->hudLayer ? engine->hudLayer->x() : 0;
    const double hy = engine && engine->hudLayer ? engine->hudLayer->y() : 0;
    mx = (Input::mouseX - hx) / EngineState::SCALE;
    my = (Input::mouseY - hy) / EngineState::SCALE;
  } else {
    const double fx = layer ? layer->scrollFactorX : 1, fy = layer ? layer->scrollFactorY : 1;
    // A layer's scroll factor sets how far it follows the camera: factor 0.5, cameraX 200 and
    // mouseX 50 give 150 at a SCALE of 1.
    mx = (EngineState::cameraX * fx + Input::mouseX) / EngineState::SCALE;
    my = (EngineState::cameraY * fy + Input::mouseY) / EngineState::SCALE;
  }
  const double sx = std::abs(scaleX()), sy = std::abs(scaleY());
  const double ox = currOrigin.x, oy = currOrigin.y, w = cacheWidth, h = cacheHeight;
  // How far scaling pushes each edge out from the origin: width 100, origin 50 and scale 2 give 50
  // on both sides, a box 200 wide. A scale below 1 gives negative values and draws the edges in.
  const double l = ox * (sx - 1), r = (w - ox) * (sx - 1), t = oy * (sy - 1), b = (h - oy) * (sy - 1);
  if (physicsMode != kNormalPhysics && (ox != w / 2 || oy != h / 2)) resetReal(realX, realY);
  const double left = colX - l, top = colY - t;
  if (const double rho = rotation(); rho != 0) {
    const double px = sx * ox + left, py = sy * oy + top;
    const double dx = mx - px, dy = my - py, a = rho * utils::Utils::DEG_TO_RAD;
    // Turns the pointer back around the scaled origin rather than turning the box, so the edge
    // tests below can stay axis-aligned.
    mx = std::cos(a) * dx + std::sin(a) * dy + px;
    my = -std::sin(a) * dx + std::cos(a) * dy + py;
  }
  if (isHUD && engine != nullptr && !engine->isHUDZoomable) {
    // An unzoomed HUD is tested with its box divided by the zoom: at zoom 2, a left edge of 100 is
    // compared as 50.
    const double z = engine->zoomMultiplier;
    return mx >= left / z && my >= top / z && mx < (left + w + l + r) / z && my < (top + h + t + b) / z;
  }
  return left <= mx && mx < left + w + l + r && top <= my && my < top + h + t + b;
}

void Actor::updateDrawingMatrix(bool force) {
  if (paused && !force) return;
  if (smoothMove) {
    // The first call puts the drawn position on the real one; otherwise the actor would glide in
    // from wherever drawX and drawY stood.
    if (!firstMove) {
      drawX = realX;
      drawY = realY;
      firstMove = true;
    }
    moveXDistance = realX - drawX;
    moveYDistance = realY - drawY;
    // Closes part of the gap, but never by less than minMove while the gap exceeds it. With a
    // multiplier of 0.5, minMove 1 and maxMove 100, a gap of 10 moves 5, 1.5 moves 1, and both 0.5
    // and 200 jump straight to the real position. Negative gaps mirror this.
    auto ease = [this](double& drawn, double real, double d) {
      const double m = moveMultiplier, n = minMove;
      if (d > n) {
        if (d * m > n) {
          drawn = d <= maxMove ? drawn + d * m : real;
        } else {
          drawn += n;
        }
      } else if (d < -n) {
        if (d * m < -n) {
          drawn = d >= -maxMove ? drawn + d * m : real;
        } else {
          drawn -= n;
        }
      } else {
        drawn = real;
      }
    };
    ease(drawX, realX, moveXDistance);
    ease(drawY, realY, moveYDistance);
  } else {
    // Normal physics draws at the body's position (realX, realY without a body).
    drawX = bodyX();
    drawY = bodyY();
  }
  // The origin's offset from the actor's centre: width 32 and origin 0 give -16 at a SCALE of 1, a
  // centred origin gives 0.
  transformPoint = {(currOrigin.x - cacheWidth * 0.5) * EngineState::SCALE, (currOrigin.y - cacheHeight * 0.5) * EngineState::SCALE};
  transformMatrix.identity();
  // The order matters: the origin goes to zero first, then scale and rotation act around it, and
  // the move into place comes last.
  transformMatrix.translate(-transformPoint.x, -transformPoint.y);
  transformMatrix.scale(realScaleX, realScaleY);
  if (realAngle != 0) transformMatrix.rotate(realAngle * utils::Utils::DEG_TO_RAD);
  double dx = drawX, dy = drawY;
  if (Config::pixelsnap) {
    // Halves go up on both sides of zero (2.5 to 3, -2.5 to -2), so the rounding does not change
    // direction at the scene's edge. It happens before SCALE, which snaps to whole unscaled
    // pixels.
    dx = std::floor(dx + 0.5);
    dy = std::floor(dy + 0.5);
  }
  transformMatrix.translate(dx * EngineState::SCALE, dy * EngineState::SCALE);
  setMatrix(transformMatrix);
}

void Actor::updateChildrenPositions() {
  if (!currAnimation) return;
  const platform::Point anchor{-currAnimation->x(), -currAnimation->y()};
  // Attached images and the label depend on the anchor only, so nothing is repositioned until an
  // animation brings a different one.
  if (anchor.x == cacheAnchor.x && anchor.y == cacheAnchor.y) return;
  cacheAnchor = anchor;
  for (const auto& image : attachedImages) {
    if (auto* wrapper = dynamic_cast<graphics::BitmapWrapper*>(image.get())) wrapper->updatePosition();
  }
  if (label) {
    // The label has its own copy of the anchor, which must be current before its position is
    // worked out.
    label->cacheParentAnchor = cacheAnchor;
    label->updatePosition();
  }
}

// These four test the pointer afresh instead of reading mouseState, so a press in the very step
// the pointer arrives is seen here, while the listeners are told 1.
bool Actor::isMouseDown() { return isMouseOver() && Input::mouseDown; }
bool Actor::isMouseHover() { return isMouseOver() && Input::mouseUp; }
bool Actor::isMousePressed() { return isMouseOver() && Input::mousePressed; }
bool Actor::isMouseReleased() { return isMouseOver() && Input::mouseReleased; }

}  // namespace virelon::models
