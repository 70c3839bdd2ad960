/*
 * Ties a component's life to a tree: enabling or starting registers it and takes a tree from the
 * cache, Update steps that tree through the manager, and destruction gives it back. An id of -1
 * marks the agent as unregistered and gates both registration and stepping.
 */
#include "ai/XBehavTreeAgent.h"

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeConfig.h"
#include "ai/XBehavTreeManager.h"
#include "ai/XBehavTreeMeta.h"
#include "engine/Time.h"

XBehavTreeAgent::XBehavTreeAgent() : btAgentMeta(std::make_shared<XBehavTreeMeta>()) {}
XBehavTreeAgent::~XBehavTreeAgent() = default;

void XBehavTreeAgent::BTAgentRegist() {
  // OnEnable and Start both come here; the id check keeps the second from inserting again. Without
  // a manager the id stays -1, so the later call retries.
  if (btAgentId == -1) BTAgentInsert();
}

void XBehavTreeAgent::BTAgentInsert() {
  XBehavTreeManager* manager = btManager.Get();
  if (!manager) return;
  manager->OnBTAgentInsert(this);
  if (std::shared_ptr<XBehavTreeMeta> meta = btAgentMeta) {
    meta->DestroyBTTreeClass();
    meta->btTreeClass = manager->GetBTTreeConfig()->BehavTreeTakeFromCache(btBundlePath.value_or(""),
                                                                           btFileName.value_or(""));
  }
}

void XBehavTreeAgent::BTAgentRemove() {
  XBehavTreeManager* manager = btManager.Get();
  if (manager) manager->OnBTAgentRemove(this);
  // The move leaves btAgentMeta null, so a repeated removal cannot return the tree twice.
  std::shared_ptr<XBehavTreeMeta> meta = std::move(btAgentMeta);
  btAgentId = -1;
  if (!meta) return;
  meta->DestroyBTLuaTable();
  if (manager) {
    manager->GetBTTreeConfig()->BehavTreeReturnToCache(meta->btTreeClass, btBundlePath.value_or(""));
    meta->btTreeClass.reset();
  } else {
    meta->DestroyBTTreeClass();
  }
}

void XBehavTreeAgent::SetBTAgentId(int32_t id) {
  btAgentId = id;
  if (btAgentMeta) btAgentMeta->btMetaId = id;
}

void XBehavTreeAgent::SetBTLogLevel(XBehavTreeLogLevel level) {
  if (!btAgentMeta || btAgentMeta->btLogLevel == level) return;
  btAgentMeta->btLogLevel = level;
  btLogLevel = level;
}

std::shared_ptr<engine::Component> XBehavTreeAgent::Clone() const {
  // The copy keeps its own new meta and an id of -1, so it registers for itself and takes its own
  // tree.
  auto copy = std::make_shared<XBehavTreeAgent>();
  copy->btManager = btManager;
  copy->btBundlePath = btBundlePath;
  copy->btFileName = btFileName;
  copy->btStepTime = btStepTime;
  copy->SetBTLogLevel(btLogLevel);
  return copy;
}

void XBehavTreeAgent::RemapReferences(const engine::ObjectRemap& map) { btManager = map.Remap(btManager); }

void XBehavTreeAgent::OnEnable() { BTAgentRegist(); }

void XBehavTreeAgent::Start() { BTAgentRegist(); }

void XBehavTreeAgent::Update() {
  XBehavTreeManager* manager = btManager.Get();
  if (!manager || btAgentId == -1) return;
  if (btStepTime > 0) {
    // With a step time of 0.1 and frames of 0.04 seconds, three frames add up to 0.12 and the
    // fourth steps. The excess is dropped, not carried over.
    if (btStepTime > btStepPassTime) {
      btStepPassTime += engine::Time::deltaTime();
      return;
    }
    btStepPassTime = 0;
  }
  manager->OnBTAgentRun(this);
}

void XBehavTreeAgent::OnDestroy() { BTAgentRemove(); }
