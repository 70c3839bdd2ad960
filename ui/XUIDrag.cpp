/*
 * Carries one drag from event to event. OnBeginDrag checks the restriction, lets Prepare put what
 * moves into dragTrans, then sets isDraging and turns the list relay off; OnDrag moves dragTrans;
 * OnEndDrag removes a copy and brings the relay back a moment later. If the drag is cut short,
 * OnDisable and OnDestroy use isDraging to tell whether a copy and a hidden source are left to
 * clear up.
 */
#include "ui/XUIDrag.h"

#include <cmath>
#include <exception>

#include "core/script/XLuaBehaviour.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransformUtility.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "foundation/XLog.h"

namespace {

void CentreAnchors(engine::RectTransform* rect) {
  // Zeroing the offsets also zeroes sizeDelta, so the size is read first and written back last. A
  // size of (100, 50) ends with offsets (-50, -25) and (50, 25) around the anchors.
  engine::Vector2 size = rect->sizeDelta();
  const engine::Vector2 centre(0.5f, 0.5f);
  rect->set_pivot(centre);
  rect->set_anchorMin(centre);
  rect->set_anchorMax(centre);
  rect->set_offsetMin(engine::Vector2());
  rect->set_offsetMax(engine::Vector2());
  rect->set_sizeDelta(size);
}

}  // namespace

void XUIDrag::Start() { scrollItem = engine::Ref<XUIScrollItem>(GetComponent<XUIScrollItem>()); }

// Scripts get their own copy of the event record. Their errors are logged and not passed on, so
// the caller still finishes its steps, such as clearing isDraging in OnEndDrag.
void XUIDrag::Tell(const script::Callback<PointerDelegate>& callback, const engine::PointerEventData& eventData) {
  if (!callback) return;
  try {
    (*callback)(std::make_shared<engine::PointerEventData>(eventData));
  } catch (const std::exception& e) {
    engine::Debug::LogException(e.what());
  }
}

void XUIDrag::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
  Tell(onInitializePotentialDrag, eventData);
}

bool XUIDrag::Accepts(const engine::PointerEventData& eventData) const {
  const engine::Vector2 d = eventData.delta;
  switch (restriction) {
    case Restriction::Horizontal:
      // Ties pass, so a delta of (3, 3) or even (0, 0) is accepted.
      return std::fabs(d.x) >= std::fabs(d.y);
    case Restriction::Vertical:
      // The pointer must also be no lower than where it was pressed: a delta y of 4 that takes it
      // from 100 to 104 passes, one of -4 down to 96 does not.
      return std::fabs(d.y) >= 3 && eventData.pressPosition.y <= eventData.position.y;
    case Restriction::None:
      break;
  }
  return true;
}

engine::GameObject* XUIDrag::DragLayer() {
  engine::GameObject* parent = rootParent.Get();
  if (!parent) {
    XLog::LogError("rootParent must set");
    return nullptr;
  }
  if (engine::GameObject* layer = dragRoot.Get()) return layer;
  engine::Transform* found = nullptr;
  // Another XUIDrag with the same rootParent may have made the layer already, so the direct
  // children are searched by name before one is created.
  for (int i = 0; i < parent->transform()->childCount() && !found; ++i) {
    engine::Transform* child = parent->transform()->GetChild(i);
    if (child->gameObject()->name() == DRAG_ROOT) found = child;
  }
  if (!found) {
    engine::GameObject* layer = engine::GameObject::Create(DRAG_ROOT);
    engine::RectTransform::Require(layer);
    found = layer->transform();
    found->SetParent(parent->transform(), true);
    found->set_position(engine::Vector3());
    found->set_localScale(engine::Vector3::one());
    found->set_localPosition(engine::Vector3());
    // As the last sibling, the layer draws over the others.
    found->SetAsLastSibling();
  }
  dragRoot = engine::Ref<engine::GameObject>(found->gameObject());
  return found->gameObject();
}

bool XUIDrag::Prepare() {
  if (dragMode == DragMode::DragNothing) return true;
  engine::RectTransform* origin = engine::RectTransform::Of(gameObject());
  dragOrigin = engine::Ref<engine::RectTransform>(origin);
  // This changes dragMode for good: an object with an XLuaBehaviour is moved itself, even when a
  // copy mode was set.
  if (GetComponent<XLuaBehaviour>()) dragMode = DragMode::DragOrigin;
  if (dragMode == DragMode::DragOrigin) {
    dragTrans = dragOrigin;
    return true;
  }
  engine::GameObject* layer = DragLayer();
  if (!layer || !origin) return false;
  engine::Transform* source = transform();
  engine::GameObject* copy = engine::Instantiate(gameObject());
  if (!copy) return false;
  engine::Transform* ct = copy->transform();
  ct->SetParent(layer->transform(), true);
  ct->set_position(source->position());
  ct->set_localScale(source->localScale());
  ct->set_localPosition(source->localPosition());
  engine::RectTransform* rect = engine::RectTransform::Require(copy);
  rect->set_sizeDelta(origin->sizeDelta());
  dragTrans = engine::Ref<engine::RectTransform>(rect);
  CentreAnchors(rect);
  if (resetChildPivot) {
    for (int i = 0; i < ct->childCount(); ++i)
      if (auto* child = engine::RectTransform::Of(ct->GetChild(i)->gameObject())) CentreAnchors(child);
  }
  // Otherwise the copy under the pointer would catch raycasts meant for what lies beneath it, such
  // as a drop target. Inactive graphics are included.
  for (auto* graphic : copy->GetComponentsInChildren<engine::Graphic>(true)) graphic->set_raycastTarget(false);
  // The copy carries this component too; switched off, it does not take part in the drag.
  if (auto* own = copy->GetComponent<XUIDrag>()) own->set_enabled(false);
  if (dragMode == DragMode::DragCloneHideOrigin) {
    // The source shrinks only after its scale has gone to the copy; earlier, the copy would be
    // zero-sized too and DropCopy would hand that zero back.
    mSourceScale = source->localScale();
    mHidSource = true;
    source->set_localScale(engine::Vector3());
  }
  return true;
}

void XUIDrag::OnBeginDrag(engine::PointerEventData& eventData) {
  if (!Accepts(eventData)) return;
  // A copy mode without a drag layer cannot drag: refused like a restriction.
  if (!Prepare()) return;
  isDraging = true;
  if (XUIScrollItem* relay = scrollItem.Get()) relay->set_enabled(false);
  Tell(onBeginDrag, eventData);
}

void XUIDrag::OnDrag(engine::PointerEventData& eventData) {
  if (engine::RectTransform* moved = dragTrans.Get()) {
    if (dragMode == DragMode::DragOrigin) {
      // The delta is added unscaled: (5, -2) changes the local position by 5 and -2.
      moved->transform()->set_localPosition(moved->transform()->localPosition() +
                                            engine::Vector3(eventData.delta.x, eventData.delta.y, 0));
    } else {
      engine::Vector3 world;
      // A copy goes to the point under the pointer in its own plane; if there is none, it stays
      // where it was.
      if (engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(moved, eventData.position,
                                                                           eventData.pressEventCamera(), world))
        moved->transform()->set_position(world);
    }
  }
  Tell(onDrag, eventData);
}

void XUIDrag::DropCopy() {
  // In DragOrigin mode dragTrans is the source itself, which must not be destroyed here.
  if (dragMode != DragMode::DragClone && dragMode != DragMode::DragCloneHideOrigin) return;
  engine::RectTransform* copy = dragTrans.Get();
  // The source gets the scale it had: the copy's, taken from it before the drag.
  if (mHidSource) {
    mHidSource = false;
    transform()->set_localScale(copy ? copy->transform()->localScale() : mSourceScale);
  }
  dragTrans.Reset();
  if (copy) engine::Destroy(copy->gameObject());
}

void XUIDrag::OnEndDrag(engine::PointerEventData& eventData) {
  DropCopy();
  if (scrollItem.Get()) StartCoroutine(EnableScrollItemLater());
  // Scripts hear of the end while isDraging is still true, but after the copy is dropped and a
  // hidden source has its scale back.
  Tell(onEndDrag, eventData);
  isDraging = false;
}

engine::Task XUIDrag::EnableScrollItemLater() {
  co_await engine::WaitSeconds{0.001f};
  EnableScrollItem();
}

void XUIDrag::EnableScrollItem() {
  if (XUIScrollItem* relay = scrollItem.Get()) relay->set_enabled(true);
}

void XUIDrag::OnDisable() {
  // A drag cut off here has no end-drag to come: undo what it changed.
  if (!isDraging) return;
  isDraging = false;
  DropCopy();
  EnableScrollItem();
}

void XUIDrag::OnDestroy() {
  if (!isDraging) return;
  isDraging = false;
  DropCopy();
}

std::shared_ptr<engine::Component> XUIDrag::Clone() const {
  // The state of a running drag is left out, so a clone made in mid-drag starts idle; Start finds
  // its scrollItem.
  auto c = std::make_shared<XUIDrag>();
  c->onInitializePotentialDrag = onInitializePotentialDrag;
  c->onBeginDrag = onBeginDrag;
  c->onDrag = onDrag;
  c->onEndDrag = onEndDrag;
  c->rootParent = rootParent;
  c->dragMode = dragMode;
  c->resetChildPivot = resetChildPivot;
  c->restriction = restriction;
  c->dragRoot = dragRoot;
  return c;
}

void XUIDrag::RemapReferences(const engine::ObjectRemap& map) {
  // Only these two are copied by Clone; the other references are set by Start or Prepare.
  rootParent = map.Remap(rootParent);
  dragRoot = map.Remap(dragRoot);
}
