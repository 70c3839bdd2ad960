#include "platform/CrashReporter.h"

#include <algorithm>

namespace zplatform {
namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<CrashReporter> reporter;
  std::shared_ptr<CrashReporterStandIn> standIn;
};

// A local static is built on first use, once even with several threads, so it does not depend on
// the order in which globals are set up.
Slot& S() {
  static Slot s;
  return s;
}

bool IsServiceAppId(const std::string& id) {
  return id.size() == 10 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

CrashReporter& CrashReporter::Get() {
  Slot& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.reporter) {
    s.standIn = std::make_shared<CrashReporterStandIn>();
    s.reporter = s.standIn;
  }
  // The reference carries no ownership. A later Install drops the slot's share, so it should not
  // be kept across one.
  return *s.reporter;
}

void CrashReporter::Install(std::shared_ptr<CrashReporter> reporter) {
  Slot& s = S();
  std::lock_guard lock(s.mutex);
  s.standIn = std::dynamic_pointer_cast<CrashReporterStandIn>(reporter);
  s.reporter = std::move(reporter);
}

CrashReporterStandIn* CrashReporterStandIn::Current() {
  // Get locks the same mutex, which is not recursive, so it has to finish before the lock below.
  CrashReporter::Get();
  std::lock_guard lock(S().mutex);
  return S().standIn.get();
}

void CrashReporterStandIn::Note(std::string entry) {
  std::lock_guard lock(mMutex);
  mJournal.push_back(std::move(entry));
}

void CrashReporterStandIn::ConfigDefault(const std::string& channel, const std::string& version,
                                         const std::string& user, long delayMs) {
  Note("ConfigDefault(" + channel + "," + version + "," + user + "," + std::to_string(delayMs) + ")");
}
void CrashReporterStandIn::ConfigDebugMode(bool debug) {
  Note(std::string("ConfigDebugMode(") + (debug ? "true" : "false") + ")");
}
void CrashReporterStandIn::InitWithAppId(const std::string& appId) {
  // Note takes mMutex itself, so it must run before the lock. A refused id is still journalled,
  // and it does not undo an earlier success.
  Note("InitWithAppId(" + appId + ")");
  std::lock_guard lock(mMutex);
  if (IsServiceAppId(appId)) mInitialized = true;
}
void CrashReporterStandIn::EnableExceptionHandler() { Note("EnableExceptionHandler()"); }
void CrashReporterStandIn::RegisterLogCallback(CrashLogSeverity from) {
  Note("RegisterLogCallback(" + std::to_string(static_cast<int>(from)) + ")");
}
void CrashReporterStandIn::ConfigAutoQuitApplication(bool autoQuit) {
  Note(std::string("ConfigAutoQuitApplication(") + (autoQuit ? "true" : "false") + ")");
}
bool CrashReporterStandIn::IsInitialized() const {
  std::lock_guard lock(mMutex);
  return mInitialized;
}
void CrashReporterStandIn::SetUserId(const std::string& userId) {
  Note("SetUserId(" + userId + ")");
  std::lock_guard lock(mMutex);
  mUserId = userId;
}
void CrashReporterStandIn::PrintLog(CrashLogSeverity severity, const std::string& line) {
  Note("PrintLog(" + std::to_string(static_cast<int>(severity)) + "," + line + ")");
  std::lock_guard lock(mMutex);
  mLines.push_back(line);
}

std::vector<std::string> CrashReporterStandIn::Journal() const {
  std::lock_guard lock(mMutex);
  return mJournal;
}
std::string CrashReporterStandIn::UserId() const {
  std::lock_guard lock(mMutex);
  return mUserId;
}
std::vector<std::string> CrashReporterStandIn::LogLines() const {
  std::lock_guard lock(mMutex);
  return mLines;
}

}  // namespace zplatform
