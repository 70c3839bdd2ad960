/*
 * Runs Lua scripts inside a test world whose frames advance only when a test steps them. The
 * constructor installs the chunk finder and the bind hook, so both are in place before a test
 * creates the manager. A test first fills the chunk table, then starts the manager; the loader's
 * requests go through the finder into that table and are noted on the way. Scripts report back
 * through rec, whose lines land in a trace shared by the whole process and cleared for each test.
 */
#pragma once
// A script host on a manual clock: the Lua manager on a root object, chunks served from an
// in-memory table of (bundle, asset) -> text, and a recorder function `rec(...)` that scripts
// call to leave a trace.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/XLuaManager.h"
#include "core/tests/core_state.h"
#include "core/script/ScriptError.h"
#include "core/script/XLuaLoader.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace luahost_test {

inline std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

inline int Rec(lua_State* L) {
  std::string line;
  // The bound is read again on each pass, so the stack must be back to the bare arguments by then:
  // the call replaces the function and the copy with one string, and the pop removes it.
  for (int i = 1; i <= lua_gettop(L); ++i) {
    if (i > 1) line += " ";
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    line += lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  Trace().push_back(line);
  return 0;
}

inline engine::WorldOptions HostOptions() {
  engine::WorldOptions o;
  auto base = std::filesystem::temp_directory_path() / ("luahost_" + std::to_string(::getpid()));
  std::filesystem::create_directories(base / "persistent");
  std::filesystem::create_directories(base / "cache");
  o.application.dataPath = (base / "data").string();
  o.application.persistentDataPath = (base / "persistent").string();
  o.application.temporaryCachePath = (base / "cache").string();
  return o;
}

struct HostFixture : ::testing::Test {
  coretest::FreshCoreState fresh;
  engine::World world{HostOptions()};
  engine::LogCapture log;
  engine::GameObject* root = engine::GameObject::Create("Zelmora");
  // (bundle name, asset name) -> chunk text
  std::map<std::pair<std::string, std::string>, std::string> chunks;
  // Filled before the table look-up, so requests for missing chunks are listed too.
  std::vector<std::vector<std::string>> asked;  // bundle, path, asset, tag

  HostFixture() {
    Trace().clear();
    XLuaLoader::SetTextAssetFinder([this](const std::string& bundle, const std::string& path,
                                          const std::string& asset,
                                          const std::string& tag) -> std::shared_ptr<engine::TextAsset> {
      asked.push_back({bundle, path, asset, tag});
      auto it = chunks.find({bundle, asset});
      if (it == chunks.end()) return nullptr;
      return std::make_shared<engine::TextAsset>(asset, std::string_view(it->second));
    });
    XLuaManager::SetBindHook([](script::State& s) { lua_register(s.L(), "rec", &Rec); });
  }
  ~HostFixture() override {
    // The finder captured this fixture, so it must be removed before the fixture's members go
    // away.
    XLuaLoader::SetTextAssetFinder(nullptr);
    XLuaManager::SetBindHook(nullptr);
  }

  void Main(const std::string& text) { chunks[{"lua.jet", "main.lua.bytes"}] = text; }
  XLuaManager* Create() { return root->AddComponent<XLuaManager>(); }
  // Creates the manager and runs the entry script.
  XLuaManager* Start() {
    XLuaManager* m = Create();
    m->InitStart();
    return m;
  }
  // Needs a live manager with a Lua state, so call Create or Start first.
  lua_State* L() { return XLuaManager::Instance()->GetLuaState()->L(); }
  void Run(const std::string& code) { XLuaManager::Instance()->GetLuaState()->DoString(code); }
  void Frames(int n, double dt = 0.1) { world.StepFrames(n, dt); }
};

}  // namespace luahost_test
