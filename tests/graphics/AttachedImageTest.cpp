// Attached images: placement in scene units with the parent's anchor and the origin, the
// scale update, the tweens, attaching to actors and layers, stacking order and filters.
#include <gtest/gtest.h>

#include "virelon/Config.h"
#include "virelon/engine/Engine.h"
#include "virelon/graphics/BitmapWrapper.h"
#include "virelon/graphics/ImageFunctions.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Layers.h"

namespace {

using virelon::Engine;
using virelon::graphics::BitmapWrapper;
using virelon::graphics::ImageFunctions;
using virelon::utils::motion::TweenManager;

// Each call makes a separate opaque red picture, 8 wide and 4 high, so images attached in the same
// test share no bitmap or position.
std::shared_ptr<BitmapWrapper> wrapper() {
  return std::make_shared<BitmapWrapper>(
      std::make_shared<platform::Bitmap>(platform::BitmapData::create(8, 4, true, 0xFFFF0000)));
}

class AttachedImage : public ::testing::Test {
 protected:
  // A fresh game model is installed before each test, so nothing registered in one test reaches
  // the next.
  void SetUp() override {
    virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
  }
  void TearDown() override {
    // The scale and the tween manager's list are static. Without this reset, a test that leaves
    // the scale at 3 or a tween running would change the numbers of the next one.
    Engine::SCALE = 1;
    TweenManager::resetStatics();
  }
};

// imgX and imgY are in scene units, while x() and y() are those units times the scale, so the two
// differ whenever the scale is not 1.
TEST_F(AttachedImage, PlacementAnchorAndOrigin) {
  Engine::SCALE = 2;
  auto img = wrapper();
  EXPECT_EQ(img->x(), 0) << "not placed until a setter runs";
  img->set_imgX(10);
  EXPECT_EQ(img->x(), 20);
  EXPECT_EQ(img->imgX, 10);
  EXPECT_EQ(img->y(), 0);

  // The origin moves the wrapper by 8 * 2 = 16 and the picture inside it by -16. The two cancel
  // out, so the visible corner stays at 20 while the wrapper's own point moves to 36.
  img->setOrigin(8, 4);
  EXPECT_EQ(img->x(), 20 + 16);
  EXPECT_EQ(img->y(), 8);
  EXPECT_EQ(img->img->x(), -16);
  EXPECT_EQ(img->img->y(), -8);
  EXPECT_EQ(img->imgX, 10);
  img->setOrigin(8, 4);  // again: nothing moves
  EXPECT_EQ(img->x(), 36);

  // A new scale places the wrapper and the picture inside it as the setters would.
  Engine::SCALE = 3;
  // Both positions are worked out again from scene units: (10 + 8) * 3 = 54 outside and -8 * 3 =
  // -24 inside.
  img->updateScale();
  EXPECT_EQ(img->x(), (10 + 8) * 3);
  EXPECT_EQ(img->img->x(), -24) << "the picture follows the scale too";
  EXPECT_EQ(img->x() + img->img->x(), 30) << "the picture's corner stays at imgX";

  // The anchor of an actor (its picture 5 and 3 pixels inside it), read live.
  Engine::SCALE = 1;
  auto actor = virelon::models::Actor::create({});
  actor->cacheAnchor = {-5, -3};
  auto onActor = wrapper();
  // The anchor is subtracted from the requested place: 10 - (-5) = 15 across and 0 - (-3) = 3
  // down.
  ImageFunctions::attachImageToActor(onActor, actor, 10, 0);
  EXPECT_EQ(onActor->x(), 15);
  EXPECT_EQ(onActor->y(), 3);
  actor->cacheAnchor = {-7, 0};
  // The changed anchor is picked up by this call: 10 - (-7) = 17.
  onActor->updatePosition();
  EXPECT_EQ(onActor->x(), 17);
  actor->removeAttachedImages();
  EXPECT_FALSE(onActor->anchorBound());
  // With the anchor released nothing is subtracted any more, so the same imgX of 10 now gives 10.
  onActor->updatePosition();
  EXPECT_EQ(onActor->x(), 10);
  EXPECT_EQ(onActor->parent(), nullptr);
}

TEST_F(AttachedImage, Tweens) {
  auto img = wrapper();
  EXPECT_FALSE(img->hasTweenProps());
  // The tween properties are made on first request and the same object is returned afterwards, so
  // this reference stays good for the whole test.
  auto& props = img->get_tweenProps();
  EXPECT_EQ(&props, &img->get_tweenProps());
  props.cancel();  // never ran: nothing
  EXPECT_TRUE(TweenManager::activeObjects().empty());

  // Durations are in seconds but update takes milliseconds: 0.05 is 50 ms, or five updates of 10.
  ImageFunctions::moveImageTo(img, 10, 20, 0.05);
  ImageFunctions::spinImageTo(img, 90, 0.05);
  ImageFunctions::fadeImageTo(img, 0.5, 0.05);
  ImageFunctions::growImageTo(img, 2, 3, 0.05);
  // One pause holds all four tweens, so the 30 ms that follow leave every value at its start.
  props.pause();
  for (int i = 0; i < 3; ++i) TweenManager::update(10);
  EXPECT_EQ(img->imgX, 0);
  EXPECT_EQ(img->rotation(), 0);
  EXPECT_EQ(img->alpha(), 1);
  props.unpause();
  for (int i = 0; i < 5; ++i) TweenManager::update(10);
  EXPECT_EQ(img->imgX, 10);
  EXPECT_EQ(img->imgY, 20);
  EXPECT_DOUBLE_EQ(img->rotation(), 90);
  EXPECT_DOUBLE_EQ(img->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(img->scaleX(), 2);
  EXPECT_DOUBLE_EQ(img->scaleY(), 3);

  // Restarting a running move starts from where the image is.
  ImageFunctions::moveImageTo(img, 110, 20, 0.1);
  // Half of the 100 ms has passed, so the image is halfway: 10 + (110 - 10) / 2 = 60.
  for (int i = 0; i < 5; ++i) TweenManager::update(10);
  EXPECT_EQ(img->imgX, 60);
  // The relative move counts from the current 60, not from the unfinished target of 110, so it
  // ends at 65.
  ImageFunctions::moveImageBy(img, 5, 0, 0.1);
  EXPECT_EQ(props.xy.startValue1, 60);
  EXPECT_EQ(props.xy.endValue1, 65);
  // The turn is added to the present rotation: 90 + 10 = 100.
  ImageFunctions::spinImageBy(img, 10, 0);
  EXPECT_DOUBLE_EQ(props.angle.endValue, 100);
  props.cancel();
  EXPECT_TRUE(TweenManager::activeObjects().empty());
}

TEST_F(AttachedImage, AttachingAndStackingOrder) {
  virelon::Config::antialias = true;
  auto actor = virelon::models::Actor::create({});
  // Counted rather than assumed, so the indices below hold however many children an actor starts
  // with.
  const int own = actor->numChildren();  // the actor's own picture and anything else it holds
  auto top = wrapper(), back = wrapper();
  ImageFunctions::attachImageToActor(top, actor, 0, 0, 1);
  // Going in at index 0 pushes every other child up by one, which is why top is found at own + 1
  // and not at own.
  ImageFunctions::attachImageToActor(back, actor, 0, 0, 2);
  EXPECT_EQ(ImageFunctions::getOrderForImage(top), own + 1);
  EXPECT_EQ(ImageFunctions::getOrderForImage(back), 0) << "behind the actor's own picture";
  EXPECT_TRUE(top->get_smoothing());
  virelon::Config::antialias = false;
  ImageFunctions::attachImageToActor(top, actor, 0, 0);
  EXPECT_EQ(actor->attachedImages.size(), 3u) << "an actor lists an image as often as it is attached";

  auto layer = std::make_shared<virelon::models::Layer>(3, "L", 0, 1, 1, 1, platform::BlendMode::Normal, nullptr);
  const int layerChildren = layer->numChildren();
  auto img = wrapper();
  ImageFunctions::attachImageToLayer(img, layer, 1, 2);
  ImageFunctions::attachImageToLayer(img, layer, 1, 2);
  EXPECT_EQ(layer->attachedImages.size(), 1u) << "a layer lists it once";
  // Indices start at zero, so the old child count is the index of the one image added on top.
  // Attaching it twice adds no second child.
  EXPECT_EQ(ImageFunctions::getOrderForImage(img), layerChildren);

  // Moving within the parent's children.
  ImageFunctions::bringImageForward(img);  // already on top
  EXPECT_EQ(ImageFunctions::getOrderForImage(img), layerChildren);
  ImageFunctions::bringImageToBack(img);
  EXPECT_EQ(ImageFunctions::getOrderForImage(img), 0);
  ImageFunctions::bringImageBack(img);  // already at the bottom
  EXPECT_EQ(ImageFunctions::getOrderForImage(img), 0);
  ImageFunctions::bringImagetoFront(img);
  EXPECT_EQ(ImageFunctions::getOrderForImage(img), layerChildren);
  ImageFunctions::setOrderForImage(img, 1);
  EXPECT_EQ(ImageFunctions::getOrderForImage(img), 1);
  // With the image attached the valid indices run from 0 to layerChildren, so this is the first
  // one past the end.
  ImageFunctions::setOrderForImage(img, layerChildren + 1);  // out of range: nothing
  EXPECT_EQ(ImageFunctions::getOrderForImage(img), 1);

  ImageFunctions::removeImage(img);
  EXPECT_TRUE(layer->attachedImages.empty());
  EXPECT_EQ(ImageFunctions::getOrderForImage(img), -1);
  ImageFunctions::removeImage(back);
  // The list held top, back and top again; removing back leaves both entries of top.
  EXPECT_EQ(actor->attachedImages.size(), 2u);
  // None and detached images: nothing happens.
  ImageFunctions::bringImageForward(img);
  ImageFunctions::removeImage(nullptr);
  EXPECT_EQ(ImageFunctions::getOrderForImage(nullptr), -1);
}

TEST_F(AttachedImage, OnlyTheLastFilterStays) {
  auto img = wrapper();
  ImageFunctions::setFilterForImage(img, ImageFunctions::createBrightnessFilter(50));
  auto tint = ImageFunctions::createTintFilter(0x00FF00);
  ImageFunctions::setFilterForImage(img, tint);
  ASSERT_EQ(img->img->filters().size(), 1u);
  // The list holds filters by their base type, so the cast comes first. Comparing matrices then
  // tells the tint from the brightness filter set before it.
  auto* shown = dynamic_cast<const platform::ColorMatrixFilter*>(img->img->filters()[0].get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->matrix(), tint->matrix());
  EXPECT_TRUE(img->filters().empty()) << "the wrapper itself carries none";
  ImageFunctions::clearFiltersForImage(img);
  EXPECT_TRUE(img->img->filters().empty());
}

}  // namespace
