// The platform bridges from scripts: the facade's members under the names its class gives them
// (the managed-heap ones under their script names), the call encoding with script values, the SDK manager
// and the inert mini-game and browser classes.
#include <gtest/gtest.h>

#include <string>

#include "bindings/DelegateFactory.h"
#include "bindings/LuaBinder.h"
#include "core/script/ScriptStack.h"
#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "net/XSDKManager.h"
#include "net/tests/PlatformBridgeFixture.h"
#include "platform/JavaBridge.h"

namespace {

struct PlatformWraps : ::testing::Test {
  FreshSdkChannel channel;  // the scripts below pick a channel
  zplatform::JavaBridgeStandIn& java = PlatformBridge::FreshJava();
  engine::World world;
  script::State state;
  lua_State* L = state.L();

  // Uses the full binder, unlike a fixture that registers single classes, so the scripts see the
  // classes as registered together.
  PlatformWraps() {
    LuaBinder::Bind(state);
    DelegateFactory::Init();
  }
  // The result goes through the global __r, which each call overwrites; tostring makes nil and
  // numbers comparable as text.
  std::string Eval(const std::string& expr) {
    script::StackGuard guard(L);
    state.DoString("__r = tostring(" + expr + ")");
    lua_getglobal(L, "__r");
    return lua_tostring(L, -1);
  }
};

// Feeds a comma-separated status string through CheckMemoryStatus and reads the parsed fields
// back.
TEST_F(PlatformWraps, TheFacadeReadsMemoryStatusAndKeepsItsHeapNames) {
  state.DoString(R"(
    local W = Tovrin.ZelmoraWrap
    W.GameMemoryString = "3800,1200.5,300,99999999999"
    W.CheckMemoryStatus())");
  EXPECT_EQ(Eval("Tovrin.ZelmoraWrap.sysMemTotal"), "3800");
  // The field is a whole number, so 1200.5 loses its fraction.
  EXPECT_EQ(Eval("Tovrin.ZelmoraWrap.sysMemLeft"), "1200");
  // 99999999999 does not fit in 32 bits and is held at the maximum, 2147483647, instead of
  // wrapping round.
  EXPECT_EQ(Eval("Tovrin.ZelmoraWrap.sysMemApp"), "2147483647");
  EXPECT_EQ(Eval("Tovrin.ZelmoraWrap.MBytes"), "1048576");
  EXPECT_EQ(Eval("type(Tovrin.ZelmoraWrap.ProfileGetKivaHeapSizeLong)"), "function");
  EXPECT_EQ(Eval("Tovrin.ZelmoraWrap.motorKivaHeap"), "0");
  EXPECT_EQ(Eval("Tovrin.ZelmoraWrap.GetMacAddr() == Tovrin.ZelmoraWrap.GetMacAddr()"), "true");
  state.DoString(R"(Tovrin.ZelmoraWrap.MessageBox("m", "t", false, false))");
  // Shows that the script call reached the Java side exactly once.
  EXPECT_EQ(java.CallCount(zplatform::JavaBridgeStandIn::kAndroidWrap, "MessageBox"), 1);
}

// Checks the call encoding first, then sends a message through the manager to a script table.
TEST_F(PlatformWraps, ScriptsEncodeChannelCallsAndTalkToTheSdkManager) {
  // The method name ends with {1} and each argument with {2}, the last one included; nil is
  // written as {null}, so it keeps its place between the others. With no arguments only "Ping{1}"
  // is left.
  EXPECT_EQ(Eval(R"(Tovrin.XSDKConst.StrEncodeMethodArgs("Login", "abc", nil, 5))"),
            "Login{1}abc{2}{null}{2}5{2}");
  EXPECT_EQ(Eval(R"(Tovrin.XSDKConst.StrEncodeMethodArgs("Ping"))"), "Ping{1}");
  EXPECT_EQ(Eval(R"(Tovrin.XSDKConst.ArgToStr(""))"), "{null}");
  EXPECT_EQ(Eval(R"(Tovrin.XSDKConst.StringSplitFlag[2])"), "{2}");
  // Has to come before the bind below, which changes the current channel to "corvane".
  EXPECT_EQ(Eval("Tovrin.XSDKConst.IsNowSdkDev()"), "true");

  engine::GameObject::Create("Zelmora")->AddComponent<XSDKManager>();
  state.DoString(R"(
    sdk = { got = "" }
    function sdk:XOnSdkMessage(text) self.got = text end
    Tovrin.XSDKManager.BindLua_LSdkManager(sdk, "corvane")
    Tovrin.XSDKManager.CallSdkMessage("hi"))");
  // No world step lies between the call and this check, so the message must reach the table's
  // XOnSdkMessage within CallSdkMessage itself.
  EXPECT_EQ(Eval("sdk.got"), "hi");
  EXPECT_EQ(Eval("Tovrin.XSDKConst.NOW_SDK_NAME"), "corvane");
  EXPECT_EQ(Eval("Tovrin.XSDKManager.Instance ~= nil"), "true");
}

TEST_F(PlatformWraps, MiniGameAndBrowserClassesShowTheirInertValues) {
  EXPECT_EQ(Eval("Tovrin.XWxMini.IsWxMiniValid()"), "false");
  EXPECT_EQ(Eval("Tovrin.XWxMini.platformOsId"), "0");
  EXPECT_EQ(Eval("Tovrin.XWxMini.brand"), "");
  state.DoString(R"(Tovrin.XWxMiniPlayerPrefs.SetString("k", "v"))");
  // The stored value wins; "d" is only the default handed to the lookup.
  EXPECT_EQ(Eval(R"(Tovrin.XWxMiniPlayerPrefs.GetString("k", "d"))"), "v");
  // Each New makes a separate object, so this reads an untouched default.
  EXPECT_EQ(Eval("Tovrin.XCefBrowserArgs.New().browserHeight"), "1136");
  EXPECT_EQ(Eval("Tovrin.XCefBrowserArgs.New():ResetEmptyDefault()"), "false");
}

}  // namespace
