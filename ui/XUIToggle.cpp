/*
 * Keeps two child objects in step with the toggle's state. Awake finds them by name and shows the
 * current state, and later value changes reach Show through the subscription made on enabling.
 */
#include "ui/XUIToggle.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

void XUIToggle::Awake() {
  engine::Transform* self = transform();
  for (int i = 0; i < self->childCount(); ++i) {
    engine::GameObject* child = self->GetChild(i)->gameObject();
    // A reference already set is kept, and among children of the same name the first one wins.
    if (child->name() == "select" && !m_SelectObj) m_SelectObj = engine::Ref<engine::GameObject>(child);
    if (child->name() == "notselect" && !m_NotSelectObj) m_NotSelectObj = engine::Ref<engine::GameObject>(child);
  }
  Show(isOn());
}

void XUIToggle::OnEnable() {
  Toggle::OnEnable();
  // Each enabling subscribes once more; showing is idempotent, so repeats do no harm.
  onValueChanged() += engine::Event<bool>::Handler::Bind(this, &XUIToggle::Show);
}

void XUIToggle::Show(bool on) {
  if (engine::GameObject* select = m_SelectObj.Get()) select->SetActive(on);
  if (engine::GameObject* notSelect = m_NotSelectObj.Get()) notSelect->SetActive(!on);
}

std::shared_ptr<engine::Component> XUIToggle::Clone() const {
  auto c = std::make_shared<XUIToggle>();
  // The two child references are not copied; left empty, they are looked up by Awake under the
  // copy itself.
  CopyToggleState(*c);
  return c;
}

void XUIToggle::RemapReferences(const engine::ObjectRemap& map) {
  m_SelectObj = map.Remap(m_SelectObj);
  m_NotSelectObj = map.Remap(m_NotSelectObj);
}
