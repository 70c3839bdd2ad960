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
  // Must follow state, whose constructor has to run before L() is called.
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
  // Compares as text on purpose: tostring gives an int64 value its full digits, where reading it
  // back as a double could round it.
  std::string Eval(const std::string& expr) {
    script::StackGuard guard(L);
    state.DoString("__r = tostring(" + expr + ")");
    lua_getglobal(L, "__r");
    return lua_tostring(L, -1);
  }
};

// Runs the facade with no manager component in the world, then fills the silent list from C++ and
// reads its totals from the script.
TEST_F(PakUpdateWraps, FacadeTakesOmittedCountsAndManagerGivesWholeTotals) {
  // Nothing in this test creates the component, so the facade calls below run without an instance.
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.Instance == nil"), "true");
  EXPECT_EQ(Eval("Tovrin.XUpdateInterface.IsLocalPakFilesSameWithApp()"), "false");
  // Two to five arguments: the missing count, limit and loop flag are 0, 0 and false.
  state.DoString(
      "Tovrin.XUpdateInterface.BootUpdateDownload('http://x/', nil) "
      "Tovrin.XUpdateInterface.SilentUpdateDownload('http://x/', function() end, 3) "
      "Tovrin.XUpdateInterface.BootUpdateDownload('http://x/', nil, 3, 2, false)");
  // An address alone is one argument, below the minimum of two, so the binding raises an error
  // that pcall turns into false.
  EXPECT_EQ(Eval("pcall(Tovrin.XUpdateInterface.BootUpdateDownload, 'http://x/')"), "false");

  // The list and the total are static and outlive any one test, so both are set to a known empty
  // start.
  XUpdateManager::SilentUpdateBundleList = std::make_shared<XUpdateIndexList>();
  XUpdateManager::SilentUpdateTotalSize = 0;
  for (int i = 0; i < 3; ++i) {
    auto r = std::make_shared<XPakIndex>();
    // The largest 32-bit length, three times over: 3 * 2147483647 = 6442450941, which a 32-bit sum
    // could not hold.
    r->blockLength = INT32_MAX;
    XUpdateManager::SilentUpdateInsertBundle(r);
  }
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.GetSilentUpdateTotalSize()"), "6442450941");
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.GetSilentUpdateLength()"), "3");
  // Puts the statics back so that later tests in the same process do not inherit three bundles.
  XUpdateManager::SilentUpdateBundleList.reset();
  XUpdateManager::SilentUpdateTotalSize = 0;
}

// The totals are static read-write int64 variables on the class table: exact past 2^53, and
// writable from the script with a number or another int64 value.
TEST_F(PakUpdateWraps, TotalsAreStaticInt64VariablesOnTheClassTable) {
  // 2^53 + 1 is the first whole number a double cannot hold; passed as one it would come out as
  // 9007199254740992, so the last digit shows whether the value stayed an integer.
  XUpdateManager::BootUpdateTotalSize = (int64_t{1} << 53) + 1;
  // Cut to 32 bits, this would read as 5.
  XUpdateManager::SilentUpdateTotalSize = (int64_t{1} << 32) + 5;
  EXPECT_EQ(Eval("type(Tovrin.XUpdateManager.BootUpdateTotalSize)"), "userdata");
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.BootUpdateTotalSize"), "9007199254740993");
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.SilentUpdateTotalSize"), "4294967301");
  // Going through text gives an ordinary Lua number, which is exact here because the value is far
  // below 2^53.
  EXPECT_EQ(Eval("tonumber(tostring(Tovrin.XUpdateManager.SilentUpdateTotalSize)) + 1"), "4294967302");
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.SilentUpdateTotalSize < Tovrin.XUpdateManager.BootUpdateTotalSize"),
            "true");

  // The order matters: the silent total takes the boot total before that is overwritten with
  // 12345. The silent total keeping 2^53 + 1 afterwards shows that the assignment copied the value
  // and did not tie the two variables together.
  state.DoString(
      "Tovrin.XUpdateManager.SilentUpdateTotalSize = Tovrin.XUpdateManager.BootUpdateTotalSize "
      "Tovrin.XUpdateManager.BootUpdateTotalSize = 12345 "
      "Tovrin.XUpdateManager.IsBootWithAppVerChange = true");
  EXPECT_EQ(XUpdateManager::SilentUpdateTotalSize, (int64_t{1} << 53) + 1);
  EXPECT_EQ(XUpdateManager::BootUpdateTotalSize, 12345);
  EXPECT_TRUE(XUpdateManager::IsBootWithAppVerChange);
  EXPECT_EQ(Eval("Tovrin.XUpdateManager.IsBootWithAppVerChange"), "true");

  // a value that is not a number is refused and leaves the total alone
  EXPECT_EQ(Eval("pcall(function() Tovrin.XUpdateManager.BootUpdateTotalSize = {} end)"), "false");
  EXPECT_EQ(XUpdateManager::BootUpdateTotalSize, 12345);

  // These are statics too, so they are cleared for the tests that follow.
  XUpdateManager::BootUpdateTotalSize = 0;
  XUpdateManager::SilentUpdateTotalSize = 0;
  XUpdateManager::IsBootWithAppVerChange = false;
}

}  // namespace
