#pragma once
// Start-up pieces of reporting: XBugly configures and feeds the crash-reporting plug-in (the SDK
// manager starts it and passes the user id and data the scripts report); XMotorAnalytics runs
// once before the first scene and switches off every usage-reporting service of the engine.

#include <string>

class XBugly {
 public:
  // Configures and starts the plug-in once; always true.
  static bool InitStart(bool bDebug);
  static bool IsBuglyValid();
  static void ReportUserId(const std::string& s);
  // One warning line "k | v" in the plug-in's log.
  static void ReportUserData(const std::string& k, const std::string& v);
  static void Destroy() {}
};

class XMotorAnalytics {
 public:
  // The optional analytics-service module, its container type and the flag recording that the
  // container was made.
  static constexpr const char* kServiceModule = "Zelmora.Services.Analytics";
  static constexpr const char* kContainerType = "Zelmora.Services.Analytics.AnalyticsContainer";
  static constexpr const char* kCreatedFlag = "s_Created";

  static void OnBeforeSceneLoad();
  static void DisableAnalyticsCompletely();
  static void FixDisableAnalytics();
};
