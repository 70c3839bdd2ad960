#pragma once
// The publishing channels, the current one, and the text encoding with which the scripts pack a
// channel method call into one string for the Java side:
//   method "{1}" arg1 "{2}" arg2 "{2}" ... (a method without arguments: method "{1}")
// A missing or empty argument is "{null}"; separators inside an argument are removed (and
// logged), so "{3}", reserved, never appears in an encoded argument.
// XSDKAndroid addresses the current channel's Java activity class.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "net/XJavaClass.h"

// An object argument as scripts pass it: nil, a flag, a number or a text.
using XSDKArg = std::variant<std::monostate, bool, int64_t, double, std::string>;

class XSDKConst {
 public:
  static inline std::string SDK_NAME_DEV = "o";
  static inline std::string SDK_NAME_BELMO = "belmo";
  static inline std::string SDK_NAME_CORVANE = "corvane";
  static inline std::string SDK_NAME_DRISK = "drisk";
  static inline std::string SDK_NAME_DRISKMINI = "driskmini";
  static inline std::string SDK_NAME_WXMINI = "wxmini";
  static inline std::string NOW_SDK_NAME = SDK_NAME_DEV;
  static inline std::array<std::string, 3> StringSplitFlag = {"{1}", "{2}", "{3}"};
  static inline std::string StringNull = "{null}";

  static bool IsNowSdkDev();
  static bool IsSameSdk(const std::string& s);
  static bool IsUseWxMini();

  static std::string StrEncodeMethodArgs(const std::string& methodName, std::span<const XSDKArg> args);
  // The ten forms: 0 to 9 object arguments.
  template <class... A>
  requires(sizeof...(A) <= 9) static std::string
      StrEncodeMethodArgs(const std::string& methodName, const A&... args) {
    const XSDKArg list[] = {XSDKArg(), XSDKArg(args)...};
    return StrEncodeMethodArgs(methodName, std::span<const XSDKArg>(list + 1, sizeof...(A)));
  }
  static std::string StrEncodeArgsWith(const std::string& inSplitFlag, const XSDKArg& obj);
  static std::string ArgToStr(const XSDKArg& obj);
  static std::string ArgToStr(const std::optional<std::string>& s);
};

class XSDKAndroid {
 public:
  static inline std::string JActivityName;
  static inline std::shared_ptr<XJavaClass> JActivityWrapRef;

  // Names the current channel's activity class and makes its handle anew (logged as a warning).
  static void ResetJavaActivity();
  // The handle, made on first use; null when the class does not exist.
  static std::shared_ptr<XJavaClass> GetJActivityWrapRef();
};
