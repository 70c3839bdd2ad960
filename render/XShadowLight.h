#pragma once
// XShadowLight: the planar-shadow settings of a strategy-map scene (colour, light direction,
// fade), pushed into the property block of each map model that asks. The model applies the
// block to its renderers itself.

#include <memory>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XMapModelBase;

class XShadowLight : public engine::MonoBehaviour {
 public:
  engine::Color shadowColor{0, 0, 0, 1};          // "_ShadowColor"
  engine::Vector4 shadowLightDir{0, 0, 0, 0};     // "_ShadowLightDir"
  engine::Vector4 shadowFadeOut{1, 0, 0, 0};      // "_ShadowFadeOut"; w: 1 while enabled, 0 while not
  float shadowLenDelta = 0;                       // for the scripts
  float shadowLenMax = 0;                         // for the scripts

  // Sets the fade's w from the enabled state, then: false (nothing changes) when the model's
  // direction, fade and colour already equal the light's; otherwise writes the block (all three
  // values while enabled, only the fade while disabled), copies what it wrote into the model and
  // answers true. False for a null model.
  bool ApplySlgModelMeta(XMapModelBase* modelMeta);

  // Exact comparison, component by component.
  static bool Vector4Compare(const engine::Vector4& v, const engine::Vector4& target);
  // The engine's colour equality.
  static bool ColorCompare(const engine::Color& color, const engine::Color& toColor);

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};
