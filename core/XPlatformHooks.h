#pragma once
// The few platform-facade and Android-bridge operations that the core layer calls. The facade
// (ZelmoraWrap, XWrapAndroid) lives in the network layer above; the composition root installs
// these hooks at start-up, so core never includes it. An unset hook does nothing and answers a
// neutral value (0, the empty text).

#include <functional>
#include <string>

struct XPlatformHooks {
  // ZelmoraWrap.MessageBox(text, title, fadeOut, log)
  std::function<void(const std::string& text, const std::string& title, bool fadeOut, bool log)> messageBox;
  // ZelmoraWrap.ExitApplication()
  std::function<void()> exitApplication;
  // XWrapAndroid.OnBackPressed(): passes the back key on to the Android layer
  std::function<void()> onBackPressed;
  // ZelmoraWrap.GetCurrentApiVersion()
  std::function<int()> getCurrentApiVersion;
  // ZelmoraWrap.GetAppExternalDocumentDir()
  std::function<std::string()> getAppExternalDocumentDir;

  static XPlatformHooks& Get();

  static void MessageBox(const std::string& text, const std::string& title, bool fadeOut, bool log);
  static void ExitApplication();
  static void OnBackPressed();
  static int GetCurrentApiVersion();
  static std::string GetAppExternalDocumentDir();
};
