// The resource manager's start-up: the manifest load and its reports, the initialisation outside
// and inside the web build (the all-bundles list and the hashed bundles served by nginx), the
// all-bundles list's failures, and preload lists frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/XManagerName.h"
#include "net/XWebManager.h"
#include "net/tests/HttpServers.h"
#include "res/JsonAllBundles.h"
#include "res/XResourceUtility.h"
#include "res/tests/AsyncTestKit.h"

namespace {

using namespace restest;
using engine::LogType;

class StartUp : public AsyncFixture {
 protected:
  using AsyncFixture::AsyncFixture;
  // The event carries the frame number as well as the result, so a test can check the exact frame
  // in which the callback came.
  XUManager::ManagerInitDone InitDone() {
    return [this](int ret) { events.push_back("init" + F(Now()) + " " + std::to_string(ret)); };
  }
  // Text bundles b0.jet .. b{n-1}.jet.
  void InstallPlain(int n) {
    Files files;
    for (int i = 0; i < n; ++i) files.push_back({"b" + std::to_string(i) + "/t.txt", "b"});
    Install(files);
  }
};

TEST_F(StartUp, OutsideTheWebBuildTheManifestLoadsUnlistedAndAMissingOneStillReportsZero) {
  const std::string manifestName = XEngineConst::ResManifestResBundleName;
  // No bundles are installed yet, so the manifest load fails. The failure shows in the log and in
  // the null manifest, not in the result, which is still 0.
  manager->InitLoad(InitDone());
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }, 10));
  EXPECT_EQ(Events(), "init" + F(Now()) + " 0\n") << LogText();
  EXPECT_TRUE(log.Contains(LogType::Error, "res manifest load failed | " + manifestName));
  EXPECT_EQ(XResourceManager::RES_MANIFEST, nullptr);

  InstallPlain(1);
  // Reset so that the manifest found below can only come from the load under test.
  XResourceManager::RES_MANIFEST.reset();
  manager->LoadResManifestAsync(Fn("lua"), Native("cs"));
  ASSERT_TRUE(FrameUntil([&] { return events.size() == 2; }, 10));
  // Both callbacks come in the same frame, the native one before the script one.
  EXPECT_EQ(Events(), "cs" + F(Now()) + " 0 " + manifestName + " obj\nlua" + F(Now()) + " 0 obj\n");
  ASSERT_NE(XResourceManager::RES_MANIFEST, nullptr);
  // The manifest object outlives its bundle: the bundle is neither in the loaded table nor among
  // the engine's, and no tag group was made for it, yet the object is not destroyed.
  EXPECT_FALSE(XResourceManager::RES_MANIFEST->IsDestroyed());
  EXPECT_FALSE(manager->IsBundleLoaded(manifestName));
  EXPECT_EQ(EngineBundles(manifestName), 0u);
  EXPECT_EQ(manager->GetResourceTagList(), std::vector<std::string>{});

  // The editor loads nothing and reports 1.
  XEngineVarient::SetResMode(XResMode::Editor);
  const auto before = XResourceManager::RES_MANIFEST;
  manager->LoadResManifestAsync(Fn("editor"), Native("editor#"));
  // No frame is stepped before this check, so the editor's reports were made inside the call
  // itself. The manifest already held is left as it was.
  EXPECT_EQ(Events(), "editor#" + F(Now()) + " 1  nil\neditor" + F(Now()) + " 1\n");
  EXPECT_EQ(XResourceManager::RES_MANIFEST, before);
}

TEST_F(StartUp, APreloadOfThirtyStartsTwentyTwoOnePerFrameThenOnePerFinishedBundle) {
  InstallPlain(30);
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("b" + std::to_string(i));
  const int f = Now();
  manager->PreloadBundlesList("preload", names, std::nullopt, Fn("done"), Native("done#"));
  // Zero stands for "not seen yet"; otherwise each entry holds the first frame in which the bundle
  // was seen started or finished.
  std::vector<int> started(30, 0), finished(30, 0);
  ASSERT_TRUE(FrameUntil([&] {
    for (int i = 0; i < 30; ++i) {
      const std::string n = names[i] + ".jet";
      // A bundle already in the loaded table counts as started too, in case it left the loader
      // list before this look.
      if (!started[i] && (manager->IsInLoaderList(n) || manager->IsBundleLoaded(n))) started[i] = Now();
      if (!finished[i] && manager->IsBundleLoaded(n)) finished[i] = Now();
    }
    return !events.empty();
  }, 80));
  // The first 22 start one per frame, b0 in frame f + 1 up to b21 in frame f + 22.
  for (int i = 0; i < 22; ++i) EXPECT_EQ(started[i], f + 1 + i) << i;
  // The k-th later bundle starts in the frame of the k-th finished load.
  std::vector<int> done = finished;
  std::sort(done.begin(), done.end());
  // From here on a finished load makes room for the next: b22 starts in the frame of the earliest
  // finish and b29 in that of the eighth. Sorting is needed because loads need not finish in list
  // order.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(started[22 + k], done[k]) << k;
  // Completion is reported one frame after the last bundle finished, native callback first.
  const int last = *std::max_element(finished.begin(), finished.end());
  EXPECT_EQ(Events(), "done#" + F(last + 1) + " 0  nil\ndone" + F(last + 1) + " 0\n");
  EXPECT_EQ(manager->GetResourceGroupResCount("preload"), 30);
}

TEST_F(StartUp, PreloadListsThatLoadNothingOrOneAndEntriesWithoutAName) {
  InstallPlain(3);
  // A single bundle replaces the list; an empty name counts as done without a load.
  manager->PreloadBundlesList("preload", std::vector<std::string>{"b0", "b1"}, "b2", Fn("single"));
  manager->PreloadBundlesList("stage", std::vector<std::string>{"", "b0"}, std::nullopt, Fn("gap"));
  ASSERT_TRUE(FrameUntil([&] { return events.size() == 2; }, 20));
  // Throws away the two reports, whose order and frames don't matter here.
  Events();
  EXPECT_EQ(Group("preload")->GetGroupResList().GetKeyList(), std::vector<std::string>{"b2.jet"});
  EXPECT_TRUE(manager->IsBundleLoaded("b0.jet"));
  EXPECT_TRUE(log.Contains(LogType::Warning, "bundleName is empty"));

  // Empty and missing lists, and the editor, report 0 at once.
  manager->PreloadBundlesList("preload", std::vector<std::string>{}, std::nullopt, Fn("empty"));
  // An absent list with an empty single name is the same as nothing to load. All four reports
  // below carry the current frame because no frame is stepped between the calls and the check.
  manager->PreloadBundlesList("preload", std::nullopt, "", Fn("none"), Native("none#"));
  XEngineVarient::SetResMode(XResMode::Editor);
  manager->PreloadBundlesList("preload", std::vector<std::string>{"b1"}, std::nullopt, Fn("editor"));
  const std::string at = F(Now());
  EXPECT_EQ(Events(), "empty" + at + " 0\nnone#" + at + " 0  nil\nnone" + at + " 0\neditor" + at + " 0\n");
  // The editor reported success for b1 without loading it.
  EXPECT_FALSE(manager->IsBundleLoaded("b1.jet"));
}

TEST_F(StartUp, PreloadStaticsBelowOneStillFinish) {
  InstallPlain(3);
  // Zero or negative settings must not leave the preload waiting for a slot that never opens: the
  // three bundles still have to finish within 40 frames.
  XResourceManager::InitPreloadCoFirstCount = 0;
  XResourceManager::InitPreloadCoFrameLimit = -2;
  XResourceManager::InitPreloadCoFrameFactor = -1;
  manager->PreloadBundlesList("preload", std::vector<std::string>{"b0", "b1", "b2"}, std::nullopt, Fn("done"));
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }, 40));
  EXPECT_EQ(manager->GetResourceGroupResCount("preload"), 3);
}

// The web build on the WebGL profile: nginx serves the all-bundles list and the hashed bundles.
class WebStartUp : public StartUp {
 protected:
  WebStartUp() : StartUp(engine::RuntimePlatform::WebGLPlayer) {}
  void SetUp() override {
    StartUp::SetUp();
    httptest::NginxServer::Options options;
    // The server starts with no files of its own, so a request finds just what the test wrote with
    // Serve.
    options.files = {};
    nginx = std::make_unique<httptest::NginxServer>(options);
    web = root->AddComponent<XWebManager>();
    ASSERT_TRUE(web->InitStart());
    XWebManager::UpdateLoader()->HttpDownFileTimeout = 5;
    XEngineVarient::SetResMode(XResMode::ResWebGL);
    // The server's root takes the place of the pak path, so the list and the hashed bundles are
    // requested from nginx by file name.
    XEngineVarient::SetAppPakPath(nginx->Url("/"));
  }
  void TearDown() override {
    // The base tears down first, while the server is still up. The statics below outlive the
    // fixture and would carry one test's bundle lists into the next.
    StartUp::TearDown();
    nginx.reset();
    XResourceManager::JSON_ALL_BUNDLES.reset();
    XResourceManager::MANIFEST_RES_BUNDLE.reset();
    for (auto* list : {&XResourceManager::HEAD_BUNDLES, &XResourceManager::LUA_BASE_BUNDLES,
                       &XResourceManager::LUA_PROTOBUF_BUNDLES, &XResourceManager::LUA_MAPSETTINGS_BUNDLES,
                       &XResourceManager::FONT_BUNDLES})
      list->reset();
  }
  static std::string Hashed(const std::string& plain) {
    // Cuts the last four characters, ".jet", and puts them back after the hash, so ui.jet becomes
    // ui_ followed by nameHashLength sevens and .jet. The plain name must therefore end in .jet.
    return plain.substr(0, plain.size() - 4) + "_" + std::string(XResource::nameHashLength, '7') + ".jet";
  }
  void Serve(const std::string& file, const std::string& body) {
    // Opening the stream truncates an older file of the same name, and binary mode keeps bundle
    // bytes unchanged.
    std::ofstream(nginx->Dir() / "html" / file, std::ios::binary) << body;
  }
  // Steps frames (letting the HTTP workers answer) until the predicate holds.
  template <class P>
  bool Until(P done) {
    // Real time is the limit here, not a frame count, because the HTTP answers arrive
    // independently of the stepped frames. After 20 seconds the wait gives up and returns false.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::unique_ptr<httptest::NginxServer> nginx;
  XWebManager* web = nullptr;
};

TEST_F(WebStartUp, InitLoadFetchesTheListThenTheManifestThenPreloadsTheGameFontAndLuaBundles) {
  const std::string manifest = XEngineConst::ResManifestResBundleName;
  std::vector<std::string> game;
  Files files = {{"font_main/f.txt", "font"}, {"lua_base/main.lua", "return 1"}, {"ui/a.txt", "ui"}};
  for (const std::string& g :
       {XEngineConst::BundleName_Shaders, XEngineConst::BundleName_XBehavTree, XEngineConst::BundleName_TexxMeta}) {
    files.push_back({g + "/t.txt", g});
    game.push_back(g + ".jet");
  }
  const auto built = Pack(files);
  // The bundles are on the server under their hashed names only, the manifest included, so a load
  // that skipped the list's mapping would find no file.
  for (const auto& bundle : built.bundles) Serve(Hashed(bundle.name), std::string(bundle.bytes.begin(), bundle.bytes.end()));

  // Each section is an array of k/v pairs from plain to hashed name. The manifest's pair sits in
  // headKV, and its v must end up in MANIFEST_RES_BUNDLE.
  nlohmann::ordered_json list = {{"version", {{"major", "1"}, {"minor", "2"}, {"build", "3"}, {"revision", "4"}}},
                                 {"headKV", {{{"k", "A__002_RES.JET"}, {"v", Hashed(manifest)}}}},
                                 {"luaKV_Base", {{{"k", "lua_base.jet"}, {"v", Hashed("lua_base.jet")}}}},
                                 {"fontKV", {{{"k", "font_main.jet"}, {"v", Hashed("font_main.jet")}}}},
                                 {"resKV", nlohmann::ordered_json::array()}};
  for (const std::string& name : game) list["resKV"].push_back({{"k", name}, {"v", Hashed(name)}});
  // Listed like the game bundles but expected in neither preload group; the end of the test loads
  // it on request.
  list["resKV"].push_back({{"k", "ui.jet"}, {"v", Hashed("ui.jet")}});
  Serve(XEngineConst::ResFileListJson, list.dump());

  XResourceManager::RES_MANIFEST.reset();
  manager->InitLoad(InitDone());
  ASSERT_TRUE(Until([&] { return !events.empty(); })) << LogText();
  EXPECT_EQ(Events(), "init" + F(Now()) + " 0\n") << LogText();
  EXPECT_EQ(XResourceManager::MANIFEST_RES_BUNDLE, Hashed(manifest));
  EXPECT_NE(XResourceManager::RES_MANIFEST, nullptr);
  EXPECT_EQ(XResourceManager::FONT_BUNDLES, std::vector<std::string>{"font_main.jet"});
  EXPECT_EQ(XResourceManager::ALL_BUNDLES->at("ui.jet"), Hashed("ui.jet"));
  // A group lists its bundles as their downloads finish, in no set order.
  std::vector<std::string> inGame = game;
  inGame.push_back("font_main.jet");
  std::vector<std::string> listed = Group("game")->GetGroupResList().GetKeyList();
  std::sort(inGame.begin(), inGame.end());
  std::sort(listed.begin(), listed.end());
  // The font bundle joins the three resource bundles in the "game" group, while the Lua bundle
  // gets a group of its own. Both sides are sorted because only membership is set.
  EXPECT_EQ(listed, inGame);
  EXPECT_EQ(Group("lua")->GetGroupResList().GetKeyList(), std::vector<std::string>{"lua_base.jet"});
  EXPECT_TRUE(log.Contains(LogType::Warning, "JsonAllBundlesVersion | "));

  // A bundle the scripts ask for later comes from its hashed file too.
  manager->FindResourceAsync<engine::TextAsset>("ui", "", "a.txt", Fn("ui"), nullptr, "ui", 0);
  ASSERT_TRUE(Until([&] { return !events.empty(); }));
  // The event must show result 1 and an object, which means the plain name "ui" was resolved to
  // its hashed file.
  EXPECT_NE(Events().find(" 1 obj "), std::string::npos);
}

TEST_F(WebStartUp, AListThatIsMissingEmptyUndecodableOrTooLargeFailsTheStartWithMinusOne) {
  const std::string url = nginx->Url("/") + XEngineConst::ResFileListJson;
  struct Case {
    std::optional<std::string> body;
    std::string error;
  };
  // No file at all, an empty body, valid JSON whose headKV has the wrong type, and a body one byte
  // over the size limit. The first names no message, so only its result is checked.
  for (const Case& c : {Case{std::nullopt, ""}, Case{"", "request " + url + " empty"},
                        Case{"{\"headKV\": 7}", "jsonAllBundles decode failed {\"headKV\": 7}"},
                        Case{std::string(XResourceManager::kAllBundlesMaxBytes + 1, ' '),
                             "jsonAllBundles decode failed "}}) {
    // Removes the previous case's list, so that the case without a body really requests a file
    // that isn't there.
    std::filesystem::remove(nginx->Dir() / "html" / XEngineConst::ResFileListJson);
    if (c.body) Serve(XEngineConst::ResFileListJson, *c.body);
    log.Clear();
    manager->InitLoad(InitDone());
    ASSERT_TRUE(Until([&] { return !events.empty(); }));
    EXPECT_EQ(Events(), "init" + F(Now()) + " -1\n");
    const std::string seen = LogText();
    if (!c.error.empty()) {
      EXPECT_NE(seen.find(c.error), std::string::npos) << seen;
    }
    // The start stops at the list: no mapping is kept and no bundle, the manifest included, was
    // loaded.
    EXPECT_EQ(XResourceManager::ALL_BUNDLES, std::nullopt);
    EXPECT_EQ(manager->GetLoadedCount(), 0);
  }
}

}  // namespace
