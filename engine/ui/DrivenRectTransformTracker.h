#pragma once
// What a layout controller drives: the rectangles and the properties of each that it sets, so
// an inspector (here: a test) can tell a driven value from one set by hand. Clearing releases
// them.

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/RectTransform.h"

namespace engine {

enum class DrivenTransformProperties : std::uint32_t {
  None = 0,
  AnchoredPositionX = 1u << 1,
  AnchoredPositionY = 1u << 2,
  AnchorMinX = 1u << 4,
  AnchorMinY = 1u << 5,
  AnchorMaxX = 1u << 7,
  AnchorMaxY = 1u << 8,
  SizeDeltaX = 1u << 10,
  SizeDeltaY = 1u << 11,
  PivotX = 1u << 12,
  PivotY = 1u << 13,
};

constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
  return static_cast<DrivenTransformProperties>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

class DrivenRectTransformTracker {
 public:
  struct Entry {
    const Object* driver;
    Ref<RectTransform> rect;
    DrivenTransformProperties properties;
  };

  void Add(const Object* driver, RectTransform* rect, DrivenTransformProperties properties) {
    for (Entry& e : mEntries) {
      if (e.rect.Get() == rect) {
        e.properties = e.properties | properties;
        return;
      }
    }
    mEntries.push_back({driver, Ref<RectTransform>(rect), properties});
  }
  void Clear() { mEntries.clear(); }
  // What is driven on the rectangle (None when it is not tracked).
  DrivenTransformProperties DrivenOn(const RectTransform* rect) const {
    for (const Entry& e : mEntries)
      if (e.rect.Get() == rect) return e.properties;
    return DrivenTransformProperties::None;
  }
  const std::vector<Entry>& entries() const { return mEntries; }

 private:
  std::vector<Entry> mEntries;
};

}  // namespace engine
