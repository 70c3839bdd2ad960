#pragma once
// The UI event system: the running one is current (the first to start running, while it runs),
// its current input module is the first running module on its object, and it keeps the
// selected object, telling the old one it was deselected and the new one it was selected.

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/EventData.h"

namespace engine {

class EventSystem : public MonoBehaviour {
 public:
  ~EventSystem() override;

  static EventSystem* current();

  BaseInputModule* currentInputModule() const;
  GameObject* currentSelectedGameObject() const { return mSelected.Get(); }
  bool alreadySelecting() const { return mSelecting; }
  // A selection made from a deselect or select handler is refused with an error.
  void SetSelectedGameObject(GameObject* selected, BaseEventData* eventData = nullptr);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<GameObject> mSelected;
  bool mSelecting = false;
};

}  // namespace engine
