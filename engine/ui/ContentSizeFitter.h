#pragma once
// Sizes its own rectangle, on each axis it fits, to the minimum or preferred size its object's
// layout elements report, keeping the anchors; an unconstrained axis is left alone. Enabling
// it, changing a fit or a change of its rectangle's size queues its layout; disabling releases
// the size.

#include <memory>

#include "engine/ui/DrivenRectTransformTracker.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

  FitMode horizontalFit() const { return mHorizontalFit; }
  void set_horizontalFit(FitMode f);
  FitMode verticalFit() const { return mVerticalFit; }
  void set_verticalFit(FitMode f);

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  const DrivenRectTransformTracker& tracker() const { return mTracker; }

 protected:
  // The size it gives on the axis for a fitting mode other than Unconstrained.
  virtual float FittedSize(FitMode fit, int axis) const;
  void HandleSelfFittingAlongAxis(int axis);
  void SetDirty();
  void OnEnable() override { SetDirty(); }
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  std::shared_ptr<Component> Clone() const override;
  void CopyFitterState(ContentSizeFitter& to) const;

  DrivenRectTransformTracker mTracker;

 private:
  FitMode mHorizontalFit = FitMode::Unconstrained;
  FitMode mVerticalFit = FitMode::Unconstrained;
};

}  // namespace engine
