/*
 * Registers the text classes with the script runtime. Each Wrap function opens a class or enum on
 * the Registrar, chains its entries and closes it with End. Some entries of XTextMesh are
 * published under other names than their C++ members, so the strings are what scripts depend on.
 * The font dictionary needs a type of its own, FontDict, whose Traits turn it into a Lua table and
 * back, so it crosses by copy, while the font list is read and written through a static pointer.
 */
#include "bindings/TextWraps.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/script/ScriptClass.h"
#include "ui/XSceneText.h"
#include "ui/XSpriteText.h"
#include "ui/XTextMesh.h"
#include "ui/XUIText.h"
#include "ui/XUITextInput.h"

using script::Ctor;

namespace {
// The language dictionary as a script table: bundle name -> font asset.
struct FontDict {
  std::map<std::string, XTextMesh::Font> fonts;
};
}  // namespace

namespace script {
// Declared ahead of the wrappers, because a specialization must be seen before the first use that
// would instantiate the general template.
template <>
struct Traits<FontDict> {
  // Nil counts as a match because Check turns it into an empty dictionary.
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx) || lua_isnil(L, idx); }
  static void Push(lua_State* L, const FontDict& d) {
    // No array slots and one hash slot per font, so filling the table does not have to grow it.
    lua_createtable(L, 0, static_cast<int>(d.fonts.size()));
    for (const auto& [name, font] : d.fonts) {
      // The font lands on top of the table, which is why the table is at -2; lua_setfield then
      // pops the font.
      Traits<XTextMesh::Font>::Push(L, font);
      lua_setfield(L, -2, name.c_str());
    }
  }
  static FontDict Check(lua_State* L, int idx) {
    FontDict d;
    if (lua_isnil(L, idx)) return d;
    if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
    // A negative index counts from the top, which moves once lua_next pushes keys. With five
    // values on the stack, -1 becomes 5 + -1 + 1 = 5 and stays valid.
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      // Other keys are skipped, not converted: lua_tostring would change a number key in place and
      // break the traversal.
      if (lua_type(L, -2) == LUA_TSTRING)
        d.fonts[lua_tostring(L, -2)] = Traits<XTextMesh::Font>::Check(L, -1);
      // Drops the value but keeps the key, which the next lua_next call needs. The last call pops
      // the key itself, so the stack ends as it began.
      lua_pop(L, 1);
    }
    return d;
  }
};
}  // namespace script

namespace bindings {
namespace {

using T = XTextMesh;

// The scripts' names for the text renderer's members; the list object itself stays shared.
engine::SdfFontList GetLngList() { return *T::XLCT_fontLngList; }
// Replaces the contents behind the pointer, not the pointer, so the other holders of the list see
// the new fonts. The pointer must already be set.
void SetLngList(engine::SdfFontList fonts) { *T::XLCT_fontLngList = std::move(fonts); }
// Returns a copy: a script that edits the table it got must assign it back for the change to
// count.
FontDict GetLngDict() { return {T::XLCT_fontLngDict}; }
// Replaces the whole dictionary, so fonts absent from the table are dropped and assigning nil
// empties it.
void SetLngDict(FontDict d) { T::XLCT_fontLngDict = std::move(d.fonts); }

}  // namespace

// The last two entries use the accessor pairs above; the other variables bind straight to the
// members.
void Wrap_XTextMesh(script::Registrar& r) {
  r.BeginClass<T>("XTextMesh")
      .New<Ctor<>>()
      .Func<&T::InitTextMesh_Settings_Editor>("InitTextMesh_Settings_Editor")
      .Func<&T::ReplacePackageCode>("ReplacePackageCode")
      .Func<&T::ClearLCTDynFontData>("ClearTMPDynFontData")
      .Func<&T::InitTextMesh_Settings_Build>("InitTextMesh_Settings_Build")
      .Func<&T::LCT_Print>("TMP_Print")
      .Func<&T::LCT_PrintFallbackFonts>("TMP_PrintFallbackFonts")
      .Func<&T::SetLettercastMissSpriteCharToUnicode>("SetFontaraMissSpriteCharToUnicode")
      .Func<&T::SetLettercastFontFallback>("SetFontaraFontFallback")
      .Func<&T::LoadTextMeshFontDefault>("LoadTextMeshFontDefault")
      .Func<&T::SetLettercastSettings>("SetFontaraSettings")
      .Var<&T::XTextMesh_Res_Path>("XTextMesh_Res_Path")
      .Var<&T::XTextMesh_Settings_Asset>("XTextMesh_Settings_Asset")
      .Var<&T::XTextMesh_Settings_Path>("XTextMesh_Settings_Path")
      .Var<&T::XTextMesh_Sprite_Dir>("XTextMesh_Sprite_Dir")
      .Var<&T::XTextMesh_Sprite_Asset>("XTextMesh_Sprite_Asset")
      .Var<&T::XTextMesh_Sprite_Path>("XTextMesh_Sprite_Path")
      .Var<&T::AssetResFontDefault>("AssetResFontDefault")
      .Var<&T::XTextMesh_Font_SDF>("XTextMesh_Font_SDF")
      .Var<&T::XTextMesh_Font_DYN>("XTextMesh_Font_DYN")
      .Var<&T::AssetResFontLngDir>("AssetResFontLngDir")
      .Var<&T::AssetResFontCurrency>("AssetResFontCurrency")
      .Var<&T::AssetResFont_kokr>("AssetResFont_kokr")
      .Var<&T::AssetResFontLngZhcn>("AssetResFontLngZhcn")
      .Var<&T::AssetResFontLngZhcn_default_SDF>("AssetResFontLngZhcn_default_SDF")
      .Var<&T::AssetResFontLngZhcn_default_DYN>("AssetResFontLngZhcn_default_DYN")
      .Var<&T::AssetResFontLngEnus>("AssetResFontLngEnus")
      .Var<&T::AssetResFontLngEnus_default_SDF>("AssetResFontLngEnus_default_SDF")
      .Var<&T::XLCT_editor_Settings>("XTMP_editor_Settings")
      .Var<&T::XLCT_Settings>("XTMP_Settings")
      .Var<&T::XLCT_Settings_bundleName>("XTMP_Settings_bundleName")
      .Var<&T::XLCT_SpriteAsset_bundleName>("XTMP_SpriteAsset_bundleName")
      .Var<&T::XLCT_fontDefault>("XTMP_fontDefault")
      .Var<&T::XLCT_fontDefault_bundleName>("XTMP_fontDefault_bundleName")
      .Var<&GetLngList, &SetLngList>("XTMP_fontLngList")
      .Var<&GetLngDict, &SetLngDict>("XTMP_fontLngDict")
      .End();
}

// Writes to alignMode, text, spacing and atlasName run their setters, while sortingLayer and the
// other plain entries are bound without one.
void Wrap_XSpriteText(script::Registrar& r) {
  using S = XSpriteText;
  r.BeginClass<S, engine::MonoBehaviour>("XSpriteText")
      .Func<&S::ChangeSpriteTextAtlas>("ChangeSpriteTextAtlas")
      .Func<&S::OnSpriteTextChanged>("OnSpriteTextChanged")
      .Var<&S::sortingLayer>("sortingLayer")
      .Var<&S::sortingOrderId>("sortingOrderId")
      .Var<&S::charSprites>("charSprites")
      .Var<&S::textCharRootObj>("textCharRootObj")
      .Var<&S::textCharObjs>("textCharObjs")
      .Var<&S::alignMode, &S::set_alignMode>("alignMode")
      .Var<&S::text, &S::set_text>("text")
      .Var<&S::spacing, &S::set_spacing>("spacing")
      .Var<&S::atlasName, &S::set_atlasName>("atlasName")
      .ReadOnly<&S::XSpriteTextRoot>("XSpriteTextRoot")
      .End();
}

void Wrap_XSceneText(script::Registrar& r) {
  using S = XSceneText;
  r.BeginClass<S, engine::MonoBehaviour>("XSceneText")
      .Func<&S::SetBecameInvisible>("SetBecameInvisible")
      .Func<&S::EnableTextMeshRender>("EnableTextMeshRender")
      .Func<&S::ForceRebuildLayout>("ForceRebuildLayout")
      .Func<&S::SetUIText>("SetUIText")
      .Func<&S::UpdateSupMeshLayer>("UpdateSupMeshLayer")
      .Var<&S::uiTextWidth>("uiTextWidth")
      .Var<&S::uiTextHeight>("uiTextHeight")
      .End();
}

void Wrap_XUIText(script::Registrar& r) {
  using U = XUIText;
  r.BeginClass<U, engine::MonoBehaviour>("XUIText")
      .Func<&U::SetUIText>("SetUIText")
      .Func<&U::SetTextWithEllipsis>("SetTextWithEllipsis")
      .Func<&U::SetTextWithTypewriterEffect>("SetTextWithTypewriterEffect")
      .Var<&U::uiTextWidth>("uiTextWidth")
      .Var<&U::uiTextHeight>("uiTextHeight")
      .End();
}

void Wrap_XUITextInput(script::Registrar& r) {
  r.BeginClass<XUITextInput, engine::MonoBehaviour>("XUITextInput")
      .Func<&XUITextInput::OnEndEdit_AddFunc>("OnEndEdit_AddFunc")
      .End();
}

// Values come from the C++ enumerators, so renumbering them needs no edit here.
void Wrap_XSpriteText_XSpriteTextAlign(script::Registrar& r) {
  using A = XSpriteText::XSpriteTextAlign;
  r.BeginEnum<A>("XSpriteTextAlign")
      .Value("None", A::None)
      .Value("Center", A::Center)
      .Value("Left", A::Left)
      .End();
}

}  // namespace bindings
