// The script host under the real launcher: application events reach the game table, and a
// restart shuts the old state down and runs the entry script again in a fresh one.
#include "core/tests/launcher_fixture.h"
#include "core/tests/luahost_fixture.h"
#include "engine/Application.h"

namespace luahost_test {
namespace {

TEST_F(HostFixture, LauncherEventsReachTheGameTableAndARestartRunsMainInAFreshState) {
  XLuaManager::SetBindHook([](script::State& s) {
    lua_register(s.L(), "rec", &Rec);
    lua_register(s.L(), "bind", [](lua_State* l) -> int {
      XLuaManager::BindLua_LZelmora(script::State::Main()->ToTable(l, 1));
      return 0;
    });
  });
  Main(R"(
    starts = (starts or 0) + 1
    rec("main", starts)
    local G = {}
    function G:OnApplicationPause(p) rec("pause", p) end
    function G:OnApplicationFocus(f) rec("focus", f) end
    function G:ShutDown() rec("ShutDown") end
    bind(G))");
  launcher_test::ChainScript chain;
  ZelmoraBootPlan plan = launcher_test::MakePlan(chain);
  plan.managers = {ZelmoraBootPlan::Register<XLuaManager>(XManagerName::Lua)};
  plan.chain.luaInitStart = [] { return XLuaManager::Instance()->InitStart(); };
  ZelmoraLauncher::SetBootPlan(std::move(plan));
  engine::DestroyImmediate(root);  // the launcher brings its own root
  launcher_test::BuildRoot();
  Frames(1);
  ASSERT_TRUE(ZelmoraLauncher::IsGameStart);
  engine::Application::RaisePause(true);
  engine::Application::RaisePause(false);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"main 1", "pause true", "pause false"}));

  Trace().clear();
  ASSERT_TRUE(ZelmoraLauncher::ZelmoraRestart());
  Frames(20);  // 1.3 s, the shutdown, the wait for the old managers, the new start
  EXPECT_EQ(Trace(), (std::vector<std::string>{"ShutDown", "main 1"}));
  EXPECT_TRUE(ZelmoraLauncher::IsGameStart);
}

}  // namespace
}  // namespace luahost_test
