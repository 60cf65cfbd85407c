/*
 * Copies body settings between Box2D's definition and the smaller shared one, and passes an actor
 * type's image loading on to its sprite. A field must be copied in both directions, or it falls
 * back to its default on the way.
 */
#include "virelon/models/actor/ActorType.h"

#include "virelon/Data.h"

namespace virelon::models {

BodyDefinition BodyDefinition::of(const b2BodyDef& def) {
  // Friction, bounciness, both masses and ignoreGravity are not read from def and keep their
  // defaults.
  BodyDefinition settings;
  settings.linearDamping = def.linearDamping;
  settings.angularDamping = def.angularDamping;
  settings.type = def.type;
  settings.fixedRotation = def.fixedRotation;
  settings.bullet = def.bullet;
  settings.enabled = def.enabled;
  settings.allowSleep = def.allowSleep;
  settings.awake = def.awake;
  return settings;
}

b2BodyDef BodyDefinition::boxDef() const {
  b2BodyDef def;
  def.linearDamping = linearDamping;
  def.angularDamping = angularDamping;
  def.type = type;
  def.fixedRotation = fixedRotation;
  def.bullet = bullet;
  def.enabled = enabled;
  def.allowSleep = allowSleep;
  def.awake = awake;
  return def;
}

void ActorType::loadGraphics() {
  // An ID that yields no resource is passed over silently.
  if (ResourcePtr sprite = Data::get().resources.get(spriteID)) sprite->loadGraphics();
}

void ActorType::unloadGraphics() {
  if (ResourcePtr sprite = Data::get().resources.get(spriteID)) sprite->unloadGraphics();
}

}  // namespace virelon::models
