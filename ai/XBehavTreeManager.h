#pragma once
// The behaviour-tree manager: hands out agent ids, keeps the table of registered agents (by
// handle: an agent that goes leaves a dead entry, never a dangling one), owns the configuration
// store and tree pool, and runs an agent's tree when asked.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XBehavTreeAgent;
class XBehavTreeConfig;

class XBehavTreeManager : public engine::MonoBehaviour {
 public:
  XBehavTreeManager();
  ~XBehavTreeManager() override;

  bool btPrintMgrLog = false;
  int32_t btAgentMaxId = 0;
  std::map<int32_t, engine::Ref<XBehavTreeAgent>> btAgentDict;

  // The store, made on first use.
  const std::shared_ptr<XBehavTreeConfig>& GetBTTreeConfig();

  bool OnBTAgentInsert(XBehavTreeAgent* btAgent);
  bool OnBTAgentRemove(XBehavTreeAgent* btAgent);
  void OnBTAgentModify(XBehavTreeAgent* btAgent) { (void)btAgent; }
  // One step of the agent's tree while this manager is active and enabled.
  void OnBTAgentRun(XBehavTreeAgent* btAgent);
  void ClearBehavTreePool();
  void PrintMgrLog(const std::string& msg) { (void)msg; }

 protected:
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  std::shared_ptr<XBehavTreeConfig> btTreeConfig;
};
