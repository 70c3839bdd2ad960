#pragma once
// Scenes at their simplest: a named list of root objects held by the World. One scene is
// active (new objects go there); objects kept alive across loads sit in a hidden scene named
// "DontDestroyOnLoad". Loading a scene by name makes an empty scene of that name; its content
// comes from the asset layer.

#include <string>
#include <vector>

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
  // active one. Additive: adds it beside the others. Raises sceneLoaded after.
  static Scene LoadScene(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects and raises sceneUnloaded; the last loaded scene cannot go.
  static bool UnloadScene(Scene scene);

  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
  static Event<Scene, Scene>& activeSceneChanged();

 private:
  friend class World;
  static void ResetEvents();
};

}  // namespace engine
