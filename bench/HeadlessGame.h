#pragma once
// What the headless benchmarks share: the engine started on a packed game as the program starts
// it, and a bare Box2D world copied from the engine's, to step beside it as the floor.
#include <box2d/box2d.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/Value.h"
#include "virelon/Config.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/input/Input.h"
#include "virelon/models/Media.h"
#include "virelon/physics/PhysicsWorld.h"

namespace benchgame {

// The program's start-up on the packed folder: configuration, controls, assets and the engine
// with its first scene asked for. The host must outlive the engine.
inline std::unique_ptr<virelon::app::HeadlessHost> startHeadless(const std::filesystem::path& packed) {
  virelon::app::setProgramFolder(packed);
  auto host = std::make_unique<virelon::app::HeadlessHost>(packed);
  virelon::app::Universal::host = host.get();
  std::ifstream config(packed / "config/game-config.json");
  std::stringstream text;
  text << config.rdbuf();
  virelon::Config::loadFromString(text.str());
  virelon::Input::loadInputConfig();
  virelon::app::ApplicationMain::installConfigHooks();
  virelon::models::Media::assets = host->assetsPtr();
  virelon::Input::joysticks = host->joysticks();
  virelon::app::ApplicationMain::create(core::Value());
  return host;
}

// A bare Box2D world with copies of every body of the engine's world (fixtures, material,
// position and velocity), stepped as the engine steps its own.
inline std::unique_ptr<b2World> bareCopy(virelon::physics::PhysicsWorld& engineWorld) {
  auto bare = std::make_unique<b2World>(engineWorld.gravity());
  bare->SetAllowSleeping(false);
  bare->SetContinuousPhysics(engineWorld.continuousPhysics());
  for (b2Body* b = engineWorld.world().GetBodyList(); b != nullptr; b = b->GetNext()) {
    if (b->GetFixtureList() == nullptr) continue;
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.fixedRotation = b->IsFixedRotation();
    def.gravityScale = b->GetGravityScale();
    def.allowSleep = false;
    def.enabled = b->IsEnabled();
    b2Body* copy = bare->CreateBody(&def);
    for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      copy->CreateFixture(&fd);
    }
    b2MassData md;
    b->GetMassData(&md);
    copy->SetMassData(&md);
  }
  return bare;
}

}  // namespace benchgame
