/*
 * Routes each static call through one shared table of hooks, built on the first use of Get(), and
 * tests the hook at every call, so one installed late takes effect at once.
 */
#include "core/XPlatformHooks.h"

XPlatformHooks& XPlatformHooks::Get() {
  static XPlatformHooks hooks;
  return hooks;
}

void XPlatformHooks::MessageBox(const std::string& text, const std::string& title, bool fadeOut, bool log) {
  if (auto& f = Get().messageBox) f(text, title, fadeOut, log);
}

void XPlatformHooks::ExitApplication() {
  if (auto& f = Get().exitApplication) f();
}

void XPlatformHooks::OnBackPressed() {
  if (auto& f = Get().onBackPressed) f();
}

int XPlatformHooks::GetCurrentApiVersion() {
  auto& f = Get().getCurrentApiVersion;
  return f ? f() : 0;
}

std::string XPlatformHooks::GetAppExternalDocumentDir() {
  auto& f = Get().getAppExternalDocumentDir;
  return f ? f() : std::string();
}
