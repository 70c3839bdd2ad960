#pragma once
// XResourceInterface: the single static entry through which the scripts and the other subsystems
// ask for assets. Each member fixes the asset type and forwards to the resource manager:
// synchronous finds to FindResource, asynchronous ones to FindResourceAsync. Without a manager a
// synchronous find returns null and an asynchronous one does nothing, except the text renderer's
// three kinds, which then answer -1 (native callback first, script function second). The facade
// keeps no state and changes no argument.
//
// Common arguments: bundleName (".jet" appended when missing; null or empty: derived from
// bundlePath), bundlePath (also handed back to the script function), assetPath (the asset inside
// the bundle; for a sprite of an atlas bundle the sprite's name), resourceTag (the owning group's
// tag, resolved by the record), luaFunc and luaFuncExtra (completion and progress script
// functions), batchCnt (the first dependency batch; 0: the manager's default) and loaderCallback
// (the native completion, for the members that take one).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script/ScriptState.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/DataAsset.h"
#include "engine/GameObject.h"
#include "engine/SdfTextAssets.h"
#include "engine/Shader.h"
#include "engine/Sprite.h"
#include "engine/SpriteAtlas.h"
#include "engine/TextAsset.h"
#include "engine/Texture.h"
#include "engine/VideoClip.h"
#include "res/XConfTabAsset.h"
#include "res/XResourceLoader.h"

class XResource;
class XShaderAsset;

class XResourceInterface {
 public:
  using Opt = std::optional<std::string>;
  using Fn = script::LuaFunctionPtr;
  using LoaderCallback = script::Callback<XResourceLoader::ResLoaderCallback>;
  using ReloadCallback = script::Callback<XResourceLoader::ResReloadCallback>;

  // ---- Text renderer assets (asynchronous, with a native callback)
  static void FindTextMeshSettingsAsync(const Opt& bundleName, const std::string& bundlePath,
                                        const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                        const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0,
                                        LoaderCallback loaderCallback = nullptr);
  static void FindTextMeshSpriteAsync(const Opt& bundleName, const std::string& bundlePath,
                                      const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                      const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0,
                                      LoaderCallback loaderCallback = nullptr);
  static void FindTextMeshFontAsync(const Opt& bundleName, const std::string& bundlePath,
                                    const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                    const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0,
                                    LoaderCallback loaderCallback = nullptr);

  // ---- Sprite atlases and their sprites
  static std::shared_ptr<engine::SpriteAtlas> FindSpriteAtlas(const Opt& bundleName, const std::string& bundlePath,
                                                              const std::string& assetPath,
                                                              const Opt& resourceTag = std::nullopt);
  static void FindSpriteAtlasAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                                   Fn luaFunc, Fn luaFuncExtra = nullptr, const Opt& resourceTag = std::nullopt,
                                   int32_t batchCnt = 0, LoaderCallback loaderCallback = nullptr);
  // Takes luaFunc too and passes it on (called with 1, released).
  static std::shared_ptr<engine::Sprite> FindSpriteInSpriteAtlas(const Opt& bundleName, const std::string& bundlePath,
                                                                 const std::string& assetPath,
                                                                 const Opt& resourceTag = std::nullopt,
                                                                 Fn luaFunc = nullptr);
  static void FindSpriteInSpriteAtlasAsync(const Opt& bundleName, const std::string& bundlePath,
                                           const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                           const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0,
                                           LoaderCallback loaderCallback = nullptr);
  static std::shared_ptr<engine::Sprite> FindSpriteInPackerAtlas(const Opt& bundleName, const std::string& bundlePath,
                                                                 const std::string& assetPath,
                                                                 const Opt& resourceTag = std::nullopt);
  static void FindSpriteInPackerAtlasAsync(const Opt& bundleName, const std::string& bundlePath,
                                           const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                           const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0);

  // ---- Animation, configuration, shaders, audio, video, textures, templates, texts, data
  static std::shared_ptr<engine::RuntimeAnimatorController> FindAnimatorController(
      const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
      const Opt& resourceTag = std::nullopt);
  static void FindAnimatorControllerAsync(const Opt& bundleName, const std::string& bundlePath,
                                          const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                          const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0);
  static std::shared_ptr<XConfTabAsset> FindConfTabAsset(const Opt& bundleName, const std::string& bundlePath,
                                                         const std::string& assetPath,
                                                         const Opt& resourceTag = std::nullopt);
  static void FindConfTabAssetAsync(const Opt& bundleName, const std::string& bundlePath,
                                    const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                    const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0);
  // The shader bundle's shader list, and a shader of a bundle.
  static std::shared_ptr<XShaderAsset> FindShaderAsset(const Opt& bundleName, const std::string& bundlePath,
                                                       const std::string& assetPath,
                                                       const Opt& resourceTag = std::nullopt);
  static std::shared_ptr<engine::Shader> FindShaderInBundle(const Opt& bundleName, const std::string& bundlePath,
                                                            const std::string& assetPath,
                                                            const Opt& resourceTag = std::nullopt);
  static void FindShaderInBundleAsync(const Opt& bundleName, const std::string& bundlePath,
                                      const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                      const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0);
  static std::shared_ptr<engine::ShaderVariantCollection> FindShaderVarCollect(
      const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
      const Opt& resourceTag = std::nullopt);
  static void FindShaderVarCollectAsync(const Opt& bundleName, const std::string& bundlePath,
                                        const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                        const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0);
  static std::shared_ptr<engine::AudioClip> FindAudio(const Opt& bundleName, const std::string& bundlePath,
                                                      const std::string& assetPath,
                                                      const Opt& resourceTag = std::nullopt);
  static void FindAudioAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                             Fn luaFunc, Fn luaFuncExtra = nullptr, const Opt& resourceTag = std::nullopt,
                             int32_t batchCnt = 0);
  static std::shared_ptr<engine::VideoClip> FindVideo(const Opt& bundleName, const std::string& bundlePath,
                                                      const std::string& assetPath,
                                                      const Opt& resourceTag = std::nullopt);
  static void FindVideoAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                             Fn luaFunc, Fn luaFuncExtra = nullptr, const Opt& resourceTag = std::nullopt,
                             int32_t batchCnt = 0);
  static std::shared_ptr<engine::Texture> FindTexture(const Opt& bundleName, const std::string& bundlePath,
                                                      const std::string& assetPath,
                                                      const Opt& resourceTag = std::nullopt);
  static void FindTextureAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                               Fn luaFunc, Fn luaFuncExtra = nullptr, const Opt& resourceTag = std::nullopt,
                               int32_t batchCnt = 0, LoaderCallback loaderCallback = nullptr);
  static std::shared_ptr<engine::GameObject> FindPrefab(const Opt& bundleName, const std::string& bundlePath,
                                                        const std::string& assetPath,
                                                        const Opt& resourceTag = std::nullopt);
  static void FindPrefabAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                              Fn luaFunc, Fn luaFuncExtra = nullptr, const Opt& resourceTag = std::nullopt,
                              int32_t batchCnt = 0);
  // The script host reads every Lua chunk through it under the tag "lua".
  static std::shared_ptr<engine::TextAsset> FindTextAsset(const Opt& bundleName, const std::string& bundlePath,
                                                          const std::string& assetPath,
                                                          const Opt& resourceTag = std::nullopt);
  static void FindTextAssetAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                                 Fn luaFunc, Fn luaFuncExtra = nullptr, const Opt& resourceTag = std::nullopt,
                                 int32_t batchCnt = 0);
  static std::shared_ptr<engine::DataAsset> FindScriptableObj(const Opt& bundleName, const std::string& bundlePath,
                                                              const std::string& assetPath,
                                                              const Opt& resourceTag = std::nullopt);
  static void FindScriptableObjAsync(const Opt& bundleName, const std::string& bundlePath,
                                     const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra = nullptr,
                                     const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0);

  // ---- Scenes: bundle-only loads, and lightmap templates
  // The placeholder XResourceManager::UndefObject on success.
  static std::shared_ptr<engine::Object> FindSceneRes(const Opt& bundleName, const std::string& bundlePath,
                                                      const std::string& assetPath,
                                                      const Opt& resourceTag = std::nullopt);
  static void FindSceneResAsync(const Opt& bundleName, const std::string& bundlePath, const std::string& assetPath,
                                Fn luaFunc, Fn luaFuncExtra, const Opt& resourceTag = std::nullopt,
                                int32_t batchCnt = 0);
  static void FindScenePreloadAsync(const Opt& bundleName, const std::string& bundlePath,
                                    const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra,
                                    const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0);
  static std::shared_ptr<engine::GameObject> FindSceneLightmap(const Opt& bundleName, const std::string& bundlePath,
                                                               const std::string& assetPath,
                                                               const Opt& resourceTag = std::nullopt);
  static void FindSceneLightmapAsync(const Opt& bundleName, const std::string& bundlePath,
                                     const std::string& assetPath, Fn luaFunc, Fn luaFuncExtra,
                                     const Opt& resourceTag = std::nullopt, int32_t batchCnt = 0,
                                     LoaderCallback loaderCallback = nullptr);

  // ---- Manifest, preloads, reloads and bundle-name lookups
  static void LoadResManifestAsync(Fn luaFunDone = nullptr, LoaderCallback csFunDone = nullptr);
  static void PreloadBundlesList(const std::string& resTag,
                                 const std::optional<std::vector<std::string>>& bundles = std::nullopt,
                                 const Opt& singleBundle = std::nullopt, Fn luaFunDone = nullptr,
                                 LoaderCallback csFunDone = nullptr);
  // csFunc(ret, name) when given, then the script function with (ret, name), released; -1 to
  // both without a manager.
  static void ReloadBundle(const std::string& bundleName, Fn luaFunc, ReloadCallback csFunc = nullptr);
  static std::vector<std::string> GetAllLuaPathInBundle(const std::string& bundleName);
  static std::shared_ptr<XResource> FindBundleLoaded(const std::string& name);
  static bool IsBundleExistWithHashName(const std::string& name);
  // The hashed name of a bundle (the name itself without a hashed-name table); null without a
  // manager.
  static std::optional<std::string> FindBundleWithHashName(const std::string& name);
};
