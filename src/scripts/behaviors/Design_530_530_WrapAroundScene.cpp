// Wraps its actor around the scene: once it has wholly crossed a margin line near one edge it is
// put back in just past the margin line of the opposite edge, horizontally and vertically. Whatever
// moves the actor drives it across; this behaviour only moves it back in.
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_530_530_WrapAroundScene : public ActorBehavior<Design_530_530_WrapAroundScene> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _WrapX, "Wrap X", 16.0)
  VIRELON_ATTR(double, _WrapY, "Wrap Y", 16.0)

  void init() override {
    actor->makeAlwaysSimulate();
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (enabled()) wrap();
    });
  }

 private:
  // Each test reads the position the ones before it left.
  void wrap() {
    const double sceneW = getSceneWidth(), sceneH = getSceneHeight();
    const double w = actor->getWidth(), h = actor->getHeight();
    if (_WrapX > actor->getX() + w) actor->setX(sceneW - _WrapX);
    if (_WrapY > actor->getY() + h) actor->setY(sceneH - _WrapY);
    if (actor->getX() > sceneW - _WrapX) actor->setX(_WrapX - w);
    if (actor->getY() > sceneH - _WrapY) actor->setY(_WrapY - h);
  }
};

VIRELON_REGISTER(Design_530_530_WrapAroundScene)

}  // namespace scripts
