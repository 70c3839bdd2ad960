/*
 * Works out one layout size for a rectangle from the components on its object. The width and
 * height getters each give GetLayoutProperty a function that reads one size, and the axis versions
 * choose between them. Nothing is cached: each call visits the components again, so the results
 * follow whatever the elements report at that moment.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>
#include <limits>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace engine {

bool LayoutComponentRuns(const Component* c) {
  const auto* b = dynamic_cast<const Behaviour*>(c);
  return !b || b->isActiveAndEnabled();
}

// If two elements of priority 0 report 80 and 120 and one of priority 1 reports -1, the result is
// 120; if the last reports 50 instead, the result is 50. The order of the visit does not matter.
float LayoutUtility::GetLayoutProperty(const RectTransform* rect, Property property, float defaultValue) {
  // A missing or destroyed rectangle gives 0 here, not defaultValue.
  if (!rect || rect->IsDestroyed() || !rect->gameObject()) return 0;
  float value = defaultValue;
  // Starts at the lowest int, so that an element with a negative priority can still replace the
  // default.
  int maxPriority = std::numeric_limits<int>::min();
  rect->gameObject()->VisitComponents([&](Component* c) {
    const auto* element = dynamic_cast<const ILayoutElement*>(c);
    if (!element || !LayoutComponentRuns(c)) return true;
    const int priority = element->layoutPriority();
    if (priority < maxPriority) return true;
    const float v = property(*element);
    // Must come before maxPriority is raised, or a silent element of high priority would shut out
    // the lower ones that do report a size.
    if (v < 0) return true;  // says nothing on this property
    if (priority > maxPriority) {
      value = v;
      maxPriority = priority;
    } else if (v > value) {
      value = v;
    }
    return true;
  });
  return value;
}

float LayoutUtility::GetMinWidth(const RectTransform* rect) {
  return GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0);
}
float LayoutUtility::GetMinHeight(const RectTransform* rect) {
  return GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0);
}
// The preferred size is never below the minimum.
float LayoutUtility::GetPreferredWidth(const RectTransform* rect) {
  // With a minimum of 100 and no preferred width reported, this gives 100.
  return std::max(GetMinWidth(rect),
                  GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0));
}
float LayoutUtility::GetPreferredHeight(const RectTransform* rect) {
  return std::max(GetMinHeight(rect),
                  GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0));
}
float LayoutUtility::GetFlexibleWidth(const RectTransform* rect) {
  return GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0);
}
float LayoutUtility::GetFlexibleHeight(const RectTransform* rect) {
  return GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
  return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}
float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
  return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}
float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
  return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

}  // namespace engine
