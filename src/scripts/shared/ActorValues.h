#pragma once
// The values the behaviours of one actor share (`Actor.setActorValue`), and the answers of
// other behaviours' blocks, read the way every game script reads them.
#include <string>

#include "scripts/shared/ScriptBase.h"

namespace scripts {

// The truth test of a flag: the boolean true, or a value whose text form is "true". A missing
// value, false and anything else are not set.
inline bool isTrue(const Value& value) { return virelon::behavior::Script::asBoolean(value); }

// Whether the actor's value of that name is set by the truth test (no actor: not set).
inline bool flagOf(const ActorPtr& actor, const std::string& name) {
  return actor != nullptr && isTrue(actor->getActorValue(name));
}

inline void setFlag(const ActorPtr& actor, const std::string& name, bool on) {
  if (actor != nullptr) actor->setActorValue(name, Value(on));
}

// A dynamic value as a number: null 0, a number itself, a boolean 1 or 0, anything else its text
// read as a decimal number. A block of a missing or disabled behaviour answers null, so 0.
inline double numberOf(const Value& value) { return virelon::behavior::Script::asNumber(value); }

}  // namespace scripts
