/*
 * Finds or builds the watcher of a tag and lets static callers reach it without holding the
 * manager. The static calls go through Instance() to GetProcessWatcher, so even IsProcReady or
 * KillProcOnWatch creates a watcher for a tag not seen before. The dictionary and the list hold
 * engine handles, are filled together and are emptied together in OnDestroy.
 */
#include "core/XProcessManager.h"

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "foundation/XUtility.h"

namespace {
bool Empty(const XProcessManager::Tag& tag) { return !tag || tag->empty(); }
}  // namespace

XProcessManager* XProcessManager::Instance() {
  if (XProcessManager* stored = _instance.Get()) return stored;
  engine::GameObject* holder = ZelmoraLauncher::Zelmora_XProcess.Get();
  if (!holder) return nullptr;
  XProcessManager* found = holder->GetComponent<XProcessManager>();
  if (!found) found = holder->AddComponent<XProcessManager>();
  _instance = engine::Ref<XProcessManager>(found);
  return found;
}

void XProcessManager::OnDestroy() {
  processWatchDict.clear();
  processWatchList.clear();
  // Only the stored component clears the handle, so destroying another one leaves the current
  // instance reachable.
  if (_instance.Get() == this) _instance = nullptr;
}

XProcessWatcher* XProcessManager::GetProcessWatcher(const Tag& tag) {
  if (Empty(tag)) return nullptr;
  if (XProcessWatcher* found = FindProcessWatcher(tag)) return found;
  engine::GameObject* child = XUtility::NewGameObject(*tag, gameObject());
  if (!child) return nullptr;
  auto* watcher = child->AddComponent<XProcessWatcher>();
  if (!watcher) return nullptr;
  // InitProcWatch refuses an empty watchTag, so the tag has to be in place before the watch can be
  // switched on.
  watcher->watchTag = *tag;
  processWatchDict[*tag] = engine::Ref<XProcessWatcher>(watcher);
  processWatchList.emplace_back(watcher);
  return watcher;
}

XProcessWatcher* XProcessManager::FindProcessWatcher(const Tag& tag) const {
  if (Empty(tag)) return nullptr;
  auto it = processWatchDict.find(*tag);
  return it == processWatchDict.end() ? nullptr : it->second.Get();
}

bool XProcessManager::IsProcessWatcherExist(const Tag& tag) const {
  // Answers from the dictionary key alone, without resolving the handle as FindProcessWatcher
  // does.
  return !Empty(tag) && processWatchDict.count(*tag) > 0;
}

XProcessWatcher* XProcessManager::GetProcWatcher(const Tag& tag) {
  if (Empty(tag)) return nullptr;
  XProcessManager* manager = Instance();
  return manager ? manager->GetProcessWatcher(tag) : nullptr;
}

bool XProcessManager::IsProcReady(const Tag& tag) {
  XProcessWatcher* w = GetProcWatcher(tag);
  return w && w->procReady;
}

void XProcessManager::SetProcWatching(const Tag& tag, bool b) {
  if (XProcessWatcher* w = GetProcWatcher(tag)) w->SetProcWatching(b);
}

void XProcessManager::KillProcOnWatch(const Tag& tag) {
  if (XProcessWatcher* w = GetProcWatcher(tag)) w->KillProcOnWatch();
}
