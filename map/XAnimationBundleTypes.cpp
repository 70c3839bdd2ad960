/*
 * Registers, by component name, the readers that fill three animation components from the
 * serialized fields of a bundle.
 */
#include "map/XAnimationBundleTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "map/XAnimationControl.h"
#include "map/XSpineMeta.h"

void XAnimationBundleTypes::Register() {
  using engine::ComponentTypes;
  using engine::SerializedFields;
  ComponentTypes::Register<XAnimationControl>("XAnimationControl", [](XAnimationControl& c, const SerializedFields& f) {
    // The component's own value is the fallback. The range is checked on the integer, before the
    // cast, so no value outside the enumeration reaches the field.
    const int32_t band = f["modelSortingLayer"].AsInt(static_cast<int32_t>(c.modelSortingLayer));
    // Outside input: a band the enumeration lacks keeps the default.
    if (band >= 0 && band <= static_cast<int32_t>(XSortingLayer::UITouch))
      c.modelSortingLayer = static_cast<XSortingLayer>(band);
  });
  ComponentTypes::Register<XAnimationSpeed>("XAnimationSpeed", [](XAnimationSpeed& s, const SerializedFields& f) {
    s.animationSpeed = f["animationSpeed"].AsFloat(s.animationSpeed);
  });
  ComponentTypes::Register<XSpineMeta>("XSpineMeta", [](XSpineMeta& m, const SerializedFields& f) {
    // AsObject is given no fallback here, so the Has check is what keeps the present reference
    // when the field is absent.
    if (f.Has("skinAnimation")) m.skinAnimation = f["skinAnimation"].AsObject<engine::SkeletonAnimation>();
    if (f.Has("skinGraphic")) m.skinGraphic = f["skinGraphic"].AsObject<engine::SkeletonGraphic>();
  });
}
