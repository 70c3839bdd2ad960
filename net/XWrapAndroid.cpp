/*
 * Passes requests to one Java class by method name, through a shared handle that the first call
 * creates and later calls reuse. Each forwarding method fetches and tests that handle itself, so
 * no start-up call has to come first. The name strings and the order of the arguments are the
 * contract with the Java side; the C++ compiler cannot check them, so a rename has to be made on
 * both sides. OutputDebugString alone stays native and writes to the log.
 */
#include "net/XWrapAndroid.h"

#include "engine/Application.h"
#include "foundation/XLog.h"

namespace {
constexpr const char* kAndroidWrapClass = "vantrel.common.android.XAndroidWrap";
}

std::shared_ptr<XJavaClass> XWrapAndroid::GetJAndroidWrapRef() {
  // An empty result from Create is not remembered as a failure: the next call tries again, and
  // callers must test the pointer each time.
  if (!JAndroidWrapRef) JAndroidWrapRef = XJavaClass::Create(kAndroidWrapClass);
  return JAndroidWrapRef;
}

void XWrapAndroid::ExitApplication() {
  if (auto j = GetJAndroidWrapRef()) j->Call("Exit");
}
int XWrapAndroid::GetCurrentApiVersion() {
  auto j = GetJAndroidWrapRef();
  // Without a handle the answer is 0, which a minimum-level test sees as older than any real
  // Android API level.
  return j ? j->CallInt("GetCurrentApiVersion") : 0;
}
std::string XWrapAndroid::GetAppDocumentDir() {
  auto j = GetJAndroidWrapRef();
  return j ? j->CallString("GetAppDocumentDir") : std::string();
}
std::string XWrapAndroid::GetAppExternalDocumentDir() {
  auto j = GetJAndroidWrapRef();
  return j ? j->CallString("GetAppExternalDocumentDir") : std::string();
}
void XWrapAndroid::PrintClassMethods(const std::string& className) {
  if (auto j = GetJAndroidWrapRef()) j->Call("PrintClassMethods", className);
}
void XWrapAndroid::OnBackPressed() {
  // The Java name starts with a small letter here, and Java method names are case-sensitive.
  if (auto j = GetJAndroidWrapRef()) j->Call("onBackPressed");
}
std::string XWrapAndroid::GetUUID() {
  auto j = GetJAndroidWrapRef();
  return j ? j->CallString("GetUUID") : std::string();
}
std::string XWrapAndroid::GetMacAddr() {
  auto j = GetJAndroidWrapRef();
  return j ? j->CallString("GetMacAddr") : std::string();
}
void XWrapAndroid::MessageBox(const std::string& sMessage, const std::string& sTitle, bool bFadeOut) {
  if (auto j = GetJAndroidWrapRef()) j->Call("MessageBox", sMessage, sTitle, bFadeOut);
}
std::string XWrapAndroid::GetDiskSpaceFreeSize(const std::string& path) {
  auto j = GetJAndroidWrapRef();
  if (!j) return {};
  return j->CallString("GetDiskSpaceFreeSize",
                       path.empty() ? engine::Application::persistentDataPath() : path);
}
int XWrapAndroid::GetDeviceWidth() {
  auto j = GetJAndroidWrapRef();
  // ZelmoraWrap::GetDeviceWidth relies on this 0 to fall back to the engine's screen width.
  return j ? j->CallInt("GetDeviceWidth") : 0;
}
int XWrapAndroid::GetDeviceHeight() {
  auto j = GetJAndroidWrapRef();
  return j ? j->CallInt("GetDeviceHeight") : 0;
}
std::string XWrapAndroid::GetManufacturer() {
  auto j = GetJAndroidWrapRef();
  return j ? j->CallString("GetManufacturer") : std::string();
}
void XWrapAndroid::WebViewCreate() {
  auto j = GetJAndroidWrapRef();
  if (!j) return;
  j->Call("WebViewCreate");
  // Must follow the creating call, since it acts on the view made there.
  WebViewSetVisibility(true);
}
void XWrapAndroid::WebViewSetVisibility(bool bVisi) {
  if (auto j = GetJAndroidWrapRef()) j->Call("WebViewSetVisibility", bVisi);
}
void XWrapAndroid::WebViewSetMargins(int left, int top, int right, int bottom) {
  if (auto j = GetJAndroidWrapRef()) j->Call("WebViewSetMargins", left, top, right, bottom);
}
void XWrapAndroid::WebViewLoadUrl(const std::string& url) {
  if (auto j = GetJAndroidWrapRef()) j->Call("WebViewLoadUrl", url);
}
void XWrapAndroid::WebViewDestroy() {
  if (auto j = GetJAndroidWrapRef()) j->Call("WebViewDestroy");
}
void XWrapAndroid::NotchFit(const std::string& strNotchScreenType) {
  if (auto j = GetJAndroidWrapRef()) j->Call("OnNotchFit", strNotchScreenType);
}
void XWrapAndroid::NotchFitUnUse() {
  if (auto j = GetJAndroidWrapRef()) j->Call("OnNotchFitUnUse");
}
void XWrapAndroid::OutputDebugString(const std::string& msg) { XLog::LogWarning(msg); }
