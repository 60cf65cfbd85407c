/*
 * Checks the helpers that save and load values, text, bytes and images. The helpers keep their
 * save stores and folders as static settings, so each fixture installs its own before a test.
 * Values go through an in-memory store first, where failures can be staged, and at the end through
 * a real file store that is reopened. Failures are expected to arrive as a false outcome, an empty
 * result or a trace line, not as an exception.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Trace.h"
#include "core/Value.h"
#include "virelon/utils/SaveStore.h"
#include "virelon/utils/Utils.h"

namespace {

using core::Value;
using virelon::utils::FlushStatus;
using virelon::utils::MemorySaveStores;
using virelon::utils::Utils;

// Gives each test a fresh in-memory store, and clears the static setting afterwards so that no
// later test sees it.
class SaveHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    stores = std::make_shared<MemorySaveStores>();
    Utils::setSaveStores(stores);
  }
  void TearDown() override { Utils::setSaveStores(nullptr); }

  std::shared_ptr<MemorySaveStores> stores;
};

TEST_F(SaveHelpers, StoredValuesAreIsolatedDeepCopies) {
  auto store = stores->getLocal("mySave");
  const Value inner = Value::list({1});
  // The same inner list appears twice so that the test can tell whether copying keeps shared
  // references shared. The function stands for a value that cannot be stored.
  const Value outer = Value::list({inner, inner, Value::function([](auto) { return Value(); })});
  Utils::saveToSharedObject(*store, "attrs", outer);
  // Changes the original after saving. The loaded copy must still have 3 entries, which shows that
  // the copy is made when saving and not when loading.
  outer.asList()->push_back(Value(9));

  const Value a = Utils::loadFromSharedObject(*store, "attrs");
  const Value b = Utils::loadFromSharedObject(*store, "attrs");
  ASSERT_EQ(a.asList()->size(), 3u);
  EXPECT_TRUE((*a.asList())[2].isNull());  // functions become none
  EXPECT_NE(a, b);  // two distinct copies
  EXPECT_EQ((*a.asList())[0], (*a.asList())[1]);  // the shared inner list stays shared
  EXPECT_NE((*a.asList())[0], inner);
  EXPECT_TRUE(Utils::loadFromSharedObject(*store, "never").isNull());

  // A value that contains itself is copied as a cycle instead of recursing without end.
  const Value cyclic = Value::list({1});
  cyclic.asList()->push_back(cyclic);
  Utils::saveToSharedObject(*store, "cycle", cyclic);
  const Value back = Utils::loadFromSharedObject(*store, "cycle");
  // Lists compare by identity, so this says that the copy points back to itself and not to the
  // original.
  EXPECT_EQ((*back.asList())[1], back);
  // Reference counts do not collect cycles: break them.
  for (const Value& v : {cyclic, back, store->data().get("cycle")}) v.asList()->clear();
}

TEST_F(SaveHelpers, FlushReportsEveryOutcome) {
  // The cast gives access to the switches and the written data of the in-memory store. It is
  // unchecked, so it relies on getLocal creating stores of this type.
  auto store = std::static_pointer_cast<MemorySaveStores::Store>(stores->getLocal("mySave"));
  std::vector<bool> outcomes;
  auto record = [&](bool ok) { outcomes.push_back(ok); };
  core::TraceCapture trace;

  Utils::flushSharedObject(*store, record);  // no field: nothing written, still true
  EXPECT_EQ(store->written(), nullptr);
  store->data().set("level", Value(3));
  Utils::flushSharedObject(*store, record);
  EXPECT_EQ(store->written()->get("level"), Value(3));
  // A pending status counts as a failure: the callback gets false and a line is traced.
  store->nextStatus = FlushStatus::PENDING;  // the write failed
  Utils::flushSharedObject(*store, record);
  store->throwOnFlush = "disk on fire";
  Utils::flushSharedObject(*store, record);
  // The callback is optional. This flush still fails and adds the third trace line, but no fifth
  // outcome.
  Utils::flushSharedObject(*store, nullptr);

  EXPECT_EQ(outcomes, (std::vector<bool>{true, true, false, false}));
  ASSERT_EQ(trace.lines().size(), 3u);
  // Searching backwards from position 0 tests for a prefix.
  EXPECT_EQ(trace.lines()[1].rfind("Utils:", 0), 0u);
  EXPECT_NE(trace.lines()[1].find("Error: Failed to flush save file: disk on fire"), std::string::npos);
}

TEST_F(SaveHelpers, MapsMergeIntoAndOutOfStores) {
  auto store = stores->getLocal("_jc-pad");
  store->data().set("a", Value(0));
  store->data().set("b", Value(2));
  std::vector<bool> outcomes;
  // Saving merges: a goes from 0 to 1, while b, which the map does not mention, keeps its 2.
  Utils::saveMap(core::Map{{"a", Value(1)}}, "_jc-pad", [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_EQ(store->data().get("a"), Value(1));
  EXPECT_EQ(store->data().get("b"), Value(2));

  core::Map loaded;
  Utils::loadMap(loaded, "_jc-pad", [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_EQ(loaded.keys(), (std::vector<std::string>{"a", "b"}));

  // A name the store rejects is reported, not raised.
  core::TraceCapture trace;
  // An empty name and one of 300 characters are both refused, and each refusal gives one false
  // outcome and one trace line.
  Utils::saveMap(core::Map{}, "", [&](bool ok) { outcomes.push_back(ok); });
  Utils::loadMap(loaded, std::string(300, 'x'), [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_EQ(outcomes, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(trace.lines().size(), 2u);
}

// Builds a program folder with one config file, and a second file beside it that relative paths
// must not reach.
class FileHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("utils-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "program" / "config");
    // Binary mode keeps the carriage return and line feed as written, so the file has exactly 9
    // bytes on any platform.
    std::ofstream(root / "program" / "config" / "game-config.json", std::ios::binary) << "{\"a\":\r\n1}";
    std::ofstream(root / "secret.txt") << "outside";
    Utils::setProgramFolder(root / "program");
    Utils::setStorageFolder(root / "storage");
  }
  void TearDown() override {
    Utils::setProgramFolder({});
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
};

TEST_F(FileHelpers, PathsResolveAgainstTheProgramFolderOnly) {
  EXPECT_EQ(Utils::getConfigText("config/game-config.json"), "{\"a\":\r\n1}");  // bytes unchanged
  EXPECT_EQ(Utils::loadBytes("config/game-config.json").size(), 9u);
  EXPECT_EQ(Utils::loadText("config/missing.json"), "");
  // Climbing out directly, climbing out through a subfolder and giving an absolute path all end in
  // the same empty text as a missing file.
  EXPECT_EQ(Utils::loadText("../secret.txt"), "");
  EXPECT_EQ(Utils::loadText("config/../../secret.txt"), "");
  EXPECT_EQ(Utils::loadText((root / "secret.txt").string()), "");
  EXPECT_EQ(Utils::loadBitmapData("config/game-config.json"), nullptr);  // not an image
  EXPECT_EQ(Utils::getConfigBitmap("nothing.png").get(), nullptr);
}

TEST_F(FileHelpers, ImagesAreWrittenInsideTheStorageFolder) {
  const auto image = platform::BitmapData::create(3, 2, true, 0x80FF0000u);
  core::TraceCapture trace;
  // Neither the storage folder nor shots exists yet, so saving has to create both.
  EXPECT_TRUE(Utils::saveImage(*image, "shots/one.png"));
  EXPECT_TRUE(std::filesystem::exists(root / "storage" / "shots" / "one.png"));
  // The target exists and would be overwritten if the path were merely joined to the storage
  // folder, hence the size check below.
  EXPECT_FALSE(Utils::saveImage(*image, "../program/config/game-config.json"));
  EXPECT_FALSE(Utils::saveImage(*image, "/tmp/x.png"));
  EXPECT_EQ(Utils::getConfigText("config/game-config.json").size(), 9u);  // untouched
  EXPECT_EQ(trace.lines().size(), 2u);

  // The loaders read from the program folder, so the saved image has to be copied there before it
  // can be read back.
  std::filesystem::copy_file(root / "storage" / "shots" / "one.png", root / "program" / "one.png");
  const auto back = Utils::loadBitmapData("one.png");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width(), 3);
  const auto shown = Utils::getConfigBitmap("one.png").get();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->bitmapData()->height(), 2);
}

}  // namespace

#include "core/Json.h"
#include "virelon/utils/PlatformSaveStores.h"

namespace {

// Turns a store's fields into JSON text and back for the file store.
class JsonCodec final : public platform::StoreCodec {
 public:
  std::string encode(const core::Map& data) const override {
    // A value holds its map by shared reference, and data is a plain const reference, so the
    // entries are copied into a new map first.
    auto copy = core::makeMap();
    for (const auto& entry : data) copy->set(entry.key, entry.value);
    return core::toJson(Value(copy));
  }
  // Text that does not parse and JSON whose top level is not a map both give no result, so a
  // damaged file is reported through the return value.
  std::optional<core::MapRef> decode(std::string_view text) const override {
    try {
      const Value v = core::parseJson(text);
      if (v.isMap()) return v.asMap();
    } catch (const core::JsonError&) {
    }
    return std::nullopt;
  }
};

// The helpers over the real file store: what one run saves, the next run loads.
TEST(PlatformSaveStores, MapsSurviveARestart) {
  const auto folder = std::filesystem::temp_directory_path() / ("utils-platform-store-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  // Each call builds new store objects over the same folder. Nothing in memory is shared, so what
  // the second one loads must have come from disk.
  const auto open = [&] {
    return std::make_shared<virelon::utils::PlatformSaveStores>(
        std::make_shared<platform::SharedObjectStore>(folder, std::make_shared<JsonCodec>()));
  };
  std::vector<bool> outcomes;
  {
    auto stores = open();
    Utils::setSaveStores(stores);
    // Asking twice for one name gives the same object, so separate users of a save see each
    // other's changes.
    EXPECT_EQ(stores->getLocal("_jc-Pad 1"), stores->getLocal("_jc-Pad 1"));
    Utils::saveMap(core::Map{{"joySensitivity", Value(0.25)}}, "_jc-Pad 1", [&](bool ok) { outcomes.push_back(ok); });
  }
  // Replacing the setting also drops the reference to the first stores that the helpers still held
  // after the block ended.
  Utils::setSaveStores(open());
  core::Map loaded;
  Utils::loadMap(loaded, "_jc-Pad 1", [&](bool ok) { outcomes.push_back(ok); });
  Utils::setSaveStores(nullptr);
  // 0.25 has an exact binary form and short decimal text, so equality is fair after the trip
  // through JSON.
  EXPECT_EQ(loaded.get("joySensitivity"), Value(0.25));
  EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
  std::filesystem::remove_all(folder);
}

}  // namespace
