// The on-screen joystick driven by the mouse.
#include "engine/EngineFixture.h"
#include "platform/display/Png.h"
#include "virelon/models/Joystick.h"

using enginetest::EngineTest;
using virelon::Engine;
using virelon::models::Joystick;

namespace {

class OnScreenJoystick : public EngineTest {
 protected:
  // The base SetUp runs first, then both images go into the fixture's folder so that they exist
  // before a test calls start() and adds a stick. Their sizes, 100 and 40, decide the radii that
  // the tests expect.
  void SetUp() override {
    EngineTest::SetUp();
    writeImage("assets/data/outer-joystick.png", 100);
    writeImage("assets/data/inner-joystick.png", 40);
  }
  void writeImage(const std::string& path, int size) {
    platform::BitmapData image(size, size, true, 0xFF808080);
    folder.writeBytes(path, platform::encodePng(image));
  }
};

TEST(OnScreenJoystickFiles, ImageNameByScale) {
  // Scale 3 has no image of its own and takes the 4x one, the next larger size; 1.5 and 2 match
  // theirs exactly.
  const std::pair<double, const char*> rows[] = {
      {1, "assets/data/outer-joystick.png"}, {1.5, "assets/data/outer-joystick@1.5x.png"},
      {2, "assets/data/outer-joystick@2x.png"}, {3, "assets/data/outer-joystick@4x.png"},
      {4, "assets/data/outer-joystick@4x.png"}};
  for (const auto& [scale, path] : rows) {
    Engine::SCALE = scale;
    EXPECT_EQ(Joystick::imagePath("outer-joystick"), path);
  }
  // SCALE is static and outlives this test, so it goes back to 1 for the tests that run later in
  // the process.
  Engine::SCALE = 1;
}

TEST_F(OnScreenJoystick, HoldDragAndRelease) {
  start();
  Joystick::addJoystick(0, 100, 50);
  EXPECT_EQ(Joystick::getJoystickCenter(0), 100);
  EXPECT_EQ(Joystick::getJoystickCenter(0, false), 50);
  // 50 is half of the 100-pixel outer image. The 30 on the next line equals that 50 less half of
  // the 40-pixel inner image.
  EXPECT_EQ(Joystick::getJoystickRadius(0, false), 50);
  EXPECT_EQ(Joystick::getJoystickRadius(0), 30);
  EXPECT_EQ(Joystick::getTouchRegionPropertyForRJ(0, 1), 0);  // a fixed stick has no region

  // A press that misses the stick leaves it released (F10).
  platform().mouseMove(400, 400);
  platform().mouseDown();
  EXPECT_FALSE(Joystick::isJoystickPressed(0));
  platform().mouseUp();

  Joystick::setDefaultDirection(0, 45);
  // The press lands 5 pixels above the centre (100, 50), well inside the stick, so it takes hold.
  platform().mouseMove(100, 45);
  platform().mouseDown();
  EXPECT_TRUE(Joystick::isJoystickPressed(0));
  platform().mouseMove(100, 20);  // straight up, beyond the knob's 20 pixels of travel
  // The pointer is 30 pixels from the centre, but the distance is a fraction of full travel and
  // stops at 1.
  EXPECT_DOUBLE_EQ(Joystick::getJoystickDisDir(0), 1);
  // Stage y grows downwards, so straight up is -90 degrees, reported as 270.
  EXPECT_NEAR(Joystick::getJoystickDisDir(0, false), 270, 1e-6);
  platform().mouseUp();
  EXPECT_FALSE(Joystick::isJoystickPressed(0));
  EXPECT_EQ(Joystick::getJoystickDisDir(0), 0);
  // A released stick reports distance 0 and falls back to the default direction set above, not to
  // the last one dragged.
  EXPECT_EQ(Joystick::getJoystickDisDir(0, false), 45);
}

TEST_F(OnScreenJoystick, ReplacingAStickRemovesItsImages) {
  start();
  Joystick::addJoystick(0, 100, 50);
  auto& root = *virelon::app::ApplicationMain::universal;
  // Counted with one stick already present, so a replacement that left the old images behind would
  // raise the number.
  const int children = root.numChildren();
  Joystick::addJoystick(0, 200, 50);
  EXPECT_EQ(root.numChildren(), children);
  Joystick::removeJoystick(0);
  // Two children go, the outer and the inner image of the stick.
  EXPECT_EQ(root.numChildren(), children - 2);
  EXPECT_EQ(Joystick::getJoystickCenter(0), 0);
}

}  // namespace
