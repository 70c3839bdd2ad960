#pragma once
// XUIScrollRect: the virtual list the scripts fill. It shows dataTotalCount entries (data
// positions from 0) but keeps live items only for the run dataPosHead..dataPosTail that covers
// the viewport plus itemOverflowRange on each side: as the content moves, lines leaving that
// margin go back to the object pool and lines entering it come from the pool and are handed to
// onItemDraw. The live items are exactly the children of "ItemRoot", in data order: the item
// for position p is child p - dataPosHead, named "item{p}".
//
// Built from scene data: the list object carries this view, a child "ItemTemplate" (one item's
// design, inactive) and a child "ItemRoot" with a grid, row or column layout. The content is the
// item root, hung from the viewport's top-left corner and sized by a content size fitter, so it
// grows right and down. A line is the items the layout places across the scrolling axis (the
// grid's constraint count, else one). Within one update the layout has not settled yet, so
// lengths are summed by hand; a position that is not live is measured on one hidden copy of the
// template.
//
// A negative dataTotalCount removes the end limits (positions run past both ends without end).
// Callbacks may change anything, the list included: nothing here holds a child or an index
// across one. Main thread only.
//
// The files: this one (structure, items, lines, moves), XUIScrollRectPlace.cpp (positions,
// scroll to a target, centring, reports), XUIScrollRectRefresh.cpp (refresh, fill, clear, test
// mode).

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/script/ScriptDelegate.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "res/XSimplePool.h"
#include "ui/UScrollRect.h"

class XUIScrollRect : public UScrollRect {
 public:
  enum class FromHeadTail { None = 0, Head = 1, Tail = 2 };
  enum class RefreshTo { Top = 0, Bottom = 1, Custom = 2, Current = 3, DrawCurrent = 4 };
  enum class ScrollTo { None = 0, Top = 1, Bottom = 2, Line = 3, AnchorTop = 4, AnchorCenter = 5, AnchorBottom = 6 };

  struct OnItemDrawTag;
  struct OnItemReturnTag;
  struct OnItemReachHeadTag;
  struct OnItemReachTailTag;
  struct OnCenterModeLateUpdateTag;
  struct OnCenterModeSelChangeTag;
  struct OnScrollLateUpdateTag;
  using OnItemDraw =
      script::Delegate<void(engine::RectTransform* rectTrans, int dataPos, FromHeadTail fromHeadTail), OnItemDrawTag>;
  using OnItemReturn = script::Delegate<void(engine::RectTransform* rectTrans, int dataPos), OnItemReturnTag>;
  using OnItemReachHead = script::Delegate<void(bool bIn), OnItemReachHeadTag>;
  using OnItemReachTail = script::Delegate<void(bool bIn), OnItemReachTailTag>;
  using OnCenterModeLateUpdate =
      script::Delegate<void(engine::RectTransform* item, int centerDataPos, float range), OnCenterModeLateUpdateTag>;
  using OnCenterModeSelChange =
      script::Delegate<void(engine::RectTransform* item, int centerDataPos), OnCenterModeSelChangeTag>;
  using OnScrollLateUpdate = script::Delegate<void(int status, bool isChangeFrame), OnScrollLateUpdateTag>;

  static inline std::string ITEM_NAME = "item";
  static inline std::string ITEM_TEMPLATE_NAME = "ItemTemplate";
  static inline std::string HIDE_TEMPLATE_NAME = "HideTemplate";
  static inline std::string ITEM_POOL_NAME = "ItemPool";
  static inline std::string ITEM_ROOT_NAME = "ItemRoot";
  static inline std::string TEST_TEMPLATE_NAME = "TestTemplate";
  static inline std::string TEST_HIDE_TEMPLATE_NAME = "TestHideTemplate";
  static constexpr int scrollLateUpdate_MoveStart = 1;
  static constexpr int scrollLateUpdate_MoveEnd = 2;

  // ---- the scripts' callbacks ----
  script::Callback<OnItemDraw> onItemDraw;
  script::Callback<OnItemReturn> onItemReturn;
  script::Callback<OnItemReachHead> onItemReachHead;
  script::Callback<OnItemReachTail> onItemReachTail;
  script::Callback<OnCenterModeLateUpdate> onCenterModeLateUpdate;
  script::Callback<OnCenterModeSelChange> onCenterModeSelChange;
  script::Callback<OnScrollLateUpdate> onScrollLateUpdate;

  // ---- fields (scene data may set every one) ----
  float scrollLateUpdate_Offset = 0;
  int scrollLateUpdate_Status = 2;
  int scrollLateUpdate_isInit = -1;
  engine::Ref<engine::GameObject> testTemplate;
  engine::Ref<engine::GameObject> testHideTemplate;
  engine::Ref<engine::GameObject> itemTemplate;
  engine::Ref<engine::GameObject> hideTemplate;
  engine::Ref<engine::GameObject> itemRoot;
  engine::Ref<XSimplePool> csItemPool;
  engine::Ref<engine::GridLayoutGroup> layoutGrid;
  engine::Ref<engine::HorizontalLayoutGroup> layoutH;
  engine::Ref<engine::VerticalLayoutGroup> layoutV;
  engine::Ref<engine::RectMask2D> uiRectMask2D;
  int dataTotalCount = 0;
  int dataViewColCount = 0;
  float elasticDragLimit = 1;
  float elasticDragRange = 1;
  float itemOverflowRange = 200;
  RefreshTo refreshMode = RefreshTo::Top;
  int refreshCustom = 0;
  ScrollTo refreshScrollMode = ScrollTo::None;
  ScrollTo scrollMode = ScrollTo::Top;
  int scrollCustom = 0;
  float scrollSpeed = 1;
  float scrollElasticStop = 50;
  bool isUseFrameRate = false;
  bool centerSingleLineMode = false;
  bool frameFillMode = false;
  bool frameFilling = false;
  float frameFillRangeNow = 0;
  bool _centerMode = false;
  float centerDragNextItemRatio = 0;
  bool bMoveOne = false;
  engine::Vector2 centerDragBeginPoint;
  float centerDragEndOffset = 0;
  float centerDragEndVelocity = 200;
  float _centerDragEndTime = 0;
  int _centerDataPos = -1;
  int centerSetDataPos = -1;
  int itemInitReady = -1;
  bool scrolling = false;
  int scrollToPos = 0;
  int _dataPosHead = -1;
  int _dataPosTail = -1;
  bool IsHorizontal = false;
  bool _disableHV = false;
  bool testMode = false;
  std::uint8_t _button1 = 0;
  bool overRangeMax = false;

  // ---- properties ----
  int dataPosHead() const { return _dataPosHead; }
  void set_dataPosHead(int value);
  int dataPosTail() const { return _dataPosTail; }
  void set_dataPosTail(int value);
  bool disableHV() const { return _disableHV; }
  void set_disableHV(bool value);
  bool centerMode() const { return _centerMode; }
  void set_centerMode(bool value);

  // ---- structure ----
  void Initialize();
  engine::RectTransform* GetItemByPos(int dataPos) const;
  bool IsDataPosInRange(int pos) const { return _dataPosHead <= pos && pos <= _dataPosTail; }
  int GetInDrawItemCount() const;
  // The position in an item name ("item{12}" gives 12); -1 with a log line when it is none.
  int GetDataPosByItemName(const std::string& itemName) const;
  void CheckUpdateIsHorizontal();
  void CheckUpdateHV();
  void DoDisableHV() { set_disableHV(!_disableHV); }
  bool IsValidContentAnchorPivot(bool bForce = false);
  static void UpdateChildLayer(engine::Transform* transParent, int layer);
  void RectMaskApplyToTrans(engine::Transform* trans, bool bEnable = true);
  void UpdateMaskBorder();

  // ---- lines ----
  float InsertItemLineToTail();
  float InsertItemLineToHead();
  float RemoveItemLineFromHead();
  float RemoveItemLineFromTail();
  void CheckItemHeadTailOp(int& headOp, int& tailOp, float viewMin, float viewMax, float contentMin, float contentMax);
  bool ProcessItemHeadTail(bool& bChange, float viewLen, float contentLen, int headOp, int tailOp);
  float GetItemRange(engine::RectTransform* item, int dataPos, bool bWithSpacing = false);
  float GetItemSpacing() const;
  float GetContentChildRange();
  int GetConstrainCount() const;
  float AddContentLen(float contentLen, float addLen) const;
  bool IsContentBiggerThanView(float contentLen, float viewLen) const { return 2 * itemOverflowRange + viewLen < contentLen; }
  void UpdateItemOverflowRange(float itemRange);
  engine::Vector2 GetItemOffset(float itemRangeMax, bool bReverse = true) const;

  // ---- moves ----
  void MoveContentPosition(float moveDelta, OnScrollFromTag fromTag);
  void MoveContentPosition(engine::Vector2 moveOffset, OnScrollFromTag fromTag);
  void SetContentPosition(engine::Vector2 pos) { (void)pos; }

  // ---- refresh, fill, clear, test mode (XUIScrollRectRefresh.cpp) ----
  void DoRefreshToTarget(RefreshTo toMode, int toCustom = 0, ScrollTo toScrollMode = ScrollTo::None, bool bScrollTo = true);
  void RefreshToTarget() { DoRefreshToTarget(refreshMode, refreshCustom, refreshScrollMode, true); }
  void DoRefresh_TopNoScrollMode(int toCustom = 0, bool bScrollTo = true) {
    DoRefreshToTarget(RefreshTo::Top, toCustom, ScrollTo::None, bScrollTo);
  }
  void DrawItemByPos(int dataPos);
  void DrawItemAll();
  void ClearItemList();
  void ClearAllScrollItems(bool withPool = false);
  void TryFillItems(bool isFromInit = false);
  static void TestAddRectTransformAnchorTopLeft(engine::GameObject* go);
  static void TestAddRectTransformAnchorStretch(engine::GameObject* go);
  void TestOnDrawItem(engine::RectTransform* rectTrans, int dataPos);
  static void TestAddChildItem(engine::RectTransform* rectTransParent, engine::Vector2 pos);
  void TestCreateTemplate();
  void TestMode();

  // ---- positions, scroll to a target, centring (XUIScrollRectPlace.cpp) ----
  void DoScrollToTarget(ScrollTo toMode, int toCustom, int iDelayFrame = -1);
  void ScrollToTarget() { DoScrollToTarget(scrollMode, scrollCustom); }
  void CenterMode_OnLateUpdate();
  engine::Bounds GetItemBounds(int dataPos);
  engine::Bounds GetItemBounds(engine::RectTransform* rectTrans);
  float GetItemBoundsSize(int dataPos);
  float GetItemBoundsCenterOffset(int dataPos);
  float GetItemBoundsCenterOffset(engine::RectTransform* rectTrans);
  engine::Vector2 GetItemBoundsCenterV2Offset(int dataPos);
  bool IsItemInViewBounds(int dataPos);
  int GetDataPosOfCenterNearest();
  int GetDataPosOnCurrentFirst();
  int GetDataPosOnFirstPageFirst();
  int GetDataPosOnLastPageFirst(bool& overRectRangeMax, RefreshTo toMode = RefreshTo::Top);
  int GetDataViewColCount() const;
  static int GetDataPosOfFirstCol(int dataPos, int constraintCnt);
  static int GetDataPosOfLastCol(int dataPos, int constraintCnt);
  void InitDataPosHeadTail(int& curPosHead, int& curPosTail);

  // ---- hooks and overrides of the scroll view ----
  float GetElasticDragRange() override { return elasticDragRange; }
  float GetVerticalNormalizedPosition() override;
  float GetHorizontalNormalizedPosition() override;
  bool UpdateItems(engine::Bounds viewBounds, engine::Bounds contentBounds) override;
  bool OnElasticLateUpdate(float offset) override {
    (void)offset;
    return false;
  }
  bool OnLateUpdate_PositionByVelocity(engine::Vector2 position) override;
  bool OnUpdateBounds() override;
  void StopMovement() override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  bool SetContentAnchoredPosition(engine::Vector2 position, OnScrollFromTag fromTag) override;
  void UpdateScrollbars(engine::Vector2 offset) override;
  void SetNormalizedPosition(float value, int axis) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;
  // A focus loss ends a drag: its end event may never come.
  void OnApplicationFocus(bool hasFocus) override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  int Axis() const { return IsHorizontal ? 0 : 1; }
  bool HasLine() const { return layoutH || layoutV; }
  engine::RectTransform* RootRect() const;
  float ViewLength();
  // One copy from the pool, or null after the log line.
  engine::GameObject* TakeItemFromPool();
  // Puts a taken copy under the item root as position dataPos (first child for a head line),
  // names, activates and draws it.
  engine::RectTransform* PlaceNewItem(engine::GameObject* go, int dataPos, FromHeadTail fromHeadTail, bool first);
  void GiveBack(engine::GameObject* go);
  void DoDrawItem(engine::RectTransform* item, int dataPos, FromHeadTail fromHeadTail);
  // Returns the last child of the item root (every child, last first, with ReturnAll).
  void ReturnAll();
  bool ParseDataPos(const std::string& itemName, int& pos) const;
  // Items the last insertion added (0 when the pool gave none or the end was reached).
  int mLastInsertAdded = 0;
  // Calls a script callback, logging what it throws.
  template <class D, class... A>
  void Tell(const script::Callback<D>& callback, A... args) {
    if (!callback) return;
    // Held: the call may assign another delegate to the field.
    const script::Callback<D> keep = callback;
    try {
      (*keep)(args...);
    } catch (const std::exception& e) {
      engine::Debug::LogException(e.what());
    }
  }
  void SingleLineCenter_OnLateUpdate();
  void FrameFill_OnLateUpdate();
  void ScrollTo_OnLateUpdate();
  void ScrollStatus_OnLateUpdate();
  engine::Bounds ViewBoundsNow();
  void CopyListState(XUIScrollRect& to) const;

  friend class XUISVItemCenterScale;
};
