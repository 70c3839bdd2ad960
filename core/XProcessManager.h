#pragma once
// XProcessManager: one XProcessWatcher per tag, each on a child object named after its tag,
// under the launcher's "XProcess" object. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/XProcessWatcher.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XProcessManager : public engine::MonoBehaviour {
 public:
  using Tag = std::optional<std::string>;

  // The stored component; else the one on "XProcess", added there when missing; null without
  // the "XProcess" object.
  static XProcessManager* Instance();

  std::vector<engine::Ref<XProcessWatcher>> processWatchList;
  std::map<std::string, engine::Ref<XProcessWatcher>> processWatchDict;

  // The tag's watcher, created (child object, component, watchTag) when missing; null for a
  // null or empty tag.
  XProcessWatcher* GetProcessWatcher(const Tag& tag);
  XProcessWatcher* FindProcessWatcher(const Tag& tag) const;
  bool IsProcessWatcherExist(const Tag& tag) const;

  static XProcessWatcher* GetProcWatcher(const Tag& tag);
  static bool IsProcReady(const Tag& tag);
  static void SetProcWatching(const Tag& tag, bool b);
  static void KillProcOnWatch(const Tag& tag);

 protected:
  void OnDestroy() override;

 private:
  // A handle, so a component destroyed before its creation step ran is never reached.
  static inline engine::Ref<XProcessManager> _instance;
};
