#pragma once
// XUIImgHeadLocal: the UI component that shows a head picture of a key. It asks the head-image
// cache ("XLocalHeads") for its key when it starts with a valid request, shows the texture the
// cache hands it in its raw-image element (hiding its plain image), and unregisters from the
// cache when it goes away. Without an element of its own it makes the child "XUIImgHeadLocal"
// on first use (anchored anchMin..anchMax, at the object's scale); while the object is missing
// or inactive there is no element. The textures belong to the cache.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/Object.h"
#include "engine/ui/RawImage.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Vector.h"
#include "engine/ui/RectMask2D.h"
#include "pak/XLocalHeadAgent.h"

class XUIImgHeadLocal : public XLocalHeadAgent {
 public:
  void OnHeadLoadedFromMgr(const std::string& key, const std::shared_ptr<engine::Texture2D>& tex,
                           const std::string& path) override;
  void MarkIsNeedUpdate() override { mIsNeedUpdate = true; }
  void SetDefaultImg() override;

  static inline const std::string TAG = "XUIImgHeadLocal";

  // Whether the raw image shows a texture whose file name without extension is texName's.
  bool IsSameTexture(const std::string& texName);
  // Asks the head-image cache for the key (nothing when the request is not valid).
  void RequestHeadTexByMgr();
  // The action run by SetDefaultImg (a script function through the delegate bridge).
  void BindingDefaultAction(std::function<void()> action) { mDefaultAction = std::move(action); }
  bool IsNeedUpdate() const { return mIsNeedUpdate; }
  // Leaves the cache's list of agents without an address and forgets key, address, time and image.
  void ResetValue();
  // A mask refreshed (switched off and on) after each picture change.
  void SetRectMask(engine::RectMask2D* mask) { rectMask2D = mask; }

  // The raw-image element: _rawImgCS when set, else the raw image on rawImgObj, else the child
  // made now (none while the object is missing or inactive).
  engine::RawImage* rawImgCS();

  engine::Vector2 anchMin{0, 0};
  engine::Vector2 anchMax{1, 1};
  std::string imagePath;
  std::shared_ptr<engine::Texture2D> imageTex;
  std::shared_ptr<engine::Sprite> imageSpr;  // a sprite this component made, destroyed when replaced
  engine::Ref<engine::Image> imageCs;
  engine::Ref<engine::GameObject> rawImgObj;
  engine::Ref<engine::RawImage> _rawImgCS;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool isDestroyed = false;
  bool mIsNeedUpdate = false;
  engine::Ref<engine::RectMask2D> rectMask2D;
  std::function<void()> mDefaultAction;
};
