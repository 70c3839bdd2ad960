/*
 * Steps an idle-clear operation from counted idle time, through a check of the open windows, to a
 * chain of group clears. OnUpdate drives it only while timing and just after; once clearing has
 * begun, progress comes from the clear callbacks instead. Status changes go through
 * SetIdleClearOpStatus, which calls the script synchronously, so code after such a call must
 * expect a different status. Destroy drops the shared lists, and the methods that use them test
 * for that first.
 */
#include "res/XResIdleClearOp.h"

#include <exception>

#include "core/ZelmoraLauncher.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"
#include "res/XResourceIdleCleaner.h"
#include "res/XResourceManager.h"

XResIdleClearOp::XResIdleClearOp(std::string name)
    : opName(std::move(name)), resTagList(std::make_shared<TagSet>()), opStrArgList(std::make_shared<StrArgList>()) {}

void XResIdleClearOp::AddClearResTag(const std::string& tag) {
  if (resTagList && !resTagList->ContainsKey(tag)) resTagList->Add(tag, 0);
}

void XResIdleClearOp::DelClearResTag(const std::string& tag) {
  if (resTagList) resTagList->Remove(tag);
}

// An empty child registers the layer with an empty list, which OnCheckClearValid takes as no
// window allowed there. Names are not deduplicated, so one added twice needs two deletions.
void XResIdleClearOp::AddClearOpStrArg(const std::string& tag, const std::string& child) {
  if (!opStrArgList) return;
  std::vector<std::string>* list = opStrArgList->FindValue(tag);
  if (!list) {
    opStrArgList->Add(tag, {});
    list = opStrArgList->FindValue(tag);
  }
  if (!child.empty()) list->push_back(child);
}

// An empty child drops the whole layer from the check. Deleting the last name instead leaves an
// empty list, and the layer then allows no window.
void XResIdleClearOp::DelClearOpStrArg(const std::string& tag, const std::string& child) {
  if (!opStrArgList) return;
  if (child.empty()) {
    opStrArgList->Remove(tag);
    return;
  }
  if (std::vector<std::string>* list = opStrArgList->FindValue(tag)) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      if (*it == child) {
        list->erase(it);
        break;
      }
    }
  }
}

void XResIdleClearOp::SetIdleMaxMS(int32_t v) {
  idleMaxMS = v;
  // Kept in seconds to compare with the summed frame time: 1500 ms gives 1.5.
  idleLimitTime = static_cast<float>(v) / 1000.0f;
}

void XResIdleClearOp::SetLuaFunc(script::LuaFunctionPtr func) {
  // Setting the same function again must not release it, or the operation would hold a dead one.
  if (luaFunc && luaFunc->IsAlive() && luaFunc != func) luaFunc->Release();
  luaFunc = std::move(func);
}

bool XResIdleClearOp::SetIdleClearOpStatus(int32_t v, const std::optional<std::string>& tips, bool bForce) {
  // Tested before the clearing guard, so repeating the current status succeeds silently; repeating
  // Timing does not restart the idle count.
  if (v == opStatus) return true;
  if (opStatus == XResIdleCleanStatus_Clearing && !bForce) return false;
  // Stored before the script call, so a nested change made by the script is judged against the new
  // status.
  opStatus = v;
  if (v == XResIdleCleanStatus_Timing) {
    idlePassTime = 0;
    if (idleMaxMS <= 0) SetIdleMaxMS(DEFAULT_IDLE_MAX_MS);
  }
  // The function stays held; a script error is the script's and the status change stands.
  try {
    XLuaCallUtil::CallFunction(false, luaFunc, v, tips);
  } catch (const std::exception& e) {
    XLog::LogError("XResIdleClearOp ", opName, " | ", e.what());
  }
  return true;
}

void XResIdleClearOp::OnUpdate() {
  switch (opStatus) {
    case XResIdleCleanStatus_Timing:
      idlePassTime += engine::Time::deltaTime();
      if (idlePassTime > idleLimitTime) {
        idlePassTime = 0;
        SetIdleClearOpStatus(XResIdleCleanStatus_TimesUp, std::nullopt, false);
      }
      break;
    case XResIdleCleanStatus_TimesUp:
      if (OnCheckClearValid()) {
        // The status call may run script code that changes the status again.
        if (SetIdleClearOpStatus(XResIdleCleanStatus_Clearing, std::nullopt, false) &&
            opStatus == XResIdleCleanStatus_Clearing)
          DoIdleClearTags();
      } else {
        SetIdleClearOpStatus(XResIdleCleanStatus_ClearCancel, std::nullopt, false);
      }
      break;
    default:
      break;
  }
}

// Only the UI operation is restricted. The first registered layer that exists and has children
// gives the answer.
bool XResIdleClearOp::OnCheckClearValid() const {
  if (opName != XResourceIdleCleaner::XResIdleClean_UI) return true;
  engine::Component* canvasRoot = ZelmoraLauncher::Zelmora_uiCanvasRoot.Get();
  if (!canvasRoot || !opStrArgList) return true;
  engine::Transform* root = canvasRoot->transform();
  for (int32_t i = 0; i < opStrArgList->Count(); ++i) {
    engine::Transform* layer = root->Find(opStrArgList->GetKeyAt(i));
    if (!layer || layer->childCount() == 0) continue;
    const std::vector<std::string>& allowed = (*opStrArgList)[i];
    // With A and B allowed and children A and C, the loop stops at C and the clear is cancelled.
    bool valid = !allowed.empty();
    for (int c = 0; valid && c < layer->childCount(); ++c) {
      const std::string& name = layer->GetChild(c)->gameObject()->name();
      bool listed = false;
      for (const std::string& a : allowed) listed = listed || XString::StringSameWith(name, a, true);
      valid = listed;
    }
    if (!valid) {
      std::string open;
      for (int c = 0; c < layer->childCount(); ++c) open += layer->GetChild(c)->gameObject()->name() + ",";
      XLog::LogWarning(open);
    }
    return valid;
  }
  return true;
}

void XResIdleClearOp::DoIdleClearTags() {
  if (!resTagList || resTagList->Count() == 0) {
    // Forced, because an unforced change is refused while the status is Clearing.
    SetIdleClearOpStatus(XResIdleCleanStatus_ClearOk, std::nullopt, true);
    return;
  }
  // A snapshot, so tags added or removed during the run do not shift the index.
  waitClearTags = resTagList->GetKeyList();
  OnIdleClearTagNext(0);
}

// For tags A and B, index 0 clears A, its callback brings index 1 for B, and index 2 reaches the
// end and reports ClearOk.
void XResIdleClearOp::OnIdleClearTagNext(size_t index) {
  // Destroyed meanwhile (or restarted by a forced change): nothing more to do.
  if (!waitClearTags || opStatus != XResIdleCleanStatus_Clearing) return;
  if (index >= waitClearTags->size()) {
    waitClearTags.reset();
    SetIdleClearOpStatus(XResIdleCleanStatus_ClearOk, std::nullopt, true);
    return;
  }
  // Copied so the name stays valid if the list is reset during the call.
  const std::string tag = (*waitClearTags)[index];
  auto self = shared_from_this();
  auto done = XResourceGroup::ClearGroupCallback::Native(
      [self, index](int32_t) { self->OnIdleClearTagNext(index + 1); });
  XResourceManager::DoClearBundlesGroupAsync(XResClearMode::ForceClear, tag, true, nullptr, std::move(done));
}

void XResIdleClearOp::Destroy() {
  if (opStrArgList) opStrArgList->Clear();
  opStrArgList.reset();
  if (resTagList) resTagList->Clear();
  resTagList.reset();
  waitClearTags.reset();
  if (luaFunc && luaFunc->IsAlive()) luaFunc->Release();
  luaFunc = nullptr;
}
