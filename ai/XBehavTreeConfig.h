#pragma once
// The store of one behaviour-tree manager: parsed configurations and pools of idle trees, both
// keyed by bundle path alone (two requests with one bundle path and different file names share
// a configuration and a pool). Configurations come from text assets of the behaviour-tree bundle
// through the resource interface's synchronous find. Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class XBehavTree;
struct XBehavTreeConfig_Json;

class XBehavTreeConfig {
 public:
  XBehavTreeConfig();
  ~XBehavTreeConfig();
  XBehavTreeConfig(const XBehavTreeConfig&) = delete;
  XBehavTreeConfig& operator=(const XBehavTreeConfig&) = delete;

  std::unordered_map<std::string, std::shared_ptr<const XBehavTreeConfig_Json>> btConfigList;
  std::unordered_map<std::string, std::vector<std::shared_ptr<XBehavTree>>> btTreeCacheList;

  std::shared_ptr<const XBehavTreeConfig_Json> FindBehavTreeConfig(const std::string& btBundlePath,
                                                                   const std::string& btFileName) const;
  // The kept configuration, or one loaded and parsed now (kept only when it parsed).
  std::shared_ptr<const XBehavTreeConfig_Json> LoadBehavTreeConfig(const std::string& btBundlePath,
                                                                   const std::string& btFileName);
  std::shared_ptr<XBehavTree> LoadBehavTreeFromConfig(const std::string& btBundlePath,
                                                      const std::string& btFileName);
  // The most recently returned idle tree of the bundle path (a destroyed one is never handed
  // out), else a new one.
  std::shared_ptr<XBehavTree> BehavTreeTakeFromCache(const std::string& btBundlePath,
                                                     const std::string& btFileName);
  // The tree keeps its node state. Null, destroyed and already pooled trees are ignored.
  void BehavTreeReturnToCache(const std::shared_ptr<XBehavTree>& btTree, const std::string& btBundlePath);
  void ClearBehavTreePool();
  void Destroy();

  // Text assets fetched so far (each load of a configuration that was not kept yet fetches one).
  int32_t assetLoadCount = 0;
};
