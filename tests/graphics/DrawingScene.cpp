#include "DrawingScene.h"

#include <fstream>
#include <numbers>
#include <sstream>

#include "virelon/graphics/BitmapWrapper.h"
#include "virelon/graphics/G.h"
#include "virelon/graphics/ImageFunctions.h"
#include "virelon/Data.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Layers.h"

namespace graphicstest {

namespace {

using virelon::graphics::BitmapWrapper;
using virelon::graphics::G;
using virelon::graphics::ImageFunctions;

// A box of 16 x 16 with a light frame, so its turn and its place can be seen.
std::shared_ptr<platform::BitmapData> boxImage() {
  auto img = platform::BitmapData::create(16, 16, true, 0xFF3060C0);
  img->fillRect({0, 0, 16, 2}, 0xFFE0E0F0);
  img->fillRect({0, 0, 2, 16}, 0xFFE0E0F0);
  return img;
}

// A small picture of four colour bands, to tell its orientation.
std::shared_ptr<platform::BitmapData> bands(int w, int h) {
  auto img = platform::BitmapData::create(w, h, true, 0xFFF0D040);
  img->fillRect({0, 0, double(w) / 2, double(h) / 2}, 0xFFE04040);
  img->fillRect({double(w) / 2, double(h) / 2, double(w) / 2, double(h) / 2}, 0xFF40C060);
  img->fillRect({0, double(h) - 1, double(w), 1}, 0x80000000);
  return img;
}

const char* const kGame = R"({
  "config": { "stageWidth": 240, "stageHeight": 160, "scaleMode": "NO_SCALING", "initSceneID": 0,
              "physicsMode": "SIMPLE_PHYSICS", "scales": ["1x"] } })";

const char* const kSprite = R"({ "name": "Box", "default": "Idle",
  "animations": [ { "name": "Idle", "image": "box.png", "across": 1, "down": 1, "durations": 100,
                    "origin": [8, 8], "shapes": [ { "box": [0, 0, 16, 16] } ] } ] })";

const char* const kActor = R"({ "id": 20, "name": "Box", "sprite": "Box", "group": "Actors",
  "physicsMode": "simple" })";

const char* const kScene = R"({ "id": 0, "name": "Main", "tileWidth": 20, "tileHeight": 20,
  "width": 400, "height": 240, "background": "#203040",
  "layers": [ { "name": "Main", "kind": "tiles" } ],
  "actors": [ { "type": "Box", "x": 100, "y": 90, "layer": "Main", "id": 1 },
              { "type": "Box", "x": 40, "y": 130, "layer": "Main", "id": 2 } ] })";

core::Value listener(std::function<void(G&)> draw) {
  return core::Value::function([draw = std::move(draw)](std::span<const core::Value> args) {
    draw(*args[0].objectAs<G>());
    return core::Value();
  });
}

}  // namespace

void DrawingWorld::SetUp() {
  // Tests before this one in the same program may have installed a game model of their own.
  virelon::models::GameModel::resetStatics();
  virelon::Data::resetStatics();
  virelon::models::Font::resetStatics();
  EngineTest::SetUp();
  game_ = &packer::sharedPackedGame(packer::DescriptionFiles{
      {"game.json", kGame},
      {"sprites/box.json", kSprite},
      {"sprites/box.png", packer::pngOf(*boxImage())},
      {"actors/box.json", kActor},
      {"scenes/main.json", kScene}});
  virelon::app::setProgramFolder(*game_);
  host = std::make_unique<virelon::app::HeadlessHost>(*game_);
  virelon::app::Universal::host = host.get();
  std::ifstream file(*game_ / "config/game-config.json");
  std::stringstream config;
  config << file.rdbuf();
  virelon::Config::loadFromString(config.str());
  virelon::Input::loadInputConfig();
  virelon::app::ApplicationMain::installConfigHooks();
  virelon::models::Media::assets = host->assetsPtr();
  virelon::Input::joysticks = host->joysticks();
  virelon::app::ApplicationMain::create(core::Value());
  ASSERT_NE(virelon::Engine::engine, nullptr);
  ASSERT_NE(engine().getActor(1), nullptr);
  // The boxes show their pictures once the scene's first frames have run.
  auto shown = [&] {
    for (int id : {1, 2}) {
      auto image = engine().getActor(id)->getCurrentImage();
      if (!image || image->width() != 16) return false;
    }
    return true;
  };
  for (int i = 0; i < 100 && !shown(); ++i) frame(11);
  ASSERT_TRUE(shown());
}

void DrawingWorld::TearDown() {
  EngineTest::TearDown();
  game_ = nullptr;
}

std::shared_ptr<platform::BitmapData> DrawingWorld::screen() {
  // The stage, so that the root's own scale (the zoom) is part of the picture.
  auto picture = platform::BitmapData::create(240, 160, true, 0);
  picture->draw(*virelon::Engine::stage);
  return picture;
}

std::shared_ptr<platform::BitmapData> DrawingWorld::shapesPicture() {
  auto picture = bands(12, 8);
  auto actor = engine().getActor(1);
  actor->whenDrawingListeners->push_back(listener([picture](G& g) {
    // Outlined, then filled with an outline, each translucent: a row of every shape.
    g.alpha = 0.75;
    g.strokeSize = 2;
    g.strokeColor = 0xF0F0F0;
    g.drawRect(-40, -30, 14, 10);
    g.drawRoundRect(-22, -30, 14, 10, 6);
    g.drawCircle(3, -25, 6);
    g.drawLine(14, -30, 26, -20);
    g.beginDrawPolygon();
    g.addPointToPolygon(32, -20);
    g.addPointToPolygon(38, -32);
    g.addPointToPolygon(44, -20);
    g.endDrawingPolygon();
    g.fillColor = 0xE04040;
    g.strokeColor = 0xFFE060;
    g.fillRect(-40, 24, 14, 10);
    g.fillRoundRect(-22, 24, 14, 10, 6);
    g.fillCircle(3, 29, 6);
    g.beginFillPolygon();
    g.addPointToPolygon(14, 34);
    g.addPointToPolygon(20, 22);
    g.addPointToPolygon(26, 34);
    g.endDrawingPolygon();
    g.strokeSize = 0;
    g.fillColor = 0x40E060;
    for (int i = 0; i < 4; ++i) g.fillPixel(32 + 2 * i, 28 + i);
    // Images: as they are, faded, and turned a sixth of a turn.
    g.alpha = 1;
    g.drawImage(picture, 24, -4);
    g.alpha = 0.5;
    g.drawImage(picture, 40, -4);
    g.alpha = 1;
    g.drawImage(picture, 56, -4, std::numbers::pi / 6);
  }));
  // The screen's own drawing is not moved by the camera.
  engine().whenDrawingListeners->push_back(listener([](G& g) {
    g.strokeSize = 1;
    g.strokeColor = 0xFFFFFF;
    g.fillColor = 0x40A0E0;
    g.alpha = 0.6;
    g.fillRect(70, 60, 30, 12);
    g.drawCircle(110, 66, 6);
  }));
  // A whole zoom keeps every edge on whole device pixels, where both renderers sample alike.
  engine().setZoom(2);
  engine().moveCamera(120, 90);  // with the zoom, the camera corner at (60, 50)
  for (int i = 0; i < 6; ++i) frame(11);
  return screen();
}

std::shared_ptr<platform::BitmapData> DrawingWorld::attachedImagesPicture() {
  auto actor = engine().getActor(2);
  auto wrap = [](int w, int h) {
    return std::make_shared<BitmapWrapper>(std::make_shared<platform::Bitmap>(bands(w, h)));
  };
  auto above = wrap(12, 8), behind = wrap(24, 24), pivoted = wrap(10, 6), onLayer = wrap(16, 10), onHud = wrap(20, 8);
  ImageFunctions::attachImageToActor(above, actor, 10, -6, 1);
  ImageFunctions::attachImageToActor(behind, actor, -4, -4, 2);
  ImageFunctions::setFilterForImage(behind, ImageFunctions::createGrayscaleFilter());
  ImageFunctions::attachImageToActor(pivoted, actor, -12, 10);
  ImageFunctions::setOriginForImage(pivoted, 5, 3);
  pivoted->setRotation(45);
  ImageFunctions::fadeImageTo(above, 0.6, 0);
  const auto& layers = engine().interactiveLayers;
  ImageFunctions::attachImageToLayer(onLayer, layers.front(), 150, 20);
  ImageFunctions::attachImageToHUD(onHud, 200, 140);
  for (int i = 0; i < 4; ++i) frame(11);
  // The box moves and turns; its images go with it.
  actor->setXY(60, 100);
  actor->setAngle(30, false);
  for (int i = 0; i < 3; ++i) frame(11);
  return screen();
}

}  // namespace graphicstest
