// The shared-object store: safe file names, one store per name, atomic flushes, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/store/SharedObject.h"

using platform::FlushStatus;
using platform::SharedObjectStore;

namespace {

// "key=integer" lines: enough to see what the store writes and reads.
class LinesCodec final : public platform::StoreCodec {
 public:
  std::string encode(const core::Map& data) const override {
    std::string text;
    for (const auto& entry : data) text += entry.key + "=" + core::formatInt(entry.value.asInt()) + "\n";
    return text;
  }
  std::optional<core::MapRef> decode(std::string_view text) const override {
    auto map = std::make_shared<core::Map>();
    while (!text.empty()) {
      const size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      const size_t eq = line.find('=');
      const auto value = eq == std::string_view::npos ? std::nullopt : core::parseInt(line.substr(eq + 1));
      // One line without a valid integer rejects the whole text. The tests for damaged files rely
      // on this: "not a save" has no equals sign, so decoding it fails.
      if (!value) return std::nullopt;
      map->set(std::string(line.substr(0, eq)), core::Value(*value));
      // npos + 1 would wrap to zero and remove nothing, so the loop would not end; a last line
      // without a newline is removed by its full size instead.
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return map;
  }
};

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run at the same time apart. The
    // folder is only named here; tests that put files in it first must create it.
    folder_ = std::filesystem::temp_directory_path() /
              ("store-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  SharedObjectStore open() { return SharedObjectStore(folder_, std::make_shared<LinesCodec>()); }
  // A missing file reads as an empty string, so comparing with a non-empty text also proves that
  // the file exists.
  std::string fileText(const std::string& fileName) const {
    std::ifstream in(folder_ / fileName);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path folder_;
};

TEST(StoreNames, MappedOneToOneAndNeverOutsideTheFolder) {
  // A dot is escaped only at the start, so no file is hidden or named by dots alone, and escaped
  // slashes keep the file inside the folder. Because % itself becomes %25, the name a%20b gives
  // a%2520b, while "a b" gives a%20b. An empty name and one of 300 characters have no file name at
  // all.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"mySave", "mySave.sol"},
      {"_jc-Xbox 360 Controller", "_jc-Xbox%20360%20Controller.sol"},
      {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd.sol"},
      {"a\\b", "a%5Cb.sol"},
      {"line\nfeed\x01", "line%0Afeed%01.sol"},
      {".hidden", "%2Ehidden.sol"},
      {"a%20b", "a%2520b.sol"},  // cannot collide with "a b"
      {"pad\xC3\xA9", "pad%C3%A9.sol"},
      {"", std::nullopt},
      {std::string(300, 'x'), std::nullopt},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(SharedObjectStore::fileNameFor(name), file) << name;
}

TEST_F(Store, OneObjectPerNameAndRejectedNames) {
  SharedObjectStore store = open();
  auto a = store.getLocal("mySave");
  a->data().set("Death Counter", core::Value(3));
  EXPECT_EQ(store.getLocal("mySave"), a);
  EXPECT_EQ(store.getLocal("mySave")->data().get("Death Counter"), core::Value(3));
  try {
    store.getLocal("");
    FAIL();
  } catch (const platform::StoreError& e) {
    EXPECT_STREQ(e.what(), "Error #2134: Cannot create SharedObject.");
  }
}

TEST_F(Store, FlushWritesAndALaterRunReadsBack) {
  {
    // The inner scope destroys the store and its object, so the values read further down can only
    // come from the file.
    SharedObjectStore store = open();
    auto save = store.getLocal("_jc-Pad 1");
    save->data().set("b", core::Value(2));
    save->data().set("a", core::Value(1));
    EXPECT_EQ(save->flush(), FlushStatus::FLUSHED);
  }
  EXPECT_EQ(fileText("_jc-Pad%201.sol"), "b=2\na=1\n");
  SharedObjectStore later = open();
  const core::Map& data = later.getLocal("_jc-Pad 1")->data();
  ASSERT_EQ(data.keys(), (std::vector<std::string>{"b", "a"}));  // the file's order
  EXPECT_EQ(data.get("a"), core::Value(1));
  // Only the store's own file is in the folder: the temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

TEST_F(Store, AnEmptyStoreKeepsItsFile) {
  {
    SharedObjectStore store = open();
    // No pointer to the object is kept, so flushAll can write the new value only because the store
    // itself holds on to its objects.
    store.getLocal("mySave")->data().set("x", core::Value(1));
    ASSERT_TRUE(store.flushAll());
  }
  SharedObjectStore store = open();
  auto save = store.getLocal("mySave");
  save->data().clear();
  // With no fields left, the flush reports success but leaves the file alone: the old x=1 stays on
  // disk, where a new store would find it.
  EXPECT_EQ(save->flush(), FlushStatus::FLUSHED);
  EXPECT_EQ(fileText("mySave.sol"), "x=1\n");
}

TEST_F(Store, AFailedWriteIsPendingAndLeavesTheOldFile) {
  SharedObjectStore store = open();
  auto save = store.getLocal("mySave");
  save->data().set("x", core::Value(1));
  ASSERT_EQ(save->flush(), FlushStatus::FLUSHED);
  // A directory where the temporary file must go makes the write fail (root ignores modes).
  std::filesystem::create_directories(folder_ / ("mySave.sol.tmp-" + std::to_string(::getpid())) / "busy");
  save->data().set("x", core::Value(2));
  // The directory holds an entry, so it cannot be removed as an empty one to make room. The new
  // text goes to the temporary name first, so a failure there leaves the text of mySave.sol as it
  // was.
  EXPECT_EQ(save->flush(), FlushStatus::PENDING);
  EXPECT_FALSE(store.flushAll());
  EXPECT_EQ(fileText("mySave.sol"), "x=1\n");

  // A folder that cannot be made (its parent is a file) fails the same way.
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "plain-file") << "x";
  SharedObjectStore blocked(folder_ / "plain-file" / "stores", std::make_shared<LinesCodec>());
  auto other = blocked.getLocal("mySave");
  // A field is set so that the flush has something to write, since an empty store can report
  // FLUSHED without changing its file.
  other->data().set("x", core::Value(1));
  EXPECT_EQ(other->flush(), FlushStatus::PENDING);
}

TEST_F(Store, ADamagedFileIsSetAsideNotOverwritten) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "mySave.sol") << "not a save";
  core::TraceCapture traces;
  SharedObjectStore store = open();
  auto save = store.getLocal("mySave");
  EXPECT_TRUE(save->data().empty());
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_NE(traces.lines()[0].find("could not be read"), std::string::npos);
  save->data().set("x", core::Value(5));
  ASSERT_EQ(save->flush(), FlushStatus::FLUSHED);
  EXPECT_EQ(fileText("mySave.sol.damaged"), "not a save");
  EXPECT_EQ(fileText("mySave.sol"), "x=5\n");

  // Each later damaged file gets its own copy; none replaces an earlier one.
  for (const char* text : {"second damage", "third damage"}) {
    std::ofstream(folder_ / "mySave.sol") << text;
    SharedObjectStore again = open();
    EXPECT_TRUE(again.getLocal("mySave")->data().empty());
  }
  EXPECT_EQ(fileText("mySave.sol.damaged"), "not a save");
  EXPECT_EQ(fileText("mySave.sol.damaged-2"), "second damage");
  EXPECT_EQ(fileText("mySave.sol.damaged-3"), "third damage");
  // The damaged file was moved and not copied, and the last store has not flushed, so nothing
  // stands at the original path.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mySave.sol"));
}

// What stands at a store's path but is not a regular file is damaged: never read without bound,
// never waited on; one trace, the store starts empty, and a later flush writes a real file.
TEST_F(Store, WhatIsNotARegularFileIsSetAsideAndNeverWaitedOn) {
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path&);
  };
  // The last two would trap a plain read: /dev/zero has no end, and opening a pipe for reading
  // normally waits until a writer opens it. The kind of entry therefore has to be known before its
  // contents are read.
  const Case cases[] = {
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      {"a link to an endless device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"a pipe with no writer", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    c.make(folder_ / "mySave.sol");
    core::TraceCapture traces;
    SharedObjectStore store = open();
    auto save = store.getLocal("mySave");
    EXPECT_TRUE(save->data().empty());
    ASSERT_EQ(traces.lines().size(), 1u);
    EXPECT_NE(traces.lines()[0].find("could not be read; its file is kept as"), std::string::npos) << traces.lines()[0];
    // symlink_status asks about the entry itself and does not follow a link, so what is checked is
    // the link that was set aside and not the device it points to.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder_ / "mySave.sol.damaged")));
    save->data().set("x", core::Value(5));
    ASSERT_EQ(save->flush(), FlushStatus::FLUSHED);
    EXPECT_EQ(fileText("mySave.sol"), "x=5\n");
  }
}

TEST_F(Store, AnEmptyFileIsNoSaveYet) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "mySave.sol").flush();
  core::TraceCapture traces;
  SharedObjectStore store = open();
  EXPECT_TRUE(store.getLocal("mySave")->data().empty());
  EXPECT_TRUE(traces.lines().empty());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mySave.sol.damaged"));
}

// Interrupted flushes leave temporary files; opening the store removes its own, and only those.
TEST_F(Store, OpeningAStoreRemovesItsLeftoverTemporaryFiles) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "mySave.sol") << "x=1\n";
  for (const char* name : {"mySave.sol.tmp-1", "mySave.sol.tmp-99999", "other.sol.tmp-1", "mySave.solo"}) {
    std::ofstream(folder_ / name) << "x=";
  }
  SharedObjectStore store = open();
  EXPECT_EQ(store.getLocal("mySave")->data().get("x"), core::Value(1));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // The process number in the name makes no difference: both temporary files of mySave are gone.
  // other.sol.tmp-1 belongs to another name and mySave.solo only begins with the same letters, so
  // matching on mySave.sol alone would delete too much.
  EXPECT_EQ(left, (std::vector<std::string>{"mySave.sol", "mySave.solo", "other.sol.tmp-1"}));
}

TEST(StoreFolder, FollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied before setenv is called, because that call may make the pointer from getenv invalid.
  const std::string previous = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(SharedObjectStore::defaultFolder("vosk"), std::filesystem::path("/data/home/vosk"));
  ::setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
  // rfind with position 0 matches only at the very start, so any other result means that the
  // relative path was not used as the base.
  EXPECT_NE(SharedObjectStore::defaultFolder("vosk").string().rfind("relative", 0), 0u);
  // The variable belongs to the whole process, so it is put back for tests that run later, and
  // removed if it was not set before.
  if (saved) {
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
