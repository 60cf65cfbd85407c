// Mouse buttons, wheel, touch points, swipes and the pointer position.
#include "engine/EngineFixture.h"
#include "virelon/input/InputEvent.h"

using enginetest::EngineTest;
using enginetest::Probe;
using virelon::Engine;
using virelon::Input;

namespace {

using Pointer = EngineTest;

TEST_F(Pointer, ButtonsAndWheel) {
  start();
  platform().mouseDown();
  // A second press in the same step must not upset the state: one release is enough to leave the
  // button up.
  platform().mouseDown();
  platform().mouseUp();
  EXPECT_TRUE(Input::mousePressed);
  EXPECT_TRUE(Input::mouseReleased);
  EXPECT_FALSE(Input::mouseDown);
  Input::update();
  EXPECT_FALSE(Input::mousePressed);
  platform().mouseDown();
  Input::update();
  platform().mouseDown();  // held: no second press
  EXPECT_FALSE(Input::mousePressed);
  platform().mouseUp(2);  // a release without a press still counts
  EXPECT_TRUE(Input::rightMouseReleased);
  platform().mouseWheel(3);
  platform().mouseWheel(-1);
  EXPECT_EQ(Input::mouseWheelDelta, -1);  // overwritten, not summed
  Input::update();
  // update resets the delta but not the mouseWheel flag, which the next line still finds true.
  EXPECT_EQ(Input::mouseWheelDelta, 0);
  EXPECT_TRUE(Input::mouseWheel);
}

TEST_F(Pointer, PositionInStageUnitsWithoutTheLetterbox) {
  start();
  Engine::screenOffsetX = 40;
  Engine::screenScaleX = 2;
  Engine::screenOffsetY = 0;
  Engine::screenScaleY = 2;
  platform().mouseMove(140, 30);
  Input::update();
  // The offset is removed before scaling: (140 - 40) / 2 = 50 and (30 - 0) / 2 = 15. Scaling first
  // would give 140 / 2 - 40 = 30.
  EXPECT_EQ(Input::mouseX, 50);
  EXPECT_EQ(Input::mouseY, 15);
}

TEST_F(Pointer, SwipeDirections) {
  struct Row {
    double dx, dy;
    int direction;
  } rows[] = {{3, -3, 2}, {-4, 3, 0}, {0, 5, 3}, {0, 0, 2}, {6, 1, 1}, {-3, -3, 2}};
  for (const Row& r : rows) {
    Input::onSwipe(r.dx, r.dy);
    EXPECT_EQ(Input::swipeDirection, r.direction) << r.dx << "," << r.dy;
  }
  // swipeDirection is static; -1 leaves no swipe pending for a later test.
  Input::swipeDirection = -1;
}

TEST_F(Pointer, ASwipeIsDeliveredAtTheEndOfTheNextStep) {
  start();
  Probe swiped;
  engine().whenSwipedListeners = core::makeList({swiped.fn});
  std::vector<bool> flagInStep;
  engine().whenUpdatedListeners = core::makeList({core::Value::function([&](std::span<const core::Value>) {
    // Runs once per step and keeps the flag's value as listeners see it, so the vector shows in
    // which step the swipe was visible.
    flagInStep.push_back(Input::swipedRight);
    return core::Value();
  })});
  // A quick drag to the right with the mouse is recognised.
  platform().mouseMove(10, 100);
  platform().mouseDown();
  platform().mouseMove(120, 110);
  platform().mouseUp();
  // The drag covers 110 pixels across and 10 down, so the horizontal part wins and the code is 1,
  // recognised before any step has run.
  EXPECT_EQ(Input::swipeDirection, 1);
  frame(31);
  EXPECT_EQ(swiped.calls, 1);
  // Three steps ran. The swipe is delivered at the end of the first, after its update listeners,
  // so they see the flag only in the second, and it is cleared again by the third.
  EXPECT_EQ(flagInStep, (std::vector<bool>{false, true, false}));
}

TEST_F(Pointer, TouchPoints) {
  start();
  Probe began;
  // Starts as true so that only a listener that really ran, and found no entry for the touch, can
  // turn it false.
  bool ownTouchSeen = true;
  engine().whenMTStartListeners = core::makeList({began.fn, core::Value::function([&](std::span<const core::Value>) {
                                                    ownTouchSeen = Input::multiTouchPoints->contains("7");
                                                    return core::Value();
                                                  })});
  platform().touchBegin(7, 1, 1);
  // This has to be checked before touches 8 and 9: by then point 7 is in the map, and the same
  // listener would set the variable back to true.
  EXPECT_FALSE(ownTouchSeen);  // listeners run before the bookkeeping
  platform().touchBegin(8, 2, 2);
  platform().touchBegin(9, 3, 3);
  platform().touchEnd(8, 2, 2);
  EXPECT_EQ(began.calls, 3);
  EXPECT_EQ(Input::numTouches, 2);
  // Keys are the touch ids as strings, and ending the middle touch leaves the others in order.
  EXPECT_EQ(Input::multiTouchPoints->keys(), (std::vector<std::string>{"7", "9"}));
  EXPECT_EQ(began.args[0][0].objectAs<virelon::InputEvent>()->touchPointID, 7);
}

}  // namespace
