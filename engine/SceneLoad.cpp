// Loading scenes by name: from the loaded streamed-scene bundles or the build list, at once or
// across frames (see Scene.h).

#include <memory>
#include <optional>
#include <string>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/LoadWorkers.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/SpriteAtlasManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/bundle/AssetMaker.h"
#include "engine/bundle/JetReader.h"
#include "engine/bundle/TemplateBuilder.h"

namespace engine {
namespace {

// Lowers only A to Z; other bytes, such as those of UTF-8 letters, stay as they are and must match
// exactly.
std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A path's file name without its extension.
std::string_view Stem(std::string_view path) {
  // The folder goes first, so a dot in a folder name is not taken for the extension: "v1.2/Town"
  // gives "Town", and "Maps/Town.unity" does too.
  if (const size_t slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (const size_t dot = path.find_last_of('.'); dot != std::string_view::npos) path = path.substr(0, dot);
  return path;
}

bool NameMatches(std::string_view candidatePath, std::string_view name) {
  const std::string key = Folded(name);
  return Folded(candidatePath) == key || Folded(Stem(candidatePath)) == key;
}

// Where a scene of that name comes from: a scene entry of a loaded bundle, or the build list.
struct SceneSource {
  std::shared_ptr<AssetBundle> bundle;  // null for a build-list scene
  // Shared with the bundle, so a worker can go on parsing it even if the bundle lets go of it.
  std::shared_ptr<const jet::BundleData> data;
  std::size_t asset = 0;
  std::string name;
  int buildIndex = -1;
};

// Loaded bundles are searched before the build list, so a bundle's scene wins over a build-list
// scene of the same name. Among bundles the first match wins, and an empty name finds nothing.
std::optional<SceneSource> FindSource(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) {
    const auto& data = bundle->data();
    if (!data || !data->streamedScene()) continue;
    for (std::size_t i = 0; i < data->assets.size(); ++i) {
      const jet::AssetData& a = data->assets[i];
      if (a.kind != jet::AssetKind::Scene) continue;
      const auto& scene = std::get<jet::SceneData>(a.payload);
      // A bundle scene answers to its entry's path, that path's file name, or the name stored in
      // the scene itself.
      if (NameMatches(a.name, name) || Folded(scene.name) == Folded(name)) {
        std::string sceneName = scene.name.empty() ? std::string(Stem(a.name)) : std::string(scene.name);
        // A bundle scene also gets a build index if the requested name is listed, and -1
        // otherwise.
        return SceneSource{bundle, data, i, std::move(sceneName), SceneManager::GetBuildIndexByScenePath(name)};
      }
    }
  }
  const int index = SceneManager::GetBuildIndexByScenePath(name);
  if (index < 0) return std::nullopt;
  return SceneSource{nullptr, nullptr, 0, std::string(Stem(SceneManager::GetScenePathByBuildIndex(index))), index};
}

void LogNotFound(std::string_view name) {
  Debug::LogError("Scene '" + std::string(name) +
                  "' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
                  "has not been loaded.");
}

}  // namespace

// One load in flight: the parsed tree and the build across frames.
struct SceneLoads {
  // Shared by the queued steps, which keep it alive from frame to frame. The maker and build are
  // made in the first main-thread step after parsing; for a build-list scene they stay null.
  struct Load {
    std::shared_ptr<SceneLoadOperation> op;
    SceneSource source;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::optional<jet::SceneData> parsed;
    std::string parseError;
    std::unique_ptr<AssetMaker> maker;
    std::unique_ptr<TreeBuild> build;
  };

  // Makes the scene record, unloads the others in the single mode, places the built roots and
  // raises the loaded event.
  static Scene Activate(const std::string& name, int buildIndex, LoadSceneMode mode, const TreeBuild* build) {
    World* world = World::Current();
    if (!world) return {};
    // The new record comes before the others are dropped, so the World is not left without a scene
    // in between.
    Scene scene(world->CreateSceneData(name, buildIndex).handle);
    if (mode == LoadSceneMode::Single) {
      std::vector<Scene> others;
      for (auto* d : world->Scenes())
        if (d->handle != scene.handle() && d->handle != world->dontDestroyOnLoadHandle())
          others.emplace_back(d->handle);
      // The switch must come before the drops, because DropScene does not pick a new active scene.
      // It also means that activeSceneChanged is raised while the previous scene is still loaded.
      SceneManager::SetActiveScene(scene);
      for (Scene other : others) SceneManager::DropScene(other);
      Time::state().levelLoadTime = Time::state().time;
    }
    // Placed after the old scenes are gone, so in the single mode the new objects do not wake up
    // beside the old ones.
    if (build) TemplateBuilder::PlaceInScene(*world, scene.handle(), *build);
    SceneManager::sceneLoaded().InvokeAll(scene, mode);
    return scene;
  }

  static std::shared_ptr<SceneLoadOperation> NewOperation() {
    // The constructor is private and open to this struct as a friend; std::make_shared could not
    // call it.
    return std::shared_ptr<SceneLoadOperation>(new SceneLoadOperation());
  }

  static std::string Where(const SceneSource& s) { return "scene '" + s.name + "'"; }

  // Loads at once: the scene's objects made (none for a build-list scene) and placed; invalid when
  // its tree failed.
  static Scene LoadNow(const SceneSource& source, LoadSceneMode mode) {
    if (!source.data) return Activate(source.name, source.buildIndex, mode, nullptr);
    std::string error;
    auto parsed = jet::ReadScene(*source.data, source.asset, &error);
    if (!parsed) {
      Debug::LogError(Where(source) + ": " + error);
      return {};
    }
    AssetMaker maker(*source.bundle, *source.data);
    TreeBuild build(parsed->tree, Where(source), TreeBuild::Kind::Scene);
    // A budget that is always left makes the build run to its end within this call.
    build.Step(maker, [] { return true; });
    // Raised before Activate, so this comes ahead of the objects waking up and of the loaded
    // event.
    SpriteAtlasManager::RaisePendingRequests();
    return Activate(source.name, source.buildIndex, mode, &build);
  }

  static void Fail(const std::shared_ptr<Load>& load, const std::string& why) {
    Debug::LogError(Where(load->source) + ": " + why);
    // A failed load completes too, with scene() left invalid, so code waiting for the operation
    // does not wait forever.
    load->op->Complete();
  }

  // A main-thread step: make objects while the frame's budget lasts, then wait for activation.
  static void Continue(const std::shared_ptr<Load>& load) {
    if (!World::Current()) return;

    // A build-list scene has no tree: it skips this block and goes straight to the wait for
    // activation.
    if (load->source.data) {
      if (!load->build) {
        if (!load->parsed) return Fail(load, load->parseError);
        // The bundle may have been unloaded while the worker parsed. This load still holds
        // source.data, so the bundle itself has to be asked.
        if (!load->source.bundle->data()) return Fail(load, "its bundle was unloaded");
        load->maker = std::make_unique<AssetMaker>(*load->source.bundle, *load->source.data);
        load->build = std::make_unique<TreeBuild>(load->parsed->tree, Where(load->source), TreeBuild::Kind::Scene);
      }
      if (!load->build->done()) {
        load->build->Step(*load->maker, [] { return LoadWorkers::FrameBudgetLeft(); });
        // Building fills the first 0.9 of the progress: a build that is half done shows 0.45.
        load->op->mProgress->store(0.9f * load->build->progress(), std::memory_order_relaxed);
        if (!load->build->done()) {
          // Out of budget: the same function is queued again and goes on with the build kept in
          // the load.
          LoadWorkers::Continue([load] { Continue(load); });
          return;
        }
      }
    }
    load->op->mProgress->store(0.9f, std::memory_order_relaxed);
    // Asked again on each step, so a caller can hold a fully built scene back and let it in later.
    if (!load->op->allowSceneActivation()) {
      LoadWorkers::Continue([load] { Continue(load); });
      return;
    }
    SpriteAtlasManager::RaisePendingRequests();
    load->op->mScene = Activate(load->source.name, load->source.buildIndex, load->mode, load->build.get());
    // The build was made from the parsed tree, so it is dropped before the tree is moved away
    // below.
    load->build.reset();
    load->maker.reset();
    // The parsed tree is plain data: a worker frees it, off this frame.
    if (load->parsed) {
      auto parsed = std::make_shared<std::optional<jet::SceneData>>(std::move(load->parsed));
      // A moved-from optional still counts as holding a value, so it is emptied explicitly.
      load->parsed.reset();
      LoadWorkers::Post([parsed] { parsed->reset(); }, [] {});
    }
    // Last, so that whoever sees the operation done finds its scene set and sceneLoaded already
    // raised.
    load->op->Complete();
  }
};

Scene SceneManager::LoadScene(std::string name, LoadSceneMode mode) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!World::Current()) return {};
  auto source = FindSource(name);
  if (!source) {
    LogNotFound(name);
    return {};
  }
  return SceneLoads::LoadNow(*source, mode);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string name, LoadSceneMode mode) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!World::Current()) return nullptr;
  auto source = FindSource(name);
  if (!source) {
    LogNotFound(name);
    return nullptr;
  }
  auto load = std::make_shared<SceneLoads::Load>();
  load->op = SceneLoads::NewOperation();
  load->source = std::move(*source);
  load->mode = mode;
  if (!load->source.data) {
    // Queued even with nothing to parse, so the caller gets the operation first and can still
    // forbid activation.
    LoadWorkers::Continue([load] { SceneLoads::Continue(load); });
    return load->op;
  }
  // The worker reads only the parsed container (plain data it shares with the bundle).
  auto data = load->source.data;
  const std::size_t asset = load->source.asset;
  // The worker writes to these two boxes and does not touch the load; the main-thread callback
  // moves the results over once parsing has ended. A failed parse leaves the optional empty, and
  // Continue then reports the error text.
  auto parsed = std::make_shared<std::optional<jet::SceneData>>();
  auto error = std::make_shared<std::string>();
  LoadWorkers::Post([data, asset, parsed, error] { *parsed = jet::ReadScene(*data, asset, error.get()); },
                    [load, parsed, error] {
                      load->parsed = std::move(*parsed);
                      load->parseError = *error;
                      SceneLoads::Continue(load);
                    });
  return load->op;
}

}  // namespace engine
