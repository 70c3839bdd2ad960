#pragma once
// XUIToggle: a toggle that shows its direct child "select" while on and "notselect" while off.

#include <memory>

#include "engine/ui/Toggle.h"

class XUIToggle : public engine::Toggle {
 public:
  engine::Ref<engine::GameObject> m_SelectObj;
  engine::Ref<engine::GameObject> m_NotSelectObj;

  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void Show(bool on);
};
