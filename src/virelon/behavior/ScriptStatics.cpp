// The scripting interface by name: every static function of Script reads as a function value
// that converts its arguments as the script frame does (missing ones read as null, extra ones are
// dropped), and the static state reads and writes as values. Results are values scripts can hold
// (actors, transitions, tiles, ...); one of a kind no value carries reads as null.
#include <concepts>
#include <type_traits>
#include <unordered_map>

#include <box2d/box2d.h>

#include "core/ScriptError.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/behavior/ScriptClass.h"
#include "virelon/behavior/TimedTask.h"
#include "virelon/graphics/transitions/Transition.h"
#include "virelon/models/Font.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/actor/Region.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/TileLayer.h"
#include "virelon/models/scene/Tileset.h"

namespace virelon::behavior {

using core::Value;

namespace {

// Describes how one parameter of a bound function is made from a script value: Held is the type
// stored for the length of the call, and from() does the conversion. The general case defers to
// ScriptValue; the specialisations below cover types that need other handling. T arrives here
// without const or reference, because functionOf strips both.
template <class T>
struct Arg {
  using Held = T;
  static Held from(const Value& v) { return ScriptValue<T>::fromValue(v); }
};
template <class T>
struct Arg<std::shared_ptr<T>> {
  using Held = std::shared_ptr<T>;
  static Held from(const Value& v) {
    // The test runs at compile time so that ScriptValue is not instantiated for pointer types it
    // cannot convert. The b2Shape parameter of createDynamicTile takes the other branch, so a call
    // by name passes it a null shape whatever the script supplies.
    if constexpr (std::derived_from<std::remove_const_t<T>, core::Object> || std::is_same_v<T, core::List> ||
                  std::is_same_v<T, core::Map> || std::is_same_v<T, const core::Function>) {
      return ScriptValue<std::shared_ptr<T>>::fromValue(v);
    } else {
      return nullptr;  // not a kind of object a Value holds
    }
  }
};
template <>
struct Arg<Value> {
  using Held = Value;
  static Held from(const Value& v) { return v; }
};
// A string_view owns no text, so the converted std::string is what gets stored. The view passed to
// the function points into that string and stays valid until the call returns; a function must not
// keep the view beyond that.
template <>
struct Arg<std::string_view> {
  using Held = std::string;
  static Held from(const Value& v) { return convert::toText(v); }
};
// The conversion goes through a signed integer and then wraps modulo 2^32, so -1 becomes
// 4294967295, which is 0xFFFFFFFF.
template <>
struct Arg<uint32_t> {
  using Held = uint32_t;
  static Held from(const Value& v) { return uint32_t(convert::toInt(v)); }
};
template <>
struct Arg<platform::BlendMode> {
  using Held = platform::BlendMode;
  static Held from(const Value& v) {
    // A string is looked up as a blend mode name and anything else as a number. When the lookup
    // finds nothing, the result falls back to Normal and no error is raised.
    std::optional<platform::BlendMode> m =
        v.isString() ? platform::blendModeFromName(v.asString()) : platform::blendModeFromNumber(convert::toInt(v));
    return m.value_or(platform::BlendMode::Normal);
  }
};
// Null becomes an empty optional before the inner conversion can turn it into an ordinary value.
// Since functionOf supplies null for missing arguments, createBlindsIn(0.5) passes no second
// argument, while createBlindsIn(0.5, 0) passes an optional that holds 0.
template <class T>
struct Arg<std::optional<T>> {
  using Held = std::optional<T>;
  static Held from(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return Held(Arg<T>::from(v));
  }
};

// Wraps a C++ result as a script value, choosing the branch by type at compile time. A type that
// matches no branch, such as float or int64_t, yields null; the function has still run, and only
// its result is dropped. A new result type that scripts should see needs a case here.
template <class R>
Value resultValue(R&& r) {
  using T = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<T, Value> || std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
                std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, core::ListRef> ||
                std::is_same_v<T, core::MapRef>) {
    return Value(std::forward<R>(r));
  } else if constexpr (std::is_pointer_v<T>) {
    // An object handed out by address (a tile of its tileset): the value shares it.
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::derived_from<Pointee, core::Object>) {
      // The object already has a shared owner, so the value must join that ownership; building a
      // new shared_ptr from the raw address would lead to a second deletion. If no shared_ptr owns
      // the object, lock() yields a null pointer. The const cast is needed because the value takes
      // a pointer to a non-const Object.
      if (r == nullptr) return Value();
      return Value(std::const_pointer_cast<core::Object>(r->weak_from_this().lock()));
    } else {
      return Value();
    }
  } else if constexpr (requires { typename T::element_type; }) {
    // Having an element_type marks a smart pointer. Only those that point to a core::Object can be
    // carried, and lists and maps were already taken by the first branch.
    if constexpr (std::derived_from<typename T::element_type, core::Object>) {
      return Value(std::forward<R>(r));
    } else {
      return Value();
    }
  } else {
    return Value();
  }
}

// Turns a plain function pointer into a script function value. The result and parameter types are
// deduced from the pointer, so the conversions follow the C++ signature, and changing that
// signature also changes what scripts may pass. Only the pointer is captured, so the value can be
// copied and kept freely.
template <class R, class... A>
Value functionOf(R (*fn)(A...)) {
  return Value::function([fn](std::span<const Value> args) -> Value {
    // The index sequence pairs each parameter with its position in args. For two parameters and a
    // single argument 5, index 0 converts 5 and index 1 lies past the end, so it converts a null
    // value. A third argument would not be read, because the indices stop at the parameter count.
    // The braces of the tuple make the conversions run from left to right.
    return [&]<size_t... I>(std::index_sequence<I...>) -> Value {
      // The converted arguments live until the call has returned.
      std::tuple<typename Arg<std::remove_cvref_t<A>>::Held...> held{
          Arg<std::remove_cvref_t<A>>::from(I < args.size() ? args[I] : Value())...};
      // A void call cannot be passed to resultValue as an argument, so it needs its own branch,
      // which gives the script null.
      if constexpr (std::is_void_v<R>) {
        fn(std::get<I>(held)...);
        return Value();
      } else {
        return resultValue(fn(std::get<I>(held)...));
      }
    }(std::index_sequence_for<A...>{});
  });
}

// One name in the table. get runs on each read, so state is seen as it is at that moment, and an
// empty set marks the name as read-only; setStatic relies on that.
struct StaticEntry {
  std::function<Value()> get;
  std::function<void(const Value&)> set;  // empty for the functions
};

using StaticTable = std::unordered_map<std::string, StaticEntry, core::detail::StringHash, std::equal_to<>>;

// Both closures hold a reference to the slot, and the table lives until the program ends, so the
// slot must be a static and not a local variable. Reading copies the slot, and writing converts by
// the same rules as a function argument of that type.
template <class T>
StaticEntry state(T& slot) {
  return {[&slot] { return resultValue(slot); }, [&slot](const Value& v) { slot = Arg<T>::from(v); }};
}

// Reading hands out the shared object itself, not a copy, so a script that changes its fields
// changes what the C++ code sees.
template <class T>
StaticEntry scratchStatic(const std::shared_ptr<T>& slot) {
  return {[&slot] { return Value(std::static_pointer_cast<core::Object>(slot)); },
          [&slot](const Value& v) {
            // The assignment is to the object and not to the pointer, so everyone already holding
            // the scratch object sees the new contents. Comparing the pointers first skips copying
            // the object onto itself.
            if (const auto other = v.objectAs<T>(); other && other != slot) *slot = *other;
          }};
}

// The table is built on the first call, and the language guarantees that this happens once even
// with several threads. Afterwards the table itself is constant; setters change the Script statics
// through their captured references, not the entries.
const StaticTable& statics() {
  static const StaticTable table = [] {
    StaticTable t;
    // Registers a function under a name with an empty setter, so scripts can read it but not
    // replace it. Registering a name again overwrites the earlier entry.
    const auto fn = [&t](const char* name, Value f) { t[name] = {[f] { return f; }, {}}; };
// The member's own name becomes the script name, so renaming a Script function also renames it for
// scripts. A new static function has to be added to the list below, otherwise its name reads as
// null.
#define VIRELON_STATIC(name) fn(#name, functionOf(&Script::name));
// For overloaded functions: the address of an overloaded name is ambiguous, and the cast to an
// exact signature selects the version scripts get.
#define VIRELON_STATIC_AS(name, type) fn(#name, functionOf(static_cast<type>(&Script::name)));
    // scene behaviours, timed tasks, game attributes
    VIRELON_STATIC(shoutToScene) VIRELON_STATIC(sayToScene) VIRELON_STATIC(getValueForScene)
    VIRELON_STATIC(setValueForScene) VIRELON_STATIC(sceneHasBehavior) VIRELON_STATIC(enableBehaviorForScene)
    VIRELON_STATIC(disableBehaviorForScene) VIRELON_STATIC(isBehaviorEnabledForScene) VIRELON_STATIC(runLater)
    VIRELON_STATIC(runPeriodically) VIRELON_STATIC(getGameAttribute) VIRELON_STATIC(setGameAttribute)
    // input and pointer
    VIRELON_STATIC(isKeyDown) VIRELON_STATIC(isKeyPressed) VIRELON_STATIC(isKeyReleased) VIRELON_STATIC(isShiftDown)
    VIRELON_STATIC(isCtrlDown) VIRELON_STATIC(simulateKeyPress) VIRELON_STATIC(simulateKeyRelease)
    VIRELON_STATIC(isMouseDown) VIRELON_STATIC(isMousePressed) VIRELON_STATIC(isMouseReleased)
    VIRELON_STATIC(getMouseX) VIRELON_STATIC(getMouseY) VIRELON_STATIC(getMouseWorldX) VIRELON_STATIC(getMouseWorldY)
    VIRELON_STATIC(getMousePressedX) VIRELON_STATIC(getMousePressedY) VIRELON_STATIC(getMouseReleasedX)
    VIRELON_STATIC(getMouseReleasedY) VIRELON_STATIC(showCursor) VIRELON_STATIC(hideCursor)
    // actors, regions and physics
    VIRELON_STATIC(createActor) VIRELON_STATIC(createRecycledActor) VIRELON_STATIC(createRecycledActorOnLayer)
    VIRELON_STATIC(createActorInNextScene) VIRELON_STATIC(recycleActor) VIRELON_STATIC(getActor)
    VIRELON_STATIC(getActorType) VIRELON_STATIC(getActorTypeByName) VIRELON_STATIC(getAllActorTypes)
    VIRELON_STATIC(getActorsOfType) VIRELON_STATIC(getActorGroup) VIRELON_STATIC(getGroupByName)
    VIRELON_STATIC(getLastCreatedActor) VIRELON_STATIC(getLastCreatedRegion) VIRELON_STATIC(createBoxRegion)
    VIRELON_STATIC(createCircularRegion) VIRELON_STATIC(getRegion) VIRELON_STATIC(getAllRegions)
    VIRELON_STATIC(removeRegion) VIRELON_STATIC(isInRegion) VIRELON_STATIC(getActorsInRegion)
    VIRELON_STATIC(makeActorNotPassThroughTerrain) VIRELON_STATIC(makeActorPassThroughTerrain)
    VIRELON_STATIC(enableContinuousCollisions)
    VIRELON_STATIC_AS(createDynamicTile,
                      void (*)(const std::shared_ptr<const b2Shape>&, double, double, int32_t, double, double))
    VIRELON_STATIC(getGravity) VIRELON_STATIC(setGravity) VIRELON_STATIC(toPhysicalUnits)
    VIRELON_STATIC(toPixelUnits) VIRELON_STATIC(enableDebugDrawing) VIRELON_STATIC(disableDebugDrawing)
    VIRELON_STATIC(setOffscreenTolerance)
    // values, text
    VIRELON_STATIC(asBoolean) VIRELON_STATIC(asNumber) VIRELON_STATIC(isPrimitive) VIRELON_STATIC(hasValue)
    VIRELON_STATIC(getDefaultValue) VIRELON_STATIC(sameAs) VIRELON_STATIC(sameAsAny) VIRELON_STATIC(randomFloat)
    VIRELON_STATIC(randomFloatBetween) VIRELON_STATIC(randomInt) VIRELON_STATIC(strCompareBefore)
    VIRELON_STATIC(strCompareAfter) VIRELON_STATIC(strCompare) VIRELON_STATIC(charFromCharCode)
    VIRELON_STATIC(convertToPseudoUnicode) VIRELON_STATIC(toBase64) VIRELON_STATIC(fromBase64)
    // scenes, camera and screen
    VIRELON_STATIC(switchScene) VIRELON_STATIC(reloadCurrentScene) VIRELON_STATIC(isTransitioning)
    VIRELON_STATIC(createFadeOut) VIRELON_STATIC(createFadeIn) VIRELON_STATIC(createCrossfadeTransition)
    VIRELON_STATIC(createBlindsIn) VIRELON_STATIC(createBlindsOut) VIRELON_STATIC(createBubblesIn)
    VIRELON_STATIC(createBubblesOut) VIRELON_STATIC(createCircleIn) VIRELON_STATIC(createCircleOut)
    VIRELON_STATIC(createRectangleIn) VIRELON_STATIC(createRectangleOut) VIRELON_STATIC(createPixelizeIn)
    VIRELON_STATIC(createPixelizeOut) VIRELON_STATIC(createSlideTransition) VIRELON_STATIC(createSlideUpTransition)
    VIRELON_STATIC(createSlideDownTransition) VIRELON_STATIC(createSlideLeftTransition)
    VIRELON_STATIC(createSlideRightTransition)
    VIRELON_STATIC(getCamera) VIRELON_STATIC(getScene) VIRELON_STATIC(getFont) VIRELON_STATIC(getCurrentScene)
    VIRELON_STATIC(getCurrentSceneName) VIRELON_STATIC(getIDForScene) VIRELON_STATIC(getSceneWidth)
    VIRELON_STATIC(getSceneHeight) VIRELON_STATIC(getScreenWidth) VIRELON_STATIC(getScreenHeight)
    VIRELON_STATIC(getScreenX) VIRELON_STATIC(getScreenY) VIRELON_STATIC(getScreenXCenter)
    VIRELON_STATIC(getScreenYCenter) VIRELON_STATIC(getStageWidth) VIRELON_STATIC(getStageHeight)
    VIRELON_STATIC(getStepSize) VIRELON_STATIC(startShakingScreen) VIRELON_STATIC(stopShakingScreen)
    VIRELON_STATIC(toggleFullScreen) VIRELON_STATIC(pause) VIRELON_STATIC(unpause) VIRELON_STATIC(pauseAll)
    VIRELON_STATIC(unpauseAll) VIRELON_STATIC(exitGame) VIRELON_STATIC(setTimeScale) VIRELON_STATIC(loadAtlas)
    VIRELON_STATIC(unloadAtlas) VIRELON_STATIC(atlasIsLoaded)
    // layers, tiles and backgrounds
    VIRELON_STATIC(getTopLayer) VIRELON_STATIC(getMiddleLayer) VIRELON_STATIC(getBottomLayer)
    VIRELON_STATIC(getTileLayerAt) VIRELON_STATIC(getTileAt) VIRELON_STATIC(tileExistsAt)
    VIRELON_STATIC(tileCollisionAt) VIRELON_STATIC(getTileIDAt) VIRELON_STATIC(getTileColIDAt)
    VIRELON_STATIC(getTilesetIDAt) VIRELON_STATIC(getTileDataAt) VIRELON_STATIC(getTileWidth)
    VIRELON_STATIC(getTileHeight) VIRELON_STATIC(getTilePosition) VIRELON_STATIC(getTilesetIDByName)
    VIRELON_STATIC(getTileForCollision) VIRELON_STATIC(getTileDataForCollision) VIRELON_STATIC(removeTileAt)
    VIRELON_STATIC(setTileAt) VIRELON_STATIC(hideTileLayer) VIRELON_STATIC(showTileLayer)
    VIRELON_STATIC(getTileLayerOpacity) VIRELON_STATIC(fadeTileLayerTo) VIRELON_STATIC(setBlendModeForLayer)
    VIRELON_STATIC(setScrollFactorForLayer) VIRELON_STATIC(setScrollSpeedForBackground)
    VIRELON_STATIC(addTileLayer) VIRELON_STATIC(addBackground) VIRELON_STATIC(changeBackground)
    VIRELON_STATIC(setColorBackground) VIRELON_STATIC(setDrawingLayer) VIRELON_STATIC(setDrawingLayerToActorLayer)
    VIRELON_STATIC(setDrawingLayerToSceneLayer)
    // sounds
    VIRELON_STATIC(playSound) VIRELON_STATIC(loopSound) VIRELON_STATIC(playSoundOnChannel)
    VIRELON_STATIC(loopSoundOnChannel) VIRELON_STATIC(stopSoundOnChannel) VIRELON_STATIC(stopAllSounds)
    VIRELON_STATIC(pauseSoundOnChannel) VIRELON_STATIC(resumeSoundOnChannel) VIRELON_STATIC(setVolumeForChannel)
    VIRELON_STATIC(setVolumeForAllSounds) VIRELON_STATIC(fadeInSoundOnChannel) VIRELON_STATIC(fadeOutSoundOnChannel)
    VIRELON_STATIC(fadeSoundOnChannel) VIRELON_STATIC(fadeInForAllSounds) VIRELON_STATIC(fadeOutForAllSounds)
    VIRELON_STATIC(fadeForAllSounds) VIRELON_STATIC(getPositionForChannel) VIRELON_STATIC(setPositionForChannel)
    VIRELON_STATIC(getSoundLength) VIRELON_STATIC(getSoundLengthForChannel) VIRELON_STATIC(getSound)
    VIRELON_STATIC(getSoundByName)
    // saved games, the web and outside services
    VIRELON_STATIC(saveGame) VIRELON_STATIC(loadGame) VIRELON_STATIC(saveData) VIRELON_STATIC(loadData)
    VIRELON_STATIC(checkData) VIRELON_STATIC(openURLInBrowser) VIRELON_STATIC(visitURL) VIRELON_STATIC(postToURL)
    VIRELON_STATIC(defaultURLHandler) VIRELON_STATIC(simpleTweet) VIRELON_STATIC(gameURL)
    VIRELON_STATIC(kongregateGetUsername) VIRELON_STATIC(kongregateGetUserID) VIRELON_STATIC(kongregateIsGuest)
    VIRELON_STATIC(kongregateSubmitStat) VIRELON_STATIC(newgroundsHelper) VIRELON_STATIC(newgroundsSetMedalPosition)
    VIRELON_STATIC(newgroundsSubmitScore) VIRELON_STATIC(newgroundsShowScore) VIRELON_STATIC(newgroundsUnlockMedal)
    VIRELON_STATIC(gameCenterGetPlayerID) VIRELON_STATIC(gameCenterGetPlayerName)
    VIRELON_STATIC(gameCenterIsAuthenticated) VIRELON_STATIC(gameCenterSubmitScore)
    VIRELON_STATIC(gameCenterSubmitAchievement) VIRELON_STATIC(gameCenterShowLeaderboard)
    VIRELON_STATIC(gameCenterShowBanner) VIRELON_STATIC(showGPGLeaderboard) VIRELON_STATIC(submitGPGScore)
    VIRELON_STATIC(unlockGPGAchievement) VIRELON_STATIC(incrementGPGAchievement) VIRELON_STATIC(updateGPGEvent)
    VIRELON_STATIC(getCompletedGPGQuests) VIRELON_STATIC(getGPGConnectionInfo) VIRELON_STATIC(showAlert)
    VIRELON_STATIC(vibrate) VIRELON_STATIC(setKeyboardText)
    VIRELON_STATIC(resetStatics)
#undef VIRELON_STATIC
#undef VIRELON_STATIC_AS
    // the image calls, which give their optional arguments their defaults
    for (const Script::StaticMember& member : Script::imageStatics()) fn(member.name.data(), Value::function(member.call));
    // the static state
    t["engine"] = {[] {
                     // Script::engine is a raw pointer, so the shared owner is recovered from the
                     // object itself before it is wrapped. An engine that no shared_ptr owns reads
                     // as null.
                     if (Script::engine == nullptr) return Value();
                     return Value(std::static_pointer_cast<core::Object>(Script::engine->weak_from_this().lock()));
                   },
                   [](const Value& v) {
                     // Only the address is kept and this local reference ends with the call, so
                     // something else must own the engine for as long as it is set here. Writing
                     // null or a value that is not an Engine clears the pointer, after which the
                     // functions that test for an engine do nothing or return their empty answer.
                     const auto e = v.objectAs<Engine>();
                     Script::engine = e.get();
                   }};
    // These entries are bound to the Script statics directly, so a write from a script is visible
    // to C++ code at once, and the reverse holds too.
    t["lastCreatedActor"] = state(Script::lastCreatedActor);
    t["lastCreatedRegion"] = state(Script::lastCreatedRegion);
    t["lastCreatedJoint"] = state(Script::lastCreatedJoint);
    t["lastCreatedTerrainRegion"] = state(Script::lastCreatedTerrainRegion);
    t["imageApiAutoscale"] = state(Script::imageApiAutoscale);
    t["mpx"] = state(Script::mpx);
    t["mpy"] = state(Script::mpy);
    t["mrx"] = state(Script::mrx);
    t["mry"] = state(Script::mry);
    // The scratch objects stay the same objects: writing one by name copies the coordinates of an
    // object of its kind into it and ignores anything else.
    t["dummyVec"] = scratchStatic(Script::dummyVec);
    t["dummyRect"] = scratchStatic(Script::dummyRect);
    t["dummyPoint"] = scratchStatic(Script::dummyPoint);
    return t;
  }();
  return table;
}

}  // namespace

// An unknown name reads as null without an error, so a caller cannot tell it from a static that
// currently holds null. The lookup takes the string_view as it is, without building a std::string.
Value Script::getStatic(std::string_view name) {
  const StaticTable& t = statics();
  const auto it = t.find(name);
  return it != t.end() ? it->second.get() : Value();
}

void Script::setStatic(std::string_view name, const Value& value) {
  const StaticTable& t = statics();
  const auto it = t.find(name);
  // Unknown names and functions are refused alike: setting playSound throws "Invalid
  // field:playSound". The test for an empty setter must come before the call, since calling an
  // empty std::function throws std::bad_function_call instead of a script error.
  if (it == t.end() || !it->second.set) throw core::ScriptError("Invalid field:" + std::string(name));
  it->second.set(value);
}

}  // namespace virelon::behavior
