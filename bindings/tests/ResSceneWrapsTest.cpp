// Idle clearing, texture metadata and the scale pool, scenes and the scene timer, resource
// branches and the sprite-atlas classes as the scripts see them.
#include <gtest/gtest.h>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "engine/GameObject.h"
#include "res/XResBranch.h"
#include "res/XResourceIdleCleaner.h"
#include "res/XSceneManager.h"
#include "res/XSceneTimer.h"

namespace {

using wrapstest::Words;

// Runs the wrapped resource and scene classes from Lua and compares the results with fixed
// strings. The first test compares the names and kinds that Offered reports with a table; the
// others run a script that leaves its results in Lua globals, which Eval then reads back as text.
// The scripts also write static C++ state, the branch settings and the scene unloading flag, which
// outlives a single fixture. The destructor therefore puts both back after each test.
struct ResSceneWraps : wrapstest::ScriptWrapsFixture {
  ResSceneWraps() : ScriptWrapsFixture("resscenewraps") {}
  ~ResSceneWraps() override {
    // The branch test sets ResBranchId to 1 from Lua. That is class state, so without this reset a
    // later test in the same process would start in that branch.
    XResBranch::ResetClassState();
    XSceneManager::IsSceneUnloading = false;
  }
  // Takes a Lua expression, not a statement, because the code is placed inside a call. The text
  // goes through the global __r, which each call overwrites. tostring makes nil and booleans
  // comparable as "nil" and "true", and it ignores extra results, so just the first value of a
  // call is seen.
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
};

TEST_F(ResSceneWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
    const char* staticReadWrite;
    const char* staticReadOnly;
    const char* constants;
  };
  // A row must give all six strings in the order of the fields, since a trailing one left out
  // would be a null pointer. An empty string stands for a kind the class does not have.
  for (const Listed& l : {
           Listed{"XResourceIdleCleaner",
                  "New Destroy Clear OnUpdate UI_SetIdleClear UI_RemoveIdleClear UI_IsIdleClearing UI_StartIdleClear "
                  "UI_StopIdleClear SetIdleClearOp RemoveIdleClearOp FindIdleClearOp",
                  "", "", "XResIdleClean_UI", ""},
           Listed{"XResIdleClearOp",
                  "New Destroy DelClearResTag AddClearResTag DelClearOpStrArg AddClearOpStrArg SetIdleMaxMS "
                  "ResetIdlePassTime SetLuaFunc IsResClearing SetIdleClearOpStatus OnUpdate",
                  "", "", "",
                  "DEFAULT_IDLE_MAX_MS=2000 XResIdleCleanStatus_None=0 XResIdleCleanStatus_Timing=1 "
                  "XResIdleCleanStatus_TimesUp=2 XResIdleCleanStatus_Clearing=3 XResIdleCleanStatus_ClearOk=4 "
                  "XResIdleCleanStatus_ClearCancel=5"},
           Listed{"XTexxMetaUtility", "New DestroyTexxMeta FindTexxMeta", "", "", "", ""},
           Listed{"XTexxMetaAsset", "New SetOriSize", "texxScaleX texxScaleY texxScaleX_ori texxScaleY_ori", "", "",
                  ""},
           Listed{"XTextureScalePool",
                  "ClearTexx2DScalePool ClearTexx2DScaleGroup ClearTexx2DScaleName PrepareTextureToScalePool "
                  "GetTextureInScalePool GetSpriteInScalePool",
                  "", "", "", ""},
           Listed{"XSceneTimer", "SetTimer StopTimer OnTimerSecond", "passTime leftTime onTimerSecond isWork", "", "",
                  ""},
           Listed{"XSceneBehaviour", "", "", "", "", ""},
           Listed{"XSceneManager",
                  "InitStart DoUnLoadSceneAsync DoLoadSceneAsync StaticMeshCombine StaticMeshCombine_scene "
                  "AddLoadSceneRef DelLoadSceneRef GetLoadSceneRef IsSceneInBuildList UnLoadSceneAsync LoadScene "
                  "LoadSceneAsync DoStaticMeshCombine TryStaticMeshCombine",
                  "", "IsSceneUnloading LoadSceneRef", "Instance", ""},
           Listed{"XResBranch",
                  "New GetResBranchNameFromPfRes FixResBranchPath_BundleFullPath FixResBranchPath_BundleName "
                  "IsPathInResBranch IsResBranchEditor IsResBranchMode IsResBranchSame GetResBranchId "
                  "GetResBranchName IsResBranchValidByName ResBranchSpriteOnAwake",
                  "",
                  "resBranchSpriteOnAwake resBranchNameDict resBranchIdDict ResBranchId ResBranchDirName "
                  "ResBranchDirPath",
                  "defaultUndefinedName enusName zhcnName ResBranchName", "defaultUndefined=0 enus=1 zhcn=2"},
           Listed{"XUISpriteAtlasListener",
                  "AddSprite ClearSpriteDict GetBundlePahtBySpriteName SpriteBindRegist SpriteBindRemove DoSALoaded "
                  "GetSaIsLoaded ReloadSpriteAtlas UIImageTrackListInit UIImageTrackListFilter Get "
                  "AddSprite_BundleName ClearAllSprite_BundleName",
                  "", "", "Instance", ""},
           Listed{"XUISpriteShow", "SetImgOrSpDisable SetImgOrSpEnable GetImgOrSpEnabled DoSaLoaded", "oriEnabledFlag",
                  "", "", ""},
           Listed{"XUISpriteSetting", "UpdateSpriteSettings", "sprSize", "", "", ""},
       }) {
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    for (const std::string& v : Words(l.staticReadOnly)) expected[v] = "sr";
    // Splits a constant at its equals sign and keeps the sign in the value:
    // DEFAULT_IDLE_MAX_MS=2000 becomes the key DEFAULT_IDLE_MAX_MS with "c=2000". This checks the
    // number as well as the kind.
    for (const std::string& c : Words(l.constants)) expected[c.substr(0, c.find('='))] = "c" + c.substr(c.find('='));
    // Compares whole maps, so an extra name fails the test just as a missing one does.
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
}

TEST_F(ResSceneWraps, TheScriptsDriveAnIdleClearOperationAndTheBranchRules) {
  state.DoString(R"(
    seen = {}
    local C = Tovrin.XResourceIdleCleaner.New()
    local op = C:UI_SetIdleClear("ui", 0, function(v, tips) seen[#seen + 1] = v end)
    C:UI_StartIdleClear()
    maxMs = op:IsResClearing() and -1 or Tovrin.XResIdleClearOp.DEFAULT_IDLE_MAX_MS
    stopped = C:UI_StopIdleClear()
    -- out parameters are passed and come back as extra results
    ok, name = Tovrin.XResBranch.IsPathInResBranch("Assets/res_enus/a.png", "")
    ok2, bundle = Tovrin.XResBranch.FixResBranchPath_BundleName("", "assets_rp_prefabsrp_wnd_a.jet",
        "assets/rp/prefabsrp/wnd/a.prefab", ".prefab", "")
    Tovrin.XResBranch.ResBranchId = 1
    dir = Tovrin.XResBranch.ResBranchDirName
    same = Tovrin.XResBranch.IsResBranchSame("enus") and Tovrin.XResBranch.IsResBranchSame(1)
  )");
  // The callback ran twice, with 1 on the start and 0 on the stop. These are the values the table
  // lists for XResIdleCleanStatus_Timing and XResIdleCleanStatus_None.
  EXPECT_EQ(Eval("table.concat(seen, ',')"), "1,0");
  EXPECT_EQ(Eval("stopped"), "true");
  EXPECT_EQ(Eval("name"), "enus");
  EXPECT_EQ(Eval("bundle"), "ui_prefabs_wnd_a.jet");
  EXPECT_EQ(Eval("ok2"), "true");
  // ResBranchId was set to 1, which the table lists as enus, and the directory name follows from
  // it.
  EXPECT_EQ(Eval("dir"), "Res_enus");
  // The script joins both calls with "and", so this holds only if the branch matches by name and
  // by number.
  EXPECT_EQ(Eval("same"), "true");
}

TEST_F(ResSceneWraps, TheTimerAndTheUnloadFlagFromScripts) {
  auto* timer = engine::GameObject::Create("t")->AddComponent<XSceneTimer>();
  // The timer is pushed as a Component pointer, yet the script must still reach members of
  // XSceneTimer itself, such as SetTimer and isWork.
  script::Push(L, static_cast<engine::Component*>(timer));
  lua_setglobal(L, "timer");
  state.DoString(R"(
    fired = 0
    timer:SetTimer(0.1, Tovrin.XSceneTimer.OnTimerSecond(function() fired = fired + 1 end))
    Tovrin.XSceneManager.IsSceneUnloading = true
    Tovrin.XSceneManager.UnLoadSceneAsync("x", function(ok) answered = ok end)
  )");
  // The timer is set to 0.1 and the world then takes three steps of 0.1. A count of 1 afterwards
  // shows that the timer fires once and does not start again.
  world.StepFrames(3, 0.1);
  EXPECT_EQ(Eval("fired"), "1");
  EXPECT_EQ(Eval("timer.isWork"), "false");
  // Without a manager the unload request does nothing.
  EXPECT_EQ(Eval("answered"), "nil");
}

}  // namespace
