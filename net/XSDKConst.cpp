/*
 * Answers questions about the current channel, packs a method call into one string with separators
 * and turns script values into text. StrEncodeMethodArgs passes each argument through
 * StrEncodeArgsWith, which gets its text from ArgToStr. The Android half builds the activity class
 * name from NOW_SDK_NAME, so after a channel change the handle follows only once ResetJavaActivity
 * has run.
 */
#include "net/XSDKConst.h"

#include <charconv>
#include <cmath>

#include "foundation/XLog.h"
#include "foundation/XString.h"

bool XSDKConst::IsNowSdkDev() { return NOW_SDK_NAME.empty() || NOW_SDK_NAME == SDK_NAME_DEV; }

bool XSDKConst::IsSameSdk(const std::string& s) {
  return XString::ToLowerAscii(NOW_SDK_NAME) == XString::ToLowerAscii(s);
}

bool XSDKConst::IsUseWxMini() {
  return NOW_SDK_NAME == SDK_NAME_WXMINI || NOW_SDK_NAME == SDK_NAME_DRISKMINI;
}

// Method "Pay" with the arguments 5 and nil gives "Pay{1}5{2}{null}{2}".
std::string XSDKConst::StrEncodeMethodArgs(const std::string& methodName, std::span<const XSDKArg> args) {
  std::string out = methodName + StringSplitFlag[0];
  for (const auto& arg : args) out += StrEncodeArgsWith(StringSplitFlag[1], arg);
  return out;
}

std::string XSDKConst::StrEncodeArgsWith(const std::string& inSplitFlag, const XSDKArg& obj) {
  std::string text = std::holds_alternative<std::monostate>(obj) ? StringNull : ArgToStr(obj);
  const std::string original = text;
  // Removing one separator can join the pieces of another ("{{1}2}"): repeat until none is left.
  bool changed = true;
  while (changed) {
    changed = false;
    for (const auto& flag : StringSplitFlag) {
      // An empty flag matches everywhere without shortening the text, so the loops would never
      // end.
      if (flag.empty()) continue;
      // The search resumes at pos because the following text has moved there. "{{2}1}" turns into
      // "{1}" after that flag was searched, so it takes a second pass.
      for (auto pos = text.find(flag); pos != std::string::npos; pos = text.find(flag, pos)) {
        text.erase(pos, flag.size());
        changed = true;
      }
    }
  }
  if (text != original) XLog::LogError("sdk wrong arg = ", original);
  if (text.empty()) text = StringNull;
  return text + inSplitFlag;
}

std::string XSDKConst::ArgToStr(const XSDKArg& obj) {
  struct Visitor {
    std::string operator()(std::monostate) const { return XSDKConst::StringNull; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      // Below 9.0e15 a whole double converts to int64_t exactly, so 3.0 becomes "3".
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
        return std::to_string(static_cast<int64_t>(d));
      char buf[64];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
      return ec == std::errc() ? std::string(buf, end) : std::string();
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, obj);
}

std::string XSDKConst::ArgToStr(const std::optional<std::string>& s) {
  return !s || s->empty() ? StringNull : *s;
}

void XSDKAndroid::ResetJavaActivity() {
  if (XSDKConst::IsNowSdkDev()) {
    JActivityName = "vantrel.common.android.XAndroidActivity";
  } else {
    const std::string& ch = XSDKConst::NOW_SDK_NAME;
    JActivityName = "vantrel.platform." + ch + ".android." + ch + "AndroidActivity";
  }
  JActivityWrapRef.reset();
  JActivityWrapRef = XJavaClass::Create(JActivityName);
}

std::shared_ptr<XJavaClass> XSDKAndroid::GetJActivityWrapRef() {
  // A null handle is tried again at each call.
  if (!JActivityWrapRef) ResetJavaActivity();
  return JActivityWrapRef;
}
