#pragma once
// XUManager: the base component of every registered manager.
//
// The manager contract, followed by every manager:
//   creation step (Awake):  set mManagerName, XUManager::Awake(), set the class's static instance,
//                           then its own set-up;
//   InitStart():            XUManager::InitStart() and its own start; false on failure (may set
//                           mManagerLastError); asynchronous work reports through ManagerInitDone;
//   first frame (Start):    the base only, which counts the manager as alive in the registry;
//   destruction (OnDestroy): OnDestroyBefore(), its own teardown, clear the static instance,
//                           then XUManager::OnDestroy() (one manager less alive).

#include <functional>
#include <optional>
#include <string>

#include "engine/MonoBehaviour.h"

class XUManager : public engine::MonoBehaviour {
 public:
  // Completion of an asynchronous initialisation step: 0 is success, anything else failure.
  using ManagerInitDone = std::function<void(int ret)>;

  bool InitStart() { return true; }
  // Stops every per-frame task of the component.
  void OnDestroyBefore() { StopAllCoroutines(); }

  const std::string& GetManagerName() const { return mManagerName; }
  void SetManagerName(std::string name) { mManagerName = std::move(name); }
  const std::string& GetManagerLastError() const { return mManagerLastError; }
  void SetManagerLastError(std::string error) { mManagerLastError = std::move(error); }
  // "[name]", fixed at its first use.
  const std::string& ManagerTitle();

  std::string mManagerName;
  std::string mManagerLastError;

 protected:
  void Awake() override {}
  // No manager has a first-frame step of its own: this one counts every started manager.
  void Start() final;
  void OnDestroy() override;

 private:
  std::optional<std::string> mManagerTitle;
};
