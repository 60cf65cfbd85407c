#pragma once
// What the platformer movement behaviours (walking, jumping, falling, wall sliding and the rest)
// share: the names of the values they publish on their actor, their requests to the animation
// arbiter, and the blocks they send each other by behaviour name. They never call one another
// directly: everything goes through `Actor.say`, so a behaviour that is missing or switched off
// simply does not answer.
#include <string>

#include "scripts/shared/ActorValues.h"

namespace scripts::kit {

// Values on the character, each written by exactly one behaviour (wall jumping also turns him).
inline const std::string kOnGround = "On Ground?";
inline const std::string kFacingRight = "Facing Right?";
inline const std::string kIsJumping = "Is Jumping?";
inline const std::string kIsAirJumping = "Is Air Jumping?";
inline const std::string kIsFalling = "Is Falling?";
inline const std::string kIsRunning = "Is Running?";
inline const std::string kIsWallSliding = "Is Wall Sliding?";
inline const std::string kIsWallJumping = "Is Wall Jumping?";
inline const std::string kIsDucking = "Is Ducking?";
inline const std::string kIsGroundPounding = "Is Ground Pounding?";
// Read by wall sliding and slowdown; nothing in the game writes them.
inline const std::string kIsClimbing = "Is Climbing?";
inline const std::string kIsSlopeSliding = "Is Slope Sliding?";

// The names the behaviours are attached under.
inline const std::string kAnimationManager = "Animation Manager";
inline const std::string kWalking = "Walking";
inline const std::string kAirJumping = "Air Jumping";
inline const std::string kWallSliding = "Wall Sliding";

// A block of the named behaviour with one argument; its answer (null when nobody answered).
inline Value tell(const ActorPtr& actor, const std::string& behavior, const std::string& block, const Value& arg) {
  return actor->say(behavior, block, Value::list({arg}));
}
inline Value ask(const ActorPtr& actor, const std::string& behavior, const std::string& block) {
  return actor->say(behavior, block, Value::list());
}

// Asks the arbiter to loop `animation` under `category` (it decides by the category's priority).
inline void loopAnim(const ActorPtr& actor, const std::string& animation, const std::string& category) {
  actor->say(kAnimationManager, "_customBlock_LoopAnim", Value::list({Value(animation), Value(category)}));
}
// Gives the category up, when it is the one the arbiter shows.
inline void clearAnimCat(const ActorPtr& actor, const std::string& category) {
  tell(actor, kAnimationManager, "_customBlock_ClearAnimCat", Value(category));
}

// The right-hand or left-hand name by the way the character faces.
inline const std::string& byFacing(const ActorPtr& actor, const std::string& right, const std::string& left) {
  return flagOf(actor, kFacingRight) ? right : left;
}

// A time in seconds as a count of fixed steps at the engine's step length now.
inline double stepsFor(double seconds) { return seconds * 1000 / virelon::behavior::Script::getStepSize(); }

}  // namespace scripts::kit
