#pragma once
// Shared fixture of the resource tests: a world with the resource manager on the root object, a
// folder of bundles packed with the packer's library (the application's pak folder in the Res
// resource mode), and the manifest of those bundles set as the manager's until start-up loads it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/XEngineVarient.h"
#include "engine/AssetBundle.h"
#include "engine/BundleManifest.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "pak/tests/PakTestUtil.h"
#include "res/XResource.h"
#include "res/XResourceGroup.h"
#include "res/XResourceManager.h"
#include "tools/jet/JetPacker.h"

namespace restest {

using namespace paktest;
using Files = std::vector<std::pair<std::string, std::string>>;

inline jetpack::BuildResult Pack(const Files& files) {
  jetpack::Content content;
  for (const auto& [path, text] : files) content.Add(path, std::string_view(text));
  auto built = jetpack::Build(content);
  EXPECT_TRUE(built) << built.error;
  return built;
}

// The manifest object of a packed manifest bundle.
inline std::shared_ptr<engine::BundleManifest> ManifestOf(const jetpack::BuildResult& built) {
  const jetpack::Bundle* bundle = built.Find(XEngineConst::ResManifestResBundleName);
  if (!bundle) return nullptr;
  auto loaded = engine::AssetBundle::LoadFromMemory(bundle->bytes);
  if (!loaded) return nullptr;
  auto manifest = loaded->LoadAsset<engine::BundleManifest>("AssetBundleManifest");
  loaded->Unload(false);
  return manifest;
}

inline engine::WorldOptions Options(engine::RuntimePlatform platform) {
  engine::WorldOptions o;
  o.application.platform = platform;
  return o;
}

class ResFixture : public ::testing::Test {
 protected:
  explicit ResFixture(engine::RuntimePlatform platform = engine::RuntimePlatform::Android)
      : world(Options(platform)) {}

  void SetUp() override {
    savedMode = XEngineVarient::GetResMode();
    savedPakPath = XEngineVarient::AppPakPath();
    XEngineVarient::SetResMode(XResMode::Res);
    XEngineVarient::SetAppPakPath(bundles);
    root = engine::GameObject::Create("Zelmora");
    manager = root->AddComponent<XResourceManager>();
  }
  void TearDown() override {
    if (root) engine::DestroyImmediate(root);
    XResourceManager::RES_MANIFEST.reset();
    XResourceManager::ALL_BUNDLES.reset();
    XEngineVarient::SetResMode(savedMode);
    XEngineVarient::SetAppPakPath(savedPakPath);
  }

  // Writes the bundles into the bundle folder; the manifest becomes the manager's.
  void Install(const jetpack::BuildResult& built) {
    std::string error;
    ASSERT_TRUE(jetpack::WriteFolder(built, bundles, error)) << error;
    XResourceManager::RES_MANIFEST = ManifestOf(built);
  }
  void Install(const Files& files) { Install(Pack(files)); }

  std::shared_ptr<XResource> Listed(const std::string& name) { return manager->FindBundleLoaded(name); }
  // Loaded with its dependencies, as a bundle-only request of the given tag.
  std::shared_ptr<XResource> Load(const std::string& name, const std::string& tag = "battle") {
    EXPECT_NE(manager->FindResource<engine::Object>(name, "", "", tag), nullptr) << name;
    return Listed(name);
  }
  std::shared_ptr<XResourceGroup> Group(const std::string& tag) { return manager->FindResourceGroup(tag); }

  TempFolder dir;
  std::string bundles = dir / "bundles/";
  engine::World world;
  engine::LogCapture log;
  engine::GameObject* root = nullptr;
  XResourceManager* manager = nullptr;
  XResMode savedMode = XResMode::Undefined;
  XPathText savedPakPath;
};

// A material of the folder `dir` that links a text asset of each of the folders `links`: its
// bundle depends on theirs.
inline Files Linking(const std::string& dir, const std::vector<std::string>& links) {
  Files files;
  std::string props;
  for (size_t i = 0; i < links.size(); ++i) {
    files.push_back({links[i] + "/t.txt", "text of " + links[i]});
    props += (i ? ", " : "") + std::string("\"p") + std::to_string(i) + "\": {\"asset\": \"" + links[i] +
             "/t.txt\"}";
  }
  files.push_back({dir + "/m.mat.json", "{\"shader\": \"s\", \"properties\": {" + props + "}}"});
  return files;
}

inline Files Join(Files a, const Files& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace restest

#include "core/ZelmoraLauncher.h"

namespace restest {

// The bundle log on for one test: a launcher of its own with the switch on, and info lines open.
class BundleLogOn {
 public:
  BundleLogOn() {
    mObject = engine::GameObject::Create("launcher");
    auto* launcher = mObject->AddComponent<ZelmoraLauncher>();
    launcher->isPrintBundleLog = true;
    XLog::SetDevelopModeTest(+[] { return true; });
  }
  ~BundleLogOn() {
    engine::DestroyImmediate(mObject);
    XLog::SetDevelopModeTest(nullptr);
    XLog::SetEditorTest(nullptr);
  }
  BundleLogOn(const BundleLogOn&) = delete;
  BundleLogOn& operator=(const BundleLogOn&) = delete;

 private:
  engine::GameObject* mObject = nullptr;
};

}  // namespace restest
