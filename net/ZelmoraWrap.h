#pragma once
// ZelmoraWrap and XWrapAndroid (shells): the platform-facade operations that the launcher and
// the platform variables use. A message box is logged (text and title as one warning) and kept
// for tests; exiting asks the engine to quit. The platform-facade work replaces these shells.

#include <string>
#include <vector>

class XWrapAndroid {
 public:
  // The Android layer's answers on this headless phone.
  static inline int gApiVersion = 30;
  static int GetCurrentApiVersion() { return gApiVersion; }
  // The external documents folder: the persistent-data folder here.
  static std::string GetAppExternalDocumentDir();
  // Passes the back key on to the Android layer ("onBackPressed"); counted here.
  static inline int gBackPressedCount = 0;
  static void OnBackPressed() { ++gBackPressedCount; }
  static void ExitApplication();
};

class ZelmoraWrap {
 public:
  struct Box {
    std::string text, title;
  };
  // Every box shown, in order.
  static std::vector<Box>& Boxes();

  static void MessageBox(const std::string& sMessage, const std::string& sTitle, bool bFadeOut, bool bLog);
  static void ExitApplication() { XWrapAndroid::ExitApplication(); }
  static int GetCurrentApiVersion() { return XWrapAndroid::GetCurrentApiVersion(); }
  static std::string GetAppExternalDocumentDir() { return XWrapAndroid::GetAppExternalDocumentDir(); }
};
