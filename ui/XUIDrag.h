#pragma once
// XUIDrag: lets the user pick a UI object up and drag it: a copy of it under the common drag
// layer "DragRoot" (optionally shrinking the source to nothing meanwhile), the object itself,
// or nothing while only the events are reported. The scripts hear each pointer event of the
// drag. While a list item is dragged out, its list relay is off, so the list stops scrolling
// with it. Main thread only, inside the UI event system's pointer callbacks.

#include <memory>

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"
#include "engine/ui/EventHandlers.h"
#include "ui/XUIScrollItem.h"

class XUIDrag : public engine::MonoBehaviour,
                public engine::IInitializePotentialDragHandler,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
 public:
  enum class DragMode { DragClone = 0, DragCloneHideOrigin = 1, DragOrigin = 2, DragNothing = 3 };
  enum class Restriction { None = 0, Horizontal = 1, Vertical = 2 };
  struct PointerDelegateTag;
  using PointerDelegate = script::Delegate<void(std::shared_ptr<engine::PointerEventData> eventData), PointerDelegateTag>;

  static constexpr const char* DRAG_ROOT = "DragRoot";

  script::Callback<PointerDelegate> onInitializePotentialDrag;
  script::Callback<PointerDelegate> onBeginDrag;
  script::Callback<PointerDelegate> onDrag;
  script::Callback<PointerDelegate> onEndDrag;
  // The list relay on this object, found when the component starts.
  engine::Ref<XUIScrollItem> scrollItem;
  engine::Ref<engine::GameObject> rootParent;
  DragMode dragMode = DragMode::DragClone;
  bool resetChildPivot = false;
  Restriction restriction = Restriction::None;
  engine::Ref<engine::GameObject> dragRoot;
  engine::Ref<engine::RectTransform> dragOrigin;
  engine::Ref<engine::RectTransform> dragTrans;
  bool isDraging = false;

  void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  // Switches the list relay back on (run a moment after a drag ends).
  void EnableScrollItem();

  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 protected:
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool Accepts(const engine::PointerEventData& eventData) const;
  // Sets up what moves; false when a copy mode has no drag layer.
  bool Prepare();
  engine::GameObject* DragLayer();
  // Ends a copy drag: the source's scale back, the copy gone.
  void DropCopy();
  void Tell(const script::Callback<PointerDelegate>& callback, const engine::PointerEventData& eventData);
  engine::Task EnableScrollItemLater();

  // The source's scale when a hiding copy drag began.
  engine::Vector3 mSourceScale = engine::Vector3::one();
  bool mHidSource = false;
};
