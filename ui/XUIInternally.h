#pragma once
// XUIInternally: keeps a content rectangle (a tip, a pop-up) inside a target rectangle by the
// least shift. TryInternally measures the shift on each axis in the target's space (the maximum
// edge is tried first: a content larger than the target meets it at its maximum edge);
// SetContent also applies it to the content's local position, with z set to 0.

#include <memory>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"

class XUIInternally : public engine::MonoBehaviour {
 public:
  float LengthX() const { return m_LengthX; }
  float LengthY() const { return m_LengthY; }
  void TryInternally();
  void SetContent();

  float m_LengthX = 0;
  float m_LengthY = 0;
  engine::Ref<engine::RectTransform> m_ContentRect;
  engine::Ref<engine::RectTransform> m_TargetRect;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};
