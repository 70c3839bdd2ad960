/*
 * Shows a long data list with few item objects: lines of copies are taken from a pool at either
 * end of the content and given back once they lie far enough outside the view. _dataPosHead and
 * _dataPosTail are the data positions of the first and last child of the item root, and inserts
 * and removals move them along with the children. UpdateItems compares the bounds,
 * CheckItemHeadTailOp picks an operation for each end and ProcessItemHeadTail runs it. Initialize
 * must have found the template, the item root and a layout group first. Callbacks may destroy the
 * list, hence the repeated IsDestroyed checks.
 */
#include "ui/XUIScrollRect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "core/XFrameRate.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/LayoutUtility.h"
#include "foundation/XEngineConst.h"
#include "foundation/XEngineState.h"
#include "foundation/XLog.h"
#include "ui/XUIRectMask2D.h"
#include "ui/XUIScrollItem.h"

using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// ---- properties ----

void XUIScrollRect::set_dataPosHead(int value) {
  const int before = _dataPosHead;
  // The field is stored before the callback runs, so a script that reads the head from there sees
  // the new value. Only reaching or leaving 0 is told; a step from 3 to 2 is silent.
  _dataPosHead = value;
  if (onItemReachHead) {
    if (before != 0 && value == 0) Tell(onItemReachHead, true);
    else if (before == 0 && value != 0) Tell(onItemReachHead, false);
  }
}

void XUIScrollRect::set_dataPosTail(int value) {
  const int before = _dataPosTail;
  // The last position comes from the current total, so the total has to be set before the tail.
  // With 20 items, a tail going from 18 to 19 tells true and from 19 back to 18 tells false.
  const int last = dataTotalCount - 1;
  _dataPosTail = value;
  if (onItemReachTail) {
    if (before != last && value == last) Tell(onItemReachTail, true);
    else if (before == last && value != last) Tell(onItemReachTail, false);
  }
}

void XUIScrollRect::set_disableHV(bool value) {
  _disableHV = value;
  CheckUpdateHV();
}

// ---- structure ----

namespace {

// Looks at direct children only and returns the first with the name, or null. The parent itself
// must not be null.
GameObject* DirectChild(const GameObject* parent, const std::string& name) {
  const Transform* t = parent->transform();
  for (int i = 0; t && i < t->childCount(); ++i) {
    Transform* child = t->GetChild(i);
    if (child && child->gameObject() && child->gameObject()->name() == name) return child->gameObject();
  }
  return nullptr;
}

}  // namespace

// Runs each time the list is enabled. The template, root, hidden copy and pool are kept once
// found, so enabling again does not build a second set. An early return leaves everything after it
// unset, such as the content and the pool.
void XUIScrollRect::Initialize() {
  GameObject* self = gameObject();
  if (!self) return;
  if (!itemTemplate) {
    GameObject* t = DirectChild(self, ITEM_TEMPLATE_NAME);
    if (!t) {
      XLog::LogError("Lost ", ITEM_TEMPLATE_NAME);
      return;
    }
    itemTemplate = engine::Ref<GameObject>(t);
    t->SetActive(false);
  }
  if (!itemRoot) {
    GameObject* r = DirectChild(self, ITEM_ROOT_NAME);
    if (!r) {
      XLog::LogError("Lost ", ITEM_ROOT_NAME);
      return;
    }
    itemRoot = engine::Ref<GameObject>(r);
  }
  GameObject* root = itemRoot.Get();
  RectTransform* rootRect = RectTransform::Require(root);
  auto* fitter = root->GetComponent<engine::ContentSizeFitter>();
  if (!fitter) fitter = root->AddComponent<engine::ContentSizeFitter>();
  if (fitter) {
    fitter->set_horizontalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    fitter->set_verticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
  }
  layoutGrid = engine::Ref<engine::GridLayoutGroup>(root->GetComponent<engine::GridLayoutGroup>());
  layoutH = engine::Ref<engine::HorizontalLayoutGroup>(root->GetComponent<engine::HorizontalLayoutGroup>());
  layoutV = engine::Ref<engine::VerticalLayoutGroup>(root->GetComponent<engine::VerticalLayoutGroup>());
  if (!layoutGrid && !layoutH && !layoutV) {
    XLog::LogError("Lost GridLayoutGroup, HorizontalLayoutGroup and VerticalLayoutGroup");
    return;
  }
  set_content(rootRect);
  // Forces the content to the top-left corner. UpdateItems relies on this when it works out the
  // far end of the content from its length.
  IsValidContentAnchorPivot(true);

  // This extra copy only serves to measure: GetItemRange draws a data position into it when no
  // live item is given. It is switched on while measuring, and stands 2000 units to the left
  // meanwhile.
  if (HasLine() && !hideTemplate) {
    GameObject* copy = engine::Instantiate(itemTemplate.Get());
    if (copy) {
      copy->set_name(HIDE_TEMPLATE_NAME);
      copy->transform()->SetParent(self->transform(), false);
      copy->transform()->SetAsFirstSibling();
      RectTransform* r = RectTransform::Require(copy);
      r->set_anchorMin({0.5f, 0.5f});
      r->set_anchorMax({0.5f, 0.5f});
      r->set_pivot({0.5f, 0.5f});
      r->set_offsetMin({0, 0});
      r->set_offsetMax({0, 0});
      Vector3 p = copy->transform()->localPosition();
      p.x -= 2000;
      copy->transform()->set_localPosition(p);
      copy->SetActive(false);
      hideTemplate = engine::Ref<GameObject>(copy);
    }
  }

  // A pool component on an existing child of the right name is reused; otherwise a pool object is
  // created. The template is assigned before InitPool, so it is in place when the pool sets itself
  // up.
  if (!csItemPool) {
    XSimplePool* pool = nullptr;
    if (GameObject* p = DirectChild(self, ITEM_POOL_NAME)) pool = p->GetComponent<XSimplePool>();
    if (!pool) {
      GameObject* p = GameObject::Create(ITEM_POOL_NAME);
      p->transform()->SetParent(self->transform(), false);
      p->transform()->SetAsFirstSibling();
      p->transform()->set_localPosition(Vector3::zero());
      p->transform()->set_localScale(Vector3::one());
      pool = p->AddComponent<XSimplePool>();
    }
    if (pool) {
      csItemPool = engine::Ref<XSimplePool>(pool);
      pool->itemTemplate = itemTemplate;
      pool->InitPool();
    }
  }

  uiRectMask2D = engine::Ref<engine::RectMask2D>(self->GetComponent<XUIRectMask2D>());
  // Comes last so that the hidden copy and the pool object made above get the UI layer too.
  UpdateChildLayer(self->transform(), engine::LayerMask::NameToLayer(XEngineConst::Layer_UI));
}

RectTransform* XUIScrollRect::RootRect() const { return itemRoot ? RectTransform::Of(itemRoot.Get()) : nullptr; }

RectTransform* XUIScrollRect::GetItemByPos(int dataPos) const {
  // A position maps to a child by subtraction: with the head at 12, position 15 is child 3. While
  // a tail insert is under way the tail is already counted but its child is not there yet; the
  // index then equals the child count and the result is null.
  if (!IsDataPosInRange(dataPos) || !itemRoot) return nullptr;
  const Transform* t = itemRoot->transform();
  const int index = dataPos - _dataPosHead;
  if (!t || index >= t->childCount()) return nullptr;
  Transform* child = t->GetChild(index);
  return child ? RectTransform::Of(child->gameObject()) : nullptr;
}

int XUIScrollRect::GetInDrawItemCount() const {
  return itemRoot && itemRoot->transform() ? itemRoot->transform()->childCount() : 0;
}

// Reads the number between the item prefix and the first closing brace; text after the brace is
// ignored. The whole remainder must be a number, so "17x" fails, as does an empty one. A minus
// sign is accepted, which endless lists need because their head can go below 0. On failure pos
// must not be used.
bool XUIScrollRect::ParseDataPos(const std::string& itemName, int& pos) const {
  const auto close = itemName.find('}');
  if (close == std::string::npos) return false;
  std::string text = itemName.substr(0, close);
  const std::string open = ITEM_NAME + "{";
  for (auto at = text.find(open); !open.empty() && at != std::string::npos; at = text.find(open))
    text.erase(at, open.size());
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, pos);
  return ec == std::errc() && end == last && first != last;
}

int XUIScrollRect::GetDataPosByItemName(const std::string& itemName) const {
  int pos = -1;
  if (ParseDataPos(itemName, pos)) return pos;
  XLog::LogError("wrong format of item name | ", itemName);
  return -1;
}

void XUIScrollRect::CheckUpdateIsHorizontal() {
  if (engine::GridLayoutGroup* grid = layoutGrid.Get()) {
    // A fixed number of columns means that lines are added downwards, a fixed number of rows that
    // they are added sideways. A flexible grid leaves the direction as it was.
    if (grid->constraint() == engine::GridLayoutGroup::Constraint::FixedColumnCount) IsHorizontal = false;
    else if (grid->constraint() == engine::GridLayoutGroup::Constraint::FixedRowCount) IsHorizontal = true;
  } else if (layoutH) {
    IsHorizontal = true;
  } else if (layoutV) {
    IsHorizontal = false;
  }
}

void XUIScrollRect::CheckUpdateHV() {
  if (m_MovementType != MovementType::Elastic) XLog::LogError("Only Support MovementType.Elastic");
  CheckUpdateIsHorizontal();
  // Exactly one axis may scroll. The grid must fill across the scroll direction, so that
  // neighbouring children form one line: in a horizontal list with 3 rows, children 0 to 2 are the
  // first column.
  m_Horizontal = IsHorizontal;
  m_Vertical = !IsHorizontal;
  if (engine::GridLayoutGroup* grid = layoutGrid.Get())
    grid->set_startAxis(IsHorizontal ? engine::GridLayoutGroup::Axis::Vertical : engine::GridLayoutGroup::Axis::Horizontal);
  // Checked last because it overrides both flags. IsHorizontal stays as found, since measuring and
  // item handling still need the direction of a locked list.
  if (_disableHV) {
    m_Horizontal = false;
    m_Vertical = false;
  }
}

bool XUIScrollRect::IsValidContentAnchorPivot(bool bForce) {
  RectTransform* c = content();
  if (!c) return false;
  const Vector2 topLeft{0, 1};
  // A forcing call writes the corner and returns false; only a call without bForce answers whether
  // the content is set up as needed.
  if (bForce) {
    c->set_pivot(topLeft);
    c->set_anchorMin(topLeft);
    c->set_anchorMax(topLeft);
    return false;
  }
  return c->pivot() == topLeft && c->anchorMin() == topLeft && c->anchorMax() == topLeft;
}

void XUIScrollRect::UpdateChildLayer(Transform* transParent, int layer) {
  if (!engine::IsAlive(transParent) || !transParent->gameObject()) return;
  transParent->gameObject()->set_layer(layer);
  for (int i = 0; i < transParent->childCount(); ++i) UpdateChildLayer(transParent->GetChild(i), layer);
}

void XUIScrollRect::RectMaskApplyToTrans(Transform* trans, bool bEnable) {
  // Drawn items are clipped from their first frame: their graphics and their renderers.
  auto* mask = dynamic_cast<XUIRectMask2D*>(uiRectMask2D.Get());
  if (!mask || !engine::IsAlive(trans) || !trans->gameObject()) return;
  // The first mask call could take the transform away, so the reference is tested again before the
  // second.
  engine::Ref<engine::Transform> keep(trans);
  mask->ApplyRectMaskToGameObject(trans->gameObject(), bEnable);
  if (keep) mask->ApplyRectMaskToTrans(trans, bEnable);
}

void XUIScrollRect::UpdateMaskBorder() {
  if (auto* mask = dynamic_cast<XUIRectMask2D*>(uiRectMask2D.Get())) mask->UpdateMaskBorder();
}

// ---- items ----

GameObject* XUIScrollRect::TakeItemFromPool() {
  GameObject* go = csItemPool ? csItemPool->GetObjectFromPool(false) : nullptr;
  if (!go) XLog::LogError("XUIScrollRect objectpool get null");
  return go;
}

void XUIScrollRect::GiveBack(GameObject* go) {
  if (!engine::IsAlive(go)) return;
  if (XSimplePool* pool = csItemPool.Get()) pool->ReturnObjectToPool(go->transform());
  // Without a pool to take it the copy goes, but it leaves the item root at once either way.
  if (engine::IsAlive(go) && itemRoot && go->transform()->parent() == itemRoot->transform()) {
    // Detached before it is destroyed, so the child count drops at once. ReturnAll and the removal
    // methods loop on that count and would meet the same child again otherwise.
    go->transform()->SetParent(nullptr, false);
    engine::Destroy(go);
  }
}

// Puts a pooled copy under the item root and draws it. The name has to carry the data position,
// because the copy's position is read back from it when the copy is returned. Gives null when the
// root is missing or when a script destroys the copy on the way.
RectTransform* XUIScrollRect::PlaceNewItem(GameObject* go, int dataPos, FromHeadTail fromHeadTail, bool first) {
  Transform* root = itemRoot ? itemRoot->transform() : nullptr;
  if (!root) {
    GiveBack(go);
    return nullptr;
  }
  go->transform()->SetParent(root, false);
  // In its place before anything is told of it: a callback may look items up by position.
  if (first) go->transform()->SetAsFirstSibling();
  go->set_name(ITEM_NAME + "{" + std::to_string(dataPos) + "}");
  // Switching the copy on can run scripts that destroy it, so it is checked before it is touched
  // again.
  engine::Ref<GameObject> keep(go);
  go->SetActive(true);
  if (!keep) return nullptr;
  RectTransform* item = RectTransform::Require(go);
  DoDrawItem(item, dataPos, fromHeadTail);
  return keep ? RectTransform::Of(keep.Get()) : nullptr;
}

// The relay is attached before the callback and the mask applied after it, so graphics that the
// callback adds are clipped as well. GetItemRange also comes through here with the hidden copy and
// FromHeadTail::None, so onItemDraw handlers can receive an object that is not a shown item.
void XUIScrollRect::DoDrawItem(RectTransform* item, int dataPos, FromHeadTail fromHeadTail) {
  engine::Ref<RectTransform> keep(item);
  if (item->gameObject()) XUIScrollItem::AttachTo(*this, *item->gameObject());
  if (!keep) return;
  Tell(onItemDraw, item, dataPos, fromHeadTail);
  if (!keep) return;
  if (testMode) TestOnDrawItem(item, dataPos);
  if (keep) RectMaskApplyToTrans(item->transform(), true);
}

void XUIScrollRect::ReturnAll() {
  // Tell runs scripts that may destroy this list. The shared pointer keeps the object's memory
  // alive, so that IsDestroyed can still be asked afterwards; the other methods with such a
  // pointer do the same.
  auto keep = shared_from_this();
  while (!IsDestroyed() && GetInDrawItemCount() > 0) {
    // Goes from the last child to the first and reads the position and rectangle before the copy
    // is handed over. Head and tail are not changed here, so the caller has to set them.
    GameObject* go = itemRoot->transform()->GetChild(GetInDrawItemCount() - 1)->gameObject();
    const int pos = GetDataPosByItemName(go->name());
    engine::Ref<RectTransform> rect(RectTransform::Require(go));
    GiveBack(go);
    Tell(onItemReturn, rect.Get(), pos);
  }
}

// ---- lines ----

int XUIScrollRect::GetConstrainCount() const {
  const engine::GridLayoutGroup* grid = layoutGrid.Get();
  if (!grid) return 1;
  // A flexible grid has no fixed number of items in a line, so after the log it is treated as one
  // item per line.
  if (grid->constraint() == engine::GridLayoutGroup::Constraint::Flexible) {
    XLog::LogError("GridLayoutGroup Constraint.Flexible is not supported");
    return 1;
  }
  return grid->constraintCount();
}

float XUIScrollRect::GetItemSpacing() const {
  if (const engine::GridLayoutGroup* grid = layoutGrid.Get()) return grid->spacing()[Axis()];
  if (const auto* h = layoutH.Get()) return h->spacing();
  if (const auto* v = layoutV.Get()) return v->spacing();
  return 0;
}

// Measures one line along the scroll axis. A grid answers from its cell size and ignores the item:
// a cell of 100 with spacing 10 gives 110 with spacing. Otherwise a live item is measured, or the
// position is drawn into the hidden copy, which costs an onItemDraw call. Without a hidden copy
// the length counts as 0.
float XUIScrollRect::GetItemRange(RectTransform* item, int dataPos, bool bWithSpacing) {
  float range = 0;
  if (const engine::GridLayoutGroup* grid = layoutGrid.Get()) {
    range = grid->cellSize()[Axis()];
  } else if (HasLine()) {
    auto measure = [this](RectTransform* r) {
      // An item laying out its own children reports what its last layout found: settle it first.
      if (r->gameObject()->GetComponent<engine::ILayoutGroup>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
      return engine::LayoutUtility::GetPreferredSize(r, Axis());
    };
    if (engine::IsAlive(item)) {
      range = measure(item);
    } else {
      GameObject* hidden = testMode ? testHideTemplate.Get() : hideTemplate.Get();
      if (hidden) {
        engine::Ref<GameObject> keep(hidden);
        hidden->SetActive(true);
        RectTransform* r = RectTransform::Require(hidden);
        // Drawing runs scripts, so the hidden copy is tested before each further use. It is
        // switched off again as soon as its size is known.
        if (keep) DoDrawItem(r, dataPos, FromHeadTail::None);
        if (keep) range = measure(r);
        if (keep) hidden->SetActive(false);
      }
    }
  } else {
    return 0;
  }
  return bWithSpacing ? range + GetItemSpacing() : range;
}

float XUIScrollRect::GetContentChildRange() {
  engine::LayoutGroup* group = layoutGrid ? static_cast<engine::LayoutGroup*>(layoutGrid.Get())
                                          : layoutH ? static_cast<engine::LayoutGroup*>(layoutH.Get())
                                                    : static_cast<engine::LayoutGroup*>(layoutV.Get());
  if (!group) return 0;
  // Recomputes the layout input now instead of waiting for the layout pass, so lines inserted
  // earlier in this frame are counted. The width goes first, as heights may depend on it.
  group->CalculateLayoutInputHorizontal();
  group->CalculateLayoutInputVertical();
  return IsHorizontal ? group->preferredWidth() : group->preferredHeight();
}

float XUIScrollRect::AddContentLen(float contentLen, float addLen) const {
  if (addLen == 0) return contentLen;
  return addLen > 0 ? contentLen + addLen + GetItemSpacing() : contentLen + addLen - GetItemSpacing();
}

void XUIScrollRect::UpdateItemOverflowRange(float itemRange) {
  // The range only grows, and stays at least as large as any line passed in. From 80, a line of
  // 100 raises it to 120; a line of 110 then changes nothing, and one of 130 raises it to 156.
  if (itemRange > 0 && itemRange > itemOverflowRange) itemOverflowRange = itemRange * 1.2f;
}

Vector2 XUIScrollRect::GetItemOffset(float itemRangeMax, bool bReverse) const {
  // Points from head to tail: 120 gives (120, 0) in a horizontal list and (0, -120) in a vertical
  // one, because y grows upwards. bReverse turns it round.
  const float v = bReverse ? -itemRangeMax : itemRangeMax;
  return IsHorizontal ? Vector2(v, 0) : Vector2(0, -v);
}

// Adds one line after the tail and returns its longest item with spacing. The result is -1 when
// the data has ended and 0 when no length was gained; mLastInsertAdded tells whether copies were
// added in that case.
float XUIScrollRect::InsertItemLineToTail() {
  mLastInsertAdded = 0;
  if (dataTotalCount >= 0 && _dataPosTail >= dataTotalCount - 1) return -1;
  const int per = GetConstrainCount();
  // An incomplete last line is filled up first: with 3 per line and 7 children, 2 copies are
  // added, with 6 children 3. The max keeps a constraint count of 0 from dividing by zero; n is
  // then 0 and nothing is added.
  const int n = per - GetInDrawItemCount() % std::max(per, 1);
  if (n <= 0) return 0;
  auto keep = shared_from_this();
  float range = 0;
  for (int i = 0; i < n; ++i) {
    // The copy first: without one the line stops here and head and tail stay as they are.
    GameObject* go = TakeItemFromPool();
    if (!go) break;
    const int pos = _dataPosTail + 1;
    set_dataPosTail(pos);
    // Setting the tail can call onItemReachTail, and a script may refresh or destroy the list from
    // there. If the tail is no longer the one just set, the copy has no place any more and goes
    // back.
    if (IsDestroyed() || _dataPosTail != pos) {
      GiveBack(go);
      break;
    }
    RectTransform* item = PlaceNewItem(go, pos, FromHeadTail::Tail, false);
    if (IsDestroyed()) break;
    ++mLastInsertAdded;
    if (item) range = std::max(range, GetItemRange(item, pos, true));
    // The last line may be short: 20 items at 3 per line end with a line of 2.
    if (dataTotalCount >= 0 && _dataPosTail >= dataTotalCount - 1) break;
  }
  UpdateItemOverflowRange(range);
  return range;
}

float XUIScrollRect::InsertItemLineToHead() {
  mLastInsertAdded = 0;
  const int per = GetConstrainCount();
  // Only whole lines are added at the head, so that lines stay aligned: with 3 per line and the
  // head at 2, nothing happens. An endless list skips this test and may run into negative
  // positions.
  if (dataTotalCount >= 0 && _dataPosHead - per < 0) return 0;
  auto keep = shared_from_this();
  float range = 0;
  for (int i = 0; i < per; ++i) {
    GameObject* go = TakeItemFromPool();
    if (!go) break;
    // Positions are added downwards and each copy becomes the first child, so the children stay in
    // data order: from a head of 6 come 5, 4 and 3.
    const int pos = _dataPosHead - 1;
    set_dataPosHead(pos);
    if (IsDestroyed() || _dataPosHead != pos) {
      GiveBack(go);
      break;
    }
    RectTransform* item = PlaceNewItem(go, pos, FromHeadTail::Head, true);
    if (IsDestroyed()) break;
    ++mLastInsertAdded;
    if (item) range = std::max(range, GetItemRange(item, pos, true));
  }
  if (IsDestroyed()) return range;
  // The lines shown keep their place on the screen.
  MoveContentPosition(IsHorizontal ? Vector2(-range, 0) : Vector2(0, range), OnScrollFromTag::InsertItemLineToHead);
  UpdateItemOverflowRange(range);
  return range;
}

float XUIScrollRect::RemoveItemLineFromHead() {
  if (GetInDrawItemCount() == 0) return 0;
  const bool moving = m_Dragging || m_Velocity.sqrMagnitude() >= kEpsilonSqr;
  // While the list is dragged or still rolling, a finite list keeps its head line if the tail
  // already shows the last item or a single item is left.
  if (moving && dataTotalCount >= 0 && (_dataPosTail == dataTotalCount - 1 || _dataPosHead >= _dataPosTail)) return 0;
  auto keep = shared_from_this();
  const int per = GetConstrainCount();
  float range = 0;
  for (int i = 0; i < per && GetInDrawItemCount() > 0; ++i) {
    GameObject* go = itemRoot->transform()->GetChild(0)->gameObject();
    const int pos = GetDataPosByItemName(go->name());
    engine::Ref<RectTransform> rect(RectTransform::Require(go));
    // Measured before the copy is given back, while it is still laid out under the item root.
    range = std::max(range, GetItemRange(rect.Get(), pos, true));
    GiveBack(go);
    // The head follows before the scripts hear of the return, so positions still match children.
    set_dataPosHead(_dataPosHead + 1);
    if (IsDestroyed()) return range;
    Tell(onItemReturn, rect.Get(), pos);
    if (IsDestroyed() || !itemRoot) return range;
  }
  RectTransform* c = content();
  if (!c) return range;
  // The remaining lines slide towards the start by the removed length, so the content is moved the
  // opposite way and they stay put on the screen: 110 removed moves a horizontal content 110 to
  // the right, a vertical one 110 down. The two remembered positions move along, so a running drag
  // or the speed does not take the shift for movement.
  const Vector2 shift = IsHorizontal ? Vector2(range, 0) : Vector2(0, -range);
  c->set_anchoredPosition(c->anchoredPosition() + shift);
  m_PrevPosition += shift;
  m_ContentStartPosition += shift;
  return range;
}

float XUIScrollRect::RemoveItemLineFromTail() {
  const int per = GetConstrainCount();
  if (GetInDrawItemCount() == 0 || per <= 0) return 0;
  const bool moving = m_Dragging || m_Velocity.sqrMagnitude() >= kEpsilonSqr;
  // While the list moves, a finite list keeps its tail line if the head is still within the first
  // line or a single item is left.
  if (moving && dataTotalCount >= 0 && (_dataPosHead < per || _dataPosHead >= _dataPosTail)) return 0;
  auto keep = shared_from_this();
  float range = 0;
  int removed = 0;
  do {
    const int last = GetInDrawItemCount() - 1;
    GameObject* go = itemRoot->transform()->GetChild(last)->gameObject();
    const int pos = GetDataPosByItemName(go->name());
    engine::Ref<RectTransform> rect(RectTransform::Require(go));
    range = std::max(range, GetItemRange(rect.Get(), pos, true));
    GiveBack(go);
    set_dataPosTail(_dataPosTail - 1);
    if (IsDestroyed()) return range;
    Tell(onItemReturn, rect.Get(), pos);
    if (IsDestroyed() || !itemRoot) return range;
    ++removed;
  } while (GetInDrawItemCount() > 0 && (_dataPosTail + 1) % per != 0 && removed < per);
  return range;
}

void XUIScrollRect::CheckItemHeadTailOp(int& headOp, int& tailOp, float viewMin, float viewMax, float contentMin,
                                        float contentMax) {
  headOp = 0;
  tailOp = 0;
  // For each edge, 1 asks for a line to be inserted, -1 for one to be removed and 0 for nothing.
  // In a vertical list with the widened view from -720 to 120 and the content's lower edge at
  // -660, minOp becomes 1.
  int minOp = 0, maxOp = 0;
  if (viewMin < contentMin) minOp = 1;
  else if (viewMin > contentMin + GetItemRange(GetItemByPos(_dataPosTail), _dataPosTail, true)) minOp = -1;
  if (viewMax > contentMax) maxOp = 1;
  else if (viewMax < contentMax - GetItemRange(GetItemByPos(_dataPosHead), _dataPosHead, true)) maxOp = -1;
  // The lower bound is the left edge in a horizontal list, where the head lies, but the bottom
  // edge in a vertical one, where the tail lies.
  if (IsHorizontal) {
    headOp = minOp;
    tailOp = maxOp;
  } else {
    tailOp = minOp;
    headOp = maxOp;
  }
}

// Runs the tail operation, then the head one, and adds lines until the content is long enough.
// bChange tells whether a line with a length was added or removed; the return value only tells
// that there was something to try.
bool XUIScrollRect::ProcessItemHeadTail(bool& bChange, float viewLen, float contentLen, int headOp, int tailOp) {
  if ((headOp == 0 && tailOp == 0) || (headOp < 0 && tailOp < 0)) return false;
  // In a grid, a removal at one end with nothing asked at the other is paired with an insertion at
  // that other end.
  if (layoutGrid) {
    if (headOp == 0 && tailOp < 0) headOp = 1;
    if (tailOp == 0 && headOp < 0) tailOp = 1;
  }
  auto keep = shared_from_this();
  const bool endless = dataTotalCount < 0;
  // Captured by reference, so each test sees the length as it has grown. With a view of 600 and an
  // overflow range of 120, filling stops once the content exceeds 840.
  auto full = [&] { return contentLen > viewLen + 2 * itemOverflowRange; };
  if (tailOp > 0) {
    float len = InsertItemLineToTail();
    contentLen = AddContentLen(contentLen, len);
    if (len > 0) {
      bChange = true;
      // Stops at the end, when the pool gives nothing, and (without an end) after a line of no
      // length, which would otherwise be added for ever.
      while (!full() && !IsDestroyed()) {
        len = InsertItemLineToTail();
        if (len < 0 || mLastInsertAdded == 0) break;
        contentLen = AddContentLen(contentLen, len);
        if (endless && len == 0) break;
      }
    }
  } else if (tailOp < 0) {
    const float len = RemoveItemLineFromTail();
    contentLen -= len + GetItemSpacing();
    if (len > 0) bChange = true;
  }
  if (IsDestroyed()) return true;
  if (headOp > 0) {
    float len = InsertItemLineToHead();
    contentLen = AddContentLen(contentLen, len);
    if (len > 0) {
      bChange = true;
      while (!full() && !IsDestroyed()) {
        len = InsertItemLineToHead();
        // A length of 0 ends the loop here, because InsertItemLineToHead also returns 0 when no
        // whole line is left before the head.
        if (len <= 0 || mLastInsertAdded == 0) break;
        contentLen = AddContentLen(contentLen, len);
      }
    }
  } else if (headOp < 0) {
    // contentLen is not reduced here, as nothing reads it after this step.
    const float len = RemoveItemLineFromHead();
    if (len > 0) bChange = true;
  }
  return true;
}

bool XUIScrollRect::UpdateItems(engine::Bounds viewBounds, engine::Bounds contentBounds) {
  // Before a refresh, or with nothing to show, there is no line to measure.
  if (!itemRoot || dataTotalCount == 0) return false;
  // A finite list has no positions below 0, so a negative head or tail leaves nothing to work
  // from; in an endless list they are ordinary values.
  if (dataTotalCount > 0 && (_dataPosHead < 0 || _dataPosTail < 0)) return false;
  const int axis = Axis();
  const float viewLen = viewBounds.size()[axis];
  float contentLen = contentBounds.size()[axis];
  float contentMin = contentBounds.min()[axis];
  float contentMax = contentBounds.max()[axis];
  // The content's rectangle has the size of the last layout pass; lines added since (a refresh,
  // an earlier update this frame) are not in it yet. Its top-left corner is right, so the far end
  // is taken from the live items' own length.
  if (IsValidContentAnchorPivot()) {
    contentLen = GetContentChildRange();
    if (IsHorizontal) contentMax = contentMin + contentLen;
    else contentMin = contentMax - contentLen;
  }
  int headOp = 0, tailOp = 0;
  // The view is widened by the overflow range on both sides, so that lines exist before they
  // scroll into sight: a view from -600 to 0 with a range of 120 is tested as -720 to 120.
  CheckItemHeadTailOp(headOp, tailOp, viewBounds.min()[axis] - itemOverflowRange,
                      viewBounds.max()[axis] + itemOverflowRange, contentMin, contentMax);
  bool bChange = false;
  ProcessItemHeadTail(bChange, viewLen, contentLen, headOp, tailOp);
  return bChange;
}

// ---- moves ----

bool XUIScrollRect::SetContentAnchoredPosition(Vector2 position, OnScrollFromTag fromTag) {
  RectTransform* c = content();
  if (!c) return false;
  const Vector2 anchored = c->anchoredPosition();
  // A locked axis keeps its present value, so a slanting drag moves the content only along the
  // list.
  if (!m_Horizontal) position.x = anchored.x;
  if (!m_Vertical) position.y = anchored.y;
  const Vector2 move = position - anchored;
  // With a limit set, a move must reach it on at least one axis: at a limit of 5, a move of 3 is
  // dropped and the content stays. Without a limit only a vanishing move is dropped.
  if (elasticDragLimit != 0) {
    if (!(std::abs(move.x) >= elasticDragLimit || std::abs(move.y) >= elasticDragLimit)) return false;
  } else if (move.sqrMagnitude() < kEpsilonSqr) {
    return false;
  }
  c->set_anchoredPosition(position);
  UpdateBounds(true);
  OnScollContentMove(fromTag);
  return true;
}

void XUIScrollRect::MoveContentPosition(float moveDelta, OnScrollFromTag fromTag) {
  if (moveDelta == 0) return;
  // A positive delta scrolls towards the tail: 50 moves the content 50 to the left or, in a
  // vertical list, 50 up.
  MoveContentPosition(IsHorizontal ? Vector2(-moveDelta, 0) : Vector2(0, moveDelta), fromTag);
}

void XUIScrollRect::MoveContentPosition(Vector2 moveOffset, OnScrollFromTag fromTag) {
  RectTransform* c = content();
  if (!c || moveOffset.sqrMagnitude() < kEpsilonSqr) return;
  c->set_anchoredPosition(c->anchoredPosition() + moveOffset);
  // The previous and drag start positions shift with the content, so the correction counts neither
  // as speed nor as part of the drag. Axis locks and elasticDragLimit do not apply to this kind of
  // move.
  m_PrevPosition += moveOffset;
  m_ContentStartPosition += moveOffset;
  UpdateBounds(true);
  OnScollContentMove(fromTag);
}

bool XUIScrollRect::OnLateUpdate_PositionByVelocity(Vector2 position) {
  // Returns false when there is nothing to do here: in centre mode, during a scripted scroll or at
  // rest. Past these tests it returns true even if the move was too small for
  // SetContentAnchoredPosition to carry out.
  if (_centerMode || scrolling || m_Velocity.sqrMagnitude() < kEpsilonSqr) return false;
  RectTransform* c = content();
  if (!c) return false;
  if (m_MovementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
  SetContentAnchoredPosition(position, OnScrollFromTag::OnLateUpdate_PositionByVelocity);
  return true;
}

void XUIScrollRect::StopMovement() {
  UScrollRect::StopMovement();
  // A scripted scroll has to end too, or it would go on moving the content after the speed is
  // gone.
  scrolling = false;
}

void XUIScrollRect::OnBeginDrag(engine::PointerEventData& eventData) {
  UScrollRect::OnBeginDrag(eventData);
  // The base handler decides whether the drag is accepted; a refused one must not overwrite the
  // point that OnEndDrag measures from.
  if (!m_Dragging) return;
  if (isUseFrameRate) XFrameRate::RaiserFrameRate();
  centerDragBeginPoint = eventData.position;
}

void XUIScrollRect::OnEndDrag(engine::PointerEventData& eventData) {
  UScrollRect::OnEndDrag(eventData);
  if (eventData.button != engine::PointerEventData::InputButton::Left) return;
  // The signed way of the pointer along the list since the drag began: from 300 to 180 gives -120.
  // Less than 0.001 counts as no movement. The time is unscaled, so a changed time scale does not
  // affect what is measured from it.
  float offset = (eventData.position - centerDragBeginPoint)[Axis()];
  if (std::abs(offset) < 0.001f) offset = 0;
  centerDragEndOffset = offset;
  _centerDragEndTime = engine::Time::unscaledTime();
}

void XUIScrollRect::OnApplicationFocus(bool hasFocus) {
  // The release of the pointer may not arrive once the focus is lost, and the list would stay in
  // its dragging state. OnEndDrag is not run, so the offset and time of the last drag remain.
  if (!hasFocus) m_Dragging = false;
}

// ---- life cycle ----

void XUIScrollRect::OnEnable() {
  UScrollRect::OnEnable();
  Initialize();
}

void XUIScrollRect::OnDisable() {
  // Dropped on disabling, so whoever needs this callback has to set it again after the list is
  // enabled.
  onScrollLateUpdate = nullptr;
  UScrollRect::OnDisable();
}

void XUIScrollRect::OnDestroy() { onScrollLateUpdate = nullptr; }

void XUIScrollRect::LateUpdate() {
  // A camera shot is capturing this frame: nothing moves.
  if (XEngineState::IsPostCameraShotting) return;
  // The steps may end in scripts that destroy the list. The object is held until the end of the
  // method, and the remaining steps are left out once it is destroyed.
  auto keep = shared_from_this();
  ScrollLateUpdate();
  if (IsDestroyed()) return;
  SingleLineCenter_OnLateUpdate();
  FrameFill_OnLateUpdate();
  if (IsDestroyed()) return;
  CenterMode_OnLateUpdate();
  if (IsDestroyed()) return;
  ScrollTo_OnLateUpdate();
  if (IsDestroyed()) return;
  ScrollStatus_OnLateUpdate();
}

// Copies the settings and the references as they stand, so at first the references still point at
// the source's objects. Head, tail and the item callbacks are not copied here; the copy needs its
// own callbacks and a refresh. A new setting has to be added here, or clones get its default.
void XUIScrollRect::CopyListState(XUIScrollRect& to) const {
  CopyScrollRectState(to);
  to.testTemplate = testTemplate;
  to.testHideTemplate = testHideTemplate;
  to.itemTemplate = itemTemplate;
  to.hideTemplate = hideTemplate;
  to.itemRoot = itemRoot;
  to.csItemPool = csItemPool;
  to.layoutGrid = layoutGrid;
  to.layoutH = layoutH;
  to.layoutV = layoutV;
  to.uiRectMask2D = uiRectMask2D;
  to.dataTotalCount = dataTotalCount;
  to.dataViewColCount = dataViewColCount;
  to.elasticDragLimit = elasticDragLimit;
  to.elasticDragRange = elasticDragRange;
  to.itemOverflowRange = itemOverflowRange;
  to.refreshMode = refreshMode;
  to.refreshCustom = refreshCustom;
  to.refreshScrollMode = refreshScrollMode;
  to.scrollMode = scrollMode;
  to.scrollCustom = scrollCustom;
  to.scrollSpeed = scrollSpeed;
  to.scrollElasticStop = scrollElasticStop;
  to.isUseFrameRate = isUseFrameRate;
  to.centerSingleLineMode = centerSingleLineMode;
  to.frameFillMode = frameFillMode;
  to._centerMode = _centerMode;
  to.centerDragNextItemRatio = centerDragNextItemRatio;
  to.bMoveOne = bMoveOne;
  to.centerDragEndVelocity = centerDragEndVelocity;
  to.IsHorizontal = IsHorizontal;
  to._disableHV = _disableHV;
  to._button1 = _button1;
}

std::shared_ptr<engine::Component> XUIScrollRect::Clone() const {
  auto c = std::make_shared<XUIScrollRect>();
  CopyListState(*c);
  return c;
}

// Turns the copied references to the clone's own objects. Initialize keeps a template, root or
// pool that is already set, so a reference left out here would go on pointing at the source, and
// the clone could put its items into the source's item root.
void XUIScrollRect::RemapReferences(const engine::ObjectRemap& map) {
  RemapScrollRectReferences(map);
  testTemplate = map.Remap(testTemplate);
  testHideTemplate = map.Remap(testHideTemplate);
  itemTemplate = map.Remap(itemTemplate);
  hideTemplate = map.Remap(hideTemplate);
  itemRoot = map.Remap(itemRoot);
  csItemPool = map.Remap(csItemPool);
  layoutGrid = map.Remap(layoutGrid);
  layoutH = map.Remap(layoutH);
  layoutV = map.Remap(layoutV);
  uiRectMask2D = map.Remap(uiRectMask2D);
}
