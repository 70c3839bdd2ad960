/*
 * Finds assets by loading their bundles on the spot and keeps the resulting records by bundle name
 * and, through groups, by resource tag. FindResource turns the request into a table key,
 * LoadBundleResource reuses or builds the record behind it, and the asset is then taken from that
 * record. A new record gets its dependencies first, then its own bundle, and is entered in the
 * table last. The lookups at the end translate between plain and hashed bundle names for the web
 * build and list the chunks of a Lua bundle.
 */
#include "res/XResourceManager.h"

#include "core/XEngineVarient.h"
#include "core/script/XLuaCallUtil.h"
#include "core/script/XLuaLoader.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"
#include "res/XAssetBundle.h"
#include "res/XResClearMode.h"
#include "res/XResource.h"
#include "res/XResourceGroup.h"
#include "res/XResourceUtility.h"

namespace {

const char* Bool(bool b) { return b ? "True" : "False"; }

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test must come first: with a shorter s the subtraction would wrap around and compare
  // would throw.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A hashed name: the plain name without ".jet", a separator, the hash and ".jet".
constexpr size_t kHashedExtra = 1 + XResource::nameHashLength + 4;

}  // namespace

// Made on first use and the same object afterwards, so a caller can recognise the placeholder by
// comparing pointers.
std::shared_ptr<engine::Object>& XResourceManager::UndefObject() {
  static std::shared_ptr<engine::Object> object = std::make_shared<engine::Object>("UndefObject");
  return object;
}

void XResourceManager::Awake() {
  mManagerName = XManagerName::Resource;
  XUManager::Awake();
  gInstance = this;
  mResIdleCleaner = std::make_unique<XResourceIdleCleaner>();
}

void XResourceManager::Update() {
  if (mResIdleCleaner) mResIdleCleaner->OnUpdate();
}

// ---- The loaded table -------------------------------------------------------------------------

bool XResourceManager::IsBundleLoaded(const std::string& bundleName) const {
  return mResBundleLoaded.count(bundleName) != 0;
}

// The result shares ownership, so the record stays alive for the caller even when it is taken out
// of the table meanwhile.
std::shared_ptr<XResource> XResourceManager::FindBundleLoaded(const std::string& bundleName) const {
  auto it = mResBundleLoaded.find(bundleName);
  return it == mResBundleLoaded.end() ? nullptr : it->second;
}

void XResourceManager::AddResBundleLoaded(const std::shared_ptr<XResource>& record,
                                          const std::shared_ptr<XResource>& parent) {
  if (!record) return;
  const std::string& name = record->GetBundleName();
  if (parent)
    XBundleLog(name, "[XResourceManager.AddResBundleLoaded] | [Childs] | ", parent->GetBundleName(), " | ",
               name, " | ", record->GetResourceTag(), " | resExist_XBundle is ",
               Bool(record->IsValidAssetBundle()));
  else
    XBundleLog(name, "[XResourceManager.AddResBundleLoaded] | [Parent] | ", name, " | ",
               record->GetResourceTag(), " | resExist_XBundle is ", Bool(record->IsValidAssetBundle()));
  // The first record of a name wins. For a duplicate the function only logs and returns: the
  // listed record keeps its group and gets no link to this parent.
  const auto [at, entered] = mResBundleLoaded.try_emplace(name, record);
  if (!entered) {
    const auto& listed = at->second;
    XBundleLog(name, "[XResourceManager.AddResBundleLoaded] | ExistIn ResBundleLoaded | ", name, " | ",
               parent ? parent->GetBundleName() : std::string(), " | ", record->GetResourceTag(),
               " | resExist_XBundle is ", Bool(listed->IsValidAssetBundle()), " | resExist_ref is ",
               listed->GetReferenceCount());
    return;
  }
  if (parent) record->AddResParent(parent);
  // The group follows the record's own tag, not the parent's.
  auto group = GetOrCreateResourceGroup(record->GetResourceTag());
  // The record is wholly entered before the group counts its size: that step may call the
  // scripts' budget handler, which may clear the record again.
  record->SetResGroupRef(group);
  group->AddToResourceGroup(record);
}

// The group is left first and the erase comes last, because the table may hold the last shared
// pointer to the record, which must not be touched after that. Comparing addresses keeps a newer
// record of the same name listed.
void XResourceManager::RemoveResBundleLoaded(const XResource& record) {
  if (auto group = record.GetResGroupRef()) group->DeleteGroupResByName(record);
  auto it = mResBundleLoaded.find(record.GetBundleName());
  if (it != mResBundleLoaded.end() && it->second.get() == &record) mResBundleLoaded.erase(it);
}

// ---- Groups ---------------------------------------------------------------------------------------

std::shared_ptr<XResourceGroup> XResourceManager::FindResourceGroup(const std::string& resourceTag) const {
  std::shared_ptr<XResourceGroup> group;
  mResLoadedByGroup.TryGetValue(resourceTag, group);
  return group;
}

std::shared_ptr<XResourceGroup> XResourceManager::GetOrCreateResourceGroup(const std::string& resourceTag) {
  if (auto group = FindResourceGroup(resourceTag)) return group;
  auto group = XResourceGroup::Create(resourceTag);
  mResLoadedByGroup.Add(resourceTag, group);
  return group;
}

// ---- Synchronous road -----------------------------------------------------------------------------

std::string XResourceManager::FormatRequestBundleName(const std::string& bundleName,
                                                      const std::string& bundlePath) {
  // The path serves only when no name was given, and the result may still be empty, which
  // FindResource checks. With the extension ".jet", "ui/main" becomes "ui/main.jet" and
  // "ui/main.jet" stays as it is; the comparison is case-sensitive.
  if (bundleName.empty()) return XUtility::FormatBundleNameByPath(bundlePath, true);
  if (!EndsWith(bundleName, XEngineConst::XBundleExt)) return bundleName + XEngineConst::XBundleExt;
  return bundleName;
}

std::shared_ptr<engine::Object> XResourceManager::FindResource(
    const engine::AssetType& type, const std::string& bundleName, const std::string& bundlePath,
    const std::string& assetPath, const std::string& resourceTag, const script::LuaFunctionPtr& luaFunc) {
  // The script function always gets 1 here; the result tells whether an asset was found.
  auto answer = [&](const std::shared_ptr<engine::Object>& result, const XResource* record) {
    try {
      // With a record the script gets five values, ending in bundle name and tag; without one it
      // gets only the code, the result and the bundle path.
      if (record)
        XLuaCallUtil::CallFunction(true, luaFunc, 1, result, bundlePath, record->GetBundleName(),
                                   record->GetResourceTag());
      else
        XLuaCallUtil::CallFunction(true, luaFunc, 1, result, bundlePath);
    } catch (const std::exception& e) {
      XLog::LogError("FindResource | ", bundleName, " | ", e.what());
      if (luaFunc) luaFunc->Release();
    }
    // The result is returned even when the script call threw, so a script error does not cost the
    // native caller its asset.
    return result;
  };
  // Editor mode answers before any name is formatted and leaves the loaded table and the groups
  // alone. It passes no record, so the script gets the short form even when the asset was found.
  if (XEngineVarient::GetResMode() == XResMode::Editor)
    return answer(
        XResourceUtility::FindResourceInEditor<engine::Object>(bundleName, bundlePath, assetPath, true),
        nullptr);
  const std::string name = FormatRequestBundleName(bundleName, bundlePath);
  if (name.empty()) {
    XLog::LogError("bundleName empty");
    return answer(nullptr, nullptr);
  }
  const auto record = LoadBundleResource(name, resourceTag);
  if (!record) return answer(nullptr, nullptr);
  // Types that need no asset get the placeholder, so a non-null result still tells that the bundle
  // was loaded; assetPath is not used for them.
  std::shared_ptr<engine::Object> result =
      XResourceUtility::IsNoNeedLoadAssetByType(type) ? UndefObject() : record->XLoadAsset(assetPath, type);
  return answer(result, record.get());
}

// A null resParent marks a requested bundle, a non-null one a dependency being loaded for that
// parent.
std::shared_ptr<XResource> XResourceManager::LoadBundleResource(const std::string& bundleName,
                                                                const std::string& resourceTag,
                                                                const std::shared_ptr<XResource>& resParent) {
  std::shared_ptr<XResource> record = FindBundleLoaded(bundleName);
  if (!record) record = XResource::Create(bundleName, resourceTag);
  // A bundle already loaded is reused as it is: its dependencies are not visited again and
  // resourceTag is ignored, so a bundle loaded under "a" and requested under "b" stays in group
  // "a".
  if (record->IsValidAssetBundle()) {
    if (resParent) record->AddResParent(resParent);
    return record;
  }
  // This test ends the recursion after one level. If A lists B and C, both are loaded here with A
  // as their parent, and those calls skip this block.
  if (!resParent) {
    // The list is flat already: a dependency's own dependencies are not expanded. One that fails
    // does not stop the bundle.
    for (const std::string& depend : FindResBundleDepends(bundleName))
      LoadBundleResource(depend, resourceTag, record);
  }
  auto wrapper = XAssetBundle::DoLoadXBundle(bundleName);
  if (!wrapper) {
    // A new record is destroyed here, dropping the links its dependencies got above.
    record->XResourceRelease(-1, true, {}, "+++ Load_nil");
    return nullptr;
  }
  XBundleLog(bundleName, "[XResourceManager.LoadBundleResource] Load BundleResource | bundle loaded | ",
             record->GetResourceTag());
  // The bundle must be in place before the record is entered, since entering it makes the group
  // count its size.
  record->SetXAssetBundle(std::move(wrapper));
  AddResBundleLoaded(record, resParent);
  return record;
}

// ---- Lookups --------------------------------------------------------------------------------------

std::vector<std::string> XResourceManager::FindResBundleDepends(const std::string& bundleName) const {
  // Without a manifest a bundle counts as having no dependencies and is loaded alone.
  if (!RES_MANIFEST) return EmptyStringArray;
  if (XEngineVarient::GetResMode() != XResMode::ResWebGL) return RES_MANIFEST->GetAllDependencies(bundleName);
  std::vector<std::string> out;
  // In the web build the manifest works with hashed names while the loaded table uses plain ones,
  // so the name is translated on the way in and each result on the way out.
  for (const std::string& hashed : RES_MANIFEST->GetAllDependencies(FindBundleWithHashName(bundleName)))
    out.push_back(FormatResBundleNoHash(hashed));
  return out;
}

bool XResourceManager::IsBundleExistWithHashName(const std::string& name) const {
  // The keys are plain names, so the argument is the plain name and not the hashed one.
  return ALL_BUNDLES && ALL_BUNDLES->count(name) != 0;
}

std::string XResourceManager::FindBundleWithHashName(const std::string& name) const {
  if (!ALL_BUNDLES) return name;
  auto it = ALL_BUNDLES->find(name);
  // An unlisted name, or one listed with an empty hashed name, comes back unchanged, so the caller
  // still has a name to ask for.
  return it != ALL_BUNDLES->end() && !it->second.empty() ? it->second : name;
}

std::string XResourceManager::FormatResBundleNoHash(const std::string& hashName) const {
  // A name this short has nothing left once the separator, hash and extension are cut, so it is
  // returned as it is. Longer names are cut by length alone without looking for a hash, so pass
  // only hashed ones.
  if (hashName.size() <= kHashedExtra) return hashName;
  return hashName.substr(0, hashName.size() - kHashedExtra) + XEngineConst::XBundleExt;
}

std::vector<std::string> XResourceManager::GetLuaPathInLuaBundle(const std::string& bundleName) {
  if (!XResourceUtility::IsLuaBundle(bundleName)) return EmptyStringArray;
  // Called only to get the bundle loaded; its result is dropped and the record is fetched from the
  // table below. That lookup must format the name from the same arguments, or it would search
  // under another key.
  FindResource<engine::Object>(bundleName, bundleName, "", "lua");
  const auto record = FindBundleLoaded(FormatRequestBundleName(bundleName, bundleName));
  // After a failed load no record is listed, and a listed record can be without a bundle, so both
  // are tested before the asset names are read.
  if (!record || !record->IsValidAssetBundle()) return EmptyStringArray;
  std::vector<std::string> out;
  for (const std::string& asset : record->GetXAssetBundle()->GetBundleAssetNames())
    out.push_back(XLuaLoader::FormatAssetPathToCodePath(asset));
  return out;
}
