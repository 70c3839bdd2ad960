// The list's positions: normalised positions and bars estimated from the live items, scrolling
// at a fixed speed to a position with an alignment, centring on the item nearest the middle,
// the single-line centring of a grid, the scroll status callback, and the page arithmetic.
#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "ui/XUIScrollRect.h"

using engine::Bounds;
using engine::Mathf;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

Bounds RectBounds(const RectTransform* rect) {
  const engine::Rect r = rect->rect();
  return Bounds(Vector3(r.center().x, r.center().y, 0), Vector3(r.width, r.height, 0));
}

}  // namespace

// Measured afresh from the view's rect, unlike the stored m_ViewBounds. Without a view the box is
// empty, so ViewLength gives 0.
Bounds XUIScrollRect::ViewBoundsNow() {
  RectTransform* view = viewRect();
  return view ? RectBounds(view) : Bounds();
}

float XUIScrollRect::ViewLength() { return ViewBoundsNow().size()[Axis()]; }

// ---- normalised positions and bars ----

float XUIScrollRect::GetHorizontalNormalizedPosition() {
  // With no entries, no end limits or fewer than two live positions there is nothing to estimate
  // from, so the middle is reported; this also keeps the divisor below above zero.
  if (dataTotalCount <= 0 || _dataPosHead >= _dataPosTail) return 0.5f;
  // The live run stands for the whole list. With head 10, tail 20 and a content width of 1000,
  // step is 100; 50 entries then give a virtual length of 5000, starting 1000 left of the live
  // content.
  const float step = m_ContentBounds.size().x / static_cast<float>(_dataPosTail - _dataPosHead);
  const float virtualLen = step * static_cast<float>(dataTotalCount);
  const float virtualMin = m_ContentBounds.min().x - step * static_cast<float>(_dataPosHead);
  const float viewWidth = m_ViewBounds.size().x;
  // When the whole list fits there is no travel to divide by, so the answer is one end or the
  // other.
  if (virtualLen <= viewWidth) return virtualMin < m_ViewBounds.min().x ? 1.0f : 0.0f;
  return (m_ViewBounds.min().x - virtualMin) / (virtualLen - viewWidth);
}

// Same estimate as the horizontal one, but measured down from the top, because the head is the
// upper end: 0 means the list's top meets the view's top, 1 means its bottom meets the view's
// bottom.
float XUIScrollRect::GetVerticalNormalizedPosition() {
  if (dataTotalCount <= 0 || _dataPosHead >= _dataPosTail) return 0.5f;
  const float step = m_ContentBounds.size().y / static_cast<float>(_dataPosTail - _dataPosHead);
  const float virtualLen = step * static_cast<float>(dataTotalCount);
  const float virtualMax = m_ContentBounds.max().y + step * static_cast<float>(_dataPosHead);
  const float viewHeight = m_ViewBounds.size().y;
  if (virtualLen <= viewHeight) return virtualMax > m_ViewBounds.max().y ? 1.0f : 0.0f;
  return (virtualMax - m_ViewBounds.max().y) / (virtualLen - viewHeight);
}

// Inverse of the two getters, using the same step and virtual length. For a virtual length of
// 5000, a view of 400 and a value of 0.5, the list's start ends up 2300 before the view's start.
void XUIScrollRect::SetNormalizedPosition(float value, int axis) {
  if (dataTotalCount <= 0 || _dataPosHead >= _dataPosTail) return;
  // The bounds are read below, so the layout and then the bounds must be current first; stale ones
  // would give a wrong step and a wrong jump.
  EnsureLayoutHasRebuilt();
  UpdateBounds(false);
  RectTransform* c = content();
  if (!c) return;
  const float step = m_ContentBounds.size()[axis] / static_cast<float>(_dataPosTail - _dataPosHead);
  const float virtualLen = step * static_cast<float>(dataTotalCount);
  Vector3 local = c->transform()->localPosition();
  float newLocal = local[axis];
  if (axis == 0) {
    const float virtualMin = m_ContentBounds.min().x - step * static_cast<float>(_dataPosHead);
    newLocal = local.x + m_ViewBounds.min().x - (virtualLen - m_ViewBounds.size().x) * value - virtualMin;
  } else {
    const float virtualMax = m_ContentBounds.max().y + step * static_cast<float>(_dataPosHead);
    newLocal = local.y - (virtualMax - (virtualLen - m_ViewBounds.size().y) * value - m_ViewBounds.max().y);
  }
  if (std::abs(newLocal - local[axis]) <= 0.01f) return;
  local[axis] = newLocal;
  c->transform()->set_localPosition(local);
  // Speed left over from earlier movement would carry the content away from the position just set.
  m_Velocity[axis] = 0;
  UpdateBounds(true);
  OnScollContentMove(OnScrollFromTag::SetNormalizedPosition);
}

void XUIScrollRect::UpdateScrollbars(Vector2 offset) {
  const Vector3 contentSize = m_ContentBounds.size();
  const Vector3 viewSize = m_ViewBounds.size();
  // Share of the list covered by the live run. With head 10 and tail 20 of 50 it is 0.2; a view of
  // 400 over a content of 1000 then gives a bar size of 0.08. The offset shortens the visible part
  // and so shrinks the bar. Without an end limit the bar is full size.
  const float share = dataTotalCount > 0 ? static_cast<float>(_dataPosTail - _dataPosHead) / static_cast<float>(dataTotalCount) : 0;
  auto size = [&](int axis) {
    if (contentSize[axis] <= 0 || dataTotalCount <= 0) return 1.0f;
    return Mathf::Clamp01(share * (viewSize[axis] - std::abs(offset[axis])) / contentSize[axis]);
  };
  if (UScrollbar* bar = m_HorizontalScrollbar.Get()) {
    bar->set_size(size(0));
    bar->set_value(horizontalNormalizedPosition());
  }
  if (UScrollbar* bar = m_VerticalScrollbar.Get()) {
    bar->set_size(size(1));
    bar->set_value(verticalNormalizedPosition());
  }
}

bool XUIScrollRect::OnUpdateBounds() {
  if (_centerMode) {
    // The first and last items can stand in the middle without being pulled back.
    m_ContentBounds.Expand(ViewBoundsNow().size()[Axis()]);
  }
  UpdateMaskBorder();
  return false;
}

// ---- item boxes ----

Bounds XUIScrollRect::GetItemBounds(int dataPos) {
  // A position that is not live gives an empty box, so its size reads 0. Check that the item
  // exists before trusting a comparison with the box.
  RectTransform* item = GetItemByPos(dataPos);
  return item ? GetItemBounds(item) : Bounds();
}

Bounds XUIScrollRect::GetItemBounds(RectTransform* rectTrans) {
  if (!content() || !engine::IsAlive(rectTrans)) return Bounds();
  return InternalGetBounds(rectTrans);
}

float XUIScrollRect::GetItemBoundsSize(int dataPos) { return GetItemBounds(dataPos).size()[Axis()]; }

float XUIScrollRect::GetItemBoundsCenterOffset(int dataPos) {
  RectTransform* item = GetItemByPos(dataPos);
  return item ? GetItemBoundsCenterOffset(item) : 0.0f;
}

// Signed distance from the middle of the view along the scrolling axis, positive when the item
// lies towards the tail (right or below). With the view centre at y -200 and the item at y -350 it
// is 150.
float XUIScrollRect::GetItemBoundsCenterOffset(RectTransform* rectTrans) {
  if (!content() || !engine::IsAlive(rectTrans)) return 0;
  const Bounds item = GetItemBounds(rectTrans);
  const Bounds view = ViewBoundsNow();
  const float offset = IsHorizontal ? item.center.x - view.center.x : view.center.y - item.center.y;
  return std::abs(offset) < 0.001f ? 0.0f : offset;
}

// Turns the offset into the content move that brings the item to the middle: left for an item on
// the right, up for an item below.
Vector2 XUIScrollRect::GetItemBoundsCenterV2Offset(int dataPos) {
  const float offset = GetItemBoundsCenterOffset(dataPos);
  return IsHorizontal ? Vector2(-offset, 0) : Vector2(0, offset);
}

bool XUIScrollRect::IsItemInViewBounds(int dataPos) {
  const Bounds item = GetItemBounds(dataPos);
  const Bounds view = ViewBoundsNow();
  const int axis = Axis();
  return item.min()[axis] >= view.min()[axis] - 0.001f && item.max()[axis] <= view.max()[axis] + 0.001f;
}

// On a tie the earlier position wins. With no live items the head is -1, the loop ends at once and
// 0 is returned.
int XUIScrollRect::GetDataPosOfCenterNearest() {
  int best = 0;
  float bestOffset = 0;
  bool found = false;
  for (int p = _dataPosHead; p <= _dataPosTail && p != -1; ++p) {
    if (!GetItemByPos(p)) continue;
    const float offset = std::abs(GetItemBoundsCenterOffset(p));
    if (!found || offset < bestOffset) {
      found = true;
      best = p;
      bestOffset = offset;
    }
  }
  return best;
}

int XUIScrollRect::GetDataPosOnCurrentFirst() {
  if (dataTotalCount == 0) return 0;
  // The item is looked up before the view test, which would otherwise judge a missing item by its
  // empty box. An item cut off by the view's edge does not count.
  for (int p = _dataPosHead; p <= _dataPosTail && p != -1; ++p)
    if (GetItemByPos(p) && IsItemInViewBounds(p)) return p;
  return 0;
}

// ---- pages ----

int XUIScrollRect::GetDataViewColCount() const {
  // A count set by hand wins over the one computed from the cell size; a list without a grid gives
  // 0. Partly visible lines count: a view of 500 with lines of 120 gives 5.
  if (dataViewColCount > 0) return dataViewColCount;
  const engine::GridLayoutGroup* grid = layoutGrid.Get();
  if (!grid) return 0;
  const int axis = Axis();
  const float line = grid->cellSize()[axis] + grid->spacing()[axis];
  auto* self = const_cast<XUIScrollRect*>(this);
  const float quotient = std::ceil(self->ViewLength() / line);
  // A cell size plus spacing of 0 makes the division infinite or not a number, which must not
  // reach the cast to int.
  if (!std::isfinite(quotient)) return 1;
  return std::max(static_cast<int>(quotient), 1);
}

int XUIScrollRect::GetDataPosOfFirstCol(int dataPos, int constraintCnt) {
  // A count of 0 from a script would divide by zero: a line of one.
  if (constraintCnt <= 0) constraintCnt = 1;
  return dataPos - dataPos % constraintCnt;
}

// Last position of the line holding dataPos: with 5 per line, 12 gives 14. It can lie past the end
// of the data when the last line is short.
int XUIScrollRect::GetDataPosOfLastCol(int dataPos, int constraintCnt) {
  if (constraintCnt <= 0) constraintCnt = 1;
  return dataPos + constraintCnt - dataPos % constraintCnt - 1;
}

// Gives the position where the first page is filled, not position 0. In a grid that is the start
// of the page's last line: 5 per line and 5 lines give 20. In a row or column, lengths are added
// from position 0 until they reach the view length; if they never do, the last position is the
// answer.
int XUIScrollRect::GetDataPosOnFirstPageFirst() {
  if (dataTotalCount <= 0) return 0;
  int answer = 0;
  if (layoutGrid) {
    answer = GetConstrainCount() * (GetDataViewColCount() - 1);
  } else if (HasLine()) {
    const float viewLen = ViewLength();
    float sum = 0;
    answer = dataTotalCount - 1;
    for (int p = 0; p < dataTotalCount; ++p) {
      sum += GetItemRange(GetItemByPos(p), p, true);
      if (sum >= viewLen) {
        answer = p;
        break;
      }
    }
  }
  return std::clamp(answer, 0, dataTotalCount - 1);
}

// overRectRangeMax is set to true when a row or column reaches the view length and is otherwise
// left untouched, so the caller must initialise it. In a grid, 43 entries at 5 per line and 5
// lines in view give 40 - 20 = 20.
int XUIScrollRect::GetDataPosOnLastPageFirst(bool& overRectRangeMax, RefreshTo toMode) {
  if (dataTotalCount <= 0) return 0;
  int answer = 0;
  if (layoutGrid) {
    const int per = GetConstrainCount();
    answer = std::max(GetDataPosOfFirstCol(dataTotalCount - 1, per) - (GetDataViewColCount() - 1) * per, 0);
  } else if (HasLine()) {
    const float viewLen = ViewLength();
    float sum = 0;
    for (int p = dataTotalCount - 1; p >= 0; --p) {
      sum += GetItemRange(nullptr, p, true);
      if (sum >= viewLen) {
        overRectRangeMax = true;
        // Bottom keeps the item that crosses the view's edge; the other modes start after it, so
        // the page fits. For 10 items of 100 in a view of 250 the sum reaches 300 at position 7:
        // Bottom gives 7, the others 8.
        answer = toMode == RefreshTo::Bottom ? p : p + 1;
        break;
      }
    }
  }
  // If the last item alone fills the view, p + 1 equals dataTotalCount; the clamp brings it back
  // to the last position.
  return std::clamp(answer, 0, dataTotalCount - 1);
}

void XUIScrollRect::InitDataPosHeadTail(int& curPosHead, int& curPosTail) {
  if (dataTotalCount <= 0) return;
  curPosHead = _dataPosHead;
  curPosTail = _dataPosTail;
  // A live run is passed on unchanged; the estimate below is made when either end is still -1.
  // With no entries the caller's values stay as they were.
  if (curPosHead != -1 && curPosTail != -1) return;
  if (const engine::GridLayoutGroup* grid = layoutGrid.Get()) {
    const int axis = Axis();
    const float line = grid->cellSize()[axis] + grid->spacing()[axis];
    const float quotient = std::ceil(ViewLength() / line);
    const int lines = std::isfinite(quotient) ? std::max(static_cast<int>(quotient), 1) : 1;
    curPosTail = GetConstrainCount() * lines;
  } else if (HasLine()) {
    const float viewLen = ViewLength();
    float sum = 0;
    curPosTail = dataTotalCount;
    for (int p = 0; p < dataTotalCount; ++p) {
      sum += GetItemRange(nullptr, p, true);
      if (sum >= viewLen) {
        curPosTail = p;
        break;
      }
    }
  }
  if (curPosHead == -1) curPosHead = 0;
  curPosTail = std::min(curPosTail, dataTotalCount - 1);
}

// ---- scroll to a target ----

void XUIScrollRect::DoScrollToTarget(ScrollTo toMode, int toCustom, int iDelayFrame) {
  (void)iDelayFrame;
  // Turns the request into one absolute position and one alignment; ScrollTo_OnLateUpdate does the
  // moving. Lists without an end limit are not scrolled this way.
  if (dataTotalCount <= 0) return;
  int target = toCustom;
  ScrollTo align = toMode;
  switch (toMode) {
    case ScrollTo::Line:
      // Counts lines from the first fully visible item: with 5 per line, position 10 first and
      // toCustom 2, the target is 20.
      target = GetDataPosOnCurrentFirst() + toCustom * GetConstrainCount();
      align = ScrollTo::AnchorTop;
      break;
    case ScrollTo::Bottom:
      target = dataTotalCount - 1;
      align = ScrollTo::AnchorBottom;
      break;
    case ScrollTo::Top:
      target = 0;
      align = ScrollTo::AnchorTop;
      break;
    default: break;
  }
  target = std::min(target, dataTotalCount - 1);
  // A target before the start drops the request and leaves a running scroll alone, whereas one
  // past the end was cut to the last position.
  if (target < 0 || scrollSpeed <= 0) return;
  StopMovement();
  // The resolved values replace the configured ones, so a later ScrollToTarget without arguments
  // returns to this same position; a Line request does not advance by another line.
  scrollMode = align;
  scrollCustom = target;
  scrollToPos = target;
  scrolling = true;
}

void XUIScrollRect::ScrollTo_OnLateUpdate() {
  if (!scrolling || m_Dragging || _dataPosHead == -1 || _dataPosTail == -1) return;
  const float speed = scrollSpeed * 1000;
  const float step = speed * engine::Time::deltaTime();
  // A target that is not live has no box to measure, so the content moves a full step towards it
  // until the target joins the live run.
  if (scrollToPos < _dataPosHead) {
    MoveContentPosition(-step, OnScrollFromTag::ScrollTo_OnLateUpdate);
    return;
  }
  if (scrollToPos > _dataPosTail) {
    MoveContentPosition(step, OnScrollFromTag::ScrollTo_OnLateUpdate);
    return;
  }
  const Bounds view = ViewBoundsNow();
  m_ViewBounds = view;
  const Bounds item = GetItemBounds(scrollToPos);
  // Distance still to go, positive towards the tail. The bottom alignment reduces to the gap
  // between the item's far edge and the view's far edge.
  float d = 0;
  if (scrollMode == ScrollTo::AnchorCenter) {
    d = GetItemBoundsCenterOffset(scrollToPos);
  } else if (scrollMode == ScrollTo::AnchorBottom) {
    if (IsHorizontal) {
      d = item.min().x - view.min().x - view.size().x + item.size().x;
    } else {
      d = view.max().y - item.max().y - view.size().y + item.size().y;
      // Leaves the column's bottom padding visible below the item.
      if (const engine::VerticalLayoutGroup* column = layoutV.Get()) d += static_cast<float>(column->padding().bottom);
    }
  } else {
    d = IsHorizontal ? item.min().x - view.min().x : view.max().y - item.max().y;
  }
  if (std::abs(d) < 1) d = 0;
  // The last move covers just the remainder, so the target is not overshot: with a step of 16 and
  // 40 to go, the moves are 16, 16 and 8. At a delta time of 0 the step is 0 and the scroll stays
  // pending.
  if (std::abs(d) < step) {
    MoveContentPosition(d, OnScrollFromTag::ScrollTo_OnLateUpdate);
    StopMovement();
    UpdatePrevData();
  } else {
    MoveContentPosition(d > 0 ? step : -step, OnScrollFromTag::ScrollTo_OnLateUpdate);
  }
}

// ---- centring ----

void XUIScrollRect::set_centerMode(bool value) {
  _centerDragEndTime = 0;
  _centerMode = value;
  CenterMode_OnLateUpdate();
}

void XUIScrollRect::CenterMode_OnLateUpdate() {
  if (!_centerMode) return;
  if (scrolling || m_Dragging || itemInitReady == -1 || _dataPosHead == -1 || _dataPosTail == -1) return;
  // A list whose counter stands at 0 sits out one call before centring starts; -1 keeps centring
  // off altogether.
  if (itemInitReady <= 0) {
    ++itemInitReady;
    return;
  }
  if (centerSetDataPos != -1) {
    const Vector2 move = GetItemBoundsCenterV2Offset(centerSetDataPos);
    // Cleared before the move, so the request is used once, even when its item is not live and the
    // move is zero.
    centerSetDataPos = -1;
    MoveContentPosition(move, OnScrollFromTag::CenterMode_OnLateUpdate_centerSetDataPos);
    return;
  }
  // The callbacks below may destroy this list. The reference keeps its memory valid, so
  // IsDestroyed can still be asked afterwards.
  auto keep = shared_from_this();
  const float viewLen = ViewLength();
  int candidate = -1;
  float candidateSize = 0;
  float bestOffset = 0;
  engine::Ref<RectTransform> nearest;
  for (int p = _dataPosHead; p <= _dataPosTail; ++p) {
    // Looked up again on each pass, since the previous callback may have changed the list. Size
    // and offset are likewise taken before the callback runs.
    RectTransform* item = GetItemByPos(p);
    if (!item) continue;
    const float size = GetItemBoundsSize(p);
    const float offset = GetItemBoundsCenterOffset(p);
    if (candidate == -1 || std::abs(offset) < bestOffset) {
      candidate = p;
      candidateSize = size;
      bestOffset = std::abs(offset);
      nearest = engine::Ref<RectTransform>(item);
    }
    // The last argument is 1 in the middle, and with a view of 400 it is 0.5 for an item 200
    // further on and 1.5 for one 200 before.
    Tell(onCenterModeLateUpdate, item, p, 1 - offset / viewLen);
    if (IsDestroyed()) return;
  }
  if (candidate == -1) return;
  if (centerDragNextItemRatio > 0 && centerDragEndOffset != 0) {
    // A long enough drag moves on to the neighbour even if the old item is still nearest. With an
    // item of 100 and a ratio of 0.3, an offset of 30 or more counts; a positive one selects the
    // previous position. The offset is then cleared, so one drag counts once.
    if (std::abs(centerDragEndOffset) >= candidateSize * centerDragNextItemRatio) {
      if (centerDragEndOffset > 0 && candidate - 1 >= 0) --candidate;
      else if (centerDragEndOffset < 0 && candidate + 1 < dataTotalCount) ++candidate;
    }
    centerDragEndOffset = 0;
  }
  if (candidate != _centerDataPos) {
    // Limits a change to one position: from 3 towards 7 the new centre is 4. The first selection,
    // from -1, is not limited.
    if (bMoveOne && _centerDataPos != -1) candidate = candidate > _centerDataPos ? _centerDataPos + 1 : _centerDataPos - 1;
    _centerDataPos = candidate;
    Tell(onCenterModeSelChange, nearest.Get(), candidate);
    if (IsDestroyed()) return;
  }
  // Requested even when the centre is unchanged, so an item that has drifted is pulled back. While
  // that scroll runs, the scrolling check above skips this method.
  DoScrollToTarget(ScrollTo::AnchorCenter, candidate);
}

void XUIScrollRect::SingleLineCenter_OnLateUpdate() {
  if (!centerSingleLineMode || !layoutGrid || !itemRoot) return;
  RectTransform* root = RootRect();
  if (!root) return;
  // With room for 5 lines, 8 entries hang from the top-left corner and can scroll, while 5 or
  // fewer are centred in the view.
  const bool pages = GetDataViewColCount() < dataTotalCount;
  const Vector2 corner = pages ? Vector2(0, 1) : Vector2(0.5f, 0.5f);
  auto differs = [](Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() >= kEpsilonSqr; };
  if (differs(root->anchorMin(), corner)) root->set_anchorMin(corner);
  if (differs(root->anchorMax(), corner)) root->set_anchorMax(corner);
  if (differs(root->pivot(), corner)) root->set_pivot(corner);
  // Offsets are measured from the anchors, so they follow once the anchors and pivot are in place.
  if (differs(root->offsetMin(), Vector2::zero())) root->set_offsetMin(Vector2::zero());
  if (differs(root->offsetMax(), Vector2::zero())) root->set_offsetMax(Vector2::zero());
}

// ---- scroll status ----

void XUIScrollRect::ScrollStatus_OnLateUpdate() {
  RectTransform* c = content();
  if (!onScrollLateUpdate || !c) return;
  const float distance = Vector3::Distance(c->transform()->localPosition(), transform()->localPosition());
  // The first call has nothing to compare with, so it stores the distance and reports nothing.
  if (scrollLateUpdate_isInit == -1) {
    scrollLateUpdate_Offset = distance;
    scrollLateUpdate_isInit = 0;
    return;
  }
  // The callback runs on later calls too, moving or not; the flag marks the switches. From rest, a
  // two-call movement reports (1, true), (1, false), then (2, true) and (2, false). The new state
  // is stored before the callback, which may change or destroy the list.
  const int status = distance != scrollLateUpdate_Offset ? scrollLateUpdate_MoveStart : scrollLateUpdate_MoveEnd;
  const bool changed = status != scrollLateUpdate_Status;
  scrollLateUpdate_Status = status;
  scrollLateUpdate_Offset = distance;
  Tell(onScrollLateUpdate, status, changed);
}
