#pragma once
// The transitions a script asks for by name: each factory returns a new transition object and
// does nothing else. Durations are in seconds; a colour's low 24 bits are its RGB colour and a
// missing colour is black.
#include <cstdint>
#include <memory>
#include <optional>

#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/graphics/transitions/ShapedTransitions.h"

namespace virelon::graphics {

std::shared_ptr<Transition> createFadeOut(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createFadeIn(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
// Fades a photograph of the whole game display (the engine's root) away.
std::shared_ptr<Transition> createCrossfadeTransition(double durationSeconds);
std::shared_ptr<Transition> createRectangleIn(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createRectangleOut(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createCircleIn(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createCircleOut(double durationSeconds, std::optional<uint32_t> color = std::nullopt);

}  // namespace virelon::graphics
