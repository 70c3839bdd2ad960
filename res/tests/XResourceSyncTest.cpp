// The synchronous road: a bundle found with its dependencies, entered exactly as the records and
// groups require; the lookups of the manifest and of hashed names; the facade's text find that
// the script host reads its chunks through.
#include <gtest/gtest.h>

#include "core/script/ScriptState.h"
#include "core/script/XLuaLoader.h"
#include "res/XResourceInterface.h"
#include "res/tests/ResTestKit.h"

namespace {

using namespace restest;
using engine::LogType;

// The empty subclass only gives these tests a suite name of their own; manager, root and log are
// inherited from ResFixture.
class SyncRoad : public ResFixture {};

TEST_F(SyncRoad, ABundleWithTwoDependenciesListsAllThreeInTheirGroups) {
  Install(Linking("main", {"d1", "d2"}));
  EXPECT_EQ(manager->FindResBundleDepends("main.jet"), (std::vector<std::string>{"d1.jet", "d2.jet"}));
  // The name is given without its suffix, yet the bundle is listed as main.jet. With no asset name
  // the answer is the UndefObject marker rather than null, so a caller can tell a loaded bundle
  // from a failed one, which gives nullptr.
  auto found = manager->FindResource<engine::Object>("main", "", "", "battle");
  EXPECT_EQ(found, XResourceManager::UndefObject());  // a bundle-only request
  auto main = Listed("main.jet"), d1 = Listed("d1.jet"), d2 = Listed("d2.jet");
  ASSERT_TRUE(main && d1 && d2);
  // A bundle holds one reference for its own load and one for each loaded parent: main has no
  // parent, so 1; d1 and d2 have main, so 1 + 1 = 2.
  EXPECT_EQ(main->GetReferenceCount(), 1);
  EXPECT_EQ(d1->GetReferenceCount(), 2);
  EXPECT_EQ(d2->GetReferenceCount(), 2);
  EXPECT_TRUE(d1->HasResParent("main.jet"));
  EXPECT_EQ(main->GetResDependList().GetKeyList(), (std::vector<std::string>{"d1.jet", "d2.jet"}));
  auto group = Group("battle");
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetGroupResList().GetKeyList(),
            (std::vector<std::string>{"d1.jet", "d2.jet", "main.jet"}));
  // The resource list holds all three bundles, but the parent list holds only the one that was
  // asked for.
  EXPECT_EQ(group->GetGroupParentList().GetKeyList(), std::vector<std::string>{"main.jet"});
  EXPECT_EQ(group->GetGroupResLength(), main->GetBundleSize() + d1->GetBundleSize() + d2->GetBundleSize());
  // Without this check the sum above would also hold if every size were 0.
  EXPECT_GT(d1->GetBundleSize(), 0);

  // An asset of a loaded bundle: nothing is loaded again and no count moves.
  const size_t engineBundles = engine::AssetBundle::GetAllLoadedAssetBundles().size();
  // The request carries the tag "ui" on purpose: d1 was loaded under "battle", so the tag check
  // below shows that a later request does not retag a loaded bundle.
  auto text = manager->FindResource<engine::TextAsset>("d1.jet", "", "t.txt", "ui");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "text of d1");
  EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), engineBundles);
  EXPECT_EQ(d1->GetReferenceCount(), 2);
  EXPECT_EQ(d1->GetResourceTag(), "battle");  // it keeps the tag it was loaded under

  // A new parent of a loaded dependency adds its one reference.
  Install(
      Join(Linking("main", {"d1", "d2"}),
           Files{{"other/m.mat.json", R"({"shader": "s", "properties": {"p": {"asset": "d1/t.txt"}}})"}}));
  // The material in other refers to d1/t.txt, which makes d1 a dependency of other.jet. Its count
  // goes from 2 to 3: its own load, main and other.
  manager->FindResource<engine::Object>("other.jet", "", "", "battle");
  EXPECT_EQ(d1->GetReferenceCount(), 3);
}

TEST_F(SyncRoad, AFailedDependencyLeavesItsParentLoadedAndAFailedBundleTakesItsOwnWithIt) {
  Install(Linking("main", {"d1", "d2"}));
  // The file is deleted after Install, so d2 is still known as a dependency of main and only its
  // loading fails.
  fs::remove(bundles + "d2.jet");
  manager->FindResource<engine::Object>("main.jet", "", "", "battle");
  auto main = Listed("main.jet");
  ASSERT_TRUE(main);
  EXPECT_FALSE(manager->IsBundleLoaded("d2.jet"));
  // Only dependencies that really loaded are entered, so the list is shorter than the one the
  // manifest gives.
  EXPECT_EQ(main->GetResDependList().GetKeyList(), std::vector<std::string>{"d1.jet"});
  EXPECT_TRUE(log.Contains(LogType::Warning, "bundle lost | " + bundles + "d2.jet"));

  // The bundle itself missing: null, and its dependencies lose their last parent, which takes
  // their own reference too.
  Install(Linking("top", {"d3", "d4"}));
  // d4 is loaded on its own first and kept in a local, so its count can still be read after the
  // manager has dropped it. It ends at 0, not 1: even a bundle that was loaded before its failed
  // parent goes with it.
  auto d4 = Load("d4.jet");
  fs::remove(bundles + "top.jet");
  EXPECT_EQ(manager->FindResource<engine::Object>("top.jet", "", "", "battle"), nullptr);
  EXPECT_FALSE(manager->IsBundleLoaded("top.jet"));
  EXPECT_FALSE(manager->IsBundleLoaded("d3.jet"));
  EXPECT_FALSE(manager->IsBundleLoaded("d4.jet"));
  EXPECT_EQ(d4->GetReferenceCount(), 0);
}

TEST_F(SyncRoad, TheScriptFunctionAlwaysGetsOneAndNamesComeFromThePath) {
  Install(Files{{"ui/login/title.txt", "hello"}});
  script::State state;
  // Each call is stored as a table of its arguments, so calls[n][m] below is argument m of call n.
  state.DoString("calls = {} function f(...) calls[#calls + 1] = {...} end");
  // Pushes the global f, turns it into a callback and pops it again; without the pop each use
  // would leave a value on the Lua stack.
  auto fn = [&] {
    lua_getglobal(state.L(), "f");
    auto f = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
    return f;
  };
  // The bundle name derived from the bundle path.
  auto text = manager->FindResource<engine::TextAsset>("", "ui/login", "title.txt", "ui", fn());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "hello");
  // Three ways to fail follow: the bundle is there but the asset is not, the bundle is not there,
  // and neither a name nor a path to derive one from is given. Each returns null and still calls
  // the function.
  EXPECT_EQ(manager->FindResource<engine::TextAsset>("ui_login", "", "missing.txt", "ui", fn()), nullptr);
  EXPECT_EQ(manager->FindResource<engine::TextAsset>("gone.jet", "p", "x.txt", "ui", fn()), nullptr);
  EXPECT_EQ(manager->FindResource<engine::TextAsset>("", "", "x.txt", "ui", fn()), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "bundleName empty"));
  // Argument 1 is 1 in all four calls, so it does not tell success from failure. Arguments 3, 4
  // and 5 are the bundle path, the full bundle name and the tag. For the absent gone.jet arguments
  // 2 and 4 are nil, although a name was requested.
  state.DoString(R"(
    assert(#calls == 4)
    assert(calls[1][1] == 1 and calls[1][3] == 'ui/login' and calls[1][4] == 'ui_login.jet'
           and calls[1][5] == 'ui')
    assert(calls[2][1] == 1 and calls[2][4] == 'ui_login.jet')
    assert(calls[3][1] == 1 and calls[3][2] == nil and calls[3][3] == 'p' and calls[3][4] == nil)
    assert(calls[4][1] == 1 and calls[4][3] == '')
  )");
}

TEST_F(SyncRoad, HashedNamesAndDependencyLookups) {
  EXPECT_EQ(manager->FindResBundleDepends("a.jet"), std::vector<std::string>{});  // no manifest yet
  EXPECT_EQ(manager->FindBundleWithHashName("a.jet"), "a.jet");                   // no table yet
  EXPECT_FALSE(manager->IsBundleExistWithHashName("a.jet"));
  const std::string hash(32, 'f');
  // 37 is the length of the underscore, a 32-character hash and ".jet" together, which leaves no
  // room for a base name; such a name comes back unchanged.
  EXPECT_EQ(manager->FormatResBundleNoHash(std::string(37, 'x')), std::string(37, 'x'));
  EXPECT_EQ(manager->FormatResBundleNoHash("abc_" + hash + ".jet"), "abc.jet");  // 40 characters

  XResourceManager::ALL_BUNDLES = std::map<std::string, std::string>{
      {"main.jet", "main_" + hash + ".jet"}, {"dep.jet", "dep_" + hash + ".jet"}, {"blank.jet", ""}};
  EXPECT_EQ(manager->FindBundleWithHashName("main.jet"), "main_" + hash + ".jet");
  // A blank entry and an absent one both give back the name asked for. The existence check below
  // looks at the key alone, so the blank entry counts as existing.
  EXPECT_EQ(manager->FindBundleWithHashName("blank.jet"), "blank.jet");
  EXPECT_EQ(manager->FindBundleWithHashName("unknown.jet"), "unknown.jet");
  EXPECT_TRUE(manager->IsBundleExistWithHashName("blank.jet"));

  // The web build's manifest is keyed by hashed names; the answer is plain names again.
  std::vector<engine::BundleManifest::Entry> entries(2);
  entries[0].name = "main_" + hash + ".jet";
  // Dependencies are indices into the entry list: 1 is the dep entry filled in next.
  entries[0].dependencies = {1};
  entries[1].name = "dep_" + hash + ".jet";
  XResourceManager::RES_MANIFEST = std::make_shared<engine::BundleManifest>("m", entries);
  XEngineVarient::SetResMode(XResMode::ResWebGL);
  // In this mode the name is translated both ways: main.jet is looked up under its hashed name,
  // and the hashed dependency found there is stripped back to dep.jet.
  EXPECT_EQ(manager->FindResBundleDepends("main.jet"), std::vector<std::string>{"dep.jet"});
  XEngineVarient::SetResMode(XResMode::Res);
  // In Res mode the same manifest is read without translation, so a hashed name goes in and a
  // hashed name comes out.
  EXPECT_EQ(manager->FindResBundleDepends("main_" + hash + ".jet"),
            std::vector<std::string>{"dep_" + hash + ".jet"});
}

TEST_F(SyncRoad, LuaBundlesGiveTheirCodePathsAndTheirChunksThroughTheFacade) {
  Install(Files{{"lua/main.lua", "print('main')"}, {"lua/app/ui.lua", "return 1"}, {"ui/a.txt", "x"}});
  // A bundle that is not a Lua bundle gives an empty list and must not be loaded just to answer
  // the question.
  EXPECT_EQ(manager->GetLuaPathInLuaBundle("ui.jet"), std::vector<std::string>{});
  EXPECT_FALSE(manager->IsBundleLoaded("ui.jet"));
  // lua/app/ui.lua lies in lua_app.jet; its code path drops the leading lua folder and the
  // extension and joins the rest with dots. Asking for the paths loads the bundle, under the tag
  // "lua".
  EXPECT_EQ(manager->GetLuaPathInLuaBundle("lua_app.jet"), std::vector<std::string>{"app.ui"});
  EXPECT_EQ(Listed("lua_app.jet")->GetResourceTag(), "lua");

  // The script host's reader asks for each chunk by the loader's naming rules.
  XLuaLoader::SetTextAssetFinder(
      [](const std::string& b, const std::string& p, const std::string& a, const std::string& t) {
        return XResourceInterface::FindTextAsset(b, p, a, t);
      });
  XLuaLoader loader;
  auto chunk = loader.ReadLuaFile("main");
  // The finder is static and outlives this test. It is cleared before ASSERT_TRUE, because a
  // failed assertion returns at once and would leave it set.
  XLuaLoader::SetTextAssetFinder(nullptr);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(std::string(chunk->begin(), chunk->end()), "print('main')");
  EXPECT_EQ(Listed("lua.jet")->GetResourceTag(), "lua");

  // With the manager's object gone the facade must still answer: null for an asset and nullopt for
  // a name, where the manager itself would echo an unknown name.
  engine::DestroyImmediate(root);
  root = nullptr;
  EXPECT_EQ(XResourceInterface::FindTextAsset("lua.jet", "main", "main.lua.bytes", "lua"), nullptr);
  EXPECT_EQ(XResourceInterface::FindBundleWithHashName("lua.jet"), std::nullopt);
}

}  // namespace
