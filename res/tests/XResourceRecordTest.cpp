// Bundle records: counts and links, releases, clears by mode, the destroy step's tag check and the
// cascade through dependencies, the tag rule, and request records.
#include <gtest/gtest.h>

#include "core/script/ScriptState.h"
#include "res/XResourceLoader.h"
#include "res/XResourceUtility.h"
#include "res/tests/ResTestKit.h"

namespace {

using namespace restest;
using engine::LogType;

// Counts the destroy steps that proceed past the tag check (an unlisted record has no group).
class CountingResource : public XResource {
 public:
  using XResource::XResource;
  void XOnDestroy(int32_t ret, bool unloadObj, const std::string& fromGroupTag,
                  const std::string& reason) override {
    // The base step still runs afterwards, so counting leaves the destroy behaviour as it is.
    ++destroys;
    XResource::XOnDestroy(ret, unloadObj, fromGroupTag, reason);
  }
  int destroys = 0;
};

class Records : public ResFixture {
 protected:
  // A record entered in the loaded table without a bundle.
  std::shared_ptr<XResource> Entered(const std::string& name, const std::string& tag,
                                     const std::shared_ptr<XResource>& parent = nullptr) {
    auto r = XResource::Create(name, tag);
    // A parent given here is linked as well and adds one to the count: the record starts at 1, or
    // at 2 with a parent.
    manager->AddResBundleLoaded(r, parent);
    return r;
  }
};

TEST_F(Records, LinksCountOnceAndReleasesWarnFromMinusOneToMinusFive) {
  auto parent = XResource::Create("p.jet", "battle");
  auto child = std::make_shared<CountingResource>("c.jet", "battle");
  EXPECT_EQ(child->GetReferenceCount(), 1);
  // A new record counts itself as 1. Linking the same parent twice adds one reference, not two,
  // and a null parent adds none, so the count is 2. The link is kept on both sides: the child's
  // parents and the parent's dependencies.
  child->AddResParent(parent);
  child->AddResParent(parent);
  child->AddResParent(nullptr);
  EXPECT_EQ(child->GetReferenceCount(), 2);
  EXPECT_EQ(child->GetResParentCount(), 1);
  EXPECT_EQ(parent->GetResDependList().Count(), 1);

  EXPECT_EQ(child->XResourceRelease(), 1);
  EXPECT_EQ(child->destroys, 0);
  EXPECT_EQ(child->XResourceRelease(), 0);
  EXPECT_EQ(child->destroys, 1);
  // Releasing goes on below zero without another destroy. Counts -1 to -5 each log a warning and
  // -6 is silent; clearing the log first ties each message to its own release.
  for (int expected = -1; expected >= -6; --expected) {
    log.Clear();
    EXPECT_EQ(child->XResourceRelease(), expected);
    EXPECT_EQ(log.Contains(LogType::Warning, "refCnt = " + std::to_string(expected) + " ResName = c.jet"),
              expected >= -5)
        << expected;
  }
  EXPECT_EQ(child->destroys, 1);  // only the step from 1 to 0 destroys
}

TEST_F(Records, ClearCheckResourceByMode) {
  const std::string atlas = "ui_texx2d_ui_icons.spriteatlas.jet";
  // The expected values are the clear's return, whether the record is still in the loaded table,
  // and its count afterwards.
  struct Case {
    XResClearMode mode;
    bool unloadAll;
    std::string name, tag;
    bool withParent;
    int extraRefs;
    bool cleared, listedAfter;
    int countAfter;
  };
  // FreeClear keeps a record that has a parent or the game tag, and otherwise drops one reference:
  // 1 becomes 0 and it goes, 2 becomes 1 and it stays. The other modes destroy without touching
  // the count, so a forced clear of a record with three extra references still shows 4. For the
  // atlas, unloadAll false holds back FreeClear and SceneClear but not ForceClear or DestroyClear.
  const Case cases[] = {
      {XResClearMode::FreeClear, true, "a.jet", "battle", true, 0, false, true, 2},
      {XResClearMode::FreeClear, true, "a.jet", "game", false, 0, false, true, 1},
      {XResClearMode::FreeClear, true, "a.jet", "battle", false, 0, true, false, 0},
      {XResClearMode::FreeClear, true, "a.jet", "battle", false, 1, false, true, 1},
      {XResClearMode::SceneClear, true, "a.jet", "battle", true, 0, true, false, 2},
      {XResClearMode::ForceClear, true, "a.jet", "game", false, 3, true, false, 4},
      {XResClearMode::FreeClear, false, atlas, "", false, 0, false, true, 1},
      {XResClearMode::SceneClear, false, atlas, "", false, 0, false, true, 1},
      {XResClearMode::SceneClear, true, atlas, "", false, 0, true, false, 1},
      {XResClearMode::ForceClear, false, atlas, "", false, 0, true, false, 1},
      {XResClearMode::DestroyClear, false, atlas, "", false, 0, true, false, 1},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    auto parent = c.withParent ? Entered("p.jet", "battle") : nullptr;
    auto r = Entered(c.name, c.tag, parent);
    for (int k = 0; k < c.extraRefs; ++k) r->XResourceAddRef();
    EXPECT_EQ(r->ClearCheckResource(static_cast<int32_t>(c.mode), c.unloadAll), c.cleared);
    EXPECT_EQ(manager->IsBundleLoaded(c.name), c.listedAfter);
    EXPECT_EQ(r->GetReferenceCount(), c.countAfter);
    // DestroyClear removes what is left whatever its count, parent first. The table has to be
    // empty afterwards because the cases reuse the names a.jet and p.jet.
    if (parent) parent->ClearCheckResource(static_cast<int32_t>(XResClearMode::DestroyClear), true);
    r->ClearCheckResource(static_cast<int32_t>(XResClearMode::DestroyClear), true);
    ASSERT_EQ(manager->GetLoadedCount(), 0);
  }
}

TEST_F(Records, ADestroyNamingAnotherTagIsRefusedAndLeavesTheRecordListed) {
  BundleLogOn bundleLog;
  auto r = Entered("g.jet", "game");
  // The clear reports true although the destroy step refused.
  EXPECT_TRUE(r->ClearCheckResource(static_cast<int32_t>(XResClearMode::ForceClear), true, "ui", "why"));
  EXPECT_TRUE(
      log.Contains("[XResource.CheckResCanDestroyFromGroupTag] | IgnoreOnXDestroy | ForceClear | why | "
                   "g.jet | ForceClear | game | fromGroupTag-ui | ref_count-1"));
  // The refusal left everything in place: the same record in the table and still one entry in its
  // group.
  EXPECT_EQ(manager->FindBundleLoaded("g.jet"), r);
  ASSERT_NE(Group("game"), nullptr);
  EXPECT_EQ(Group("game")->GetGroupResCount(), 1);

  // DestroyClear passes the tag check even though "ui" is not the record's tag, and takes the
  // record out of both the table and the group. Its numeric value is the ret 11 in the message.
  r->XOnDestroy(static_cast<int32_t>(XResClearMode::DestroyClear), true, "ui", "why");
  EXPECT_FALSE(manager->IsBundleLoaded("g.jet"));
  EXPECT_EQ(Group("game")->GetGroupResCount(), 0);
  EXPECT_TRUE(
      log.Contains("[XResource.XOnDestroy] | ret 11 | why | g.jet | DestroyClear | game | fromGroupTag-ui"));
}

TEST_F(Records, ADependencyGoesWithItsLastParentUnlessItBelongsToAnotherTag) {
  Install(Join(Linking("main", {"dep"}), Linking("solo", {"other"})));
  // Whoever loads a bundle first sets its tag. When main loads it later as a dependency, the
  // record keeps "ui" and only gains a reference.
  auto dep = Load("dep.jet", "ui");  // its own tag, loaded first
  auto main = Load("main.jet");
  ASSERT_TRUE(dep && main);
  EXPECT_EQ(dep->GetReferenceCount(), 2);  // itself and its one parent
  EXPECT_EQ(dep->GetResourceTag(), "ui");

  // The parent's group clears it: the dependency reaches 0 but refuses to go, bundle and all.
  EXPECT_TRUE(main->ClearCheckResource(static_cast<int32_t>(XResClearMode::ForceClear), true, "battle"));
  EXPECT_FALSE(manager->IsBundleLoaded("main.jet"));
  EXPECT_EQ(dep->GetReferenceCount(), 0);
  EXPECT_EQ(manager->FindBundleLoaded("dep.jet"), dep);
  EXPECT_TRUE(dep->GetXAssetBundle()->GetAssetBundle());

  // Within one tag the cascade goes all the way.
  auto solo = Load("solo.jet");
  auto other = Listed("other.jet");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->GetReferenceCount(), 2);
  // Kept apart from the record so that the engine bundle's destruction can still be checked after
  // the record has let go of it.
  auto engineBundle = other->GetXAssetBundle()->GetAssetBundle();
  EXPECT_TRUE(solo->ClearCheckResource(static_cast<int32_t>(XResClearMode::ForceClear), true, "battle"));
  EXPECT_EQ(other->GetReferenceCount(), 0);
  EXPECT_FALSE(manager->IsBundleLoaded("other.jet"));
  EXPECT_TRUE(engineBundle->IsDestroyed());
}

TEST_F(Records, AFreshRecordOfTheSameNameSurvivesTheOldOnesSecondDestroy) {
  Install(Linking("parent", {"dep"}));
  auto parent = Load("parent.jet");
  auto oldDep = Listed("dep.jet");
  ASSERT_TRUE(parent && oldDep);

  // A forced clear destroys the dependency whatever its count; its parent still lists it.
  EXPECT_TRUE(oldDep->ClearCheckResource(static_cast<int32_t>(XResClearMode::ForceClear), true));
  EXPECT_FALSE(manager->IsBundleLoaded("dep.jet"));
  EXPECT_EQ(parent->GetResDependList().Count(), 1);

  auto newDep = Load("dep.jet");
  ASSERT_TRUE(newDep);
  EXPECT_NE(newDep, oldDep);

  // The parent's clear releases the old record to 0 and destroys it again.
  EXPECT_TRUE(parent->ClearCheckResource(static_cast<int32_t>(XResClearMode::ForceClear), true));
  EXPECT_EQ(oldDep->GetReferenceCount(), 0);
  EXPECT_EQ(manager->FindBundleLoaded("dep.jet"), newDep);
  ASSERT_TRUE(newDep->GetXAssetBundle());
  EXPECT_FALSE(newDep->GetXAssetBundle()->GetAssetBundle()->IsDestroyed());
  EXPECT_EQ(Group("battle")->GetGroupResList().GetValueAt(0), newDep);
  EXPECT_EQ(Group("battle")->GetGroupResCount(), 1);
}

TEST_F(Records, TheTagOfANewRecord) {
  struct Case {
    std::string name, requested, tag;
  };
  // A plain bundle takes the requested tag, or "undefined" without one. For an atlas an empty or
  // "battle" request gives way to a tag derived from the name, such as "stage" for
  // ui_texx2d_stage_map, while "game" and "predown_wait" are kept. With rp_texx2d_a nothing
  // matches, so "battle" stays and a warning is logged.
  const Case cases[] = {
      {"a.jet", "", "undefined"},
      {"a.jet", "battle", "battle"},
      {"a.jet", "game", "game"},
      {"ui_texx2d_misc.spriteatlas.jet", "", "ui"},  // nothing derivable
      {"ui_texx2d_stage_map.spriteatlas.jet", "battle", "stage"},
      {"ui_texx2d_stage_map.spriteatlas.jet", "game", "game"},
      {"ts_texx2d_wndmain.spriteatlas.jet", "", "ui"},
      {"ui_texx2d_scene_a.spriteatlas.jet", "predown_wait", "predown_wait"},
      {"rp_texx2d_a.spriteatlas.jet", "battle", "battle"},
  };
  for (const Case& c : cases) EXPECT_EQ(XResource(c.name, c.requested).GetResourceTag(), c.tag) << c.name;
  EXPECT_TRUE(
      log.Contains(LogType::Warning, "SpriteAtlas BundleName not Match Tag rp_texx2d_a.spriteatlas.jet"));
}

TEST(RequestRecords, ScriptFunctionsAreReleasedOnlyWithACompletionFunction) {
  script::State state;
  state.DoString("function done(...) last = {...} end function progress() end");
  // Each call makes a new handle to the global function. Releasing a handle leaves the global
  // itself in place, which is why fn("done") works again further down after the first one was
  // released.
  auto fn = [&](const char* name) {
    lua_getglobal(state.L(), name);
    auto f = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
    return f;
  };
  auto progress = fn("progress");
  // Without a completion function the progress function is left alive; the call below passes both,
  // and both are released.
  XResourceLoader::DoLuaCallBack(true, "path", "b.jet", "ui", nullptr, progress, nullptr);
  EXPECT_TRUE(progress->IsAlive());

  auto done = fn("done");
  XResourceLoader::DoLuaCallBack(false, "path", "b.jet", "ui", done, progress, nullptr);
  EXPECT_FALSE(done->IsAlive());
  EXPECT_FALSE(progress->IsAlive());
  // The failed request reached done as -1, no object, then path, bundle and tag in that order.
  state.DoString(
      "assert(last[1] == -1 and last[2] == nil and last[3] == 'path' and last[4] == 'b.jet' and "
      "last[5] == 'ui')");

  // A loader releases its functions with its one release.
  auto loader = std::make_shared<XResourceLoader>(engine::AssetTypeOf<engine::Object>(), "b.jet", "p", "",
                                                  fn("done"), fn("progress"), nullptr, nullptr);
  // The loader starts with one reference, so a single release reaches 0 and also empties its
  // fields, the bundle name among them.
  EXPECT_EQ(loader->XLoaderRelease(), 0);
  EXPECT_EQ(loader->GetBundleName(), "");
}

}  // namespace
