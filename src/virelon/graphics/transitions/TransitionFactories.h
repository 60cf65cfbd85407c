#pragma once
// The transitions a script asks for by name: each factory returns a new transition object and
// does nothing else. Durations are in seconds; a colour's low 24 bits are its RGB colour and a
// missing colour is black.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/Value.h"

#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/graphics/transitions/PatternTransitions.h"
#include "virelon/graphics/transitions/PixelizeTransition.h"
#include "virelon/graphics/transitions/ShapedTransitions.h"
#include "virelon/graphics/transitions/SlideTransition.h"

namespace virelon::graphics {

std::shared_ptr<Transition> createFadeOut(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createFadeIn(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
// Fades a photograph of the whole game display (the engine's root) away.
std::shared_ptr<Transition> createCrossfadeTransition(double durationSeconds);
std::shared_ptr<Transition> createRectangleIn(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createRectangleOut(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createCircleIn(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createCircleOut(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
// 10 blinds.
std::shared_ptr<Transition> createBlindsIn(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createBlindsOut(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
// 50 bubbles asked for.
std::shared_ptr<Transition> createBubblesIn(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
std::shared_ptr<Transition> createBubblesOut(double durationSeconds, std::optional<uint32_t> color = std::nullopt);
// From block size 15 to 1, and from 1 to 15. The second argument is not used.
std::shared_ptr<Transition> createPixelizeIn(double durationSeconds, int32_t unused = 0);
std::shared_ptr<Transition> createPixelizeOut(double durationSeconds, int32_t unused = 0);
// A slide of the engine's scene container over its background-colour layer; the direction is
// one of SlideTransition's four words.
std::shared_ptr<Transition> createSlideTransition(double durationSeconds, const std::string& direction);
std::shared_ptr<Transition> createSlideUpTransition(double durationSeconds);
std::shared_ptr<Transition> createSlideDownTransition(double durationSeconds);
std::shared_ptr<Transition> createSlideLeftTransition(double durationSeconds);
std::shared_ptr<Transition> createSlideRightTransition(double durationSeconds);

// The factories above by name, with untyped arguments, as scripts call them at run time: a
// missing or null optional argument takes the factory's default, a missing or non-numeric
// duration counts as 0. An unknown name gives null.
std::shared_ptr<Transition> createTransitionByName(const std::string& name, std::span<const core::Value> args);

}  // namespace virelon::graphics
