/*
 * Keeps a crowd's agents and their movement records in two parallel lists, where an agent's
 * moveAgentIndex is its position in both. Awake builds the style objects, which point back to this
 * manager. Insertion and removal are told to every style, while changes, freezes, moves and the
 * frame step go only to the one selected by _aiMgrStyle. When the map holds no object under that
 * key, as with None, they reach no style. OnDestroy empties the lists before it ends the styles.
 */
#include "ai/XAIMoveManager.h"

#include "ai/XAIMoveAgent.h"
#include "ai/XAIStyleFlockReynoldMgr.h"
#include "ai/XAIStyleRVO2DMgr.h"
#include "ai/XAgentEvents.h"
#include "core/ZelmoraLauncher.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {

// The style objects as they are now: a style operation may run scripts that change the map.
std::vector<std::shared_ptr<XAIStyleBaseMgr>> Styles(const std::map<XAIStyle, std::shared_ptr<XAIStyleBaseMgr>>& map) {
  // The copied shared pointers also keep a style alive until the caller's loop ends, even if the
  // map drops it meanwhile.
  std::vector<std::shared_ptr<XAIStyleBaseMgr>> styles;
  styles.reserve(map.size());
  for (const auto& [key, style] : map) styles.push_back(style);
  return styles;
}

}  // namespace

XAIMoveManager::XAIMoveManager() = default;
XAIMoveManager::~XAIMoveManager() = default;

void XAIMoveManager::set_aiMgrStyle(XAIStyle style) {
  if (style == __aiMgrStyle) return;
  __aiMgrStyle = style;
  _aiMgrStyle = style;
}

std::shared_ptr<XAgentEvtFactory> XAIMoveManager::agentEvtFactory() {
  if (!_agentEvtFactory) _agentEvtFactory = std::make_shared<XAgentEvtFactory>();
  return _agentEvtFactory;
}

XAIStyleBaseMgr* XAIMoveManager::FindAIStyle(XAIStyle style) {
  auto it = _aiStyleDict.find(style);
  return it == _aiStyleDict.end() ? nullptr : it->second.get();
}

XAIStyleBaseMgr* XAIMoveManager::GetCurAIStyle() { return FindAIStyle(_aiMgrStyle); }

// Both styles are in the map before either one wakes, so an OnAIStyleAwake can already look up the
// other.
void XAIMoveManager::OnAiStyleDictCreate() {
  AddAIStyle<XAIStyleFlockReynoldMgr>(XAIStyle::FlockReynold);
  AddAIStyle<XAIStyleRVO2DMgr>(XAIStyle::RVO2D);
  for (const auto& style : Styles(_aiStyleDict)) style->OnAIStyleAwake();
}

// Appends agent and record together so the two lists stay the same length. The returned pointer is
// owned by moveMetaList and is valid only until the agent is removed or the manager destroyed.
XAIMoveMeta* XAIMoveManager::OnAIAgentInsert(XAIMoveAgent* agent) {
  if (!agent) return nullptr;
  const auto k = static_cast<int32_t>(moveAgentList.size());
  moveAgentList.emplace_back(agent);
  auto meta = std::make_shared<XAIMoveMeta>();
  meta->metaIndex = k;
  moveMetaList.push_back(meta);
  // Called for its side effect: it creates the current style's state in the record before a style
  // sees it.
  GetAIStyleMeta(*meta);
  // The index must be set before the styles are told, because FindAIAgentMeta finds the record
  // through it.
  agent->moveAgentIndex = k;
  for (const auto& style : Styles(_aiStyleDict)) style->OnAIAgentInsert(agent, meta.get());
  OnAIAgentModify(agent, meta.get());
  return meta.get();
}

// Closes the gap in both lists and renumbers what follows. Removing index 1 of 4 moves entries 2
// and 3 down to 1 and 2, and their stored indices follow.
bool XAIMoveManager::OnAIAgentRemove(XAIMoveAgent* agent) {
  if (!agent) return false;
  const int32_t k = agent->moveAgentIndex;
  // Reset before the range check, so a second removal of the same agent returns false and touches
  // no list.
  agent->moveAgentIndex = -1;
  if (k < 0 || k >= static_cast<int32_t>(moveAgentList.size())) return false;
  moveAgentList.erase(moveAgentList.begin() + k);
  moveMetaList.erase(moveMetaList.begin() + k);
  for (size_t i = static_cast<size_t>(k); i < moveAgentList.size(); ++i) {
    // An agent whose reference is dead is skipped, but its record is still renumbered to keep
    // metaIndex equal to the position.
    if (XAIMoveAgent* behind = moveAgentList[i].Get()) --behind->moveAgentIndex;
    --moveMetaList[i]->metaIndex;
  }
  // By now the agent's record is gone and its index is -1, so a style that looks it up here gets
  // null.
  for (const auto& style : Styles(_aiStyleDict)) style->OnAIAgentRemove(agent);
  return true;
}

XAIMoveMeta* XAIMoveManager::FindAIAgentMeta(const XAIMoveAgent* agent) {
  if (!agent) return nullptr;
  const int32_t k = agent->moveAgentIndex;
  if (k < 0 || k >= static_cast<int32_t>(moveMetaList.size())) return nullptr;
  return moveMetaList[static_cast<size_t>(k)].get();
}

// Resets the record to where the agent stands now; the target becomes the current position too,
// which drops an earlier target. A null meta means look the record up, and the style may still
// receive null when the agent is not registered.
void XAIMoveManager::OnAIAgentModify(XAIMoveAgent* agent, XAIMoveMeta* meta) {
  if (!agent) return;
  XAIMoveMeta* record = meta ? meta : FindAIAgentMeta(agent);
  if (record) {
    const engine::Transform* t = agent->transform();
    record->metaTargetPosition = t->position();
    record->metaPosition = t->position();
    record->metaRotation = t->rotation();
  }
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->OnAIAgentModify(agent, record);
}

void XAIMoveManager::OnAIAgentFreeze(XAIMoveAgent* agent, bool freeze) {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->OnAIAgentFreeze(agent, freeze);
}

void XAIMoveManager::OnAIAgentMove(XAIMoveAgent* agent) {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->OnAIAgentMove(agent);
}

void XAIMoveManager::ApplyParamToAllAgents() {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->ApplyParamToAllAgents();
}
void XAIMoveManager::ApplyStyleParam() {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->ApplyStyleParam();
}
void XAIMoveManager::Test() {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->Test();
}
void XAIMoveManager::ObstaclesApply() {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->ObstaclesApply();
}

std::shared_ptr<XAIStyleBaseMeta> XAIMoveManager::NewAIStyleMeta(XAIStyle style) const {
  (void)style;  // the current style decides
  if (_aiMgrStyle == XAIStyle::RVO2D) return std::make_shared<XAIStyleRVO2DMeta>();
  if (_aiMgrStyle == XAIStyle::FlockReynold) return std::make_shared<XAIStyleFlockReynoldMeta>();
  return nullptr;
}

// Returns the current style's state, creating it on first use. For None and Empty there is no
// state type: null is stored and returned, and the next call tries again because a null entry does
// not count as found.
XAIStyleBaseMeta* XAIMoveManager::GetAIStyleMeta(XAIMoveMeta& meta) {
  auto it = meta.styleMetaDict.find(_aiMgrStyle);
  if (it != meta.styleMetaDict.end() && it->second) return it->second.get();
  std::shared_ptr<XAIStyleBaseMeta> created = NewAIStyleMeta(_aiMgrStyle);
  XAIStyleBaseMeta* raw = created.get();
  meta.styleMetaDict[_aiMgrStyle] = std::move(created);
  return raw;
}

void XAIMoveManager::OnZelmoraPause(bool pauseStatus) {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->OnAppPause(pauseStatus);
}

void XAIMoveManager::Awake() { OnAiStyleDictCreate(); }

void XAIMoveManager::Start() {
  if (ZelmoraLauncher* launcher = ZelmoraLauncher::Instance()) {
    launcher->AddGamePause(ZelmoraLauncher::ZelmoraPause::BindWeak(this, &XAIMoveManager::OnZelmoraPause),
                           true);
    mPauseAdded = true;
  }
}

void XAIMoveManager::OnEnable() {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->OnAIStyleEnable(true);
}

void XAIMoveManager::LateUpdate() {
  if (XAIStyleBaseMgr* style = GetCurAIStyle()) style->OnAIStyleUpdate(engine::Time::deltaTime());
}

// Switches off every style, not just the current one, so a style enabled before a change of
// selection is covered as well.
void XAIMoveManager::OnDisable() {
  for (const auto& style : Styles(_aiStyleDict)) style->OnAIStyleEnable(false);
}

void XAIMoveManager::OnDestroy() {
  // Moving the pool out first leaves the member empty while Destroy runs.
  if (std::shared_ptr<XAgentEvtFactory> pool = std::move(_agentEvtFactory)) pool->Destroy();
  // The agents keep their moveAgentIndex values; their link to this manager tests dead from now.
  moveAgentList.clear();
  moveMetaList.clear();
  for (const auto& style : Styles(_aiStyleDict)) style->OnAIStyleDestroy();
  _aiStyleDict.clear();
  // Only a registration made by Start is withdrawn. The flag is cleared even when the launcher is
  // already gone.
  if (mPauseAdded) {
    if (ZelmoraLauncher* launcher = ZelmoraLauncher::Instance())
      launcher->AddGamePause(ZelmoraLauncher::ZelmoraPause::BindWeak(this, &XAIMoveManager::OnZelmoraPause),
                             false);
    mPauseAdded = false;
  }
}

// Copies settings only. Styles, agents, records and the event pool stay with the source, since
// they are tied to it; the copy builds its own styles in Awake.
std::shared_ptr<engine::Component> XAIMoveManager::Clone() const {
  auto copy = std::make_shared<XAIMoveManager>();
  copy->printLog = printLog;
  copy->aiMgrTag = aiMgrTag;
  copy->_aiMgrStyle = _aiMgrStyle;
  copy->__aiMgrStyle = __aiMgrStyle;
  copy->flockReynoldParam = flockReynoldParam;
  copy->rvo2DParam = rvo2DParam;
  copy->aiMoveObstacles = aiMoveObstacles;
  copy->moveAgentMaxId = moveAgentMaxId;
  return copy;
}

// The obstacle entries taken over by Clone still refer to the source's objects until they are
// mapped here.
void XAIMoveManager::RemapReferences(const engine::ObjectRemap& map) {
  for (XAIMoveObstacle& obstacle : aiMoveObstacles) {
    obstacle.obstacleCollider = map.Remap(obstacle.obstacleCollider);
    obstacle.obstacleMeta = map.Remap(obstacle.obstacleMeta);
  }
}
