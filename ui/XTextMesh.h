#pragma once
// XTextMesh: loads the text renderer's settings, emoji sprite asset, default font and language
// fallback fonts from the fonts bundles (resource tag "game"), and unloads them again.
//
// Every request answers its native callback first and its script function second (released
// after the call), each once: 0 success, -1 failure, with the bundle name. The language list is
// one shared object: the default font's fallback table and the settings' global fallback list
// are that list, so its order is the fallback search order.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/script/ScriptState.h"
#include "engine/SdfTextAssets.h"
#include "res/XResourceLoader.h"

class XTextMesh {
 public:
  using Fn = script::LuaFunctionPtr;
  using LoaderCallback = script::Callback<XResourceLoader::ResLoaderCallback>;
  using Font = std::shared_ptr<engine::SdfFontAsset>;

  static inline std::string XTextMesh_Res_Path = "zPack/zLCT/Res/";
  static inline std::string XTextMesh_Settings_Asset = "LCTSettings.asset";
  static inline std::string XTextMesh_Settings_Path = XTextMesh_Res_Path + XTextMesh_Settings_Asset;
  static inline std::string XTextMesh_Sprite_Dir = "zPack/zLCT/Res/Sprite Assets/";
  static inline std::string XTextMesh_Sprite_Asset = "EmojiOne.asset";
  static inline std::string XTextMesh_Sprite_Path = XTextMesh_Sprite_Dir + XTextMesh_Sprite_Asset;
  // Under XEngineConst's LocalAssetResDirPath, LocalResFontDir, LocalResFontLngDir and
  // LocalFontFolderName, spelled out: they are set before any other file's statics.
  static inline std::string AssetResFontDefault = "Assets/Res/Font/Font_SDF.asset";
  static inline std::string XTextMesh_Font_SDF = "Font_SDF";
  static inline std::string XTextMesh_Font_DYN = "Font_DYN";
  static inline std::string AssetResFontLngDir = "Assets/Res/Font/lng/";
  static inline std::string AssetResFontCurrency =
      AssetResFontLngDir + "currency/default/Font_DYN_currency.asset";
  static inline std::string AssetResFont_kokr = AssetResFontLngDir + "kokr/default/Font_DYN_kokr.asset";
  static inline std::string AssetResFontLngZhcn = AssetResFontLngDir + "zhcn/";
  static inline std::string AssetResFontLngZhcn_default_SDF =
      AssetResFontLngZhcn + "default/Font_SDF_zhcn.asset";
  static inline std::string AssetResFontLngZhcn_default_DYN =
      AssetResFontLngZhcn + "default/Font_DYN_zhcn.asset";
  static inline std::string AssetResFontLngEnus = AssetResFontLngDir + "enus/";
  static inline std::string AssetResFontLngEnus_default_SDF =
      AssetResFontLngEnus + "default/Font_SDF_enus.asset";

  // Editor only: no operation of the player sets or reads it.
  static inline std::shared_ptr<engine::SdfTextSettings> XLCT_editor_Settings;
  static inline std::shared_ptr<engine::SdfTextSettings> XLCT_Settings;
  static inline std::string XLCT_Settings_bundleName, XLCT_SpriteAsset_bundleName;
  static inline Font XLCT_fontDefault;
  static inline std::string XLCT_fontDefault_bundleName;
  static inline std::shared_ptr<engine::SdfFontList> XLCT_fontLngList =
      std::make_shared<engine::SdfFontList>();
  static inline std::map<std::string, Font> XLCT_fontLngDict;

  // true: loads the settings and the sprite asset; false: unloads every text asset.
  static void SetLettercastSettings(bool b, Fn luaFunDone, LoaderCallback csFunDone);
  static void LoadTextMeshFontDefault(Fn luaFunDone, LoaderCallback csFunDone);
  // Adds (or moves) or removes one language's fallback font.
  static void SetLettercastFontFallback(bool bSetOrDel, const std::string& lngCode,
                                        const std::string& fontTag, int32_t fontIndex, bool bSdfOrDyn,
                                        Fn luaFunDone, LoaderCallback csFunDone);
  static void XLCT_SetLngFont(const std::string& lngFontBundleName, const std::string& lngCode,
                              const std::string& fontTag, int32_t fontIndex, const std::string& lngFontPath,
                              const std::string& lngFontFile, Fn luaFunDone, LoaderCallback csFunDone);
  static void XLCT_DelLngFont(const std::string& lngFontBundleName, const std::string& lngCode,
                              const std::string& fontTag, const std::string& lngFontName);
  // A negative index inserts at the front, one inside the list there, any other appends.
  static void XLCT_AddLngFont(int32_t fontIndex, const Font& font);

  static void SetLettercastMissSpriteCharToUnicode(uint32_t toUnicode);
  static std::string LCT_Print();
  static void LCT_PrintFallbackFonts();

  // Editor operations: nothing in the player.
  static void InitTextMesh_Settings_Editor() {}
  static void ReplacePackageCode() {}
  static void ClearLCTDynFontData() {}
  static void InitTextMesh_Settings_Build(bool bBuildOrEdit) { (void)bBuildOrEdit; }

  // Forgets every asset (tests).
  static void ResetForTests();

 private:
  static void Answer(int32_t ret, const std::optional<std::string>& bundleName, const Fn& luaFunDone,
                     const LoaderCallback& csFunDone);
  static void AfterLngFontChange(const std::string& bundleName, const Fn& luaFunDone,
                                 const LoaderCallback& csFunDone);
  static void RemoveFromList(const Font& font);
};
