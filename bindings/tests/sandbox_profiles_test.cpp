// The writable folders that the Lua manager fixes at its creation, on every platform profile, and
// what a script can reach with them: files below them, nothing outside (through io, os or
// XFileUtil). The data folder sits near the top of the file system, where the workspace root of
// the desktop profiles ("<data>/../../../") is "/".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bindings/DelegateFactory.h"
#include "bindings/LuaBinder.h"
#include "core/XEngineVarient.h"
#include "core/XLuaManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "foundation/XPathGuard.h"

namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;

// Runs one scenario for each listed platform: the world is given folders below a base named after
// the process id, the Lua manager is created and fixes the writable roots, and a script then tries
// to write, move and delete on both sides of them. The script's return values are checked first
// and the real files afterwards, so a call that reports failure but still does the work is caught.
// Roots and cached values are static, so they are reset before and after each run.
const fs::path kBase = fs::path("/tmp") / ("zsbx_" + std::to_string(::getpid()));

engine::WorldOptions Options(RuntimePlatform platform) {
  engine::WorldOptions o;
  o.application.platform = platform;
  // Three steps up from here pass the base folder and /tmp and end at "/", which is how a
  // workspace root could come to cover the whole disk.
  o.application.dataPath = (kBase / "Data").string();
  o.application.persistentDataPath = (kBase / "persistent").string();
  o.application.temporaryCachePath = (kBase / "cache").string();
  return o;
}

// The world member is built from the test parameter before the constructor body runs. The manager
// is left to the test body, so it meets cleared roots, existing folders and the bind hook.
struct SandboxProfiles : ::testing::TestWithParam<RuntimePlatform> {
  SandboxProfiles() {
    XPathGuard::ResetRoots();
    XEngineVarient::ResetCachedValues();
    fs::create_directories(kBase / "persistent");
    fs::create_directories(kBase / "outside/keep");
    std::ofstream(kBase / "outside/keep.txt") << "keep";
    XLuaManager::SetBindHook([](script::State& state) {
      LuaBinder::Bind(state);
      DelegateFactory::Init();
    });
  }
  ~SandboxProfiles() override {
    XLuaManager::SetBindHook(nullptr);
    XPathGuard::ResetRoots();
    XEngineVarient::ResetCachedValues();
    // The error_code form keeps a failed clean-up from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(kBase, ec);
  }
  std::string Run(const std::string& code) {
    lua_State* L = XLuaManager::Instance()->GetLuaState()->L();
    // Clearing __r first keeps an earlier result from leaking in. A script that sets nothing, or
    // leaves a boolean, yields "nil", because lua_tostring converts just strings and numbers.
    XLuaManager::Instance()->GetLuaState()->DoString("__r = nil " + code);
    lua_getglobal(L, "__r");
    const char* s = lua_tostring(L, -1);
    std::string out = s ? s : "nil";
    lua_pop(L, 1);
    return out;
  }

  engine::World world{Options(GetParam())};
  engine::LogCapture log;
};

TEST_P(SandboxProfiles, TheStartUpRootsAreNarrowAndScriptsWriteNothingOutsideThem) {
  engine::GameObject::Create("Zelmora")->AddComponent<XLuaManager>();
  const std::vector<std::string> roots = XPathGuard::GetAllowedRoots();
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.front(), (kBase / "persistent").string());
  const char* home = std::getenv("HOME");
  for (const auto& r : roots) {
    EXPECT_NE(r, "/");
    if (home && *home) {
      // rfind(r, 0) is 0 when the home path begins with r: a root "/home" with HOME "/home/u"
      // fails. Without a HOME the check is skipped.
      EXPECT_NE(fs::path(home).string().rfind(r, 0), 0u) << r << " holds the home folder";
    }
  }

  lua_State* L = XLuaManager::Instance()->GetLuaState()->L();
  for (const auto& [name, value] :
       {std::pair{"outside", kBase / "outside"}, {"inside", kBase / "persistent"}}) {
    lua_pushstring(L, value.string().c_str());
    lua_setglobal(L, name);
  }
  // The second write begins with an allowed folder and leaves it through "..", so comparing raw
  // prefixes would let it pass. The three deletes record no result and are judged by the files
  // below. The final write inside must succeed, or refusing everything would pass.
  EXPECT_EQ(Run(R"(
    local F = Tovrin.XFileUtil
    local out = {}
    out[#out + 1] = tostring(F.FileWriteText(outside .. "/w.txt", "x", false))
    out[#out + 1] = tostring(F.FileWriteText(inside .. "/../outside/w.txt", "x", false))
    out[#out + 1] = tostring(F.FileWriteBytes("/tmp/zsbx_escape_" .. tostring(os.time()), "x"))
    out[#out + 1] = tostring(F.FileMove(outside .. "/keep.txt", inside .. "/keep.txt"))
    F.FileDelete(outside .. "/keep.txt", false)
    F.DirectoryDelete(outside .. "/keep", false)
    F.DirectoryTryDelete(outside, true)
    out[#out + 1] = tostring(io.open(outside .. "/o.txt", "w"))
    out[#out + 1] = tostring(os.remove(outside .. "/keep.txt"))
    out[#out + 1] = tostring(F.FileWriteText(inside .. "/mine.txt", "x", false))
    __r = table.concat(out, " "))"),
            "false false false false nil nil true");
  // Survives just if the move, both deletes by name and the recursive folder delete did nothing.
  EXPECT_TRUE(fs::exists(kBase / "outside/keep.txt"));
  EXPECT_TRUE(fs::exists(kBase / "outside/keep"));
  EXPECT_FALSE(fs::exists(kBase / "outside/w.txt"));
  EXPECT_FALSE(fs::exists(kBase / "outside/o.txt"));
  EXPECT_TRUE(fs::exists(kBase / "persistent/mine.txt"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XFileUtil | path outside the writable folders | "));
}

// The platform name becomes part of the test name, so it has to be unique and made of characters
// that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(EveryProfile, SandboxProfiles,
                         ::testing::Values(RuntimePlatform::Android, RuntimePlatform::IPhonePlayer,
                                           RuntimePlatform::WebGLPlayer, RuntimePlatform::WindowsPlayer,
                                           RuntimePlatform::WindowsEditor, RuntimePlatform::OSXEditor,
                                           RuntimePlatform::OSXPlayer),
                         [](const auto& info) { return std::string(engine::PlatformName(info.param)); });

}  // namespace
