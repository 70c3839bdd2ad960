#pragma once
// A behaviour-tree agent: a component that owns one tree instance and one XBehavTreeMeta and
// steps the tree through its manager at a chosen interval.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ai/XBehavTreeConst.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XBehavTreeManager;
class XBehavTreeMeta;

class XBehavTreeAgent : public engine::MonoBehaviour {
 public:
  XBehavTreeAgent();
  ~XBehavTreeAgent() override;

  engine::Ref<XBehavTreeManager> btManager;
  std::optional<std::string> btBundlePath;  // key of configuration and pool
  std::optional<std::string> btFileName;    // asset path inside the behaviour-tree bundle
  float btStepTime = 0.0f;                  // seconds between steps; 0 or less: every frame
  float btStepPassTime = 0.0f;
  int32_t btAgentId = -1;
  std::shared_ptr<XBehavTreeMeta> btAgentMeta;

  void BTAgentRegist();
  // Registers with the manager (each insert gives a further id) and takes a tree for the meta.
  void BTAgentInsert();
  // Unregisters, releases the Lua table, returns the tree to the pool and drops the meta.
  void BTAgentRemove();
  void BTAgentDestroy() { BTAgentRemove(); }
  void SetBTAgentId(int32_t id);
  bool IsBTAgentRegisted() const { return btAgentId != -1; }
  void BTAgentModifyParam() {}

  XBehavTreeLogLevel GetBTLogLevel() const { return btLogLevel; }
  // Applied only to an agent whose meta has another level; both take it.
  void SetBTLogLevel(XBehavTreeLogLevel level);

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  XBehavTreeLogLevel btLogLevel = XBehavTreeLogLevel::LogNone;
};
