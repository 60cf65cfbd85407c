#pragma once
// What every game script class starts from: the script frame and the scripting interface
// (Script and its two bases, the actor, the engine's statics, easing curves), under short names.
#include "core/Value.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/ScriptClass.h"
#include "virelon/behavior/TimedTask.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/utils/motion/Easing.h"

namespace scripts {

using core::ListRef;
using core::Value;
using virelon::Engine;
using virelon::behavior::ActorBehavior;
using virelon::behavior::SceneBehavior;
using virelon::behavior::TimedTaskPtr;
using virelon::models::ActorPtr;
using virelon::utils::motion::Easing;

}  // namespace scripts
