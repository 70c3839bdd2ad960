#pragma once
// The crash-reporting plug-in the application carries: configured once at start, then told the
// user id and fed log lines. On Linux there is no reporting service; CrashReporterStandIn keeps
// the configuration and the fed lines in memory, in call order, so the start sequence can be
// checked. It initialises only with a well-formed application id (10 lower-case hex digits),
// as the service refuses any other.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zplatform {

// The plug-in's severities, lowest first.
enum class CrashLogSeverity {
  Log = 0,
  Debug = 1,
  Info = 2,
  Warning = 3,
  Assert = 4,
  Error = 5,
  Exception = 6
};

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void ConfigDefault(const std::string& channel, const std::string& version, const std::string& user,
                             long delayMs) = 0;
  virtual void ConfigDebugMode(bool debug) = 0;
  virtual void InitWithAppId(const std::string& appId) = 0;
  virtual void EnableExceptionHandler() = 0;
  virtual void RegisterLogCallback(CrashLogSeverity from) = 0;
  virtual void ConfigAutoQuitApplication(bool autoQuit) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void PrintLog(CrashLogSeverity severity, const std::string& line) = 0;

  static CrashReporter& Get();
  static void Install(std::shared_ptr<CrashReporter> reporter);
};

class CrashReporterStandIn : public CrashReporter {
 public:
  void ConfigDefault(const std::string& channel, const std::string& version, const std::string& user,
                     long delayMs) override;
  void ConfigDebugMode(bool debug) override;
  void InitWithAppId(const std::string& appId) override;
  void EnableExceptionHandler() override;
  void RegisterLogCallback(CrashLogSeverity from) override;
  void ConfigAutoQuitApplication(bool autoQuit) override;
  bool IsInitialized() const override;
  void SetUserId(const std::string& userId) override;
  void PrintLog(CrashLogSeverity severity, const std::string& line) override;

  // Every call as "Method(args)" in order, e.g. "ConfigDefault(belmo,,,10)".
  std::vector<std::string> Journal() const;
  std::string UserId() const;
  std::vector<std::string> LogLines() const;

  // The stand-in in use, or null when another reporter is installed.
  static CrashReporterStandIn* Current();

 private:
  void Note(std::string entry);
  mutable std::mutex mMutex;
  std::vector<std::string> mJournal;
  std::vector<std::string> mLines;
  std::string mUserId;
  bool mInitialized = false;
};

}  // namespace zplatform
