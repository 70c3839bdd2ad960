#pragma once
// The base of the UI toolkit's behaviours: the active test and the notifications of its
// rectangle's size, its parent and the canvases above it, heard while its object is active.

#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"

namespace engine {

class UIBehaviour : public MonoBehaviour {
 public:
  virtual bool IsActive() const { return isActiveAndEnabled(); }
  // Its object's rectangle, or null.
  RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }

  // A canvas above the object (or on it) started or stopped, or changed its sorting: the UI
  // behaviours below that canvas hear it.
  static void NotifyCanvasHierarchyChanged(GameObject* root);

 protected:
  virtual void OnRectTransformDimensionsChange() {}
  virtual void OnBeforeTransformParentChanged() {}
  virtual void OnTransformParentChanged() {}
  virtual void OnCanvasHierarchyChanged() {}

  void EngineParentChanged(bool before) override;
  void EngineRectDimensionsChanged() override;
};

}  // namespace engine
