#pragma once
// Sprite-atlas late binding for the UI. The listener answers the engine's late-binding requests
// by loading the atlas bundle through the resource facade (asynchronously in the web build), hands
// the atlas to the engine, and switches on the images that waited for it; it keeps the engine's
// list of images waiting for a texture free of entries without a sprite. One listener sits on the
// UI manager's object.
//
// XSpriteAtlasLoader: one record per atlas bundle, from its first request until the listener goes
// (so isLoaded stays set after the bundle is unloaded, and a later request loads it again).
// XUISpriteShow: on an image or sprite renderer whose sprite comes from a late-bound atlas; hides
// it while the atlas's bundle is not there and shows it when it arrives. Waiting shows are held
// weakly. XUISpriteSetting: keeps the size of a sliced sprite renderer. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/SpriteAtlas.h"
#include "engine/SpriteAtlasManager.h"
#include "engine/SpriteRenderer.h"
#include "engine/Vector.h"
#include "foundation/XKeyValueList.h"

class XUISpriteShow;

class XSpriteAtlasLoader : public std::enable_shared_from_this<XSpriteAtlasLoader> {
 public:
  std::string saBundleName;
  std::string resTag;
  std::string atlasTag;
  engine::SpriteAtlasManager::AtlasAction saAction;
  bool isLoaded = false;

  void ReloadSpriteAtlas();

 private:
  void OnAtlas(const std::shared_ptr<engine::SpriteAtlas>& atlas);
};

class XUISpriteAtlasListener : public engine::MonoBehaviour {
 public:
  using LoaderList = XKeyValueList<std::string, std::shared_ptr<XSpriteAtlasLoader>>;
  using WaitList = XKeyValueList<int32_t, engine::Ref<XUISpriteShow>>;

  static XUISpriteAtlasListener* Instance() { return gInstance; }
  static inline XUISpriteAtlasListener* gInstance = nullptr;
  // Null while there is no listener.
  static inline std::shared_ptr<LoaderList> SALoaderList;
  // The engine's list of images waiting for a texture, as read when the listener was made.
  static inline std::vector<engine::Ref<engine::Image>>* uiImageTrackedList = nullptr;

  // atlas bundle -> (instance id -> waiting show); sprite name -> atlas bundle
  std::shared_ptr<std::map<std::string, WaitList>> SpriteBindDict;
  std::shared_ptr<std::map<std::string, std::string>> allSpriteDict;

  static XUISpriteAtlasListener* Get(engine::GameObject* go, bool bAutoCreate);
  static bool GetSaIsLoaded(const std::string& bundleName);
  static void ReloadSpriteAtlas(const std::string& bundleName);
  static void UIImageTrackListInit();
  static void UIImageTrackListFilter();
  static void AddSprite_BundleName(const std::string& spriteName, const std::string& bundleName);
  static void ClearAllSprite_BundleName();

  void AddSprite(const std::string& spriteName, const std::string& bundleName);
  void ClearSpriteDict();
  std::optional<std::string> GetBundlePahtBySpriteName(const std::optional<std::string>& spriteName) const;
  // True when the show must wait (and is now waiting) for its atlas bundle.
  bool SpriteBindRegist(const std::string& spriteName, int32_t instanceID, XUISpriteShow* show);
  void SpriteBindRemove(const std::string& spriteName, int32_t instanceID);
  void DoSALoaded(const std::string& bundlePath);

  // The engine's request: load the atlas of that tag.
  void OnSpriteAtlasRequested(const std::string& atlasTag, const engine::SpriteAtlasManager::AtlasAction& action);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
};

class XUISpriteShow : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Image> uiImage;
  engine::Ref<engine::SpriteRenderer> spriteRender;
  std::string spriteName;
  int32_t instanceID = 0;
  int32_t oriEnabledFlag = 0;
  bool isDestroyed = false;

  void SetImgOrSpDisable();
  void SetImgOrSpEnable();
  bool GetImgOrSpEnabled() const;
  void DoSaLoaded() { SetImgOrSpEnable(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  bool IsValid() const { return !isDestroyed && !IsDestroyed(); }
  bool NeedsHandling() const;
};

class XUISpriteSetting : public engine::MonoBehaviour {
 public:
  engine::Vector2 sprSize() const { return _sprSize; }
  void set_sprSize(engine::Vector2 v);
  void UpdateSpriteSettings();

 protected:
  void OnEnable() override { UpdateSpriteSettings(); }
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::SpriteRenderer* Renderer();
  engine::Vector2 _sprSize;
  engine::Ref<engine::SpriteRenderer> _sprRender;
  bool _sprRenderLooked = false;
};
