#pragma once
// A handle of one Java class on the engine's bridge: made only when the class exists, then
// used for static calls with typed results. A failed call (a missing method) throws
// zplatform::JavaException at the caller.

#include <memory>
#include <string>
#include <vector>

#include "platform/JavaBridge.h"

// Argument conversion without the pointer-to-bool trap of the variant.
inline zplatform::JavaValue ToJava(const std::string& s) { return s; }
inline zplatform::JavaValue ToJava(const char* s) { return std::string(s ? s : ""); }
inline zplatform::JavaValue ToJava(bool b) { return b; }
inline zplatform::JavaValue ToJava(int i) { return i; }

class XJavaClass {
 public:
  explicit XJavaClass(std::string className) : mName(std::move(className)) {}
  // Null when the bridge has no such class.
  static std::shared_ptr<XJavaClass> Create(const std::string& className) {
    if (!zplatform::JavaBridge::Get().FindClass(className)) return nullptr;
    return std::make_shared<XJavaClass>(className);
  }
  const std::string& name() const { return mName; }

  template <class... A>
  zplatform::JavaValue Call(const std::string& method, const A&... args) const {
    return zplatform::JavaBridge::Get().CallStatic(mName, method, {ToJava(args)...});
  }
  template <class... A>
  std::string CallString(const std::string& method, const A&... args) const {
    return zplatform::JavaText(Call(method, args...));
  }
  template <class... A>
  int CallInt(const std::string& method, const A&... args) const {
    return zplatform::JavaInt(Call(method, args...));
  }
  template <class... A>
  bool CallBool(const std::string& method, const A&... args) const {
    return zplatform::JavaBool(Call(method, args...));
  }

 private:
  std::string mName;
};
