/*
 * Keeps a tag's bundles in two lists, one of members and one of roots, with a running byte count,
 * and clears them by repeated passes over the roots. Clearing a root is expected to remove it from
 * the lists through DeleteGroupResByName, so the lists shrink while a pass walks them. The
 * synchronous and the coroutine clear use the same stepping; the second waits a frame after each
 * cleared bundle and reports its total through callbacks.
 */
#include "res/XResourceGroup.h"

#include <exception>

#include "core/XLuaManager.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Coroutine.h"
#include "foundation/XLog.h"
#include "res/XResource.h"
#include "res/XResourceManager.h"
#include "res/XResourceTag.h"

namespace {

constexpr float kMiB = 1048576.0f;

// The cast drops the fraction: 1572864 bytes are 1.5 MiB and give 1.
int32_t ToMiB(int64_t bytes) { return static_cast<int32_t>(static_cast<float>(bytes) / kMiB); }

// The native callback runs before the script function, and both share one try block: if the first
// throws, the second is not called. Exceptions derived from std::exception are logged here and do
// not reach the clear.
void ReportDone(const script::LuaFunctionPtr& luaFunDone,
                const script::Callback<XResourceGroup::ClearGroupCallback>& csFunDone, int32_t count) {
  try {
    if (csFunDone) (*csFunDone)(count);
    XLuaCallUtil::CallFunction(true, luaFunDone, count);
  } catch (const std::exception& e) {
    XLog::LogError("ClearCheckGroup done | ", e.what());
  }
}

// Removes the entry of this name when it holds this very record.
bool RemoveIdentical(XResourceGroup::List& list, const XResource& res) {
  const int32_t at = list.FindIndex(res.GetBundleName());
  if (at < 0 || list.GetValueAt(at).get() != &res) return false;
  list.RemoveAt(at);
  return true;
}

}  // namespace

XResourceGroup::XResourceGroup(const std::string& tag)
    : mResourceTag(tag.empty() ? XResourceTag::RESOURCE_TAG_UNDEFINED : tag) {}

void XResourceGroup::Clear() {
  mGroupParentList.Clear();
  mGroupResList.Clear();
  mGroupResLength = 0;
}

int32_t XResourceGroup::GetGroupResLengthByMB() const { return ToMiB(mGroupResLength); }
int32_t XResourceGroup::GetGroupResMaxLengthByMB() const { return ToMiB(mGroupResMaxLength); }

void XResourceGroup::AddGroupResLength(const XResource& res, bool isAddOrDel) {
  // Read from the record's wrapper at this moment, so a bundle must be stored before it is added
  // and still be there when it is subtracted.
  const int64_t size = res.GetBundleSize();
  if (!isAddOrDel) {
    mGroupResLength -= size;
    // Held at zero: subtracting 8 from 5 gives 0 and a warning.
    if (mGroupResLength < 0) {
      mGroupResLength = 0;
      XLog::LogWarning("groupResLength wrong | ", res.GetBundleName(), " | ", size);
    }
    return;
  }
  mGroupResLength += size;
  // A budget of zero or less means no limit. Reaching it exactly counts: with a budget of 100,
  // going from 60 to 100 calls the scripts, and so does each later addition that ends at or above
  // it.
  if (mGroupResMaxLength <= 0 || mGroupResLength < mGroupResMaxLength) return;
  // Nothing is unloaded: the scripts decide. A handler may clear this very group.
  const auto keep = weak_from_this().lock();
  try {
    XLuaManager::CallGameTable("OnResGroupMemLimit",
                               {mResourceTag, static_cast<int64_t>(GetGroupResLengthByMB()),
                                static_cast<int64_t>(GetGroupResMaxLengthByMB())});
  } catch (const std::exception& e) {
    XLog::LogError("OnResGroupMemLimit | ", mResourceTag, " | ", e.what());
  }
}

void XResourceGroup::AddToResourceGroup(const std::shared_ptr<XResource>& res) {
  if (!res) return;
  mGroupResList.Add(res->GetBundleName(), res);
  OnGroupResParentChanged(res);
  AddGroupResLength(*res, true);
}

// Has to be called when a member gains its first parent or loses its last, since clears start from
// this list and do not recheck it.
void XResourceGroup::OnGroupResParentChanged(const std::shared_ptr<XResource>& res) {
  if (!res) return;
  if (res->IsResNoParent())
    mGroupParentList.Add(res->GetBundleName(), res);
  else
    RemoveIdentical(mGroupParentList, *res);
}

void XResourceGroup::DeleteGroupResByName(const XResource& res) {
  RemoveIdentical(mGroupParentList, res);
  // Subtracts only when an entry was really removed, so deleting the same record twice does not
  // count its size twice.
  if (RemoveIdentical(mGroupResList, res)) AddGroupResLength(res, false);
}

std::string XResourceGroup::FormatBundlesStatus() const {
  std::string out;
  out.reserve(256);
  if (mGroupResList.Count() == 0) return "[" + mResourceTag + "] \n";
  for (const std::string& name : mGroupResList.GetKeyList()) out += "[" + mResourceTag + "] " + name + "\n";
  return out;
}

int32_t XResourceGroup::ClearPass(XResClearMode clearMode, bool bUnloadAllObject) {
  int32_t cleared = 0;
  // The count is read again before every step and the position moves only past records that
  // stayed, so a pass may leave records at the end of the list unexamined.
  for (int32_t step = 0, pos = 0; step < mGroupParentList.Count(); ++step) {
    // The copied pointer keeps the record alive after it leaves the lists.
    const std::shared_ptr<XResource> res = mGroupParentList.GetValueAt(pos);
    if (res && res->ClearCheckResource(static_cast<int32_t>(clearMode), bUnloadAllObject, mResourceTag,
                                       "[ClearGroup]"))
      ++cleared;
    else
      ++pos;
  }
  return cleared;
}

int32_t XResourceGroup::ClearCheckGroup(XResClearMode clearMode, bool bUnloadAllObject,
                                        script::LuaFunctionPtr luaFunDone,
                                        script::Callback<ClearGroupCallback> csFunDone) {
  if (csFunDone || (luaFunDone && luaFunDone->IsAlive())) {
    ClearCheckGroupAsync(clearMode, bUnloadAllObject, std::move(luaFunDone), std::move(csFunDone));
    return 0;
  }
  // Clearing may drop the group's last outside owner while the loop still reads its lists.
  const auto keep = weak_from_this().lock();
  int32_t total = 0;
  int32_t passes = 0;
  while (mGroupParentList.Count() > 0) {
    const int32_t cleared = ClearPass(clearMode, bUnloadAllObject);
    total += cleared;
    // When loaded objects are kept, a single pass is made.
    if (!bUnloadAllObject) break;
    // Trips after the 31st pass, since the limit of 30 must be exceeded.
    if (++passes > GROUP_CLEAR_TIMES_MAX) {
      XLog::LogError(mResourceTag, " | group cleartimes > ", passes);
      break;
    }
    // Roots that refused would refuse again, so a pass without success ends the clear.
    if (cleared == 0) break;
  }
  return total;
}

namespace {

// Parameters are taken by value because they live in the coroutine frame across the waits;
// references could dangle. The held pointer also keeps the group alive until the report.
engine::Task CoClearCheckGroupAsync(std::shared_ptr<XResourceGroup> group, XResClearMode clearMode,
                                    bool bUnloadAllObject, script::LuaFunctionPtr luaFunDone,
                                    script::Callback<XResourceGroup::ClearGroupCallback> csFunDone) {
  int32_t total = 0;
  int32_t passes = 0;
  const std::string tag = group->GetResourceTag();
  while (group->GetGroupParentList().Count() > 0) {
    int32_t cleared = 0;
    for (int32_t step = 0, pos = 0; step < group->GetGroupParentList().Count(); ++step) {
      const std::shared_ptr<XResource> res = group->GetGroupParentList().GetValueAt(pos);
      if (res &&
          res->ClearCheckResource(static_cast<int32_t>(clearMode), bUnloadAllObject, tag, "[ClearGroup]")) {
        ++cleared;
        co_await engine::EndOfFrame{};  // at most one bundle per frame
      } else {
        ++pos;
      }
    }
    total += cleared;
    if (++passes > XResourceGroup::GROUP_CLEAR_TIMES_MAX) {
      XLog::LogError(tag, " | group cleartimes > ", passes);
      break;
    }
    if (cleared == 0) break;
  }
  // Reached on each way out of the loop, including the pass limit and an empty root list, which
  // reports 0.
  ReportDone(luaFunDone, csFunDone, total);
}

}  // namespace

void XResourceGroup::ClearCheckGroupAsync(XResClearMode clearMode, bool bUnloadAllObject,
                                          script::LuaFunctionPtr luaFunDone,
                                          script::Callback<ClearGroupCallback> csFunDone) {
  XResourceManager* manager = XResourceManager::Instance();
  if (!manager) {
    // Without a manager there is nothing to run the coroutine, so completion is reported at once
    // and a waiting caller can go on.
    ReportDone(luaFunDone, csFunDone, 0);
    return;
  }
  manager->StartCoroutine(CoClearCheckGroupAsync(shared_from_this(), clearMode, bUnloadAllObject,
                                                 std::move(luaFunDone), std::move(csFunDone)));
}
