#pragma once
// The one static class through which scripts and framework ask the device for what differs per
// platform: quitting, folders, device identity and size, memory figures, the native message
// box, vibration, the web view and the screen notch. Most operations go to the Android helper
// class (XWrapAndroid); the memory figures come from the process; what only other platforms
// have (version texts, key chain, web-build touch) answers neutral values.
//
// The four managed-heap members are spelled motorQarnHeap, motorQarnHeapUsed,
// ProfileGetQarnUsedSize and ProfileGetQarnHeapSizeLong, for scripts too.

#include <cstdint>
#include <optional>
#include <string>

#include "net/XWrapAndroid.h"

class ZelmoraWrap {
 public:
  static constexpr int32_t MBytes = 1048576;

  // "device total,device free,hold back,app used", set by the scripts; parsed by CheckMemoryStatus.
  static inline std::optional<std::string> GameMemoryString = "0,0,0,0";
  static inline int32_t sysMemTotal = 0;
  static inline int32_t sysMemLeft = 0;
  static inline int32_t sysMemNeedHold = 0;
  static inline int32_t sysMemApp = 0;
  static inline int32_t motorMemReserved = 0;
  static inline int32_t motorMemAllocated = 0;
  static inline int32_t motorMemReservedUnused = 0;
  static inline int32_t motorQarnHeap = 0;
  static inline int32_t motorQarnHeapUsed = 0;

  static void ExitApplication() { XWrapAndroid::ExitApplication(); }
  static std::string GetPfJson() { return {}; }
  static std::string GetAppVerString() { return {}; }
  static std::string GetAppVerJson() { return {}; }
  static std::string GetUUID() { return XWrapAndroid::GetUUID(); }
  static std::string GetDeviceUnique();
  static std::string GetManufacturer() { return XWrapAndroid::GetManufacturer(); }
  // Every "-" and then every "." becomes ":".
  static std::string GetMacAddr();
  static int GetCurrentApiVersion() { return XWrapAndroid::GetCurrentApiVersion(); }
  static std::string GetAppDocumentDir() { return XWrapAndroid::GetAppDocumentDir(); }
  static std::string GetAppExternalDocumentDir() { return XWrapAndroid::GetAppExternalDocumentDir(); }
  static void PrintClassMethods(const std::string& className) { XWrapAndroid::PrintClassMethods(className); }
  static void OutputDebugString(const std::string& msg);
  static std::string GetShortPathName(const std::string& inPath) { return inPath; }
  static std::string GetLongPathName(const std::string& inPath) { return inPath; }
  static void MessageBox(const std::string& sMessage, const std::string& sTitle, bool bFadeOut, bool bLog);

  static int GetTotalReservedMemorySizeMB();
  static void CheckProfileMemory();
  static void CheckMemoryStatus();
  static int64_t ProfileGetQarnUsedSize();
  static int64_t ProfileGetQarnHeapSizeLong();

  static std::string GetDiskSpaceFreeSize(const std::string& path) {
    return XWrapAndroid::GetDiskSpaceFreeSize(path);
  }
  static void Vibrate();
  static void KeyChainSaveVal(const std::string&, const std::string&) {}
  static std::string KeyChainReadVal(const std::string&) { return {}; }
  static void KeyChainDelVal(const std::string&) {}
  static void WebViewCreate() { XWrapAndroid::WebViewCreate(); }
  static void WebViewSetVisibility(bool bVisi) { XWrapAndroid::WebViewSetVisibility(bVisi); }
  static void WebViewSetMargins(int left, int top, int right, int bottom) {
    XWrapAndroid::WebViewSetMargins(left, top, right, bottom);
  }
  static void WebViewLoadUrl(const std::string& url) { XWrapAndroid::WebViewLoadUrl(url); }
  static void WebViewDestroy() { XWrapAndroid::WebViewDestroy(); }
  // The helper class's figure; when it is 0 or less, the engine's screen.
  static int GetDeviceWidth();
  static int GetDeviceHeight();
  static void SetWebGLTouchOverride() {}
  static std::string GetWebGLSysPlatform() { return {}; }
  static void NotchFit(const std::optional<std::string>& strNotchScreenType) {
    XWrapAndroid::NotchFit(strNotchScreenType.value_or(std::string()));
  }
  static void NotchFitUnUse() { XWrapAndroid::NotchFitUnUse(); }
};
