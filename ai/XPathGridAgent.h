#pragma once
// A path grid agent: a component on a moving object. The scripts set its begin and end cells and
// ask for a path; once the search is done the agent keeps the result and calls its script
// function with the result code.

#include <cstdint>
#include <optional>
#include <vector>

#include "ai/XPathGridResult.h"
#include "core/script/ScriptState.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XPathGridManager;

class XPathGridAgent : public engine::MonoBehaviour {
 public:
  script::LuaFunctionPtr onPathGridAgentStatus;  // called with the result code; kept for later requests
  engine::Ref<XPathGridManager> pathGridMgr;
  int32_t cellBeginX = -1;
  int32_t cellBeginY = -1;
  int32_t cellEndX = -1;
  int32_t cellEndY = -1;
  int32_t pathGridAgentId = 0;  // above 0 while a request is live
  int32_t cellPathIndex = -1;
  bool cellPathIsMoveBack = false;
  int32_t pathResultRet = 0;
  float pathResultDistance = 0.0f;
  std::optional<std::vector<XPathGridPos>> pathResultPoints;

  // Arguments of 0 or above replace the stored cells; a live request is cancelled first.
  void PathGridRequest(int32_t beginX, int32_t beginY, int32_t endX, int32_t endY);
  void PathGridAgentRemove();
  bool IsPathGridAgentRegisted() const { return pathGridAgentId > 0; }
  void ClearPathCell();
  void OnPathGridAgentDone(const XPathGridResult& result);

 protected:
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};

// Marker components of the authoring tools; nothing at run time.
class XPathGridMaker : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<XPathGridMaker>(); }
};
class XPathGridTest : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<XPathGridTest>(); }
};
