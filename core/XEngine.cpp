/*
 * Finds the root object that managers are attached to, and counts managers as they start and end.
 * The table and the count are static, while the final callback sits on the single instance.
 */
#include "core/XEngine.h"

namespace {
std::string gGameName = "XEngine";
engine::Ref<engine::GameObject> gZelmoraObject;
}  // namespace

XEngine& XEngine::Instance() {
  static XEngine instance;
  return instance;
}

const std::string& XEngine::GameName() { return gGameName; }
void XEngine::SetGameName(std::string name) { gGameName = std::move(name); }

engine::GameObject* XEngine::ZelmoraObject() {
  if (!gZelmoraObject) gZelmoraObject = engine::Ref<engine::GameObject>(engine::GameObject::Find(gGameName));
  return gZelmoraObject.Get();
}

void XEngine::ResetRegistry() {
  mManagerDict.clear();
  mManagerAliveCnt = 0;
  Instance().OnEngineDestroyed = nullptr;
  gGameName = "XEngine";
  gZelmoraObject = {};
}

bool XEngine::HasLiveEntry(const std::string& typeName) const {
  auto it = mManagerDict.find(typeName);
  return it != mManagerDict.end() && it->second;
}

bool XEngine::RemoveManager(const std::string& typeName) {
  auto it = mManagerDict.find(typeName);
  if (it == mManagerDict.end()) return false;
  if (engine::Component* c = it->second.Get()) engine::Destroy(c);
  mManagerDict.erase(it);
  return true;
}

void XEngine::OnManagerStart() { ++mManagerAliveCnt; }

void XEngine::OnManagerDestroyed() {
  --mManagerAliveCnt;
  if (mManagerAliveCnt > 0) return;
  // Keeps later calls from reaching 0 again: the next one gives 999 and returns early.
  mManagerAliveCnt = 1000;
  if (OnEngineDestroyed) {
    // Moved out and cleared before the call, so a callback that sets OnEngineDestroyed again keeps
    // its new value.
    auto callback = std::move(OnEngineDestroyed);
    OnEngineDestroyed = nullptr;
    callback();
  }
}
