// The packer's memory, measured as the heap's peak while it packs: this program replaces the
// global allocation functions with ones that count the bytes live. Packing needs the parsed
// description and one scene at a time, so the peak stays a small multiple of the input and the
// largest file written, however many stamps share the layout; and a description file above the
// bound is refused before any of it is read.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>

#include "packer/Packer.h"
#include "platform/display/BitmapData.h"

namespace {

std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* counted(size_t size) noexcept {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  const size_t now = liveBytes += malloc_usable_size(p);
  size_t top = peakBytes.load();
  while (now > top && !peakBytes.compare_exchange_weak(top, now)) {
  }
  return p;
}

void released(void* p) noexcept {
  if (p == nullptr) return;
  liveBytes -= malloc_usable_size(p);
  std::free(p);
}

void* countedOrThrow(size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return countedOrThrow(size); }
void* operator new[](size_t size) { return countedOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, size_t) noexcept { released(p); }
void operator delete[](void* p, size_t) noexcept { released(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { released(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { released(p); }

namespace {

namespace fs = std::filesystem;

// A game of one actor type and a layout of `actors` actors stamped `stamps` times, each stamp
// moving one actor; with `duplicate`, the last stamp takes the first one's name.
packer::DescriptionFiles stampedGame(int actors, int stamps, bool duplicate) {
  std::string layout = R"({"width": 640, "height": 480, "layers": [{"name": "Main"}], "actors": [)";
  for (int i = 0; i < actors; ++i) {
    layout += std::string(i ? ", " : "") + R"({"type": "Hero", "x": )" + std::to_string(i % 600) +
              R"(, "y": )" + std::to_string(i % 400) + R"(, "layer": "Main"})";
  }
  layout += "]}";
  std::string list;
  for (int i = 0; i < stamps; ++i) {
    const int number = duplicate && i == stamps - 1 ? 1 : i + 1;
    list += std::string(i ? ", " : "") + R"({"id": )" + std::to_string(i + 1) + R"(, "name": "Level )" +
            std::to_string(number) + R"(", "set": {"/actors/3/x": )" + std::to_string(i) + "}}";
  }
  return {
      {"game.json", R"({"config": {"initSceneID": 1}})"},
      {"sprites/hero.png", packer::pngOf(*platform::BitmapData::create(16, 16, true, 0xFF336699))},
      {"sprites/hero.json", R"({"name": "Hero", "animations": [{"name": "Idle", "image": "hero.png"}]})"},
      {"actors/hero.json", R"({"id": 487, "name": "Hero", "sprite": "Hero"})"},
      {"scenes/levels.json", R"({"layout": )" + layout + R"(, "stamps": [)" + list + "]}"},
  };
}

// The size of the largest file under the folder (0 when there is none).
size_t largestFile(const fs::path& folder) {
  size_t largest = 0;
  if (!fs::exists(folder)) return 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) largest = std::max(largest, size_t(entry.file_size()));
  }
  return largest;
}

// Packs SRC into OUT under ROOT and answers the packer's error (empty when it packed) and the
// heap's peak above what was live before, in bytes.
struct PackRun {
  std::string error;
  size_t peak = 0;
};
PackRun packMeasured(const fs::path& root) {
  const size_t before = liveBytes.load();
  peakBytes = before;
  PackRun run;
  try {
    packer::pack(root / "src", root / "out");
  } catch (const packer::PackError& e) {
    run.error = e.what();
  }
  run.peak = peakBytes.load() - before;
  return run;
}

TEST(StampMemory, ALayoutStampedManyTimesPacksWithinASmallMultipleOfItsInputAndOutput) {
  struct Case {
    const char* name;
    int actors, stamps;
    bool duplicate;
  };
  // Packed in full; refused for a duplicate name found only after every stamp was read.
  const Case cases[] = {{"packed", 1000, 60, false}, {"refused", 1000, 600, true}};
  // The parsed description takes about ten times its text (a tree of small objects); copies of
  // the layout per stamp would take the stamp count times that (20 MB and 190 MB here).
  constexpr size_t kFactor = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = fs::temp_directory_path() / ("vosk-stamp-memory-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const packer::DescriptionFiles files = stampedGame(c.actors, c.stamps, c.duplicate);
    size_t input = 0;
    for (const auto& [path, bytes] : files) input += bytes.size();
    packer::writeDescription(root / "src", files);

    const auto [error, peak] = packMeasured(root);

    if (c.duplicate) {
      EXPECT_NE(error.find("duplicate scene name \"Level 1\""), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(fs::exists(root / ("out/assets/data/scene-" + std::to_string(c.stamps) + ".mbs")));
    }
    const size_t output = largestFile(root / "out");
    EXPECT_GT(peak, input) << "the counting allocator saw the description read";
    EXPECT_LE(peak, kFactor * (input + output))
        << "peak " << peak << " bytes for " << input << " bytes of description and a largest file of " << output;
    fs::remove_all(root);
  }
}

TEST(PackerMemory, ADescriptionFileAboveTheBoundIsRefusedUnread) {
  // A sparse gibibyte of zeros: reading it whole would take a gibibyte, and twice that to copy.
  const fs::path root = fs::temp_directory_path() / ("vosk-bound-memory-" + std::to_string(::getpid()));
  fs::remove_all(root);
  packer::writeDescription(root / "src", stampedGame(10, 2, false));
  packer::writeDescription(root / "src", {{"scenes/zeros.json", ""}});
  fs::resize_file(root / "src/scenes/zeros.json", std::uintmax_t(1) << 30);
  const auto [error, peak] = packMeasured(root);
  EXPECT_EQ(error, "scenes/zeros.json: 1073741824 bytes, more than the 16 MiB a description file may hold");
  EXPECT_LT(peak, size_t(4) << 20) << "peak " << peak << " bytes";
  fs::remove_all(root);
}

TEST(PackerMemory, AnImageOrSoundAboveTheBoundIsRefusedUnread) {
  // Sparse gibibytes again, named as an actor's image and as a sound.
  const fs::path root = fs::temp_directory_path() / ("vosk-asset-bound-memory-" + std::to_string(::getpid()));
  struct Case {
    const char* file;
    packer::DescriptionFiles files;
    const char* error;
  };
  const Case cases[] = {
      {"sprites/hero.png", {},
       "sprites/hero.json: /animations/0/image: \"hero.png\" is 1073741824 bytes, more than the 16 MiB an image or "
       "sound file may hold"},
      {"sounds/music.ogg", {{"sounds/music.json", R"({"id": 600, "name": "Music", "file": "music.ogg"})"}},
       "sounds/music.json: /file: \"music.ogg\" is 1073741824 bytes, more than the 16 MiB an image or sound file "
       "may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(root);
    packer::writeDescription(root / "src", stampedGame(10, 2, false));
    packer::writeDescription(root / "src", c.files);
    std::filesystem::create_directories((root / "src" / c.file).parent_path());
    { std::ofstream touch(root / "src" / c.file); }
    fs::resize_file(root / "src" / c.file, std::uintmax_t(1) << 30);
    const auto [error, peak] = packMeasured(root);
    EXPECT_EQ(error, c.error);
    EXPECT_LT(peak, size_t(4) << 20) << "peak " << peak << " bytes";
  }
  fs::remove_all(root);
}

}  // namespace
