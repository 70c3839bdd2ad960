#pragma once
// XSDKManager: the client's side of the channel SDK bridge. A component of the root object
// (outside the manager registry) that owns the current channel's script table (the SDK table),
// hands the Java layer's messages to its "XOnSdkMessage", forwards the engine's log lines to
// its "XOnLogMessage" while asked, starts crash reporting in InitStart, and offers the scripts
// static calls into the channel's Java activity class. Every static entry point does nothing
// (or answers "", false) while the component does not exist. Main thread only.
//
// The Java layer talks back by object name: the method "OnSdkMessage" of the root object.
//
// The log hook never feeds itself: a line logged while the hook runs (a failing
// "XOnLogMessage", say) is marked, and when the engine delivers it, later, it is not forwarded.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/script/ScriptState.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "net/XSDKConst.h"
#include "platform/PlatformMessages.h"

class XSDKManager : public engine::MonoBehaviour, public zplatform::PlatformMessageReceiver {
 public:
  static XSDKManager* Instance() { return gInstance; }
  static inline XSDKManager* gInstance = nullptr;

  script::LuaTablePtr mLSdkManager;
  script::LuaFunctionPtr mLSdk_OnSdkMessage;
  script::LuaFunctionPtr mLSdk_OnLogMessage;
  // Whether the engine's log-message event is subscribed.
  bool onLogCallback = false;

  // ---- static entry points
  static void BindLua_LSdkManager(const script::LuaTablePtr& table, const std::string& sSdktitle);
  static void CallSdkMessage(const std::string& sMessage);
  static void CallSdkStatic(const std::string& sMethod, const std::string& sArgs);
  static std::string CallbackSdkStatic(const std::string& sMethod, const std::string& sArgs);
  static void ReportUserId(const std::string& sKey);
  static void ReportUserError(const std::string& sLog);
  static void ReportUserData(const std::string& sKey, const std::string& sVal);
  static std::string GetNotifyToken();
  static std::string GetPfTitle();
  static bool GoToOpenUrl(const std::string& url, const std::string& setPackage);
  static void DoEnableLogCallback(bool isEnable);
  // Accepted and ignored in this build.
  static void ReportGameStart() {}
  static void SetUserName(const std::string&) {}
  static void SetUserLevel(int) {}
  static void SetUserServer(const std::string&) {}
  static void SetUserType() {}
  using EventParams = std::map<std::string, XSDKArg>;
  static void SetEvent_first(const std::string&, const std::string&) {}
  static void SetEvent_first(const std::string&, int) {}
  static void SetEvent_first(const std::string&, const EventParams&) {}
  static void SetEvent_update(const std::string&, const std::string&, const std::string&) {}
  static void SetEvent_update(const std::string&, const std::string&, int) {}
  static void SetEvent_update(const std::string&, const std::string&, const EventParams&) {}
  static void SetEvent_overwrite(const std::string&, const std::string&, const std::string&) {}
  static void SetEvent_overwrite(const std::string&, const std::string&, int) {}
  static void SetEvent_overwrite(const std::string&, const std::string&, const EventParams&) {}

  // ---- instance operations
  void SetLSdkManager(const script::LuaTablePtr& table, const std::string& sSdkName);
  void OnSdkMessage(const std::string& sMessage);
  void EnableLogCallback(bool isEnable);
  bool InitStart();
  void OnApplicationQuit() override;

  bool OnPlatformMessage(std::string_view method, const std::string& text) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct LogGuard {
    bool inHook = false;
    // Lines logged on the main thread while the hook ran, not yet delivered back.
    std::deque<std::pair<std::string, engine::LogType>> raised;
  };
  void OnLogMessage(const std::string& condition, const std::string& stackTrace, engine::LogType type);
  void ForwardLog(const std::string& text, engine::LogType type);
  void RemoveLogHook();

  std::shared_ptr<LogGuard> mLogGuard = std::make_shared<LogGuard>();
  int mLogWatch = 0;
};
