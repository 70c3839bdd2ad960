/*
 * Takes the base fitter's size and lowers only a preferred one to the cap: at the default of 200,
 * 350 becomes 200 and 120 stays.
 */
#include "ui/XUIContentSizeFitter.h"

#include <algorithm>

float XUIContentSizeFitter::FittedSize(FitMode fit, int axis) const {
  const float size = ContentSizeFitter::FittedSize(fit, axis);
  return fit == FitMode::PreferredSize ? std::min(maxWidthOrHeight, size) : size;
}

std::shared_ptr<engine::Component> XUIContentSizeFitter::Clone() const {
  auto c = std::make_shared<XUIContentSizeFitter>();
  CopyFitterState(*c);
  c->maxWidthOrHeight = maxWidthOrHeight;
  return c;
}
