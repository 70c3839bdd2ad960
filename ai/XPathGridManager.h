#pragma once
// The path grid manager: a component next to a grid's XPathGridMeta. It names the grid by a tag,
// initialises the tag's shared data from the meta, runs the tag's searches on one worker thread
// (threadCount above 0) or in a per-frame routine (0 or less), and hands finished results to the
// agents. One runner at a time: switching kinds stops the old runner before the new one starts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XPathGridAgent;
class XPathGridMeta;
class XPathGridSafeData;
class XPathGridThreadMgr;

class XPathGridManager : public engine::MonoBehaviour {
 public:
  std::optional<std::string> pathGridMgrTag;
  engine::Ref<XPathGridMeta> pathGridMeta;
  int32_t threadCount = 1;
  float runtimeStep = 0.033f;  // seconds between two batches
  int32_t stepCalcMax = 2000;  // found paths per batch; 0 or less: no limit
  bool isInitStarted = false;

  // The tag's shared data and worker owner, looked up on first use; null while the tag is empty.
  std::shared_ptr<XPathGridSafeData> GetPathGridSafeData();
  std::shared_ptr<XPathGridThreadMgr> GetPathGridThreadMgr();

  bool IsPathGridValid() const;
  bool InitPathGrid();
  bool OnPathGridAgentInsert(XPathGridAgent* csAgent);
  bool OnPathGridAgentRemove(XPathGridAgent* csAgent);
  void OnPathGridAgentUpdate(XPathGridAgent* csAgent);
  bool OnUpdateWorking();
  // A random authored open cell, drawn from columns 1 to gridCol - 1 and rows 1 to gridRow - 1;
  // one try per draw.
  bool GetRandCellCoord(int32_t& cellX, int32_t& cellY, int32_t tryCnt);

  // Whether the frame routine runs.
  bool IsFrameRoutineRunning() const { return static_cast<bool>(mFrameRoutine); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Copies and template links carry the stored fields only.
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  std::string Tag() const { return pathGridMgrTag.value_or(std::string()); }
  void OnGamePause(bool isPause);
  void StopFrameRoutine();
  void DestroyThreadMgr();
  engine::Task CoPathFinding(std::shared_ptr<XPathGridSafeData> data, float stepTime, int32_t calcMax);

  std::shared_ptr<XPathGridSafeData> mSafeData;
  std::shared_ptr<XPathGridThreadMgr> mThreadMgr;
  engine::Coroutine mFrameRoutine;
  bool mPauseAdded = false;
};
