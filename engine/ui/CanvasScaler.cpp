/*
 * Works out a canvas's scale factor from the screen and writes it to the canvas on the same
 * object. CanvasUpdateRegistry calls Handle on each pass before it places the root canvas, so
 * placement already uses the new factor. Handle gets the factor from ComputeScaleFactor, which
 * only reads settings and the screen. Disabling puts fixed defaults back on the canvas.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

void CanvasScaler::Awake() { RectTransform::Require(gameObject()); }

float CanvasScaler::ComputeScaleFactor() const {
  switch (mScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return mScaleFactor;
    case ScaleMode::ConstantPhysicalSize: {
      // A dpi of zero or less counts as unreported; the fallback then gives 96 / 72, about 1.33.
      const float dpi = Screen::dpi() > 0 ? Screen::dpi() : 96.0f;
      return dpi / 72.0f;
    }
    case ScaleMode::ScaleWithScreenSize: {
      const float w = static_cast<float>(Screen::width());
      const float h = static_cast<float>(Screen::height());
      // Guards the divisions and the logarithms below: a zero or negative size on either side
      // gives a neutral factor.
      if (mReferenceResolution.x <= 0 || mReferenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
      const float rw = w / mReferenceResolution.x;
      const float rh = h / mReferenceResolution.y;
      switch (mMatchMode) {
        case ScreenMatchMode::Expand:
          return std::fmin(rw, rh);
        case ScreenMatchMode::Shrink:
          return std::fmax(rw, rh);
        default: {
          // Blending logarithms makes doubling one axis and halving the other cancel out. A
          // 1600x300 screen against 800x600 has ratios 2 and 0.5; at match 0.5 the logs 1 and -1
          // average to 0, so the factor is 1, where a plain average would give 1.25.
          const float logWeighted = std::log2(rw) + (std::log2(rh) - std::log2(rw)) * mMatch;
          return std::pow(2.0f, logWeighted);
        }
      }
    }
  }
  return 1.0f;
}

void CanvasScaler::Handle() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas() || canvas->renderMode() == RenderMode::WorldSpace) return;
  const float f = ComputeScaleFactor();
  // Handle runs every pass, so the setters are called only when a value differs.
  if (canvas->scaleFactor() != f) canvas->set_scaleFactor(f);
  if (canvas->referencePixelsPerUnit() != mReferencePixelsPerUnit)
    canvas->set_referencePixelsPerUnit(mReferencePixelsPerUnit);
}

void CanvasScaler::OnDisable() {
  if (Canvas* canvas = GetComponent<Canvas>()) {
    canvas->set_scaleFactor(1.0f);
    canvas->set_referencePixelsPerUnit(100.0f);
  }
}

std::shared_ptr<Component> CanvasScaler::Clone() const {
  auto c = std::make_shared<CanvasScaler>();
  // Settings are copied field by field, straight past the clamping setters; a new setting must be
  // added here or clones lose it.
  c->mScaleMode = mScaleMode;
  c->mScaleFactor = mScaleFactor;
  c->mReferenceResolution = mReferenceResolution;
  c->mMatchMode = mMatchMode;
  c->mMatch = mMatch;
  c->mReferencePixelsPerUnit = mReferencePixelsPerUnit;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
