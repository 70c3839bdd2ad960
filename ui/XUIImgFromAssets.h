#pragma once
// XUIImgFromAssets: shows a picture read from a file of the application's asset folder in a raw
// image on its child "XUIImgFromAssets", stretched over the object or at the picture's own size
// (centred, or top-centred). It owns the texture it loaded until the next load, an empty load or
// its destruction; a failed load keeps the picture shown before.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Texture2D.h"
#include "engine/ui/RawImage.h"

class XUIImgFromAssets : public engine::MonoBehaviour {
 public:
  static inline const std::string TAG = "XUIImgFromAssets";

  std::string imgPathInAssets;
  std::shared_ptr<engine::Texture2D> imgTexture;

  // 1 shown, 0 cleared (no path), -1 failed.
  int32_t LoadImgFromAssets(const std::optional<std::string>& inAssetsPath, int32_t readBytesMax, bool bNativeSize,
                            bool bAnchorTop);
  engine::RawImage* rawImage() const { return _imgRawCs.Get(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The child and its raw image, made on first use with the raw image off.
  engine::RawImage* RawImg();
  void DestroyOwnedTexture();

  engine::Ref<engine::RectTransform> _imgRawRectTrans;
  engine::Ref<engine::RawImage> _imgRawCs;
};
