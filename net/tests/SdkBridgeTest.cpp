// The channel SDK bridge: call encoding, channel classes, Java messages and engine log lines
// reaching the SDK table, the channel calls and the back key.
#include <string>
#include <thread>
#include <vector>

#include "core/XEngineVarient.h"
#include "core/XPlatformHooks.h"
#include "foundation/XLog.h"
#include "net/XSDKConst.h"
#include "net/XWrapAndroid.h"
#include "net/tests/PlatformBridgeFixture.h"
#include "platform/CrashReporter.h"

namespace {

struct EncodeCase {
  std::vector<XSDKArg> args;
  std::string encoded;
  std::string loggedArg;  // "" when nothing is logged
};

TEST_F(PlatformBridge, CallEncodingSeparatesArgumentsAndCleansSeparators) {
  // The method name ends with {1} and each argument with {2}; null and empty arguments are both
  // written as {null}. Separators found inside an argument are removed until none is left:
  // "{{1}2}" first becomes "{2}", which goes too, leaving an empty text and so {null}. The error
  // line shows the argument as it was before cleaning.
  const std::vector<EncodeCase> cases = {
      {{std::string("abc"), XSDKArg{}, int64_t{5}}, "Login{1}abc{2}{null}{2}5{2}", ""},
      {{}, "Login{1}", ""},
      {{std::string("")}, "Login{1}{null}{2}", ""},
      {{std::string("a{2}b")}, "Login{1}ab{2}", "a{2}b"},
      {{std::string("{1}")}, "Login{1}{null}{2}", "{1}"},
      {{std::string("x{3}y")}, "Login{1}xy{2}", "x{3}y"},
      // Removing one separator must not leave another behind.
      {{std::string("{{1}2}")}, "Login{1}{null}{2}", "{{1}2}"},
      {{true, 2.5, int64_t{-7}}, "Login{1}true{2}2.5{2}-7{2}", ""},
  };
  for (const auto& c : cases) {
    // Each case must see only its own error lines, since the check below compares the whole list.
    log.Clear();
    EXPECT_EQ(XSDKConst::StrEncodeMethodArgs("Login", std::span<const XSDKArg>(c.args)), c.encoded);
    auto errors = log.Texts(engine::LogType::Error);
    if (c.loggedArg.empty()) {
      EXPECT_TRUE(errors.empty()) << c.encoded;
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{"sdk wrong arg = " + c.loggedArg});
    }
  }
  // The same call written with loose arguments instead of a span has to give the same text as the
  // first case, with a plain int 5 accepted as well.
  EXPECT_EQ(XSDKConst::StrEncodeMethodArgs("Login", std::string("abc"), XSDKArg{}, 5),
            "Login{1}abc{2}{null}{2}5{2}");
  EXPECT_EQ(XSDKConst::ArgToStr(std::optional<std::string>{}), "{null}");
  EXPECT_EQ(XSDKConst::ArgToStr(std::optional<std::string>{""}), "{null}");
  EXPECT_EQ(XSDKConst::ArgToStr(std::optional<std::string>{"v"}), "v");
}

TEST_F(PlatformBridge, BindingATableNamesTheChannelActivityAndUnbindingReturnsToTheDevOne) {
  BindRecordingTable("corvane");
  EXPECT_EQ(XSDKAndroid::JActivityName, "vantrel.platform.corvane.android.corvaneAndroidActivity");
  EXPECT_TRUE(
      log.Contains(engine::LogType::Warning, "vantrel.platform.corvane.android.corvaneAndroidActivity"));
  EXPECT_FALSE(XSDKConst::IsNowSdkDev());

  // With a null table the channel name passed along is ignored: "belmo" does not become the
  // current channel, and the development activity is named again.
  XSDKManager::BindLua_LSdkManager(nullptr, "belmo");
  EXPECT_EQ(XSDKAndroid::JActivityName, "vantrel.common.android.XAndroidActivity");
  EXPECT_TRUE(XSDKConst::IsNowSdkDev());

  // Set directly, without binding, because only the name comparisons are under test here. They
  // ignore case, so "BELMO" matches.
  XSDKConst::NOW_SDK_NAME = "belmo";
  EXPECT_TRUE(XSDKConst::IsSameSdk("BELMO"));
  EXPECT_FALSE(XSDKConst::IsUseWxMini());
  XSDKConst::NOW_SDK_NAME = XSDKConst::SDK_NAME_DRISKMINI;
  EXPECT_TRUE(XSDKConst::IsUseWxMini());
}

TEST_F(PlatformBridge, JavaMessagesReachXOnSdkMessageByObjectNameOnTheNextFrame) {
  zplatform::JavaBridgeStandIn::SendMessage("Zelmora", "OnSdkMessage", "dropped: no table yet");
  // The first message is used up by this frame while no table is bound. It is not kept for later,
  // so the count after the next frame is 1 and not 2.
  Frame();
  BindRecordingTable("belmo");
  zplatform::JavaBridgeStandIn::SendMessage("Zelmora", "OnSdkMessage", "login|ok");
  // No object has this name, so the message goes nowhere and leaves the count unchanged.
  zplatform::JavaBridgeStandIn::SendMessage("Nobody", "OnSdkMessage", "lost");
  EXPECT_EQ(Eval("#sdk.msgs"), "0");  // delivered on the main thread's frame, not at the send
  Frame();
  EXPECT_EQ(Eval("#sdk.msgs"), "1");
  EXPECT_EQ(Eval("sdk.msgs[1]"), "login|ok");

  // Unlike a message from Java, this call reaches the table at once, without a frame.
  XSDKManager::CallSdkMessage("direct");
  EXPECT_EQ(Eval("sdk.msgs[2]"), "direct");
}

TEST_F(PlatformBridge, AMessageFromTheJavaThreadArrivesOnTheMainThreadsFrame) {
  BindRecordingTable("belmo");
  std::thread javaThread(
      [] { zplatform::JavaBridgeStandIn::SendMessage("Zelmora", "OnSdkMessage", "pay|done"); });
  // After the join the send has certainly finished, so the 0 below shows that delivery waits for
  // the frame and not merely that the thread was slow.
  javaThread.join();
  EXPECT_EQ(Eval("#sdk.msgs"), "0");
  Frame();
  EXPECT_EQ(Eval("sdk.msgs[1]"), "pay|done");
}

TEST_F(PlatformBridge, LogLinesReachXOnLogMessageByTheSwitchOfPlatformErrors) {
  BindRecordingTable("belmo");
  XSDKManager::DoEnableLogCallback(true);

  // With the switch off only errors are forwarded, so the warning leaves no entry and the error is
  // the first one. With it on, warnings come through as well.
  XEngineVarient::platformErr = false;
  XLog::LogWarning("quiet warning");
  XLog::LogError("boom");
  EXPECT_EQ(Eval("#sdk.logs"), "1");
  // The part before the colon is the kind handed to the script, 0 for an error and 2 for the
  // warning below. Error text carries a trailing line break; warning text does not.
  EXPECT_EQ(Eval("sdk.logs[1]"), "0:LogError | boom\n");

  XEngineVarient::platformErr = true;
  XLog::LogWarning("loud warning");
  EXPECT_EQ(Eval("sdk.logs[2]"), "2:LogWarning | loud warning");

  // Turning the callback off stops even errors, which the switch alone would let through.
  XSDKManager::DoEnableLogCallback(false);
  XLog::LogError("after");
  EXPECT_EQ(Eval("#sdk.logs"), "2");
}

TEST_F(PlatformBridge, ALineRaisedWhileTheLogHookRunsIsNotForwardedAgain) {
  state.DoString(R"(
    sdk = { calls = 0 }
    function sdk:XOnSdkMessage(text) end
    function sdk:XOnLogMessage(text, kind)
      self.calls = self.calls + 1
      error("hook failed")
    end)");
  XSDKManager::BindLua_LSdkManager(Global("sdk"), "belmo");
  XSDKManager::DoEnableLogCallback(true);
  XLog::LogError("first");
  // Several frames pass so that a line put off until later, and not just one forwarded at once,
  // would also show up in the count.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(Eval("sdk.calls"), "1");
  int failures = 0;
  for (const auto& t : log.Texts(engine::LogType::Error))
    failures += t.rfind("XOnLogMessage failed | ", 0) == 0;
  EXPECT_EQ(failures, 1);

  // Lines logged afterwards are forwarded as before.
  XLog::LogError("second");
  Frame();
  EXPECT_EQ(Eval("sdk.calls"), "2");
}

TEST_F(PlatformBridge, ChannelCallsGoToTheActivityClassAndEmptyGenericCallsOnlyLog) {
  const std::string activity = "vantrel.platform.belmo.android.belmoAndroidActivity";
  // The class name is the one that binding "belmo" produces, so the answers set here are found by
  // the calls made after BindRecordingTable.
  java.AddClass(activity);
  java.SetAnswer(activity, "Query", [](const std::vector<zplatform::JavaValue>& a) {
    return zplatform::JavaValue("re:" + zplatform::JavaText(a.at(0)));
  });
  java.SetAnswer(activity, "SdkGetFcmToken", zplatform::JavaValue(std::string("tok")));
  java.SetAnswer(activity, "GoToOpenUrl", zplatform::JavaValue(true));
  BindRecordingTable("belmo");

  // An empty argument text is treated as a mistake by the caller: it is logged and Java is not
  // called. The variant that returns a value gives "" for an empty method name.
  XSDKManager::CallSdkStatic("Pay", "");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "error CallSdkStatic | Pay | "));
  EXPECT_EQ(java.CallCount(activity, "Pay"), 0);
  EXPECT_EQ(XSDKManager::CallbackSdkStatic("", "x"), "");

  XSDKManager::CallSdkStatic("Pay", "Pay{1}9{2}");
  ASSERT_EQ(java.CallCount(activity, "Pay"), 1);
  EXPECT_EQ(zplatform::JavaText(java.Calls(activity, "Pay")[0].args.at(0)), "Pay{1}9{2}");
  EXPECT_EQ(XSDKManager::CallbackSdkStatic("Query", "q"), "re:q");

  EXPECT_EQ(XSDKManager::GetNotifyToken(), "tok");
  // A call without a real argument still passes one, the {null} marker, so the Java side gets a
  // text and not an empty list.
  EXPECT_EQ(zplatform::JavaText(java.Calls(activity, "SdkGetFcmToken")[0].args.at(0)), "{null}");
  EXPECT_TRUE(XSDKManager::GoToOpenUrl("https://example.invalid/", "pkg"));

  XSDKManager::ReportUserData("k", "");
  XSDKManager::ReportUserId("");
  // An empty value or id is dropped before it reaches Java. The sum is 0 only if neither method
  // was called, since counts are not negative.
  EXPECT_EQ(java.CallCount(activity, "ReportUserData") + java.CallCount(activity, "ReportUserId"), 0);
  XSDKManager::ReportUserError("oops");
  EXPECT_EQ(java.CallCount(activity, "ReportUserError"), 1);
}

TEST_F(PlatformBridge, StaticEntriesDoNothingWithoutTheComponent) {
  engine::DestroyImmediate(sdk);
  EXPECT_EQ(XSDKManager::Instance(), nullptr);
  XSDKManager::CallSdkStatic("Pay", "");
  // The missing component is checked before the argument, so even the error line for an empty
  // argument does not appear.
  EXPECT_FALSE(log.Contains("error CallSdkStatic"));
  EXPECT_EQ(XSDKManager::GetPfTitle(), "");
  EXPECT_TRUE(java.Calls().empty());
}

TEST_F(PlatformBridge, TheBackKeyReachesTheJavaHelper) {
  // The hook is set by hand because no start-up code runs in this test. The call lands in the
  // wrapper class, not in the channel's activity class.
  XPlatformHooks::Get().onBackPressed = &XWrapAndroid::OnBackPressed;
  XPlatformHooks::OnBackPressed();
  EXPECT_EQ(java.CallCount(kWrap, "onBackPressed"), 1);
}

}  // namespace

namespace {

// Builds its own world instead of using the fixture, because the box belongs to the Windows player
// and the fixture runs the Android profile.
TEST(SdkLogHook, TheWindowsPlayerShowsErrorsInABoxWhenAskedAndStillForwardsThem) {
  engine::WorldOptions o;
  o.application.platform = engine::RuntimePlatform::WindowsPlayer;
  engine::World world(o);
  script::State state;
  auto* sdk = engine::GameObject::Create("Zelmora")->AddComponent<XSDKManager>();
  state.DoString(R"(
    sdk = { n = 0 }
    function sdk:XOnSdkMessage() end
    function sdk:XOnLogMessage(text, kind) self.n = self.n + 1 end)");
  lua_getglobal(state.L(), "sdk");
  // Uses the component's own method, while the other tests go through the static entry. The table
  // is read from the top of the Lua stack, so the pop comes after it.
  sdk->SetLSdkManager(state.ToTable(state.L(), -1), "belmo");
  lua_pop(state.L(), 1);
  sdk->EnableLogCallback(true);
  XEngineVarient::platformErr = true;
  auto& java = *zplatform::JavaBridgeStandIn::Current();

  XLog::LogWarning("just a warning");
  XEngineVarient::PopErrorWin = false;
  XLog::LogError("no box");
  XEngineVarient::PopErrorWin = true;
  XLog::LogError("bad");
  auto boxes = java.Calls(zplatform::JavaBridgeStandIn::kAndroidWrap, "MessageBox");
  // Of the three lines only "bad" is an error logged while PopErrorWin is on. The warning came
  // earlier and "no box" was logged with the flag off.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].args, (std::vector<zplatform::JavaValue>{std::string("LogError | bad\n"),
                                                              std::string("Error"), false}));
  script::StackGuard guard(state.L());
  state.DoString("__n = sdk.n");
  lua_getglobal(state.L(), "__n");
  // All three lines reached the script, the warning because platformErr is on, so showing a box
  // does not replace forwarding.
  EXPECT_EQ(lua_tointeger(state.L(), -1), 3);
}

}  // namespace
