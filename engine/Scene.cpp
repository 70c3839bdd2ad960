/*
 * Implements scene handles and the operations on loaded scenes, except loading by name. A Scene is
 * just a number: its queries look the record up in the current World, so they fall back to empty
 * results when the World or the record is gone. The manager changes those records, destroys root
 * objects on unload, and raises events from one static set shared by all callers. The hidden scene
 * is left out of counts and searches, and can be neither activated nor unloaded through the public
 * calls.
 */
#include "engine/Scene.h"

#include "engine/GameObject.h"
#include "engine/LoadWorkers.h"
#include "engine/MainThread.h"
#include "engine/World.h"

namespace engine {
namespace {

// Null for an unknown handle or when there is no World, so callers test it before use.
World::SceneData* Data(int handle) {
  World* world = World::Current();
  return world ? world->FindScene(handle) : nullptr;
}

struct SceneEvents {
  Event<Scene, LoadSceneMode> loaded;
  Event<Scene> unloaded;
  Event<Scene, Scene> activeChanged;
};
SceneEvents& Events() {
  static SceneEvents events;
  return events;
}

}  // namespace

bool Scene::IsValid() const {
  auto* d = Data(mHandle);
  return d && d->loaded;
}

// The reference points into the World's record, or at a static empty string when there is none.
const std::string& Scene::name() const {
  static const std::string kNone;
  auto* d = Data(mHandle);
  return d ? d->name : kNone;
}

int Scene::buildIndex() const {
  auto* d = Data(mHandle);
  return d ? d->buildIndex : -1;
}

bool Scene::isLoaded() const {
  auto* d = Data(mHandle);
  return d && d->loaded;
}

int Scene::rootCount() const {
  auto* d = Data(mHandle);
  return d ? static_cast<int>(d->roots.size()) : 0;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  if (auto* d = Data(mHandle))
    for (const auto& root : d->roots)
      if (!root->IsDestroyed()) out.push_back(root.get());
  return out;
}

Scene SceneManager::GetActiveScene() {
  World* world = World::Current();
  return Scene(world ? world->activeSceneHandle() : 0);
}

bool SceneManager::SetActiveScene(Scene scene) {
  ENGINE_ASSERT_MAIN_THREAD();
  World* world = World::Current();
  if (!world || !scene.isLoaded() || scene.handle() == world->dontDestroyOnLoadHandle()) return false;
  Scene previous = GetActiveScene();
  // Choosing the scene that is already active succeeds without raising the event.
  if (previous == scene) return true;
  // The handle changes before the event, so a handler calling GetActiveScene gets the new scene.
  world->SetActiveSceneHandle(scene.handle());
  Events().activeChanged.InvokeAll(previous, scene);
  return true;
}

int SceneManager::sceneCount() {
  World* world = World::Current();
  if (!world) return 0;
  int n = 0;
  for (auto* d : world->Scenes())
    if (d->handle != world->dontDestroyOnLoadHandle()) ++n;
  return n;
}

Scene SceneManager::GetSceneAt(int index) {
  World* world = World::Current();
  if (!world) return {};
  int n = 0;
  for (auto* d : world->Scenes()) {
    if (d->handle == world->dontDestroyOnLoadHandle()) continue;
    // The index counts visible scenes: with the hidden scene, A and B in that order, index 1 gives
    // B. A negative or too large index matches nothing and gives an invalid scene.
    if (n++ == index) return Scene(d->handle);
  }
  return {};
}

Scene SceneManager::GetSceneByName(std::string_view name) {
  World* world = World::Current();
  if (!world) return {};
  for (auto* d : world->Scenes())
    if (d->handle != world->dontDestroyOnLoadHandle() && d->name == name) return Scene(d->handle);
  return {};
}

Scene SceneManager::CreateScene(std::string name) {
  ENGINE_ASSERT_MAIN_THREAD();
  World* world = World::Current();
  if (!world) return {};
  return Scene(world->CreateSceneData(std::move(name), -1).handle);
}

// Unlike UnloadScene, this checks neither for the last scene nor for the hidden one, and it does
// not move the active scene. The caller must have settled those first, as SceneLoads::Activate
// does.
void SceneManager::DropScene(Scene scene) {
  World* world = World::Current();
  auto* d = world ? Data(scene.handle()) : nullptr;
  if (!d) return;
  // A copy, since destroying a root may change the scene's own list during the loop.
  auto roots = d->roots;
  for (const auto& root : roots) DestroyImmediate(root.get());
  world->RemoveSceneData(scene.handle());
  Events().unloaded.InvokeAll(scene);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  ENGINE_ASSERT_MAIN_THREAD();
  World* world = World::Current();
  if (!world || !scene.isLoaded() || scene.handle() == world->dontDestroyOnLoadHandle() || sceneCount() <= 1)
    return nullptr;
  struct UnloadOperation : AsyncOperation {
    void Finish() { Complete(); }
  };
  auto op = std::make_shared<UnloadOperation>();
  // UnloadScene repeats the checks when the step runs, because other scenes may have gone in the
  // meantime. The operation finishes whether or not it unloads the scene.
  LoadWorkers::Continue([op, scene] {
    UnloadScene(scene);
    op->Finish();
  });
  return op;
}

int SceneManager::sceneCountInBuildSettings() {
  World* world = World::Current();
  return world ? static_cast<int>(world->buildScenes().size()) : 0;
}

std::string SceneManager::GetScenePathByBuildIndex(int buildIndex) {
  World* world = World::Current();
  if (!world || buildIndex < 0 || buildIndex >= static_cast<int>(world->buildScenes().size())) return {};
  return world->buildScenes()[static_cast<size_t>(buildIndex)];
}

int SceneManager::GetBuildIndexByScenePath(std::string_view nameOrPath) {
  auto fold = [](std::string_view v) {
    std::string out(v);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  auto stem = [](std::string_view path) {
    if (const size_t slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    if (const size_t dot = path.find_last_of('.'); dot != std::string_view::npos) path = path.substr(0, dot);
    return path;
  };
  const int n = sceneCountInBuildSettings();
  const std::string key = fold(nameOrPath);
  for (int i = 0; i < n; ++i) {
    const std::string path = GetScenePathByBuildIndex(i);
    // Matches the whole path or the file name without its extension, ignoring ASCII case: "town"
    // finds "Maps/Town.unity". The first match in build order wins, so of two paths with the same
    // file name the later one needs its full path.
    if (fold(path) == key || fold(stem(path)) == key) return i;
  }
  return -1;
}

bool SceneManager::UnloadScene(Scene scene) {
  ENGINE_ASSERT_MAIN_THREAD();
  World* world = World::Current();
  if (!world || !scene.isLoaded() || scene.handle() == world->dontDestroyOnLoadHandle() || sceneCount() <= 1)
    return false;
  // Another scene takes over as active before the objects are destroyed. The count check above
  // ensures there is one, and the first in World order is taken.
  if (GetActiveScene() == scene) {
    for (int i = 0; i < sceneCount(); ++i) {
      if (GetSceneAt(i) != scene) {
        SetActiveScene(GetSceneAt(i));
        break;
      }
    }
  }
  auto roots = world->FindScene(scene.handle())->roots;
  for (const auto& root : roots) DestroyImmediate(root.get());
  world->RemoveSceneData(scene.handle());
  // Raised after the record is removed, so handlers can compare the handle but can no longer query
  // the scene.
  Events().unloaded.InvokeAll(scene);
  return true;
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return Events().loaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return Events().unloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return Events().activeChanged; }

// Replacing the whole set drops the handlers of all three events.
void SceneManager::ResetEvents() { Events() = SceneEvents{}; }

}  // namespace engine
