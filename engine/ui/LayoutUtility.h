#pragma once
// The layout sizes of a rectangle as its running layout elements report them (see
// LayoutInterfaces.h for how several elements on one object combine). Without any element a
// rectangle reports 0 for each size.

#include "engine/RectTransform.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

class LayoutUtility {
 public:
  // axis 0 is the width, 1 the height.
  static float GetMinSize(const RectTransform* rect, int axis);
  static float GetPreferredSize(const RectTransform* rect, int axis);
  static float GetFlexibleSize(const RectTransform* rect, int axis);
  static float GetMinWidth(const RectTransform* rect);
  static float GetPreferredWidth(const RectTransform* rect);
  static float GetFlexibleWidth(const RectTransform* rect);
  static float GetMinHeight(const RectTransform* rect);
  static float GetPreferredHeight(const RectTransform* rect);
  static float GetFlexibleHeight(const RectTransform* rect);

  // The winning value of one property, defaultValue when no element says anything.
  using Property = float (*)(const ILayoutElement&);
  static float GetLayoutProperty(const RectTransform* rect, Property property, float defaultValue);
};

// Whether a layout component takes part: a behaviour only while it runs, anything else always.
bool LayoutComponentRuns(const Component* c);

}  // namespace engine
