// The resource manager, the resource facade, the all-bundles list and the request logger as the
// scripts see them: their names, the shorter forms of members with trailing defaults, and calls
// with and without a manager.
#include <gtest/gtest.h>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "engine/GameObject.h"
#include "res/XResourceManager.h"

namespace {

using wrapstest::Words;

// Checks the resource manager and its facade from Lua in two situations: with no manager in the
// world, where calls must still answer with neutral values, and with one attached to a game
// object. A table test covers the names first. Scripts write static members of XResourceManager,
// and the manager is found through a shared Instance, so both must be undone after a test. The
// destructor does this, and root tells it whether there is a manager object to destroy.
struct ResourceManagerWraps : wrapstest::ScriptWrapsFixture {
  ResourceManagerWraps() : ScriptWrapsFixture("resmanagerwraps") {}
  ~ResourceManagerWraps() override {
    // The manager test sets this static to 4 from Lua; it goes back to 1 here so that the batch
    // size does not depend on which tests ran before.
    XResourceManager::DependBatchCoFirstCount = 1;
    XResourceManager::ALL_BUNDLES.reset();
    // Only the last test creates root; in the others it stays null. The object has to go at once,
    // because the test without a manager expects Instance to be nil, whatever order the tests run
    // in.
    if (root) engine::DestroyImmediate(root);
  }
  // The argument must be an expression that yields a value: tostring raises an error when it is
  // given a call that returns nothing.
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
  engine::GameObject* root = nullptr;
};

TEST_F(ResourceManagerWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
    const char* staticReadWrite;
    const char* staticReadOnly;
  };
  for (const Listed& l : {
           Listed{"XResourceManager",
                  "InitStart InitLoad LoadAllBundlesJsonAsync IsBundleExistWithHashName FindBundleWithHashName "
                  "FormatResBundleNoHash FindResBundleDepends LoadResManifestAsync PreloadBundlesList "
                  "ClearAllLoader FormatBundlesStatus GetResourceTagList IsBundleLoaded FindBundleLoaded "
                  "ClearBundle ReloadResBundle GetLuaPathInLuaBundle GetResourceGroupResCount "
                  "GetResourceGroupResSize SetResourceGroupResMaxSize ClearBundlesGroup ClearResourcesUnused "
                  "AddBundleNameBindToTag FindResTagBinToBundleName AddBundleNamePrefixBindToTag "
                  "FindResTagBinToNamePrefix IsInLoaderList GetMainLoadersCount RemoveResBundleLoaded "
                  "DoUI_SetIdleClear DoUI_RemoveIdleClear DoUI_IsIdleClearing DoUI_StartIdleClear "
                  "DoUI_StopIdleClear DoFormatBundlesStatus DoGetResourceTagList DoClearBundle "
                  "DoGetResourceGroupResCount DoGetResourceGroupResSize DoSetResourceGroupResMaxSize "
                  "DoClearBundlesGroup DoClearBundlesGroupAsync DoClearResourcesUnused",
                  "",
                  "UndefObject EmptyStringArray ResBundleIdleSecond InitPreloadCoFirstCount "
                  "InitPreloadCoFrameLimit InitPreloadCoFrameFactor DependBatchCoFirstCount "
                  "DependBatchCoFrameLimit DependBatchCoFrameFactor isEncryptPakBlock isCompressPakBlock "
                  "isLoadBundleByStream JSON_ALL_BUNDLES ALL_BUNDLES MANIFEST_RES_BUNDLE HEAD_BUNDLES "
                  "LUA_BASE_BUNDLES LUA_PROTOBUF_BUNDLES LUA_MAPSETTINGS_BUNDLES FONT_BUNDLES RES_MANIFEST",
                  "Instance"},
           Listed{"XResourceInterface",
                  "New GetAllLuaPathInBundle ReloadBundle FindBundleLoaded IsBundleExistWithHashName "
                  "FindBundleWithHashName LoadResManifestAsync FindTextMeshSettingsAsync FindTextMeshSpriteAsync "
                  "FindTextMeshFontAsync FindSpriteAtlas FindSpriteAtlasAsync FindSpriteInSpriteAtlas "
                  "FindSpriteInSpriteAtlasAsync FindSpriteInPackerAtlas FindSpriteInPackerAtlasAsync "
                  "FindAnimatorController FindAnimatorControllerAsync FindConfTabAsset FindConfTabAssetAsync "
                  "FindShaderAsset FindShaderInBundle FindShaderInBundleAsync FindShaderVarCollect "
                  "FindShaderVarCollectAsync FindAudio FindAudioAsync FindVideo FindVideoAsync FindTexture "
                  "FindTextureAsync FindPrefab FindPrefabAsync FindTextAsset FindTextAssetAsync FindScriptableObj "
                  "FindScriptableObjAsync PreloadBundlesList FindSceneRes FindSceneResAsync FindScenePreloadAsync "
                  "FindSceneLightmap FindSceneLightmapAsync",
                  "", "", ""},
           Listed{"JsonAllBundles", "New",
                  "version bundlesCount headCount luaCount_Base luaCount_Protobuf luaCount_MapSettings fontCount "
                  "resCount headKV luaKV_Base luaKV_Protobuf luaKV_MapSettings fontKV resKV",
                  "", ""},
           Listed{"XResourceRequestLogger", "New OnEditorBundleRequest SetEditorBundleLogger", "", "", ""},
       }) {
    // Turns the four name lists of a row into one map from name to kind. A name repeated within a
    // list collapses into one entry, and one placed in two lists keeps the kind written last.
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    for (const std::string& v : Words(l.staticReadOnly)) expected[v] = "sr";
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
  // A list of pairs rather than a map keyed by number, because 0 and 1 occur in both enumerations
  // and a map would drop the second use.
  for (const auto& [value, name] : std::vector<std::pair<std::string, std::string>>{
           {"0", "XBundleRequestLogOp.Create"},
           {"1", "XBundleRequestLogOp.Update"},
           {"2", "XBundleRequestLogOp.Save"},
           {"0", "XBundleRequestLogFormat.Default"},
           {"1", "XBundleRequestLogFormat.LGameSettings_PreDown_Auto"}}) {
    // Takes the part before the dot as the enumeration: XBundleRequestLogOp.Create gives
    // XBundleRequestLogOp, whose IntToEnum must return a value that Lua finds equal to the named
    // one.
    const std::string cls = name.substr(0, name.find('.'));
    EXPECT_EQ(Eval("Tovrin." + cls + ".IntToEnum(" + value + ") == Tovrin." + name), "true") << name;
  }
}

TEST_F(ResourceManagerWraps, WithoutAManagerTheFacadeAnswersItsNeutralValues) {
  // The helper note builds a callback that records its tag and all its arguments. It counts them
  // with select('#', ...) because the length of a table is unreliable when it holds nil, and the
  // extra parentheses around select keep one value of the rest. The callbacks' order and exact
  // argument count thus show in a single string.
  state.DoString(R"(
    local I = Tovrin.XResourceInterface
    got = {}
    local function note(tag)
      return function(...)
        local args = {}
        for i = 1, select('#', ...) do args[i] = tostring((select(i, ...))) end
        got[#got + 1] = tag .. ' ' .. table.concat(args, ',')
      end
    end
    I.FindPrefabAsync('w.jet', '', 'a', note('prefab'))
    I.FindTextMeshFontAsync('f', '', 'a', note('font'), nil, nil, 0,
                            Tovrin.XResourceLoader.ResLoaderCallback(note('font#')))
    I.ReloadBundle('x.jet', note('reload'))
    text, hashed = I.FindTextAsset('x', '', 'a.txt'), I.FindBundleWithHashName('x.jet')
    status, unused = Tovrin.XResourceManager.DoFormatBundlesStatus(), nil
    Tovrin.XResourceManager.DoClearBundlesGroupAsync(Tovrin.XResClearMode.ForceClear, 'ui', true, note('groups'))
    Tovrin.XResourceManager.DoClearResourcesUnused(note('unused'))
    got = table.concat(got, ' | ')
  )");
  // FindPrefabAsync leaves no entry, so its callback is not called without a manager. The font
  // request calls the ResLoaderCallback first, with -1, the bundle name and nil, and then the
  // plain function with -1 alone, although the plain function comes earlier in the arguments.
  EXPECT_EQ(Global("got"), "font# -1,f,nil | font -1 | reload -1,x.jet | groups 0 | unused false");
  EXPECT_EQ(Global("text"), "nil");
  EXPECT_EQ(Global("hashed"), "nil");
  EXPECT_EQ(Global("status"), "");
  EXPECT_EQ(Eval("Tovrin.XResourceManager.Instance"), "nil");
}

TEST_F(ResourceManagerWraps, AScriptReadsAndSetsTheManagersStateAndItsLists) {
  root = engine::GameObject::Create("Zelmora");
  // The script reads M.Instance right after this, so the manager must have registered itself by
  // the time AddComponent returns.
  root->AddComponent<XResourceManager>();
  state.DoString(R"(
    local M = Tovrin.XResourceManager
    local m = M.Instance
    m:SetResourceGroupResMaxSize('battle', 2048)
    status = m:FormatBundlesStatus()
    tags = m:GetResourceTagList()[1]
    loaded = m:IsBundleLoaded('x.jet')
    record = m:FindBundleLoaded('x.jet')
    M.DependBatchCoFirstCount = 4
    M.ALL_BUNDLES = { ['a.jet'] = 'a_1234.jet' }
    hashed = m:FindBundleWithHashName('a.jet')
    local list = Tovrin.JsonAllBundles.New()
    list.headKV = { { k = 'h.jet', v = 'h_1.jet' } }
    head = list.headKV[1].k .. '=' .. list.headKV[1].v
    M.DoClearBundlesGroup(Tovrin.XResClearMode.ForceClear, '', true)
    -- the manager's idle cleaner hands its UI operation to the scripts
    local op = M.DoUI_SetIdleClear('ui', 500)
    op:SetIdleMaxMS(700)
    M.DoUI_StartIdleClear()
  )");
  // Setting a maximum for battle is enough to create the group. It is listed with size 0, as the
  // 2048 is a limit and nothing has been loaded.
  EXPECT_EQ(Global("status"), "total = 0 | battle = 0");
  EXPECT_EQ(Global("tags"), "battle");
  EXPECT_EQ(Global("loaded"), "false");
  EXPECT_EQ(Global("record"), "nil");
  EXPECT_EQ(XResourceManager::DependBatchCoFirstCount, 4);
  // The Lua table assigned to ALL_BUNDLES becomes the static map that the manager searches, so
  // a.jet finds a_1234.jet without a bundle list being loaded.
  EXPECT_EQ(Global("hashed"), "a_1234.jet");
  EXPECT_EQ(Global("head"), "h.jet=h_1.jet");
  auto op = XResourceManager::Instance()->mResIdleCleaner->FindIdleClearOp(XResourceIdleCleaner::XResIdleClean_UI);
  // Asserts rather than expects, since the next checks dereference op and must not run on an empty
  // result.
  ASSERT_TRUE(op);
  // The script created the operation with 500 and then set 700 on the object it got back. Finding
  // 700 here shows that Lua holds the manager's own operation and not a copy.
  EXPECT_EQ(op->idleMaxMS, 700);
  // DoUI_StartIdleClear was the last call of the script, and no frame has been stepped since, so
  // the operation is still timing.
  EXPECT_EQ(op->opStatus, XResIdleClearOp::XResIdleCleanStatus_Timing);
  EXPECT_EQ(Eval("Tovrin.XResourceManager.Instance:GetResourceGroupResSize('battle')"), "0");
}

}  // namespace
