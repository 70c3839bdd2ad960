/*
 * Turns a bundle path into a behaviour tree, trying an idle tree from the pool first, then a kept
 * parsed configuration, then a text asset fetched and decoded on the spot. BehavTreeTakeFromCache
 * is the way in and falls through to LoadBehavTreeFromConfig, which builds a new tree from what
 * LoadBehavTreeConfig supplies. A finished tree goes back through BehavTreeReturnToCache under the
 * path it was taken with, because nothing here checks that tree and path belong together. Failed
 * loads are logged and come back as null.
 */
#include "ai/XBehavTreeConfig.h"

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeConfigJson.h"
#include "foundation/XEngineConst.h"
#include "foundation/XJsonUtil.h"
#include "foundation/XLog.h"
#include "res/XResourceInterface.h"

XBehavTreeConfig::XBehavTreeConfig() = default;
XBehavTreeConfig::~XBehavTreeConfig() = default;

std::shared_ptr<const XBehavTreeConfig_Json> XBehavTreeConfig::FindBehavTreeConfig(
    const std::string& btBundlePath, const std::string& btFileName) const {
  (void)btFileName;
  auto it = btConfigList.find(btBundlePath);
  return it == btConfigList.end() ? nullptr : it->second;
}

std::shared_ptr<const XBehavTreeConfig_Json> XBehavTreeConfig::LoadBehavTreeConfig(
    const std::string& btBundlePath, const std::string& btFileName) {
  if (auto kept = FindBehavTreeConfig(btBundlePath, btFileName)) return kept;
  // Counted before the fetch, so failed attempts count too. Failures are not remembered: three
  // requests for a missing asset add 3 to the count and log three errors.
  ++assetLoadCount;
  std::shared_ptr<engine::TextAsset> asset = XResourceInterface::FindTextAsset(
      XEngineConst::BundleName_XBehavTree, btBundlePath, btFileName, "game");
  if (!asset) {
    XLog::LogError("LoadBehavTreeConfig assetText nil | ", btBundlePath);
    return nullptr;
  }
  const std::string text = asset->text();
  if (text.empty()) {
    XLog::LogError("LoadBehavTreeConfig assetText empty | ", btBundlePath);
    return nullptr;
  }
  std::optional<XBehavTreeConfig_Json> parsed = XJsonUtil::DoJsonDecode<XBehavTreeConfig_Json>(text);
  // Text that decodes but has no tree in it is refused here, so what enters btConfigList below has
  // a tree to build from.
  if (!parsed || !parsed->tree) {
    XLog::LogError("LoadBehavTreeConfig assetText json decode failed | ", btBundlePath);
    return nullptr;
  }
  auto config = std::make_shared<const XBehavTreeConfig_Json>(std::move(*parsed));
  btConfigList[btBundlePath] = config;
  return config;
}

std::shared_ptr<XBehavTree> XBehavTreeConfig::LoadBehavTreeFromConfig(const std::string& btBundlePath,
                                                                      const std::string& btFileName) {
  std::shared_ptr<const XBehavTreeConfig_Json> config = LoadBehavTreeConfig(btBundlePath, btFileName);
  if (!config) {
    XLog::LogError("json config lost | ", btBundlePath);
    XLog::LogError("bt tree create failed | ", btBundlePath);
    return nullptr;
  }
  auto tree = std::make_shared<XBehavTree>();
  if (!tree->CreateBehavTreeFromConfig(*config)) {
    XLog::LogError("bt tree create failed | ", btBundlePath);
    tree->Destroy();
    return nullptr;
  }
  return tree;
}

std::shared_ptr<XBehavTree> XBehavTreeConfig::BehavTreeTakeFromCache(const std::string& btBundlePath,
                                                                     const std::string& btFileName) {
  auto it = btTreeCacheList.find(btBundlePath);
  if (it != btTreeCacheList.end()) {
    auto& pool = it->second;
    while (!pool.empty()) {
      // Newest first: if A and then B were returned and B has been destroyed since, B is dropped
      // here and A is handed out. The flag must be cleared on the way out, or
      // BehavTreeReturnToCache would ignore the tree later.
      std::shared_ptr<XBehavTree> tree = std::move(pool.back());
      pool.pop_back();
      tree->isInTreePool = false;
      if (!tree->IsDestroyed()) return tree;
    }
  }
  return LoadBehavTreeFromConfig(btBundlePath, btFileName);
}

void XBehavTreeConfig::BehavTreeReturnToCache(const std::shared_ptr<XBehavTree>& btTree,
                                              const std::string& btBundlePath) {
  // The pool flag keeps one tree from entering a pool twice, which would hand it to two users at
  // once.
  if (!btTree || btTree->IsDestroyed() || btTree->isInTreePool) return;
  btTree->isInTreePool = true;
  btTreeCacheList[btBundlePath].push_back(btTree);
}

void XBehavTreeConfig::ClearBehavTreePool() {
  // The pools are moved out before their trees are destroyed, so code run by a tree's Destroy that
  // reaches this store cannot disturb the loop.
  auto pools = std::move(btTreeCacheList);
  btTreeCacheList.clear();
  for (auto& [path, pool] : pools)
    for (auto& tree : pool) tree->Destroy();
}

void XBehavTreeConfig::Destroy() {
  ClearBehavTreePool();
  btConfigList.clear();
}
