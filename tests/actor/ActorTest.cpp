// Actors in the world, headless: placed and created actors, motion in simple physics, ids,
// recycling and reuse, removal, layers and the HUD, animations, listeners and screen states.
#include "actor/ActorWorld.h"
#include "core/Listeners.h"
#include "platform/display/Graphics.h"
#include "virelon/graphics/AbstractAnimation.h"
#include "virelon/graphics/G.h"
#include "virelon/models/actor/Animation.h"
#include "virelon/models/scene/Layers.h"

namespace {

using namespace actortest;
using enginetest::Probe;

class Actors : public ActorWorld {};

TEST_F(Actors, SimplePhysicsMovesBySpeedEveryStep) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->physicsMode, virelon::models::kSimplePhysics);
  EXPECT_DOUBLE_EQ(box->getX(), 20);
  EXPECT_DOUBLE_EQ(box->getY(), 30);
  box->setXVelocity(100);
  box->rSpeed = 90;
  frame(11);
  EXPECT_DOUBLE_EQ(box->getX(false), 30);
  EXPECT_NEAR(box->realAngle, 0.9, 1e-12);
  frame(10);
  frame(10);
  EXPECT_DOUBLE_EQ(box->getX(false), 50);
  // The drawing transform follows once per frame: origin (8, 8) at the frame centre.
  EXPECT_DOUBLE_EQ(box->matrix().tx, box->realX);
}

TEST_F(Actors, IdsFromTheDataAndNewIdsAboveThem) {
  start(kSimpleConfig);
  EXPECT_EQ(engine().nextID, 57);
  ActorPtr a = engine().createActorOfType(type(kBoxType), 0, 0, 10);
  ActorPtr b = engine().createActorOfType(type(kBoxType), 0, 0, 10);
  EXPECT_EQ(a->ID, 58);
  EXPECT_EQ(b->ID, 59);
  virelon::models::ActorInstance placed(120, 0, 0, 1, 1, 10, 0, 3, kBoxType, std::nullopt, false);
  engine().createActor(placed);
  EXPECT_EQ(engine().nextID, 120);
  core::TraceCapture traces;
  EXPECT_EQ(engine().createActorOfType(nullptr, 0, 0, 10), nullptr);
  EXPECT_TRUE(traced(traces, "Tried to create actor with null or invalid type."));
  EXPECT_TRUE(engine().getActorsOfType(nullptr).empty());
  EXPECT_TRUE(traced(traces, "Error: getActorsOfType was passed a null type"));
  EXPECT_EQ(engine().getActorsOfType(type(kMinimalType)).size(), 0u);
}

TEST_F(Actors, ARecycledActorIsParkedThenRevivedInTheWrittenOrder) {
  start(kSimpleConfig);
  auto boxType = type(kBoxType);
  ActorPtr first = engine().createActorOfType(boxType, 40, 40, 10);
  ActorPtr second = engine().createActorOfType(boxType, 60, 40, 10);
  std::vector<std::string> log;
  auto note = [&log](const char* what) {
    return core::Value::function([&log, what](std::span<const core::Value>) {
      log.emplace_back(what);
      return core::Value();
    });
  };
  first->whenKilledListeners->push_back(note("killed"));
  engine().whenTypeGroupDiesListeners[boxType.get()] = core::makeList({note("type dies")});
  engine().whenTypeGroupDiesListeners[engine().groupOf(3).get()] = core::makeList({note("group dies")});
  engine().whenTypeGroupCreatedListeners[boxType.get()] = core::makeList({note("type created")});
  first->setActorValue("coins", 3);
  first->switchAnimation("Walk");
  first->fadeTo(0.25, 0);
  first->anchorToScreen();
  engine().recycleActor(first);
  engine().recycleActor(first);  // parking twice does nothing
  EXPECT_EQ(log, (std::vector<std::string>{"killed", "type dies", "group dies"}));
  EXPECT_TRUE(first->recycled);
  EXPECT_EQ(first->getX(false), 1000000);
  EXPECT_EQ(engine().getActor(first->ID), nullptr);
  EXPECT_EQ(first->layer, nullptr);
  EXPECT_FALSE(first->isHUD);
  EXPECT_EQ(first->getAnimation(), "Idle");  // the default again
  EXPECT_FALSE(first->drawsImage());
  EXPECT_TRUE(first->whenKilledListeners->empty());
  auto ofType = engine().getActorsOfType(boxType);
  EXPECT_NE(std::find(ofType.begin(), ofType.end(), first), ofType.end());  // still of its type

  engine().recycleActor(second);
  log.clear();
  ActorPtr again = engine().getRecycledActorOfType(boxType, 100, 50, 1);
  EXPECT_EQ(again, first);  // the first parked is reused first
  EXPECT_EQ(again->ID, first->ID);
  EXPECT_FALSE(again->recycled);
  EXPECT_EQ(engine().getActor(again->ID), again);
  EXPECT_FALSE(again->hasActorValue("coins"));
  EXPECT_EQ(again->getAnimation(), "Idle");
  EXPECT_TRUE(again->drawsImage());
  EXPECT_DOUBLE_EQ(again->alpha(), 1);
  EXPECT_DOUBLE_EQ(again->getX(), 100);
  EXPECT_EQ(again->layer, engine().middleLayer.get());
  EXPECT_EQ(log, std::vector<std::string>{"type created"});

  engine().optimizePool();  // the other parked one leaves the pool
  const auto* pool = engine().getRecycledActorsOfType(boxType);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(std::find(pool->begin(), pool->end(), second), pool->end());
  EXPECT_TRUE(second->destroyed);
  ActorPtr fresh = engine().getRecycledActorOfType(boxType, 0, 0, 0);
  EXPECT_NE(fresh, second);
  EXPECT_EQ(fresh->ID, 60);
}

TEST_F(Actors, KillLeaveScreenRecyclesInTheStepWithoutAnUpdate) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  Probe updated;
  box->whenUpdatedListeners->push_back(updated.fn);
  box->killSelfAfterLeavingScreen();
  box->setX(-100);
  frame(11);
  EXPECT_TRUE(box->recycled);
  EXPECT_EQ(updated.calls, 0);
}

TEST_F(Actors, DyingActorsLeaveAtTheNextFrameAndStayInThePool) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  box->die();
  EXPECT_FALSE(box->isAlive());
  frame(11);
  EXPECT_EQ(engine().getActor(57), nullptr);
  EXPECT_TRUE(box->destroyed);
  EXPECT_TRUE(engine().getActorsOfType(type(kBoxType)).empty());
  ActorPtr next = engine().getRecycledActorOfType(type(kBoxType), 0, 0, 0);
  EXPECT_NE(next, box);  // a removed actor is never reused
}

TEST_F(Actors, PlacedActorsSitOnTheirLayersAndMoveBetweenThem) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57), hazard = engine().getActor(5);
  EXPECT_EQ(box->getLayerName(), "Front");
  EXPECT_EQ(hazard->getLayerName(), "Back");
  EXPECT_EQ(engine().getNumberOfActorsWithinLayer(engine().topLayer), 1 + 1);  // and the camera
  hazard->bringForward();
  EXPECT_EQ(hazard->getLayerName(), "Middle");
  box->bringForward();  // already the front layer
  EXPECT_EQ(box->getLayerName(), "Front");
  box->anchorToScreen();
  EXPECT_TRUE(box->isAnchoredToScreen());
  box->bringToFront();  // a HUD actor ignores it
  EXPECT_EQ(box->layer, engine().hudLayer.get());
  box->unanchorFromScreen();
  EXPECT_EQ(box->getLayerName(), "Front");
  EXPECT_EQ(box->cachedLayer, nullptr);
  EXPECT_EQ(box->getZIndex(), engine().topLayer->actorContainer->numChildren() - 1);
  box->setZIndex(-5);
  EXPECT_EQ(box->getZIndex(), 0);
  box->setZIndex(1000);
  EXPECT_EQ(box->getZIndex(), 1);
}

TEST_F(Actors, AnimationSwitchKeepsThePictureAndRestarts) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  EXPECT_EQ(box->getAnimation(), "Idle");
  EXPECT_DOUBLE_EQ(box->cacheWidth, 16);
  ASSERT_NE(box->simpleShapesOf("Idle"), nullptr);
  EXPECT_EQ(box->simpleShapesOf("Idle")->size(), 1u);
  EXPECT_NE(box->animationMap.count("recyclingDefault"), 0u);
  box->switchAnimation("Walk");
  EXPECT_EQ(box->getNumFrames(), 2);
  for (int i = 0; i < 11; ++i) box->internalUpdate(10, true);
  EXPECT_EQ(box->getCurrentFrame(), 1);
  box->setAnimation("Walk");  // the one shown: not restarted
  EXPECT_EQ(box->getCurrentFrame(), 1);
  box->switchAnimation("Walk", true);
  EXPECT_EQ(box->getCurrentFrame(), 0);
  box->setAnimation("No such");
  EXPECT_EQ(box->getAnimation(), "Walk");
  EXPECT_DOUBLE_EQ(box->getX(), 20);  // the same origin: the picture stays

  // Moving the origin to the frame's corner moves the stored position, not the picture.
  box->setOriginPoint(0, 0);
  EXPECT_DOUBLE_EQ(box->currOffset.x, -8);
  EXPECT_DOUBLE_EQ(box->getX(false), 20);
}

TEST_F(Actors, TheRecyclingPlaceholderKeepsTheMaskAndEmptyFiltersShowTheFrames) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  const auto mask = box->shape();
  ASSERT_NE(mask, nullptr);
  box->switchAnimation("recyclingDefault");
  EXPECT_EQ(box->getAnimation(), "recyclingDefault");
  EXPECT_EQ(box->shape(), mask) << "the placeholder has no shapes: the mask stays";
  box->switchToDefaultAnimation();

  // An empty list of filters leaves the frames as they are (the box is red, never white).
  box->setFilter({});
  box->currAnimation->updateBitmap();
  ASSERT_NE(box->currAnimation->bitmapData(), nullptr);
  EXPECT_EQ(box->currAnimation->bitmapData()->getPixel32(3, 3), 0xFFE04040u);
  EXPECT_EQ(box->currAnimation->bitmapData(), box->currAnimation->model->frame(0));
}

TEST_F(Actors, TheActorDrawsItsFrameIntoTheDrawingContext) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  platform::Graphics surface;
  virelon::graphics::G g;
  g.graphics = &surface;
  g.x = 30;
  g.y = 40;
  const auto frame = box->currAnimation->bitmapData();
  ASSERT_NE(frame, nullptr);

  // Unturned and opaque: the frame itself over its own rectangle at the context's point.
  box->drawImage(g);
  ASSERT_EQ(surface.draws().size(), 1u);
  EXPECT_EQ(surface.draws()[0].fill->bitmap, frame);
  EXPECT_NEAR(surface.bounds().x, 30, 1e-9);
  EXPECT_NEAR(surface.bounds().y, 40, 1e-9);
  EXPECT_NEAR(surface.bounds().width, 16, 1e-9);

  // At the context's opacity: a copy with half the alpha.
  surface.clear();
  g.alpha = 0.5;
  box->drawImage(g);
  ASSERT_EQ(surface.draws().size(), 1u);
  EXPECT_EQ(surface.draws()[0].fill->bitmap->getPixel32(3, 3) >> 24, 0x7Fu);

  // Turned: a bordered copy, drawn turned; the animation is visible again as it was.
  surface.clear();
  g.alpha = 1;
  box->currAnimation->setVisible(false);
  box->setAngle(30, false);
  box->drawImage(g);
  ASSERT_EQ(surface.draws().size(), 1u);
  EXPECT_EQ(surface.draws()[0].fill->bitmap->width(), 18);
  EXPECT_FALSE(surface.draws()[0].fill->repeat);
  EXPECT_FALSE(box->currAnimation->visible());

  // The animation through its common interface: placed where asked; its alpha argument unused.
  surface.clear();
  virelon::graphics::AbstractAnimation& animation = *box->currAnimation;
  animation.draw(g, 2, 3, 0, 0.1);
  ASSERT_EQ(surface.draws().size(), 1u);
  EXPECT_EQ(surface.draws()[0].fill->bitmap, frame);
  EXPECT_NEAR(surface.bounds().x, 32, 1e-9);
  EXPECT_NEAR(surface.bounds().y, 43, 1e-9);
  EXPECT_EQ(animation.getNumFrames(), 1);
  EXPECT_EQ(animation.getCurrentImage(), frame);

  // Another animation kept under a name of its own.
  auto extra = std::make_shared<virelon::graphics::BitmapAnimation>(box->currAnimation->model);
  box->addAnimation("Extra", extra);
  EXPECT_EQ(box->animationMap.at("Extra"), extra);
}

TEST_F(Actors, TweenedMovesRunInTheFixedStep) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  box->moveTo(120, 30, 0.1);
  box->fadeTo(0.5, 0.1);
  frame(51);
  EXPECT_NEAR(box->getX(false), 70, 1e-9);
  EXPECT_NEAR(box->alpha(), 0.75, 1e-9);
  frame(60);
  EXPECT_DOUBLE_EQ(box->getX(), 120);
  EXPECT_DOUBLE_EQ(box->alpha(), 0.5);
  box->moveTo(10, 10, 0);  // a duration of 0: at once
  EXPECT_DOUBLE_EQ(box->getX(), 10);
}

// An actor's step passes its tweens by until one of them was started; each kind of change must
// count as a start on its own (here each actor starts one kind and nothing else).
TEST_F(Actors, EachKindOfTweenTakesEffectOnAnActorThatNeverTweenedBefore) {
  start(kSimpleConfig);
  auto boxType = type(kBoxType);
  ActorPtr moving = engine().createActorOfType(boxType, 40, 40, 10);
  ActorPtr spinning = engine().createActorOfType(boxType, 60, 40, 10);
  ActorPtr fading = engine().createActorOfType(boxType, 80, 40, 10);
  ActorPtr growing = engine().createActorOfType(boxType, 100, 40, 10);
  moving->moveTo(140, 40, 0.1);
  spinning->spinTo(90, 0.1);
  fading->fadeTo(0.5, 0.1);
  growing->growTo(2, 3, 0.1);
  frame(51);
  EXPECT_NEAR(moving->getX(false), 90, 1e-9);
  EXPECT_NEAR(spinning->realAngle, 45, 1e-9);
  EXPECT_NEAR(fading->alpha(), 0.75, 1e-9);
  EXPECT_NEAR(growing->realScaleX, 1.5, 1e-9);
  EXPECT_NEAR(growing->realScaleY, 2, 1e-9);
  frame(60);
  EXPECT_DOUBLE_EQ(moving->getX(false), 140);
  EXPECT_DOUBLE_EQ(spinning->realAngle, 90);
  EXPECT_DOUBLE_EQ(fading->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(growing->realScaleY, 3);
}

TEST_F(Actors, PositionListenersSeeEnteringAndLeaving) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  Probe position;
  box->positionListeners->push_back(position.fn);
  box->positionListenerCount = 1;
  frame(11);
  ASSERT_EQ(position.calls, 1);
  EXPECT_EQ(position.args[0], (std::vector<core::Value>{true, false, true, false}));
  frame(10);
  EXPECT_EQ(position.args[1], (std::vector<core::Value>{false, false, false, false}));
  box->alwaysSimulate = true;  // updated off screen too
  box->setX(1000);
  frame(10);
  EXPECT_EQ(position.args[2], (std::vector<core::Value>{false, true, false, true}));
}

TEST_F(Actors, MouseOverStatesFollowThePointer) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);  // 20..36 x 30..46
  Probe over;
  box->mouseOverListeners->push_back(over.fn);
  std::vector<int32_t> states;
  auto step = [&] {
    frame(10);
    states.push_back(box->mouseState);
  };
  platform().mouseMove(25, 35);
  frame(11);  // the step sees the pointer where it was before the move
  EXPECT_EQ(box->mouseState, 0);
  step();
  step();
  platform().mouseDown();
  step();
  step();
  platform().mouseUp();
  step();
  platform().mouseMove(200, 100);
  step();
  step();
  step();
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 4, 5, 2, -1, 0}));
}

TEST_F(Actors, MinimalPhysicsRunsNoScriptsAndNoUpdateListeners) {
  start(kSimpleConfig);
  ActorPtr minimal = engine().createActorOfType(type(kMinimalType), 10, 10, 10);
  EXPECT_FALSE(minimal->handlesCollisions);
  Probe updated;
  minimal->whenUpdatedListeners->push_back(updated.fn);
  minimal->setXVelocity(10);
  frame(11);
  EXPECT_EQ(updated.calls, 0);
  EXPECT_DOUBLE_EQ(minimal->getX(false), 11);  // it moves, without gravity
  const auto& members = engine().groupOf(3)->list;  // a minimal actor joins no group
  EXPECT_EQ(std::find(members.begin(), members.end(), minimal), members.end());
}

TEST_F(Actors, PausingStopsPausableActors) {
  start(kSimpleConfig);
  ActorPtr box = engine().getActor(57);
  box->setXVelocity(100);
  engine().pause();
  EXPECT_TRUE(box->isPaused());
  frame(11);
  EXPECT_DOUBLE_EQ(box->getX(), 20);
  engine().unpause();
  frame(10);
  EXPECT_DOUBLE_EQ(box->getX(), 30);
}

TEST(BodyDefinition, KeepsEverySettingOfABodyDefinition) {
  // Every setting away from Box2D's default, so that one left out on either way shows.
  b2BodyDef given;
  given.type = b2_kinematicBody;
  given.linearDamping = 0.5f;
  given.angularDamping = 0.25f;
  given.fixedRotation = true;
  given.bullet = true;
  given.enabled = false;
  given.allowSleep = false;
  given.awake = false;
  given.position.Set(3, 4);
  const b2BodyDef made = virelon::models::BodyDefinition::of(given).boxDef();
  EXPECT_EQ(made.type, given.type);
  EXPECT_EQ(made.linearDamping, given.linearDamping);
  EXPECT_EQ(made.angularDamping, given.angularDamping);
  EXPECT_EQ(made.fixedRotation, given.fixedRotation);
  EXPECT_EQ(made.bullet, given.bullet);
  EXPECT_EQ(made.enabled, given.enabled);
  EXPECT_EQ(made.allowSleep, given.allowSleep);
  EXPECT_EQ(made.awake, given.awake);
  EXPECT_EQ(made.position, b2Vec2(0, 0));  // a body is placed after it is made
}

TEST_F(Actors, NormalPhysicsActorsMoveWithTheirBody) {
  start(R"({"stageWidth": 320, "stageHeight": 180, "gameScale": 1, "initSceneID": 0})");
  EXPECT_FALSE(Engine::NO_PHYSICS);
  // The types ask for simple physics; one of normal physics gets a body in the scene's world.
  virelon::models::BodyDefinition def;
  def.type = b2_dynamicBody;
  def.mass = 1;
  auto normal = std::make_shared<virelon::models::ActorType>(
      30, 1, "Body", 3, kSprite, virelon::io::BehaviorPlacements{},
      std::make_shared<virelon::models::BodyDefinition>(def),
      virelon::models::kNormalPhysics, true, true, false);
  ActorPtr actor = engine().createActorOfType(normal, 40, 50, 10);
  ASSERT_NE(actor->body, nullptr);
  Probe updated;
  actor->whenUpdatedListeners->push_back(updated.fn);
  actor->setXVelocity(5);  // physics units (10 px) per second
  frame(100);              // nine fixed steps
  EXPECT_EQ(updated.calls, 9);
  EXPECT_NEAR(actor->getX(false), 44.5, 1e-3);
  EXPECT_NEAR(actor->realX, 52.5, 1e-3);  // the origin, copied from the body every step
  EXPECT_TRUE(actor->isOnScreenCache);
}

}  // namespace
