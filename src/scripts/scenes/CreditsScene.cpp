// The credits scene: the menu cursor held in the lower-left corner of the screen, "Enter",
// "Space" or "Esc" back to the title, and the hidden unlock: each press of "0" appends the level
// numbers of the next temple to the progress list (five presses open every level; the sixth
// starts the count again without appending).
#include <cmath>

#include "scripts/shared/SceneSteps.h"

namespace scripts {

class SceneEvents_48 : public SceneBehavior<SceneEvents_48> {
 public:
  using Frame::Frame;
  VIRELON_ATTR(double, _UN, "UN", 0.0)

  static constexpr int32_t kCursor = 1371;
  static constexpr int32_t kTitle = 45;

  void init() override {
    steps::centreCamera();
    steps::spawn(kCursor, -32, -32, steps::kFront);
    if (const ActorPtr cursor = getLastCreatedActor()) cursor->setAnimation("3");
    addWhenDrawingListener(nullptr, [this] {
      if (!enabled()) return;
      steps::eachLive(kCursor, [](const ActorPtr& cursor) {
        cursor->setScreenX(30);
        cursor->setScreenY(getScreenHeight() - 20);
      });
    });
    for (const char* control : {"Enter", "Space", "Esc"}) {
      addKeyStateListener(control, [this](bool pressed) {
        if (!enabled() || !pressed || isTransitioning()) return;
        playSound(getSound(584));
        steps::switchTo(kTitle, 0.3, 0.3);
      });
    }
    addKeyStateListener("0", [this](bool pressed) {
      if (!enabled() || !pressed) return;
      _UN += 1;
      const double count = _UN;
      if (count == std::floor(count) && count >= 1 && count <= 5) {
        // Block 1 is 0-30, block k > 1 is 30(k-1)+1 to 30k.
        const auto block = static_cast<int32_t>(count);
        steps::appendProgress(block == 1 ? 0 : 30 * (block - 1) + 1, 30 * block);
      } else if (count > 5) {
        _UN = 0;
      }
      steps::sound(605, 2);
    });
  }
};

VIRELON_REGISTER(SceneEvents_48)

}  // namespace scripts
