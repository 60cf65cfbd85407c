// Images the game runs without (backgrounds, sprite strips, tile sheets, fonts): each that is
// missing or broken is named once on the warning line, with its file, why and what it is for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Png.h"
#include "platform/headless/AssetLibrary.h"
#include "virelon/models/Media.h"

namespace {

namespace fs = std::filesystem;
using virelon::models::Media;

class ImageWarnings : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vosk-image-warnings-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "assets/graphics/1x");
    Media::assets = std::make_shared<platform::AssetLibrary>(root);
    Media::warn = [this](std::string_view line) { lines.emplace_back(line); };
    Media::warned.clear();
  }
  void TearDown() override {
    Media::assets = nullptr;
    Media::warn = nullptr;
    Media::warned.clear();
    fs::remove_all(root);
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(root / "assets/graphics/1x" / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  fs::path root;
  std::vector<std::string> lines;
};

TEST_F(ImageWarnings, EachMissingOrBrokenImageIsNamedOnceWithItsFileWhyAndUse) {
  const std::vector<uint8_t> good = platform::encodePng(*platform::BitmapData::create(8, 8, true, 0xFF336699));
  std::vector<uint8_t> truncated = good;
  truncated.resize(good.size() / 2);  // header whole, image data cut short
  std::vector<uint8_t> huge = good;    // a header claiming 100000 x 100000 pixels (CRC left wrong)
  for (int i : {16, 20}) {
    huge[size_t(i)] = 0, huge[size_t(i) + 1] = 0x01, huge[size_t(i) + 2] = 0x86, huge[size_t(i) + 3] = 0xA0;
  }
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;  // empty with `absent`: no file at all
    bool absent;
    const char* reason;  // what the line says after the file, up to the bracket; empty: no line
  };
  const Row rows[] = {
      {"good.png", good, false, ""},
      {"missing.png", {}, true, "no such file"},
      {"empty.png", {}, false, "not a PNG image (0 bytes)"},
      {"gif.png", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}, false, "not a PNG image ("},
      {"truncated.png", truncated, false, "a damaged PNG image (cut short)"},
      {"huge.png", huge, false, "a damaged PNG image ("},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.absent) write(row.name, row.bytes);
    lines.clear();
    const std::string path = std::string("assets/graphics/1x/") + row.name;
    const auto image = Media::readImage(path, R"(background 7 "Title")");
    if (*row.reason == '\0') {
      EXPECT_NE(image, nullptr);
      EXPECT_TRUE(lines.empty());
      continue;
    }
    EXPECT_EQ(image, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    const std::string start = "Warning: " + (root / path).string() + ": " + row.reason;
    EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(R"( (background 7 "Title"))")) << lines[0];
    // Asked again (the next scene, another frame), the same file is not named again.
    EXPECT_EQ(Media::readImage(path, R"(background 7 "Title")"), nullptr);
    EXPECT_EQ(lines.size(), 1u);
  }
}

}  // namespace
