/*
 * Registers agents under numeric ids, steps their trees on request and owns the lazily made
 * configuration store. OnBTAgentInsert writes the id into the agent, and OnBTAgentRemove finds the
 * entry again by that id.
 */
#include "ai/XBehavTreeManager.h"

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeAgent.h"
#include "ai/XBehavTreeConfig.h"
#include "ai/XBehavTreeMeta.h"
#include "foundation/XKeyMaxID.h"
#include "foundation/XLog.h"

XBehavTreeManager::XBehavTreeManager() = default;
XBehavTreeManager::~XBehavTreeManager() = default;

const std::shared_ptr<XBehavTreeConfig>& XBehavTreeManager::GetBTTreeConfig() {
  if (!btTreeConfig) btTreeConfig = std::make_shared<XBehavTreeConfig>();
  return btTreeConfig;
}

bool XBehavTreeManager::OnBTAgentInsert(XBehavTreeAgent* btAgent) {
  if (!btAgent) return false;
  const int32_t id = XKeyMaxID::NewKeyID(btAgentMaxId);
  if (id < 0) {
    XLog::LogError("wrong bt agent id");
    return false;
  }
  // Checked before the agent is touched, so a refused agent keeps its former id.
  if (btAgentDict.count(id)) {
    XLog::LogError("bt agent id exist in dict | ", id);
    return false;
  }
  btAgent->SetBTAgentId(id);
  btAgentDict.emplace(id, engine::Ref<XBehavTreeAgent>(btAgent));
  return true;
}

bool XBehavTreeManager::OnBTAgentRemove(XBehavTreeAgent* btAgent) {
  if (!btAgent || btAgentDict.erase(btAgent->btAgentId) == 0) return false;
  // Numbering starts over only when the table is empty, so a restarted id cannot meet one still
  // registered.
  if (btAgentDict.empty()) btAgentMaxId = 0;
  return true;
}

void XBehavTreeManager::OnBTAgentRun(XBehavTreeAgent* btAgent) {
  if (!btAgent || !isActiveAndEnabled()) return;
  // Held for the step: a node's script call may remove the agent or destroy the tree.
  std::shared_ptr<XBehavTreeMeta> meta = btAgent->btAgentMeta;
  if (!meta) return;
  // Meta and tree are both held by local shared pointers, as either may be dropped from its owner
  // during the step.
  std::shared_ptr<XBehavTree> tree = meta->btTreeClass;
  if (tree) tree->DoTreeStepUpdate(*meta);
}

void XBehavTreeManager::ClearBehavTreePool() {
  if (btTreeConfig) btTreeConfig->ClearBehavTreePool();
}

std::shared_ptr<engine::Component> XBehavTreeManager::Clone() const {
  auto copy = std::make_shared<XBehavTreeManager>();
  // Only the flag is copied; the clone starts with no agents and makes its own store when first
  // asked.
  copy->btPrintMgrLog = btPrintMgrLog;
  return copy;
}

void XBehavTreeManager::OnDestroy() {
  btAgentDict.clear();
  // The member is already null while the store is being destroyed.
  if (std::shared_ptr<XBehavTreeConfig> config = std::move(btTreeConfig)) config->Destroy();
}
