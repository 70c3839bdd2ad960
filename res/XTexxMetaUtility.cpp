/*
 * Finds texture metadata under a cleaned-up name, first in the cache, then by loading it from its
 * bundle. FindTexxMeta makes the key and LoadTexxMeta stores the asset under the same key. A
 * failed load is not stored, so the next lookup tries again.
 */
#include "res/XTexxMetaUtility.h"

#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"
#include "res/XResourceInterface.h"
#include "res/XResourceTag.h"

bool XTexxMetaAsset::SetOriSize(float x, float y) {
  const bool changed = x != texxScaleX_ori || y != texxScaleY_ori;
  // Tested before the base is overwritten, as it needs the old one. With base 2 and x 3, a scale
  // of 2 becomes 3 while a scale of 5 stays.
  if (texxScaleX == texxScaleX_ori || texxScaleX == 1) texxScaleX = x;
  texxScaleX_ori = x;
  if (texxScaleY == texxScaleY_ori || texxScaleY == 1) texxScaleY = y;
  texxScaleY_ori = y;
  return changed;
}

std::shared_ptr<XTexxMetaAsset> XTexxMetaUtility::FindTexxMeta(const std::optional<std::string>& texxName) {
  if (!texxName || texxName->empty()) return nullptr;
  std::string key = *texxName;
  static constexpr std::string_view kClone = "(Clone)";
  // With the lowering below, "Hero(Clone)(Clone)" ends up as "hero".
  for (size_t at = key.find(kClone); at != std::string::npos; at = key.find(kClone, at)) key.erase(at, kClone.size());
  key = XString::ToLowerAscii(key);
  if (!gTexxMetaDict) gTexxMetaDict = std::make_unique<Cache>();
  if (auto it = gTexxMetaDict->find(key); it != gTexxMetaDict->end()) {
    if (it->second && !it->second->IsDestroyed()) return it->second;
    // An asset destroyed elsewhere is dropped here and loaded afresh.
    gTexxMetaDict->erase(it);
  }
  return LoadTexxMeta(key);
}

std::shared_ptr<XTexxMetaAsset> XTexxMetaUtility::LoadTexxMeta(const std::string& key) {
  auto asset = std::dynamic_pointer_cast<XTexxMetaAsset>(XResourceInterface::FindScriptableObj(
      XEngineConst::BundleName_TexxMeta, XEngineConst::BundleName_TexxMeta, key, XResourceTag::RESOURCE_TAG_GAME));
  if (!asset) {
    XLog::LogError("Load TexxMeta asset nil | ", key);
    return nullptr;
  }
  // The load may have run code that dropped the cache.
  if (!gTexxMetaDict) gTexxMetaDict = std::make_unique<Cache>();
  (*gTexxMetaDict)[key] = asset;
  return asset;
}

void XTexxMetaUtility::DestroyTexxMeta() {
  if (gTexxMetaDict) gTexxMetaDict->clear();
  gTexxMetaDict.reset();
}
