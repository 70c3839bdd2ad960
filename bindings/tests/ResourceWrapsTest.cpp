// The clear modes, the resource utility, resource groups and tags as the scripts see them, and the
// callback types of the resource loader and the groups.
#include <gtest/gtest.h>

#include <fstream>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/XEngineVarient.h"
#include "res/XResourceUtility.h"

namespace {

using wrapstest::Words;

// Covers the clear modes, the resource utility, groups and tags from Lua, first by name and kind,
// then by value through real calls. The second test switches the resource mode, replaces the
// static texxDict and copies files below the fixture's base folder. The mode and the dictionary
// belong to the process and not to the fixture, so the mode is saved on construction and put back
// on destruction, and the dictionary is dropped.
struct ResourceWraps : wrapstest::ScriptWrapsFixture {
  // Reads the mode before a test body can change it. The Undefined given to savedMode at its
  // declaration is just a placeholder until this runs.
  ResourceWraps() : ScriptWrapsFixture("resourcewraps") { savedMode = XEngineVarient::GetResMode(); }
  ~ResourceWraps() override {
    XEngineVarient::SetResMode(savedMode);
    XResourceUtility::texxDict.reset();
  }
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
  XResMode savedMode = XResMode::Undefined;
};

TEST_F(ResourceWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  struct Listed {
    const char* cls;
    const char* functions;
    const char* staticReadWrite;
    const char* staticReadOnly;
  };
  // These rows have no column for constants, so the one constant of XResourceGroup is added by
  // hand in the loop below.
  for (const Listed& l : {
           Listed{
               "XResourceUtility",
               "New SaveBootUpdateHistory SaveSilentUpdateList SaveBundleRequestList IsPathValid "
               "SaveBundleGroupStatus UrlFixHttpEndWithSeparator UrlFixHttpHead IsAndroidApkFile "
               "ConvertToAndroidAAssetPath LoadTextFile GetFileLength LoadBytesFile IsFileExistInApp "
               "LoadFileToTexture2D LoadBundleBytes IsResMode IsPersistResourceTag GetBundleAllDependCount "
               "IsBundleLoaded IsInLoaderList GetMainLoadersCount AddBundleNameBindToTag "
               "FindResTagBinToBundleName AddBundleNamePrefixBindToTag FindResTagBinToNamePrefix "
               "GetResTagFromSpriteAtlasBundle CheckSpriteAtlasBundleTag GetManifestResBundleName "
               "IsLuaBundle "
               "IsFontBundle IsShaderBundle IsBehavTreeBundle IsTexxMetaBundle IsManifestResBundle "
               "GetBundleDependList OnLostBundleLocation IsPakRetIndexExist IsBundleInLocal "
               "CopyFromAppToLocal "
               "FormatAtlasAssetPath FormatAtlasSpritePath GetSpriteInSpriteAtlas GetUObjectFromRequestAsset "
               "IsNoNeedLoadAssetByType ReloadSpriteAtlas CheckProjectTex2D CheckTex2DDuplicate "
               "GetWndPrefabImages",
               "UndefObject EmptyStringArray texxDict", ""},
           Listed{"XResourceGroup",
                  "New GetResourceTag Clear GetGroupResCount GetGroupResLengthByMB GetGroupResMaxLengthByMB "
                  "GetGroupResLength AddGroupResLength SetGroupResMaxLength FormatBundlesStatus "
                  "AddToResourceGroup "
                  "OnGroupResParentChanged ClearCheckGroup ClearCheckGroupAsync DeleteGroupResByName "
                  "ClearGroupCallback",
                  "", ""},
           Listed{
               "XResourceTag", "New IsPresetResTag", "",
               "RESOURCE_TAG_UNDEFINED RESOURCE_TAG_GAME RESOURCE_TAG_LUA RESOURCE_TAG_UI RESOURCE_TAG_SCENE "
               "RESOURCE_TAG_STAGE RESOURCE_TAG_BATTLE RESOURCE_TAG_PRELOAD RESOURCE_TAG_PREDOWN "
               "RESOURCE_TAG_PREDOWN_WAIT RESOURCE_TAG_LIGHTMAP"},
       }) {
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    for (const std::string& v : Words(l.staticReadOnly)) expected[v] = "sr";
    // The "c=30" form means a constant with the value 30. The condition keeps it out of the other
    // classes, whose maps would otherwise expect a name they do not offer.
    if (std::string(l.cls) == "XResourceGroup") expected["GROUP_CLEAR_TIMES_MAX"] = "c=30";
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
  // Keyed by name, so the entries run in alphabetical order, which does not matter here. The
  // values are not consecutive: Error is -1 and DestroyClear jumps to 11, so the numbers have to
  // be given one by one.
  for (const auto& [name, value] : std::map<std::string, int>{
           {"Error", -1}, {"ForceClear", 0}, {"SceneClear", 1}, {"FreeClear", 2}, {"DestroyClear", 11}})
    EXPECT_EQ(
        Eval("Tovrin.XResClearMode.IntToEnum(" + std::to_string(value) + ") == Tovrin.XResClearMode." + name),
        "true")
        << name;
  for (const char* ctor :
       {"Tovrin.XResourceLoader.ResLoaderCallback", "Tovrin.XResourceLoader.ResReloadCallback",
        "Tovrin.XResourceGroup.ClearGroupCallback"})
    EXPECT_EQ(Eval(std::string("type(") + ctor + ")"), "function") << ctor;
  // Counts the entries because the loader has no row in the table above. Its two callback types
  // have just been checked, so a count of 2 means that the scripts see nothing else there.
  state.DoString("n = 0 for _ in pairs(Tovrin.XResourceLoader) do n = n + 1 end");
  EXPECT_EQ(Global("n"), "2");
}

TEST_F(ResourceWraps, ValuesAndCallsFromScripts) {
  EXPECT_EQ(Eval("Tovrin.XResourceTag.RESOURCE_TAG_PREDOWN_WAIT"), "predown_wait");
  EXPECT_EQ(Eval("Tovrin.XResourceTag.IsPresetResTag('lua')"), "true");
  EXPECT_EQ(Eval("Tovrin.XResourceUtility.IsPersistResourceTag('game', Tovrin.XResClearMode.FreeClear)"),
            "true");
  EXPECT_EQ(Eval("Tovrin.XResourceUtility.IsNoNeedLoadAssetByType('Object')"), "true");
  EXPECT_EQ(Eval("Tovrin.XResourceUtility.IsNoNeedLoadAssetByType('Sprite')"), "false");

  // The byte source's outputs come back after its answer, in place of their arguments.
  XEngineVarient::SetResMode(XResMode::Res);
  // The three nil arguments hold the places of the outputs. Four values come back: the answer, the
  // bytes, the path and the address.
  state.DoString("ok, bytes, path, url = Tovrin.XResourceUtility.LoadBundleBytes('ui.jet', nil, nil, nil)");
  EXPECT_EQ(Global("ok"), "true");
  // In Res mode the call succeeds with a path alone; the bytes and the address stay nil, so a
  // caller must not take true to mean that bytes were loaded.
  EXPECT_EQ(Global("bytes"), "nil");
  EXPECT_NE(Global("path").find("ui.jet"), std::string::npos);
  EXPECT_EQ(Global("url"), "nil");

  // A group made by a script clears without a manager and reports 0 to both callbacks.
  state.DoString(R"(
    g = Tovrin.XResourceGroup.New('battle')
    got = {}
    local cb = Tovrin.XResourceGroup.ClearGroupCallback(function(n) got[#got + 1] = 'cs' .. n end)
    first = g:ClearCheckGroup(Tovrin.XResClearMode.FreeClear, true)
    second = g:ClearCheckGroup(Tovrin.XResClearMode.FreeClear, true, function(n) got[#got + 1] = 'lua' .. n end, cb)
    got = table.concat(got, ' ')
    tag, mb = g:GetResourceTag(), g:GetGroupResLengthByMB()
  )");
  EXPECT_EQ(Global("first"), "0");
  EXPECT_EQ(Global("second"), "0");
  // The callbacks run in the opposite order to their arguments: the ClearGroupCallback passed last
  // reports before the Lua function. The first call had no callbacks and so leaves no entry.
  EXPECT_EQ(Global("got"), "cs0 lua0");
  EXPECT_EQ(Global("tag"), "battle");

  state.DoString("Tovrin.XResourceUtility.texxDict = { a = 'b' } t = Tovrin.XResourceUtility.texxDict.a");
  EXPECT_EQ(Global("t"), "b");
  // Stops the test if the assignment left the pointer empty, as the next line dereferences it.
  // Reading the entry in C++ shows that the Lua table reached the static itself.
  ASSERT_TRUE(XResourceUtility::texxDict);
  EXPECT_EQ(XResourceUtility::texxDict->at("a"), "b");

  // A copy may only land in the writable folders.
  std::ofstream(base / "root" / "src.txt") << "x";
  // The stream that wrote src.txt was a temporary, closed at the end of its statement, so the
  // content is on disk before the copy starts.
  state.DoString(
      "inside = Tovrin.XResourceUtility.CopyFromAppToLocal(root .. '/src.txt', root .. '/dst.txt')");
  state.DoString(
      "out = Tovrin.XResourceUtility.CopyFromAppToLocal(root .. '/src.txt', outside .. '/dst.txt')");
  EXPECT_EQ(Global("inside"), "true");
  EXPECT_EQ(Global("out"), "false");
  // The false answer alone would not show that nothing was written, so the target is looked up on
  // disk as well.
  EXPECT_FALSE(std::filesystem::exists(base / "outside" / "dst.txt"));
}

}  // namespace
