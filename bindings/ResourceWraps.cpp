/*
 * Binds the resource utility, resource groups, resource tags and the clear modes to script
 * classes, with one Wrap function for each. Members whose C++ signature already suits a script are
 * bound straight from the class; the rest go through the small functions ahead of the Wrap
 * functions. Those turn type names into asset types, unpack handles into pointers, hold a copy's
 * destination to the writable folders and let calls on a missing group pass quietly. The settable
 * variables live in XResourceUtility, so scripts and native code share them.
 */
#include "bindings/ResourceWraps.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/ResourceHandles.h"
#include "core/script/ScriptClass.h"
#include "engine/Material.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "res/XResource.h"
#include "res/XResourceGroup.h"
#include "res/XResourceTag.h"
#include "res/XResourceUtility.h"

using script::Callback;
using script::Ctor;
using script::LuaFunctionPtr;

namespace bindings {
namespace {

using U = XResourceUtility;
using G = XResourceGroup;
using ResHandle = Handle<XResource>;
using RequestHandle = Handle<engine::AssetBundleRequest>;
using Opt = std::optional<std::string>;

// Scripts have no type objects here: an asset type travels as its class name.
const engine::AssetType& TypeNamed(const std::string& name) {
  using namespace engine;
  // Built on the first call and then kept. It stores addresses, so it relies on AssetTypeOf
  // returning references to objects that stay alive for the whole run.
  static const std::map<std::string, const AssetType*> kTypes = {
      {"Object", &AssetTypeOf<Object>()},       {"GameObject", &AssetTypeOf<GameObject>()},
      {"Sprite", &AssetTypeOf<Sprite>()},       {"SpriteAtlas", &AssetTypeOf<SpriteAtlas>()},
      {"Texture2D", &AssetTypeOf<Texture2D>()}, {"TextAsset", &AssetTypeOf<TextAsset>()},
      {"Material", &AssetTypeOf<Material>()},   {"Shader", &AssetTypeOf<Shader>()},
      {"AudioClip", &AssetTypeOf<AudioClip>()}, {"VideoClip", &AssetTypeOf<VideoClip>()},
      {"DataAsset", &AssetTypeOf<DataAsset>()},
  };
  // The match is exact, and a name missing from the table is no error: "Sprite" gives the Sprite
  // type, while "sprite" or "Font" falls back to Object. A new asset type must be added above
  // before scripts can ask for it by name.
  auto it = kTypes.find(name);
  return it == kTypes.end() ? AssetTypeOf<Object>() : *it->second;
}

// A file written where a (downloaded) script says is held to the writable folders.
bool Guard(const std::string& path) {
  if (XPathGuard::IsAllowed(path)) return true;
  // The refusal is logged here with its path, because the caller hands only false back to the
  // script.
  XLog::LogError("XResourceUtility | path outside the writable folders | ", path);
  return false;
}

// ---- XResourceUtility --------------------------------------------------------------------------
// The bundle's bytes, its file path and its URL come back as extra results after the answer.
bool LoadBundleBytes(const std::string& name, std::optional<script::Bytes>& bytes, Opt& path, Opt& url) {
  // All three extra results are optionals, so the utility can leave any of them unset.
  return U::LoadBundleBytes(name, bytes, path, url);
}
bool CopyFromAppToLocal(const std::string& from, const std::string& to) {
  // The order matters: with a refused destination the && stops before the copy is started, and the
  // script gets false.
  return Guard(to) && U::CopyFromAppToLocal(from, to);
}
bool IsNoNeedLoadAssetByType(const std::string& typeName) {
  // An unknown type name is not refused; through TypeNamed the question is then asked about
  // Object.
  return U::IsNoNeedLoadAssetByType(TypeNamed(typeName));
}
std::shared_ptr<engine::Object> GetUObjectFromRequestAsset(const std::string& typeName, RequestHandle request,
                                                           ResHandle res, const std::string& assetPath) {
  // The handles are parameters by value, so they last until the call returns, while the utility
  // sees plain pointers. An empty handle arrives there as null.
  return U::GetUObjectFromRequestAsset(TypeNamed(typeName), request.ptr.get(), res.ptr.get(), assetPath);
}
std::shared_ptr<engine::Sprite> GetSpriteInSpriteAtlas(engine::Object* atlas, const std::string& name) {
  // The cast gives null for an object that is not a SpriteAtlas, and for a null one, so the
  // utility never gets a pointer of the wrong type.
  return U::GetSpriteInSpriteAtlas(dynamic_cast<engine::SpriteAtlas*>(atlas), name);
}
std::shared_ptr<engine::Object> GetUndefObject() { return U::UndefObject(); }
// UndefObject() returns a reference to the stored pointer, so this assignment replaces the object
// that native code sees too.
void SetUndefObject(std::shared_ptr<engine::Object> o) { U::UndefObject() = std::move(o); }
StringMap GetTexxDict() { return {U::texxDict}; }
// The old dictionary is replaced, not merged: if it holds a and b and the script assigns a table
// with only a, then b is gone.
void SetTexxDict(StringMap d) { U::texxDict = std::move(d.map); }

// ---- XResourceGroup -----------------------------------------------------------------------------
void AddGroupResLength(G* g, ResHandle res, bool add) {
  // The group takes the resource by reference here, so an empty handle must be stopped before the
  // dereference.
  if (g && res.ptr) g->AddGroupResLength(*res.ptr, add);
}
void AddToResourceGroup(G* g, ResHandle res) {
  // The group takes the pointer itself, so only the group is tested and an empty handle reaches it
  // as null.
  if (g) g->AddToResourceGroup(res.ptr);
}
void OnGroupResParentChanged(G* g, ResHandle res) {
  if (g) g->OnGroupResParentChanged(res.ptr);
}
void DeleteGroupResByName(G* g, ResHandle res) {
  if (g && res.ptr) g->DeleteGroupResByName(*res.ptr);
}
// A missing group answers 0, so a script cannot tell that case from a clear that returned 0.
int32_t Clear2(G* g, XResClearMode mode, bool all) { return g ? g->ClearCheckGroup(mode, all) : 0; }
int32_t Clear3(G* g, XResClearMode mode, bool all, LuaFunctionPtr lua) {
  return g ? g->ClearCheckGroup(mode, all, std::move(lua)) : 0;
}
int32_t Clear4(G* g, XResClearMode mode, bool all, LuaFunctionPtr lua, Callback<G::ClearGroupCallback> cs) {
  return g ? g->ClearCheckGroup(mode, all, std::move(lua), std::move(cs)) : 0;
}
// The asynchronous form returns nothing, and on a missing group neither callback is passed on.
void ClearAsync(G* g, XResClearMode mode, bool all, LuaFunctionPtr lua, Callback<G::ClearGroupCallback> cs) {
  if (g) g->ClearCheckGroupAsync(mode, all, std::move(lua), std::move(cs));
}

}  // namespace

void Wrap_XResClearMode(script::Registrar& r) {
  r.BeginEnum<XResClearMode>("XResClearMode")
      .Value("Error", XResClearMode::Error)
      .Value("ForceClear", XResClearMode::ForceClear)
      .Value("SceneClear", XResClearMode::SceneClear)
      .Value("FreeClear", XResClearMode::FreeClear)
      .Value("DestroyClear", XResClearMode::DestroyClear)
      .End();
}

void Wrap_XResourceUtility(script::Registrar& r) {
  // Names without U:: are the functions above, not the members of the same name.
  // CopyFromAppToLocal has to stay that way, since binding the member directly would skip Guard.
  r.BeginClass<U>("XResourceUtility")
      .New<Ctor<>>()
      .Func<&U::SaveBootUpdateHistory>("SaveBootUpdateHistory")
      .Func<&U::SaveSilentUpdateList>("SaveSilentUpdateList")
      .Func<&U::SaveBundleRequestList>("SaveBundleRequestList")
      .Func<&U::IsPathValid>("IsPathValid")
      .Func<&U::SaveBundleGroupStatus>("SaveBundleGroupStatus")
      .Func<&U::UrlFixHttpEndWithSeparator>("UrlFixHttpEndWithSeparator")
      .Func<&U::UrlFixHttpHead>("UrlFixHttpHead")
      .Func<&U::IsAndroidApkFile>("IsAndroidApkFile")
      .Func<&U::ConvertToAndroidAAssetPath>("ConvertToAndroidAAssetPath")
      .Func<&U::LoadTextFile>("LoadTextFile")
      .Func<&U::GetFileLength>("GetFileLength")
      .Func<&U::LoadBytesFile>("LoadBytesFile")
      .Func<&U::IsFileExistInApp>("IsFileExistInApp")
      .Func<&U::LoadFileToTexture2D>("LoadFileToTexture2D")
      .Func<&LoadBundleBytes>("LoadBundleBytes")
      .Func<&U::IsResMode>("IsResMode")
      .Func<&U::IsPersistResourceTag>("IsPersistResourceTag")
      .Func<&U::GetBundleAllDependCount>("GetBundleAllDependCount")
      .Func<&U::IsBundleLoaded>("IsBundleLoaded")
      .Func<&U::IsInLoaderList>("IsInLoaderList")
      .Func<&U::GetMainLoadersCount>("GetMainLoadersCount")
      .Func<&U::AddBundleNameBindToTag>("AddBundleNameBindToTag")
      .Func<&U::FindResTagBinToBundleName>("FindResTagBinToBundleName")
      .Func<&U::AddBundleNamePrefixBindToTag>("AddBundleNamePrefixBindToTag")
      .Func<&U::FindResTagBinToNamePrefix>("FindResTagBinToNamePrefix")
      .Func<&U::GetResTagFromSpriteAtlasBundle>("GetResTagFromSpriteAtlasBundle")
      .Func<&U::CheckSpriteAtlasBundleTag>("CheckSpriteAtlasBundleTag")
      .Func<&U::GetManifestResBundleName>("GetManifestResBundleName")
      .Func<&U::IsLuaBundle>("IsLuaBundle")
      .Func<&U::IsFontBundle>("IsFontBundle")
      .Func<&U::IsShaderBundle>("IsShaderBundle")
      .Func<&U::IsBehavTreeBundle>("IsBehavTreeBundle")
      .Func<&U::IsTexxMetaBundle>("IsTexxMetaBundle")
      .Func<&U::IsManifestResBundle>("IsManifestResBundle")
      .Func<&U::GetBundleDependList>("GetBundleDependList")
      .Func<&U::OnLostBundleLocation>("OnLostBundleLocation")
      .Func<&U::IsPakRetIndexExist>("IsPakRetIndexExist")
      .Func<&U::IsBundleInLocal>("IsBundleInLocal")
      .Func<&CopyFromAppToLocal>("CopyFromAppToLocal")
      .Func<&U::FormatAtlasAssetPath>("FormatAtlasAssetPath")
      .Func<&U::FormatAtlasSpritePath>("FormatAtlasSpritePath")
      .Func<&GetSpriteInSpriteAtlas>("GetSpriteInSpriteAtlas")
      .Func<&GetUObjectFromRequestAsset>("GetUObjectFromRequestAsset")
      .Func<&IsNoNeedLoadAssetByType>("IsNoNeedLoadAssetByType")
      .Func<&U::ReloadSpriteAtlas>("ReloadSpriteAtlas")
      .Func<&U::CheckProjectTex2D>("CheckProjectTex2D")
      .Func<&U::CheckTex2DDuplicate>("CheckTex2DDuplicate")
      .Func<&U::GetWndPrefabImages>("GetWndPrefabImages")
      .Var<&GetUndefObject, &SetUndefObject>("UndefObject")
      .Var<&U::EmptyStringArray>("EmptyStringArray")
      .Var<&GetTexxDict, &SetTexxDict>("texxDict")
      .End();
}

void Wrap_XResourceGroup(script::Registrar& r) {
  // The functions above take the group as first parameter, which stands for the script object.
  // ClearCheckGroup is one script name for three functions that differ in argument count: (mode,
  // all) fits Clear2, and one or two callbacks more fit Clear3 or Clear4.
  r.BeginClass<G>("XResourceGroup")
      .New<Ctor<std::string>>()
      .Func<&G::GetResourceTag>("GetResourceTag")
      .Func<&G::Clear>("Clear")
      .Func<&G::GetGroupResCount>("GetGroupResCount")
      .Func<&G::GetGroupResLengthByMB>("GetGroupResLengthByMB")
      .Func<&G::GetGroupResMaxLengthByMB>("GetGroupResMaxLengthByMB")
      .Func<&G::GetGroupResLength>("GetGroupResLength")
      .Func<&AddGroupResLength>("AddGroupResLength")
      .Func<&G::SetGroupResMaxLength>("SetGroupResMaxLength")
      .Func<&G::FormatBundlesStatus>("FormatBundlesStatus")
      .Func<&AddToResourceGroup>("AddToResourceGroup")
      .Func<&OnGroupResParentChanged>("OnGroupResParentChanged")
      .Func<&Clear2, &Clear3, &Clear4>("ClearCheckGroup")
      .Func<&ClearAsync>("ClearCheckGroupAsync")
      .Func<&DeleteGroupResByName>("DeleteGroupResByName")
      .Const("GROUP_CLEAR_TIMES_MAX", G::GROUP_CLEAR_TIMES_MAX)
      .Delegate<G::ClearGroupCallback>("ClearGroupCallback")
      .End();
}

void Wrap_XResourceTag(script::Registrar& r) {
  using T = XResourceTag;
  // The tag names are bound with a getter only, so scripts read them and cannot assign them.
  r.BeginClass<T>("XResourceTag")
      .New<Ctor<>>()
      .Func<&T::IsPresetResTag>("IsPresetResTag")
      .ReadOnly<&T::RESOURCE_TAG_UNDEFINED>("RESOURCE_TAG_UNDEFINED")
      .ReadOnly<&T::RESOURCE_TAG_GAME>("RESOURCE_TAG_GAME")
      .ReadOnly<&T::RESOURCE_TAG_LUA>("RESOURCE_TAG_LUA")
      .ReadOnly<&T::RESOURCE_TAG_UI>("RESOURCE_TAG_UI")
      .ReadOnly<&T::RESOURCE_TAG_SCENE>("RESOURCE_TAG_SCENE")
      .ReadOnly<&T::RESOURCE_TAG_STAGE>("RESOURCE_TAG_STAGE")
      .ReadOnly<&T::RESOURCE_TAG_BATTLE>("RESOURCE_TAG_BATTLE")
      .ReadOnly<&T::RESOURCE_TAG_PRELOAD>("RESOURCE_TAG_PRELOAD")
      .ReadOnly<&T::RESOURCE_TAG_PREDOWN>("RESOURCE_TAG_PREDOWN")
      .ReadOnly<&T::RESOURCE_TAG_PREDOWN_WAIT>("RESOURCE_TAG_PREDOWN_WAIT")
      .ReadOnly<&T::RESOURCE_TAG_LIGHTMAP>("RESOURCE_TAG_LIGHTMAP")
      .End();
}

}  // namespace bindings
