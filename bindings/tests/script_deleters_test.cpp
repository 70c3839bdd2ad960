// Native operations that delete or write a folder held in a field that scripts can set: a script
// points the field outside the writable folders, then calls the operation. The folder survives
// and the refusal is logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/XEngineVarient.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "pak/XUpdateManager.h"

namespace {

namespace fs = std::filesystem;

struct ScriptDeleters : wrapstest::ScriptWrapsFixture {
  ScriptDeleters() : ScriptWrapsFixture("script_deleters") {
    fs::create_directories(base / "outside/victim/sub");
    std::ofstream(base / "outside/victim/sub/keep.txt") << "keep";
    root = engine::GameObject::Create("Zelmora");
    manager = root->AddComponent<XUpdateManager>();
    state.DoString("V, M = Tovrin.XEngineVarient, Tovrin.XUpdateManager");
  }
  ~ScriptDeleters() override {
    engine::DestroyImmediate(root);
    XEngineVarient::ResetCachedValues();
  }
  bool VictimIntact() { return fs::exists(base / "outside/victim/sub/keep.txt"); }

  engine::LogCapture log;
  engine::GameObject* root = nullptr;
  XUpdateManager* manager = nullptr;
};

TEST_F(ScriptDeleters, ClearLocalUpdateDirTouchesNoFolderOutsideTheWritableOnes) {
  for (const char* field : {"AppUpdateAssetPath", "AppUpdateCachePath"}) {
    SCOPED_TRACE(field);
    log.Clear();
    state.DoString(std::string("V.") + field + " = outside .. '/victim/' M.ClearLocalUpdateDir()");
    EXPECT_TRUE(VictimIntact());
    EXPECT_TRUE(log.Contains(
        engine::LogType::Error,
        "ClearLocalUpdateDir | path outside the writable folders | " + (base / "outside/victim/").string()));
    state.DoString(std::string("V.") + field + " = root .. '/" + field + "/'");
  }
  state.DoString("V.AppUpdatePakPath = outside .. '/made/' M.ClearLocalUpdateDir()");
  EXPECT_FALSE(fs::exists(base / "outside/made"));

  // Inside the writable folders the same call clears and makes its folders.
  std::ofstream((base / "root/upd/old.txt").string()) << "old";
  state.DoString(
      "V.AppUpdateAssetPath = root .. '/upd/' V.AppUpdatePakPath = root .. '/upd/pak/' "
      "M.ClearLocalUpdateDir()");
  EXPECT_FALSE(fs::exists(base / "root/upd/old.txt"));
  EXPECT_TRUE(fs::is_directory(base / "root/upd/pak"));
}

TEST_F(ScriptDeleters, TheStartOfTheUpdateManagerRefusesAnUpdateFolderOutside) {
  // After a restart the fields keep what the scripts of the last run set.
  XEngineVarient::SetResMode(XResMode::Pak);
  state.DoString(
      "V.AppUpdateAssetPath = outside .. '/victim/' V.AppUpdateCachePath = outside .. '/victim/sub/' "
      "V.AppUpdatePakPath = outside .. '/victim/pak/' V.AppDocSettingsPath = outside .. '/made/'");
  EXPECT_FALSE(manager->InitStart());
  EXPECT_EQ(manager->GetManagerLastError(),
            "update folder outside the writable folders | " + (base / "outside/victim/").string());
  EXPECT_TRUE(VictimIntact());
  EXPECT_FALSE(fs::exists(base / "outside/victim/pak"));
  EXPECT_FALSE(fs::exists(base / "outside/made"));
  EXPECT_FALSE(fs::exists(base / "outside/victim/appver.json"));
}

}  // namespace
