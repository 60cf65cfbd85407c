// The bundled sample game run headless as the program runs it: it opens on its first level with
// the level's actors, and a scene switch takes it to the second level, leaving nothing of the
// first behind.
#include <gtest/gtest.h>

#include <set>

#include "engine/ProgramOnFolder.h"
#include "packer/Packer.h"
#include "virelon/engine/Engine.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/scene/Scene.h"

namespace {

using namespace virelon;
namespace fs = std::filesystem;

class SampleGameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vosk-sample-run-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // The program runs in a folder of its own: a copy of the sample packed once for the program.
    fs::copy(packer::sharedPackedGame(packer::readDescription(VIRELON_SAMPLE_GAME)), folder,
             fs::copy_options::recursive);
    host = enginetest::startProgramOn(folder);
  }
  void TearDown() override {
    enginetest::stopProgram(host);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  Engine& engine() { return *Engine::engine; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host->platform().frame(16);
  }
  // The names of the types of the scene's actors, sorted.
  std::multiset<std::string> actorTypes() {
    std::multiset<std::string> names;
    for (const auto& [id, actor] : engine().allActors) names.insert(actor->getType()->name);
    return names;
  }

  fs::path folder;
  std::unique_ptr<app::HeadlessHost> host;
};

TEST_F(SampleGameRun, TheGameBootsAndTheFirstLevelSwitchesToTheSecond) {
  frames(5);
  ASSERT_NE(engine().scene, nullptr);
  EXPECT_EQ(engine().scene->ID, 51);
  EXPECT_EQ(engine().scene->name, "Boot");

  engine().switchScene(14);
  frames(5);
  ASSERT_NE(engine().scene, nullptr);
  EXPECT_EQ(engine().scene->ID, 14);
  EXPECT_EQ(engine().scene->name, "Level 01");
  EXPECT_EQ(actorTypes().count("Vosk"), 1u);
  EXPECT_EQ(actorTypes().count("Spike Trap"), 6u);
  std::vector<std::weak_ptr<models::Actor>> firstLevel;
  for (const auto& [id, actor] : engine().allActors) firstLevel.push_back(actor);

  engine().switchScene(15);
  frames(30);
  ASSERT_NE(engine().scene, nullptr);
  EXPECT_EQ(engine().scene->ID, 15);
  EXPECT_EQ(engine().scene->name, "Level 02");
  EXPECT_EQ(actorTypes().count("Vosk"), 1u);
  EXPECT_EQ(actorTypes().count("Spike Trap"), 1u);
  EXPECT_EQ(actorTypes().count("Falling Spikes"), 1u);
  EXPECT_EQ(actorTypes().count("Level Goal"), 1u);
  for (const auto& actor : firstLevel) EXPECT_TRUE(actor.expired());
}

}  // namespace
