// Sprites and animations: what the sprite reader makes of stored animations and shapes, the
// shared clocks, frame cutting and loading, and the bitmap animation that shows the frames.
#include "actor/ActorWorld.h"
#include "core/Trace.h"
#include "virelon/Config.h"
#include "virelon/graphics/BitmapAnimation.h"
#include "virelon/graphics/G.h"
#include "virelon/graphics/GLUtil.h"
#include "virelon/io/ResourceReaders.h"
#include "virelon/models/actor/Animation.h"

namespace {

using namespace actortest;
using virelon::graphics::BitmapAnimation;
using virelon::io::SpriteReader;
using virelon::models::Animation;
using virelon::models::HitboxDef;

// One stored animation, written as a data file's root and read back.
template <class Fill>
auto withAnimation(Fill fill) {
  auto reader = std::make_unique<mbs::MbsReader>(Typedefs::get(), false, true);
  reader->readData(image([&](auto& w) {
    auto anim = make<MbsAnimation>(w);
    fill(w, *anim);
    return mbs::MbsDynamic{Obj(anim)};
  }));
  auto anim = mbs::dynamicAs<MbsAnimation>(reader->getRoot());
  return std::make_pair(std::move(reader), anim);
}

void polygon(mbs::tools::MbsWriter& w, MbsAnimShape& shape, const std::vector<std::pair<double, double>>& pts) {
  auto poly = make<MbsPolygon>(w);
  auto& points = poly->createPoints(int32_t(pts.size()));
  for (auto [x, y] : pts) {
    MbsPoint& p = points.getNextObject();
    p.setX(x);
    p.setY(y);
  }
  shape.setShape(mbs::MbsDynamic{Obj(poly)});
}

TEST(SpriteReader, SimpleShapesAreBoxesOfFourPointShapes) {
  struct Row {
    const char* what;
    std::vector<std::pair<double, double>> points;
    std::optional<HitboxDef> box;
  };
  const Row rows[] = {
      {"rectangle", {{10, 20}, {42, 20}, {42, 60}, {10, 60}}, HitboxDef{32, 40, 10, 20, false, 4}},
      {"first point not the top-left", {{42, 60}, {10, 60}, {10, 20}, {42, 20}}, HitboxDef{32, 40, 42, 60, false, 4}},
      {"all at negative x: measured up to 0", {{-30, 0}, {-10, 0}, {-10, 5}, {-30, 5}}, HitboxDef{30, 5, -30, 0, false, 4}},
      {"triangle", {{0, 0}, {10, 0}, {0, 10}}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto [w, anim] = withAnimation([&](auto& w, MbsAnimation& a) {
      MbsAnimShape& s = a.createShapes(1).getNextObject();
      s.setId(3);
      s.setGroupID(4);
      s.setSensor(true);
      polygon(w, s, row.points);
    });
    const auto boxes = SpriteReader::readSimpleShapes(*anim);
    if (row.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes.at(3), *row.box);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  auto [w, anim] = withAnimation([](auto& w, MbsAnimation& a) {
    MbsAnimShape& s = a.createShapes(1).getNextObject();
    auto circle = make<MbsCircle>(w);
    circle->setRadius(5);
    s.setShape(mbs::MbsDynamic{Obj(circle)});
  });
  EXPECT_TRUE(SpriteReader::readSimpleShapes(*anim).empty());
  virelon::io::FixturePool pool;
  const auto fixtures = SpriteReader::readShapes(*anim, 16, 16, pool);
  ASSERT_EQ(fixtures.size(), 1u);
  ASSERT_EQ(fixtures.at(0)->shapes.size(), 1u);
  EXPECT_EQ(fixtures.at(0)->shapes[0]->GetType(), b2Shape::e_circle);
}

TEST(SpriteReader, AnimationFrameSizeDurationsAndFixtures) {
  struct Row {
    int32_t width, across, frameWidth;
  };
  for (const Row row : {Row{96, 3, 32}, Row{100, 3, 33}, Row{64, 0, 0}}) {
    auto [w, anim] = withAnimation([&](auto& w, MbsAnimation& a) {
      a.setId(4);
      a.setName("Run");
      a.setWidth(row.width);
      a.setHeight(20);
      a.setAcross(row.across);
      a.setDown(1);
      a.setNumFrames(3);
      auto& d = a.createDurations(5);
      for (int32_t ms : {0, 9, 15, 1234, 10}) d.writeInt(ms);
      MbsAnimShape& s = a.createShapes(1).getNextObject();
      s.setId(1);
      s.setDensity(2);
      s.setGroupID(-1000);
      polygon(w, s, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    });
    virelon::models::Sprite sprite(9, -1, "S", 4, false);
    virelon::io::FixturePool pool;
    auto animation = SpriteReader::readAnimation(*anim, &sprite, pool);
    EXPECT_EQ(animation->frameWidth, row.frameWidth);
    EXPECT_EQ(animation->durations, (std::vector<int32_t>{0, 0, 10, 1230, 10}));
    const auto& fixture = *animation->physicsShapes.at(1);
    EXPECT_DOUBLE_EQ(fixture.density, 2);
    EXPECT_EQ(fixture.groupID, -1000);
    ASSERT_EQ(fixture.shapes.size(), 1u);
    EXPECT_EQ(fixture.shapes[0]->GetType(), b2Shape::e_polygon);
  }
}

TEST(SpriteReader, EqualFixturesAreReadOnce) {
  // Shapes 1 and 2 are the same; 3 differs by its sensor flag, 4 by its density, 5 by one
  // corner. Read again, each is the one read first; centred on another frame, none is.
  const std::vector<std::pair<double, double>> box{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const auto read = [&](int32_t frameSize, virelon::io::FixturePool& pool) {
    auto [w, anim] = withAnimation([&](auto& w, MbsAnimation& a) {
      auto& shapes = a.createShapes(5);
      for (int32_t id = 1; id <= 5; ++id) {
        MbsAnimShape& s = shapes.getNextObject();
        s.setId(id);
        s.setDensity(id == 4 ? 3 : 2);
        s.setSensor(id == 3);
        auto corners = box;
        if (id == 5) corners[2] = {12, 10};
        polygon(w, s, corners);
      }
    });
    return SpriteReader::readShapes(*anim, frameSize, frameSize, pool);
  };
  virelon::io::FixturePool pool;
  const auto first = read(16, pool), again = read(16, pool), elsewhere = read(20, pool);
  EXPECT_EQ(first.at(1), first.at(2));
  for (int32_t id : {3, 4, 5}) EXPECT_NE(first.at(id), first.at(1)) << id;
  for (int32_t id = 1; id <= 5; ++id) {
    EXPECT_EQ(again.at(id), first.at(id)) << id;
    EXPECT_NE(elsewhere.at(id), first.at(id)) << id;
  }
}

TEST(AnimationClock, SharedClockStepsOneFramePerCallAndOnlyLoopingStripsRun) {
  virelon::models::Sprite sprite(9, -1, "S", 0, false);  // no such atlas: nothing loads
  Animation looping(0, "A", &sprite, {}, {}, true, true, 30, 10, 0, 0, {100, 100, 100}, 3, 3, 1);
  Animation once(1, "B", &sprite, {}, {}, false, true, 30, 10, 0, 0, {100, 100, 100}, 3, 3, 1);
  Animation single(2, "C", &sprite, {}, {}, true, false, 10, 10, 0, 0, {100}, 1, 1, 1);
  const auto& all = Animation::allAnimations();
  EXPECT_NE(std::find(all.begin(), all.end(), &looping), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), &once), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), &single), all.end());
  std::vector<int> changes;
  for (int step = 1; step <= 31; ++step) {
    const int before = looping.sharedFrameIndex;
    Animation::updateAll(10);
    if (looping.sharedFrameIndex != before) changes.push_back(step);
  }
  EXPECT_EQ(changes, (std::vector<int>{11, 21, 31}));
  EXPECT_EQ(looping.sharedFrameIndex, 0);
  for (int i = 0; i < 40; ++i) once.update(10);
  EXPECT_EQ(once.sharedFrameIndex, 2);
  once.update(1000);  // at most one frame per call
  EXPECT_EQ(once.sharedFrameIndex, 2);
  Animation::resetStatics();
  EXPECT_TRUE(Animation::allAnimations().empty());
}

TEST(BitmapAnimationTest, FramesAdvanceByDurationsLoopOrFinish) {
  virelon::models::Sprite sprite(9, -1, "S", 0, false);
  Animation looping(0, "A", &sprite, {}, {}, true, false, 30, 10, 0, 0, {100, 100, 100}, 3, 3, 1);
  Animation once(1, "B", &sprite, {}, {}, false, false, 30, 10, 0, 0, {100, 100, 100}, 3, 3, 1);
  BitmapAnimation a(&looping), b(&once);
  EXPECT_DOUBLE_EQ(a.x(), -5);  // centred on the parent's origin
  for (int i = 0; i < 10; ++i) a.update(10);
  EXPECT_EQ(a.getCurrentFrame(), 0);  // the timer must exceed 100, not reach it
  a.update(10);
  EXPECT_EQ(a.getCurrentFrame(), 1);
  EXPECT_DOUBLE_EQ(a.timer, 10);
  EXPECT_TRUE(a.needsBitmapUpdate());
  a.updateBitmap();
  for (int i = 0; i < 20; ++i) a.update(10);
  EXPECT_EQ(a.getCurrentFrame(), 0);  // wrapped
  b.update(1000);  // one frame per call; the rest stays in the timer
  EXPECT_EQ(b.getCurrentFrame(), 1);
  EXPECT_DOUBLE_EQ(b.timer, 900);
  b.update(0);
  b.update(0);
  EXPECT_TRUE(b.isFinished());
  EXPECT_EQ(b.getCurrentFrame(), 2);
  b.setFrame(7);  // out of range: frame 0
  EXPECT_EQ(b.getCurrentFrame(), 0);
  EXPECT_FALSE(b.isFinished());
  b.setFrameDuration(1, 50);
  b.setFrameDuration(9, 50);
  EXPECT_EQ(b.getFrameDurations(), (std::vector<int32_t>{100, 50, 100}));
  EXPECT_EQ(once.durations, (std::vector<int32_t>{100, 100, 100}));  // the model keeps its own
}

// A still animation is one its actor never advances: no run of updates may change its frame, its
// end or what it shows, and every other kind must change one of them.
TEST(BitmapAnimationTest, StillOnlyWhereNoUpdateChangesTheFrameOrTheEnd) {
  virelon::models::Sprite sprite(9, -1, "S", 0, false);
  struct Case {
    std::vector<int32_t> durations;
    int32_t frameCount;
    bool looping, sync, still;
  } const cases[] = {
      {{100}, 1, true, false, true},        {{100}, 1, true, true, true},
      {{}, 1, true, false, true},           {{100}, 1, false, false, false},
      {{100, 100}, 2, true, false, false},  {{100, 100}, 2, true, true, false},
      {{100}, 2, true, true, false},  // a shared clock of two frames over one duration
  };
  for (const Case& c : cases) {
    Animation model(0, "A", &sprite, {}, {}, c.looping, c.sync, 10 * c.frameCount, 10, 0, 0, c.durations,
                    c.frameCount, c.frameCount, 1);
    BitmapAnimation shown(&model);
    EXPECT_EQ(shown.still(), c.still) << c.frameCount << " frames, looping " << c.looping << ", sync " << c.sync;
    shown.reset();
    shown.updateBitmap();
    bool changed = false;
    for (int i = 0; i < 30; ++i) {
      Animation::updateAll(10);
      shown.update(10);
      changed = changed || shown.getCurrentFrame() != 0 || shown.isFinished() || shown.needsBitmapUpdate();
    }
    EXPECT_EQ(changed, !c.still) << c.frameCount << " frames, looping " << c.looping << ", sync " << c.sync;
    Animation::resetStatics();
  }
}

TEST(BitmapAnimationTest, SynchronisedLoopingShowsTheSharedClock) {
  virelon::models::Sprite sprite(9, -1, "S", 0, false);
  Animation model(0, "A", &sprite, {}, {}, true, true, 30, 10, 0, 0, {100, 100, 100}, 3, 3, 1);
  BitmapAnimation first(&model), second(&model);
  for (int i = 0; i < 11; ++i) Animation::updateAll(10);
  first.update(0);
  second.update(12345);  // the elapsed time is ignored
  EXPECT_EQ(first.getCurrentFrame(), 1);
  EXPECT_EQ(second.getCurrentFrame(), 1);
  Animation::resetStatics();
}

class SpriteGraphics : public ActorWorld {};

TEST_F(SpriteGraphics, FramesAreCutRowByRowAndScaled) {
  folder.writeBytes("assets/graphics/1x/sprite-7-1.png", platform::encodePng(*picture(32, 16, [](int x, int) {
    return x < 16 ? 0xFF40E040u : 0xFF4040E0u;
  })));
  start(kSimpleConfig);
  auto sprite = std::dynamic_pointer_cast<virelon::models::Sprite>(virelon::Data::get().resources.get(kSprite));
  ASSERT_NE(sprite, nullptr);
  const Animation& walk = *sprite->animations.at(1);
  ASSERT_TRUE(walk.graphicsLoaded);  // its atlas is wanted in every scene
  ASSERT_EQ(walk.frames.size(), 2u);
  EXPECT_EQ(walk.frame(0)->width(), 16);
  EXPECT_EQ(walk.frame(0)->getPixel32(3, 3), 0xFF40E040u);
  EXPECT_EQ(walk.frame(1)->getPixel32(3, 3), 0xFF4040E0u);
  const Animation& idle = *sprite->animations.at(0);
  EXPECT_EQ(idle.frame(0)->width(), 16);  // one frame: the image itself
  EXPECT_EQ(sprite->width(), 16);

  // A 2 x 2 grid at asset scale 2: frame 2 is the bottom-left cell, cut 2 x 2 pixels from a
  // 4 x 4 strip.
  Engine::SCALE = 2;
  Engine::IMG_BASE = "2x";
  std::filesystem::create_directories(folder.root() / "assets/graphics/2x");
  folder.writeBytes("assets/graphics/2x/sprite-9-0.png", platform::encodePng(*picture(4, 4, [](int x, int y) {
    return 0xFF000000u | uint32_t(x / 2 + 2 * (y / 2) + 1);
  })));
  virelon::models::Sprite grid(9, 1, "Grid", 0, false);
  Animation cells(0, "G", &grid, {}, {}, false, false, 2, 2, 0, 0, {10, 10, 10, 10}, 4, 2, 2);
  ASSERT_TRUE(cells.graphicsLoaded);
  EXPECT_EQ(cells.frame(2)->width(), 2);
  EXPECT_EQ(cells.frame(2)->getPixel32(1, 1), 0xFF000003u);
  cells.loadGraphics();  // a second load does nothing
  EXPECT_EQ(cells.frame(2)->getPixel32(0, 0), 0xFF000003u);
  cells.unloadGraphics();
  EXPECT_FALSE(cells.graphicsLoaded);
  // Unloaded, it holds no frames and shows the placeholder in each of its four.
  EXPECT_TRUE(cells.frames.empty());
  EXPECT_EQ(cells.frame(3), Animation::unloadedImage());
  EXPECT_EQ(cells.frame(4), nullptr);
  Engine::SCALE = 1;
  Engine::IMG_BASE = "1x";
}

// Under disposeImages every frame of a sprite that does not ask for readable images goes to its
// texture with its CPU pixels dropped as it is loaded; such an animation then hands out the
// placeholder as its image and draws nothing, with the trace line each time. A sprite that asks
// for readable images, or the option off, keeps every frame readable and uploads none.
TEST_F(SpriteGraphics, DisposedFramesLiveOnlyInTheirTexturesAndAreNeitherReadNorDrawn) {
  struct Restore {
    ~Restore() {
      virelon::Config::disposeImages = false;
      virelon::graphics::GLUtil::resetForTests();
    }
  } restore;
  start(kSimpleConfig);
  folder.writeBytes("assets/graphics/1x/sprite-9-0.png", platform::encodePng(*picture(8, 4, [](int x, int) {
    return x < 4 ? 0xFF102030u : 0xFF405060u;
  })));
  std::vector<int> uploads;  // the width of each image uploaded with dispose
  virelon::graphics::GLUtil::upload = [&uploads](platform::BitmapData& b, bool dispose) {
    if (dispose) {
      uploads.push_back(b.width());
      b.dropPixels();
    }
    return true;
  };
  struct Row {
    bool dispose, readableSprite, gpuOnly;
  };
  for (const Row& r : {Row{true, false, true}, Row{true, true, false}, Row{false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "disposeImages " << r.dispose << ", readable sprite " << r.readableSprite);
    uploads.clear();
    virelon::Config::disposeImages = r.dispose;
    virelon::models::Sprite sprite(9, 1, "Strip", 0, r.readableSprite);
    Animation strip(0, "S", &sprite, {}, {}, true, false, 8, 4, 0, 0, {100, 100}, 2, 2, 1);
    ASSERT_TRUE(strip.graphicsLoaded);
    ASSERT_EQ(strip.frames.size(), 2u);
    const std::vector<int> expectedUploads = r.gpuOnly ? std::vector<int>{4, 4} : std::vector<int>{};
    EXPECT_EQ(uploads, expectedUploads) << "every frame, with dispose";
    for (const auto& frame : strip.frames) {
      EXPECT_EQ(frame->readable(), !r.gpuOnly);
      EXPECT_EQ(frame->width(), 4) << "still drawable from its texture";
    }
    BitmapAnimation shown(&strip);
    core::TraceCapture traces;
    const auto image = shown.getCurrentImage();
    EXPECT_EQ(image == Animation::unloadedImage(), r.gpuOnly);
    EXPECT_EQ(image == strip.frame(0), !r.gpuOnly);
    platform::Graphics surface;
    virelon::graphics::G g;
    g.graphics = &surface;
    shown.draw(g, 0, 0, 0, 1);
    EXPECT_EQ(surface.empty(), r.gpuOnly) << "nothing drawn from a GPU-only frame";
    size_t refusals = 0;
    for (const std::string& line : traces.lines()) {
      refusals += line.find("Can't get actor image with disposeImages enabled: ") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(refusals, r.gpuOnly ? 2u : 0u) << "traced by the image and by the drawing";
  }
}

}  // namespace
