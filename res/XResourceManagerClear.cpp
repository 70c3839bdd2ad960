// The resource manager's release side: clearing one bundle or the groups of tags in a clear mode,
// the release of unused assets, reloads, dropping every waiting loader, the manager's own
// destruction, the tag bindings, the status text and the static forwards that work without a
// manager.
#include <exception>
#include <memory>

#include "core/XEngineVarient.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Resources.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"
#include "res/XResource.h"
#include "res/XResourceManager.h"
#include "res/XResourceUtility.h"

namespace {

// Runs the call and logs a std::exception instead of letting it out, so the steps after it still
// run, such as the release of a script function. An exception of another type is not caught here.
template <class F>
void Guarded(const char* where, const std::string& what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    XLog::LogError(where, " | ", what, " | ", e.what());
  }
}

// The end of a multi-group clear: the native callback, then the script function, released.
void GroupsDone(const script::LuaFunctionPtr& luaFunDone, const XResourceManager::GroupCallback& csFunDone) {
  // Each callback has its own guard: when the native one throws, the script function is still
  // called, and the release below still follows.
  Guarded("ClearBundlesGroup", "done", [&] {
    if (csFunDone) (*csFunDone)(0);
  });
  Guarded("ClearBundlesGroup", "done", [&] { XLuaCallUtil::CallFunction(false, luaFunDone, 0); });
  if (luaFunDone) luaFunDone->Release();
}

// One multi-group clear with callbacks: its own waiting list, cleared one group after another.
struct GroupsInTurn : std::enable_shared_from_this<GroupsInTurn> {
  // Shared pointers taken when the clear began. They keep a group alive until its turn, even if
  // the manager's table drops it in the meantime.
  std::vector<std::shared_ptr<XResourceGroup>> waiting;
  // Index of the group whose turn comes next; it moves on before that group's clear starts.
  size_t next = 0;
  XResClearMode clearMode = XResClearMode::Error;
  bool unloadAll = false;
  script::LuaFunctionPtr luaFunDone;
  XResourceManager::GroupCallback csFunDone;

  // Clears one group per call and is called again by that group's completion callback. With two
  // groups it runs three times: next goes 0 to 1, then 1 to 2, and the third call finds 2 >= 2 and
  // reports the end through GroupsDone. A group that never reports stops the chain there.
  void ClearNext() {
    if (next >= waiting.size()) {
      waiting.clear();
      GroupsDone(luaFunDone, csFunDone);
      return;
    }
    // The index must advance before ClearCheckGroup is called: if the callback runs inside that
    // call, the nested ClearNext has to see the following group, not this one again.
    const auto group = waiting[next++];
    // The callback's copy of this pointer is what keeps the object alive between groups, since
    // ClearBundlesGroup drops its own when it returns. The object must therefore be created
    // through a shared_ptr.
    auto self = shared_from_this();
    group->ClearCheckGroup(clearMode, unloadAll, nullptr,
                           XResourceGroup::ClearGroupCallback::Native([self](int32_t) { self->ClearNext(); }));
  }
};

}  // namespace

// ---- Clearing ---------------------------------------------------------------------------------

void XResourceManager::ClearBundle(XResClearMode clearMode, const std::string& bundleName, bool bUnloadAllObject) {
  if (bundleName.empty()) return;
  // The local pointer holds the record for the whole call, even if clearing takes it off the
  // loaded table.
  const auto record = FindBundleLoaded(bundleName);
  if (!record) return;
  record->ClearCheckResource(static_cast<int32_t>(clearMode), bUnloadAllObject, {}, "[DelBundle] [Parent]");
}

void XResourceManager::DoClearBundle(XResClearMode clearMode, const std::string& bundleName, bool bUnloadAllObject) {
  if (XResourceManager* m = Instance()) m->ClearBundle(clearMode, bundleName, bUnloadAllObject);
}

// An empty tag selects each group whose tag is not persistent in this clear mode; a given tag
// selects its own group under the same test. The result is 0 on both paths, so it tells nothing
// about what was cleared; the end is reported through the callbacks.
int32_t XResourceManager::ClearBundlesGroup(XResClearMode clearMode, const std::string& resourceTag,
                                            bool bUnloadAllObject, script::LuaFunctionPtr luaFunDone,
                                            GroupCallback csFunDone) {
  // The groups are collected first, so the walk over the manager's group table is over before a
  // clear can change that table.
  std::vector<std::shared_ptr<XResourceGroup>> waiting;
  if (resourceTag.empty()) {
    for (const auto& group : mResLoadedByGroup.GetValueList())
      if (!XResourceUtility::IsPersistResourceTag(group->GetResourceTag(), clearMode)) waiting.push_back(group);
  } else if (!XResourceUtility::IsPersistResourceTag(resourceTag, clearMode)) {
    if (auto group = FindResourceGroup(resourceTag)) waiting.push_back(std::move(group));
  }
  // A script function that is no longer alive does not count as a callback. If it is the only one
  // given, the groups are cleared in the plain loop, and GroupsDone still releases it.
  const bool callback = csFunDone || (luaFunDone && luaFunDone->IsAlive());
  if (!waiting.empty() && callback) {
    auto turn = std::make_shared<GroupsInTurn>();
    turn->waiting = std::move(waiting);
    turn->clearMode = clearMode;
    turn->unloadAll = bUnloadAllObject;
    turn->luaFunDone = std::move(luaFunDone);
    turn->csFunDone = std::move(csFunDone);
    // This starts the first group. The 0 returned next can come before the last group is done.
    turn->ClearNext();
    return 0;
  }
  for (const auto& group : waiting) group->ClearCheckGroup(clearMode, bUnloadAllObject);
  GroupsDone(luaFunDone, csFunDone);
  return 0;
}

int32_t XResourceManager::DoClearBundlesGroup(XResClearMode clearMode, const std::string& resourceTag,
                                              bool bUnloadAllObject) {
  if (XResourceManager* m = Instance()) return m->ClearBundlesGroup(clearMode, resourceTag, bUnloadAllObject);
  return 0;
}

// The done callbacks get 0 without a manager too, so a caller that waits for them goes on and the
// script function is released.
void XResourceManager::DoClearBundlesGroupAsync(XResClearMode clearMode, const std::string& resourceTag,
                                                bool bUnloadAllObject, script::LuaFunctionPtr luaFunDone,
                                                GroupCallback csFunDone) {
  if (XResourceManager* m = Instance()) {
    m->ClearBundlesGroup(clearMode, resourceTag, bUnloadAllObject, std::move(luaFunDone), std::move(csFunDone));
    return;
  }
  GroupsDone(luaFunDone, csFunDone);
}

// ---- Unused assets ----------------------------------------------------------------------------

void XResourceManager::ClearResourcesUnused(script::LuaFunctionPtr luaFunc) {
  StartCoroutine(CoClearResourcesUnused(std::move(luaFunc)));
}

// The function is taken by value because the routine outlives the call that started it; a
// reference could dangle after the wait.
engine::Task XResourceManager::CoClearResourcesUnused(script::LuaFunctionPtr luaFunc) {
  const auto operation = engine::Resources::UnloadUnusedAssets();
  co_await *operation;
  // The script gets true after an unload has finished. The static forward passes false when there
  // was no manager to run one.
  Guarded("ClearResourcesUnused", "done", [&] { XLuaCallUtil::CallFunction(false, luaFunc, true); });
  if (luaFunc) luaFunc->Release();
}

void XResourceManager::DoClearResourcesUnused(script::LuaFunctionPtr luaFunc) {
  if (XResourceManager* m = Instance()) {
    m->ClearResourcesUnused(std::move(luaFunc));
    return;
  }
  Guarded("ClearResourcesUnused", "done", [&] { XLuaCallUtil::CallFunction(false, luaFunc, false); });
  if (luaFunc) luaFunc->Release();
}

// ---- Reloads ----------------------------------------------------------------------------------

void XResourceManager::ReloadResBundle(const std::string& bundleName, ReloadCallback csFunc) {
  // Captures copies, as the manifest and asynchronous paths call it after this method has
  // returned. The callback gets 1 for a reload that succeeded, 0 when the bundle is not listed as
  // loaded, and -1 for an empty name or a failed load.
  auto report = [csFunc, bundleName](int32_t ret) {
    if (csFunc) Guarded("ResReloadCallback", bundleName, [&] { (*csFunc)(ret, bundleName); });
  };
  if (bundleName.empty()) {
    report(-1);
    return;
  }
  // The manifest is handled before the table lookup, so it is reloaded whether or not it is
  // listed. Success is judged by the manifest object handed back, not by a record.
  if (bundleName == XResourceUtility::GetManifestResBundleName()) {
    LoadResManifestAsync(nullptr, XResourceLoader::ResLoaderCallback::Native(
                                      [report](int32_t, std::string, std::shared_ptr<engine::Object> manifest) {
                                        report(manifest ? 1 : -1);
                                      }));
    return;
  }
  const auto record = FindBundleLoaded(bundleName);
  if (!record) {
    report(0);
    return;
  }
  // The objects taken from the old bundle stay alive; the record stays listed, linked and in its
  // group. A reload that leaves it without a bundle reports -1.
  record->DestroyResBundle(false);
  // Script bundles are reloaded synchronously, so the record can be checked right after the call.
  // The object returned by the find is not needed: the result is whether the record has a valid
  // bundle again.
  if (XResourceUtility::IsLuaBundle(bundleName)) {
    FindResource<engine::Object>(bundleName, bundleName, "", record->GetResourceTag());
    report(record->IsValidAssetBundle() ? 1 : -1);
    return;
  }
  // The main asynchronous routine finds the record listed without a valid bundle and loads into
  // that same record instead of creating one. The callback ignores the code and asset it receives
  // and checks the record, which it keeps alive until then.
  FindResourceAsync<engine::Object>(
      bundleName, bundleName, "", nullptr, nullptr, record->GetResourceTag(), 0,
      XResourceLoader::ResLoaderCallback::Native([report, record](int32_t, std::string, std::shared_ptr<engine::Object>) {
        report(record->IsValidAssetBundle() ? 1 : -1);
      }));
}

// ---- Loaders ----------------------------------------------------------------------------------

void XResourceManager::ClearAllLoader() {
  // Ends the dependency batches that are still waiting. A batch that began at generation 4 with 2
  // of 5 reports in would wait forever for the other 3; seeing 5 here, it stops at its next frame
  // check.
  ++mLoaderGeneration;
  // Both tables are taken out before the first release, so a request made while loaders are being
  // released starts a new list instead of joining one that is being dropped.
  const auto depends = std::move(mDependLoader);
  const auto mains = std::move(mResLoader);
  // A moved-from container is valid but its content is unspecified, so both are emptied
  // explicitly.
  mDependLoader.clear();
  mResLoader.clear();
  // Releasing a loader releases its script functions without calling them.
  for (const auto& [name, list] : depends) {
    for (const auto& waiter : *list)
      if (waiter.loader) waiter.loader->XLoaderRelease();
    // The routine that loads the bundle shares this list. Emptying it leaves that routine no
    // further loader to answer when its load completes.
    list->clear();
  }
  for (const auto& [name, list] : mains) {
    for (const auto& loader : *list)
      if (loader) loader->XLoaderRelease();
    list->clear();
  }
}

// ---- Destruction ------------------------------------------------------------------------------

void XResourceManager::OnDestroy() {
  // Every routine ends where it waits; nothing is called back afterwards.
  OnDestroyBefore();
  if (mResIdleCleaner) mResIdleCleaner->Destroy();
  mResIdleCleaner.reset();
  ClearAllLoader();
  // Without callbacks the groups are cleared in the plain loop, not in turn, so no later callback
  // is needed to reach the next group. Tags that are persistent in this mode are skipped here and
  // reached by the Clear calls below.
  ClearBundlesGroup(XResClearMode::DestroyClear, "", true);
  for (const auto& group : mResLoadedByGroup.GetValueList()) group->Clear();
  mResLoadedByGroup.Clear();
  // What no group reached (records whose destroy step was refused) still gives up its bundle.
  std::vector<std::shared_ptr<XResource>> left;
  // The records are copied out so that a change to the table while they give up their bundles
  // cannot invalidate the loop.
  left.reserve(mResBundleLoaded.size());
  for (const auto& [name, record] : mResBundleLoaded) left.push_back(record);
  for (const auto& record : left) record->DestroyResBundle(true);
  mResBundleLoaded.clear();
  mBundleNamesBindTag.clear();
  mBundleNamePrefixBindTags.Clear();
  if (RES_MANIFEST) {
    // The object is destroyed while the pointer still holds it; the reset comes after.
    engine::DestroyImmediate(RES_MANIFEST.get());
    RES_MANIFEST.reset();
  }
  // Written after the tables are cleared, so the bundle total in this line reads 0.
  XLog::Log("[", mManagerName, "] destroyed ", FormatBundlesStatus());
  // Another manager may already have taken the static slot; it must not be cleared by this one.
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

// ---- Tag bindings -----------------------------------------------------------------------------

void XResourceManager::AddBundleNameBindToTag(const std::string& bundleName, const std::string& resTag) {
  // The first binding of a name wins: binding a name to "A" and then to "B" leaves it at "A".
  mBundleNamesBindTag.try_emplace(bundleName, resTag);
}

std::optional<std::string> XResourceManager::FindResTagBinToBundleName(const std::string& bundleName) const {
  auto it = mBundleNamesBindTag.find(bundleName);
  // An unbound name gives no value, which keeps it apart from a name bound to an empty tag.
  if (it == mBundleNamesBindTag.end()) return std::nullopt;
  return it->second;
}

void XResourceManager::AddBundleNamePrefixBindToTag(const std::string& namePrefix, const std::string& resTag) {
  mBundleNamePrefixBindTags.Add(namePrefix, resTag);
}

std::optional<std::string> XResourceManager::FindResTagBinToNamePrefix(const std::string& bundleName) const {
  // Keys and values are parallel lists, matched by index. The first matching prefix in list order
  // wins, not the longest: with "ui/" ahead of "ui/main/", the name "ui/main/x" gets the tag of
  // "ui/".
  const auto& prefixes = mBundleNamePrefixBindTags.GetKeyList();
  for (size_t i = 0; i < prefixes.size(); ++i)
    if (XString::StringStartWith(bundleName, prefixes[i], true))
      return mBundleNamePrefixBindTags.GetValueList()[i];
  return std::nullopt;
}

// ---- Status and group forwards ----------------------------------------------------------------

std::string XResourceManager::FormatBundlesStatus(const std::optional<std::string>& tips) {
  // Builds one line such as "total = 3 | A = 2 | B = 1". The total comes from the table of loaded
  // bundles and the other numbers from the groups, so the two are counted independently.
  std::string text = "total = " + std::to_string(mResBundleLoaded.size());
  for (const auto& group : mResLoadedByGroup.GetValueList())
    text += " | " + group->GetResourceTag() + " = " + std::to_string(group->GetGroupResCount());
  // Only in develop mode are the per-group details built and saved. The tips go with them and do
  // not appear in the returned text.
  if (XEngineVarient::IsDevelopMode()) {
    std::string detail;
    for (const auto& group : mResLoadedByGroup.GetValueList()) detail += group->FormatBundlesStatus() + "\n";
    XResourceUtility::SaveBundleGroupStatus(tips, detail, false);
  }
  return text;
}

std::string XResourceManager::DoFormatBundlesStatus(const std::optional<std::string>& tips) {
  if (XResourceManager* m = Instance()) return m->FormatBundlesStatus(tips);
  return {};
}

std::vector<std::string> XResourceManager::GetResourceTagList() const { return mResLoadedByGroup.GetKeyList(); }

std::vector<std::string> XResourceManager::DoGetResourceTagList() {
  if (XResourceManager* m = Instance()) return m->GetResourceTagList();
  return XResourceUtility::EmptyStringArray;
}

int32_t XResourceManager::GetResourceGroupResCount(const std::string& resourceTag) const {
  // An unknown tag gives 0, the same as a group without resources, and the lookup creates no
  // group.
  const auto group = FindResourceGroup(resourceTag);
  return group ? group->GetGroupResCount() : 0;
}

int32_t XResourceManager::DoGetResourceGroupResCount(const std::string& resourceTag) {
  if (XResourceManager* m = Instance()) return m->GetResourceGroupResCount(resourceTag);
  return 0;
}

int64_t XResourceManager::GetResourceGroupResSize(const std::string& resourceTag) const {
  const auto group = FindResourceGroup(resourceTag);
  return group ? group->GetGroupResLength() : 0;
}

int64_t XResourceManager::DoGetResourceGroupResSize(const std::string& resourceTag) {
  if (XResourceManager* m = Instance()) return m->GetResourceGroupResSize(resourceTag);
  return 0;
}

void XResourceManager::SetResourceGroupResMaxSize(const std::string& resourceTag, int64_t size) {
  // Unlike the getters, this creates the group when it is absent, so a limit can be set before the
  // tag's first bundle is loaded.
  GetOrCreateResourceGroup(resourceTag)->SetGroupResMaxLength(size);
}

void XResourceManager::DoSetResourceGroupResMaxSize(const std::string& resourceTag, int64_t size) {
  if (XResourceManager* m = Instance()) m->SetResourceGroupResMaxSize(resourceTag, size);
}

std::shared_ptr<XResIdleClearOp> XResourceManager::DoUI_SetIdleClear(const std::string& tag, int32_t maxMS,
                                                                     script::LuaFunctionPtr luaFunc) {
  XResourceManager* m = Instance();
  // The manager can exist without a cleaner, as during its destruction, so both are checked. The
  // caller must expect null.
  return m && m->mResIdleCleaner ? m->mResIdleCleaner->UI_SetIdleClear(tag, maxMS, std::move(luaFunc)) : nullptr;
}
void XResourceManager::DoUI_RemoveIdleClear() {
  if (XResourceManager* m = Instance(); m && m->mResIdleCleaner) m->mResIdleCleaner->UI_RemoveIdleClear();
}
void XResourceManager::DoUI_StartIdleClear() {
  if (XResourceManager* m = Instance(); m && m->mResIdleCleaner) m->mResIdleCleaner->UI_StartIdleClear();
}
bool XResourceManager::DoUI_IsIdleClearing() {
  XResourceManager* m = Instance();
  return m && m->mResIdleCleaner && m->mResIdleCleaner->UI_IsIdleClearing();
}
bool XResourceManager::DoUI_StopIdleClear() {
  XResourceManager* m = Instance();
  // False also covers the case where there is no manager or no cleaner to stop.
  return m && m->mResIdleCleaner && m->mResIdleCleaner->UI_StopIdleClear();
}
