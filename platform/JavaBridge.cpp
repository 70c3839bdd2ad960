/*
 * Answers calls to static Java methods on a machine without Java, and holds the bridge that Get
 * returns. CallStatic checks that the class exists, records the call, then uses the answer set for
 * that method; failing that, the helper class gives built-in results and another known class
 * returns null. Classes, answers and recorded calls share mMutex, which is released before an
 * answer or a built-in result runs. Messages the other way go through PlatformMessages.
 */
#include "platform/JavaBridge.h"

#include "engine/Application.h"
#include "platform/DeviceInfo.h"
#include "platform/PlatformMessages.h"

namespace zplatform {
namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<JavaBridge> bridge;
  std::shared_ptr<JavaBridgeStandIn> standIn;
};

Slot& S() {
  static Slot s;
  return s;
}

// The development channel's activity: present in every build of the application.
constexpr const char* kDevActivity = "vantrel.common.android.XAndroidActivity";

}  // namespace

JavaBridge& JavaBridge::Get() {
  Slot& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.bridge) {
    s.standIn = std::make_shared<JavaBridgeStandIn>();
    s.bridge = s.standIn;
  }
  return *s.bridge;
}

void JavaBridge::Install(std::shared_ptr<JavaBridge> bridge) {
  Slot& s = S();
  std::lock_guard lock(s.mutex);
  // Cast before the move below, which leaves the parameter empty.
  s.standIn = std::dynamic_pointer_cast<JavaBridgeStandIn>(bridge);
  s.bridge = std::move(bridge);
}

JavaBridgeStandIn* JavaBridgeStandIn::Current() {
  JavaBridge::Get();
  std::lock_guard lock(S().mutex);
  return S().standIn.get();
}

std::string JavaText(const JavaValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}
// There is no conversion between kinds: true and the text "30" both give 0, the same as a real 0.
int JavaInt(const JavaValue& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  return 0;
}
bool JavaBool(const JavaValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  return false;
}

JavaBridgeStandIn::JavaBridgeStandIn() {
  mClasses.insert(kAndroidWrap);
  mClasses.insert(kDevActivity);
}

bool JavaBridgeStandIn::FindClass(const std::string& className) {
  std::lock_guard lock(mMutex);
  return mClasses.count(className) != 0;
}

void JavaBridgeStandIn::AddClass(const std::string& className) {
  std::lock_guard lock(mMutex);
  mClasses.insert(className);
}

// Answers set for the class stay in mAnswers and count again once the class is added back.
void JavaBridgeStandIn::RemoveClass(const std::string& className) {
  std::lock_guard lock(mMutex);
  mClasses.erase(className);
}

void JavaBridgeStandIn::SetAnswer(const std::string& className, const std::string& method, Answer answer) {
  std::lock_guard lock(mMutex);
  mClasses.insert(className);
  if (answer) {
    mAnswers[{className, method}] = std::move(answer);
  } else {
    // With its answer gone, a helper method falls back to HelperDefault and a method of another
    // class returns null.
    mAnswers.erase({className, method});
  }
}

void JavaBridgeStandIn::SetAnswer(const std::string& className, const std::string& method, JavaValue value) {
  // A null value still counts as an answer here, unlike an empty Answer, which removes the entry.
  SetAnswer(className, method, [value](const std::vector<JavaValue>&) { return value; });
}

JavaValue JavaBridgeStandIn::CallStatic(const std::string& className, const std::string& method,
                                        std::vector<JavaValue> args) {
  Answer answer;
  {
    std::lock_guard lock(mMutex);
    // Thrown before the call is recorded, so Calls gains no entry for an unknown class, while a
    // missing helper method is recorded before its NoSuchMethodError.
    if (!mClasses.count(className)) throw JavaException("java.lang.ClassNotFoundException: " + className);
    mCalls.push_back({className, method, args});
    auto it = mAnswers.find({className, method});
    if (it != mAnswers.end()) answer = it->second;
  }
  // Answers run outside the lock: one may call back into the bridge or send a message.
  if (answer) return answer(args);
  if (className == kAndroidWrap) {
    bool known = false;
    JavaValue v = HelperDefault(method, args, known);
    if (!known) throw JavaException("java.lang.NoSuchMethodError: " + className + "." + method);
    return v;
  }
  // A channel activity takes any generic call and has nothing to say unless told.
  return {};
}

// A null result is also a valid answer, so known tells the two apart: it starts true and turns
// false only when no name matches.
JavaValue JavaBridgeStandIn::HelperDefault(const std::string& method, const std::vector<JavaValue>& args,
                                           bool& known) {
  known = true;
  if (method == "Exit") {
    engine::Application::Quit(0);
    return {};
  }
  if (method == "GetCurrentApiVersion") return 30;
  if (method == "GetAppDocumentDir" || method == "GetAppExternalDocumentDir")
    return engine::Application::persistentDataPath();
  if (method == "GetUUID") return DeviceInfo::MachineId();
  if (method == "GetMacAddr") return DeviceInfo::MacAddress();
  if (method == "GetManufacturer") return DeviceInfo::Manufacturer();
  if (method == "GetDiskSpaceFreeSize") {
    std::int64_t free = DeviceInfo::DiskFreeBytes(args.empty() ? std::string() : JavaText(args[0]));
    // The figure travels as text, since JavaValue's only number kind is int: 5000000000 bytes
    // would not fit in 32 bits. A negative figure becomes an empty string.
    return free < 0 ? std::string() : std::to_string(free);
  }
  // No panel of its own: the caller falls back to the engine's screen.
  if (method == "GetDeviceWidth" || method == "GetDeviceHeight") return 0;
  if (method == "WebViewSetVisibility") {
    // CallStatic has already released this mutex; holding it across HelperDefault would deadlock
    // here.
    std::lock_guard lock(mMutex);
    mWebViewVisible = !args.empty() && JavaBool(args[0]);
    return {};
  }
  static const std::set<std::string> kSilent = {"PrintClassMethods", "onBackPressed",     "MessageBox",
                                                "WebViewCreate",     "WebViewSetMargins", "WebViewLoadUrl",
                                                "WebViewDestroy",    "OnNotchFit",        "OnNotchFitUnUse"};
  if (kSilent.count(method)) return {};
  known = false;
  return {};
}

std::vector<JavaCall> JavaBridgeStandIn::Calls() const {
  std::lock_guard lock(mMutex);
  return mCalls;
}

std::vector<JavaCall> JavaBridgeStandIn::Calls(const std::string& className,
                                               const std::string& method) const {
  std::lock_guard lock(mMutex);
  std::vector<JavaCall> out;
  for (const auto& c : mCalls)
    if (c.className == className && c.method == method) out.push_back(c);
  return out;
}

int JavaBridgeStandIn::CallCount(const std::string& className, const std::string& method) const {
  // Calls takes the lock itself, so none is taken here.
  return static_cast<int>(Calls(className, method).size());
}

void JavaBridgeStandIn::ClearCalls() {
  std::lock_guard lock(mMutex);
  mCalls.clear();
}

void JavaBridgeStandIn::SendMessage(const std::string& objectName, const std::string& method,
                                    const std::string& text) {
  PlatformMessages::Send(objectName, method, text);
}

}  // namespace zplatform
