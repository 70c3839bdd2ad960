#pragma once
// XUIContentSizeFitter: the toolkit's content size fitter with a cap: a preferred-size fit is
// never larger than maxWidthOrHeight on either axis, so a bubble grows with its text up to a
// fixed width or height and no further. A minimum-size fit is not capped.

#include <memory>

#include "engine/ui/ContentSizeFitter.h"

class XUIContentSizeFitter : public engine::ContentSizeFitter {
 public:
  float maxWidthOrHeight = 200;

 protected:
  float FittedSize(FitMode fit, int axis) const override;
  std::shared_ptr<engine::Component> Clone() const override;
};
