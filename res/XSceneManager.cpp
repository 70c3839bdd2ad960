/*
 * Runs scene loads and unloads as coroutines on the manager instance and passes their outcome to
 * Lua. An asynchronous load polls LoadSceneRef until it is 0, raises it, and lets the scene
 * activate once its data is read; the engine's loaded event then reaches OnSceneLoaded, which
 * lowers the count and calls the script. Unloads are gated by IsSceneUnloading and answer through
 * the Lua function they were given. Awake has to run before the static asynchronous calls have any
 * effect, since they go through gInstance.
 */
#include "res/XSceneManager.h"

#include "core/XEngineVarient.h"
#include "core/XLuaManager.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/StaticBatching.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"

namespace {

// Seconds between two polls, for waiting loads and running unloads alike.
constexpr float kStep = 0.1f;

bool InEditorMode() { return XEngineVarient::GetResMode() == XResMode::Editor; }

// The scene's name as the build list gives it: the file name without its extension.
std::string SceneNameOfPath(const std::string& path) {
  // "Assets/Scenes/Main.unity" becomes "Main.unity" here and "Main" on the next line; a path
  // without a slash is taken whole.
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  // Only the last dot counts, so "Level.1.unity" keeps "Level.1".
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

void ReportUnload(const script::LuaFunctionPtr& luaFunc, bool ok) {
  // A script error is logged here, so it cannot break off the unload that reports.
  try {
    XLuaCallUtil::CallFunction(true, luaFunc, ok);
  } catch (const std::exception& e) {
    XLog::LogError("UnLoadSceneAsync | ", e.what());
  }
}

}  // namespace

void XSceneManager::Awake() {
  mManagerName = XManagerName::Scene;
  XUManager::Awake();
  gInstance = this;
  engine::SceneManager::sceneLoaded().Add(
      engine::Callback<void(engine::Scene, engine::LoadSceneMode)>::Bind(this, &XSceneManager::OnSceneLoaded));
  engine::SceneManager::sceneUnloaded().Add(
      engine::Callback<void(engine::Scene)>::Bind(this, &XSceneManager::OnSceneUnloaded));
}

void XSceneManager::OnDestroy() {
  OnDestroyBefore();
  mSceneLoad = nullptr;
  // Removal needs the same object and member that Awake bound, so the two pairs must be changed
  // together.
  engine::SceneManager::sceneLoaded().Remove(
      engine::Callback<void(engine::Scene, engine::LoadSceneMode)>::Bind(this, &XSceneManager::OnSceneLoaded));
  engine::SceneManager::sceneUnloaded().Remove(
      engine::Callback<void(engine::Scene)>::Bind(this, &XSceneManager::OnSceneUnloaded));
  // A newer manager that has registered itself in the meantime stays in place.
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

void XSceneManager::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode) {
  mSceneLoad = nullptr;
  // Only a counted load lowers the count.
  int32_t count = LoadSceneRef.load();
  // A failed exchange reloads count, so the test for above 0 is repeated on the fresh value: 1
  // becomes 0, and 0 stays 0.
  while (count > 0 && !LoadSceneRef.compare_exchange_weak(count, count - 1)) {
  }
  // What XLuaManager.OnXSceneLoaded does; a script error stays the script's.
  try {
    // The count is already lowered, so a script may start the next load from inside this call.
    XLuaManager::CallGameTable("XOnSceneLoaded", {scene.name(), static_cast<int64_t>(mode)});
  } catch (const std::exception& e) {
    XLog::LogError("XOnSceneLoaded | ", e.what());
  }
}

bool XSceneManager::IsSceneInBuildList(const std::string& sceneName) {
  const int n = engine::SceneManager::sceneCountInBuildSettings();
  for (int i = 0; i < n; ++i)
    if (SceneNameOfPath(engine::SceneManager::GetScenePathByBuildIndex(i)) == sceneName) return true;
  return false;
}

void XSceneManager::LoadScene(const std::string& sceneName, engine::LoadSceneMode mode) {
  if (GetLoadSceneRef() != 0) {
    XLog::LogError("LoadScene while another scene load is in progress | ", sceneName);
    return;
  }
  // Raised before the engine call, so a loaded event arriving during that call finds the count at
  // 1.
  AddLoadSceneRef();
  if (InEditorMode()) return;
  // A scene found nowhere raises no loaded event: the count goes back here.
  if (!engine::SceneManager::LoadScene(sceneName, mode).IsValid() && GetLoadSceneRef() > 0) DelLoadSceneRef();
}

void XSceneManager::LoadSceneAsync(const std::string& sceneName, engine::LoadSceneMode mode) {
  if (gInstance) gInstance->DoLoadSceneAsync(sceneName, mode);
}

void XSceneManager::DoLoadSceneAsync(const std::string& sceneName, engine::LoadSceneMode mode) {
  if (InEditorMode()) return;
  StartCoroutine(CoLoadSceneAsync(sceneName, mode));
}

// The name is taken by value because the coroutine outlives the caller's string.
engine::Task XSceneManager::CoLoadSceneAsync(std::string sceneName, engine::LoadSceneMode mode) {
  // The first wait comes before the first test, so even an unhindered load starts about 0.1 s
  // late.
  co_await engine::WaitSeconds{kStep};
  while (GetLoadSceneRef() != 0) co_await engine::WaitSeconds{kStep};
  // Nothing suspends between seeing 0 and raising the count, so two waiting loads cannot both get
  // through on the main thread.
  AddLoadSceneRef();
  mSceneLoad = engine::SceneManager::LoadSceneAsync(sceneName, mode);
  // No operation means no loaded event to lower the count, so it is given back here.
  if (!mSceneLoad) {
    DelLoadSceneRef();
    co_return;
  }
  // A copy of its own, since OnSceneLoaded clears mSceneLoad while this coroutine may still be
  // waiting.
  auto op = mSceneLoad;
  op->set_allowSceneActivation(false);
  for (;;) {
    // With activation held back, progress rests at 0.9 and isDone stays false; waiting for isDone
    // alone would never end.
    if (op->isDone() || op->progress() >= 0.9f) {
      op->set_allowSceneActivation(true);
      co_await *op;
      co_return;
    }
    co_await engine::WaitSeconds{kStep};
  }
}

void XSceneManager::UnLoadSceneAsync(const std::string& sceneName, script::LuaFunctionPtr luaFunc) {
  if (gInstance) gInstance->DoUnLoadSceneAsync(sceneName, std::move(luaFunc));
}

void XSceneManager::DoUnLoadSceneAsync(const std::string& sceneName, script::LuaFunctionPtr luaFunc) {
  // A second request is not queued: its script hears false at once.
  if (IsSceneUnloading) {
    ReportUnload(luaFunc, false);
    return;
  }
  // Set before the coroutine starts, so another request in the same frame is already refused.
  IsSceneUnloading = true;
  StartCoroutine(CoUnLoadSceneAsync(sceneName, std::move(luaFunc)));
}

engine::Task XSceneManager::CoUnLoadSceneAsync(std::string sceneName, script::LuaFunctionPtr luaFunc) {
  auto op = engine::SceneManager::UnloadSceneAsync(engine::SceneManager::GetSceneByName(sceneName));
  if (!op) {
    // The engine refused (no such loaded scene, or the last one): the script hears false.
    ReportUnload(luaFunc, false);
    co_return;
  }
  while (!op->isDone()) co_await engine::WaitSeconds{kStep};
  co_await *op;
  ReportUnload(luaFunc, true);
}

// With a manager the combine waits for the end of the frame; without one it happens immediately.
void XSceneManager::DoStaticMeshCombine(engine::GameObject* goRoot) {
  if (gInstance)
    gInstance->StaticMeshCombine(goRoot);
  else
    TryStaticMeshCombine(goRoot);
}

void XSceneManager::StaticMeshCombine(engine::GameObject* goRoot) {
  if (!engine::IsAlive(goRoot)) return;
  // shared_from_this requires that the object is already owned by a shared_ptr.
  StartCoroutine(
      CoStaticMeshCombine(engine::Ref<engine::GameObject>(std::static_pointer_cast<engine::GameObject>(goRoot->shared_from_this()))));
}

engine::Task XSceneManager::CoStaticMeshCombine(engine::Ref<engine::GameObject> goRoot) {
  // Waiting lets the combine see what the rest of the frame still changes under the root, which is
  // looked up through the Ref only afterwards.
  co_await engine::EndOfFrame{};
  TryStaticMeshCombine(goRoot.Get());
}

void XSceneManager::StaticMeshCombine_scene() {
  engine::Transform* resRoot = XUtility::FindXSceneResRootTrans(engine::SceneManager::GetActiveScene());
  // A scene without a resource root is left as it is.
  if (resRoot) StaticMeshCombine(resRoot->gameObject());
}

void XSceneManager::TryStaticMeshCombine(engine::GameObject* goRoot) { engine::StaticBatchingUtility::Combine(goRoot); }
