/*
 * Configures and starts crash reporting, forwards user data to it, and separately turns the
 * engine's analytics off. The plug-in singleton holds the state: InitStart has to come first,
 * because ids and data are dropped without an error until the plug-in is initialised.
 */
#include "net/XBugly.h"

#include "foundation/XUtility.h"
#include "net/XBuildSettings.h"
#include "net/XSDKManager.h"
#include "platform/CrashReporter.h"
#include "platform/EngineReporting.h"

bool XBugly::InitStart(bool bDebug) {
  auto& plugin = zplatform::CrashReporter::Get();
  // A repeated call keeps the first configuration, so a different bDebug then has no effect.
  if (plugin.IsInitialized()) return true;
  plugin.ConfigDefault(XSDKManager::GetPfTitle(), std::string(), std::string(), 10);
  plugin.ConfigDebugMode(bDebug);
  plugin.InitWithAppId(XBuildSettings::kCrashReportAppId);
  plugin.EnableExceptionHandler();
  plugin.RegisterLogCallback(zplatform::CrashLogSeverity::Error);
  plugin.ConfigAutoQuitApplication(false);
  return true;
}

bool XBugly::IsBuglyValid() { return zplatform::CrashReporter::Get().IsInitialized(); }

void XBugly::ReportUserId(const std::string& s) {
  auto& plugin = zplatform::CrashReporter::Get();
  if (plugin.IsInitialized()) plugin.SetUserId(s);
}

void XBugly::ReportUserData(const std::string& k, const std::string& v) {
  auto& plugin = zplatform::CrashReporter::Get();
  if (plugin.IsInitialized()) plugin.PrintLog(zplatform::CrashLogSeverity::Warning, k + " | " + v);
}

void XMotorAnalytics::OnBeforeSceneLoad() {
  zplatform::EngineReporting::initializeOnStartup = false;
  DisableAnalyticsCompletely();
  FixDisableAnalytics();
}

void XMotorAnalytics::DisableAnalyticsCompletely() {
  zplatform::EngineReporting::analyticsEnabled = false;
  zplatform::EngineReporting::deviceStatsEnabled = false;
  zplatform::EngineReporting::performanceReportingEnabled = false;
}

void XMotorAnalytics::FixDisableAnalytics() {
  const XCodeModule* module = XUtility::LoadAssembly(kServiceModule);
  // The module is optional: without it, or without its flag lookup, nothing changes. Setting the
  // flag to true marks the container as already made.
  if (!module || !module->findStaticFlag) return;
  if (bool* created = module->findStaticFlag(kContainerType, kCreatedFlag)) *created = true;
}
