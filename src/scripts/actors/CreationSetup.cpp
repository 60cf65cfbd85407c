// Level objects whose script only sets its actor up as it enters play: a place in its layer's
// drawing order, simulation off screen, hiding, a look, or a shift down; afterwards the engine,
// the data and other scripts decide what the actor does. One body runs each type's steps from the
// table in order; the lava rock (1125) adds a flag that nothing reads.
#include <array>

#include "scripts/shared/ActorEvents.h"

namespace scripts {

namespace {

enum class Step {
  None,
  Bottom,           // first in its layer's drawing order
  Top,              // last in its layer's drawing order
  AlwaysSimulate,   // simulated even off screen
  BackLayer,        // into the scene's bottom layer (not for a HUD actor)
  Hide,             // no longer drawn
  LookTwo,          // animation "2"
  Down28,           // 28 px below its whole-pixel y
  TopAfter10Ms,     // last in the drawing order 10 ms after entering play, if still in play
};

struct SetupRow {
  int32_t id;
  std::array<Step, 2> steps;
};

constexpr SetupRow kSetups[] = {
    {493, {Step::Bottom}},   {499, {Step::Bottom}},   {524, {Step::Bottom}},   {702, {Step::Bottom}},
    {734, {Step::Bottom}},   {848, {Step::Bottom}},   {850, {Step::Bottom}},   {860, {Step::Bottom}},
    {708, {Step::AlwaysSimulate, Step::Bottom}},      {710, {Step::AlwaysSimulate, Step::Bottom}},
    {732, {Step::AlwaysSimulate, Step::Bottom}},      {854, {Step::AlwaysSimulate, Step::Bottom}},
    {864, {Step::AlwaysSimulate, Step::Bottom}},      {878, {Step::AlwaysSimulate, Step::Bottom}},
    {1025, {Step::AlwaysSimulate, Step::Bottom}},     {1065, {Step::AlwaysSimulate, Step::Bottom}},
    {1237, {Step::AlwaysSimulate, Step::Bottom}},     {1243, {Step::AlwaysSimulate, Step::Bottom}},
    {1253, {Step::AlwaysSimulate, Step::Bottom}},     {1257, {Step::AlwaysSimulate, Step::Bottom}},
    {1261, {Step::AlwaysSimulate, Step::Bottom}},     {1271, {Step::AlwaysSimulate, Step::Bottom}},
    {520, {Step::Top}},      {838, {Step::Top}},      {874, {Step::Top}},      {1027, {Step::Top}},
    {1135, {Step::Top}},     {1216, {Step::Top}},     {1259, {Step::AlwaysSimulate}},
    {1047, {Step::BackLayer, Step::Bottom}},          {1206, {Step::Bottom, Step::LookTwo}},
    {1127, {Step::Hide}},    {964, {Step::Down28}},   {868, {Step::TopAfter10Ms}},
    {706, {}},  // left as the scene made it
};

template <class Self>
class SetupBody : public ActorEvents<Self> {
 public:
  using ActorEvents<Self>::ActorEvents;

 protected:
  void run(const std::array<Step, 2>& steps) {
    for (const Step step : steps) {
      const ActorPtr& a = this->actor;
      switch (step) {
        case Step::None: break;
        case Step::Bottom: a->moveToBottom(); break;
        case Step::Top: a->moveToTop(); break;
        case Step::AlwaysSimulate: a->makeAlwaysSimulate(); break;
        case Step::BackLayer: a->sendToBack(); break;
        case Step::Hide: a->disableActorDrawing(); break;
        case Step::LookTwo: a->setAnimation("2"); break;
        case Step::Down28: a->setY(a->getY() + 28); break;
        case Step::TopAfter10Ms: this->after(10, [this] { this->actor->moveToTop(); }); break;
      }
    }
  }
};

class Setup : public SetupBody<Setup> {
 public:
  Setup(ActorPtr owner, const SetupRow* row, const core::ClassInfo* record)
      : SetupBody(std::move(owner)), row_(*row), record_(record) {}
  const core::ClassInfo& classInfo() const override { return *record_; }
  void init() override { run(row_.steps); }

 private:
  const SetupRow& row_;
  const core::ClassInfo* record_;
};

}  // namespace

void registerCreationSetups() { registerFamily<Setup>(kSetups); }

class ActorEvents_1125 : public SetupBody<ActorEvents_1125> {
 public:
  using SetupBody::SetupBody;
  VIRELON_EVENTS_ATTR(bool, _Left, "Left?", true)
  void init() override { run({Step::Bottom}); }
};
VIRELON_REGISTER(ActorEvents_1125)

}  // namespace scripts
