#include "net/ZelmoraWrap.h"

#include "engine/Application.h"
#include "foundation/XLog.h"

std::string XWrapAndroid::GetAppExternalDocumentDir() { return engine::Application::persistentDataPath(); }

void XWrapAndroid::ExitApplication() { engine::Application::Quit(0); }

std::vector<ZelmoraWrap::Box>& ZelmoraWrap::Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}

void ZelmoraWrap::MessageBox(const std::string& sMessage, const std::string& sTitle, bool bFadeOut, bool bLog) {
  (void)bFadeOut;
  if (bLog) XLog::LogWarning(sMessage, sTitle);
  Boxes().push_back({sMessage, sTitle});
}
