// The release side of the resource manager: clear modes on single bundles and on groups (at once,
// or one group after another through callbacks, each clear with its own waiting list), tag
// bindings, the status text, reloads with their reports, the release of unused assets, and the
// manager's destruction while loads are in flight.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/LoadWorkers.h"
#include "engine/Resources.h"
#include "engine/tests/BundleTestKit.h"
#include "res/XResourceUtility.h"
#include "res/tests/AsyncTestKit.h"

namespace {

using namespace restest;
using engine::LogType;
using M = XResClearMode;

// Fixture whose callback helpers append to the shared `events` list, which the script functions
// made by Fn and the async kit also write to. The tests rely on Events() handing over what has
// gathered so far and starting afresh, so one comparison covers only what happened since the one
// before.
class Clears : public AsyncFixture {
 protected:
  // The recorded line holds the frame and the number handed to the callback, so one string
  // comparison checks when a group clear reported and what it reported.
  XResourceGroup::ClearGroupCallback::Ptr GroupsDone(const std::string& tag) {
    return XResourceGroup::ClearGroupCallback::Native(
        [this, tag](int32_t n) { events.push_back(tag + F(Now()) + " " + std::to_string(n)); });
  }
  // Records result code and bundle name with the frame; the reload tests tell an immediate reload
  // from a delayed one by that frame alone.
  XResourceLoader::ResReloadCallback::Ptr Reloaded() {
    return XResourceLoader::ResReloadCallback::Native(
        [this](int32_t ret, std::string name) { events.push_back("reload" + F(Now()) + " " + std::to_string(ret) + " " + name); });
  }
  // One text bundle per tag, loaded under it.
  void LoadTagged(const std::vector<std::pair<std::string, std::string>>& bundleTags) {
    // All bundles are installed in one go before the first load. The text in each is the bundle's
    // own name, and the loads follow the order of the argument, which also fixes the order in
    // which groups are created.
    Files files;
    for (const auto& [bundle, tag] : bundleTags) files.push_back({bundle + "/t.txt", bundle});
    Install(files);
    for (const auto& [bundle, tag] : bundleTags) Load(bundle + ".jet", tag);
  }
};

// Walks through group clears by mode first, then clears by name where parent links matter. The
// steps share one manager, so each part builds on what the part before left loaded.
TEST_F(Clears, GroupClearsSkipPersistentTagsByModeAndASingleClearLooksAtParents) {
  LoadTagged({{"g", "game"}, {"u", "ui"}, {"b", "battle"}});
  // "game" is persistent under SceneClear, so nothing is cleared. Both callbacks still run inside
  // the call, the native one before the script function, and both get 0.
  EXPECT_EQ(manager->ClearBundlesGroup(M::SceneClear, "game", true, Fn("scene"), GroupsDone("scene#")), 0);
  EXPECT_EQ(Events(), "scene#" + F(Now()) + " 0\nscene" + F(Now()) + " 0\n");
  EXPECT_TRUE(manager->IsBundleLoaded("g.jet"));
  // An empty tag addresses all groups. FreeClear passes over "game" here as well, while the
  // bundles of "ui" and "battle" go.
  manager->ClearBundlesGroup(M::FreeClear, "", true);
  EXPECT_TRUE(manager->IsBundleLoaded("g.jet"));
  EXPECT_FALSE(manager->IsBundleLoaded("u.jet") || manager->IsBundleLoaded("b.jet"));
  // ForceClear does not spare the persistent tag. The 0 returned is not the number of cleared
  // bundles, since g.jet is gone right after.
  EXPECT_EQ(XResourceManager::DoClearBundlesGroup(M::ForceClear, "game", true), 0);
  EXPECT_FALSE(manager->IsBundleLoaded("g.jet"));

  // The web build keeps "lua" too.
  LoadTagged({{"l", "lua"}, {"u", "ui"}});
  // The resource mode is static state, so it is switched just for this one clear and set back
  // before the checks; otherwise the rest of the test would run under the web rules.
  XEngineVarient::SetResMode(XResMode::ResWebGL);
  manager->ClearBundlesGroup(M::FreeClear, "", true);
  XEngineVarient::SetResMode(XResMode::Res);
  EXPECT_TRUE(manager->IsBundleLoaded("l.jet"));
  EXPECT_FALSE(manager->IsBundleLoaded("u.jet"));

  // A bundle another depends on survives FreeClear by name; ForceClear takes it, and its own
  // dependency loses that parent.
  Install(Join(Linking("top", {"mid"}), Files{{"mid/m.mat.json", R"({"shader": "s", "properties": {"p": {"asset": "low/t.txt"}}})"},
                                              {"low/t.txt", "low"}}));
  // Loading top.jet pulls in mid.jet through its link, and mid.jet pulls in low.jet through the
  // asset its material refers to. That gives a chain of three with mid.jet both parent and child.
  Load("top.jet");
  // The records are held here so that low's parent links can still be inspected after mid.jet has
  // left the manager.
  const auto mid = Listed("mid.jet"), low = Listed("low.jet");
  ASSERT_TRUE(mid && low);
  manager->ClearBundle(M::FreeClear, "mid.jet", true);
  EXPECT_TRUE(manager->IsBundleLoaded("mid.jet"));
  // Since FreeClear left mid.jet alone, the count of its dependency has not moved either.
  EXPECT_EQ(low->GetReferenceCount(), 2);
  XResourceManager::DoClearBundle(M::ForceClear, "mid.jet", true);
  EXPECT_FALSE(manager->IsBundleLoaded("mid.jet"));
  EXPECT_FALSE(low->HasResParent("mid.jet"));
  // An empty name and a name that was never loaded carry no expectations; the two calls just have
  // to return without disturbing anything.
  manager->ClearBundle(M::ForceClear, "", true);
  manager->ClearBundle(M::ForceClear, "never.jet", true);
}

// The picture's folder ui/texx2d/icons becomes the bundle ui_texx2d_icons.spriteatlas.jet. Name,
// tag and mode are the same in both clears, so the last argument alone decides whether the atlas
// goes.
TEST_F(Clears, AnAtlasBundleSurvivesASceneClearWithoutUnloadAll) {
  const auto png = bundletest::Png(4, 4);
  Install(Files{{"ui/texx2d/icons/a.png", std::string(png.begin(), png.end())}});
  const std::string atlas = "ui_texx2d_icons.spriteatlas.jet";
  Load(atlas, "ui");
  manager->ClearBundle(M::SceneClear, atlas, false);
  EXPECT_TRUE(manager->IsBundleLoaded(atlas));
  manager->ClearBundle(M::SceneClear, atlas, true);
  EXPECT_FALSE(manager->IsBundleLoaded(atlas));
}

TEST_F(Clears, GroupsWithCallbacksClearOneAfterAnotherAndEachClearKeepsItsOwnList) {
  LoadTagged({{"a1", "a"}, {"a2", "a"}, {"b1", "b"}, {"c1", "c"}, {"c2", "c"}, {"d1", "d"}});
  // The groups a, b and c wait in one clear, d in another started in the same frame.
  manager->SetResourceGroupResMaxSize("game", 1);
  // This clear has no callbacks and empties "a" within the call. Loading a1 and a2 again
  // afterwards shows that a group which was cleared once can be filled and cleared again.
  manager->ClearBundlesGroup(M::ForceClear, "a", true);  // a first clear of "a" alone, at once
  LoadTagged({{"a1", "a"}, {"a2", "a"}});
  // The empty tag takes in all groups, and having callbacks makes the clear run over several
  // frames instead of finishing in the call.
  manager->ClearBundlesGroup(M::FreeClear, "", true, Fn("all"), GroupsDone("all#"));
  XResourceManager::DoClearBundlesGroupAsync(M::ForceClear, "d", true, Fn("d"), GroupsDone("d#"));
  std::vector<std::string> order;
  // Waits for four events, a native and a script one from each of the two clears, with 40 as the
  // bound should one never come.
  ASSERT_TRUE(FrameUntil([&] {
    std::string counts;
    for (const char* tag : {"a", "b", "c", "d"}) counts += std::to_string(manager->GetResourceGroupResCount(tag));
    // A snapshot is kept only when a count changed, so idle frames leave no entry. Starting from
    // 2, 1, 2, 1 the first entry is "1120": a1 and d1 went inside the calls. Then a2, b1 and the
    // two bundles of "c" follow.
    if (order.empty() || order.back() != counts) order.push_back(counts);
    return events.size() >= 4;
  }, 40));
  // One bundle a frame, group after group, the first at once; "d" runs beside them with its own
  // list.
  EXPECT_EQ(order, (std::vector<std::string>{"1120", "0120", "0020", "0010", "0000"}));
  const std::string seen = Events();
  // Exactly four lines means that neither clear reported twice.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 4) << seen;
  const size_t allDone = seen.find("all# "), allLua = seen.find("all f");
  // The native callback of a clear comes before its script function.
  EXPECT_LT(allDone, allLua);
  EXPECT_NE(seen.find("d# "), std::string::npos);
  // Groups stay listed after they are emptied. "game" never held a bundle here; setting its budget
  // was enough to create it.
  EXPECT_EQ(manager->GetResourceTagList(), (std::vector<std::string>{"a", "b", "c", "d", "game"}));
  EXPECT_EQ(XResourceManager::DoGetResourceGroupResSize("a"), 0);
}

TEST_F(Clears, ABudgetMadeFirstCreatesTheGroupThatLaterBundlesJoin) {
  // The budget is set in bytes, 1 << 20 being 1048576, and no bundle of this tag has been loaded
  // yet.
  XResourceManager::DoSetResourceGroupResMaxSize("battle", 1 << 20);
  ASSERT_TRUE(Group("battle"));
  EXPECT_EQ(Group("battle")->GetGroupResMaxLength(), 1 << 20);
  LoadTagged({{"x", "battle"}});
  EXPECT_EQ(Group("battle")->GetGroupResCount(), 1);
  // With a single member the group's size must equal that bundle's size. A tag without a group
  // answers 0 for both count and size.
  EXPECT_EQ(manager->GetResourceGroupResSize("battle"), Listed("x.jet")->GetBundleSize());
  EXPECT_EQ(manager->GetResourceGroupResCount("none"), 0);
  EXPECT_EQ(manager->GetResourceGroupResSize("none"), 0);
}

TEST_F(Clears, BindingsFirstWinsPrefixesInOrderIgnoringCaseAndPresetTagsStand) {
  // The second binding of the same name is ignored, so "stage" stands. An unbound name gives an
  // empty optional rather than a default tag.
  manager->AddBundleNameBindToTag("x.jet", "stage");
  XResourceUtility::AddBundleNameBindToTag("x.jet", "scene");
  EXPECT_EQ(manager->FindResTagBinToBundleName("x.jet"), "stage");
  EXPECT_EQ(manager->FindResTagBinToBundleName("y.jet"), std::nullopt);
  manager->AddBundleNamePrefixBindToTag("hero_", "battle");
  manager->AddBundleNamePrefixBindToTag("hero_big_", "stage");
  XResourceUtility::AddBundleNamePrefixBindToTag("hero_", "ui");
  // "hero_big_one.jet" matches both prefixes. The one added first decides, not the longer one, so
  // the answer is "battle"; the later attempt to rebind "hero_" to "ui" changes nothing.
  for (const char* name : {"hero_big_one.jet", "HERO_BIG_ONE.JET", "Hero_x.jet"})
    EXPECT_EQ(XResourceUtility::FindResTagBinToNamePrefix(name), "battle") << name;
  EXPECT_EQ(manager->FindResTagBinToNamePrefix("villain.jet"), std::nullopt);

  LoadTagged({{"x", "battle"}, {"y", "battle"}});
  // x.jet was loaded with "battle", but its name binding replaces that tag. y.jet has no binding
  // and keeps the tag it was given.
  EXPECT_EQ(Listed("x.jet")->GetResourceTag(), "stage");
  EXPECT_EQ(Listed("y.jet")->GetResourceTag(), "battle");
  // The record tagged "stage" has to leave first, so that the next load enters x.jet anew with its
  // own tag.
  manager->ClearBundle(M::ForceClear, "x.jet", true);
  Load("x.jet", "game");  // a preset tag is not replaced
  EXPECT_EQ(Listed("x.jet")->GetResourceTag(), "game");
  // Atlas bundles whose name matches no fixed rule take their tag from the prefixes.
  EXPECT_EQ(XResourceUtility::GetResTagFromSpriteAtlasBundle("ui_texx2d_hero_a.spriteatlas.jet"), "battle");
}

TEST_F(Clears, TheStatusTextCountsRecordsAndGroupsInCreationOrder) {
  EXPECT_EQ(manager->FormatBundlesStatus(), "total = 0");
  LoadTagged({{"u1", "ui"}, {"b1", "battle"}, {"u2", "ui"}});
  // "ui" comes first because u1 was loaded first; u2 joins the existing group and adds to its
  // count, giving 2 + 1 = 3. With no group at all the text is just the total.
  EXPECT_EQ(XResourceManager::DoFormatBundlesStatus(std::nullopt), "total = 3 | ui = 2 | battle = 1");
}

TEST_F(Clears, ReloadsKeepTakenObjectsAliveAndReportWhatTheyLeft) {
  Install(Join(Files{{"ui/a.txt", "a"}, {"lua/main.lua", "return 1"}}, Linking("top", {"dep"})));
  Load("top.jet");
  const auto text = manager->FindResource<engine::TextAsset>("ui", "", "a.txt", "ui");
  const auto ui = Listed("ui.jet");
  const auto chunk = manager->FindResource<engine::TextAsset>("lua", "", "main.lua.bytes", "lua");
  ASSERT_TRUE(text && chunk);
  // Keeping the old engine bundle makes it possible to see that the reload destroys it while the
  // text asset taken from it stays alive.
  const auto oldBundle = ui->GetXAssetBundle()->GetAssetBundle();

  // The ui reload is started first but reports after the lua one: only lua.jet has answered when
  // the calls return, and ui.jet follows two frames later.
  manager->ReloadResBundle("ui.jet", Reloaded());
  manager->ReloadResBundle("lua.jet", Reloaded());  // Lua bundles reload at once
  EXPECT_EQ(Events(), "reload" + F(Now()) + " 1 lua.jet\n");
  EXPECT_FALSE(text->IsDestroyed());
  EXPECT_TRUE(oldBundle->IsDestroyed());
  Frame(2);
  EXPECT_EQ(Events(), "reload" + F(Now()) + " 1 ui.jet\n");
  // The reload refills the existing record instead of listing a new one, so pointers to it stay
  // good and the group still names ui.jet once.
  EXPECT_EQ(Listed("ui.jet"), ui);
  EXPECT_TRUE(ui->IsValidAssetBundle());
  EXPECT_EQ(Group("ui")->GetGroupResList().GetKeyList(), std::vector<std::string>{"ui.jet"});
  EXPECT_FALSE(text->IsDestroyed());
  EXPECT_EQ(text->text(), "a");
  // A dependency keeps its links through a reload.
  manager->ReloadResBundle("dep.jet", Reloaded());
  Frame(2);
  EXPECT_EQ(Events(), "reload" + F(Now()) + " 1 dep.jet\n");
  // dep.jet was loaded through top.jet, so its count still has to include that link after the
  // bundle was replaced.
  EXPECT_EQ(Listed("dep.jet")->GetReferenceCount(), 2);

  // The unused release takes what nothing holds any more and answers true.
  std::weak_ptr<engine::Object> weakText = text;
  const auto keep = chunk;
  // The answer arrives one frame after the call. The assets held through `text` and `keep` must
  // come through it.
  manager->ClearResourcesUnused(Fn("unused"));
  Frame();
  EXPECT_EQ(Events(), "unused" + F(Now()) + " true\n");
  EXPECT_FALSE(weakText.expired());  // still held here
  EXPECT_EQ(keep->text(), "return 1");

  // A reload that leaves no bundle reports -1; empty and unlisted names -1 and 0.
  std::ofstream(bundles + "ui.jet", std::ios::binary) << "broken";
  std::filesystem::remove(bundles + "lua.jet");
  manager->ReloadResBundle("ui.jet", Reloaded());
  manager->ReloadResBundle("lua.jet", Reloaded());
  manager->ReloadResBundle("", Reloaded());
  manager->ReloadResBundle("gone.jet", Reloaded());
  Frame(2);
  // The frame numbers show which path each call took. lua.jet, the empty name and the unlisted
  // name answer in the frame of the call, which is now two frames back; ui.jet, whose file is
  // still there but unreadable, fails two frames later.
  EXPECT_EQ(Events(), "reload" + F(Now() - 2) + " -1 lua.jet\nreload" + F(Now() - 2) + " -1 \nreload" + F(Now() - 2) +
                          " 0 gone.jet\nreload" + F(Now()) + " -1 ui.jet\n");
  EXPECT_FALSE(manager->IsBundleLoaded("ui.jet"));
}

// The manifest's bundle name goes through the same reload call, but the result also shows in the
// static RES_MANIFEST: a different manifest after success, null after failure.
TEST_F(Clears, ReloadingTheManifestRunsItsLoadAgain) {
  Install(Files{{"ui/a.txt", "a"}});
  const auto old = XResourceManager::RES_MANIFEST;
  const int f = Now();
  manager->ReloadResBundle(XEngineConst::ResManifestResBundleName, Reloaded());
  Frame(2);
  // The report carries frame f + 1, one frame after the call, although two frames are run.
  EXPECT_EQ(Events(), "reload" + F(f + 1) + " 1 " + XEngineConst::ResManifestResBundleName + "\n");
  EXPECT_NE(XResourceManager::RES_MANIFEST, old);
  ASSERT_TRUE(XResourceManager::RES_MANIFEST);
  // With its file gone the reload reports -1, and the former manifest is not kept as a fallback.
  std::filesystem::remove(bundles + XEngineConst::ResManifestResBundleName);
  manager->ReloadResBundle(XEngineConst::ResManifestResBundleName, Reloaded());
  Frame(2);
  EXPECT_NE(Events().find(" -1 "), std::string::npos);
  EXPECT_EQ(XResourceManager::RES_MANIFEST, nullptr);
}

TEST_F(Clears, DestructionStopsEveryRoutineCallsNothingAndLeavesNoBundleLoaded) {
  // Taken before any load in this test, so the comparison at the end finds any engine bundle that
  // outlives the manager.
  const size_t live = engine::AssetBundle::LiveCount();
  // The plus sign turns the captureless lambda into a plain function pointer. The test hook is
  // static and is set back to null at the end, so that later tests do not inherit it.
  XLog::SetDevelopModeTest(+[] { return true; });
  Install(Join(Join(Files{{"ui/a.txt", "a"}, {"wait/b.txt", "b"}}, Linking("top", {"dep"})),
               Files{{"other/t.txt", "o"}}));
  Load("ui.jet", "ui");
  Load("top.jet", "battle");
  // A dependency of another tag that loses its parent in a group clear stays listed at 0.
  Load("other.jet", "ui");
  // Holding the workers keeps wait.jet from finishing, so its load is certain to be in flight when
  // the manager is destroyed. The check of the loader list below confirms it.
  engine::LoadWorkers::Hold();
  manager->FindResourceAsync<engine::Object>("wait", "", "", Fn("wait"), nullptr, "ui", 0, Native("wait#"));
  // "ui" holds more than one bundle, and a clear with callbacks spreads over frames, so this one
  // is still under way after the single frame that follows.
  manager->ClearBundlesGroup(M::ForceClear, "ui", true, Fn("groups"), GroupsDone("groups#"));
  Frame();
  ASSERT_TRUE(manager->IsInLoaderList("wait.jet"));
  engine::DestroyImmediate(root);
  root = nullptr;
  // The workers are let go only after the manager is gone. Their late result then has three frames
  // in which a stray callback would show up in the events.
  engine::LoadWorkers::Release();
  Frame(3);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(engine::AssetBundle::LiveCount(), live);
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_EQ(XResourceManager::RES_MANIFEST, nullptr);
  // The closing log line already says total = 0, so the status text is written after the bundles
  // were released.
  EXPECT_TRUE(log.Contains(LogType::Log, "[ | XResourceManager | ] destroyed  | total = 0"));
  XLog::SetDevelopModeTest(nullptr);
}

}  // namespace
