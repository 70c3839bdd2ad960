// The UI framework's component classes as the scripts see them: exactly the listed names under
// their script names, and scripts driving them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "ui/XSpriteText.h"
#include "ui/XTextMesh.h"
#include "ui/XUICardXChapterGroundExt.h"
#include "ui/XUIHpFillExt.h"
#include "ui/XUIImgCropping.h"
#include "ui/XUIMeta.h"

namespace {

using wrapstest::Words;

// The shared probe looks a class up with a single index, Tovrin[cls], which can't find a nested
// name such as XUI.XUIHpFillExt. The constructor therefore patches a copy of the probe's source,
// so that it evaluates the whole dotted path, and loads it as a second function next to the first.
struct UIWraps : wrapstest::ScriptWrapsFixture {
  UIWraps() : ScriptWrapsFixture("uiwraps") {
    std::string probe = wrapstest::kOfferedProbe;
    const std::string from = "local C = Tovrin[cls]";
    // Relies on the exact wording of the probe. If the searched text is changed there, find
    // returns npos and replace throws std::out_of_range, so the fixture fails at once instead of
    // testing with an unpatched probe.
    probe.replace(probe.find(from), from.size(), "local C = loadstring('return Tovrin.' .. cls)()");
    // 17 is the length of "function offered(", bracket included. The new name keeps this function
    // from replacing the one that the inherited Offered uses.
    probe.replace(probe.find("function offered("), 17, "function offered_at(");
    state.DoString(probe);
  }
  // The answer travels through the global __r as text and is parsed back into a map of name to
  // kind. The path is pasted into a quoted Lua string without escaping, so it must not contain a
  // quote.
  std::map<std::string, std::string> OfferedAt(const std::string& path) {
    state.DoString("__r = offered_at('" + path + "')");
    return wrapstest::ParseOffered(Global("__r"));
  }
  // Makes a component available to scripts under a global name. The cast compiles only for types
  // derived from engine::Component, and lua_setglobal pops what Push left on the stack.
  template <class T>
  void Put(const char* name, T* object) {
    script::Push(L, static_cast<engine::Component*>(object));
    lua_setglobal(L, name);
  }
};

// Here the kinds are told apart further than functions and writable fields: instance members and
// class-wide ones have separate columns, as do writable and read-only ones. Moving a name to
// another column is a change that scripts can notice, and the test fails on it.
TEST_F(UIWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  struct Listed {
    const char* path;
    const char* functions;
    const char* readWrite;
    const char* readOnly;
    const char* staticReadWrite;
    const char* staticReadOnly;
  };
  for (const Listed& l : {
           Listed{
               "XTextMesh",
               "New InitTextMesh_Settings_Editor ReplacePackageCode ClearTMPDynFontData "
               "InitTextMesh_Settings_Build TMP_Print TMP_PrintFallbackFonts "
               "SetFontaraMissSpriteCharToUnicode "
               "SetFontaraFontFallback LoadTextMeshFontDefault SetFontaraSettings",
               "", "",
               "XTextMesh_Res_Path XTextMesh_Settings_Asset XTextMesh_Settings_Path XTextMesh_Sprite_Dir "
               "XTextMesh_Sprite_Asset XTextMesh_Sprite_Path AssetResFontDefault XTextMesh_Font_SDF "
               "XTextMesh_Font_DYN AssetResFontLngDir AssetResFontCurrency AssetResFont_kokr "
               "AssetResFontLngZhcn "
               "AssetResFontLngZhcn_default_SDF AssetResFontLngZhcn_default_DYN AssetResFontLngEnus "
               "AssetResFontLngEnus_default_SDF XTMP_editor_Settings XTMP_Settings XTMP_Settings_bundleName "
               "XTMP_SpriteAsset_bundleName XTMP_fontDefault XTMP_fontDefault_bundleName XTMP_fontLngList "
               "XTMP_fontLngDict",
               ""},
           Listed{"XSpriteText", "ChangeSpriteTextAtlas OnSpriteTextChanged",
                  "sortingLayer sortingOrderId charSprites textCharRootObj textCharObjs alignMode text "
                  "spacing atlasName",
                  "", "", "XSpriteTextRoot"},
           Listed{"XSceneText",
                  "SetBecameInvisible EnableTextMeshRender ForceRebuildLayout SetUIText UpdateSupMeshLayer",
                  "uiTextWidth uiTextHeight", "", "", ""},
           Listed{"XUIText", "SetUIText SetTextWithEllipsis SetTextWithTypewriterEffect",
                  "uiTextWidth uiTextHeight", "", "", ""},
           Listed{"XUITextInput", "OnEndEdit_AddFunc", "", "", "", ""},
           Listed{"XUIImage", "", "", "", "", ""},
           Listed{"XUIImgFromAssets", "LoadImgFromAssets", "imgPathInAssets", "", "", ""},
           Listed{"XUIImgCropping", "SetImgSource DoImgCropping",
                  "cropWorldPos cropTexMaxSize cropTexBgColor cropLockWidth cropLockHeight uiShowBgColor "
                  "imgScrollViewCs imgBgCs imgSourceCs imgLockCs croppingRootObj",
                  "", "", ""},
           Listed{"XUIAreaMask", "UpdateRenderMaterial", "uiImage areaMaskMat areaMaskMeta areaGroupMask", "", "",
                  ""},
           Listed{"XUIDraw2D", "SetMax SetArr", "", "mainTexture", "", ""},
           Listed{"XUIMeta", "Clear AddMaterial FindMaterial DoFindMaterial", "matNameList matList", "", "",
                  ""},
           Listed{"XUI.XUIHpFillExt", "", "render imgColor fill horizontal", "", "", ""},
           Listed{"XUI.XUICardXChapterGroundExt", "", "mainTex maskTex lv", "", "", ""},
       }) {
    // The kinds are "f", "rw" and "r" for functions and instance fields, "srw" and "sr" for
    // class-wide ones. A name must stand in one column only, because a later loop would overwrite
    // the kind set by an earlier one.
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.readOnly)) expected[v] = "r";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    for (const std::string& v : Words(l.staticReadOnly)) expected[v] = "sr";
    EXPECT_EQ(OfferedAt(l.path), expected) << l.path;
    // rawget looks only in the class table itself, so an __eq that is merely inherited doesn't
    // count. Without that metamethod Lua compares two userdata by identity, and two handles of one
    // component would be unequal.
    state.DoString(std::string("eq = rawget(Tovrin.") + l.path + ", '__eq') ~= nil");
    // XTextMesh is the one entry in the list expected to have no __eq of its own.
    const bool component = std::string(l.path) != "XTextMesh";
    EXPECT_EQ(Global("eq"), component ? "true" : "false") << l.path;
  }
}

TEST_F(UIWraps, ScriptsFillTheMaterialTableAndDriveTheExtensions) {
  auto* meta = engine::GameObject::Create("XUIRoot")->AddComponent<XUIMeta>();
  engine::GameObject* bar = engine::GameObject::Create("bar");
  auto* mr = bar->AddComponent<engine::MeshRenderer>();
  auto* hp = bar->AddComponent<XUIHpFillExt>();
  auto* ground = engine::GameObject::Create("ground")->AddComponent<XUICardXChapterGroundExt>();
  auto mat = engine::Material::Create("QV/X");
  // Added from native code, so the script's lookup of 'x' and its name count of 1 show that both
  // sides work on the same table. The lookup of 'y' has to give nil and not an error.
  meta->AddMaterial("x", mat);
  Put("meta", meta);
  Put("hp", hp);
  Put("mr", mr);
  Put("ground", ground);
  // The renderer is handed over before the fill is set, and both are ordinary assignments in the
  // script. Reading fill and lv back shows that the setters keep the value as well as apply it.
  state.DoString(R"(
    found = meta:FindMaterial('x') ~= nil
    missing = meta:FindMaterial('y') == nil
    names = #meta.matNameList
    hp.render = mr
    hp.fill = 0.5
    fill = hp.fill
    ground.lv = 4
    lv = ground.lv
  )");
  EXPECT_EQ(Global("found"), "true");
  EXPECT_EQ(Global("missing"), "true");
  EXPECT_EQ(Global("names"), "1");
  EXPECT_EQ(Global("fill"), "0.5");
  EXPECT_EQ(Global("lv"), "4");
  // The fill has to arrive where drawing reads it: as _Progress in the property block of the very
  // renderer that the script assigned.
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Progress"), 0.5f);
}

TEST_F(UIWraps, AScriptsCropOutlivesTheCallThatMadeIt) {
  engine::GameObject* go = engine::GameObject::Create("cropper");
  // The cropper is set up in steps before the script sees it: a RectTransform on its object, a
  // parent for what it creates, then a source image. The script itself only asks for the crop.
  engine::RectTransform::Require(go);
  auto* cropper = go->AddComponent<XUIImgCropping>();
  cropper->set_croppingParentObj(engine::GameObject::Create("holder"));
  cropper->SetImgSource(engine::Texture2D::Create(2, 2), true);
  Put("cropper", cropper);
  // The full collection runs between making the crop and reading it. The local still refers to the
  // texture, so it has to survive; a handle that didn't keep it alive would fail on width or
  // height.
  state.DoString(R"(
    local crop = cropper:DoImgCropping(true)
    collectgarbage()
    size = crop.width .. "x" .. crop.height
  )");
  EXPECT_EQ(Global("size"), "172x172");
}

TEST_F(UIWraps, ScriptsSetTheSpriteTextAndItsAlignment) {
  auto* st = engine::GameObject::Create("num")->AddComponent<XSpriteText>();
  Put("st", st);
  // Two values read back differently from how they were written: None comes back as Center, and a
  // nil text as an empty string. The last line reuses the global root, which held the fixture's
  // folder path, so that path is gone for the rest of this test.
  state.DoString(R"(
    local A = Tovrin.XSpriteText.XSpriteTextAlign
    center, left = A.Center, A.IntToEnum(2)
    st.alignMode = A.None
    read = st.alignMode == A.Center
    st.text = nil
    empty = st.text
    root = Tovrin.XSpriteText.XSpriteTextRoot
  )");
  EXPECT_EQ(Global("read"), "true");
  EXPECT_EQ(Global("empty"), "");
  EXPECT_EQ(Global("root"), "XSpriteTextRoot");
  // Checked on the native object too, so the conversion to Center isn't just something the
  // script's getter shows.
  EXPECT_EQ(st->alignMode(), XSpriteText::XSpriteTextAlign::Center);
  state.DoString(
      "same = Tovrin.XSpriteText.XSpriteTextAlign.IntToEnum(2) == Tovrin.XSpriteText.XSpriteTextAlign.Left");
  EXPECT_EQ(Global("same"), "true");
}

TEST_F(UIWraps, ScriptsReadTheTextAssetsUnderTheirOwnNames) {
  // The text assets are class-wide, so they are reset before use and again at the end; otherwise
  // fonts left by one test would change the counts in another.
  XTextMesh::ResetForTests();
  XTextMesh::XLCT_Settings = std::make_shared<engine::SdfTextSettings>("settings");
  XTextMesh::XLCT_fontLngList->push_back(std::make_shared<engine::SdfFontAsset>("zh"));
  // The dictionary and the list share one font object; this adds a second reference, not a second
  // font.
  XTextMesh::XLCT_fontLngDict["a__005_fonts_zhcn_default.jet"] = XTextMesh::XLCT_fontLngList->front();
  // Scripts use XTMP_ names for what the native class calls XLCT_, so each read here checks that a
  // name leads to the right variable. The last line assigns an empty table, which has to clear the
  // native dictionary and not just the script's view of it.
  state.DoString(R"(
    local T = Tovrin.XTextMesh
    path = T.XTextMesh_Settings_Path
    printed = T.TMP_Print()
    count = T.XTMP_fontLngList.Length
    inDict = T.XTMP_fontLngDict['a__005_fonts_zhcn_default.jet'] ~= nil
    T.SetFontaraMissSpriteCharToUnicode(65)
    T.XTMP_fontLngDict = {}
  )");
  EXPECT_EQ(Global("path"), "zPack/zLCT/Res/LCTSettings.asset");
  EXPECT_EQ(Global("printed"), "LCT_settings\nLCT_fontDefault\n");
  EXPECT_EQ(Global("count"), "1");
  EXPECT_EQ(Global("inDict"), "true");
  EXPECT_EQ(XTextMesh::XLCT_Settings->missingCharacterSpriteUnicode, 65u);
  EXPECT_TRUE(XTextMesh::XLCT_fontLngDict.empty());
  // The checks above are EXPECTs, which don't leave the test on failure, so this reset also runs
  // after a failed check.
  XTextMesh::ResetForTests();
}

}  // namespace
