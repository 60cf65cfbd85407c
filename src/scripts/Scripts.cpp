/*
 * Expands the list in ScriptList.inc twice: first to declare each registration function, then
 * inside registerAll to call them in list order, once the engine's script bases have been
 * registered.
 */
#include "scripts/Scripts.h"

#include "core/ClassInfo.h"
#include "virelon/behavior/Script.h"

namespace scripts {

#define VIRELON_SCRIPT_CLASS(Name) const ::core::ClassInfo& registerClass_##Name();
#define VIRELON_SCRIPT_TABLE(function) void function();
#include "scripts/ScriptList.inc"
#undef VIRELON_SCRIPT_CLASS
#undef VIRELON_SCRIPT_TABLE

void registerAll() {
  virelon::behavior::Script::registerClasses();
#define VIRELON_SCRIPT_CLASS(Name) core::registry().add(registerClass_##Name());
#define VIRELON_SCRIPT_TABLE(function) function();
#include "scripts/ScriptList.inc"
#undef VIRELON_SCRIPT_CLASS
#undef VIRELON_SCRIPT_TABLE
}

}  // namespace scripts
