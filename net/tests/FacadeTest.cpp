// The platform facade (device figures, memory status, message boxes, web view) and the start of
// crash reporting and the engine's usage reporting.
#include <climits>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "foundation/XUtility.h"
#include "net/XBugly.h"
#include "net/XBuildSettings.h"
#include "net/ZelmoraWrap.h"
#include "net/tests/PlatformBridgeFixture.h"
#include "platform/CrashReporter.h"
#include "platform/DeviceInfo.h"
#include "platform/EngineReporting.h"

namespace {

using zplatform::JavaValue;

TEST_F(PlatformBridge, DeviceFiguresComeFromTheHelperWithTheScreenAsFallback) {
  engine::Screen::SetSize(720, 1280);
  EXPECT_EQ(ZelmoraWrap::GetDeviceWidth(), 720);  // the helper reports 0 on this machine
  EXPECT_EQ(ZelmoraWrap::GetDeviceHeight(), 1280);
  // A figure above 0 from the helper wins over the screen: 1080 instead of 720.
  java.SetAnswer(kWrap, "GetDeviceWidth", JavaValue(1080));
  EXPECT_EQ(ZelmoraWrap::GetDeviceWidth(), 1080);

  // Mixes both separators, since each of them has to become a colon.
  java.SetAnswer(kWrap, "GetMacAddr", JavaValue(std::string("00-1A.2B-3C.4D-5E")));
  EXPECT_EQ(ZelmoraWrap::GetMacAddr(), "00:1A:2B:3C:4D:5E");
  java.SetAnswer(kWrap, "GetMacAddr", JavaValue{});  // a missing text
  EXPECT_EQ(ZelmoraWrap::GetMacAddr(), "");

  // The machine's own figures where the helper reads them.
  EXPECT_EQ(ZelmoraWrap::GetUUID(), zplatform::DeviceInfo::MachineId());
  EXPECT_EQ(ZelmoraWrap::GetDeviceUnique(), zplatform::DeviceInfo::MachineId());
  std::string free = ZelmoraWrap::GetDiskSpaceFreeSize("");
  ASSERT_FALSE(free.empty());
  EXPECT_GT(std::stoll(free), 0);
  // The caller passed an empty path, yet the recorded argument is the data folder: the default is
  // filled in before the helper is called.
  EXPECT_EQ(zplatform::JavaText(java.Calls(kWrap, "GetDiskSpaceFreeSize").at(0).args.at(0)),
            engine::Application::persistentDataPath());
  EXPECT_EQ(ZelmoraWrap::GetDiskSpaceFreeSize("/no/such/folder"), "");
  EXPECT_EQ(ZelmoraWrap::GetCurrentApiVersion(), 30);

  // Fills the static fields from the running process. The figures differ from run to run, so the
  // checks only compare them: reserved with allocated, heap size with heap used.
  ZelmoraWrap::CheckProfileMemory();
  EXPECT_GT(ZelmoraWrap::motorMemReserved, 0);
  EXPECT_GE(ZelmoraWrap::motorMemReserved, ZelmoraWrap::motorMemAllocated);
  EXPECT_GE(ZelmoraWrap::motorQarnHeap, ZelmoraWrap::motorQarnHeapUsed);
  EXPECT_GE(ZelmoraWrap::GetTotalReservedMemorySizeMB(), ZelmoraWrap::motorMemReserved);
  EXPECT_GE(ZelmoraWrap::ProfileGetQarnHeapSizeLong(), ZelmoraWrap::ProfileGetQarnUsedSize());

  // The count belongs to the whole process and may not start at 0, so only the difference is
  // checked.
  int before = zplatform::DeviceInfo::VibrateCount();
  ZelmoraWrap::Vibrate();
  EXPECT_EQ(zplatform::DeviceInfo::VibrateCount(), before + 1);
}

struct MemoryCase {
  std::optional<std::string> text;
  std::vector<int32_t> fields;  // after parsing, from 1,1,1,1
  bool logsError;
};

TEST_F(PlatformBridge, MemoryStatusParsesTruncatesAndClampsToInt32) {
  // The parts are stored one by one, so "5,x,7,8" leaves 5 in the first field and stops at the
  // error. Fewer than four parts change nothing and log nothing; a fifth is ignored. Fractions are
  // cut towards zero: 3800.9 gives 3800 and -2.7 gives -2. For the clamped rows, 4294967297 would
  // become 1 if it wrapped.
  const std::vector<MemoryCase> cases = {
      {"3800,1200,300,650", {3800, 1200, 300, 650}, false},
      {"3800.9,1,2,3,4", {3800, 1, 2, 3}, false},
      {"-2.7, +4 ,5e2,0", {-2, 4, 500, 0}, false},
      {"1,2,3", {1, 1, 1, 1}, false},
      {"a,b,c,d", {1, 1, 1, 1}, true},
      {"5,x,7,8", {5, 1, 1, 1}, true},
      {"nan,1,1,1", {1, 1, 1, 1}, true},
      {std::nullopt, {1, 1, 1, 1}, true},
      // Too large for the fields: clamped, never wrapped.
      {"1e12,-5e12,2147483648,-2147483649", {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}, false},
      {"1e400,-1e400,4294967297,0", {INT32_MAX, INT32_MIN, INT32_MAX, 0}, false},
  };
  for (const auto& c : cases) {
    // Starting from 1 shows which fields the parser left alone, as a field set to 0 by mistake
    // would stand out.
    ZelmoraWrap::sysMemTotal = ZelmoraWrap::sysMemLeft = ZelmoraWrap::sysMemNeedHold =
        ZelmoraWrap::sysMemApp = 1;
    log.Clear();
    ZelmoraWrap::GameMemoryString = c.text;
    ZelmoraWrap::CheckMemoryStatus();
    std::vector<int32_t> got = {ZelmoraWrap::sysMemTotal, ZelmoraWrap::sysMemLeft,
                                ZelmoraWrap::sysMemNeedHold, ZelmoraWrap::sysMemApp};
    EXPECT_EQ(got, c.fields) << c.text.value_or("(null)");
    EXPECT_EQ(!log.Texts(engine::LogType::Error).empty(), c.logsError) << c.text.value_or("(null)");
  }
  // The text and the fields are static and outlive this test, so they are put back to zeros for
  // whatever runs next.
  ZelmoraWrap::GameMemoryString = "0,0,0,0";
  ZelmoraWrap::CheckMemoryStatus();
  EXPECT_EQ(ZelmoraWrap::sysMemTotal + ZelmoraWrap::sysMemApp, 0);
}

TEST_F(PlatformBridge, MessageBoxGoesToTheHelperAndLogsOnlyWhenAsked) {
  ZelmoraWrap::MessageBox("text", "title", true, false);
  EXPECT_TRUE(log.Texts(engine::LogType::Warning).empty());
  // The log line joins message and title with nothing between them, hence "XError". The fade-out
  // flag goes to the helper, while the log flag is used up on this side.
  ZelmoraWrap::MessageBox("Failed | X", "Error", false, true);
  EXPECT_EQ(log.Texts(engine::LogType::Warning), std::vector<std::string>{"Failed | XError"});
  auto boxes = java.Calls(kWrap, "MessageBox");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].args, (std::vector<JavaValue>{std::string("text"), std::string("title"), true}));
  EXPECT_EQ(boxes[1].args, (std::vector<JavaValue>{std::string("Failed | X"), std::string("Error"), false}));

  java.ClearCalls();
  ZelmoraWrap::WebViewCreate();
  // Two calls here make three on the helper, because creating the web view also makes it visible.
  // A null screen type arrives as an empty text.
  ZelmoraWrap::NotchFit(std::nullopt);
  auto calls = java.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, "WebViewCreate");
  EXPECT_EQ(calls[1].method, "WebViewSetVisibility");
  EXPECT_EQ(calls[1].args, std::vector<JavaValue>{true});
  EXPECT_EQ(calls[2].method, "OnNotchFit");
  EXPECT_EQ(calls[2].args, std::vector<JavaValue>{std::string()});
}

TEST_F(PlatformBridge, CrashReportingStartsOnceInTheServiceOrder) {
  auto* crash = zplatform::CrashReporterStandIn::Current();
  // Reports made before the start are dropped, not saved up: the journal stays empty, and "early"
  // does not show up later.
  XBugly::ReportUserId("early");
  XBugly::ReportUserData("k", "v");
  EXPECT_TRUE(crash->Journal().empty());  // nothing before the start

  const std::string activity = "vantrel.common.android.XAndroidActivity";
  // Only the title gets an answer, so the two texts after it stay empty in the first journal
  // entry.
  java.SetAnswer(activity, "GetPfTitle", JavaValue(std::string("Dev Channel")));
  EXPECT_TRUE(sdk->InitStart());
  const std::vector<std::string> order = {
      "ConfigDefault(Dev Channel,,,10)",
      "ConfigDebugMode(false)",
      std::string("InitWithAppId(") + XBuildSettings::kCrashReportAppId + ")",
      "EnableExceptionHandler()",
      "RegisterLogCallback(5)",
      "ConfigAutoQuitApplication(false)",
  };
  EXPECT_EQ(crash->Journal(), order);
  EXPECT_TRUE(XBugly::IsBuglyValid());
  // A repeated start answers true because reporting already runs, but adds nothing to the journal.
  EXPECT_TRUE(XBugly::InitStart(true));
  EXPECT_EQ(crash->Journal(), order);  // the second start leaves the first configuration

  // The manager passes each report both to the crash service and to the activity. The activity
  // counts exactly one call of each, so the two early reports made directly on XBugly did not
  // reach it.
  XSDKManager::ReportUserId("u42");
  XSDKManager::ReportUserData("level", "7");
  EXPECT_EQ(crash->UserId(), "u42");
  EXPECT_EQ(crash->LogLines(), std::vector<std::string>{"level | 7"});
  EXPECT_EQ(java.CallCount(activity, "ReportUserId"), 1);
  EXPECT_EQ(java.CallCount(activity, "ReportUserData"), 1);
}

TEST(MotorAnalytics, SwitchesOffTheEngineReportingAndTheServiceContainerWhenPresent) {
  // Has to run before the module is registered below, as this call covers the case in which no
  // service container can be found.
  XMotorAnalytics::OnBeforeSceneLoad();  // no service module: only the engine's own reporting
  EXPECT_FALSE(zplatform::EngineReporting::initializeOnStartup);
  EXPECT_FALSE(zplatform::EngineReporting::analyticsEnabled);
  EXPECT_FALSE(zplatform::EngineReporting::deviceStatsEnabled);
  EXPECT_FALSE(zplatform::EngineReporting::performanceReportingEnabled);

  // Static because the lambda has no capture and hands out the address; the start then sets the
  // flag through that pointer.
  static bool created = false;
  XUtility::RegisterBuiltInAssembly(XCodeModule{
      XMotorAnalytics::kServiceModule, [](std::string_view type, std::string_view field) -> bool* {
        // Answers only for the exact pair of type and field, so a lookup under another name gets
        // null and leaves the flag false.
        if (type == XMotorAnalytics::kContainerType && field == XMotorAnalytics::kCreatedFlag)
          return &created;
        return nullptr;
      }});
  XMotorAnalytics::OnBeforeSceneLoad();
  EXPECT_TRUE(created);
}

}  // namespace
