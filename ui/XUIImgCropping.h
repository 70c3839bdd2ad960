#pragma once
// XUIImgCropping: the user moves, scales and turns a picture inside a scroll view behind a fixed
// crop frame; DoImgCropping renders the framed part into a new texture. The rendering happens in
// an off-screen rig (a world-space canvas with its own camera) under the launcher's object,
// rebuilt by every crop and kept inactive between crops: its picture mirrors the on-screen one
// and the camera frames what the crop frame covers. The cropper owns the picture it was given.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "engine/Vector.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "ui/UScrollRect.h"

class XUIImgCropping : public engine::MonoBehaviour {
 public:
  static inline const std::string TAG = "XUIImgCropping";

  engine::Vector3 cropWorldPos{-5000, 0, 0};
  int32_t cropTexMaxSize = 1024;
  // Alpha above 0: a transparent background (RGBA); 0: this colour's RGB behind the picture.
  engine::Color cropTexBgColor = engine::Color::black();
  int32_t cropLockWidth = 172;
  int32_t cropLockHeight = 172;
  engine::Color uiShowBgColor = engine::Color::black();
  engine::Ref<UScrollRect> imgScrollViewCs;
  engine::Ref<engine::Image> imgBgCs;
  engine::Ref<engine::RawImage> imgSourceCs;
  engine::Ref<engine::Image> imgLockCs;
  engine::Ref<engine::GameObject> croppingRootObj;

  void SetImgSource(std::shared_ptr<engine::Texture> tex, bool bNativeSize);
  // The framed part as a new texture that belongs to the caller, or none (with an error line).
  std::shared_ptr<engine::Texture2D> DoImgCropping(bool bCropedTexReadable);
  // Whole sizes of at least 3, scaled down to fit cropTexMaxSize; true when it scaled.
  bool FixImgSize(engine::Vector2& size) const;
  // The object that holds the rig (the launcher's object when unset).
  void set_croppingParentObj(engine::GameObject* parent) { croppingParentObj = parent; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool BuildCroppingRig();
  // Renders the rig into `target` (the active one) and reads it into `result`.
  void Render(const std::shared_ptr<engine::RenderTexture>& target, float w, float h, bool bCropedTexReadable,
              std::shared_ptr<engine::Texture2D>& result);

  engine::Ref<engine::GameObject> croppingParentObj;
  engine::Ref<engine::Canvas> croppingCanvas;
  engine::Ref<engine::Camera> croppingCamera;
  engine::Ref<engine::RawImage> croppingImgDest;
};
