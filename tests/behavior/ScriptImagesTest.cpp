// Images through the scripting interface: a scene script makes an image, keeps it in an
// attribute and draws it in its draw listener; the image calls reached by name with untyped
// arguments and their defaults; wrappers made by class name, attached and tweened; images loaded
// over HTTP from a server on 127.0.0.1 the test starts.
#include <chrono>
#include <thread>

#include "behavior/BehaviorWorld.h"
#include "behavior/TestScripts.h"
#include "core/ScriptError.h"
#include "net/LocalHttpServer.h"
#include "platform/display/Png.h"
#include "platform/net/HttpClient.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/graphics/BitmapWrapper.h"
#include "virelon/graphics/G.h"
#include "virelon/graphics/ImageData.h"

namespace behaviortest {

packer::DescriptionFiles apiGame();

namespace {

using Image = std::shared_ptr<platform::BitmapData>;
using virelon::graphics::BitmapWrapper;

// Makes a 4 x 3 green image with a red top-left pixel, keeps it in "Picture" (and in the game
// attribute "Snapshot") and draws whatever "Picture" holds at (10, 20) on the screen.
class TestPainter : public scripts::SceneBehavior<TestPainter> {
 public:
  VIRELON_ATTR(Image, _Picture, "Picture")
  void init() override {
    _Picture = Script::newImage(4, 3);
    Script::fillImage(_Picture, 0x00FF00);
    Script::imageSetPixel(_Picture, 0, 0, 0xFF0000);
    Script::setGameAttribute("Snapshot", Value(_Picture.get()));
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<virelon::graphics::G> g, double, double, core::ListRef) {
      g->drawImage(_Picture, 10, 20);
    });
  }
};

packer::DescriptionFiles painterGame() {
  auto files = apiGame();
  files["behaviors/painter.json"] = R"([
    { "id": 920, "name": "Painter", "class": "scripts.TestPainter", "type": "scene", "attributes": [] } ])";
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 640, "height": 360, "layers": [ { "name": "Main" } ],
    "behaviors": [ { "behavior": "Painter" } ],
    "actors": [ { "type": "Rec", "x": 16, "y": 16 } ] })";
  return files;
}

class ScriptImages : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    registerTestScripts();
    static bool registered = false;
    if (!registered) {
      core::registry().add(virelon::behavior::registerScriptClass<TestPainter>("scripts.TestPainter"));
      registered = true;
    }
    startGame(painterGame());
  }
  void TearDown() override {
    Script::imageApiAutoscale = true;
    BehaviorWorld::TearDown();
  }
  static Value call(std::string_view name, std::initializer_list<Value> args = {}) {
    const Value fn = Script::getStatic(name);
    EXPECT_TRUE(fn.isFunction()) << name;
    return fn.isFunction() ? fn.call(std::span<const Value>(args.begin(), args.size())) : Value();
  }
  static Image imageOf(const Value& v) { return v.objectAs<platform::BitmapData>(); }
};

TEST_F(ScriptImages, behavior_ImagesHeldInAttributesAreDrawnByTheDrawListener) {
  step(2);
  const auto painter = scriptOf("Painter");
  ASSERT_NE(painter, nullptr);
  const Image held = imageOf(painter->getMember("_Picture"));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held, imageOf(Script::getGameAttribute("Snapshot")));

  engine().draw();
  Image shot = Script::captureScreenshot();
  EXPECT_EQ(shot->getPixel(10, 20), 0xFF0000u);
  EXPECT_EQ(shot->getPixel(13, 22), 0x00FF00u);
  EXPECT_NE(shot->getPixel(14, 20), 0x00FF00u);
  EXPECT_NE(shot->getPixel(10, 23), 0x00FF00u);

  // Another image written by name replaces what the listener draws.
  const Image blue = imageOf(call("newImage", {Value(2), Value(2)}));
  call("fillImage", {Value(blue), Value(0x0000FF)});
  painter->setMember("_Picture", Value(blue));
  engine().draw();
  shot = Script::captureScreenshot();
  EXPECT_EQ(shot->getPixel(10, 20), 0x0000FFu);
  EXPECT_EQ(shot->getPixel(11, 21), 0x0000FFu);
  EXPECT_NE(shot->getPixel(12, 20), 0x00FF00u);

  // G reached by name draws a script-made image too.
  auto g = std::make_shared<virelon::graphics::G>();
  auto surface = std::make_shared<platform::Sprite>();
  g->graphics = &surface->graphics();
  g->callMethod("drawImage", {Value(held), Value(3), Value(4)});
  auto picture = platform::BitmapData::create(10, 10, true, 0);
  picture->draw(*surface);
  EXPECT_EQ(picture->getPixel32(3, 4), 0xFFFF0000u);
  EXPECT_EQ(picture->getPixel32(6, 6), 0xFF00FF00u);
}

TEST_F(ScriptImages, behavior_ImageCallsByNameTakeTheirDefaults) {
  EXPECT_TRUE(Script::getStatic("newImage").isFunction());
  EXPECT_TRUE(Script::getStatic("noSuchCall").isNull());
  EXPECT_THROW(Script::setStatic("newImage", Value(1)), core::ScriptError);

  // The one switch, by name and in the image functions; sizes given as text and float.
  const double scale = Engine::SCALE;
  Engine::SCALE = 2;
  EXPECT_EQ(Script::getStatic("imageApiAutoscale"), Value(true));
  Image img = imageOf(call("newImage", {Value("3"), Value(2.9)}));
  EXPECT_EQ(img->width(), 6);
  EXPECT_EQ(img->height(), 4);
  Script::setStatic("imageApiAutoscale", Value(false));
  EXPECT_FALSE(virelon::graphics::ImageData::imageApiAutoscale);
  img = imageOf(call("newImage", {Value(3), Value(2)}));
  EXPECT_EQ(img->width(), 3);
  virelon::Engine* running = Script::engine;
  Script::resetStatics();
  EXPECT_TRUE(virelon::graphics::ImageData::imageApiAutoscale);
  Script::engine = running;
  Engine::SCALE = scale;

  // Missing and null optional arguments take their defaults.
  img = imageOf(call("newImage", {Value(4), Value(2)}));
  const Image same = imageOf(call("resizeImage", {Value(img)}));
  EXPECT_EQ(same->width(), 4);
  EXPECT_EQ(same->height(), 2);
  const Image wide = imageOf(call("resizeImage", {Value(img), Value(2), Value()}));
  EXPECT_EQ(wide->width(), 8);
  EXPECT_EQ(wide->height(), 2);
  const auto tint = call("createTintFilter", {Value(0x336699)}).objectAs<platform::ColorMatrixFilter>();
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->matrix(), Script::createTintFilter(0x336699, 1)->matrix());

  // A none image or argument of the wrong kind does nothing and answers the empty value.
  EXPECT_EQ(call("imageGetPixel", {Value(), Value(0), Value(0)}), Value(0));
  EXPECT_EQ(call("getOrderForImage", {Value("not an image")}), Value(-1));
  EXPECT_EQ(call("imageToText", {Value(5)}), Value(""));
  call("fillImage", {Value(), Value(0xFF)});

  // Pixels, colours, filters and text through the table.
  call("fillImage", {Value(img), Value(0x102030)});
  call("imageSetPixel", {Value(img), Value(1), Value(0), Value(0xFF0000)});
  EXPECT_EQ(call("imageGetPixel", {Value(img), Value(1), Value(0)}), Value(0xFF0000));
  call("imageSwapColor", {Value(img), Value(0x102030), Value(0x00FF00)});
  EXPECT_EQ(img->getPixel32(0, 0), 0xFF00FF00u);
  call("filterImage", {Value(img), call("createNegativeFilter")});
  EXPECT_EQ(img->getPixel32(0, 0), 0xFFFF00FFu);
  const Value text = call("imageToText", {Value(img)});
  EXPECT_EQ(text.asString().substr(0, 4), "4;2;");
  const Image back = imageOf(call("imageFromText", {text}));
  EXPECT_EQ(back->getPixels(back->rect()), img->getPixels(img->rect()));

  // drawImageOnImage: no blend mode draws normally, 10 merges a half-transparent source.
  const Image dest = imageOf(call("newImage", {Value(2), Value(1)}));
  call("fillImage", {Value(dest), Value(0x000000)});
  const Image half = platform::BitmapData::create(1, 1, true, 0x80FFFFFF);
  call("drawImageOnImage", {Value(half), Value(dest), Value(1), Value(0), Value(10)});
  call("drawImageOnImage", {Value(half), Value(dest), Value(0), Value(0)});
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(dest->getPixel32(x, 0) >> 24, 0xFFu) << x;
    EXPECT_NEAR(double(dest->getPixel(x, 0) & 0xFF), 128, 2) << x;
  }
}

TEST_F(ScriptImages, behavior_WrappersMadeByNameAreAttachedPlacedAndTweened) {
  step(1);
  const ActorPtr actor = firstOfType(20);
  ASSERT_NE(actor, nullptr);
  const Image picture = imageOf(call("newImage", {Value(4), Value(4)}));
  const Value made[] = {Value(picture)};
  auto wrapper = std::dynamic_pointer_cast<BitmapWrapper>(
      core::registry().create("virelon.graphics.BitmapWrapper", std::span<const Value>(made)));
  ASSERT_NE(wrapper, nullptr);
  ASSERT_NE(wrapper->img, nullptr);
  EXPECT_EQ(wrapper->img->bitmapData(), picture);

  // Attached without a position: on top of everything the actor shows.
  call("attachImageToActor", {Value(wrapper), Value(actor), Value(3), Value(5)});
  EXPECT_EQ(wrapper->parent(), actor.get());
  EXPECT_EQ(call("getOrderForImage", {Value(wrapper)}), Value(actor->numChildren() - 1));
  EXPECT_DOUBLE_EQ(wrapper->imgX, 3);
  call("bringImageToBack", {Value(wrapper)});
  EXPECT_EQ(call("getOrderForImage", {Value(wrapper)}), Value(0));

  // imgX written by name goes through its setter and places the wrapper.
  wrapper->setField("imgX", Value(7));
  EXPECT_DOUBLE_EQ(wrapper->imgX, 7);
  EXPECT_DOUBLE_EQ(wrapper->x(), 7 * Engine::SCALE - actor->cacheAnchor.x);

  // A move with no duration takes one second (100 steps); a fade's null easing is linear.
  call("moveImageTo", {Value(wrapper), Value(27), Value(5)});
  call("fadeImageTo", {Value(wrapper), Value(0), Value(2), Value()});
  step(50);
  EXPECT_NEAR(wrapper->imgX, 17, 0.5);
  EXPECT_NEAR(wrapper->alpha(), 0.75, 0.02);
  step(51);
  EXPECT_DOUBLE_EQ(wrapper->imgX, 27);

  // Only the last filter stays on the picture; a filter by name is a filter object.
  call("setFilterForImage", {Value(wrapper), call("createBrightnessFilter", {Value(50)})});
  call("setFilterForImage", {Value(wrapper), call("createSepiaFilter")});
  ASSERT_EQ(wrapper->img->filters().size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<platform::ColorMatrixFilter>(wrapper->img->filters()[0])->matrix(),
            Script::createSepiaFilter()->matrix());
  call("clearFiltersForImage", {Value(wrapper)});
  EXPECT_TRUE(wrapper->img->filters().empty());

  call("removeImage", {Value(wrapper)});
  EXPECT_EQ(wrapper->parent(), nullptr);
  EXPECT_TRUE(actor->attachedImages.empty());
  EXPECT_EQ(call("getOrderForImage", {Value(wrapper)}), Value(-1));
}

TEST_F(ScriptImages, behavior_FiltersMadeByScriptsRecolourTheActorsFrames) {
  step(1);
  const ActorPtr actor = firstOfType(20);
  ASSERT_NE(actor, nullptr);
  const uint32_t plain = Script::getImageForActor(actor)->getPixel32(3, 3);
  ASSERT_EQ(plain, 0xFF336699u);

  // Filters accumulate over calls, in order: negative, then negative again (back to the colour),
  // then grayscale; clearing brings the unfiltered frame back.
  actor->setFilter({Script::createNegativeFilter()});
  EXPECT_EQ(Script::getImageForActor(actor)->getPixel32(3, 3), 0xFFCC9966u);
  actor->setFilter({Script::createNegativeFilter(), Script::createGrayscaleFilter()});
  const uint32_t grey = Script::getImageForActor(actor)->getPixel32(3, 3);
  EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
  EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
  actor->clearFilters();
  EXPECT_EQ(Script::getImageForActor(actor)->getPixel32(3, 3), plain);

  // An image a script takes from the actor can be filtered on its own without touching the actor.
  const Image copy = Script::getSubImage(Script::getImageForActor(actor), 0, 0, 16, 16);
  Script::filterImage(copy, Script::createTintFilter(0xFF0000, 1));
  EXPECT_NE(copy->getPixel32(3, 3), plain);
  EXPECT_EQ(Script::getImageForActor(actor)->getPixel32(3, 3), plain);
}

// ---- images over HTTP ------------------------------------------------------------------------

class ScriptImageDownloads : public ScriptImages {
 protected:
  template <class F>
  bool pumpUntil(F done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
      Script::updateWeb();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  Value collector(std::vector<Image>& images) {
    return Value::function([&images](std::span<const Value> args) {
      images.push_back(args.empty() ? nullptr : imageOf(args[0]));
      return Value();
    });
  }
  testnet::LocalHttpServer server;
};

TEST_F(ScriptImageDownloads, behavior_LoadImageFromURLGivesTheDecodedPicture) {
  auto sent = platform::BitmapData::create(3, 2, true, 0xFF204060);
  sent->setPixel32(2, 1, 0x80FF0000);
  server.serveBody("/picture.png", packer::pngOf(*sent));

  std::vector<Image> images;
  Script::loadImageFromURL(server.url("/picture.png"), collector(images));
  call("loadImageFromURL", {Value(server.url("/picture.png")), collector(images)});
  ASSERT_TRUE(pumpUntil([&] { return images.size() == 2; }));
  for (const Image& got : images) {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width(), 3);
    EXPECT_EQ(got->height(), 2);
    EXPECT_EQ(got->getPixels(got->rect()), sent->getPixels(sent->rect()));
  }
  EXPECT_NE(images[0], images[1]);
}

TEST_F(ScriptImageDownloads, behavior_FailedImageLoadsCallNothing) {
  server.serveBody("/broken.png", "\x89PNG\r\n\x1a\n but not really");
  std::vector<Image> images;
  int answered = 0;
  for (const std::string& url : {server.url("/missing"), server.url("/hello"), server.url("/broken.png"),
                                 std::string("file:///etc/passwd"),
                                 "http://127.0.0.1:" + std::to_string(testnet::unusedPort()) + "/x.png"}) {
    Script::loadImageFromURL(url, collector(images));
  }
  // The server saw the three requests to it, and the client has finished with all of them.
  ASSERT_TRUE(server.waitForRequests(3));
  EXPECT_TRUE(pumpUntil([&] {
    answered = int(Script::httpClient().pending());
    return answered == 0;
  }));
  Script::updateWeb();
  EXPECT_TRUE(images.empty());

  // No function to call: nothing is requested.
  Script::loadImageFromURL(server.url("/hello"), Value());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.requests().size(), 3u);
}

}  // namespace
}  // namespace behaviortest
