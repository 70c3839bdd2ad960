// The asynchronous road, frame by frame: when each request is answered and with which codes,
// joined loads, dependency batches and their progress, waits for loads of another kind, shared
// and failed dependencies, the empty name and the inactive manager; and the loader lists kept
// sound against re-entrant scripts, ClearAllLoader and a synchronous find of the same name.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/LoadWorkers.h"
#include "res/XResourceUtility.h"
#include "res/tests/AsyncTestKit.h"

namespace {

using namespace restest;
using engine::LogType;
using engine::LoadWorkers;

// Drives the manager one frame at a time and compares what the callbacks recorded. A test installs
// bundles, calls Request, steps with Frame or FrameUntil, and reads Events(), which hands over the
// lines recorded so far and empties the record, so a call shows just what came since the last one.
// LoadWorkers::Hold keeps loads pending until Release, so that a test can act while a bundle is
// still in the loader list.
class AsyncRoad : public AsyncFixture {
 public:
  // Files of a bundle `name` with text t.txt whose bundle depends on `count` bundles d0..dN.
  static Files Dependent(const std::string& name, int count) {
    // The links carry the parent's name as a prefix: Dependent("main", 2) links maind0 and maind1,
    // so two parents with different names share no dependency.
    std::vector<std::string> links;
    for (int i = 0; i < count; ++i) links.push_back(name + "d" + std::to_string(i));
    Files files = Linking(name, links);
    files.push_back({name + "/t.txt", "text of " + name});
    return files;
  }
  // Overwrites a bundle file that Install has already written, so the file is found but its
  // content cannot be loaded. Call it after Install and before the request.
  void Corrupt(const std::string& bundle) { std::ofstream(bundles + bundle, std::ios::binary) << "not a bundle"; }
  // Sends one request with two callbacks: a script function recorded under the given word, and a
  // native one recorded under the same word with a # added. One answer therefore gives two lines,
  // and their codes can differ. An empty asset asks for the bundle alone.
  void Request(const std::string& type, const std::string& name, const std::string& asset, const std::string& tag,
               const std::string& what, int batch = 0, const script::LuaFunctionPtr& progress = nullptr) {
    // Only the exact text Object selects engine::Object; any other type text asks for a TextAsset.
    if (type == "Object")
      manager->FindResourceAsync<engine::Object>(name, "path/" + name, asset, Fn(what), progress, tag, batch,
                                                 Native(what + "#"));
    else
      manager->FindResourceAsync<engine::TextAsset>(name, "path/" + name, asset, Fn(what), progress, tag, batch,
                                                    Native(what + "#"));
  }
};

// The request for the bundle alone is answered in frame f + 1, while the two asset requests need
// one more frame for the asset load. Codes differ by callback: a missing asset gives the script
// -1, but the native callback gets 0, the same as for a found asset, and only the nil object tells
// them apart.
TEST_F(AsyncRoad, ALoadedBundleAnswersAtTheEndOfTheFrameAndItsAssetWhenTheAssetLoadEnds) {
  Install(Files{{"ui/a.txt", "a"}});
  Load("ui.jet");
  const size_t engineBundles = engine::AssetBundle::LiveCount();
  const int f = Now();
  Request("Object", "ui", "", "battle", "only");
  Request("Text", "ui", "a.txt", "battle", "asset");
  Request("Text", "ui", "none.txt", "battle", "missing");
  Frame();
  EXPECT_EQ(Events(), "only" + F(f + 1) + " 1 nil path/ui ui.jet battle\nonly#" + F(f + 1) + " 1 ui.jet nil\n");
  Frame();
  EXPECT_EQ(Events(), "asset" + F(f + 2) + " 1 obj path/ui ui.jet battle\nasset#" + F(f + 2) +
                          " 0 ui.jet obj\nmissing" + F(f + 2) + " -1 nil path/ui ui.jet battle\nmissing#" + F(f + 2) +
                          " 0 ui.jet nil\n");
  // The three requests reused the listed bundle: no further engine bundle is alive, and the
  // reference count is still the 1 it had from loading.
  EXPECT_EQ(engine::AssetBundle::LiveCount(), engineBundles);
  EXPECT_EQ(Listed("ui.jet")->GetReferenceCount(), 1);
}

TEST_F(AsyncRoad, TwoRequestsInOneFrameLoadTheBundleOnceAndAreAnsweredInOrder) {
  Install(Files{{"ui/a.txt", "a"}});
  const int f = Now();
  Request("Text", "ui", "a.txt", "ui", "first");
  Request("Object", "ui", "", "ui", "second");
  Frame();
  EXPECT_EQ(Events(), "");
  EXPECT_TRUE(manager->IsInLoaderList("ui.jet"));
  EXPECT_EQ(manager->GetMainLoadersCount(), 1);
  // No dependencies: the bundle's load starts at once and ends in the next frame, where the
  // asset load of the first request starts; the second waits for it, in order.
  Frame();
  EXPECT_EQ(Events(), "");
  Frame();
  // With f = 10 the load starts in frame 11 and ends in 12, and the asset load ends in 13. The
  // second request needs no asset, yet it is answered in 13 as well, because it may not overtake
  // the first.
  EXPECT_EQ(Events(), "first" + F(f + 3) + " 1 obj path/ui ui.jet ui\nfirst#" + F(f + 3) +
                          " 0 ui.jet obj\nsecond" + F(f + 3) + " 1 nil path/ui ui.jet ui\nsecond#" + F(f + 3) +
                          " 1 ui.jet nil\n");
  EXPECT_EQ(EngineBundles("ui.jet"), 1u);
  EXPECT_FALSE(manager->IsInLoaderList("ui.jet"));
  EXPECT_EQ(manager->GetMainLoadersCount(), 0);
  EXPECT_EQ(Group("ui")->GetGroupResList().GetKeyList(), std::vector<std::string>{"ui.jet"});
}

TEST_F(AsyncRoad, BatchOfThreeStartsOnePerStepKeepsThreeInFlightAndReportsProgressToTenOfEleven) {
  Install(Dependent("main", 10));
  const int f = Now();
  Request("Object", "main", "", "battle", "done", 3, Progress("p", 10));
  // 0 stands for not seen yet; the first frame in which a dependency is found listed or loaded
  // replaces it.
  std::vector<int> startFrame(10, 0);
  size_t mostInFlight = 0;
  ASSERT_TRUE(FrameUntil([&] {
    size_t inFlight = 0;
    for (int i = 0; i < 10; ++i) {
      const std::string d = "maind" + std::to_string(i) + ".jet";
      if (manager->IsInLoaderList(d)) ++inFlight;
      // Loaded counts as started too, in case a dependency begins and finishes between two checks.
      if (!startFrame[i] && (manager->IsInLoaderList(d) || manager->IsBundleLoaded(d))) startFrame[i] = Now();
    }
    mostInFlight = std::max(mostInFlight, inFlight);
    return manager->IsBundleLoaded("main.jet") && !manager->IsInLoaderList("main.jet");
  }));
  // The first three in three successive steps after the lookup's frame; every later one in the
  // frame an earlier one completed.
  EXPECT_EQ(std::vector<int>(startFrame.begin(), startFrame.begin() + 3),
            (std::vector<int>{f + 2, f + 3, f + 4}));
  // Equality checks both sides: more than 3 would break the batch limit, fewer would mean that the
  // batch was not filled.
  EXPECT_EQ(mostInFlight, 3u);
  // The total is 11 for ten dependencies and the last report is 10/11; no 11/11 comes. The raw
  // list has to be read here, before the call of Events() below empties it.
  std::string expected, progress;
  for (int k = 1; k <= 10; ++k) expected += std::to_string(k) + "/11 ";
  for (const std::string& line : events)
    if (line.rfind("p f", 0) == 0) progress += line.substr(line.rfind(' ') + 1) + " ";
  EXPECT_EQ(progress, expected);
  EXPECT_NE(Events().find("done# f"), std::string::npos);
  // One reference from loading plus one from the parent main.jet makes 2.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Listed("maind" + std::to_string(i) + ".jet")->GetReferenceCount(), 2) << i;
}

// A request for a bundle that is already loading as a dependency waits until that bundle is
// listed, or gives up. The first half covers the good end of the wait, the second the time-out.
TEST_F(AsyncRoad, ARequestDuringADependencyLoadWaitsForTheTableAndAFailedLoadEndsItAfter301Frames) {
  Install(Dependent("main", 1));
  // Loaded: the direct request is answered like one for a loaded bundle.
  LoadWorkers::Hold();
  Request("Object", "main", "", "battle", "main");
  Frame(2);  // the lookup, then the dependency's routine starts
  ASSERT_TRUE(manager->IsInLoaderList("maind0.jet"));
  Request("Text", "maind0", "t.txt", "battle", "direct");
  Frame();
  // The warning shows that the request met the running dependency load and took the waiting
  // branch.
  EXPECT_TRUE(log.Contains(LogType::Warning, "[depend loader] exist | maind0.jet"));
  LoadWorkers::Release();
  ASSERT_TRUE(FrameUntil([&] { return Events().find("direct f") != std::string::npos; }, 10)) << LogText();

  // Failed: nothing ever lists it, and the wait gives up after 301 frames.
  Install(Dependent("top", 1));
  Corrupt("topd0.jet");
  LoadWorkers::Hold();
  Request("Object", "top", "", "battle", "top");
  Frame(2);
  ASSERT_TRUE(manager->IsInLoaderList("topd0.jet"));
  Request("Object", "topd0", "", "battle", "waits");
  Frame();
  // The frames of the wait are counted from here: with waiting = 50, nothing is answered up to
  // frame 350, and the answer comes in 351.
  const int waiting = Now();
  LoadWorkers::Release();
  // Drops the earlier answers. The check after the 300 frames empties the record once more, taking
  // any answer of top with it, so the exact comparison sees the last frame alone.
  Events();
  Frame(300);
  EXPECT_EQ(Events().find("waits"), std::string::npos);
  Frame();
  // On a time-out the script function gets the code alone, without the object, path, bundle and
  // tag of the other answers.
  EXPECT_EQ(Events(), "waits" + F(waiting + 301) + " -1\nwaits#" + F(waiting + 301) + " -1 topd0.jet nil\n");
  EXPECT_TRUE(log.Contains(LogType::Error, "[depend loader] wait exist | topd0.jet | waitFrame | 301"));
}

TEST_F(AsyncRoad, ParentsSharingADependencyBothLinkItAndAFailedOneIsReleasedWhileItsParentLoads) {
  // Bundle a reaches shared through Linking, b through a material property that names an asset in
  // it. Both must end up as parents of the same loaded bundle.
  Install(Join(Linking("a", {"shared"}),
               Files{{"b/m.mat.json", R"({"shader": "s", "properties": {"p": {"asset": "shared/t.txt"}}})"}}));
  Request("Object", "a", "", "battle", "a");
  Request("Object", "b", "", "battle", "b");
  ASSERT_TRUE(FrameUntil([&] { return manager->IsBundleLoaded("a.jet") && manager->IsBundleLoaded("b.jet"); }));
  const auto shared = Listed("shared.jet");
  ASSERT_TRUE(shared);
  // One reference from loading and one for each of the two parents makes 3.
  EXPECT_EQ(shared->GetReferenceCount(), 3);
  EXPECT_TRUE(shared->HasResParent("a.jet") && shared->HasResParent("b.jet"));
  EXPECT_EQ(EngineBundles("shared.jet"), 1u);

  Install(Linking("main", {"good", "bad"}));
  Corrupt("bad.jet");
  // A batch of 2 leaves room for good and bad to load side by side.
  Request("Object", "main", "", "battle", "main", 2);
  ASSERT_TRUE(FrameUntil([&] { return manager->IsBundleLoaded("main.jet"); }));
  Frame();
  EXPECT_NE(Events().find("main# f"), std::string::npos);
  EXPECT_FALSE(manager->IsBundleLoaded("bad.jet"));
  // A failed dependency does not fail its parent: main.jet is loaded and answered, but it links
  // only to the dependency that did load.
  EXPECT_EQ(Listed("main.jet")->GetResDependList().GetKeyList(), std::vector<std::string>{"good.jet"});
  EXPECT_TRUE(log.Contains(LogType::Error, "Co LoadBundleDepend Async | bundle null when others loaded | bad.jet"));
}

TEST_F(AsyncRoad, AFailedBundleGivesMinusOneButOneToTheNativeCallbackOfABundleOnlyRequest) {
  Install(Files{{"ui/a.txt", "a"}});
  Corrupt("ui.jet");
  const int f = Now();
  Request("Text", "ui", "a.txt", "ui", "asset");
  Request("Object", "ui", "", "ui", "only");
  Frame(2);
  // Both answers come in f + 2, one frame earlier than for a good load with an asset, since no
  // asset load follows. The native callback of the bundle-only request gets 1, the same code as on
  // success, so there the nil object has to be read.
  EXPECT_EQ(Events(), "asset" + F(f + 2) + " -1 nil path/ui ui.jet ui\nasset#" + F(f + 2) + " -1 ui.jet nil\nonly" +
                          F(f + 2) + " -1 nil path/ui ui.jet ui\nonly#" + F(f + 2) + " 1 ui.jet nil\n");
  EXPECT_FALSE(manager->IsBundleLoaded("ui.jet"));
}

TEST_F(AsyncRoad, AnEmptyNameAndAnInactiveManager) {
  manager->FindResourceAsync<engine::TextAsset>("", "", "x.txt", Fn("empty"), nullptr, "ui", 0, Native("empty#"));
  // Taken without stepping a frame, so the expected lines prove that an empty name is answered
  // inside the call itself.
  const std::string at = F(Now());
  EXPECT_EQ(Events(), "empty" + at + " 1 nil \nempty#" + at + " -1  nil\n");
  EXPECT_TRUE(log.Contains(LogType::Error, "bundleName empty"));

  Install(Files{{"ui/a.txt", "a"}});
  // The request is cancelled at the call, not put off: making the root active again brings no
  // answer. Three frames would have been enough for a normal load with its asset.
  root->SetActive(false);
  Request("Text", "ui", "a.txt", "ui", "closing");
  root->SetActive(true);
  Frame(3);
  EXPECT_EQ(Events(), "");
  EXPECT_TRUE(log.Contains(LogType::Warning, "FindResourceAsync Cancel On Exit | path/ui | a.txt"));
  EXPECT_FALSE(manager->IsBundleLoaded("ui.jet"));
}

TEST_F(AsyncRoad, BatchStaticsBelowOneAndANegativeFactorStillFinish) {
  Install(Dependent("main", 4));
  // The batch of -5 below is out of range as well. The load must still start all four dependencies
  // and end within 40 frames, instead of waiting for a slot that never opens.
  XResourceManager::DependBatchCoFirstCount = 0;
  XResourceManager::DependBatchCoFrameLimit = 0;
  XResourceManager::DependBatchCoFrameFactor = -1;
  Request("Object", "main", "", "battle", "main", -5);
  ASSERT_TRUE(FrameUntil([&] { return Events().find("main# ") != std::string::npos; }, 40)) << LogText();
  EXPECT_EQ(Listed("main.jet")->GetResDependList().Count(), 4);
  // A first count of 9 exceeds the 4 dependencies, so starting must stop at the end of the list.
  // The frame limit of 0 and the factor of -1 still apply.
  XResourceManager::DependBatchCoFirstCount = 9;
  Install(Dependent("two", 4));
  Request("Object", "two", "", "battle", "two");
  ASSERT_TRUE(FrameUntil([&] { return Events().find("two# ") != std::string::npos; }, 40));
}

TEST_F(AsyncRoad, AScriptThatClearsAllLoadersAndAsksAgainFromACallbackLeavesTheListsSound) {
  Install(Join(Files{{"ui/a.txt", "a"}}, Files{{"wnd/b.txt", "b"}}));
  // The first answer's script function drops every waiting loader, then asks for the same
  // bundle's asset and for another bundle: the dropped loaders are never called, the new
  // requests are answered.
  static AsyncRoad* self = nullptr;
  // lua_register takes a plain C function, so the lambda cannot capture the fixture; the static
  // pointer carries it in. It is cleared at the end because the fixture does not outlive the test.
  self = this;
  lua_register(state.L(), "clear_and_ask", [](lua_State*) {
    XResourceManager::Instance()->ClearAllLoader();
    self->Request("Text", "ui", "a.txt", "ui", "again");
    self->Request("Object", "wnd", "", "ui", "wnd");
    return 0;
  });
  manager->FindResourceAsync<engine::Object>("ui", "", "", Lua("function() clear_and_ask() end"), nullptr, "ui", 0);
  // Queued behind the script's request for the same bundle, so it is still waiting when that
  // callback clears the loaders.
  Request("Object", "ui", "", "ui", "dropped");
  ASSERT_TRUE(FrameUntil([&] { return manager->IsBundleLoaded("wnd.jet") && manager->GetMainLoadersCount() == 0; }));
  Frame(2);
  const std::string seen = Events();
  EXPECT_EQ(seen.find("dropped"), std::string::npos) << seen;
  EXPECT_NE(seen.find("again# f"), std::string::npos) << seen;
  EXPECT_NE(seen.find("wnd# f"), std::string::npos) << seen;
  EXPECT_EQ(EngineBundles("ui.jet"), 1u);
  self = nullptr;
}

// The first request's routine is still pending when ClearAllLoader drops its list. When the
// routine goes on, it must neither answer nor remove the list that the second request has since
// made under the same name.
TEST_F(AsyncRoad, ARequestAfterClearAllLoaderLoadsOnceAndTheDroppedRoutineTakesNotItsList) {
  Install(Files{{"ui/a.txt", "a"}});
  LoadWorkers::Hold();
  Request("Object", "ui", "", "ui", "dropped");
  Frame();
  ASSERT_TRUE(manager->IsInLoaderList("ui.jet"));
  manager->ClearAllLoader();
  EXPECT_FALSE(manager->IsInLoaderList("ui.jet"));
  Request("Text", "ui", "a.txt", "ui", "again");
  Frame();
  ASSERT_TRUE(manager->IsInLoaderList("ui.jet"));  // the new request's own list
  LoadWorkers::Release();
  ASSERT_TRUE(FrameUntil([&] { return !manager->IsInLoaderList("ui.jet"); }, 10));
  Frame();
  const std::string seen = Events();
  EXPECT_EQ(seen.find("dropped"), std::string::npos) << seen;
  // The two lines are the script and the native answer of again; a third would mean a repeated
  // answer or one to a dropped request.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 2) << seen;
  EXPECT_NE(seen.find("again# f"), std::string::npos) << seen;
  EXPECT_EQ(EngineBundles("ui.jet"), 1u);
  // However the dropped routine ended, the listed wrapper must still hold a live engine bundle.
  EXPECT_TRUE(Listed("ui.jet")->IsValidAssetBundle());
}

TEST_F(AsyncRoad, ASynchronousFindDuringTheLoadOfTheSameNameLeavesOneBundleLoaded) {
  Install(Join(Files{{"ui/a.txt", "a"}}, Linking("top", {"dep"})));
  LoadWorkers::Hold();
  Request("Text", "ui", "a.txt", "ui", "ui");
  Request("Object", "top", "", "ui", "top");
  // Two frames are needed because dep.jet is started only after the lookup for top has run in the
  // first one.
  Frame(2);
  ASSERT_TRUE(manager->IsInLoaderList("ui.jet") && manager->IsInLoaderList("dep.jet"));
  // No frame is stepped between the release and the two loads below, so the waiting routines
  // cannot go on before both names are listed.
  LoadWorkers::Release();
  // The synchronous road lists both names first.
  const auto ui = Load("ui.jet", "ui");
  const auto dep = Load("dep.jet", "ui");
  ASSERT_TRUE(FrameUntil([&] { return !manager->IsInLoaderList("ui.jet") && manager->IsBundleLoaded("top.jet"); }));
  Frame();
  const std::string seen = Events();
  EXPECT_NE(seen.find("ui f"), std::string::npos);
  EXPECT_NE(seen.find(" 1 obj path/ui ui.jet ui"), std::string::npos) << seen;  // answered from its own copy
  // The wrapper from the synchronous load stays in the list; the asynchronous result that arrives
  // later neither replaces it nor leaves a second engine bundle.
  EXPECT_EQ(Listed("ui.jet"), ui);
  EXPECT_EQ(EngineBundles("ui.jet"), 1u);
  // The parent links to the listed dependency, whose bundle is the only one.
  EXPECT_EQ(Listed("dep.jet"), dep);
  EXPECT_TRUE(dep->HasResParent("top.jet"));
  // One reference from the synchronous load, one from top.jet.
  EXPECT_EQ(dep->GetReferenceCount(), 2);
  EXPECT_EQ(EngineBundles("dep.jet"), 1u);
}

}  // namespace
