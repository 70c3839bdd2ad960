#pragma once
// The scaler of a root screen-space canvas: it sets the canvas's scale factor from the screen.
//   - ConstantPixelSize: the factor as set (scaleFactor);
//   - ScaleWithScreenSize: the screen against the reference resolution, by the match mode:
//     MatchWidthOrHeight blends the width and height ratios on a log scale by
//     matchWidthOrHeight (0 the width, 1 the height), Expand takes the smaller ratio, Shrink the
//     larger;
//   - ConstantPhysicalSize: the screen's dpi (96 when it reports none) over 72 dpi.
// It also hands its reference pixels per unit to the canvas. World-space canvases are left alone.

#include <memory>

#include "engine/Vector.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Canvas;

class CanvasScaler : public UIBehaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode() const { return mScaleMode; }
  void set_uiScaleMode(ScaleMode m) { mScaleMode = m; }
  float scaleFactor() const { return mScaleFactor; }
  void set_scaleFactor(float f) { mScaleFactor = f > 0.01f ? f : 0.01f; }
  Vector2 referenceResolution() const { return mReferenceResolution; }
  void set_referenceResolution(Vector2 r) { mReferenceResolution = r; }
  ScreenMatchMode screenMatchMode() const { return mMatchMode; }
  void set_screenMatchMode(ScreenMatchMode m) { mMatchMode = m; }
  float matchWidthOrHeight() const { return mMatch; }
  void set_matchWidthOrHeight(float m) { mMatch = m < 0 ? 0 : (m > 1 ? 1 : m); }
  float referencePixelsPerUnit() const { return mReferencePixelsPerUnit; }
  void set_referencePixelsPerUnit(float v) { mReferencePixelsPerUnit = v; }

  // The factor the canvas should have now.
  float ComputeScaleFactor() const;
  // Applies it to the canvas on the same object when it is a root screen-space canvas.
  void Handle();

 protected:
  void Awake() override;
  void OnDisable() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  ScaleMode mScaleMode = ScaleMode::ConstantPixelSize;
  float mScaleFactor = 1.0f;
  Vector2 mReferenceResolution{800, 600};
  ScreenMatchMode mMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float mMatch = 0.0f;
  float mReferencePixelsPerUnit = 100.0f;
};

}  // namespace engine
