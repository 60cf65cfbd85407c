// Saved games over the file store in the save text: what one run saves the next run loads, the
// in-memory store answers within a run, bad files and bad names, single values.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/Object.h"
#include "core/Trace.h"
#include "store/SameValue.h"
#include "virelon/utils/PlatformSaveStores.h"
#include "virelon/utils/SaveGames.h"
#include "virelon/utils/SaveText.h"
#include "virelon/utils/Utils.h"

using core::Value;
using virelon::utils::SaveGames;
using virelon::utils::SaveText;
using virelon::utils::Utils;

namespace {

// Every test runs against its own folder and a store set installed through the static Utils, which
// SaveGames then uses. That installation outlives a test object, so it has to be made in SetUp and
// undone in TearDown.
class SavedGames : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart, and the test name keeps
    // the tests of one program apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("savegames-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process may have had the same id and left files behind. They must go before
    // restart() sets up stores over this folder, or a test could load old saves.
    std::filesystem::remove_all(folder_);
    restart();
  }
  void TearDown() override {
    // Uninstalls the stores before their folder is deleted, so later tests don't inherit stores
    // over a folder that is gone.
    Utils::setSaveStores(nullptr);
    std::filesystem::remove_all(folder_);
  }

  // A new run of the program: new stores over the same folder.
  void restart() {
    // The new store object has nothing loaded yet, so the next load must come from the files.
    // Without this call a load would be answered from memory and prove nothing about the file.
    Utils::setSaveStores(std::make_shared<virelon::utils::PlatformSaveStores>(
        std::make_shared<platform::SharedObjectStore>(folder_, std::make_shared<virelon::utils::SaveTextCodec>())));
  }
  // A missing file also gives an empty text, so tests that care about absence ask
  // std::filesystem::exists instead.
  std::string fileText(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void writeFile(const std::string& name, const std::string& text) const {
    // An output stream does not create directories, and a test may write a file before any save
    // has been made.
    std::filesystem::create_directories(folder_);
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // when the method returns.
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // The outcomes add up over all calls in a test, in call order. The callback holds the fixture's
  // pointer, so it must not be called after the test ends.
  SaveGames::Callback record() {
    return [this](bool ok) { outcomes.push_back(ok); };
  }

  std::filesystem::path folder_;
  std::vector<bool> outcomes;
};

TEST_F(SavedGames, AttributesSavedInOneRunLoadInTheNext) {
  core::Map attributes{
      {"Death Counter", Value(12)},
      {"Best", Value(12.5)},
      {"Music On", Value(true)},
      {"Player", Value("Vosk \"the\" brave")},
      {"Levels Completed List", Value::list({Value(1), Value(2), Value(), Value(), Value(5)})},
      {"Records", Value::map({{"1-1", Value::map({{"time", Value(31.25)}, {"name", Value("Vosk \"the\" brave")}})}})},
      {"Nothing", Value()},
  };
  SaveGames::saveGame(attributes, "mySave", record());
  EXPECT_EQ(outcomes, (std::vector<bool>{true}));
  // The file is the save text of the fields, with no header or line end.
  EXPECT_EQ(fileText("mySave.sol"), SaveText::writeObject(attributes));
  // The key is escaped before it is counted: the space becomes %20, so "Death Counter" takes 5 + 3
  // + 7 = 15 characters. With "oy15:" before it and "i12" after it, that makes the 23 characters
  // compared.
  EXPECT_EQ(fileText("mySave.sol").substr(0, 23), "oy15:Death%20Counteri12");

  restart();
  // "Kept" is not in the save and must survive, while "Best" is and must change from 1.0 to 12.5.
  core::Map loaded{{"Kept", Value(7)}, {"Best", Value(1.0)}};
  SaveGames::loadGame(loaded, "mySave", record());
  EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
  EXPECT_EQ(loaded.get("Kept"), Value(7));  // attributes the store lacks keep their values
  for (const auto& entry : attributes) {
    // sameValue also compares kinds, so 12 must come back as an Int and 12.5 as a Float.
    EXPECT_TRUE(storetest::sameValue(loaded.get(entry.key), entry.value)) << entry.key;
  }
  // Deep copies: changing a loaded list leaves the store's own alone.
  loaded.get("Levels Completed List").asList()->clear();
  core::Map again;
  SaveGames::loadGame(again, "mySave", nullptr);
  EXPECT_EQ(again.get("Levels Completed List").asList()->size(), 5u);
}

TEST_F(SavedGames, WithinARunTheStoreInMemoryAnswers) {
  SaveGames::saveGame(core::Map{{"Coins", Value(3)}}, "mySave", nullptr);
  writeFile("mySave.sol", "oy5:Coinsi99g");  // edited by hand meanwhile
  core::Map loaded;
  SaveGames::loadGame(loaded, "mySave", nullptr);
  EXPECT_EQ(loaded.get("Coins"), Value(3));
  // Fields saved earlier under other names stay.
  SaveGames::saveGame(core::Map{{"Lives", Value(2)}}, "mySave", nullptr);
  // The save writes the whole store from memory, not just the new field: Coins is 3 again and the
  // 99 put in by hand is overwritten.
  EXPECT_EQ(fileText("mySave.sol"), "oy5:Coinsi3y5:Livesi2g");
}

TEST_F(SavedGames, NothingToSaveWritesNothingAndSucceeds) {
  SaveGames::saveGame(core::Map{}, "mySave", record());
  EXPECT_EQ(outcomes, (std::vector<bool>{true}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mySave.sol"));
}

TEST_F(SavedGames, AnInvalidFileLoadsEmptyAndIsKeptAside) {
  // The text stops after the "i" that starts a number, with neither digits nor the closing "g".
  writeFile("mySave.sol", "oy4:Besti");  // cut short
  core::TraceCapture traces;
  core::Map loaded{{"Best", Value(4)}};
  SaveGames::loadGame(loaded, "mySave", record());
  EXPECT_EQ(loaded.get("Best"), Value(4));  // defaults stay
  // An unreadable file still counts as a successful load; the single trace line is what tells of
  // it.
  EXPECT_EQ(outcomes, (std::vector<bool>{true}));
  EXPECT_EQ(traces.lines().size(), 1u);
  SaveGames::saveGame(core::Map{{"Best", Value(6)}}, "mySave", nullptr);
  EXPECT_EQ(fileText("mySave.sol"), "oy4:Besti6g");
  EXPECT_EQ(fileText("mySave.sol.damaged"), "oy4:Besti");
}

TEST_F(SavedGames, SingleValues) {
  EXPECT_FALSE(SaveGames::checkData("extras", "Skin"));
  // Loading a field that isn't there gives null but reports true, which is the first of the four
  // outcomes checked below.
  EXPECT_TRUE(SaveGames::loadData("extras", "Skin", record()).isNull());
  SaveGames::saveData("extras", "Skin", Value("red"), record());
  SaveGames::saveData("extras", "Hole", Value(), record());
  const Value list = Value::list({Value(1)});
  SaveGames::saveData("extras", "List", list, record());
  list.asList()->push_back(Value(2));  // the store took a copy
  EXPECT_EQ(outcomes, (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(SaveGames::checkData("extras", "Skin"));
  EXPECT_FALSE(SaveGames::checkData("extras", "Hole"));  // present but null

  restart();
  EXPECT_EQ(SaveGames::loadData("extras", "Skin", nullptr), Value("red"));
  EXPECT_EQ(SaveGames::loadData("extras", "List", nullptr).asList()->size(), 1u);
  EXPECT_FALSE(SaveGames::checkData("extras", "Hole"));
}

TEST_F(SavedGames, AValueThatCannotBeWrittenIsTracedAndReportedFalse) {
  SaveGames::saveData("mySave", "ok", Value(1), nullptr);
  core::TraceCapture traces;
  SaveGames::saveData("mySave", "engine object", Value(std::make_shared<core::Object>()), record());
  EXPECT_EQ(outcomes, (std::vector<bool>{false}));
  // The text is compared by its end only, as a trace line may begin with other details.
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_TRUE(traces.lines()[0].ends_with("Error: Failed to flush save file: Cannot serialize [object Object]"))
      << traces.lines()[0];
  EXPECT_EQ(fileText("mySave.sol"), "oy2:oki1g");  // the file keeps its old content
}

// A save whose text the next start could not read is not written: the file keeps the last save,
// which the next run reads back, and the flush is reported as a failed write is.
TEST_F(SavedGames, ASaveTooLargeToReadBackKeepsTheLastOne) {
  SaveGames::saveGame(core::Map{{"Best", Value(4)}}, "mySave", nullptr);
  const std::string saved = fileText("mySave.sol");
  ASSERT_EQ(saved, "oy4:Besti4g");
  // Each row breaks a different limit of the reader. In the first, the string alone fills the
  // allowed input, so the key and length around it push the text over. In the last, 33 elements
  // share one string of 1,048,576 characters: the text can hold it once and refer back to it, but
  // reading it would yield 34,603,008 characters.
  const std::pair<const char*, Value> rows[] = {
      {"longer than the reader takes", Value(std::string(SaveText::kMaxInputBytes, 'x'))},
      {"more elements than the reader takes, in a short text", Value::list(core::List(SaveText::kMaxElements))},
      {"more text than the reader takes, by references", Value::list(core::List(33, Value(std::string(1 << 20, 'x'))))},
  };
  for (const auto& [what, big] : rows) {
    core::TraceCapture traces;
    // Cleared for each row, so the check below sees this save's outcome alone.
    outcomes.clear();
    SaveGames::saveGame(core::Map{{"Best", Value(5)}, {"Big", big}}, "mySave", record());
    EXPECT_EQ(outcomes, (std::vector<bool>{false})) << what;
    EXPECT_TRUE(fileText("mySave.sol") == saved) << what;  // (not printed: it may be megabytes)
    // Two lines are expected in this order: the store's reason for not writing, then the failed
    // flush as the save reports it.
    ASSERT_EQ(traces.lines().size(), 2u) << what;
    EXPECT_NE(traces.lines()[0].find(
                  "Save store \"mySave\" was not written, as it could not be read back (Invalid save text at "),
              std::string::npos)
        << traces.lines()[0];
    EXPECT_TRUE(traces.lines()[1].ends_with("Error: Failed to flush save file: the store could not be written"))
        << traces.lines()[1];
  }
  restart();
  core::Map loaded;
  SaveGames::loadGame(loaded, "mySave", nullptr);
  // 4 comes from the last file written; a 5 would mean that one of the refused saves had reached
  // the disk.
  EXPECT_EQ(loaded.get("Best"), Value(4));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mySave.sol.damaged"));
}

TEST_F(SavedGames, RefusedStoreNamesRaiseTheStoreError) {
  const char* refused[] = {"", "my Save", "a\"b", "a#b", "a%b", "a&b", "a'b", "a,b", "a:b",
                           "a;b", "a<b", "a>b", "a?b", "a\\b", "a~b"};
  for (const char* name : refused) {
    try {
      SaveGames::saveGame(core::Map{{"x", Value(1)}}, name, record());
      // Reached only if the save did not throw; the loop then goes on to the remaining names.
      ADD_FAILURE() << name;
    } catch (const platform::StoreError& e) {
      EXPECT_STREQ(e.what(), "Error #2134: Cannot create SharedObject.");
    }
    EXPECT_THROW(SaveGames::checkData(name, "x"), platform::StoreError) << name;
  }
  // A refused name is reported by the exception alone: none of the callbacks passed above was
  // called.
  EXPECT_TRUE(outcomes.empty());
  // Other bytes are allowed, and still cannot leave the store's folder.
  SaveGames::saveData("../up/and-out", "x", Value(1), record());
  EXPECT_EQ(outcomes, (std::vector<bool>{true}));
  // The first dot and both slashes are escaped, so the name is a single path component and the
  // file lies directly in the folder.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "%2E.%2Fup%2Fand-out.sol"));
}

TEST(SavedGamesWithoutStores, FailSoftly) {
  // This test doesn't use the fixture, so it removes any stores itself and doesn't depend on which
  // tests ran before.
  Utils::setSaveStores(nullptr);
  std::vector<bool> outcomes;
  core::TraceCapture traces;
  core::Map attributes{{"x", Value(1)}};
  SaveGames::saveGame(attributes, "mySave", [&](bool ok) { outcomes.push_back(ok); });
  SaveGames::loadGame(attributes, "mySave", [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_FALSE(SaveGames::checkData("mySave", "x"));
  // Without stores, save and load report false through their callbacks instead of throwing.
  EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
  EXPECT_EQ(traces.lines().size(), 3u);
}

}  // namespace
