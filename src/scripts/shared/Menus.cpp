/*
 * Serves the menu screens with progress tests, scene changes, live actors and sounds. Nothing is
 * kept here between calls: the progress functions fetch the list from its game attribute each time
 * and append to that same list, so the attribute is never set again.
 */
#include "scripts/shared/Menus.h"

#include "core/Trace.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/utils/Utils.h"

namespace scripts::menus {

using virelon::behavior::Script;
using virelon::utils::Utils;

bool listHolds(const Value& list, double number) {
  return Utils::contains(list.getIfList(), Value(number));
}

bool progressHolds(double number) { return listHolds(Script::getGameAttribute(kProgress), number); }

bool addStartMarker() {
  const Value list = Script::getGameAttribute(kProgress);
  // Without the list test a missing list would count as lacking 0, and the answer would be true
  // though nothing was appended.
  if (!list.isList() || listHolds(list, 0)) return false;
  appendProgress(Value(0));
  return true;
}

void appendProgress(const Value& number) {
  const Value list = Script::getGameAttribute(kProgress);
  if (list.isList()) list.asList()->push_back(number);
}

bool switchTo(int32_t sceneID, double outSeconds, double inSeconds, std::optional<uint32_t> colour) {
  const virelon::models::GameModel& model = virelon::models::GameModel::get();
  std::shared_ptr<virelon::models::Scene> scene;
  if (model.scenes) {
    if (const auto found = model.scenes->find(sceneID); found != model.scenes->end()) scene = found->second;
  }
  // An unknown id stops here, before any fade is created, so the current scene stays.
  if (!scene) {
    core::trace("No scene " + std::to_string(sceneID) + " to switch to");
    return false;
  }
  Script::switchScene(scene->getID(), Script::createFadeOut(outSeconds, colour), Script::createFadeIn(inSeconds, colour));
  return true;
}

std::vector<ActorPtr> liveOfType(int32_t typeID) {
  std::vector<ActorPtr> out;
  const auto type = Script::getActorType(typeID);
  if (!type) return out;
  const ListRef actors = Script::getActorsOfType(Value(type));
  // The hits go into a vector of their own, so a caller can recycle actors while walking the
  // result.
  for (size_t i = 0; i < actors->size(); ++i) {
    const auto actor = (*actors)[i].objectAs<virelon::models::Actor>();
    if (actor && actor->isAlive()) out.push_back(actor);
  }
  return out;
}

void play(int32_t soundID, int32_t channel) { Script::playSoundOnChannel(Script::getSound(soundID), channel); }
void loop(int32_t soundID, int32_t channel) { Script::loopSoundOnChannel(Script::getSound(soundID), channel); }

void endRun(std::initializer_list<const char*> order) {
  // One attribute is set at a time, so a name given twice is just zeroed again.
  for (const char* name : order) Script::setGameAttribute(name, Value(0));
}

}  // namespace scripts::menus
