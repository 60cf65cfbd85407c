// Frames of an every-scene atlas that were decoded because a scene showed them are released once
// a later scene has run without showing them, and decoded again when an actor shows them anew.
// Images held elsewhere (a script's copy of an actor's image) stay as they are, and an atlas
// loaded whole keeps its members loaded. Under a GPU renderer the frames left loaded give up
// their decoded copies once the scene settles.
#include "actor/ActorWorld.h"
#include "virelon/graphics/GLUtil.h"
#include "virelon/models/actor/Animation.h"
#include "virelon/models/actor/Sprite.h"

namespace {

using namespace actortest;
using virelon::models::Animation;
using virelon::models::Sprite;
using virelon::graphics::GLUtil;

class UnshownFrames : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    writeScene({1, {{10, "Front", 0}}, {}});                            // shows nothing of the sprite
    writeScene({2, {{10, "Front", 0}}, {{3, kBoxType, 50, 50, 10}}});  // shows it again
    writeScene({3, {{10, "Front", 0}}, {}});
  }

  std::shared_ptr<Sprite> box() {
    return std::dynamic_pointer_cast<Sprite>(virelon::Data::get().resources.get(kSprite));
  }

  // Switches and runs the new scene's first frames (the release comes after them).
  void enter(int32_t sceneID) {
    engine().switchScene(sceneID);
    for (int i = 0; i < 4; ++i) frame(11);
    ASSERT_EQ(engine().scene->ID, sceneID);
  }
};

TEST_F(UnshownFrames, AreReleasedAfterASceneThatDoesNotShowThemAndDecodedAgainWhenShown) {
  start(kSimpleConfig);
  auto sprite = box();
  ASSERT_NE(sprite, nullptr);
  Animation& idle = *sprite->animations.at(0);
  Animation& walk = *sprite->animations.at(1);
  ASSERT_TRUE(idle.graphicsLoaded);
  ASSERT_TRUE(walk.graphicsLoaded);
  // A script's copy of the actor's image, and a frame nobody else holds.
  std::shared_ptr<platform::BitmapData> held = engine().getActor(57)->getCurrentImage();
  ASSERT_EQ(held, idle.frame(0));
  std::weak_ptr<platform::BitmapData> walkFrame = walk.frame(1);

  enter(1);
  EXPECT_FALSE(idle.graphicsLoaded);
  EXPECT_FALSE(walk.graphicsLoaded);
  EXPECT_EQ(idle.frame(0), Animation::unloadedImage());
  EXPECT_TRUE(walk.frames.empty());
  EXPECT_EQ(walk.frame(1), Animation::unloadedImage());
  EXPECT_TRUE(walkFrame.expired()) << "the frame's memory is given back";
  EXPECT_TRUE(sprite->isAtlasActive()) << "the atlas stays active";
  ASSERT_TRUE(held->readable()) << "the held image is not disposed";
  EXPECT_EQ(held->width(), 16);
  EXPECT_EQ(held->getPixel32(5, 5), 0xFFE04040u);

  enter(2);
  ASSERT_TRUE(idle.graphicsLoaded) << "the same lazy load as the first time";
  ASSERT_TRUE(walk.graphicsLoaded);
  const ActorPtr actor = engine().getActor(3);
  ASSERT_NE(actor, nullptr);
  const auto shown = actor->getCurrentImage();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, held) << "decoded anew";
  EXPECT_EQ(shown, idle.frame(0));
  ASSERT_EQ(shown->width(), held->width());
  ASSERT_EQ(shown->height(), held->height());
  int differing = 0;
  for (int y = 0; y < shown->height(); ++y) {
    for (int x = 0; x < shown->width(); ++x) differing += shown->getPixel32(x, y) != held->getPixel32(x, y);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(walk.frame(0)->getPixel32(3, 3), 0xFF40E040u);
  EXPECT_EQ(walk.frame(1)->getPixel32(3, 3), 0xFF4040E0u);
  EXPECT_FLOAT_EQ(actor->cacheWidth, 16);  // sized from the decoded frame, not the placeholder
}

TEST_F(UnshownFrames, StayWhileShownLatelyOrLoadedWithTheirWholeAtlas) {
  start(kSimpleConfig);
  auto sprite = box();
  ASSERT_NE(sprite, nullptr);
  const Animation& idle = *sprite->animations.at(0);
  // An actor asked for the next scene shows the sprite there.
  engine().createActorInNextScene(type(kBoxType), 70, 80, 0);
  enter(1);
  ASSERT_EQ(engine().allActors.size(), 1u);
  EXPECT_TRUE(idle.graphicsLoaded);
  // The same scene again (a restart) keeps what its last run showed; a second scene after it
  // that shows nothing of the sprite releases it.
  enter(1);
  EXPECT_TRUE(engine().allActors.empty());
  EXPECT_TRUE(idle.graphicsLoaded);
  enter(3);
  EXPECT_FALSE(idle.graphicsLoaded);
  // The atlas loaded whole (unloaded, then loaded, as a script's request does) loads every
  // member at once and keeps them so until it is unloaded.
  virelon::Data::get().unloadAtlas(1);
  virelon::Data::get().loadAtlas(1);
  EXPECT_TRUE(idle.graphicsLoaded);
  enter(1);
  EXPECT_TRUE(idle.graphicsLoaded);
  EXPECT_TRUE(sprite->animations.at(1)->graphicsLoaded);
}

TEST_F(UnshownFrames, StayWhileAnAtlasLoadedWholeHoldsTheirActorType) {
  // A second atlas, never active by itself, whose one member is the box's actor type.
  writeGameFile("game.json", R"({ "config": { "stageWidth": 320, "stageHeight": 180, "initSceneID": 0,
      "physicsMode": "SIMPLE_PHYSICS", "scaleMode": "NO_SCALING" },
    "groups": [ { "id": 4, "name": "Hazards" } ],
    "atlases": [ { "id": 1, "name": "Everything", "allScenes": true, "members": [7] },
                 { "id": 2, "name": "Boxes", "allScenes": false, "members": [20] } ] })");
  start(kSimpleConfig);
  auto sprite = box();
  ASSERT_NE(sprite, nullptr);
  const Animation& walk = *sprite->animations.at(1);
  // Loaded whole, the second atlas holds the type and so its sprite through a scene that shows
  // nothing of it; once it is unloaded, the next such scene releases the frames.
  virelon::Data::get().loadAtlas(2);
  enter(1);
  ASSERT_FALSE(walk.shownLately());
  EXPECT_TRUE(walk.graphicsLoaded);
  virelon::Data::get().unloadAtlas(2);
  enter(3);
  EXPECT_FALSE(walk.graphicsLoaded);
}

// Under a GPU renderer the frames a scene holds give up their decoded copies once it settles
// (what it drew lives in textures; the rest is decoded again when drawn or read) and read the
// same pixels afterwards; without one every frame keeps its pixels.
class SettledFrames : public UnshownFrames, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    GLUtil::upload = nullptr;
    UnshownFrames::TearDown();
  }
};

TEST_P(SettledFrames, GiveUpTheirDecodedCopiesOnlyUnderAGpuRenderer) {
  const bool gpu = GetParam();
  // Stands for the renderer's upload: only whether one is installed matters here.
  if (gpu) GLUtil::upload = [](platform::BitmapData&, bool) { return true; };
  start(kSimpleConfig);
  auto sprite = box();
  ASSERT_NE(sprite, nullptr);
  Animation& walk = *sprite->animations.at(1);  // loaded, not shown
  ASSERT_TRUE(walk.graphicsLoaded);
  EXPECT_TRUE(walk.frame(1)->pixelsHeld());
  enter(2);
  ASSERT_TRUE(walk.graphicsLoaded);
  EXPECT_EQ(walk.frame(0)->pixelsHeld(), !gpu);
  EXPECT_EQ(walk.frame(1)->pixelsHeld(), !gpu);
  EXPECT_TRUE(walk.frame(1)->readable());
  EXPECT_EQ(walk.frame(1)->getPixel32(3, 3), 0xFF4040E0u) << "decoded again, the same";
  EXPECT_TRUE(walk.frame(1)->pixelsHeld());
  EXPECT_EQ(walk.frame(0)->pixelsHeld(), !gpu) << "its sibling stays given up";
}

INSTANTIATE_TEST_SUITE_P(Renderers, SettledFrames, ::testing::Bool());

}  // namespace
