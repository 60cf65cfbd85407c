#include "virelon/graphics/transitions/TransitionFactories.h"

#include "virelon/Engine.h"
#include "virelon/app/Universal.h"

namespace virelon::graphics {

std::shared_ptr<Transition> createFadeOut(double durationSeconds, std::optional<uint32_t> color) {
  return std::make_shared<FadeOutTransition>(durationSeconds, color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createFadeIn(double durationSeconds, std::optional<uint32_t> color) {
  return std::make_shared<FadeInTransition>(durationSeconds, color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createCrossfadeTransition(double durationSeconds) {
  platform::DisplayObjectPtr root = Engine::engine ? Engine::engine->root : nullptr;
  return std::make_shared<CrossfadeTransition>(std::move(root), durationSeconds);
}

std::shared_ptr<Transition> createRectangleIn(double durationSeconds, std::optional<uint32_t> color) {
  return std::make_shared<RectangleTransition>(Transition::IN, durationSeconds,
                                               color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createRectangleOut(double durationSeconds, std::optional<uint32_t> color) {
  return std::make_shared<RectangleTransition>(Transition::OUT, durationSeconds,
                                               color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createCircleIn(double durationSeconds, std::optional<uint32_t> color) {
  return std::make_shared<CircleTransition>(Transition::IN, durationSeconds, color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createCircleOut(double durationSeconds, std::optional<uint32_t> color) {
  return std::make_shared<CircleTransition>(Transition::OUT, durationSeconds, color.value_or(kDefaultTransitionColor));
}

}  // namespace virelon::graphics
