// The patch update's classes as the scripts see them.
#include <gtest/gtest.h>

#include <climits>

#include "bindings/PakUpdateWraps.h"
#include "core/script/ScriptClass.h"
#include "core/script/ScriptState.h"
#include "engine/World.h"
#include "pak/XUpdateManager.h"

namespace {

struct PakUpdateWraps : ::testing::Test {
  engine::World world;
  script::State state;
  lua_State* L = state.L();

  void SetUp() override {
    script::Registrar r(state);
    r.BeginModule(nullptr);
    r.BeginModule("Tovrin");
    bindings::Wrap_XUpdateInterface(r);
    bindings::Wrap_XUpdateManager(r);
    r.EndModule();
    r.EndModule();
  }
  std::string Eval(const std::string& expr) {
    script::StackGuard guard(L);
    state.DoString("__r = tostring(" + expr + ")");
    lua_getglobal(L, "__r");
    return lua_tostring(L, -1);
  }
};

TEST_F(PakUpdateWraps, FacadeTakesOmittedCountsAndManagerGivesWholeTotals) {
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.Instance == nil"), "true");
  EXPECT_EQ(Eval("Tovrin.XUpdateInterface.IsLocalPakFilesSameWithApp()"), "false");
  // Two to five arguments: the missing count, limit and loop flag are 0, 0 and false.
  state.DoString(
      "Tovrin.XUpdateInterface.BootUpdateDownload('http://x/', nil) "
      "Tovrin.XUpdateInterface.SilentUpdateDownload('http://x/', function() end, 3) "
      "Tovrin.XUpdateInterface.BootUpdateDownload('http://x/', nil, 3, 2, false)");
  EXPECT_EQ(Eval("pcall(Tovrin.XUpdateInterface.BootUpdateDownload, 'http://x/')"), "false");

  XUpdateManager::SilentUpdateBundleList = std::make_shared<XUpdateIndexList>();
  XUpdateManager::SilentUpdateTotalSize = 0;
  for (int i = 0; i < 3; ++i) {
    auto r = std::make_shared<XPakIndex>();
    r->blockLength = INT32_MAX;
    XUpdateManager::SilentUpdateInsertBundle(r);
  }
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.GetSilentUpdateTotalSize()"), "6442450941");
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.GetSilentUpdateLength()"), "3");
  XUpdateManager::SilentUpdateBundleList.reset();
  XUpdateManager::SilentUpdateTotalSize = 0;
}

}  // namespace
