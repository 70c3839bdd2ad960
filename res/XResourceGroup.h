#pragma once
// XResourceGroup: the bundles of one resource tag, their byte count and an optional byte budget.
// Reaching the budget only tells the scripts ("OnResGroupMemLimit"); nothing is unloaded. A
// clear starts from the root bundles (those without a parent when they joined, or when their
// parent state was last reported) and reaches the others through their parents' destroy steps.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/script/ScriptDelegate.h"
#include "foundation/XKeyValueList.h"
#include "res/XResClearMode.h"

class XResource;

class XResourceGroup : public std::enable_shared_from_this<XResourceGroup> {
 public:
  struct ClearGroupCallbackTag;
  struct ClearGroupDoneTag;
  // An asynchronous group clear finished, having cleared `count` bundles.
  using ClearGroupCallback = script::Delegate<void(int32_t count), ClearGroupCallbackTag>;
  // The resource manager's multi-group clear finished.
  using ClearGroupDone = script::Delegate<void(int32_t count), ClearGroupDoneTag>;

  // Passes after which a clear stops with an error.
  static constexpr int32_t GROUP_CLEAR_TIMES_MAX = 30;

  using List = XKeyValueList<std::string, std::shared_ptr<XResource>>;

  explicit XResourceGroup(const std::string& tag);
  static std::shared_ptr<XResourceGroup> Create(const std::string& tag) {
    return std::make_shared<XResourceGroup>(tag);
  }

  const std::string& GetResourceTag() const { return mResourceTag; }
  // Empties both lists and the byte count; unloads nothing.
  void Clear();
  int32_t GetGroupResCount() const { return mGroupResList.Count(); }
  int64_t GetGroupResLength() const { return mGroupResLength; }
  int64_t GetGroupResMaxLength() const { return mGroupResMaxLength; }
  // Bytes or budget in MiB, rounded down (single precision).
  int32_t GetGroupResLengthByMB() const;
  int32_t GetGroupResMaxLengthByMB() const;
  void SetGroupResMaxLength(int64_t v) { mGroupResMaxLength = v; }
  const List& GetGroupParentList() const { return mGroupParentList; }
  const List& GetGroupResList() const { return mGroupResList; }

  // Adds or subtracts the bundle's size; adding checks the budget and may call the scripts.
  void AddGroupResLength(const XResource& res, bool isAddOrDel);
  // Enters the bundle (once per name), files it by its parent state, then counts its size: the
  // budget call runs scripts, which may clear the bundle again, so the record is wholly entered
  // (the manager sets its group reference before this) by the time they run.
  void AddToResourceGroup(const std::shared_ptr<XResource>& res);
  // Files the bundle as a root when it has no parent, else takes it off the root list.
  void OnGroupResParentChanged(const std::shared_ptr<XResource>& res);
  // Removes the bundle from both lists and subtracts its size; only an entry that is this very
  // record (a newer record of the same name stays).
  void DeleteGroupResByName(const XResource& res);
  std::string FormatBundlesStatus() const;

  // The synchronous clear (the number cleared), or the start of the asynchronous one (0) when a
  // callback or a live script function is given.
  int32_t ClearCheckGroup(XResClearMode clearMode, bool bUnloadAllObject,
                          script::LuaFunctionPtr luaFunDone = nullptr,
                          script::Callback<ClearGroupCallback> csFunDone = nullptr);
  // At most one bundle cleared per frame, as a task of the resource manager's component.
  void ClearCheckGroupAsync(XResClearMode clearMode, bool bUnloadAllObject, script::LuaFunctionPtr luaFunDone,
                            script::Callback<ClearGroupCallback> csFunDone);

 private:
  // One pass over the root list by the re-read count; the number cleared.
  int32_t ClearPass(XResClearMode clearMode, bool bUnloadAllObject);

  std::string mResourceTag;
  List mGroupParentList;
  List mGroupResList;
  int64_t mGroupResLength = 0;
  int64_t mGroupResMaxLength = 0;
};
