// Keeps a scene glittering: two periodic tasks (every 400 and every 800 ms) each make a sparkle
// (type 1259) at a random whole-pixel point of the 288 x 288 square at the camera's top-left
// corner, on the top layer. The tasks run until the scene is left, whether or not the behaviour
// is enabled, and wait while the game is paused.
#include "core/Numbers.h"
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_808_808_CreateSparkles : public SceneBehavior<Design_808_808_CreateSparkles> {
 public:
  using Frame::Frame;

  void init() override {
    for (double period : {400.0, 800.0}) {
      runPeriodically(period, [](TimedTaskPtr) { sparkle(); }, nullptr);
    }
  }

 private:
  static constexpr int32_t kSparkleType = 1259;
  static constexpr double kSquare = 288;

  static void sparkle() {
    const double x = getScreenX(), y = getScreenY();
    const int32_t px = randomInt(core::toInt32(x), core::toInt32(x + kSquare));
    const int32_t py = randomInt(core::toInt32(y), core::toInt32(y + kSquare));
    createRecycledActor(Value(getActorType(kSparkleType)), px, py, 0);
  }
};

VIRELON_REGISTER(Design_808_808_CreateSparkles)

}  // namespace scripts
