#pragma once
// XUIImgHeadLocal: the UI component that shows a head picture of a key. It asks the head-image
// cache ("XLocalHeads") for its key when it starts with a valid request, shows the texture the
// cache hands it in its raw-image element (hiding its plain image), and unregisters from the
// cache when it goes away.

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
#include "pak/XLocalHeadAgent.h"

class XUIImgHeadLocal : public XLocalHeadAgent {
 public:
  void OnHeadLoadedFromMgr(const std::string& key, const std::shared_ptr<engine::Texture2D>& tex,
                           const std::string& path) override;
  void MarkIsNeedUpdate() override { mIsNeedUpdate = true; }
  void SetDefaultImg() override;

  // Whether the raw image shows a texture whose name without extension is the given texture's.
  bool IsSameTexture(const engine::Texture* tex) const;
  // Asks the head-image cache for the key (nothing when the request is not valid).
  void RequestHeadTexByMgr();
  // The action run by SetDefaultImg (a script function through the delegate bridge).
  void BindingDefaultAction(std::function<void()> action) { mDefaultAction = std::move(action); }
  bool IsNeedUpdate() const { return mIsNeedUpdate; }

  // The raw-image element: _rawImgCS when set, else the raw image on rawImgObj.
  engine::RawImage* rawImgCS() const;

  std::string imagePath;
  std::shared_ptr<engine::Texture2D> imageTex;
  std::shared_ptr<engine::Sprite> imageSpr;  // a sprite this component made, destroyed when replaced
  engine::Ref<engine::Image> imageCs;
  engine::Ref<engine::GameObject> rawImgObj;
  engine::Ref<engine::RawImage> _rawImgCS;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool mIsNeedUpdate = false;
  std::function<void()> mDefaultAction;
};
