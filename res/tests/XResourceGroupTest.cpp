// Resource groups: byte counts and budgets, the persistent tags, synchronous passes over the root
// list, the pass limit, the frame-paced asynchronous clear, and a budget handler that clears.
#include <gtest/gtest.h>

#include "core/XLuaManager.h"
#include "res/XResourceUtility.h"
#include "res/tests/ResTestKit.h"

namespace {

using namespace restest;
using engine::LogType;
using M = XResClearMode;

// One report to the scripts: the tag, the bytes in use and the budget, both of the latter in whole
// megabytes.
struct BudgetCall {
  std::string tag;
  int64_t mb, maxMb;
};

// Stands in for the script side by installing a caller that records budget reports. A test can
// also set `onLimit` to act from within the report, while the group is still in the middle of
// taking in a bundle.
class Groups : public ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    XLuaManager::SetGameTableCaller([this](std::string_view method, std::span<const XLuaArg> args) {
      // Other script calls are ignored. Afterwards std::get throws if an argument is not of the
      // expected type, so a changed argument list does not go unnoticed.
      if (method != "OnResGroupMemLimit" || args.size() != 3) return;
      calls.push_back(
          {std::get<std::string>(args[0]), std::get<int64_t>(args[1]), std::get<int64_t>(args[2])});
      if (onLimit) onLimit();
    });
  }
  void TearDown() override {
    // The caller is static and captures this fixture, so it must be removed before the fixture
    // goes away.
    XLuaManager::SetGameTableCaller(nullptr);
    ResFixture::TearDown();
  }
  // A record of `size` bundle bytes (a wrapper without an engine bundle).
  static std::shared_ptr<XResource> Sized(const std::string& name, int64_t size,
                                          const std::string& tag = "battle") {
    auto r = XResource::Create(name, tag);
    auto wrapper = XAssetBundle::Create();
    // The size is written straight into the wrapper, which lets the tests work with exact byte
    // counts without building real bundles.
    wrapper->mBundleSize = size;
    r->SetXAssetBundle(wrapper);
    return r;
  }

  std::vector<BudgetCall> calls;
  std::function<void()> onLimit;
};

TEST_F(Groups, CountsBytesAgainstTheBudgetAndOnlyTellsTheScripts) {
  EXPECT_EQ(XResourceGroup("").GetResourceTag(), "undefined");
  auto group = XResourceGroup::Create("battle");
  group->SetGroupResMaxLength(100);
  group->AddToResourceGroup(Sized("a.jet", 60));
  EXPECT_TRUE(calls.empty());
  // 60 + 40 = 100 meets the budget exactly, and that is enough to report. At 60 there was no
  // report, and the next byte, making 101, brings another one. The bundles stay in the group in
  // either case.
  group->AddToResourceGroup(Sized("b.jet", 40));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].tag, "battle");
  // Both numbers are 100 bytes rounded down to whole megabytes, hence 0.
  EXPECT_EQ(calls[0].mb, 0);
  EXPECT_EQ(calls[0].maxMb, 0);
  group->AddToResourceGroup(Sized("c.jet", 1));
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(group->GetGroupResCount(), 3);
  EXPECT_EQ(group->GetGroupResLength(), 101);

  auto unbudgeted = XResourceGroup::Create("ui");
  unbudgeted->AddToResourceGroup(Sized("d.jet", 1000));
  EXPECT_EQ(calls.size(), 2u);

  // Taking away more than was counted: a warning, and the count stays at 0.
  auto big = Sized("e.jet", 2000);
  // 1000 bytes are counted and 2000 are taken away; the result is held at 0 instead of turning
  // negative.
  unbudgeted->AddGroupResLength(*big, false);
  EXPECT_EQ(unbudgeted->GetGroupResLength(), 0);
  EXPECT_TRUE(log.Contains(LogType::Warning, "groupResLength wrong | e.jet | 2000"));

  struct Mb {
    int64_t bytes;
    int32_t mb;
  };
  // The values sit on the edges of the division by 1048576: one byte short of 1 MB gives 0,
  // exactly 1 MB gives 1, and one byte short of 3 MB gives 2.
  for (const Mb& m : {Mb{1048575, 0}, Mb{1048576, 1}, Mb{3 * 1048576 - 1, 2}}) {
    XResourceGroup g("x");
    g.SetGroupResMaxLength(m.bytes);
    g.AddToResourceGroup(Sized("m.jet", m.bytes));
    EXPECT_EQ(g.GetGroupResLengthByMB(), m.mb) << m.bytes;
    EXPECT_EQ(g.GetGroupResMaxLengthByMB(), m.mb) << m.bytes;
  }
  EXPECT_EQ(group->FormatBundlesStatus(), "[battle] a.jet\n[battle] b.jet\n[battle] c.jet\n");
  // An empty group still yields a line with its tag.
  EXPECT_EQ(XResourceGroup("lua").FormatBundlesStatus(), "[lua] \n");
}

TEST_F(Groups, PersistentTagsByModeAndResourceMode) {
  struct Case {
    std::string tag;
    M mode;
    XResMode resMode;
    bool persistent;
  };
  // "game" is kept in all listed modes except ForceClear and DestroyClear, and the Error mode
  // keeps it too. "lua" joins it only under ResWebGL, where ForceClear again overrides the
  // protection.
  const Case cases[] = {
      {"game", M::FreeClear, XResMode::Res, true},      {"game", M::SceneClear, XResMode::Pak, true},
      {"game", M::Error, XResMode::Res, true},          {"game", M::ForceClear, XResMode::Res, false},
      {"game", M::DestroyClear, XResMode::Res, false},  {"lua", M::SceneClear, XResMode::Res, false},
      {"lua", M::SceneClear, XResMode::ResWebGL, true}, {"lua", M::ForceClear, XResMode::ResWebGL, false},
      {"ui", M::SceneClear, XResMode::ResWebGL, false},
  };
  for (const Case& c : cases) {
    XEngineVarient::SetResMode(c.resMode);
    EXPECT_EQ(XResourceUtility::IsPersistResourceTag(c.tag, c.mode), c.persistent)
        << c.tag << " " << static_cast<int>(c.mode) << " " << static_cast<int>(c.resMode);
  }
}

TEST_F(Groups, ASynchronousPassStepsPastTheShrinkingCount) {
  for (const char* name : {"a.jet", "b.jet", "c.jet"}) manager->AddResBundleLoaded(Sized(name, 10));
  auto group = Group("battle");
  ASSERT_EQ(group->GetGroupParentList().Count(), 3);
  // Without unload-all there is a single pass. Clearing shrinks the list while the pass walks it,
  // so it ends after a.jet and b.jet and leaves c.jet, with its 10 bytes, behind.
  EXPECT_EQ(group->ClearCheckGroup(M::FreeClear, false), 2);
  EXPECT_EQ(group->GetGroupParentList().Count(), 1);
  EXPECT_EQ(group->GetGroupResLength(), 10);
  EXPECT_TRUE(manager->IsBundleLoaded("c.jet"));
  // With unload-all the passes go on while they clear something.
  for (const char* name : {"a.jet", "b.jet"}) manager->AddResBundleLoaded(Sized(name, 10));
  // c.jet from before plus the two new bundles make 3. The result adds up the clears of all
  // passes.
  EXPECT_EQ(group->ClearCheckGroup(M::FreeClear, true), 3);
  EXPECT_EQ(group->GetGroupResCount(), 0);
  EXPECT_EQ(manager->GetLoadedCount(), 0);
}

TEST_F(Groups, PassesThatNeverStopClearingEndAfterTheThirtyFirst) {
  // A root of another tag answers every forced clear of this group with a refused destroy.
  auto group = XResourceGroup::Create("battle");
  // The record carries the tag "ui" but is put into the group "battle" by hand, and it is never
  // listed in the manager.
  auto stranger = Sized("s.jet", 5, "ui");
  group->AddToResourceGroup(stranger);
  // Each pass counts one clear although the bundle stays, so the loop would never run dry by
  // itself. The limit ends it after 31 passes, and the member is still there.
  EXPECT_EQ(group->ClearCheckGroup(M::ForceClear, true), 31);
  EXPECT_TRUE(log.Contains(LogType::Error, "battle | group cleartimes > 31"));
  EXPECT_EQ(group->GetGroupResCount(), 1);
}

TEST_F(Groups, TheAsynchronousClearTakesOneBundlePerFrameAndReportsOnce) {
  for (const char* name : {"a.jet", "b.jet", "c.jet"}) manager->AddResBundleLoaded(Sized(name, 10));
  std::vector<int32_t> done;
  auto cb = XResourceGroup::ClearGroupCallback::Native([&](int32_t n) { done.push_back(n); });
  // Given a callback, the call returns 0 and the real count arrives later through the callback.
  EXPECT_EQ(Group("battle")->ClearCheckGroup(M::FreeClear, false, nullptr, cb), 0);
  std::vector<int32_t> left;
  for (int f = 0; f < 5; ++f) {
    // The count is taken before the step, so the leading 2 shows that the first bundle went within
    // the call itself. The other two follow one per frame.
    left.push_back(manager->GetLoadedCount());
    world.Step(1.0 / 30);
  }
  EXPECT_EQ(left, (std::vector<int32_t>{2, 1, 0, 0, 0}));
  EXPECT_EQ(done, std::vector<int32_t>{3});

  // An empty group reports 0 at once; without a manager so does any clear.
  done.clear();
  Group("battle")->ClearCheckGroupAsync(M::FreeClear, false, nullptr, cb);
  engine::DestroyImmediate(root);
  root = nullptr;
  // This group is made after the manager was destroyed, and its clear reports 0 at once as well,
  // which accounts for the second 0.
  XResourceGroup::Create("x")->ClearCheckGroupAsync(M::FreeClear, false, nullptr, cb);
  EXPECT_EQ(done, (std::vector<int32_t>{0, 0}));
}

TEST_F(Groups, ABudgetHandlerThatClearsFindsTheBundleWhollyEntered) {
  Install(Files{{"big/a.txt", std::string(4000, 'a')}, {"big2/a.txt", std::string(4000, 'b')}});
  // With a budget of one byte the first bundle is certain to reach it, so the handler runs during
  // the load of big.jet.
  manager->GetOrCreateResourceGroup("battle")->SetGroupResMaxLength(1);
  // The handler clears the group of the tag that reached its budget.
  onLimit = [this] { Group("battle")->ClearCheckGroup(M::ForceClear, true); };
  // The handler clears the group from inside this call. That works only if the bundle is already
  // in the manager's list, the group's lists and the byte count; a later entry would leave a trace
  // in one of the checks below.
  manager->FindResource<engine::Object>("big.jet", "", "", "battle");
  auto group = Group("battle");
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(group->GetGroupResCount(), 0);
  EXPECT_EQ(group->GetGroupParentList().Count(), 0);
  EXPECT_EQ(group->GetGroupResLength(), 0);
  EXPECT_FALSE(manager->IsBundleLoaded("big.jet"));

  // A handler that clears the bundle by name leaves the group as clean.
  onLimit = [this] {
    // The lookup must already find the bundle at this moment, during its own entry, or the handler
    // would do nothing and big2.jet would still be loaded at the end.
    if (auto r = manager->FindBundleLoaded("big2.jet"))
      r->ClearCheckResource(static_cast<int32_t>(M::ForceClear), true);
  };
  manager->FindResource<engine::Object>("big2.jet", "", "", "battle");
  EXPECT_EQ(group->GetGroupResCount(), 0);
  EXPECT_EQ(group->GetGroupParentList().Count(), 0);
  EXPECT_EQ(group->GetGroupResLength(), 0);
  EXPECT_FALSE(manager->IsBundleLoaded("big2.jet"));
}

}  // namespace
