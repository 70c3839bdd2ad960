#include "engine/Scene.h"

#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/World.h"

namespace engine {
namespace {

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
  if (previous == scene) return true;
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

Scene SceneManager::LoadScene(std::string name, LoadSceneMode mode) {
  ENGINE_ASSERT_MAIN_THREAD();
  World* world = World::Current();
  if (!world) return {};
  Scene scene(world->CreateSceneData(std::move(name), -1).handle);
  if (mode == LoadSceneMode::Single) {
    std::vector<Scene> others;
    for (auto* d : world->Scenes())
      if (d->handle != scene.handle() && d->handle != world->dontDestroyOnLoadHandle())
        others.emplace_back(d->handle);
    SetActiveScene(scene);
    for (Scene other : others) {
      auto* d = Data(other.handle());
      if (!d) continue;
      auto roots = d->roots;
      for (const auto& root : roots) DestroyImmediate(root.get());
      world->RemoveSceneData(other.handle());
      Events().unloaded.InvokeAll(other);
    }
  }
  Events().loaded.InvokeAll(scene, mode);
  return scene;
}

bool SceneManager::UnloadScene(Scene scene) {
  ENGINE_ASSERT_MAIN_THREAD();
  World* world = World::Current();
  if (!world || !scene.isLoaded() || scene.handle() == world->dontDestroyOnLoadHandle() || sceneCount() <= 1)
    return false;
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
  Events().unloaded.InvokeAll(scene);
  return true;
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return Events().loaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return Events().unloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return Events().activeChanged; }

void SceneManager::ResetEvents() { Events() = SceneEvents{}; }

}  // namespace engine
