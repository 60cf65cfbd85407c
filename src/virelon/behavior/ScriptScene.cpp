// The scripting interface's scene switching, camera, screen and stage sizes, screen shake, pause,
// time scale, atlases and program end.
#include "platform/display/Stage.h"
#include "virelon/Data.h"
#include "virelon/app/Host.h"
#include "virelon/app/Universal.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/graphics/transitions/TransitionFactories.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/scene/Scene.h"

namespace virelon::behavior {

// The engine call takes over this function's references to both transitions through std::move,
// while copies held by the caller stay valid. With no engine set, the switch is dropped without an
// error and the parameters are released on return.
void Script::switchScene(int32_t sceneID, std::shared_ptr<graphics::Transition> leave,
                         std::shared_ptr<graphics::Transition> enter) {
  if (engine != nullptr) engine->switchScene(sceneID, std::move(leave), std::move(enter));
}

std::shared_ptr<graphics::Transition> Script::createCrossfadeTransition(double seconds) {
  return graphics::createCrossfadeTransition(seconds);
}

using TransitionRef = std::shared_ptr<graphics::Transition>;
// In these factories the optional second argument is passed on as it came, so what an absent one
// means is decided in the graphics factory and not here. A script that omits it or gives null
// arrives with an empty optional, which differs from an explicit 0.
TransitionRef Script::createBlindsIn(double s, std::optional<uint32_t> c) { return graphics::createBlindsIn(s, c); }
TransitionRef Script::createBlindsOut(double s, std::optional<uint32_t> c) { return graphics::createBlindsOut(s, c); }
TransitionRef Script::createBubblesIn(double s, std::optional<uint32_t> c) { return graphics::createBubblesIn(s, c); }
TransitionRef Script::createBubblesOut(double s, std::optional<uint32_t> c) { return graphics::createBubblesOut(s, c); }
TransitionRef Script::createCircleIn(double s, std::optional<uint32_t> c) { return graphics::createCircleIn(s, c); }
TransitionRef Script::createCircleOut(double s, std::optional<uint32_t> c) { return graphics::createCircleOut(s, c); }
TransitionRef Script::createRectangleIn(double s, std::optional<uint32_t> c) {
  return graphics::createRectangleIn(s, c);
}
TransitionRef Script::createRectangleOut(double s, std::optional<uint32_t> c) {
  return graphics::createRectangleOut(s, c);
}
TransitionRef Script::createPixelizeIn(double s, int32_t unused) { return graphics::createPixelizeIn(s, unused); }
TransitionRef Script::createPixelizeOut(double s, int32_t unused) { return graphics::createPixelizeOut(s, unused); }
// The direction text is handed on unchecked, so the graphics factory decides which words it
// accepts.
TransitionRef Script::createSlideTransition(double s, const std::string& direction) {
  return graphics::createSlideTransition(s, direction);
}
TransitionRef Script::createSlideUpTransition(double s) { return graphics::createSlideUpTransition(s); }
TransitionRef Script::createSlideDownTransition(double s) { return graphics::createSlideDownTransition(s); }
TransitionRef Script::createSlideLeftTransition(double s) { return graphics::createSlideLeftTransition(s); }
TransitionRef Script::createSlideRightTransition(double s) { return graphics::createSlideRightTransition(s); }

// The result shares ownership with the engine's own reference, so a script that keeps it also
// keeps the actor alive. It is null without an engine, and callers have to test for that.
std::shared_ptr<models::Actor> Script::getCamera() { return engine != nullptr ? engine->camera : nullptr; }

std::shared_ptr<models::Scene> Script::getScene() { return engine != nullptr ? engine->scene : nullptr; }

// The cast checks the resource's real type, so an id that belongs to a sound or another kind gives
// null instead of a wrongly typed pointer. A null lookup result also stays null.
std::shared_ptr<models::Font> Script::getFont(int32_t id) {
  return std::dynamic_pointer_cast<models::Font>(Data::get().resources.get(id));
}

// Without an engine or a scene the answer is 0, so a caller cannot tell that case from a scene
// whose ID is 0.
int32_t Script::getCurrentScene() { return engine != nullptr && engine->scene ? engine->scene->ID : 0; }

std::string Script::getCurrentSceneName() {
  return engine != nullptr && engine->scene ? engine->scene->name : std::string();
}

// Searches the model's scenes one by one for an exact, case-sensitive name match and returns the
// key of the first hit in the map's own iteration order. If two scenes share a name, that order
// decides which one wins. No match gives 0.
int32_t Script::getIDForScene(const std::string& name) {
  models::GameModel* model = models::GameModel::instance();
  if (model == nullptr || !model->scenes) return 0;
  for (const auto& [id, scene] : *model->scenes) {
    if (scene && scene->name == name) return id;
  }
  return 0;
}

int32_t Script::getSceneWidth() { return engine != nullptr && engine->scene ? engine->scene->sceneWidth : 0; }
int32_t Script::getSceneHeight() { return engine != nullptr && engine->scene ? engine->scene->sceneHeight : 0; }
int32_t Script::getScreenWidth() { return Engine::screenWidth; }
// The camera position is kept in scaled units, and the division turns it back into unscaled ones.
// With SCALE 2 and cameraX 300 the result is 150.
double Script::getScreenX() { return Engine::cameraX / Engine::SCALE; }
double Script::getScreenY() { return Engine::cameraY / Engine::SCALE; }
// Half the screen width is added after the division by SCALE, so screenWidth has to be in unscaled
// units. With getScreenX() at 150 and a width of 640 the centre is 470; an odd width of 641 keeps
// its half and adds 320.5.
double Script::getScreenXCenter() { return getScreenX() + Engine::screenWidth * 0.5; }
double Script::getScreenYCenter() { return getScreenY() + Engine::screenHeight * 0.5; }
int32_t Script::getStageWidth() { return Engine::stage != nullptr ? Engine::stage->stageWidth() : 0; }
int32_t Script::getStageHeight() { return Engine::stage != nullptr ? Engine::stage->stageHeight() : 0; }
int32_t Script::getStepSize() { return Engine::STEP_SIZE; }

void Script::startShakingScreen(double intensity, double seconds) {
  if (engine != nullptr) engine->shakeScreen(intensity, seconds);
}
void Script::stopShakingScreen() {
  if (engine != nullptr) engine->stopShakingScreen();
}
void Script::toggleFullScreen() {
  if (engine != nullptr) engine->toggleFullScreen();
}
void Script::pause() {
  if (engine != nullptr) engine->pause();
}
void Script::unpause() {
  if (engine != nullptr) engine->unpause();
}
// Sets the engine's static flag directly, so it works with no engine instance and does not go
// through the engine's pause(), as Script::pause does.
void Script::pauseAll() { Engine::paused = true; }
void Script::unpauseAll() { Engine::paused = false; }

// An installed exitHook takes precedence and the host is then not asked to quit. Both receive exit
// code 0. With neither present the call simply returns, so callers must not rely on it ending the
// program.
void Script::exitGame() {
  if (exitHook) {
    exitHook(0);
  } else if (app::Universal::host != nullptr) {
    app::Universal::host->quit(0);
  }
}

// The factor is stored as given, with no range check, and needs no engine instance.
void Script::setTimeScale(double scale) { Engine::timeScale = scale; }

// Only appends the id to the engine's list; nothing is loaded by the time this returns. Asking
// twice queues the id twice, and without an engine the request is lost.
void Script::loadAtlas(int32_t id) {
  if (engine != nullptr) engine->atlasesToLoad.push_back(id);
}
void Script::unloadAtlas(int32_t id) {
  if (engine != nullptr) engine->atlasesToUnload.push_back(id);
}
// Reads the atlas's own active flag, not the request lists, so queuing an id with loadAtlas does
// not by itself change the answer. A missing model or unknown atlas counts as not loaded.
bool Script::atlasIsLoaded(int32_t id) {
  models::GameModel* model = models::GameModel::instance();
  const models::Atlas* atlas = model != nullptr ? model->atlas(id) : nullptr;
  return atlas != nullptr && atlas->active;
}

}  // namespace virelon::behavior
