#pragma once
// XEngine: the manager registry. A name-to-component table of the managers on the root object,
// and the count of managers alive, whose first fall to 0 runs the launcher's final step.
// Main thread only.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "foundation/XLog.h"

// Asking for a registered manager under a type it does not have.
class XManagerTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XEngine {
 public:
  static XEngine& Instance();

  // Name of the root object: "XEngine" until the launcher sets the application's name.
  static const std::string& GameName();
  static void SetGameName(std::string name);
  // The root object, found by its name on first use and again whenever the stored one is gone.
  static engine::GameObject* ZelmoraObject();

  // Adds a T to the root object under the name; its creation step runs inside this call. False
  // with "Error AddManager Duplication <name>" when the name is already held by a live manager.
  template <class T>
  bool AddManager(const std::string& typeName) {
    if (HasLiveEntry(typeName)) {
      XLog::LogError("Error AddManager Duplication ", typeName);
      return false;
    }
    engine::GameObject* root = ZelmoraObject();
    if (!root) {
      XLog::LogError("Error AddManager no root object ", GameName(), " | ", typeName);
      return false;
    }
    T* manager = root->AddComponent<T>();
    mManagerDict[typeName] = engine::Ref<engine::Component>(manager);
    return true;
  }

  // Null when the name is not registered or its manager is gone; XManagerTypeError when the
  // registered manager is not a T.
  template <class T>
  T* GetManager(const std::string& typeName) const {
    auto it = mManagerDict.find(typeName);
    if (it == mManagerDict.end()) return nullptr;
    engine::Component* c = it->second.Get();
    if (!c) return nullptr;
    T* typed = dynamic_cast<T*>(c);
    if (!typed) throw XManagerTypeError("GetManager type mismatch | " + typeName);
    return typed;
  }

  // Destroys the manager at the end of the frame and drops the entry at once; false when the
  // name is not registered.
  bool RemoveManager(const std::string& typeName);

  void OnManagerStart();
  // One manager less; at 0 or below the count becomes 1000 and OnEngineDestroyed runs once.
  void OnManagerDestroyed();
  int GetManagerAliveCnt() const { return mManagerAliveCnt; }
  int GetManagerCount() const { return static_cast<int>(mManagerDict.size()); }

  std::function<void()> OnEngineDestroyed;

  // Test fixtures only: an empty table, no manager alive, no final step set, the root's first
  // name and no root found yet, as a new process has them. The client never calls it.
  static void ResetRegistry();

 private:
  XEngine() = default;
  bool HasLiveEntry(const std::string& typeName) const;

  static inline std::map<std::string, engine::Ref<engine::Component>> mManagerDict;
  static inline int mManagerAliveCnt = 0;
};
