// The record of one trial drawn on its badge every frame: the best time and the death count of
// that run, straight from the game attributes the end of a run keeps them in.
#include "scripts/shared/ScriptBase.h"
#include "scripts/shared/TrialRecords.h"
#include "virelon/graphics/G.h"
#include "virelon/models/Font.h"

namespace scripts {

using virelon::graphics::G;

class Design_749_749_BestTimesBadgeBehavior : public ActorBehavior<Design_749_749_BestTimesBadgeBehavior> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  // Which trial: 1 to 5 a temple, 6 the whole game; any other number shows nothing.
  VIRELON_ATTR(double, _TemleNumber, "Temple Number", 1.0)

  void init() override {
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<G> g, double, double) {
      if (!enabled() || !g) return;
      g->setFont(getFont(kFont));
      const TrialRecord* trial = trialRecord(_TemleNumber);
      if (trial == nullptr) return;
      drawRunResult(*g, 0, 0, asNumber(getGameAttribute(trial->bestTime)),
                    asNumber(getGameAttribute(trial->leastDeaths)));
    });
  }

 private:
  static constexpr int32_t kFont = 630;
};

VIRELON_REGISTER(Design_749_749_BestTimesBadgeBehavior)

}  // namespace scripts
