// Text assets served from plain files below one folder, for the script host's chunks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "res/XResourceInterface.h"

namespace {

namespace fs = std::filesystem;

TEST(TextAssetShell, ServesFilesBelowTheFolderAndNothingOutsideIt) {
  // The process id in the name keeps two runs at the same time out of each other's files.
  fs::path base = fs::temp_directory_path() / ("zelmora_textasset_" + std::to_string(::getpid()));
  fs::create_directories(base / "lua" / "App");
  std::ofstream(base / "lua" / "main.lua.bytes") << "print('hi')";
  std::ofstream(base / "secret.txt") << "no";
  engine::LogCapture log;

  // The file is already on disk, so null here comes from the unset root; the same request succeeds
  // once the root is set.
  EXPECT_EQ(XResourceInterface::FindTextAsset("lua.jet", "", "main.lua.bytes", "lua"), nullptr);  // no folder yet
  XResourceInterface::SetTextAssetRoot((base / "lua").string());
  auto asset = XResourceInterface::FindTextAsset("lua.jet", "", "main.lua.bytes", "lua");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->text(), "print('hi')");
  EXPECT_EQ(asset->name(), "main.lua.bytes");
  EXPECT_EQ(XResourceInterface::FindTextAsset("", "", "missing.lua.bytes", "lua"), nullptr);
  EXPECT_EQ(XResourceInterface::FindTextAsset("", "", "App", "lua"), nullptr);  // a folder is no asset
  // secret.txt does exist one level above the root, so null means the path was refused, not that a
  // file was missing. The absolute path below is a separate case because joining it to a root with
  // operator/ would drop the root.
  EXPECT_EQ(XResourceInterface::FindTextAsset("", "", "../secret.txt", "lua"), nullptr);
  EXPECT_EQ(XResourceInterface::FindTextAsset("", "", (base / "secret.txt").string(), "lua"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "FindTextAsset outside its folder | ../secret.txt"));
  fs::remove_all(base);
}

}  // namespace
