/*
 * Forwards asset requests to the resource manager, with the asset type as the main thing each
 * typed function adds. Synchronous functions go through Find and asynchronous ones through
 * FindAsync; the text renderer's go through FindTextMeshAsync first, which can answer on its own
 * when there is no manager. Those helpers turn absent names and tags into empty strings. The
 * manifest, preload, reload and lookup functions call the manager directly. The manager is looked
 * up anew on each call and no state is kept here, so a request made before it exists is not queued
 * for later.
 */
#include "res/XResourceInterface.h"

#include <exception>

#include "core/script/XLuaCallUtil.h"
#include "foundation/XLog.h"
#include "res/XResource.h"
#include "res/XResourceManager.h"
#include "res/XShaderAsset.h"

namespace {

using Opt = XResourceInterface::Opt;
using Fn = XResourceInterface::Fn;
using LoaderCallback = XResourceInterface::LoaderCallback;

// Shared path of the synchronous functions. T is picked by the caller and selects the FindResource
// instantiation, so it must be one the manager supports. A null result can mean that there is no
// manager or that the manager itself returned null; callers can't tell the two apart.
template <class T>
std::shared_ptr<T> Find(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                        const Opt& resourceTag, const Fn& luaFunc = nullptr) {
  XResourceManager* manager = XResourceManager::Instance();
  if (!manager) return nullptr;
  // An absent name and an empty one look the same to the manager. For example, FindAudio with no
  // bundle name, path "ui/click", asset "click" and no tag becomes
  // FindResource<engine::AudioClip>("", "ui/click", "click", "", nullptr).
  return manager->FindResource<T>(bundleName.value_or(""), bundlePath, assetPath, resourceTag.value_or(""),
                                  luaFunc);
}

// Shared path of the asynchronous functions. The script functions and the native callback are
// taken by value so that they can be moved on to the manager. loaderCallback defaults to null,
// which is what the functions without a native completion rely on.
template <class T>
void FindAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath, Fn luaFunc,
               Fn luaFuncExtra, const Opt& resourceTag, int32_t batchCnt, LoaderCallback loaderCallback = nullptr) {
  XResourceManager* manager = XResourceManager::Instance();
  if (!manager) return;
  // Ownership of both script functions and of the native callback passes on here, so nothing after
  // this call may use them. batchCnt goes through untouched, 0 included, because the manager
  // applies its own default.
  manager->FindResourceAsync<T>(bundleName.value_or(""), bundlePath, assetPath, std::move(luaFunc),
                                std::move(luaFuncExtra), resourceTag.value_or(""), batchCnt,
                                std::move(loaderCallback));
}

// The text renderer's kinds answer -1 without a manager: the native callback, then the script
// function, released.
template <class T>
void FindTextMeshAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                       Fn luaFunc, Fn luaFuncExtra, const Opt& resourceTag, int32_t batchCnt,
                       LoaderCallback loaderCallback) {
  // Only the presence of a manager is checked here; FindAsync fetches the instance again for
  // itself.
  if (XResourceManager::Instance()) {
    FindAsync<T>(bundleName, bundlePath, assetPath, std::move(luaFunc), std::move(luaFuncExtra), resourceTag, batchCnt,
                 std::move(loaderCallback));
    // This return is required: the callbacks have just been moved from, and falling through would
    // also send a -1 answer for a request that was already forwarded.
    return;
  }
  // The fallback answer carries the bundle name as given. With no name it is an empty string,
  // since nothing is derived from bundlePath on this path.
  const std::string name = bundleName.value_or("");
  try {
    // The native callback comes first and gets -1, the name and a null asset. If it throws a
    // std::exception, control jumps to the handler and the script function is not called, though
    // it is still released below.
    XResourceLoader::DoLoaderCallback(loaderCallback, -1, name, nullptr);
    XLuaCallUtil::CallFunction(false, luaFunc, -1);
  } catch (const std::exception& e) {
    XLog::LogError("XResourceInterface | ", name, " | ", e.what());
  }
  // Kept outside the try block so that the release also happens after a logged exception. The
  // check is needed because callers may pass no script function.
  if (luaFunc) luaFunc->Release();
}

}  // namespace

// ---- Text renderer assets ---------------------------------------------------------------------

void XResourceInterface::FindTextMeshSettingsAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                   Fn x, const Opt& t, int32_t n, LoaderCallback c) {
  // The one-letter parameters keep the order of the named ones in the header, here and in the
  // functions below. Several neighbours share a type, such as the two strings and the two script
  // functions, so a swapped pair would still compile.
  FindTextMeshAsync<engine::SdfTextSettings>(b, p, a, std::move(f), std::move(x), t, n, std::move(c));
}
void XResourceInterface::FindTextMeshSpriteAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                 Fn x, const Opt& t, int32_t n, LoaderCallback c) {
  FindTextMeshAsync<engine::SdfSpriteAsset>(b, p, a, std::move(f), std::move(x), t, n, std::move(c));
}
void XResourceInterface::FindTextMeshFontAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                               const Opt& t, int32_t n, LoaderCallback c) {
  FindTextMeshAsync<engine::SdfFontAsset>(b, p, a, std::move(f), std::move(x), t, n, std::move(c));
}

// ---- Sprite atlases ---------------------------------------------------------------------------

std::shared_ptr<engine::SpriteAtlas> XResourceInterface::FindSpriteAtlas(const Opt& b, const std::string& p,
                                                                         const std::string& a, const Opt& t) {
  return Find<engine::SpriteAtlas>(b, p, a, t);
}
void XResourceInterface::FindSpriteAtlasAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                              const Opt& t, int32_t n, LoaderCallback c) {
  // Goes straight to FindAsync, so unlike the text renderer's assets an atlas request gets no -1
  // answer when there is no manager.
  FindAsync<engine::SpriteAtlas>(b, p, a, std::move(f), std::move(x), t, n, std::move(c));
}
std::shared_ptr<engine::Sprite> XResourceInterface::FindSpriteInSpriteAtlas(const Opt& b, const std::string& p,
                                                                            const std::string& a, const Opt& t,
                                                                            Fn f) {
  // The one synchronous function that hands a script function on. It isn't moved, because Find
  // takes it by const reference.
  return Find<engine::Sprite>(b, p, a, t, f);
}
void XResourceInterface::FindSpriteInSpriteAtlasAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                      Fn x, const Opt& t, int32_t n, LoaderCallback c) {
  FindAsync<engine::Sprite>(b, p, a, std::move(f), std::move(x), t, n, std::move(c));
}
std::shared_ptr<engine::Sprite> XResourceInterface::FindSpriteInPackerAtlas(const Opt& b, const std::string& p,
                                                                            const std::string& a, const Opt& t) {
  // The same request as FindSpriteInSpriteAtlas without a script function: type and arguments
  // match, so the manager can't tell which of the two was called.
  return Find<engine::Sprite>(b, p, a, t);
}
void XResourceInterface::FindSpriteInPackerAtlasAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                      Fn x, const Opt& t, int32_t n) {
  // No native callback is passed, so FindAsync's null default applies. Adding one means extending
  // both the header's signature and this call.
  FindAsync<engine::Sprite>(b, p, a, std::move(f), std::move(x), t, n);
}

// ---- The other kinds --------------------------------------------------------------------------

std::shared_ptr<engine::RuntimeAnimatorController> XResourceInterface::FindAnimatorController(const Opt& b,
                                                                                             const std::string& p,
                                                                                             const std::string& a,
                                                                                             const Opt& t) {
  return Find<engine::RuntimeAnimatorController>(b, p, a, t);
}
void XResourceInterface::FindAnimatorControllerAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                     Fn x, const Opt& t, int32_t n) {
  FindAsync<engine::RuntimeAnimatorController>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<XConfTabAsset> XResourceInterface::FindConfTabAsset(const Opt& b, const std::string& p,
                                                                    const std::string& a, const Opt& t) {
  return Find<XConfTabAsset>(b, p, a, t);
}
void XResourceInterface::FindConfTabAssetAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                               const Opt& t, int32_t n) {
  FindAsync<XConfTabAsset>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<XShaderAsset> XResourceInterface::FindShaderAsset(const Opt& b, const std::string& p,
                                                                  const std::string& a, const Opt& t) {
  // Synchronous only: the shader list has no asynchronous counterpart, whereas single shaders and
  // variant collections have both forms.
  return Find<XShaderAsset>(b, p, a, t);
}
std::shared_ptr<engine::Shader> XResourceInterface::FindShaderInBundle(const Opt& b, const std::string& p,
                                                                       const std::string& a, const Opt& t) {
  // Asks for one shader, while FindShaderAsset asks for the bundle's list; with equal arguments
  // only the type differs.
  return Find<engine::Shader>(b, p, a, t);
}
void XResourceInterface::FindShaderInBundleAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                 Fn x, const Opt& t, int32_t n) {
  FindAsync<engine::Shader>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<engine::ShaderVariantCollection> XResourceInterface::FindShaderVarCollect(const Opt& b,
                                                                                         const std::string& p,
                                                                                         const std::string& a,
                                                                                         const Opt& t) {
  return Find<engine::ShaderVariantCollection>(b, p, a, t);
}
void XResourceInterface::FindShaderVarCollectAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                   Fn x, const Opt& t, int32_t n) {
  FindAsync<engine::ShaderVariantCollection>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<engine::AudioClip> XResourceInterface::FindAudio(const Opt& b, const std::string& p,
                                                                 const std::string& a, const Opt& t) {
  return Find<engine::AudioClip>(b, p, a, t);
}
void XResourceInterface::FindAudioAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                        const Opt& t, int32_t n) {
  FindAsync<engine::AudioClip>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<engine::VideoClip> XResourceInterface::FindVideo(const Opt& b, const std::string& p,
                                                                 const std::string& a, const Opt& t) {
  return Find<engine::VideoClip>(b, p, a, t);
}
void XResourceInterface::FindVideoAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                        const Opt& t, int32_t n) {
  FindAsync<engine::VideoClip>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<engine::Texture> XResourceInterface::FindTexture(const Opt& b, const std::string& p,
                                                                 const std::string& a, const Opt& t) {
  return Find<engine::Texture>(b, p, a, t);
}
void XResourceInterface::FindTextureAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                          const Opt& t, int32_t n, LoaderCallback c) {
  // Among the functions of this section, only the texture one passes a native completion along
  // with the script functions.
  FindAsync<engine::Texture>(b, p, a, std::move(f), std::move(x), t, n, std::move(c));
}
std::shared_ptr<engine::GameObject> XResourceInterface::FindPrefab(const Opt& b, const std::string& p,
                                                                   const std::string& a, const Opt& t) {
  return Find<engine::GameObject>(b, p, a, t);
}
void XResourceInterface::FindPrefabAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                         const Opt& t, int32_t n) {
  FindAsync<engine::GameObject>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<engine::TextAsset> XResourceInterface::FindTextAsset(const Opt& b, const std::string& p,
                                                                     const std::string& a, const Opt& t) {
  return Find<engine::TextAsset>(b, p, a, t);
}
void XResourceInterface::FindTextAssetAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                            const Opt& t, int32_t n) {
  FindAsync<engine::TextAsset>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<engine::DataAsset> XResourceInterface::FindScriptableObj(const Opt& b, const std::string& p,
                                                                         const std::string& a, const Opt& t) {
  return Find<engine::DataAsset>(b, p, a, t);
}
void XResourceInterface::FindScriptableObjAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                Fn x, const Opt& t, int32_t n) {
  FindAsync<engine::DataAsset>(b, p, a, std::move(f), std::move(x), t, n);
}

// ---- Scenes -----------------------------------------------------------------------------------

std::shared_ptr<engine::Object> XResourceInterface::FindSceneRes(const Opt& b, const std::string& p,
                                                                 const std::string& a, const Opt& t) {
  // The general engine::Object type is what sets a scene request apart from the typed assets
  // above. The object returned on success is a placeholder, so test it for null and don't use it
  // as scene content.
  return Find<engine::Object>(b, p, a, t);
}
void XResourceInterface::FindSceneResAsync(const Opt& b, const std::string& p, const std::string& a, Fn f, Fn x,
                                           const Opt& t, int32_t n) {
  // The header gives the progress function no default for the three asynchronous scene functions,
  // so callers without one must pass null explicitly.
  FindAsync<engine::Object>(b, p, a, std::move(f), std::move(x), t, n);
}
void XResourceInterface::FindScenePreloadAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                               Fn x, const Opt& t, int32_t n) {
  // Makes exactly the same request as FindSceneResAsync. A change to how scenes are requested must
  // be made in both to keep them alike.
  FindAsync<engine::Object>(b, p, a, std::move(f), std::move(x), t, n);
}
std::shared_ptr<engine::GameObject> XResourceInterface::FindSceneLightmap(const Opt& b, const std::string& p,
                                                                          const std::string& a, const Opt& t) {
  // Lightmaps are requested as engine::GameObject, just as FindPrefab does, and not as the
  // engine::Object used for scenes.
  return Find<engine::GameObject>(b, p, a, t);
}
void XResourceInterface::FindSceneLightmapAsync(const Opt& b, const std::string& p, const std::string& a, Fn f,
                                                Fn x, const Opt& t, int32_t n, LoaderCallback c) {
  // Differs from FindPrefabAsync only in also passing a native completion.
  FindAsync<engine::GameObject>(b, p, a, std::move(f), std::move(x), t, n, std::move(c));
}

// ---- Manifest, preloads, reloads, lookups -----------------------------------------------------

void XResourceInterface::LoadResManifestAsync(Fn luaFunDone, LoaderCallback csFunDone) {
  // Both completions are moved to the manager, which then decides when they run. Without a manager
  // neither is called, unlike in ReloadBundle.
  if (XResourceManager* manager = XResourceManager::Instance())
    manager->LoadResManifestAsync(std::move(luaFunDone), std::move(csFunDone));
}

void XResourceInterface::PreloadBundlesList(const std::string& resTag,
                                            const std::optional<std::vector<std::string>>& bundles,
                                            const Opt& singleBundle, Fn luaFunDone, LoaderCallback csFunDone) {
  // The two optionals are passed on as they are, without the value_or("") used by the finds, so
  // the manager can still tell an absent list or name from an empty one.
  if (XResourceManager* manager = XResourceManager::Instance())
    manager->PreloadBundlesList(resTag, bundles, singleBundle, std::move(luaFunDone), std::move(csFunDone));
}

void XResourceInterface::ReloadBundle(const std::string& bundleName, Fn luaFunc, ReloadCallback csFunc) {
  // One closure serves both outcomes, so the -1 answer and the manager's answer follow the same
  // order: native callback, script function, release. It captures copies because the manager's
  // answer may arrive after this function has returned. Each run releases the script function, so
  // a request must be answered once.
  auto answer = [luaFunc, csFunc](int32_t ret, const std::string& name) {
    try {
      // An exception here skips the script call below but not the release, which stands after the
      // handler.
      if (csFunc) (*csFunc)(ret, name);
      XLuaCallUtil::CallFunction(false, luaFunc, ret, name);
    } catch (const std::exception& e) {
      XLog::LogError("ReloadBundle | ", name, " | ", e.what());
    }
    if (luaFunc) luaFunc->Release();
  };
  XResourceManager* manager = XResourceManager::Instance();
  if (!manager) {
    // Answers before returning to the caller, so code calling ReloadBundle must be ready for its
    // callbacks to run inside the call.
    answer(-1, bundleName);
    return;
  }
  // The manager gets only a native callback. The script function stays inside the closure, which
  // leaves calling and releasing it to answer alone; passing it to the manager as well would risk
  // a second release.
  manager->ReloadResBundle(bundleName, XResourceLoader::ResReloadCallback::Native(
                                           [answer](int32_t ret, std::string name) { answer(ret, name); }));
}

std::vector<std::string> XResourceInterface::GetAllLuaPathInBundle(const std::string& bundleName) {
  if (XResourceManager* manager = XResourceManager::Instance()) return manager->GetLuaPathInLuaBundle(bundleName);
  // Returned by value, so the caller gets its own copy and may change it without touching the
  // shared empty array. An empty result doesn't show whether a manager was present.
  return XResourceManager::EmptyStringArray;
}

std::shared_ptr<XResource> XResourceInterface::FindBundleLoaded(const std::string& name) {
  XResourceManager* manager = XResourceManager::Instance();
  // Null covers both a missing manager and a null from the manager's own lookup.
  return manager ? manager->FindBundleLoaded(name) : nullptr;
}

bool XResourceInterface::IsBundleExistWithHashName(const std::string& name) {
  XResourceManager* manager = XResourceManager::Instance();
  // False can also mean that there is no manager yet, so it doesn't prove that the bundle is
  // absent.
  return manager && manager->IsBundleExistWithHashName(name);
}

std::optional<std::string> XResourceInterface::FindBundleWithHashName(const std::string& name) {
  XResourceManager* manager = XResourceManager::Instance();
  // Returns no value instead of an empty string or the name itself, so here the caller can
  // recognise a missing manager. With a manager, its answer is passed back unchanged.
  if (!manager) return std::nullopt;
  return manager->FindBundleWithHashName(name);
}
