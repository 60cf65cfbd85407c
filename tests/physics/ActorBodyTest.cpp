// Actor bodies in running scenes: built from the type and the animation's shapes, kept or rebuilt
// on an animation switch, rescaled, moved by the origin, given script-made fixtures, parked when
// recycled and released on removal.
#include <algorithm>

#include <gtest/gtest.h>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "physics/SceneFixture.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/Data.h"

namespace {

using namespace physicstest;
namespace physics = virelon::physics;

// A 20 x 10 sprite whose animations "A" and "B" have equal boxes, "C" the same box in another
// group, "D" a smaller box with its origin at the frame's corner and "E" two shapes: a box in
// another group and a sensor circle.
packer::DescriptionFiles bodyGame() {
  packer::DescriptionFiles files = crateGame(R"({ "id": 0, "name": "Test", "width": 320, "height": 240,
      "tileWidth": 20, "tileHeight": 20, "gravity": [0, 0], "layers": [ { "name": "Main" } ],
      "actors": [ { "type": "Shifty", "x": 100, "y": 100, "layer": "Main", "id": 1 },
                  { "type": "Crate", "x": 200, "y": 100, "layer": "Main", "id": 2 } ] })",
                                              R"(, { "id": 40, "name": "Shifty", "sprite": "Shifty", "group": "Actors",
        "body": "dynamic", "mass": 2, "inertia": 3, "friction": 0.25, "restitution": 0.5 })");
  files["sprites/wide.png"] = packer::pngOf(platform::BitmapData(20, 10, true, 0xFF40C040u));
  files["sprites/shifty.json"] = R"({ "name": "Shifty", "default": "D", "animations": [
      { "name": "A", "image": "wide.png", "shapes": [ { "box": [0, 0, 20, 10] } ] },
      { "name": "B", "image": "wide.png", "shapes": [ { "box": [0, 0, 20, 10] } ] },
      { "name": "C", "image": "wide.png", "shapes": [ { "box": [0, 0, 20, 10], "group": "Kill" } ] },
      { "name": "D", "image": "wide.png", "origin": [0, 0], "shapes": [ { "box": [0, 0, 10, 10], "density": 4 } ] },
      { "name": "E", "image": "wide.png", "shapes": [ { "box": [0, 0, 10, 10], "group": "Kill" },
                                                      { "circle": [15, 5, 4], "sensor": true } ] } ] })";
  return files;
}

std::vector<b2Vec2> verticesOf(const b2Fixture* f) {
  const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
  return {p->m_vertices, p->m_vertices + p->m_count};
}

// The box around a polygon fixture's vertices (Box2D's own boxes add the polygon skin).
b2AABB extentOf(const b2Fixture* f) {
  const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
  b2AABB box;
  box.lowerBound = box.upperBound = p->m_vertices[0];
  for (int32 i = 1; i < p->m_count; ++i) {
    box.lowerBound = b2Min(box.lowerBound, p->m_vertices[i]);
    box.upperBound = b2Max(box.upperBound, p->m_vertices[i]);
  }
  return box;
}

int fixtureCount(const b2Body* b) {
  int n = 0;
  for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) ++n;
  return n;
}

class ActorBody : public PhysicsScene {
 protected:
  void SetUp() override {
    PhysicsScene::SetUp();
    startGame(bodyGame());
    shifty = actorNamed("Shifty");
    ASSERT_TRUE(shifty && shifty->body);
  }
  ActorPtr shifty;
};

TEST_F(ActorBody, TheTypeBodyTakesTheDefaultAnimationsShapeMovedToTheOrigin) {
  // "D" has its origin at the frame's corner: the 10 x 10 box (stored around the 20 x 10 frame's
  // centre) moves by (w/2 - ox, h/2 - oy) / 10 = (1, 0.5), so it spans (0..1, 0..1) from the origin.
  ASSERT_EQ(fixtureCount(shifty->body), 1) << "the 2 x 2 unit placeholder is gone";
  const b2Fixture* f = shifty->body->GetFixtureList();
  const b2AABB box = extentOf(f);
  EXPECT_NEAR(box.lowerBound.x, 0, 1e-6);
  EXPECT_NEAR(box.lowerBound.y, 0, 1e-6);
  EXPECT_NEAR(box.upperBound.x, 1, 1e-6);
  EXPECT_NEAR(box.upperBound.y, 1, 1e-6);
  // The body's material comes from the type, its density from the shape, its mass from the type.
  EXPECT_FLOAT_EQ(f->GetFriction(), 0.25f);
  EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
  EXPECT_FLOAT_EQ(f->GetDensity(), 4);
  EXPECT_FLOAT_EQ(shifty->body->GetMass(), 2);
  // The body is at the origin: the placed corner (100, 100) plus the origin (0, 0).
  EXPECT_FLOAT_EQ(shifty->body->GetPosition().x, 10);
  EXPECT_FLOAT_EQ(shifty->body->GetPosition().y, 10);
  EXPECT_EQ(shifty->getX(), 100);
  EXPECT_EQ(shifty->getY(), 100);
  const physics::BodyRecord* r = shifty->bodyRecord();
  EXPECT_EQ(r->owner, shifty.get());
  EXPECT_EQ(r->groupID, 3);
  EXPECT_FLOAT_EQ(r->size.x, 2);
  EXPECT_FLOAT_EQ(r->size.y, 1);
  EXPECT_FLOAT_EQ(r->origin.x, 0);
}

TEST_F(ActorBody, EqualShapesKeepTheirFixturesAndAnyDifferenceRebuildsThem) {
  shifty->setAnimation("A");
  struct Row {
    const char* animation;
    bool same;
  };
  for (const Row& row : {Row{"B", true}, Row{"C", false}, Row{"A", false}}) {
    SCOPED_TRACE(row.animation);
    // A mark on the fixture survives only if the fixture does (Box2D reuses freed addresses, so
    // pointers cannot tell).
    shifty->body->GetFixtureList()->SetFriction(0.75f);
    shifty->setAnimation(row.animation);
    EXPECT_EQ(shifty->body->GetFixtureList()->GetFriction() == 0.75f, row.same);
    EXPECT_EQ(fixtureCount(shifty->body), 1);
  }
  EXPECT_EQ(physics::groupOf(shifty->body->GetFixtureList()), 3) << "A is back in the body's group";
  shifty->setAnimation("C");
  EXPECT_EQ(physics::groupOf(shifty->body->GetFixtureList()), 4);
  EXPECT_FLOAT_EQ(shifty->body->GetMass(), 2) << "the type's mass survives every rebuild";
}

TEST_F(ActorBody, SwitchingBackAndForthRebuildsTheSameFixturesEachTime) {
  const ActorPtr crate = actorNamed("Crate");
  crate->setXY(100, 100);  // over Shifty's box in both animations
  // Each fixture's record names the fixture, Shifty's body and the shape's group, also when the
  // record once belonged to a fixture of another body (the crate's, removed in the last round).
  const auto recordsHold = [&](const std::vector<int32_t>& groups) {
    ASSERT_EQ(fixtureCount(shifty->body), int(groups.size()));
    std::vector<int32_t> seen;
    for (const b2Fixture* f = shifty->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      const physics::FixtureRecord* r = physics::recordOf(f);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->fixture, f);
      EXPECT_EQ(r->body, shifty->bodyRecord());
      seen.push_back(r->effectiveGroup());
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, groups);
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round == 2) engine().removeActor(crate);
    shifty->setAnimation("E");
    recordsHold({3, 4});
    for (const b2Fixture* f = shifty->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (f->GetShape()->GetType() == b2Shape::e_circle) {
        // Stored around the frame centre, and the origin is the centre: no shift.
        const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
        EXPECT_TRUE(f->IsSensor());
        EXPECT_NEAR(c->m_p.x, 0.5, 1e-6);
        EXPECT_NEAR(c->m_p.y, 0, 1e-6);
        EXPECT_NEAR(c->m_radius, 0.4, 1e-6);
      } else {
        EXPECT_FALSE(f->IsSensor());
        EXPECT_EQ(physics::groupOf(f), 4);
        const b2AABB box = extentOf(f);
        EXPECT_NEAR(box.lowerBound.x, -1, 1e-6);
        EXPECT_NEAR(box.upperBound.x, 0, 1e-6);
      }
    }
    shifty->setAnimation("D");
    recordsHold({3});
    const b2Fixture* f = shifty->body->GetFixtureList();
    EXPECT_FLOAT_EQ(f->GetDensity(), 4);
    EXPECT_FALSE(f->IsSensor());
    EXPECT_NEAR(extentOf(f).upperBound.x, 1, 1e-6);
    EXPECT_FLOAT_EQ(shifty->body->GetMass(), 2);
    step(2);
    EXPECT_EQ(shifty->contactCount > 0, round < 2) << "the rebuilt box meets the crate while it is there";
  }
}

TEST_F(ActorBody, ScaleBodyMirrorsAndComesBackAndARebuildDropsTheScale) {
  shifty->setAnimation("A");
  const std::vector<b2Vec2> plain = verticesOf(shifty->body->GetFixtureList());
  shifty->scaleBody(-1, 1);
  const std::vector<b2Vec2> mirrored = verticesOf(shifty->body->GetFixtureList());
  ASSERT_EQ(mirrored.size(), plain.size());
  b2AABB box = extentOf(shifty->body->GetFixtureList());
  EXPECT_NEAR(box.lowerBound.x, -1, 1e-6);  // the symmetric box mirrors onto itself
  shifty->scaleBody(2, 3);
  box = extentOf(shifty->body->GetFixtureList());
  EXPECT_NEAR(box.upperBound.x, 2, 1e-5);
  EXPECT_NEAR(box.upperBound.y, 1.5, 1e-5);
  shifty->scaleBody(1, 1);
  box = extentOf(shifty->body->GetFixtureList());
  EXPECT_NEAR(box.lowerBound.x, -1, 1e-5);
  EXPECT_NEAR(box.upperBound.y, 0.5, 1e-5);
  shifty->scaleBody(2, 2);
  shifty->setAnimation("C");
  EXPECT_EQ(shifty->bodyScale.x, 1);
  EXPECT_EQ(shifty->bodyScale.y, 1);
  // Degenerate and non-finite scales change nothing and reach no Box2D assertion.
  for (double s : {0.0, 1e-9, std::nan("")}) shifty->scaleBody(s, 1);
  EXPECT_EQ(fixtureCount(shifty->body), 1);
}

TEST_F(ActorBody, MovingTheOriginMovesTheBodyAndNotThePicture) {
  // "D" has its origin at the frame corner; the frame centre is (10, 5).
  shifty->setOriginPoint(10, 5);
  EXPECT_EQ(shifty->currOffset.x, 0);
  EXPECT_FLOAT_EQ(shifty->body->GetPosition().x, 11);
  EXPECT_FLOAT_EQ(shifty->body->GetPosition().y, 10.5f);
  EXPECT_EQ(shifty->getX(), 100);
  EXPECT_EQ(shifty->getY(), 100);
}

// A switch leaves the frame's edges in realX, realY until the next step copies the body's
// position back; the picture stays at the body's position meanwhile.
TEST_F(ActorBody, ASwitchLeavesTheFrameEdgesInTheRealPositionUntilTheNextStep) {
  shifty->setAnimation("A");  // origin at the centre: the body moves to the frame centre (110, 105)
  step();
  EXPECT_DOUBLE_EQ(shifty->realX, 110);
  EXPECT_DOUBLE_EQ(shifty->realY, 105);
  shifty->setAnimation("B");
  EXPECT_DOUBLE_EQ(shifty->realX, 100);
  EXPECT_DOUBLE_EQ(shifty->realY, 100);
  EXPECT_DOUBLE_EQ(shifty->realX, shifty->getX(false));
  EXPECT_FLOAT_EQ(shifty->body->GetPosition().x, 11);
  shifty->updateDrawingMatrix(true);
  EXPECT_DOUBLE_EQ(shifty->drawX, 110);
  EXPECT_DOUBLE_EQ(shifty->drawY, 105);
  step();
  EXPECT_DOUBLE_EQ(shifty->realX, 110);
  EXPECT_DOUBLE_EQ(shifty->realY, 105);
}

TEST_F(ActorBody, ScriptFixturesAreMadeOnlyFromValuesBox2DTakes) {
  shifty->setAnimation("A");  // origin at the centre
  shifty->addRectangularShape(0, 0, 4, 2);
  const b2AABB box = extentOf(shifty->body->GetFixtureList());
  EXPECT_NEAR(box.lowerBound.x, -1, 1e-6) << "x and y count from the top-left corner";
  EXPECT_NEAR(box.lowerBound.y, -0.5, 1e-6);
  EXPECT_NEAR(box.upperBound.x, -0.6, 1e-6);
  shifty->addCircularShape(0, 0, 5);
  const auto* circle = static_cast<const b2CircleShape*>(shifty->body->GetFixtureList()->GetShape());
  EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
  EXPECT_FLOAT_EQ(circle->m_p.x, 0);
  EXPECT_EQ(fixtureCount(shifty->body), 3);
  std::vector<b2Vec2> triangle;
  for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {0, 10}}) shifty->addVertex(triangle, x, y);
  shifty->addPolygonalShape(triangle);
  EXPECT_EQ(fixtureCount(shifty->body), 4);
  // None of these may reach Box2D: each would stop the program there.
  shifty->addCircularShape(0, 0, 0);
  shifty->addCircularShape(0, 0, -3);
  shifty->addCircularShape(std::nan(""), 0, 3);
  shifty->addRectangularShape(0, 0, 0, 5);
  shifty->addRectangularShape(0, 0, 1e300, 5);
  shifty->addPolygonalShape({b2Vec2(0, 0), b2Vec2(1, 0)});
  shifty->addPolygonalShape(std::vector<b2Vec2>(9, b2Vec2(0, 0)));
  EXPECT_EQ(fixtureCount(shifty->body), 4);
  shifty->setAnimation("C");  // a rebuild removes script-made fixtures
  EXPECT_EQ(fixtureCount(shifty->body), 1);
}

TEST_F(ActorBody, APausedActorsBodySitsTheStepsOutAndKeepsItsSpeed) {
  const ActorPtr crate = actorNamed("Crate");
  crate->setXVelocity(3);
  crate->pause();
  const float x = crate->body->GetPosition().x;
  step(10);
  EXPECT_EQ(crate->body->GetPosition().x, x);
  crate->unpause();
  EXPECT_FLOAT_EQ(crate->getXVelocity(), 3);
  step(10);
  EXPECT_NEAR(crate->body->GetPosition().x, x + 0.3f, 1e-4);
  EXPECT_EQ(crate->getGroupID(), 3) << "the body's group";
}

TEST_F(ActorBody, FrictionGoesToEveryFixtureAndImpulsesFollowTheirAngle) {
  shifty->addRectangularShape(0, 0, 5, 5);
  shifty->setFriction(2);
  for (const b2Fixture* f = shifty->body->GetFixtureList(); f != nullptr; f = f->GetNext())
    EXPECT_FLOAT_EQ(f->GetFriction(), 2.0f);
  for (double bad : {-1.0, std::nan(""), double(INFINITY)}) {
    shifty->setFriction(bad);
    EXPECT_FLOAT_EQ(shifty->body->GetFixtureList()->GetFriction(), 2.0f) << bad;
  }
  // With y down, 270 degrees is straight up; 290 up and to the right.
  const double mass = shifty->body->GetMass();
  shifty->applyImpulseInDirection(270, 10);
  EXPECT_NEAR(shifty->getXVelocity(), 0, 1e-5);
  EXPECT_NEAR(shifty->getYVelocity(), -10 / mass, 1e-4);
  shifty->setYVelocity(0);
  shifty->applyImpulseInDirection(290, 10);
  EXPECT_NEAR(shifty->getXVelocity(), 10 * std::cos(290 * M_PI / 180) / mass, 1e-4);
  EXPECT_NEAR(shifty->getYVelocity(), 10 * std::sin(290 * M_PI / 180) / mass, 1e-4);
}

TEST_F(ActorBody, ARecycledBodyIsParkedAndComesBackAsWritten) {
  auto& e = engine();
  const ActorPtr crate = actorNamed("Crate");
  const size_t live = world().bodies().size();
  e.recycleActor(crate);
  EXPECT_EQ(world().parkedCount(), 1u);
  EXPECT_EQ(world().bodies().size(), live - 1);
  EXPECT_FALSE(crate->body->IsEnabled());
  // A parked body is never reactivated, even with the screen box over it.
  crate->body->SetTransform(b2Vec2(5, 5), 0);
  step(5);
  EXPECT_FALSE(crate->body->IsEnabled());
  const auto type = std::dynamic_pointer_cast<virelon::models::ActorType>(virelon::Data::get().resources.get(30));
  const ActorPtr again = e.getRecycledActorOfTypeOnLayer(type, 60, 70, e.topLayer->ID);
  ASSERT_EQ(again, crate);
  EXPECT_EQ(world().parkedCount(), 0u);
  EXPECT_EQ(world().bodies().front(), crate->bodyRecord()) << "first in the world's walk, as a new body";
  EXPECT_TRUE(crate->body->IsEnabled());
  EXPECT_EQ(crate->getX(), 60);
  EXPECT_EQ(crate->getY(), 70);
  EXPECT_FLOAT_EQ(crate->body->GetPosition().x, 6.5f);
}

TEST_F(ActorBody, RemovalReleasesTheBodyAndTheOtherSideForgetsTheContact) {
  auto& e = engine();
  const ActorPtr crate = actorNamed("Crate");
  // Put the crate on top of Shifty so that they touch.
  crate->setXY(100, 100);
  step(2);
  ASSERT_GT(shifty->contactCount, 0);
  const size_t live = world().bodies().size();
  e.removeActor(crate);
  EXPECT_EQ(crate->body, nullptr);
  EXPECT_EQ(world().bodies().size(), live - 1);
  EXPECT_EQ(shifty->contactCount, 0);
  EXPECT_TRUE(shifty->contacts.empty());
  step(2);  // no record of the crate's body is left to be read
}

}  // namespace
