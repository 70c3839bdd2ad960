/*
 * Chooses a bundle's owning tag, links it with other bundles, loads assets from it and tears it
 * down. Counted releases and direct clears both end in XOnDestroy, which calls RemoveResParent on
 * each dependency, so a teardown travels down the dependency graph. The clear mode and the
 * starting group's tag are passed along unchanged, and each record reached decides by them whether
 * it may go. Records must be owned by shared pointers before they are linked.
 */
#include "res/XResource.h"

#include <vector>

#include "core/ZelmoraLauncher.h"
#include "engine/Sprite.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "res/XResClearMode.h"
#include "res/XResourceManager.h"
#include "res/XResourceTag.h"
#include "res/XResourceUtility.h"

namespace {

const char* Bool(bool b) { return b ? "True" : "False"; }

// Precedence matters: a preset tag wins, then a tag bound to the bundle name, then for atlases one
// derived from the name, and only then the caller's own tag. An atlas with none of these falls to
// the UI tag, another bundle to the undefined tag.
std::string ResolveTag(const std::string& bundleName, const std::string& resourceTag, bool isAtlas) {
  if (XResourceTag::IsPresetResTag(resourceTag)) return resourceTag;
  if (auto bound = XResourceUtility::FindResTagBinToBundleName(bundleName)) return *bound;
  if (isAtlas) {
    if (auto derived = XResourceUtility::GetResTagFromSpriteAtlasBundle(bundleName)) return *derived;
  }
  if (!resourceTag.empty()) return resourceTag;
  return isAtlas ? XResourceTag::RESOURCE_TAG_UI : XResourceTag::RESOURCE_TAG_UNDEFINED;
}

}  // namespace

bool XBundleLogOn() { return ZelmoraLauncher::IsPrintBundleLog(); }

void XBundleLogLine(const std::string& bundleName, const std::string& line) {
  if (ZelmoraLauncher::PrintBundleMatchLogOnly()) {
    if (XLog::LogBundleIsMatchName(bundleName)) XLog::LogBundleLogWithName(bundleName, line);
    return;
  }
  XLog::LogBundleLog(line);
}

XResource::XResource(const std::string& bundleName, const std::string& resourceTag)
    : mBundleName(bundleName),
      mIsSpriteAtlas(bundleName.find(XEngineConst::XSpriteAtlasExt) != std::string::npos) {
  // Set in the body because mResourceTag is declared before the name and the atlas flag; an
  // initializer would read both before they are constructed.
  mResourceTag = ResolveTag(mBundleName, resourceTag, mIsSpriteAtlas);
}

void XResource::SetXAssetBundle(std::shared_ptr<XAssetBundle> wrapper) {
  // Without this test, storing the same wrapper again would destroy the bundle and then keep it.
  if (wrapper == mXAssetBundle) return;
  if (mXAssetBundle) {
    XLog::LogWarning("SetXAssetBundle Existed | ", mBundleName);
    mXAssetBundle->DestroyBundle(true);
  }
  mXAssetBundle = std::move(wrapper);
}

int32_t XResource::XResourceRelease(int32_t ret, bool unloadObj, const std::string& fromGroupTag,
                                    const std::string& reason) {
  const auto keep = weak_from_this().lock();  // the destroy step may drop the last owner
  const int32_t count = XRelease(ret, unloadObj, fromGroupTag, reason);
  if (count >= -5 && count <= -1) XLog::LogWarning("refCnt = ", count, " ResName = ", mBundleName);
  return count;
}

void XResource::AddResParent(const std::shared_ptr<XResource>& parent) {
  if (!parent) return;
  // The insertion fails for a parent name already present, so the count rises once per name: from
  // 1, parents A and B make it 3, and linking A again leaves 3.
  if (mResParentList.emplace(parent->GetBundleName(), parent).second) XAddRef();
  parent->AddResDepend(shared_from_this());
}

void XResource::AddResDepend(const std::shared_ptr<XResource>& child) {
  if (child) mResDependList.Add(child->GetBundleName(), child);
}

// Gives back the parent's reference and, once no parent is left, the record's own. With one parent
// the count goes 2, 1, 0 and the destroy step runs; with two it goes from 3 to 2 and stops.
void XResource::RemoveResParent(const XResource& parent, int32_t ret, bool unloadObj,
                                const std::string& fromGroupTag) {
  const auto keep = weak_from_this().lock();
  // The parent may be destroyed by what follows; its name is all this step needs.
  const std::string parentName = parent.GetBundleName();
  // An unknown or already removed parent ends here, so a repeated call cannot release twice.
  if (mResParentList.erase(parentName) == 0) return;
  const int32_t count =
      XResourceRelease(ret, unloadObj, fromGroupTag, "[DelBundle] [Childs] [OnRemoveParent]");
  XBundleLog(mBundleName, "[XResource.RemoveResParent] BeingDependResToRemoveParent | unload | ",
             mResourceTag, " | fromGroupTag ", fromGroupTag, " | ret ", XResClearModeName(ret), " | ref ",
             count, " | parents ", GetResParentCount(), " | parentName ", parentName);
  if (!mResParentList.empty()) return;
  // Only its line matters here: the release below reaches the destroy step, which checks again.
  CheckResCanDestroyFromGroupTag(ret, fromGroupTag, "RemoveResParent-NoParent");
  XResourceRelease(ret, unloadObj, fromGroupTag, "[DelBundle] [Childs] [OnNoParent]");
}

// The order of the tests sets how strong each mode is. A bundle in the loader list is left alone
// in any mode; force and destroy clears then ignore parents and count, a scene clear does so
// except for some atlases, and the remaining modes go through the count.
bool XResource::ClearCheckResource(int32_t clearMode, bool bUnloadAllObject, const std::string& fromGroupTag,
                                   const std::string& reason) {
  const auto keep = weak_from_this().lock();
  if (XResourceUtility::IsInLoaderList(mBundleName)) {
    XBundleLog(mBundleName, "[XResource.ClearCheckResource] |  cancel clear when in loaderList | ",
               mBundleName, " | ", XResClearModeName(clearMode));
    return false;
  }
  const auto mode = static_cast<XResClearMode>(clearMode);
  if (mode == XResClearMode::ForceClear || mode == XResClearMode::DestroyClear) {
    XOnDestroy(clearMode, bUnloadAllObject, fromGroupTag, reason);
    return true;
  }
  // Reached by the weaker modes only: an atlas stays unless its loaded objects are to be unloaded
  // too.
  if (mIsSpriteAtlas && !bUnloadAllObject) return false;
  if (mode == XResClearMode::SceneClear) {
    XOnDestroy(clearMode, bUnloadAllObject, fromGroupTag, reason);
    return true;
  }
  // A bundle still needed by a parent, or whose tag persists in this mode, keeps its count
  // untouched. Otherwise one reference is released: 1 becomes 0 and reports true, while an extra
  // XResourceAddRef makes it 2 to 1 and false.
  if (!IsResNoParent() || XResourceUtility::IsPersistResourceTag(mResourceTag, mode)) return false;
  return XResourceRelease(clearMode, bUnloadAllObject, fromGroupTag, reason) == 0;
}

void XResource::DestroyResBundle(bool unloadAllLoadedObjects) {
  XBundleLog(mBundleName, "[XResource.DestroyResBundle] | destroy res Bundle | ", mResourceTag,
             " | unloadAll is ", Bool(unloadAllLoadedObjects), " | mXAssetBundle is ",
             Bool(mXAssetBundle != nullptr));
  if (!mXAssetBundle) return;
  // Moved out first, so the record already reports no bundle while the wrapper is being destroyed,
  // and a nested call finds nothing to destroy.
  const auto wrapper = std::move(mXAssetBundle);
  mXAssetBundle.reset();
  wrapper->DestroyBundle(unloadAllLoadedObjects);
}

// Keeps a group's clear inside that group: a clear started for tag A that reaches a dependency
// tagged B is refused there, unless the mode is DestroyClear. An empty group tag sets no limit.
bool XResource::CheckResCanDestroyFromGroupTag(int32_t ret, const std::string& fromGroupTag,
                                               const std::string& reason) {
  if (ret == static_cast<int32_t>(XResClearMode::DestroyClear) || fromGroupTag.empty() ||
      fromGroupTag == mResourceTag)
    return true;
  const std::string mode = XResClearModeName(ret);
  XBundleLog(mBundleName, "[XResource.CheckResCanDestroyFromGroupTag] | IgnoreOnXDestroy | ", mode, " | ",
             reason, " | ", mBundleName, " | ", mode, " | ", mResourceTag, " | fromGroupTag-", fromGroupTag,
             " | ref_count-", GetReferenceCount());
  return false;
}

void XResource::XOnDestroy(int32_t ret, bool unloadObj, const std::string& fromGroupTag,
                           const std::string& reason) {
  // The record stays alive until this step and the cascade through its dependencies return.
  const auto keep = weak_from_this().lock();
  // Tested before anything changes, so a refused record keeps its bundle, dependency links and
  // table entry.
  if (!CheckResCanDestroyFromGroupTag(ret, fromGroupTag, reason)) return;
  XBundleLog(mBundleName, "[XResource.XOnDestroy] | ret ", ret, " | ", reason, " | ", mBundleName, " | ",
             XResClearModeName(ret), " | ", mResourceTag, " | fromGroupTag-", fromGroupTag, " | ref_count-",
             GetReferenceCount());
  // Must precede the unload: GetBundleSize is 0 once the wrapper is gone, and the group would then
  // subtract nothing from its byte count.
  if (XResourceManager* manager = XResourceManager::Instance()) manager->RemoveResBundleLoaded(*this);
  DestroyResBundle(unloadObj);
  // Over a copy: a dependency's cascade never reaches this list, but the copy keeps each
  // dependency alive through its own step.
  const std::vector<std::shared_ptr<XResource>> depends = mResDependList.GetValueList();
  for (const auto& dependency : depends) dependency->RemoveResParent(*this, ret, unloadObj, fromGroupTag);
  mResDependList.Clear();
  mResGroupRef.reset();
}

std::shared_ptr<engine::Object> XResource::XLoadAsset(const std::string& assetPath,
                                                      const engine::AssetType& type) {
  if (assetPath.empty() || !mXAssetBundle) return nullptr;
  const auto& bundle = mXAssetBundle->GetAssetBundle();
  // The engine bundle can be destroyed while the wrapper still refers to it, so a non-null pointer
  // alone is not enough.
  const bool live = bundle && !bundle->IsDestroyed();
  // Types are compared by the address of their descriptor. A sprite is taken out of the atlas
  // asset by a name formed from the path; other types asked of an atlas bundle use the plain load
  // below.
  if (mIsSpriteAtlas && &type == &engine::AssetTypeOf<engine::Sprite>()) {
    auto atlas =
        live ? bundle->LoadAsset<engine::SpriteAtlas>(XResourceUtility::FormatAtlasAssetPath(mBundleName))
             : nullptr;
    if (!atlas) {
      XLog::LogError("lost asset in bundle | ", mBundleName, " | ", assetPath);
      return nullptr;
    }
    return atlas->GetSprite(XResourceUtility::FormatAtlasSpritePath(assetPath));
  }
  if (!live) {
    XLog::LogError("lost bundle | ", mBundleName, " | ", assetPath);
    return nullptr;
  }
  return bundle->LoadAsset(assetPath, type);
}

std::shared_ptr<engine::AssetBundleRequest> XResource::XLoadAssetAsync(const engine::AssetType& type,
                                                                       const std::string& assetPath) {
  if (assetPath.empty() || !mXAssetBundle) return nullptr;
  const auto& bundle = mXAssetBundle->GetAssetBundle();
  if (!bundle || bundle->IsDestroyed()) {
    XLog::LogError("ab is null | ", mBundleName, " | ", assetPath);
    return nullptr;
  }
  // For an atlas bundle the request yields the atlas whatever type was asked for; the path is not
  // used to pick a sprite, so the caller still has to do that.
  if (mIsSpriteAtlas)
    return bundle->LoadAssetAsync<engine::SpriteAtlas>(XResourceUtility::FormatAtlasAssetPath(mBundleName));
  return bundle->LoadAssetAsync(assetPath, type);
}
