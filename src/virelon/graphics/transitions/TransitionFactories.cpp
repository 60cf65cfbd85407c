/*
 * Builds the objects that carry out scene changes, either for direct C++ calls or for a script's
 * call by name. A named call enters through createTransitionByName, which searches kFactories; the
 * matching lambda turns the untyped arguments into seconds, a colour or a direction word and calls
 * the typed factory. The typed factories supply the default colour and the fixed counts and sizes.
 * The crossfade and slide factories also read SceneWorld::current during the call, so they use the
 * display objects of the engine that is current then, not when the transition starts.
 */
#include "virelon/graphics/transitions/TransitionFactories.h"

#include "core/Pool.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"

namespace virelon::graphics {

// Transitions are made for every scene change (a restart after each death among them): their
// blocks come from the small-block pool.

std::shared_ptr<Transition> createFadeOut(double durationSeconds, std::optional<uint32_t> color) {
  // Only a missing colour is replaced: an explicit 0 is a present value and is passed on as 0.
  return core::makePooled<FadeOutTransition>(durationSeconds, color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createFadeIn(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<FadeInTransition>(durationSeconds, color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createCrossfadeTransition(double durationSeconds) {
  // With no current engine the transition is still made, with a null root.
  platform::DisplayObjectPtr root = models::SceneWorld::current ? models::SceneWorld::current->displayRoot() : nullptr;
  return core::makePooled<CrossfadeTransition>(std::move(root), durationSeconds);
}

std::shared_ptr<Transition> createRectangleIn(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<RectangleTransition>(Transition::IN, durationSeconds,
                                               color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createRectangleOut(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<RectangleTransition>(Transition::OUT, durationSeconds,
                                               color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createCircleIn(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<CircleTransition>(Transition::IN, durationSeconds, color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createCircleOut(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<CircleTransition>(Transition::OUT, durationSeconds, color.value_or(kDefaultTransitionColor));
}

}  // namespace virelon::graphics

namespace virelon::graphics {

std::shared_ptr<Transition> createBlindsIn(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<BlindsTransition>(Transition::IN, durationSeconds, 10, color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createBlindsOut(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<BlindsTransition>(Transition::OUT, durationSeconds, 10,
                                            color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createBubblesIn(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<BubblesTransition>(Transition::IN, durationSeconds, 50,
                                             color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createBubblesOut(double durationSeconds, std::optional<uint32_t> color) {
  return core::makePooled<BubblesTransition>(Transition::OUT, durationSeconds, 50,
                                             color.value_or(kDefaultTransitionColor));
}

std::shared_ptr<Transition> createPixelizeIn(double durationSeconds, int32_t /*unused*/) {
  return core::makePooled<PixelizeTransition>(durationSeconds, 15, 1);
}

std::shared_ptr<Transition> createPixelizeOut(double durationSeconds, int32_t /*unused*/) {
  // The sizes of createPixelizeIn in the other order, so an out followed by an in meets at block
  // size 15.
  return core::makePooled<PixelizeTransition>(durationSeconds, 1, 15);
}

std::shared_ptr<Transition> createSlideTransition(double durationSeconds, const std::string& direction) {
  models::SceneWorld* engine = models::SceneWorld::current;
  // Both layers are read through the same engine pointer, so they come from one engine or are both
  // null. The direction goes on to SlideTransition exactly as given; it is not compared with the
  // four words here.
  platform::DisplayObjectPtr master = engine ? engine->master : nullptr;
  platform::DisplayObjectPtr colorLayer = engine ? engine->colorLayer : nullptr;
  return core::makePooled<SlideTransition>(std::move(master), std::move(colorLayer), durationSeconds, direction);
}

std::shared_ptr<Transition> createSlideUpTransition(double durationSeconds) {
  // The four fixed-direction functions differ only in the word they pass, so a change to which
  // layers slide belongs in createSlideTransition alone.
  return createSlideTransition(durationSeconds, SlideTransition::SLIDE_UP);
}

std::shared_ptr<Transition> createSlideDownTransition(double durationSeconds) {
  return createSlideTransition(durationSeconds, SlideTransition::SLIDE_DOWN);
}

std::shared_ptr<Transition> createSlideLeftTransition(double durationSeconds) {
  return createSlideTransition(durationSeconds, SlideTransition::SLIDE_LEFT);
}

std::shared_ptr<Transition> createSlideRightTransition(double durationSeconds) {
  return createSlideTransition(durationSeconds, SlideTransition::SLIDE_RIGHT);
}

namespace {

// Lets the readers below ask for an argument without checking the count first. The fallback is
// static because a reference to it is returned; a local would be gone by then. With one argument
// given, arg(args, 1) yields this default value.
const core::Value& arg(std::span<const core::Value> args, size_t i) {
  static const core::Value none;
  return i < args.size() ? args[i] : none;
}

// Accepts only a value that already is a number, integer or float; text such as "2" is not parsed
// and gives 0.
double seconds(std::span<const core::Value> args) {
  const core::Value& v = arg(args, 0);
  return v.isNumber() ? v.asFloat() : 0;
}

// A colour as 32 bits (a script's integer may be negative when its top bit is set).
std::optional<uint32_t> colour(std::span<const core::Value> args) {
  // The colour is the second argument in every factory that takes one; the first is the duration.
  const core::Value& v = arg(args, 1);
  // The cast keeps the bit pattern: -65536 becomes 0xFFFF0000, whose low 24 bits are FF0000.
  if (v.isInt()) return uint32_t(v.asInt());
  // Going through toInt32 matters for negative or very large floats, since converting a double
  // outside the uint32_t range directly is undefined in C++.
  if (v.isFloat()) return uint32_t(core::toInt32(v.asFloat()));
  // An empty result, unlike 0, makes the typed factory choose its default colour.
  return std::nullopt;
}

// Gives a string for any value, so a direction argument can always be passed on. A value that is
// neither text nor null yields the name of its kind, not its contents: the number 3 does not
// become "3".
std::string text(const core::Value& v) {
  if (v.isString()) return v.asString();
  return v.isNull() ? "null" : std::string(v.kindName());
}

using ByName = std::shared_ptr<Transition> (*)(std::span<const core::Value>);

// One row of the name table. The function is a plain pointer, so a row's lambda must not capture
// anything; whatever it needs has to come from the arguments.
struct Entry {
  const char* name;
  ByName make;
};

// The names scripts can use. A new typed factory cannot be reached by name until it has a row
// here. The rows also fix what the second argument means: a colour for fades, blinds, bubbles,
// circles and rectangles, a direction for createSlideTransition, and ignored for the rest.
const Entry kFactories[] = {
    {"createFadeOut", [](auto a) { return createFadeOut(seconds(a), colour(a)); }},
    {"createFadeIn", [](auto a) { return createFadeIn(seconds(a), colour(a)); }},
    {"createCrossfadeTransition", [](auto a) { return createCrossfadeTransition(seconds(a)); }},
    {"createBlindsIn", [](auto a) { return createBlindsIn(seconds(a), colour(a)); }},
    {"createBlindsOut", [](auto a) { return createBlindsOut(seconds(a), colour(a)); }},
    {"createBubblesIn", [](auto a) { return createBubblesIn(seconds(a), colour(a)); }},
    {"createBubblesOut", [](auto a) { return createBubblesOut(seconds(a), colour(a)); }},
    {"createCircleIn", [](auto a) { return createCircleIn(seconds(a), colour(a)); }},
    {"createCircleOut", [](auto a) { return createCircleOut(seconds(a), colour(a)); }},
    {"createRectangleIn", [](auto a) { return createRectangleIn(seconds(a), colour(a)); }},
    {"createRectangleOut", [](auto a) { return createRectangleOut(seconds(a), colour(a)); }},
    {"createPixelizeIn", [](auto a) { return createPixelizeIn(seconds(a)); }},
    {"createPixelizeOut", [](auto a) { return createPixelizeOut(seconds(a)); }},
    {"createSlideTransition", [](auto a) { return createSlideTransition(seconds(a), text(arg(a, 1))); }},
    {"createSlideUpTransition", [](auto a) { return createSlideUpTransition(seconds(a)); }},
    {"createSlideDownTransition", [](auto a) { return createSlideDownTransition(seconds(a)); }},
    {"createSlideLeftTransition", [](auto a) { return createSlideLeftTransition(seconds(a)); }},
    {"createSlideRightTransition", [](auto a) { return createSlideRightTransition(seconds(a)); }},
};

}  // namespace

// The match is exact and case-sensitive, and the first matching row wins, so names in the table
// should stay unique. Surplus arguments are ignored, because the rows read only positions 0 and 1.
std::shared_ptr<Transition> createTransitionByName(const std::string& name, std::span<const core::Value> args) {
  for (const Entry& e : kFactories) {
    if (name == e.name) return e.make(args);
  }
  return nullptr;
}

}  // namespace virelon::graphics
