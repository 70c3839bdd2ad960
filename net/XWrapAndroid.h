#pragma once
// The application's own Java helper class vantrel.common.android.XAndroidWrap: exit, folders,
// device data, the native message box, the web view, the screen notch and the back key. Each
// operation is one static Java call; without a class handle it answers 0, "" or nothing.

#include <memory>
#include <string>

#include "net/XJavaClass.h"

class XWrapAndroid {
 public:
  static inline std::shared_ptr<XJavaClass> JAndroidWrapRef;
  // Made on first use, then kept.
  static std::shared_ptr<XJavaClass> GetJAndroidWrapRef();

  static void ExitApplication();
  static int GetCurrentApiVersion();
  static std::string GetAppDocumentDir();
  static std::string GetAppExternalDocumentDir();
  static void PrintClassMethods(const std::string& className);
  static void OnBackPressed();
  static std::string GetUUID();
  static std::string GetMacAddr();
  static void MessageBox(const std::string& sMessage, const std::string& sTitle, bool bFadeOut);
  // An empty path asks for the persistent data folder.
  static std::string GetDiskSpaceFreeSize(const std::string& path);
  static int GetDeviceWidth();
  static int GetDeviceHeight();
  static std::string GetManufacturer();
  // Creates the web view and shows it at once.
  static void WebViewCreate();
  static void WebViewSetVisibility(bool bVisi);
  static void WebViewSetMargins(int left, int top, int right, int bottom);
  static void WebViewLoadUrl(const std::string& url);
  static void WebViewDestroy();
  static void NotchFit(const std::string& strNotchScreenType);
  static void NotchFitUnUse();
  static void OutputDebugString(const std::string& msg);
};
