#pragma once
// Scenes: a named list of root objects held by the World. One scene is active (new objects go
// there); objects kept alive across loads sit in a hidden scene named "DontDestroyOnLoad".
//
// A scene loads by name from a loaded streamed-scene bundle (its content: the stored object tree)
// or from the player's build list (an empty scene); any other name is refused with an error. An
// asynchronous load parses the scene's tree on a loader worker, then makes its objects on the
// main thread within the loader workers' frame budget, frame after frame; its progress runs to
// 0.9 while objects are made, stops there while activation is not allowed, and the scene is
// placed and woken up in one frame once it is. The loaded event comes before the operation is
// done.

#include <memory>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Event.h"

namespace engine {

class GameObject;

class Scene {
 public:
  Scene() = default;
  explicit Scene(int handle) : mHandle(handle) {}

  int handle() const { return mHandle; }
  // False for the default value and for scenes that were unloaded.
  bool IsValid() const;
  const std::string& name() const;
  int buildIndex() const;
  bool isLoaded() const;
  int rootCount() const;
  std::vector<GameObject*> GetRootGameObjects() const;

  friend bool operator==(const Scene& a, const Scene& b) { return a.mHandle == b.mHandle; }
  friend bool operator!=(const Scene& a, const Scene& b) { return a.mHandle != b.mHandle; }

 private:
  int mHandle = 0;
};

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneLoadOperation : public AsyncOperation {
 public:
  bool allowSceneActivation() const { return mAllowActivation; }
  void set_allowSceneActivation(bool allow) { mAllowActivation = allow; }
  // The loaded scene once done (invalid when the load failed).
  Scene scene() const { return mScene; }

 private:
  friend struct SceneLoads;
  SceneLoadOperation() = default;
  bool mAllowActivation = true;
  Scene mScene;
};

class SceneManager {
 public:
  static Scene GetActiveScene();
  // False when the scene is not loaded.
  static bool SetActiveScene(Scene scene);
  // Loaded scenes, the hidden one not counted.
  static int sceneCount();
  static Scene GetSceneAt(int index);
  // An invalid scene when no loaded scene has that name.
  static Scene GetSceneByName(std::string_view name);
  // A new empty loaded scene (not made active).
  static Scene CreateScene(std::string name);
  // Single: unloads every other scene (destroying its objects), then the new scene becomes the
  // active one. Additive: adds it beside the others. Raises sceneLoaded after its objects woke
  // up. Invalid (with an error) for a scene found in no loaded bundle and not in the build list.
  static Scene LoadScene(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
  // Null (with the same error) when the scene is found nowhere.
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name,
                                                            LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects and raises sceneUnloaded; the last loaded scene cannot go.
  static bool UnloadScene(Scene scene);
  // The same in the task phase of the next frame; null when the scene cannot be unloaded.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);

  // The build list.
  static int sceneCountInBuildSettings();
  // The path of a build index ("" outside the list).
  static std::string GetScenePathByBuildIndex(int buildIndex);
  // The build index of a scene name or path, -1 when not listed.
  static int GetBuildIndexByScenePath(std::string_view nameOrPath);

  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
  static Event<Scene, Scene>& activeSceneChanged();

 private:
  friend class World;
  friend struct SceneLoads;
  static void ResetEvents();
  // Destroys a scene's objects, forgets it and raises sceneUnloaded.
  static void DropScene(Scene scene);
};

}  // namespace engine
