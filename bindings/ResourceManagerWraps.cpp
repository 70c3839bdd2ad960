/*
 * Registers the resource manager, the find-and-load interface, the bundle list and the request
 * logger with its enumerations. Values without a script class are converted on the way: bundle
 * records travel as Handle, the optional bundle dictionary as StringMap, and list entries as small
 * tables through the Traits below. A handle taken from either FindBundleLoaded can go to
 * RemoveResBundleLoaded. Lua sees no C++ default arguments, so functions with optional parameters
 * are registered in several forms under one name: Leading<F, N> for a call that gives the first N
 * arguments, and the function itself for the full list.
 */
#include "bindings/ResourceManagerWraps.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/LeadingArgs.h"
#include "bindings/PakUpdateWraps.h"
#include "bindings/ResourceHandles.h"
#include "core/script/ScriptClass.h"
#include "pak/XPakFileBlock.h"
#include "pak/XVersion.h"
#include "res/JsonAllBundles.h"
#include "res/XResourceInterface.h"
#include "res/XResourceManager.h"
#include "res/XResourceRequestLogger.h"
#include "res/XShaderAsset.h"

using script::Callback;
using script::Ctor;
using script::LuaFunctionPtr;

namespace script {

// An entry of the all-bundles list is a plain table { k = plain name, v = hashed name }.
template <>
struct Traits<JsonAllBundles_bundlesKV> {
  // Only the outer shape is tested here; whether k and v fit is settled by Check.
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  static JsonAllBundles_bundlesKV Check(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
    JsonAllBundles_bundlesKV kv;
    lua_getfield(L, idx, "k");
    kv.k = Traits<std::string>::Check(L, -1);
    // The value of k is still on the stack here, which moves a negative index by one: a table at
    // -1 before the first getfield is now at -2. A positive index counts from the bottom and stays
    // valid.
    lua_getfield(L, idx < 0 ? idx - 1 : idx, "v");
    kv.v = Traits<std::string>::Check(L, -1);
    lua_pop(L, 2);
    return kv;
  }
  static void Push(lua_State* L, const JsonAllBundles_bundlesKV& kv) {
    lua_createtable(L, 0, 2);
    Traits<std::string>::Push(L, kv.k);
    lua_setfield(L, -2, "k");
    Traits<std::string>::Push(L, kv.v);
    lua_setfield(L, -2, "v");
  }
};

}  // namespace script

namespace bindings {
namespace {

using M = XResourceManager;
using I = XResourceInterface;
using ResHandle = Handle<XResource>;

// ---- XResourceManager ---------------------------------------------------------------------------
void InitLoad(M* m, Callback<ManagerDelegate::ManagerInitDone> cb) {
  // Without a manager nothing starts, and the callback is not called either.
  if (!m) return;
  // cb is captured by value so that it still exists if the manager calls back after this function
  // has returned. When it is empty, the manager still gets a function, which then does nothing.
  m->InitLoad([cb](int ret) {
    if (cb) (*cb)(ret);
  });
}
// A null pointer in the handle is pushed as nil, so a script gets nil both without a manager and
// when the manager returns no record.
ResHandle FindBundleLoaded(M* m, const std::string& name) { return {m ? m->FindBundleLoaded(name) : nullptr}; }
// The handle is taken by value and shares ownership, so the record stays alive through the call
// even if the manager lets go of its own reference. A nil from the script arrives as an empty
// handle and is skipped.
void RemoveResBundleLoaded(M* m, ResHandle record) {
  if (m && record.ptr) m->RemoveResBundleLoaded(*record.ptr);
}
// The UI's idle-clear operation (nil without a manager).
std::shared_ptr<XResIdleClearOp> DoUI_SetIdleClear(const std::string& tag, int32_t maxMS, LuaFunctionPtr luaFunc) {
  return M::DoUI_SetIdleClear(tag, maxMS, std::move(luaFunc));
}
M* Instance() { return M::Instance(); }
std::shared_ptr<engine::Object> GetUndefObject() { return M::UndefObject(); }
void SetUndefObject(std::shared_ptr<engine::Object> o) { M::UndefObject() = std::move(o); }
// Both pak-block flags live in XPakFileBlock and not in the manager, so a script that sets them
// through XResourceManager changes them for every user of XPakFileBlock.
bool GetEncryptPakBlock() { return XPakFileBlock::isEncryptPakBlock; }
void SetEncryptPakBlock(bool on) { XPakFileBlock::isEncryptPakBlock = on; }
bool GetCompressPakBlock() { return XPakFileBlock::isCompressPakBlock; }
void SetCompressPakBlock(bool on) { XPakFileBlock::isCompressPakBlock = on; }
// An absent dictionary reads as nil. A present one is copied, so changing the table has no effect
// until it is assigned to ALL_BUNDLES.
StringMap GetAllBundles() { return {M::ALL_BUNDLES}; }
// Replaces the dictionary as a whole. Nil clears it to absent, while an empty table stores a
// dictionary that is present but has no entries.
void SetAllBundles(StringMap m) { M::ALL_BUNDLES = std::move(m.map); }

// ---- XResourceInterface -------------------------------------------------------------------------
ResHandle IFindBundleLoaded(const std::string& name) { return {I::FindBundleLoaded(name)}; }

}  // namespace

void Wrap_JsonAllBundles(script::Registrar& r) {
  using J = JsonAllBundles;
  // The counts and the KV lists are separate fields, so assigning a list leaves its count as it
  // was and a script has to set both.
  r.BeginClass<J, XJsonObj>("JsonAllBundles")
      .New<Ctor<>>()
      .Var<&J::version>("version")
      .Var<&J::bundlesCount>("bundlesCount")
      .Var<&J::headCount>("headCount")
      .Var<&J::luaCount_Base>("luaCount_Base")
      .Var<&J::luaCount_Protobuf>("luaCount_Protobuf")
      .Var<&J::luaCount_MapSettings>("luaCount_MapSettings")
      .Var<&J::fontCount>("fontCount")
      .Var<&J::resCount>("resCount")
      .Var<&J::headKV>("headKV")
      .Var<&J::luaKV_Base>("luaKV_Base")
      .Var<&J::luaKV_Protobuf>("luaKV_Protobuf")
      .Var<&J::luaKV_MapSettings>("luaKV_MapSettings")
      .Var<&J::fontKV>("fontKV")
      .Var<&J::resKV>("resKV")
      .End();
}

void Wrap_XResourceManager(script::Registrar& r) {
  // Shorter forms stand before the full function. For PreloadBundlesList a script may give one to
  // four arguments or all of them; LoadAllBundlesJsonAsync may be called with none.
  // DoClearBundlesGroup has no short form, so it needs its complete list where ClearBundlesGroup
  // and DoClearBundlesGroupAsync accept three. InitLoad, FindBundleLoaded, RemoveResBundleLoaded
  // and DoUI_SetIdleClear use the wrappers above.
  r.BeginClass<M, engine::MonoBehaviour>("XResourceManager")
      .Func<&M::InitStart>("InitStart")
      .Func<&InitLoad>("InitLoad")
      .Func<Leading<&M::LoadAllBundlesJsonAsync, 0>(), Leading<&M::LoadAllBundlesJsonAsync, 1>(),
            &M::LoadAllBundlesJsonAsync>("LoadAllBundlesJsonAsync")
      .Func<&M::IsBundleExistWithHashName>("IsBundleExistWithHashName")
      .Func<&M::FindBundleWithHashName>("FindBundleWithHashName")
      .Func<&M::FormatResBundleNoHash>("FormatResBundleNoHash")
      .Func<&M::FindResBundleDepends>("FindResBundleDepends")
      .Func<Leading<&M::LoadResManifestAsync, 0>(), Leading<&M::LoadResManifestAsync, 1>(),
            &M::LoadResManifestAsync>("LoadResManifestAsync")
      .Func<Leading<&M::PreloadBundlesList, 1>(), Leading<&M::PreloadBundlesList, 2>(),
            Leading<&M::PreloadBundlesList, 3>(), Leading<&M::PreloadBundlesList, 4>(), &M::PreloadBundlesList>(
          "PreloadBundlesList")
      .Func<&M::ClearAllLoader>("ClearAllLoader")
      .Func<Leading<&M::FormatBundlesStatus, 0>(), &M::FormatBundlesStatus>("FormatBundlesStatus")
      .Func<&M::GetResourceTagList>("GetResourceTagList")
      .Func<&M::IsBundleLoaded>("IsBundleLoaded")
      .Func<&FindBundleLoaded>("FindBundleLoaded")
      .Func<&M::ClearBundle>("ClearBundle")
      .Func<Leading<&M::ReloadResBundle, 1>(), &M::ReloadResBundle>("ReloadResBundle")
      .Func<&M::GetLuaPathInLuaBundle>("GetLuaPathInLuaBundle")
      .Func<&M::GetResourceGroupResCount>("GetResourceGroupResCount")
      .Func<&M::GetResourceGroupResSize>("GetResourceGroupResSize")
      .Func<&M::SetResourceGroupResMaxSize>("SetResourceGroupResMaxSize")
      .Func<Leading<&M::ClearBundlesGroup, 3>(), Leading<&M::ClearBundlesGroup, 4>(), &M::ClearBundlesGroup>(
          "ClearBundlesGroup")
      .Func<&M::ClearResourcesUnused>("ClearResourcesUnused")
      .Func<&M::AddBundleNameBindToTag>("AddBundleNameBindToTag")
      .Func<&M::FindResTagBinToBundleName>("FindResTagBinToBundleName")
      .Func<&M::AddBundleNamePrefixBindToTag>("AddBundleNamePrefixBindToTag")
      .Func<&M::FindResTagBinToNamePrefix>("FindResTagBinToNamePrefix")
      .Func<&M::IsInLoaderList>("IsInLoaderList")
      .Func<&M::GetMainLoadersCount>("GetMainLoadersCount")
      .Func<&RemoveResBundleLoaded>("RemoveResBundleLoaded")
      .Func<Leading<&DoUI_SetIdleClear, 2>(), &DoUI_SetIdleClear>("DoUI_SetIdleClear")
      .Func<&M::DoUI_RemoveIdleClear>("DoUI_RemoveIdleClear")
      .Func<&M::DoUI_IsIdleClearing>("DoUI_IsIdleClearing")
      .Func<&M::DoUI_StartIdleClear>("DoUI_StartIdleClear")
      .Func<&M::DoUI_StopIdleClear>("DoUI_StopIdleClear")
      .Func<Leading<&M::DoFormatBundlesStatus, 0>(), &M::DoFormatBundlesStatus>("DoFormatBundlesStatus")
      .Func<&M::DoGetResourceTagList>("DoGetResourceTagList")
      .Func<&M::DoClearBundle>("DoClearBundle")
      .Func<&M::DoGetResourceGroupResCount>("DoGetResourceGroupResCount")
      .Func<&M::DoGetResourceGroupResSize>("DoGetResourceGroupResSize")
      .Func<&M::DoSetResourceGroupResMaxSize>("DoSetResourceGroupResMaxSize")
      .Func<&M::DoClearBundlesGroup>("DoClearBundlesGroup")
      .Func<Leading<&M::DoClearBundlesGroupAsync, 3>(), Leading<&M::DoClearBundlesGroupAsync, 4>(),
            &M::DoClearBundlesGroupAsync>("DoClearBundlesGroupAsync")
      .Func<&M::DoClearResourcesUnused>("DoClearResourcesUnused")
      .Var<&GetUndefObject, &SetUndefObject>("UndefObject")
      .Var<&M::EmptyStringArray>("EmptyStringArray")
      .Var<&M::ResBundleIdleSecond>("ResBundleIdleSecond")
      .Var<&M::InitPreloadCoFirstCount>("InitPreloadCoFirstCount")
      .Var<&M::InitPreloadCoFrameLimit>("InitPreloadCoFrameLimit")
      .Var<&M::InitPreloadCoFrameFactor>("InitPreloadCoFrameFactor")
      .Var<&M::DependBatchCoFirstCount>("DependBatchCoFirstCount")
      .Var<&M::DependBatchCoFrameLimit>("DependBatchCoFrameLimit")
      .Var<&M::DependBatchCoFrameFactor>("DependBatchCoFrameFactor")
      .Var<&GetEncryptPakBlock, &SetEncryptPakBlock>("isEncryptPakBlock")
      .Var<&GetCompressPakBlock, &SetCompressPakBlock>("isCompressPakBlock")
      .Var<&M::isLoadBundleByStream>("isLoadBundleByStream")
      .Var<&M::JSON_ALL_BUNDLES>("JSON_ALL_BUNDLES")
      .Var<&GetAllBundles, &SetAllBundles>("ALL_BUNDLES")
      .Var<&M::MANIFEST_RES_BUNDLE>("MANIFEST_RES_BUNDLE")
      .Var<&M::HEAD_BUNDLES>("HEAD_BUNDLES")
      .Var<&M::LUA_BASE_BUNDLES>("LUA_BASE_BUNDLES")
      .Var<&M::LUA_PROTOBUF_BUNDLES>("LUA_PROTOBUF_BUNDLES")
      .Var<&M::LUA_MAPSETTINGS_BUNDLES>("LUA_MAPSETTINGS_BUNDLES")
      .Var<&M::FONT_BUNDLES>("FONT_BUNDLES")
      .Var<&M::RES_MANIFEST>("RES_MANIFEST")
      .ReadOnly<&Instance>("Instance")
      .End();
}

// Synchronous finds take (bundleName, bundlePath, assetPath[, resourceTag]); asynchronous ones
// (bundleName, bundlePath, assetPath, luaFunc[, luaFuncExtra[, resourceTag[, batchCnt[,
// loaderCallback]]]]), the scene roads from luaFuncExtra on, which has no default there.
#define ZELMORA_FIND(F) Func<Leading<&I::F, 3>(), &I::F>(#F)
// Four arguments reach up to luaFunc, five add luaFuncExtra, six add resourceTag, and the function
// itself takes batchCnt as the seventh. #F makes the script name equal to the C++ name, so
// renaming such a function also renames it for scripts.
#define ZELMORA_FIND_ASYNC(F) \
  Func<Leading<&I::F, 4>(), Leading<&I::F, 5>(), Leading<&I::F, 6>(), &I::F>(#F)
// For functions that end with loaderCallback as the eighth argument. The seven-argument form is
// needed on top, since a call that gives batchCnt but no callback would otherwise have no entry of
// its length.
#define ZELMORA_FIND_ASYNC_CB(F) \
  Func<Leading<&I::F, 4>(), Leading<&I::F, 5>(), Leading<&I::F, 6>(), Leading<&I::F, 7>(), &I::F>(#F)
// Starts at five because luaFuncExtra must be given here; seven arguments are the full list.
#define ZELMORA_FIND_SCENE_ASYNC(F) Func<Leading<&I::F, 5>(), Leading<&I::F, 6>(), &I::F>(#F)

void Wrap_XResourceInterface(script::Registrar& r) {
  // Some entries are written out because no macro fits their argument counts:
  // FindSpriteInSpriteAtlas has a four-argument form besides the three-argument one, and
  // FindSceneLightmapAsync starts at five like the scene macro but adds a seven-argument form. The
  // macro has to match the signature of the function, so a function that gains loaderCallback
  // moves from ZELMORA_FIND_ASYNC to ZELMORA_FIND_ASYNC_CB.
  r.BeginClass<I>("XResourceInterface")
      .New<Ctor<>>()
      .Func<&I::GetAllLuaPathInBundle>("GetAllLuaPathInBundle")
      .Func<Leading<&I::ReloadBundle, 2>(), &I::ReloadBundle>("ReloadBundle")
      .Func<&IFindBundleLoaded>("FindBundleLoaded")
      .Func<&I::IsBundleExistWithHashName>("IsBundleExistWithHashName")
      .Func<&I::FindBundleWithHashName>("FindBundleWithHashName")
      .Func<Leading<&I::LoadResManifestAsync, 0>(), Leading<&I::LoadResManifestAsync, 1>(),
            &I::LoadResManifestAsync>("LoadResManifestAsync")
      .ZELMORA_FIND_ASYNC_CB(FindTextMeshSettingsAsync)
      .ZELMORA_FIND_ASYNC_CB(FindTextMeshSpriteAsync)
      .ZELMORA_FIND_ASYNC_CB(FindTextMeshFontAsync)
      .ZELMORA_FIND(FindSpriteAtlas)
      .ZELMORA_FIND_ASYNC_CB(FindSpriteAtlasAsync)
      .Func<Leading<&I::FindSpriteInSpriteAtlas, 3>(), Leading<&I::FindSpriteInSpriteAtlas, 4>(),
            &I::FindSpriteInSpriteAtlas>("FindSpriteInSpriteAtlas")
      .ZELMORA_FIND_ASYNC_CB(FindSpriteInSpriteAtlasAsync)
      .ZELMORA_FIND(FindSpriteInPackerAtlas)
      .ZELMORA_FIND_ASYNC(FindSpriteInPackerAtlasAsync)
      .ZELMORA_FIND(FindAnimatorController)
      .ZELMORA_FIND_ASYNC(FindAnimatorControllerAsync)
      .ZELMORA_FIND(FindConfTabAsset)
      .ZELMORA_FIND_ASYNC(FindConfTabAssetAsync)
      .ZELMORA_FIND(FindShaderAsset)
      .ZELMORA_FIND(FindShaderInBundle)
      .ZELMORA_FIND_ASYNC(FindShaderInBundleAsync)
      .ZELMORA_FIND(FindShaderVarCollect)
      .ZELMORA_FIND_ASYNC(FindShaderVarCollectAsync)
      .ZELMORA_FIND(FindAudio)
      .ZELMORA_FIND_ASYNC(FindAudioAsync)
      .ZELMORA_FIND(FindVideo)
      .ZELMORA_FIND_ASYNC(FindVideoAsync)
      .ZELMORA_FIND(FindTexture)
      .ZELMORA_FIND_ASYNC_CB(FindTextureAsync)
      .ZELMORA_FIND(FindPrefab)
      .ZELMORA_FIND_ASYNC(FindPrefabAsync)
      .ZELMORA_FIND(FindTextAsset)
      .ZELMORA_FIND_ASYNC(FindTextAssetAsync)
      .ZELMORA_FIND(FindScriptableObj)
      .ZELMORA_FIND_ASYNC(FindScriptableObjAsync)
      .Func<Leading<&I::PreloadBundlesList, 1>(), Leading<&I::PreloadBundlesList, 2>(),
            Leading<&I::PreloadBundlesList, 3>(), Leading<&I::PreloadBundlesList, 4>(), &I::PreloadBundlesList>(
          "PreloadBundlesList")
      .ZELMORA_FIND(FindSceneRes)
      .ZELMORA_FIND_SCENE_ASYNC(FindSceneResAsync)
      .ZELMORA_FIND_SCENE_ASYNC(FindScenePreloadAsync)
      .ZELMORA_FIND(FindSceneLightmap)
      .Func<Leading<&I::FindSceneLightmapAsync, 5>(), Leading<&I::FindSceneLightmapAsync, 6>(),
            Leading<&I::FindSceneLightmapAsync, 7>(), &I::FindSceneLightmapAsync>("FindSceneLightmapAsync")
      .End();
}

#undef ZELMORA_FIND
#undef ZELMORA_FIND_ASYNC
#undef ZELMORA_FIND_ASYNC_CB
#undef ZELMORA_FIND_SCENE_ASYNC

void Wrap_XResourceRequestLogger(script::Registrar& r) {
  using L = XResourceRequestLogger;
  // SetEditorBundleLogger can be called with three arguments or with all of them;
  // OnEditorBundleRequest has the full form alone.
  r.BeginClass<L>("XResourceRequestLogger")
      .New<Ctor<>>()
      .Func<&L::OnEditorBundleRequest>("OnEditorBundleRequest")
      .Func<Leading<&L::SetEditorBundleLogger, 3>(), &L::SetEditorBundleLogger>("SetEditorBundleLogger")
      .End();
}

void Wrap_XBundleRequestLogOp(script::Registrar& r) {
  // A value added to the C++ enumeration stays unknown to scripts by name until it gets a line
  // here.
  r.BeginEnum<XBundleRequestLogOp>("XBundleRequestLogOp")
      .Value("Create", XBundleRequestLogOp::Create)
      .Value("Update", XBundleRequestLogOp::Update)
      .Value("Save", XBundleRequestLogOp::Save)
      .End();
}

void Wrap_XBundleRequestLogFormat(script::Registrar& r) {
  r.BeginEnum<XBundleRequestLogFormat>("XBundleRequestLogFormat")
      .Value("Default", XBundleRequestLogFormat::Default)
      .Value("LGameSettings_PreDown_Auto", XBundleRequestLogFormat::LGameSettings_PreDown_Auto)
      .End();
}

}  // namespace bindings
