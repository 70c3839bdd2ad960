// The list's refresh to a position, drawing again, filling the viewport (at once or one line a
// frame), clearing, and the test mode that fills a list with generated placeholder items.
#include <algorithm>

#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "foundation/XMath.h"
#include "ui/XUIScrollRect.h"

using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;

// ---- refresh ----

void XUIScrollRect::DoRefreshToTarget(RefreshTo toMode, int toCustom, ScrollTo toScrollMode, bool bScrollTo) {
  // With items on screen, DrawCurrent redraws them in place and leaves position and scroll alone.
  // With none drawn it goes on to a full refresh, where the default case starts at position 0.
  if (toMode == RefreshTo::DrawCurrent && GetInDrawItemCount() > 0) {
    DrawItemAll();
    return;
  }
  // Keeps the object in memory through calls that may destroy the component, so the IsDestroyed
  // checks below still read a valid object.
  auto keep = shared_from_this();
  StopMovement();
  // Stays -1 until the fill call has returned; leaving early on destruction does not set it back
  // to 0.
  itemInitReady = -1;
  CheckUpdateHV();
  overRangeMax = false;

  const int last = dataTotalCount - 1;
  // The lower bound last: an empty list starts at 0 and never draws position -1.
  auto clampPos = [last](int p) { return std::max(std::min(p, last), 0); };
  // head is the first position to draw and custom the position asked for. They differ when the
  // target is to be centred.
  int head = 0;
  int custom = 0;
  switch (toMode) {
    case RefreshTo::Current:
      head = dataTotalCount == 0 ? 0 : GetDataPosOnCurrentFirst();
      break;
    case RefreshTo::Custom:
      custom = clampPos(toCustom);
      head = custom;
      if (toScrollMode == ScrollTo::AnchorCenter) {
        // Starts half a view earlier so that the target lands in the middle: position 10 with 5
        // columns gives head 10 - 2 = 8. Near the start the clamp wins: position 1 gives -1, so
        // head is 0.
        head = clampPos(custom - (GetDataViewColCount() - 1) / 2);
        centerSetDataPos = custom;
      }
      if (_centerMode) centerSetDataPos = custom;
      break;
    case RefreshTo::Bottom:
      head = GetDataPosOnLastPageFirst(overRangeMax, RefreshTo::Bottom);
      break;
    default: head = 0; break;
  }
  set_dataPosHead(head);
  if (IsDestroyed()) return;
  // The drawn range includes both ends, so a tail one below the head means nothing is drawn: head
  // 8 gives tail 7. This has to be set before the fill, which adds lines at the tail.
  set_dataPosTail(head - 1);
  if (IsDestroyed()) return;
  ReturnAll();
  if (IsDestroyed()) return;
  // In frame fill mode this merely arms the filling, so the scroll at the end is then requested
  // before the new lines exist.
  TryFillItems(true);
  if (IsDestroyed()) return;
  itemInitReady = 0;

  // -1 means no scrolling. Current and the DrawCurrent fallback keep it unless the AnchorBottom
  // rule below replaces it.
  int target = -1;
  ScrollTo mode = toScrollMode;
  bool centred = false;
  switch (toMode) {
    case RefreshTo::Top:
      target = 0;
      if (mode == ScrollTo::None) mode = ScrollTo::AnchorTop;
      break;
    case RefreshTo::Bottom:
      if (mode == ScrollTo::None) mode = ScrollTo::AnchorBottom;
      // Replaces even a scroll mode the caller chose, when the list has lines and overRangeMax is
      // still false after the head was worked out.
      if (HasLine() && !overRangeMax) mode = ScrollTo::Top;
      target = last;
      break;
    case RefreshTo::Custom:
      if (mode == ScrollTo::None) mode = ScrollTo::AnchorTop;
      if (mode == ScrollTo::AnchorCenter) {
        _centerDataPos = -1;
        // Aims at the requested position itself; head lies up to half a view before it.
        target = custom;
        centred = true;
      } else {
        target = head;
      }
      break;
    default: target = -1; break;
  }
  // AnchorBottom goes to the last item whichever refresh was asked for, Current included. In an
  // empty list last is -1, which also means no scrolling.
  if (!centred && mode == ScrollTo::AnchorBottom) target = last;
  if (target != -1 && bScrollTo) DoScrollToTarget(mode, target);
}

// ---- drawing again ----

void XUIScrollRect::DrawItemByPos(int dataPos) {
  // A position without an item object is not drawn directly; the list is filled at its tail
  // instead, if the viewport still has room.
  if (RectTransform* item = GetItemByPos(dataPos)) DoDrawItem(item, dataPos, FromHeadTail::None);
  else TryFillItems(false);
}

void XUIScrollRect::DrawItemAll() {
  auto keep = shared_from_this();
  // The tail is read again on each pass, so a draw that moves it changes where the loop ends, and
  // one that destroys the component stops it.
  for (int p = _dataPosHead; p <= _dataPosTail && !IsDestroyed(); ++p)
    if (RectTransform* item = GetItemByPos(p)) DoDrawItem(item, p, FromHeadTail::None);
}

// ---- filling ----

void XUIScrollRect::TryFillItems(bool isFromInit) {
  // After a refresh the count starts from 0 because the old items have just been returned;
  // otherwise the length already in the content counts towards the viewport.
  float filled = isFromInit ? 0 : GetContentChildRange();
  if (frameFillMode) {
    frameFillRangeNow = filled;
    frameFilling = true;
    return;
  }
  auto keep = shared_from_this();
  const float viewLen = ViewLength();
  // Adds lines until they cover the viewport: a length of 500 with lines of 120 takes five,
  // reaching 600. A negative length or a line that added no items ends the loop early.
  while (filled < viewLen && !IsDestroyed()) {
    const float len = InsertItemLineToTail();
    if (len < 0 || mLastInsertAdded == 0) break;
    filled += len;
    // Without an end, lines of no length would be added for ever.
    if (dataTotalCount < 0 && len == 0) break;
  }
}

// Does one pass of the TryFillItems loop per call, with the same stop conditions. The running
// length lives in frameFillRangeNow between calls, and the viewport length is read afresh, so a
// resize during filling counts.
void XUIScrollRect::FrameFill_OnLateUpdate() {
  if (!frameFilling) return;
  // Covers a viewport that was already full when filling was armed: no line is added.
  if (frameFillRangeNow >= ViewLength()) {
    frameFilling = false;
    return;
  }
  const float len = InsertItemLineToTail();
  if (IsDestroyed()) return;
  if (len < 0 || mLastInsertAdded == 0 || (dataTotalCount < 0 && len == 0)) {
    frameFilling = false;
    return;
  }
  frameFillRangeNow += len;
  if (frameFillRangeNow >= ViewLength()) frameFilling = false;
}

// ---- clearing ----

void XUIScrollRect::ClearItemList() {
  auto keep = shared_from_this();
  StopMovement();
  // Must come before the head is reset, since the test for being at the head needs position 0.
  if (onItemReachHead && _dataPosHead == 0) Tell(onItemReachHead, false);
  if (IsDestroyed()) return;
  _dataPosHead = -1;
  set_dataPosTail(-1);
  if (IsDestroyed()) return;
  dataTotalCount = 0;
  ReturnAll();
}

void XUIScrollRect::ClearAllScrollItems(bool withPool) {
  // The list is emptied first, so the pool is cleared and set up again after the drawn items have
  // been returned.
  ClearItemList();
  if (IsDestroyed() || !withPool) return;
  if (XSimplePool* pool = csItemPool.Get()) {
    pool->ClearPool();
    pool->InitPool();
  }
}

// ---- test mode ----

namespace {

// Both anchors sit on one point and both offsets are zero, so the rect has no size until the
// caller sets one.
void TopLeft(RectTransform* r) {
  r->set_anchorMin({0, 1});
  r->set_anchorMax({0, 1});
  r->set_pivot({0, 1});
  r->set_offsetMin({0, 0});
  r->set_offsetMax({0, 0});
}

// Looks at direct children and returns the first match, or null. The parent must not be null.
GameObject* ChildNamed(const GameObject* parent, const std::string& name) {
  const Transform* t = parent->transform();
  for (int i = 0; t && i < t->childCount(); ++i)
    if (Transform* c = t->GetChild(i); c && c->gameObject() && c->gameObject()->name() == name) return c->gameObject();
  return nullptr;
}

}  // namespace

void XUIScrollRect::TestAddRectTransformAnchorTopLeft(GameObject* go) {
  if (engine::IsAlive(go)) TopLeft(RectTransform::Require(go));
}

void XUIScrollRect::TestAddRectTransformAnchorStretch(GameObject* go) {
  if (!engine::IsAlive(go)) return;
  RectTransform* r = RectTransform::Require(go);
  // Anchors in opposite corners with zero offsets make the rect fill its parent and follow its
  // size.
  r->set_anchorMin({0, 0});
  r->set_anchorMax({1, 1});
  r->set_pivot({0.5f, 0.5f});
  r->set_offsetMin({0, 0});
  r->set_offsetMax({0, 0});
}

void XUIScrollRect::TestAddChildItem(RectTransform* rectTransParent, Vector2 pos) {
  if (!engine::IsAlive(rectTransParent)) return;
  // Numbering starts at 1, giving child1, child2 and so on. TestOnDrawItem finds the children by
  // these names, so both places must change together.
  const int index = rectTransParent->transform()->childCount() + 1;
  GameObject* child = GameObject::Create("child" + std::to_string(index));
  child->transform()->SetParent(rectTransParent->transform(), false);
  TestAddRectTransformAnchorTopLeft(child);
  // The parameter pos is used as the child's size, not as its position.
  RectTransform::Of(child)->set_sizeDelta(pos);
  if (auto* image = child->AddComponent<engine::Image>()) image->set_type(engine::Image::Type::Sliced);
  GameObject* label = GameObject::Create("text");
  label->transform()->SetParent(child->transform(), false);
  TestAddRectTransformAnchorStretch(label);
  if (auto* text = label->AddComponent<engine::Text>()) {
    text->set_text("text");
    text->set_fontSize(20);
    text->set_color(engine::Color::black());
  }
}

void XUIScrollRect::TestCreateTemplate() {
  GameObject* self = gameObject();
  if (!self) return;
  if (GameObject* old = ChildNamed(self, TEST_TEMPLATE_NAME)) engine::DestroyImmediate(old);
  GameObject* tpl = GameObject::Create(TEST_TEMPLATE_NAME);
  tpl->transform()->SetParent(self->transform(), false);
  tpl->transform()->SetAsFirstSibling();
  TestAddRectTransformAnchorTopLeft(tpl);
  RectTransform* rect = RectTransform::Of(tpl);
  TestAddChildItem(rect, {100, 100});
  // A grid item has one fixed child. A list item gets three of different sizes, of which
  // TestOnDrawItem shows one, so that line lengths vary.
  if (!layoutGrid) {
    TestAddChildItem(rect, {150, 50});
    TestAddChildItem(rect, {50, 150});
  }
  // Switched off before the copy below is made from it.
  tpl->SetActive(false);
  testTemplate = engine::Ref<GameObject>(tpl);

  if (GameObject* old = ChildNamed(self, TEST_HIDE_TEMPLATE_NAME)) engine::DestroyImmediate(old);
  GameObject* copy = engine::Instantiate(tpl);
  if (!copy) return;
  copy->set_name(TEST_HIDE_TEMPLATE_NAME);
  copy->transform()->SetParent(self->transform(), false);
  copy->transform()->SetAsFirstSibling();
  RectTransform* r = RectTransform::Require(copy);
  r->set_anchorMin({0.5f, 0.5f});
  r->set_anchorMax({0.5f, 0.5f});
  r->set_pivot({0.5f, 0.5f});
  r->set_offsetMin({0, 0});
  r->set_offsetMax({0, 0});
  engine::Vector3 p = copy->transform()->localPosition();
  // Moves the copy 2000 units left of the parent's centre.
  p.x -= 2000;
  copy->transform()->set_localPosition(p);
  copy->SetActive(false);
  testHideTemplate = engine::Ref<GameObject>(copy);
}

void XUIScrollRect::TestOnDrawItem(RectTransform* rectTrans, int dataPos) {
  if (!engine::IsAlive(rectTrans)) return;
  GameObject* item = rectTrans->gameObject();
  auto label = [dataPos](GameObject* child) {
    if (!child) return;
    if (GameObject* t = ChildNamed(child, "text"))
      if (auto* text = t->GetComponent<engine::Text>()) text->set_text(std::to_string(dataPos));
  };
  if (layoutGrid) {
    label(ChildNamed(item, "child1"));
    return;
  }
  // Picks the child to show; the others are switched off, since a reused item may still show its
  // earlier choice.
  const int chosen = XRandom::Random(0, 3);
  GameObject* shown = nullptr;
  for (int i = 0; i < 3; ++i) {
    GameObject* child = ChildNamed(item, "child" + std::to_string(i + 1));
    if (!child) continue;
    child->SetActive(i == chosen);
    if (i == chosen) shown = child;
  }
  if (!shown) return;
  auto* element = item->GetComponent<engine::LayoutElement>();
  if (!element) element = item->AddComponent<engine::LayoutElement>();
  // The shown child's size becomes the item's preferred size, so child2 makes it 150 wide and 50
  // high.
  const Vector2 size = RectTransform::Of(shown)->sizeDelta();
  if (element) {
    element->set_preferredWidth(size.x);
    element->set_preferredHeight(size.y);
  }
  label(shown);
}

// Works as a switch: one call puts the generated template into the pool and refreshes, the next
// restores the real template and clears the pool without refreshing.
void XUIScrollRect::TestMode() {
  if (!testMode) {
    Initialize();
    testMode = true;
    TestCreateTemplate();
    if (XSimplePool* pool = csItemPool.Get()) {
      pool->itemTemplate = testTemplate;
      pool->ClearPool();
    }
    RefreshToTarget();
    return;
  }
  if (XSimplePool* pool = csItemPool.Get()) {
    // Destroys the template in the pool unless it is the list's own, which is put back on the next
    // line.
    if (GameObject* tpl = pool->itemTemplate.Get(); tpl && tpl != itemTemplate.Get()) engine::DestroyImmediate(tpl);
    pool->itemTemplate = itemTemplate;
    pool->ClearPool();
  }
  testMode = false;
}
