/*
 * Loads text assets asynchronously into static fields and wires them together: settings first,
 * then the sprite asset stored inside them, with the default font and the language fonts on
 * requests of their own. Language fonts live in two places kept in step, a map from bundle name to
 * font and an ordered list shared with the settings and the default font. A language change edits
 * both and then hands the list over again. Each path ends in Answer, which reports to the native
 * and the script caller. Turning the settings on or off empties the language fonts and the default
 * font, so those must be requested again afterwards.
 */
#include "ui/XTextMesh.h"

#include <algorithm>

#include "core/XEngineVarient.h"
#include "core/script/XLuaCallUtil.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "res/XResourceInterface.h"
#include "res/XResourceManager.h"

namespace {

const std::string kGameTag = "game";

bool EditorMode() { return XEngineVarient::GetResMode() == XResMode::Editor; }

// The fonts bundle's name as the resource manager records it: the clears find it by that name.
std::string FontsBundle() {
  std::string name = XEngineConst::BundleName_Fonts;
  const std::string& ext = XEngineConst::XBundleExt;
  // The extension is added only when the name does not already end in it, so it is never doubled.
  if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) name += ext;
  return name;
}

}  // namespace

void XTextMesh::Answer(int32_t ret, const std::optional<std::string>& bundleName, const Fn& luaFunDone,
                       const LoaderCallback& csFunDone) {
  // A missing bundle name reaches the native callback as an empty text, while the script function
  // gets the optional itself. The object argument is null even on success; callers find the assets
  // in the static fields.
  if (csFunDone) (*csFunDone)(ret, bundleName.value_or(""), nullptr);
  XLuaCallUtil::CallFunction(true, luaFunDone, ret, bundleName);
}

void XTextMesh::SetLettercastSettings(bool b, Fn luaFunDone, LoaderCallback csFunDone) {
  if (!b) {
    // The map's keys are the bundle names, so this walk has to come before the map is cleared.
    for (const auto& [bundle, font] : XLCT_fontLngDict)
      XResourceManager::DoClearBundle(XResClearMode::ForceClear, bundle, true);
    // The list is emptied in place, not replaced, so a font or settings object still holding it
    // sees it empty too.
    XLCT_fontLngList->clear();
    XLCT_fontLngDict.clear();
    // The bundle clears below unload the assets themselves.
    XLCT_fontDefault.reset();
    XLCT_Settings.reset();
    XResourceManager::DoClearBundle(XResClearMode::ForceClear, XLCT_SpriteAsset_bundleName, true);
    XResourceManager::DoClearBundle(XResClearMode::ForceClear, XLCT_fontDefault_bundleName, true);
    XResourceManager::DoClearBundle(XResClearMode::ForceClear, XLCT_Settings_bundleName, true);
    engine::SdfFontEngine::DestroyFontEngine();
    Answer(0, std::nullopt, luaFunDone, csFunDone);
    return;
  }
  // In editor mode nothing is loaded; the caller gets success without a bundle name.
  if (EditorMode()) {
    Answer(0, std::nullopt, luaFunDone, csFunDone);
    return;
  }
  // A load starts from a fresh font engine and drops the references to earlier assets. Resetting
  // the default font matters: LoadTextMeshFontDefault skips its work while one is set.
  engine::SdfFontEngine::DestroyFontEngine();
  engine::SdfFontEngine::InitializeFontEngine();
  XLCT_Settings.reset();
  XLCT_fontDefault.reset();
  XLCT_fontLngList->clear();
  XLCT_fontLngDict.clear();
  XLCT_Settings_bundleName = XLCT_SpriteAsset_bundleName = FontsBundle();
  // The callbacks capture this copy, so they report the bundle that was asked for even if the
  // static name changes before they run.
  const std::string bundle = XLCT_Settings_bundleName;
  XResourceInterface::FindTextMeshSettingsAsync(
      bundle, XTextMesh_Settings_Path, XTextMesh_Settings_Asset, nullptr, nullptr, kGameTag, 0,
      XResourceLoader::ResLoaderCallback::Native(
          [bundle, luaFunDone, csFunDone](int32_t, std::string, std::shared_ptr<engine::Object> obj) {
            // The status and text passed by the loader are not read. The cast gives null both for
            // no object and for one of another type, so either counts as a failure.
            auto settings = std::dynamic_pointer_cast<engine::SdfTextSettings>(obj);
            if (!settings) {
              Answer(-1, bundle, luaFunDone, csFunDone);
              return;
            }
            // The settings go live before the sprite asset is requested. If the sprite then fails,
            // the answer is -1 but the settings stay in place.
            engine::SdfTextSettings::instance() = settings;
            XLCT_Settings = settings;
            // Requested from inside the settings callback because the sprite asset is stored in
            // the settings object, which must exist by then. The inner callback captures that
            // object, so the sprite goes to the settings it was loaded for.
            XResourceInterface::FindTextMeshSpriteAsync(
                bundle, XTextMesh_Sprite_Path, XTextMesh_Sprite_Asset, nullptr, nullptr, kGameTag, 0,
                XResourceLoader::ResLoaderCallback::Native(
                    [bundle, settings, luaFunDone, csFunDone](int32_t, std::string,
                                                              std::shared_ptr<engine::Object> o) {
                      auto sprite = std::dynamic_pointer_cast<engine::SdfSpriteAsset>(o);
                      if (!sprite) {
                        Answer(-1, bundle, luaFunDone, csFunDone);
                        return;
                      }
                      settings->defaultSpriteAsset = sprite;
                      Answer(0, bundle, luaFunDone, csFunDone);
                    }));
          }));
}

void XTextMesh::LoadTextMeshFontDefault(Fn luaFunDone, LoaderCallback csFunDone) {
  // A default font that is already loaded answers success at once, with no bundle name and no
  // second load.
  if (EditorMode() || XLCT_fontDefault) {
    Answer(0, std::nullopt, luaFunDone, csFunDone);
    return;
  }
  XLCT_fontDefault_bundleName = FontsBundle();
  const std::string bundle = XLCT_fontDefault_bundleName;
  const std::string asset = XTextMesh_Font_SDF + ".asset";
  XResourceInterface::FindTextMeshFontAsync(
      bundle, XEngineConst::LocalResFontDir + asset, asset, nullptr, nullptr, kGameTag, 0,
      XResourceLoader::ResLoaderCallback::Native(
          [bundle, luaFunDone, csFunDone](int32_t, std::string, std::shared_ptr<engine::Object> obj) {
            auto font = std::dynamic_pointer_cast<engine::SdfFontAsset>(obj);
            if (!font) {
              Answer(-1, bundle, luaFunDone, csFunDone);
              return;
            }
            XLCT_fontDefault = font;
            Answer(0, bundle, luaFunDone, csFunDone);
          }));
}

void XTextMesh::SetLettercastFontFallback(bool bSetOrDel, const std::string& lngCode,
                                          const std::string& fontTag, int32_t fontIndex, bool bSdfOrDyn,
                                          Fn luaFunDone, LoaderCallback csFunDone) {
  // An empty code or tag falls back to a default. With code "enus" and bSdfOrDyn false, the file
  // is "Font_DYN_enus.asset", in the folder "enus/", then the tag, below LocalResFontLngDir.
  const std::string lng = lngCode.empty() ? "zhcn" : lngCode;
  const std::string tag = fontTag.empty() ? XEngineConst::LocalFontFolderName : fontTag;
  const std::string file = (bSdfOrDyn ? XTextMesh_Font_SDF : XTextMesh_Font_DYN) + "_" + lng + ".asset";
  const std::string path = XEngineConst::LocalResFontLngDir + lng + "/" + tag + "/" + file;
  // Built from language and tag but not from the SDF or DYN style, so a removal finds the entry
  // whichever style is passed.
  const std::string bundle = XEngineConst::FormatFontBundle(lng, tag);
  // Unlike the settings and default font requests, the editor answer here carries the bundle name.
  if (EditorMode()) {
    Answer(0, bundle, luaFunDone, csFunDone);
    return;
  }
  if (!bSetOrDel) {
    // Removing a language that is not loaded changes nothing and still answers 0.
    XLCT_DelLngFont(bundle, lng, tag, file);
    AfterLngFontChange(bundle, luaFunDone, csFunDone);
    return;
  }
  XLCT_SetLngFont(bundle, lng, tag, fontIndex, path, file, std::move(luaFunDone), std::move(csFunDone));
}

void XTextMesh::RemoveFromList(const Font& font) {
  auto& list = *XLCT_fontLngList;
  // Compares pointers, not font names, and drops each match while the others keep their order.
  list.erase(std::remove(list.begin(), list.end(), font), list.end());
}

void XTextMesh::XLCT_SetLngFont(const std::string& lngFontBundleName, const std::string&, const std::string&,
                                int32_t fontIndex, const std::string& lngFontPath,
                                const std::string& lngFontFile, Fn luaFunDone, LoaderCallback csFunDone) {
  // A bundle already in the map is not loaded again; its font only moves. The index counts after
  // the removal: in A, B, C, moving A to 1 first leaves B, C and then gives B, A, C.
  if (auto it = XLCT_fontLngDict.find(lngFontBundleName); it != XLCT_fontLngDict.end()) {
    const Font font = it->second;
    RemoveFromList(font);
    XLCT_AddLngFont(fontIndex, font);
    AfterLngFontChange(lngFontBundleName, luaFunDone, csFunDone);
    return;
  }
  // The callback can run after this call has returned, so it needs its own copy, not the reference
  // parameter.
  const std::string bundle = lngFontBundleName;
  XResourceInterface::FindTextMeshFontAsync(
      bundle, lngFontPath, lngFontFile, nullptr, nullptr, kGameTag, 0,
      XResourceLoader::ResLoaderCallback::Native(
          [bundle, fontIndex, luaFunDone, csFunDone](int32_t, std::string,
                                                     std::shared_ptr<engine::Object> obj) {
            auto font = std::dynamic_pointer_cast<engine::SdfFontAsset>(obj);
            if (!font) {
              Answer(-1, bundle, luaFunDone, csFunDone);
              return;
            }
            // An earlier request for the same bundle may have finished first: its entry is
            // replaced (moved to the asked place), never kept beside this one.
            if (auto it = XLCT_fontLngDict.find(bundle); it != XLCT_fontLngDict.end())
              RemoveFromList(it->second);
            // The same font object may already be listed, for example when two requests for one
            // bundle return it. Removing it first keeps it from appearing twice in the search
            // order.
            RemoveFromList(font);
            XLCT_AddLngFont(fontIndex, font);
            // List and map change together: the map entry is what later lets a move, a removal or
            // the full unload find this font.
            XLCT_fontLngDict[bundle] = font;
            AfterLngFontChange(bundle, luaFunDone, csFunDone);
          }));
}

void XTextMesh::XLCT_DelLngFont(const std::string& lngFontBundleName, const std::string&, const std::string&,
                                const std::string&) {
  auto it = XLCT_fontLngDict.find(lngFontBundleName);
  if (it == XLCT_fontLngDict.end()) return;
  // The list goes first because the font is read through the iterator, which the erase below makes
  // invalid.
  RemoveFromList(it->second);
  XLCT_fontLngDict.erase(it);
}

void XTextMesh::XLCT_AddLngFont(int32_t fontIndex, const Font& font) {
  auto& list = *XLCT_fontLngList;
  // Tested before the cast below, which would turn -1 into a huge number and append instead. With
  // two fonts listed, -1 inserts in front, 1 goes between them, and 2 or more appends.
  if (fontIndex < 0) {
    list.insert(list.begin(), font);
  } else if (static_cast<size_t>(fontIndex) < list.size()) {
    list.insert(list.begin() + fontIndex, font);
  } else {
    list.push_back(font);
  }
}

void XTextMesh::AfterLngFontChange(const std::string& bundleName, const Fn& luaFunDone,
                                   const LoaderCallback& csFunDone) {
  // Without a default font (or settings) there is no table to point at the list yet; the list
  // itself is kept and given to them once they are loaded and the languages change again.
  if (XLCT_fontDefault) XLCT_fontDefault->fallbackFontAssetTable = XLCT_fontLngList;
  if (XLCT_Settings) XLCT_Settings->fallbackFontAssets = XLCT_fontLngList;
  Answer(0, bundleName, luaFunDone, csFunDone);
}

void XTextMesh::SetLettercastMissSpriteCharToUnicode(uint32_t toUnicode) {
  // Without loaded settings the value is dropped, not kept for later, so this has to be called
  // after the settings have loaded.
  if (!XLCT_Settings) return;
  XLCT_Settings->missingCharacterSpriteUnicode = toUnicode;
  XLog::LogWarning("missingCharacterSpriteUnicode | ", XLCT_Settings->missingCharacterSpriteUnicode);
}

std::string XTextMesh::LCT_Print() {
  // Missing settings give an empty text even when a default font is loaded.
  if (!XLCT_Settings) return "";
  std::string out = "LCT_settings\n";
  if (XLCT_Settings->fallbackFontAssets)
    for (const Font& f : *XLCT_Settings->fallbackFontAssets) out += "\t" + (f ? f->name() : "") + "\n";
  out += "LCT_fontDefault\n";
  if (XLCT_fontDefault) {
    out += "\t" + XLCT_fontDefault->name() + "\n";
    if (XLCT_fontDefault->fallbackFontAssetTable)
      for (const Font& f : *XLCT_fontDefault->fallbackFontAssetTable)
        out += "\t\t" + (f ? f->name() : "") + "\n";
  }
  return out;
}

void XTextMesh::LCT_PrintFallbackFonts() {
  std::string names;
  // Reads the shared list directly, so it also shows fonts not yet handed to the settings or the
  // default font.
  for (const Font& f : *XLCT_fontLngList) names += (f ? f->name() : "") + " | ";
  XLog::LogWarning("fallback font = ", names);
}

void XTextMesh::ResetForTests() {
  XLCT_editor_Settings.reset();
  XLCT_Settings.reset();
  XLCT_Settings_bundleName.clear();
  XLCT_SpriteAsset_bundleName.clear();
  XLCT_fontDefault.reset();
  XLCT_fontDefault_bundleName.clear();
  // A new list, not a cleared one: an object still holding the old list keeps its contents and no
  // longer follows changes made here.
  XLCT_fontLngList = std::make_shared<engine::SdfFontList>();
  XLCT_fontLngDict.clear();
  engine::SdfTextSettings::instance().reset();
  engine::SdfFontEngine::DestroyFontEngine();
}
