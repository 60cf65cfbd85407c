#pragma once
// What the menu screens' scripts share: the progress list and its tests, scene changes by id
// with fades, the live actors of a type, sounds on a channel and the camera on the scene's middle.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scripts/shared/ScriptBase.h"
#include "scripts/shared/SceneSteps.h"

namespace scripts::menus {

// The game attribute that holds the numbers of the won levels (0 is the start marker).
inline constexpr const char* kProgress = "Levels Completed List";

// True when the progress list holds the number (compared by value); false without a list.
bool progressHolds(double number);
// True when the list value holds the number.
bool listHolds(const Value& list, double number);
// Appends 0 to the progress list, in place, when it lacks it; answers whether it did.
bool addStartMarker();
// Appends a number to the progress list in place (nothing without a list).
void appendProgress(const Value& number);

// Switches to the scene of that id, looked up in the game model's scene table, with a fade-out
// and a fade-in of the given seconds and colour (none: the factories' default, opaque black).
// A scene the game model does not hold is traced and not switched to. Answers whether the switch
// was asked for.
bool switchTo(int32_t sceneID, double outSeconds, double inSeconds, std::optional<uint32_t> colour = std::nullopt);

// The actors of a type that are in play (alive: neither dead, dying nor recycled); none for a
// missing type.
std::vector<ActorPtr> liveOfType(int32_t typeID);

// Sound `soundID` played once on a channel; looped on a channel.
void play(int32_t soundID, int32_t channel);
void loop(int32_t soundID, int32_t channel);

// The camera on the middle of the current scene.
using steps::centreCamera;

// The run's attributes back to zero, in the order given.
void endRun(std::initializer_list<const char*> order);

}  // namespace scripts::menus
