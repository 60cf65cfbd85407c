// A child process saves over and over and is killed at random moments; every time, the store file
// must hold one complete save (the old one or a newer one), and the next opening of the store must
// clear away what the interrupted save left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "platform/store/SharedObject.h"
#include "virelon/utils/SaveText.h"

using core::Value;
using virelon::utils::SaveText;

namespace {

// The fields of save number `generation`: a few kilobytes, so that writing it takes a while.
core::Map saveNumber(int32_t generation) {
  auto levels = core::makeList();
  for (int32_t i = 0; i < 200; ++i) levels->push_back(Value("level " + std::to_string(i * 7 + generation)));
  return core::Map{{"generation", Value(generation)}, {"levels", Value(levels)}};
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t leftovers(const std::filesystem::path& folder) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++n;
  }
  return n;
}

// Saves from generation `from` on until killed; one byte on `ready` says the store is open, so the
// parent's kill window starts at the first save rather than at the process's start-up.
[[noreturn]] void saveForever(const std::filesystem::path& folder, int32_t from, int ready) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
  platform::SharedObjectStore stores(folder, std::make_shared<virelon::utils::SaveTextCodec>());
  const auto store = stores.getLocal("mySave");
  const char byte = 1;
  if (::write(ready, &byte, 1) != 1) ::_exit(4);
  for (int32_t generation = from;; ++generation) {
    store->data().clear();
    for (auto& field : saveNumber(generation)) store->data().set(field.key, field.value);
    if (store->flush() != platform::FlushStatus::FLUSHED) ::_exit(3);
  }
}

TEST(StoreCrashSafety, AKilledSaveLeavesTheOldOrTheNewCompleteFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("store-crash-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  const std::filesystem::path file = folder / "mySave.sol";

  // A few saves first, timed, so the kills can fall anywhere in about two saves' time. The median
  // keeps one slow (or quick) disk flush from setting the pace.
  std::vector<int64_t> saveTimes;
  {
    platform::SharedObjectStore stores(folder, std::make_shared<virelon::utils::SaveTextCodec>());
    const auto store = stores.getLocal("mySave");
    for (auto& field : saveNumber(0)) store->data().set(field.key, field.value);
    for (int i = 0; i < 5; ++i) {
      const auto started = std::chrono::steady_clock::now();
      ASSERT_EQ(store->flush(), platform::FlushStatus::FLUSHED);
      saveTimes.push_back(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    }
  }
  std::sort(saveTimes.begin(), saveTimes.end());
  const int64_t oneSave = saveTimes[saveTimes.size() / 2];

  // A busy machine can make the child's saves far slower than the measured ones; the window widens
  // while no kill has fallen after a complete save, so both outcomes keep turning up.
  std::mt19937 random(20261217);
  int64_t window = std::max<int64_t>(oneSave * 2, 200);
  int roundsSinceProgress = 0;
  int32_t last = 0;
  int progressed = 0;
  int interrupted = 0;
  for (int round = 0; round < 300; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(folder, last + 1, ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(started) << "round " << round << ": the saving child did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, window)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself, status " << status;

    // The file is one whole save: it reads, and it is exactly the text of its generation.
    const std::string text = readAll(file);
    core::MapRef fields;
    try {
      fields = SaveText::readObject(text);
    } catch (const virelon::utils::SaveTextError& e) {
      FAIL() << "round " << round << ": " << e.what();
    }
    const int32_t generation = fields->get("generation").asInt();
    ASSERT_GE(generation, last) << "round " << round;
    ASSERT_EQ(text, SaveText::writeObject(saveNumber(generation))) << "round " << round;
    if (generation > last) {
      ++progressed;
      roundsSinceProgress = 0;
    } else if (++roundsSinceProgress % 10 == 0) {
      window = std::min<int64_t>(window * 2, 2'000'000);
    }
    last = generation;

    // Opening the store again reads that save and removes the interrupted one's temporary file.
    if (leftovers(folder) > 0) ++interrupted;
    platform::SharedObjectStore reopened(folder, std::make_shared<virelon::utils::SaveTextCodec>());
    ASSERT_EQ(reopened.getLocal("mySave")->data().get("generation"), Value(generation));
    ASSERT_EQ(leftovers(folder), 0u) << "round " << round;
    ASSERT_FALSE(std::filesystem::exists(folder / "mySave.sol.damaged")) << "round " << round;
  }
  // The kills fell both between saves and in the middle of them.
  EXPECT_GT(progressed, 0);
  EXPECT_GT(interrupted, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
