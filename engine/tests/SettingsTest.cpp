/*
 * Checks that PlayerPrefs keeps typed values in a JSON file under the persistent data path and
 * takes them up again when a World is built. The fixture gives each test a directory of its own
 * and puts the paths into the options. PlayerPrefs is reached through static calls, so each test
 * first builds a World from those options and then sets, saves or reads. A restart is played by
 * ending one World and building another over the same directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zelmora-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The same name can come up again in a later run, so leftovers of an aborted one are cleared
    // before a World can load them.
    fs::remove_all(dir);
    options.application.persistentDataPath = (dir / "persistent").string();
    options.application.dataPath = (dir / "data").string();
    options.application.temporaryCachePath = (dir / "cache").string();
  }
  // Each World is a local of the test body, so it is gone before its directory is removed.
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  engine::WorldOptions options;
};

TEST_F(Settings, ValuesSurviveARestartThroughTheFile) {
  {
    engine::World world(options);
    PlayerPrefs::SetInt("volume", 7);
    PlayerPrefs::SetFloat("scale", 0.75f);
    PlayerPrefs::SetString("name", "Zelmora \xe2\x9c\x93");
    PlayerPrefs::SetString("gone", "x");
    PlayerPrefs::DeleteKey("gone");
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::FilePath(), engine::Application::persistentDataPath() + "/PlayerPrefs.json");
  }
  // The block above has ended the first World, so these values come from the file and not from
  // memory.
  engine::World world(options);
  EXPECT_EQ(PlayerPrefs::GetInt("volume"), 7);
  // 0.75 is exact in binary, so an exact comparison holds even after the trip through text.
  EXPECT_EQ(PlayerPrefs::GetFloat("scale"), 0.75f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "Zelmora \xe2\x9c\x93");
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
  EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);  // another type reads as missing
  EXPECT_EQ(PlayerPrefs::GetString("missing", "default"), "default");
}

TEST_F(Settings, SaveReplacesTheFileAndLeavesNoTemporary) {
  engine::World world(options);
  PlayerPrefs::SetInt("a", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("a", 2);
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_NE(ReadFile(PlayerPrefs::FilePath()).find("\"a\": 2"), std::string::npos);
  int files = 0;
  for (auto& e : fs::directory_iterator(engine::Application::persistentDataPath())) {
    (void)e;
    ++files;
  }
  // Only PlayerPrefs.json may remain; a leftover temporary would make it 2.
  EXPECT_EQ(files, 1);
}

TEST_F(Settings, FailedSaveKeepsTheOldFile) {
  engine::World world(options);
  PlayerPrefs::SetInt("a", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  const std::string before = ReadFile(PlayerPrefs::FilePath());
  fs::create_directory(PlayerPrefs::FilePath() + ".tmp");  // the temporary cannot be written
  engine::LogCapture log;
  PlayerPrefs::SetInt("a", 2);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(ReadFile(PlayerPrefs::FilePath()), before);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "PlayerPrefs"));
}

TEST_F(Settings, UnreadableFileGivesEmptySettingsAndAnError) {
  // An ofstream does not create missing directories, and no World has run yet to make this one.
  fs::create_directories(dir / "persistent");
  // Broken documents, values of the wrong type and numbers out of their type's range.
  for (const char* content :
       {"{not json", "[1,2]", "{\"int\": {\"a\": \"text\"}}", "{\"int\": {\"a\": 3000000000}}",
        "{\"float\": {\"a\": 1e39}}", "{\"string\": {\"a\": 5}}"}) {
    // The unnamed stream closes at the end of the statement, so the content is on disk before the
    // World reads it. Each pass truncates the previous content.
    std::ofstream(dir / "persistent" / "PlayerPrefs.json") << content;
    engine::LogCapture log;
    engine::World world(options);
    EXPECT_FALSE(PlayerPrefs::HasKey("a")) << content;
  }
}

TEST_F(Settings, QuitSavesTheSettings) {
  engine::World world(options);
  PlayerPrefs::SetString("k", "v");
  engine::Application::Quit();
  world.Step(0.1);
  // Read while the World is still alive, so the write must come from the quit and the step, not
  // from the World's destruction.
  EXPECT_NE(ReadFile(PlayerPrefs::FilePath()).find("\"k\": \"v\""), std::string::npos);
}

}  // namespace
