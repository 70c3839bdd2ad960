#pragma once
// The engine's bridge to the Java side of the Android application: static methods of Java
// classes, called by class and method name with converted arguments. On Linux there is no
// Java layer; JavaBridgeStandIn plays it: it records every call, answers from per-method
// answers a test (or the player) sets, gives the helper class's device figures from this
// machine, and sends messages back by object name (PlatformMessages).
//
// A class that does not exist cannot be had (FindClass false); calling a method that the class
// lacks throws JavaException, as the engine's bridge reports a missing method at the caller.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace zplatform {

// null, bool, int, string: the argument and result kinds the client's Java calls use.
using JavaValue = std::variant<std::monostate, bool, int, std::string>;

struct JavaException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct JavaCall {
  std::string className;
  std::string method;
  std::vector<JavaValue> args;
};

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;
  // Whether a class handle for this name can be made.
  virtual bool FindClass(const std::string& className) = 0;
  virtual JavaValue CallStatic(const std::string& className, const std::string& method,
                               std::vector<JavaValue> args) = 0;

  // The bridge in use (the stand-in until another is installed).
  static JavaBridge& Get();
  static void Install(std::shared_ptr<JavaBridge> bridge);
};

// Text, number and flag of a result, with neutral values for a missing or other kind.
std::string JavaText(const JavaValue& v);
int JavaInt(const JavaValue& v);
bool JavaBool(const JavaValue& v);

class JavaBridgeStandIn : public JavaBridge {
 public:
  using Answer = std::function<JavaValue(const std::vector<JavaValue>& args)>;

  static constexpr const char* kAndroidWrap = "vantrel.common.android.XAndroidWrap";

  JavaBridgeStandIn();

  bool FindClass(const std::string& className) override;
  JavaValue CallStatic(const std::string& className, const std::string& method,
                       std::vector<JavaValue> args) override;

  // Classes that exist besides the helper class; a channel's activity class must be added
  // before its methods can be called.
  void AddClass(const std::string& className);
  void RemoveClass(const std::string& className);
  // Sets (or with an empty answer removes) the answer of one method; adds its class.
  void SetAnswer(const std::string& className, const std::string& method, Answer answer);
  void SetAnswer(const std::string& className, const std::string& method, JavaValue value);

  std::vector<JavaCall> Calls() const;
  std::vector<JavaCall> Calls(const std::string& className, const std::string& method) const;
  int CallCount(const std::string& className, const std::string& method) const;
  void ClearCalls();

  // The Java side talking back: UnitySendMessage(objectName, method, text).
  static void SendMessage(const std::string& objectName, const std::string& method, const std::string& text);

  // The one stand-in (installed by default); null when another bridge is installed.
  static JavaBridgeStandIn* Current();

 private:
  // The helper class's methods as a phone without extra answers would run them.
  JavaValue HelperDefault(const std::string& method, const std::vector<JavaValue>& args, bool& known);

  mutable std::mutex mMutex;
  std::set<std::string> mClasses;
  std::map<std::pair<std::string, std::string>, Answer> mAnswers;
  std::vector<JavaCall> mCalls;
  bool mWebViewVisible = false;
};

}  // namespace zplatform
