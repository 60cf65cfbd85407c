// Actor: the animations of its sprite, switching between them and taking reloaded images.
#include "core/Numbers.h"
#include "core/Pool.h"
#include "virelon/Config.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/G.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/collision/Masklist.h"
#include "virelon/physics/PhysicsRecords.h"
#include "virelon/utils/Utils.h"

namespace virelon::models {

void Actor::addAnim(Animation* animation) {
  if (animation == nullptr) return;
  const std::string& name = animation->animName;
  if (physicsMode == kNormalPhysics) {
    std::vector<std::shared_ptr<FixtureDef>> shapes;
    for (const auto& [id, def] : animation->physicsShapes) shapes.push_back(def);
    physicsShapeMap[name] = std::move(shapes);
  } else {
    std::vector<HitboxDef> boxes;
    if (physicsMode == kSimplePhysics) {
      for (const auto& [id, box] : animation->simpleShapes) boxes.push_back(box);
    }
    // The shared placeholder has no shapes at all (not an empty set of them): switching to it
    // keeps the mask the actor has.
    if (physicsMode == kSimplePhysics && animation != recycledAnimation()) {
      // The actor's own copies of the animation's boxes, as one mask list. (Each block starts a
      // line of memory: every move reads the list and its boxes, each on as few lines as it can.)
      std::vector<collision::MaskPtr> masks;
      masks.reserve(boxes.size());
      for (const HitboxDef& b : boxes) {
        auto box = core::makeLineAligned<collision::Hitbox>(b.width, b.height, b.x, b.y, b.solid, b.groupID);
        box->assignTo(this);
        masks.push_back(std::move(box));
      }
      maskShapeMap[name] = core::makeLineAligned<collision::Masklist>(masks, this);
    }
    simpleShapeMap[name] = std::move(boxes);
  }
  animationMap[name] = std::make_shared<graphics::BitmapAnimation>(animation);
  originMap[name] = {animation->originX, animation->originY};
}

const std::vector<HitboxDef>* Actor::simpleShapesOf(const std::string& animationName) const {
  const auto it = simpleShapeMap.find(animationName);
  return it != simpleShapeMap.end() ? &it->second : nullptr;
}

void Actor::switchAnimation(const std::string& animationName, bool shapesChanged) {
  if (animationName == currAnimationName && !shapesChanged) return;
  const auto it = animationMap.find(animationName);
  if (it == animationMap.end()) return;
  if (currAnimation) removeChild(currAnimation.get());
  if (hasBody() && !shapesChanged) shapesChanged = shapesDiffer(currAnimationName, animationName);
  currAnimationName = animationName;
  currAnimation = it->second;
  animationStill = currAnimation->still();
  currAnimation->setFilter(bitmapFilters);
  addChild(currAnimation);
  const platform::Point origin = originMap[animationName];
  if (physicsMode == kNormalPhysics) updateTweenProperties();
  // In simple physics the animation's mask list becomes the shape; a body gets new fixtures
  // here when they changed.
  if (physicsMode == kSimplePhysics && !isTerrain) {
    if (const auto list = maskShapeMap.find(animationName); list != maskShapeMap.end()) {
      setShape(list->second);
      HITBOX = list->second;
    }
  }
  const double scale = EngineState::SCALE != 0 ? EngineState::SCALE : 1;
  const auto& image = currAnimation->bitmapData();
  const double w = image ? image->width() / scale : 0, h = image ? image->height() / scale : 0;
  if (hasBody() && shapesChanged) replaceFixtures(animationName, w, h, origin.x, origin.y);
  cacheWidth = w;
  cacheHeight = h;
  if (physics::BodyRecord* record = bodyRecord()) {
    record->size.Set(float(cacheWidth / EngineState::physicsScale), float(cacheHeight / EngineState::physicsScale));
  }
  // In normal physics the switch leaves the frame's left and top edge (for the new size) in
  // realX, realY until the next step copies the body's position again; drawing reads the body.
  if (physicsMode == kNormalPhysics) {
    realX = getX(false);
    realY = getY(false);
  }
  setOriginPoint(core::toInt32(origin.x), core::toInt32(origin.y));
  updateChildrenPositions();
  updateMatrix = true;
  currAnimation->reset();
}

void Actor::switchToDefaultAnimation() {
  if (!defaultAnim) return;
  // Outside normal physics the shapes always count as changed.
  switchAnimation(*defaultAnim, defaultShapeChanged());
  if (currAnimation) currAnimation->setFrame(0);
}

void Actor::reloadAnimationGraphics(int32_t animID) {
  if (!sprite) return;
  if (animID == -1) {
    for (const auto& [id, animation] : sprite->animations) {
      if (const auto it = animationMap.find(animation->animName); it != animationMap.end()) it->second->framesUpdated();
    }
    updateChildrenPositions();
    return;
  }
  const AnimationPtr* found = sprite->animations.find(animID);
  if (found == nullptr) return;
  const auto it = animationMap.find((*found)->animName);
  if (it == animationMap.end()) return;
  it->second->framesUpdated();
  if (it->second == currAnimation) updateChildrenPositions();
}

void Actor::setCurrentFrame(int32_t frame) {
  if (currAnimation) currAnimation->setFrame(frame);
}

std::shared_ptr<platform::BitmapData> Actor::getCurrentImage() const {
  return currAnimation ? currAnimation->getCurrentImage() : nullptr;
}

void Actor::addAnimation(const std::string& name, const graphics::BitmapAnimationPtr& animation) {
  animationMap[name] = animation;
}

void Actor::drawImage(graphics::G& g) {
  if (!currAnimation) return;
  // A turned actor is drawn from where its turned frame's corner lies: the difference between
  // the display transform and the turn about the frame centre. A negative angle gets none.
  double ex = 0, ey = 0;
  if (realAngle > 0) {
    drawMatrix.identity();
    transformPoint = {-cacheWidth * 0.5 * EngineState::SCALE, -cacheHeight * 0.5 * EngineState::SCALE};
    drawMatrix.translate(-transformPoint.x, -transformPoint.y);
    drawMatrix.scale(realScaleX, realScaleY);
    drawMatrix.rotate(realAngle * utils::Utils::DEG_TO_RAD);
    drawMatrix.translate(EngineState::SCALE * colX, EngineState::SCALE * colY);
    ex = transformMatrix.tx - drawMatrix.tx;
    ey = transformMatrix.ty - drawMatrix.ty;
  }
  const bool wasVisible = currAnimation->visible();
  currAnimation->setVisible(true);
  currAnimation->draw(g, ex, ey, realAngle * utils::Utils::DEG_TO_RAD, g.alpha);
  currAnimation->setVisible(wasVisible);
}

}  // namespace virelon::models
