#pragma once
// XSceneManager: loads and unloads the engine's scenes for the scripts, one load at a time, holds
// a new scene back from activating until its data has been read, tells the scripts of each loaded
// scene ("XOnSceneLoaded"), and combines the static meshes of a scene's resource root.
//
// Loads are serialised by LoadSceneRef: an asynchronous load waits in 0.1 s steps until the count
// is 0 and holds it at 1 until the engine reports the scene loaded. The count is only ever lowered
// while above 0, so a scene loaded outside the manager (a direct engine load, which the manager
// never counted) cannot push it below 0 and hold every later load. Unloads are serialised by
// IsSceneUnloading, which the scripts clear after an unload has finished. Main thread only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/XManagerName.h"
#include "core/XUManager.h"
#include "core/script/ScriptState.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

class XSceneManager : public XUManager {
 public:
  static XSceneManager* Instance() { return gInstance; }
  static inline XSceneManager* gInstance = nullptr;

  static inline std::atomic<int32_t> LoadSceneRef{0};
  static inline bool IsSceneUnloading = false;

  static int32_t AddLoadSceneRef() { return LoadSceneRef.fetch_add(1) + 1; }
  static int32_t DelLoadSceneRef() { return LoadSceneRef.fetch_sub(1) - 1; }
  static int32_t GetLoadSceneRef() { return LoadSceneRef.load(); }

  static bool IsSceneInBuildList(const std::string& sceneName);
  // Callers must not start it while another load is in progress; when they do, the load is
  // refused with an error rather than run beside the other.
  static void LoadScene(const std::string& sceneName, engine::LoadSceneMode mode);
  static void LoadSceneAsync(const std::string& sceneName, engine::LoadSceneMode mode);
  void DoLoadSceneAsync(const std::string& sceneName, engine::LoadSceneMode mode);
  static void UnLoadSceneAsync(const std::string& sceneName, script::LuaFunctionPtr luaFunc);
  void DoUnLoadSceneAsync(const std::string& sceneName, script::LuaFunctionPtr luaFunc);

  static void DoStaticMeshCombine(engine::GameObject* goRoot);
  void StaticMeshCombine(engine::GameObject* goRoot);
  void StaticMeshCombine_scene();
  static void TryStaticMeshCombine(engine::GameObject* goRoot);

  bool InitStart() { return XUManager::InitStart(); }

  // The engine's operation of the load in progress, or null.
  const std::shared_ptr<engine::SceneLoadOperation>& mSceneLoadAsnyc() const { return mSceneLoad; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
  void OnSceneUnloaded(engine::Scene) {}
  engine::Task CoLoadSceneAsync(std::string sceneName, engine::LoadSceneMode mode);
  engine::Task CoUnLoadSceneAsync(std::string sceneName, script::LuaFunctionPtr luaFunc);
  engine::Task CoStaticMeshCombine(engine::Ref<engine::GameObject> goRoot);

  std::shared_ptr<engine::SceneLoadOperation> mSceneLoad;
};
