// Asset scales: every enabled scale gets its images, each frame or tile cell enlarged by nearest
// neighbour on its own (so frames stay aligned at 1.5x), unless the author supplies the image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "packer/Packer.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Png.h"

namespace {

const uint32_t kColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// Three 5 x 4 frames side by side, one colour each, with a dark pixel in each frame's corner.
std::string strip() {
  auto b = platform::BitmapData::create(15, 4, true, 0);
  for (int x = 0; x < 15; ++x)
    for (int y = 0; y < 4; ++y) b->setPixel32(x, y, x % 5 == 4 && y == 3 ? 0xFF000000u : kColours[x / 5]);
  return packer::pngOf(*b);
}

packer::DescriptionFiles game(const std::string& scales) {
  return {{"game.json", R"({"config": {"scales": )" + scales + "}}"},
          {"sprites/s.json", R"({"id": 1, "name": "S", "animations": [{"name": "A", "image": "s.png", "across": 3}]})"},
          {"sprites/s.png", strip()}};
}

std::shared_ptr<platform::BitmapData> load(const packer::PackedGame& g, const std::string& scale) {
  return platform::loadPngFile((g.out() / ("assets/graphics/" + scale + "/sprite-1-0.png")).string());
}

TEST(Scales, EveryScaleEnlargesEachFrameOnItsOwn) {
  packer::PackedGame g(game(R"(["1x", "1.5x", "2x", "3x", "4x"])"));
  for (const auto& [name, s] : std::vector<std::pair<std::string, double>>{{"1x", 1}, {"1.5x", 1.5}, {"2x", 2},
                                                                          {"3x", 3}, {"4x", 4}}) {
    SCOPED_TRACE(name);
    auto image = load(g, name);
    ASSERT_TRUE(image);
    const int fw = int(5 * s), fh = int(4 * s);  // 7 x 6 at 1.5x: truncated per frame
    ASSERT_EQ(image->width(), 3 * fw);
    ASSERT_EQ(image->height(), fh);
    for (int f = 0; f < 3; ++f) {
      // The frame's first and last pixels come from its own source frame.
      EXPECT_EQ(image->getPixel32(f * fw, 0), kColours[f]);
      EXPECT_EQ(image->getPixel32(f * fw + fw - 1, fh - 1), 0xFF000000u);
      EXPECT_EQ(image->getPixel32(f * fw + fw - 1, 0), kColours[f]);
    }
  }
}

TEST(Scales, AnAuthorsOwnImageServesItsScaleAndMustHaveItsSize) {
  auto files = game(R"(["1x", "2x"])");
  auto own = platform::BitmapData::create(30, 8, true, 0xFF123456u);
  files["sprites/s@2x.png"] = packer::pngOf(*own);
  packer::PackedGame g(files);
  EXPECT_EQ(load(g, "2x")->getPixel32(29, 7), 0xFF123456u);
  EXPECT_EQ(load(g, "1x")->getPixel32(0, 0), kColours[0]);

  files["sprites/s@2x.png"] = packer::pngOf(*platform::BitmapData::create(31, 8));
  try {
    packer::PackedGame wrong(files);
    FAIL() << "packed";
  } catch (const packer::PackError& e) {
    EXPECT_STREQ(e.what(), "sprites/s.json: /animations/0/image: \"s@2x.png\" is 31x8, not 30x8");
  }
}

// The drawing of a scale is taken from beside the name the description writes: in the folder the
// name leads into, and beside a link rather than where the link leads (whose own drawing there,
// of the wrong size here, is not the link's).
TEST(Scales, AnAuthorsOwnImageIsLookedForBesideTheNameAsWritten) {
  namespace fs = std::filesystem;
  const std::string own = packer::pngOf(*platform::BitmapData::create(30, 8, true, 0xFF123456u));
  const std::string wrong = packer::pngOf(*platform::BitmapData::create(31, 8));
  struct Case {
    const char* what;
    packer::DescriptionFiles files;
    std::function<void(const fs::path&)> link;  // what the files cannot hold
  };
  const Case cases[] = {
      {"in a folder inside the kind folder",
       {{"sprites/s.json", R"({"id": 1, "name": "S", "animations": [{"name": "A", "image": "idle/s.png", "across": 3}]})"},
        {"sprites/idle/s.png", strip()},
        {"sprites/idle/s@2x.png", own}},
       nullptr},
      {"through a link",
       {{"sprites/s.json", R"({"id": 1, "name": "S", "animations": [{"name": "A", "image": "s.png", "across": 3}]})"},
        {"art/frames.png", strip()},
        {"art/frames@2x.png", wrong},
        {"sprites/s@2x.png", own}},
       [](const fs::path& src) { fs::create_symlink("../art/frames.png", src / "sprites/s.png"); }},
  };
  const fs::path root = fs::temp_directory_path() / ("vosk-scales-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    packer::DescriptionFiles files = c.files;
    files["game.json"] = R"({"config": {"scales": ["1x", "2x"]}})";
    packer::writeDescription(root / "src", files);
    if (c.link) c.link(root / "src");
    try {
      packer::pack(root / "src", root / "out");
    } catch (const packer::PackError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    const auto load = [&](const std::string& scale) {
      return platform::loadPngFile((root / "out/assets/graphics" / scale / "sprite-1-0.png").string());
    };
    ASSERT_TRUE(load("2x"));
    EXPECT_EQ(load("2x")->getPixel32(29, 7), 0xFF123456u);
    EXPECT_EQ(load("1x")->getPixel32(0, 0), kColours[0]);
  }
  fs::remove_all(root);
}

}  // namespace
