/*
 * Reports each manager's first frame and its destruction to the XEngine registry, and caches the
 * title.
 */
#include "core/XUManager.h"

#include "core/XEngine.h"

const std::string& XUManager::ManagerTitle() {
  if (!mManagerTitle) mManagerTitle = "[" + mManagerName + "]";
  return *mManagerTitle;
}

void XUManager::Start() { XEngine::Instance().OnManagerStart(); }

void XUManager::OnDestroy() {
  StopAllCoroutines();
  XEngine::Instance().OnManagerDestroyed();
}
