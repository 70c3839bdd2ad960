// Idle clearing: the status changes and their script calls, the idle time, the check of the
// windows open under the UI canvas root, and the tags cleared one after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZelmoraLauncher.h"
#include "core/script/ScriptState.h"
#include "engine/LoadWorkers.h"
#include "res/XResourceIdleCleaner.h"
#include "res/tests/ResTestKit.h"

namespace {

using Op = XResIdleClearOp;

// The script function onStatus(v, tips) calls the registered note, which appends to notes through
// the static gNotes: a lambda used as a C function can't capture the fixture. Tests read the calls
// back with Notes().
class IdleClear : public restest::ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    gNotes = &notes;
    lua_register(state.L(), "note", [](lua_State* L) {
      // One entry per call: the status number, then a space and the tips unless they are nil, so
      // (0, "by hand") becomes "0 by hand" and (1, nil) becomes "1".
      gNotes->push_back(std::to_string(lua_tointeger(L, 1)) + (lua_isnil(L, 2) ? "" : std::string(" ") + lua_tostring(L, 2)));
      return 0;
    });
    state.DoString("function onStatus(v, tips) note(v, tips) end");
    // lua_getglobal pushes the function, ToFunction takes it from the top of the stack, and the
    // pop below leaves the stack as it was.
    lua_getglobal(state.L(), "onStatus");
    onStatus = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
  }
  void TearDown() override {
    // The cleaner goes first, while the script state and the notes it may still call into exist;
    // gNotes is nulled last for the same reason.
    cleaner.Destroy();
    if (canvasRoot) engine::DestroyImmediate(canvasRoot);
    ZelmoraLauncher::Zelmora_uiCanvasRoot = {};
    onStatus = nullptr;
    ResFixture::TearDown();
    gNotes = nullptr;
  }
  // Returns the calls since the last read, joined by commas, and empties the list, so each check
  // sees just its own stretch of the test.
  std::string Notes() {
    std::string out;
    for (const auto& n : notes) out += (out.empty() ? "" : ",") + n;
    notes.clear();
    return out;
  }
  // The UI canvas root with layers holding the named open windows.
  void Canvas(const std::vector<std::pair<std::string, std::vector<std::string>>>& layers) {
    canvasRoot = engine::GameObject::Create("UICanvas");
    for (const auto& [layer, windows] : layers) {
      auto* l = engine::GameObject::Create(layer);
      l->transform()->SetParent(canvasRoot->transform(), false);
      for (const auto& w : windows) engine::GameObject::Create(w)->transform()->SetParent(l->transform(), false);
    }
    ZelmoraLauncher::Zelmora_uiCanvasRoot =
        engine::Ref<engine::Component>(std::static_pointer_cast<engine::Component>(canvasRoot->transform()->shared_from_this()));
  }
  void Step(double dt = 0.5) {
    // Background loads settle before the frame advances, and the cleaner updates after it, so one
    // Step(0.5) adds 0.5 s to the idle time without depending on thread timing.
    engine::LoadWorkers::WaitIdle();
    world.Step(dt);
    cleaner.OnUpdate();
  }

  // Declared ahead of onStatus and the cleaner, so it is destroyed after them; both can hold
  // functions that live in this state.
  script::State state;
  script::LuaFunctionPtr onStatus;
  std::vector<std::string> notes;
  XResourceIdleCleaner cleaner;
  engine::GameObject* canvasRoot = nullptr;
  static inline std::vector<std::string>* gNotes = nullptr;
};

TEST_F(IdleClear, TheDefaultIdleTimeIsTwoSecondsAndTheScriptHearsEachChange) {
  // An idle time of 0 asks for the default, which the start turns into 2000 ms, a limit of 2.0 s.
  auto op = cleaner.UI_SetIdleClear("ui", 0, onStatus);
  EXPECT_EQ(op->opStatus, Op::XResIdleCleanStatus_None);
  cleaner.UI_StartIdleClear();
  EXPECT_EQ(op->idleMaxMS, 2000);
  EXPECT_FLOAT_EQ(op->idleLimitTime, 2.0f);
  EXPECT_EQ(Notes(), "1");
  for (int i = 0; i < 4; ++i) Step(0.5);  // 2.0 s: not more than the limit
  EXPECT_EQ(op->opStatus, Op::XResIdleCleanStatus_Timing);
  // The fifth step brings the idle time to 2.5 s, past the limit; the change to TimesUp also sets
  // the passed time back to 0.
  Step(0.5);
  EXPECT_EQ(op->opStatus, Op::XResIdleCleanStatus_TimesUp);
  EXPECT_EQ(Notes(), "2");
  EXPECT_FLOAT_EQ(op->idlePassTime, 0);
}

TEST_F(IdleClear, StartingWhileTimingNeitherRestartsNorCalls) {
  auto op = cleaner.UI_SetIdleClear("ui", 1000, onStatus);
  cleaner.UI_StartIdleClear();
  Step(0.5);
  Notes();
  cleaner.UI_StartIdleClear();
  // A restart would have put the passed time back to 0; 0.5 shows that the second start left the
  // running timer alone.
  EXPECT_FLOAT_EQ(op->idlePassTime, 0.5f);
  EXPECT_EQ(Notes(), "");
  // A status set by the scripts carries their tips.
  EXPECT_TRUE(op->SetIdleClearOpStatus(Op::XResIdleCleanStatus_None, "by hand", false));
  EXPECT_EQ(Notes(), "0 by hand");
}

TEST_F(IdleClear, WithoutTagsClearingEndsWithinTheStep) {
  auto op = cleaner.SetIdleClearOp("other", "ui", 100, onStatus);
  // The operation was created with "ui" as its tag; taking that away leaves no group to wait for.
  op->DelClearResTag("ui");
  op->SetIdleClearOpStatus(Op::XResIdleCleanStatus_Timing, std::nullopt, false);
  // 0.2 s is over the 100 ms limit, so this step ends in TimesUp. The notes dropped next are 1 and
  // 2, and the following step runs through Clearing (3) to ClearOk (4).
  Step(0.2);
  Notes();
  Step();
  EXPECT_EQ(Notes(), "3,4");
  EXPECT_EQ(op->opStatus, Op::XResIdleCleanStatus_ClearOk);
  EXPECT_FALSE(op->waitClearTags.has_value());
}

TEST_F(IdleClear, TheOpenWindowsDecide) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<std::string>>> layers;
    std::vector<std::pair<std::string, std::string>> allowed;  // (layer, child); "" makes the key only
    int status;
    const char* warning;
  };
  // The first listed layer that exists and has children decides. In the third case UIWnd allows
  // the clear, so UITop is not consulted although its open Tip isn't listed. A cancel warns with
  // the names of the layer's open children, each followed by a comma, including those that are
  // listed.
  for (const Case& c : std::vector<Case>{
           {"a second child not listed", {{"UIWnd", {"Main", "Bag"}}}, {{"UIWnd", "main"}},
            Op::XResIdleCleanStatus_ClearCancel, "Main,Bag,"},
           {"only the listed child open", {{"UIWnd", {"Main"}}}, {{"UIWnd", "Main"}}, Op::XResIdleCleanStatus_ClearOk,
            nullptr},
           {"the first deciding entry allows", {{"UIWnd", {"Main"}}, {"UITop", {"Tip"}}},
            {{"UIWnd", "Main"}, {"UITop", "Other"}}, Op::XResIdleCleanStatus_ClearOk, nullptr},
           {"an empty list with a child open", {{"UIWnd", {"Main"}}}, {{"UIWnd", ""}},
            Op::XResIdleCleanStatus_ClearCancel, "Main,"},
           {"entries without objects or children skip", {{"UIWnd", {}}}, {{"UIWnd", ""}, {"Missing", ""}},
            Op::XResIdleCleanStatus_ClearOk, nullptr},
       }) {
    SCOPED_TRACE(c.what);
    Canvas(c.layers);
    auto op = cleaner.UI_SetIdleClear("none", 100, nullptr);
    // With no tag left, an allowed clear reaches ClearOk in the same step, so two steps are enough
    // for both outcomes: one for TimesUp, one for the decision.
    op->DelClearResTag("none");
    for (const auto& [layer, child] : c.allowed) op->AddClearOpStrArg(layer, child);
    cleaner.UI_StartIdleClear();
    Step();
    Step();
    EXPECT_EQ(op->opStatus, c.status);
    if (c.warning) {
      EXPECT_EQ(log.Texts(engine::LogType::Warning).back(), c.warning);
    }
    cleaner.UI_RemoveIdleClear();
    engine::DestroyImmediate(canvasRoot);
    // Nulled because TearDown destroys whatever root is still set here.
    canvasRoot = nullptr;
  }
}

TEST_F(IdleClear, ArgumentListsAddAndRemoveByTheirRules) {
  Op op("x");
  op.AddClearOpStrArg("UIWnd", "A");
  op.AddClearOpStrArg("UIWnd", "A");
  op.AddClearOpStrArg("UIWnd", "");
  op.AddClearOpStrArg("UITop", "");
  // Child names may repeat, so "A" is held twice. An empty child only makes sure the key exists:
  // it leaves UIWnd's list alone and gives UITop an empty one.
  EXPECT_EQ(*op.opStrArgList->FindValue("UIWnd"), (std::vector<std::string>{"A", "A"}));
  EXPECT_TRUE(op.opStrArgList->FindValue("UITop")->empty());
  // Deleting a child removes one occurrence, from {A, A} to {A}; deleting the empty child drops
  // the whole key. Tags, unlike children, are kept once.
  op.DelClearOpStrArg("UIWnd", "A");
  EXPECT_EQ(*op.opStrArgList->FindValue("UIWnd"), std::vector<std::string>{"A"});
  op.DelClearOpStrArg("UIWnd", "");
  EXPECT_FALSE(op.opStrArgList->ContainsKey("UIWnd"));
  op.AddClearResTag("ui");
  op.AddClearResTag("ui");
  EXPECT_EQ(op.resTagList->Count(), 1);
}

class IdleClearTags : public IdleClear {
 protected:
  void SetUp() override {
    IdleClear::SetUp();
    // The folder path becomes the bundle name, so a/1/t.txt is packed as a_1.jet. The loads below
    // give ta and tb two bundles each and tc one.
    Install({{"a/1/t.txt", "x"}, {"a/2/t.txt", "x"}, {"b/1/t.txt", "x"}, {"b/2/t.txt", "x"}, {"c/1/t.txt", "x"}});
    for (const auto& [bundle, tag] : std::vector<std::pair<std::string, std::string>>{
             {"a_1.jet", "ta"}, {"a_2.jet", "ta"}, {"b_1.jet", "tb"}, {"b_2.jet", "tb"}, {"c_1.jet", "tc"}})
      Load(bundle, tag);
    op = cleaner.UI_SetIdleClear("ta", 100, onStatus);
    op->AddClearResTag("tb");
    op->AddClearResTag("tc");
  }
  // One number per tag in the order ta, tb, tc, or -1 for a tag without a group: "221" before
  // clearing, "121" once ta has lost a bundle.
  std::string Counts() {
    std::string out;
    for (const char* tag : {"ta", "tb", "tc"}) out += std::to_string(Group(tag) ? Group(tag)->GetGroupResCount() : -1);
    return out;
  }
  std::shared_ptr<Op> op;
};

TEST_F(IdleClearTags, TagsClearOneAfterAnother) {
  cleaner.UI_StartIdleClear();
  Step();
  Step();  // TimesUp, then Clearing on this step, whose first group clear takes one bundle at once
  ASSERT_EQ(op->opStatus, Op::XResIdleCleanStatus_Clearing);
  EXPECT_FALSE(cleaner.UI_StopIdleClear());
  EXPECT_TRUE(cleaner.UI_IsIdleClearing());
  std::vector<std::string> seen{Counts()};
  // The bound of 30 steps makes a clear that stalls fail the check below instead of looping
  // forever. A count string is recorded only when it differs from the last one.
  for (int i = 0; i < 30 && op->opStatus == Op::XResIdleCleanStatus_Clearing; ++i) {
    Step(0.05);
    if (Counts() != seen.back()) seen.push_back(Counts());
  }
  EXPECT_EQ(op->opStatus, Op::XResIdleCleanStatus_ClearOk);
  // Each tag's group empties before the next one loses a bundle.
  EXPECT_EQ(seen, (std::vector<std::string>{"121", "021", "011", "001", "000"}));
  EXPECT_EQ(Notes(), "1,2,3,4");
}

TEST_F(IdleClearTags, AnOperationRemovedWhileClearingEndsHarmlessly) {
  cleaner.UI_StartIdleClear();
  Step();
  Step();
  ASSERT_EQ(op->opStatus, Op::XResIdleCleanStatus_Clearing);
  cleaner.UI_RemoveIdleClear();
  // The test also gives up its own handle, so the later steps run with neither the cleaner's list
  // nor the test holding the operation while its first group clear is still under way.
  op->Destroy();
  op.reset();
  for (int i = 0; i < 30; ++i) Step(0.05);
  EXPECT_EQ(Counts()[1], '2');  // the next tag was never started
  EXPECT_EQ(cleaner.FindIdleClearOp(XResourceIdleCleaner::XResIdleClean_UI), nullptr);
}

}  // namespace
