/*
 * Carries calls from the scripts to the channel's Java class, and brings Java messages and engine
 * log lines back to functions of the bound script table. The static entry points check gInstance,
 * then reach Java through Channel() or pass on to the instance. SetLSdkManager binds the table and
 * the channel name together, and the activity class follows from that name. The log path runs from
 * EnableLogCallback through OnLogMessage to ForwardLog, with mLogGuard shared between the hook and
 * the watcher that notes the hook's own lines. RemoveLogHook undoes both subscriptions and runs on
 * quit and on destroy.
 */
#include "net/XSDKManager.h"

#include <algorithm>

#include "core/XEngineVarient.h"
#include "core/script/ScriptError.h"
#include "core/script/ScriptStack.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Application.h"
#include "engine/MainThread.h"
#include "foundation/XLog.h"
#include "net/XBugly.h"
#include "net/ZelmoraWrap.h"

namespace {

// Bounds the list of noted lines; once it is full, further lines raised by the hook are not noted.
constexpr std::size_t kMaxRaisedLines = 256;

// Reads table[name] in a protected call: an __index metamethod may raise.
int GetField(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

// Gives null for a missing or dead table, a failed lookup or a value that is not a function, so
// callers can treat them alike.
script::LuaFunctionPtr TableFunction(const script::LuaTablePtr& table, const char* name) {
  if (!table || !table->IsAlive()) return nullptr;
  lua_State* L = table->StateL();
  script::StackGuard guard(L);
  lua_pushcfunction(L, GetField);
  table->Push(L);
  lua_pushstring(L, name);
  if (lua_pcall(L, 2, 1, 0) != 0) {
    XLog::LogError(name, " lookup failed: ", lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    return nullptr;
  }
  if (lua_type(L, -1) != LUA_TFUNCTION) return nullptr;
  return script::State::From(L)->ToFunction(L, -1);
}

// Takes the member by reference so that it ends up null, the state the other methods read as
// unbound.
void ReleaseRef(std::shared_ptr<script::LuaFunction>& ref) {
  if (ref) ref->Release();
  ref.reset();
}
void ReleaseRef(std::shared_ptr<script::LuaTable>& ref) {
  if (ref) ref->Release();
  ref.reset();
}

const char* LogTypeName(engine::LogType type) {
  switch (type) {
    case engine::LogType::Error:
      return "Error";
    case engine::LogType::Assert:
      return "Assert";
    case engine::LogType::Warning:
      return "Warning";
    case engine::LogType::Log:
      return "Log";
    case engine::LogType::Exception:
      return "Exception";
  }
  return "Log";
}

bool IsErrorKind(engine::LogType type) {
  return type == engine::LogType::Error || type == engine::LogType::Assert ||
         type == engine::LogType::Exception;
}

std::shared_ptr<XJavaClass> Channel() { return XSDKAndroid::GetJActivityWrapRef(); }

}  // namespace

// ---- static entry points

void XSDKManager::BindLua_LSdkManager(const script::LuaTablePtr& table, const std::string& sSdktitle) {
  if (gInstance) gInstance->SetLSdkManager(table, sSdktitle);
}

void XSDKManager::CallSdkMessage(const std::string& sMessage) {
  if (gInstance) gInstance->OnSdkMessage(sMessage);
}

void XSDKManager::CallSdkStatic(const std::string& sMethod, const std::string& sArgs) {
  if (!gInstance) return;
  // Empty argument text is refused; a call without arguments can send StringNull instead, as
  // GetNotifyToken does.
  if (sMethod.empty() || sArgs.empty()) {
    XLog::LogError("error CallSdkStatic | ", sMethod, " | ", sArgs);
    return;
  }
  if (auto j = Channel()) j->Call(sMethod, sArgs);
}

std::string XSDKManager::CallbackSdkStatic(const std::string& sMethod, const std::string& sArgs) {
  if (!gInstance) return {};
  if (sMethod.empty() || sArgs.empty()) {
    XLog::LogError("error CallSdkStatic | ", sMethod, " | ", sArgs);
    return {};
  }
  auto j = Channel();
  return j ? j->CallString(sMethod, sArgs) : std::string();
}

void XSDKManager::ReportUserId(const std::string& sKey) {
  if (!gInstance || sKey.empty()) return;
  XBugly::ReportUserId(sKey);
  if (auto j = Channel()) j->Call("ReportUserId", sKey);
}

void XSDKManager::ReportUserError(const std::string& sLog) {
  if (!gInstance || sLog.empty()) return;
  if (auto j = Channel()) j->Call("ReportUserError", sLog);
}

void XSDKManager::ReportUserData(const std::string& sKey, const std::string& sVal) {
  if (!gInstance || sKey.empty() || sVal.empty()) return;
  XBugly::ReportUserData(sKey, sVal);
  if (auto j = Channel()) j->Call("ReportUserData", sKey, sVal);
}

std::string XSDKManager::GetNotifyToken() {
  if (!gInstance) return {};
  auto j = Channel();
  return j ? j->CallString("SdkGetFcmToken", XSDKConst::StringNull) : std::string();
}

std::string XSDKManager::GetPfTitle() {
  if (!gInstance) return {};
  auto j = Channel();
  return j ? j->CallString("GetPfTitle") : std::string();
}

bool XSDKManager::GoToOpenUrl(const std::string& url, const std::string& setPackage) {
  if (!gInstance) return false;
  auto j = Channel();
  return j ? j->CallBool("GoToOpenUrl", url, setPackage) : false;
}

void XSDKManager::DoEnableLogCallback(bool isEnable) {
  if (gInstance) gInstance->EnableLogCallback(isEnable);
}

// ---- instance operations

void XSDKManager::SetLSdkManager(const script::LuaTablePtr& table, const std::string& sSdkName) {
  ReleaseRef(mLSdk_OnSdkMessage);
  ReleaseRef(mLSdkManager);
  if (table && table->IsAlive()) {
    mLSdkManager = table;
    mLSdk_OnSdkMessage = TableFunction(mLSdkManager, "XOnSdkMessage");
    XSDKConst::NOW_SDK_NAME = sSdkName;
  } else {
    // Passing a null or dead table unbinds the scripts and returns to the development channel.
    XSDKConst::NOW_SDK_NAME = XSDKConst::SDK_NAME_DEV;
  }
  // Must follow the assignment of NOW_SDK_NAME, from which the class name is built.
  XSDKAndroid::ResetJavaActivity();
  XLog::LogWarning(XSDKAndroid::JActivityName);
}

// Messages that arrive before a table is bound, or when it has no XOnSdkMessage, are dropped
// without a log line.
void XSDKManager::OnSdkMessage(const std::string& sMessage) {
  if (!mLSdkManager || !mLSdk_OnSdkMessage) return;
  XLuaCallUtil::CallFunction(false, mLSdk_OnSdkMessage, mLSdkManager, sMessage);
}

void XSDKManager::EnableLogCallback(bool isEnable) {
  if (!isEnable) {
    RemoveLogHook();
    return;
  }
  if (onLogCallback) return;  // one subscription at a time
  engine::Application::logMessageReceived() +=
      engine::Event<const std::string&, const std::string&, engine::LogType>::Handler::Bind(
          this, &XSDKManager::OnLogMessage);
  onLogCallback = true;
  // Notes the lines that the hook itself raises, as they are logged (on the main thread only,
  // where the hook runs); the engine delivers them later, and the hook then skips them.
  mLogWatch = engine::Debug::AddLogHandler(
      [guard = mLogGuard](std::string_view message, std::string_view, engine::LogType type) {
        // The thread test comes first because lines may be logged on other threads, while the
        // guard is not synchronised.
        if (!engine::IsMainThread() || !guard->inHook) return;
        if (guard->raised.size() < kMaxRaisedLines) guard->raised.emplace_back(std::string(message), type);
      });
}

void XSDKManager::RemoveLogHook() {
  if (!onLogCallback) return;
  // The key must name the same object and method as the Bind call, or the subscription stays.
  engine::Application::logMessageReceived().Remove(
      engine::CallbackKey::Member(this, &XSDKManager::OnLogMessage));
  engine::Debug::RemoveLogHandler(mLogWatch);
  mLogWatch = 0;
  onLogCallback = false;
  // Left-over notes would swallow an equal line logged after the hook is enabled again.
  mLogGuard->raised.clear();
}

void XSDKManager::OnLogMessage(const std::string& condition, const std::string& stackTrace,
                               engine::LogType type) {
  LogGuard& guard = *mLogGuard;
  if (guard.inHook) return;
  // Each note cancels one delivery: if the hook raised the same line twice, both copies are
  // skipped and a third, logged elsewhere, passes.
  auto own = std::find_if(guard.raised.begin(), guard.raised.end(),
                          [&](const auto& line) { return line.second == type && line.first == condition; });
  if (own != guard.raised.end()) {
    guard.raised.erase(own);
    return;
  }
  const char* typeName = LogTypeName(type);
  std::string text;
  // An Error "x" becomes "LogError | x" with its stack trace on the next line, whether or not
  // platformErr is set. A Warning "x" becomes "LogWarning | x" while platformErr is set and is
  // dropped otherwise.
  if (IsErrorKind(type)) {
    text = std::string("Log") + typeName + " | " + condition + "\n" + stackTrace;
  } else if (XEngineVarient::platformErr) {
    text = std::string("Log") + typeName + " | " + condition;
  } else {
    return;
  }
  // Every exit below must clear this flag, since a flag left set makes the test at the top drop
  // each later line.
  guard.inHook = true;
  try {
    if (XEngineVarient::platformErr) {
      const bool windowsPlayer = engine::Application::platform() == engine::RuntimePlatform::WindowsPlayer;
      if (IsErrorKind(type) && windowsPlayer && !engine::Application::isEditor() &&
          XEngineVarient::PopErrorWin)
        ZelmoraWrap::MessageBox(text, typeName, false, false);
      // In the editor with platformErr set, the line stops here and does not reach the scripts.
      if (engine::Application::isEditor()) {
        guard.inHook = false;
        return;
      }
    }
    ForwardLog(text, type);
  } catch (const std::exception& e) {
    // Logged inside the guard, so this line is not forwarded in its turn.
    XLog::LogError("XOnLogMessage failed | ", e.what());
  }
  guard.inHook = false;
}

void XSDKManager::ForwardLog(const std::string& text, engine::LogType type) {
  if (!mLSdkManager) return;
  if (!mLSdk_OnLogMessage) mLSdk_OnLogMessage = TableFunction(mLSdkManager, "XOnLogMessage");
  XLuaCallUtil::CallFunction(false, mLSdk_OnLogMessage, mLSdkManager, text, static_cast<int>(type));
}

bool XSDKManager::InitStart() {
  XBugly::InitStart(XEngineVarient::platformDev.load());
  return true;
}

void XSDKManager::OnApplicationQuit() { RemoveLogHook(); }

bool XSDKManager::OnPlatformMessage(std::string_view method, const std::string& text) {
  if (method != "OnSdkMessage") return false;
  OnSdkMessage(text);
  return true;
}

void XSDKManager::Awake() {
  gInstance = this;
  // The Java side may talk first, from its own thread.
  zplatform::PlatformMessages::Attach();
}

void XSDKManager::OnDestroy() {
  StopAllCoroutines();
  XBugly::Destroy();
  // The hook goes before the script references, so no log line can reach ForwardLog while they are
  // released.
  RemoveLogHook();
  ReleaseRef(mLSdk_OnSdkMessage);
  ReleaseRef(mLSdk_OnLogMessage);
  ReleaseRef(mLSdkManager);
  // A newer component may have taken over gInstance in Awake; its pointer must survive.
  if (gInstance == this) gInstance = nullptr;
}
