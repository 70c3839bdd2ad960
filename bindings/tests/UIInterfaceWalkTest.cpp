// The whole UI and touch interface as the scripts see it: each of its classes offers exactly its
// listed members under its script name with their kinds, and each enumeration its values.
#include <gtest/gtest.h>

#include "bindings/tests/InterfaceWalk.h"

namespace {

using wrapstest::Listed;

// Each row gives a script class name, one kind of member and the space-separated names of that
// kind, so a class takes one row for each kind it offers. Adjacent string literals join with
// nothing between them, which is why a wrapped list keeps a space before its closing quote:
// without it `CurveTime` and `ReadLuaTab` would become one name. Rows of constants and enum values
// also carry the number, as in `Up=8`. Case counts: in XUIDrag `OnDrag` is a function while
// `onDrag` is a read-write member. The kind `none` with an empty list keeps a class in the table
// that has no members to list.
const Listed kListed[] = {
    {"Tovrin.XTweenUtil", "new", "New"},
    {"Tovrin.XTweenUtil", "static functions",
     "NewBezier0 NewBezier1 NewBezier2 CurveToArray ArrayToCurve Nest To NumberTo Curve CurveTime "
     "ReadLuaTab"},
    {"Tovrin.TouchKit", "functions", "SetDesignTimeResolution FormatScreenMultiplier"},
    {"Tovrin.TouchKit", "static functions",
     "setupPixelsToMotorUnitsMultiplierWithCamera updateTouches addGestureRecognizer removeGestureRecognizer "
     "removeAllGestureRecognizers"},
    {"Tovrin.TouchKit", "read-write",
     "printTouchLog simulateTouches simulateMultitouch drawTouches drawDebugBoundaryFrames "
     "autoScaleRectsAndDistances shouldAutoUpdateTouches maxTouchesToProcess cameraUI designTimeResolution"},
    {"Tovrin.TouchKit", "static read-write", "IsPrintTouchLog"},
    {"Tovrin.TouchKit", "read-only",
     "runtimeScaleModifier runtimeDistanceModifier pixelsToMotorUnitsMultiplier ScreenPixelsPerCm"},
    {"Tovrin.TouchKit", "static read-only", "instance"},
    {"Tovrin.XTouch", "new", "New"},
    {"Tovrin.XTouch", "static functions", "GetTouch IsTouchOverUI"},
    {"Tovrin.XTouch", "static read-write", "uiRaycastResult"},
    {"Tovrin.XTouch", "static read-only", "touchCount"},
    {"Tovrin.XTouchKit", "functions",
     "IsCameraIgnore RemoveCameraIgnore AddCameraIgnore DestroyAllTouches DelTouchTagList GetTouchCountByTag "
     "EnableTouchByTagAndIndex EnableTouchTagList AddTouchTap AddTouchSwipeOnPan AddTouchSwipe AddTouchPan "
     "AddTouchPinch AddLongPress AddEdgePan"},
    {"Tovrin.XTouchKit", "read-write", "cameraIgnoreList"},
    {"Tovrin.XTouchKit", "static read-write", "IsPrintTouchLog"},
    {"Tovrin.XTouchKit", "delegate constructors", "XTouchCallback"},
    {"Tovrin.XTouchGesture", "new", "New"},
    {"Tovrin.XTouchGesture", "functions", "Dispose Enable AddLuaFunc ToString"},
    {"Tovrin.XTouchGesture", "read-write",
     "touchTag isTouchOnUI luaFuncList recognizer position_Prev startPoint endPoint passTime tapDelta "
     "panDelta pinchDelta swipeVelocity swipeTKDir"},
    {"Tovrin.XTouchGesture", "read-only", "touchCount position"},
    {"Tovrin.TKTapRecognizer", "new", "New"},
    {"Tovrin.TKTapRecognizer", "read-write",
     "numberOfTapsRequired numberOfTouchesRequired maxDurationForTapConsideration "
     "maxDeltaMovementForTapConsideration gestureTouchStartEvent gestureRecognizedEvent "
     "gestureTouchLimitEvent"},
    {"Tovrin.TKSwipeRecognizer", "new", "New"},
    {"Tovrin.TKSwipeRecognizer", "functions", "ToString"},
    {"Tovrin.TKSwipeRecognizer", "read-write",
     "timeToSwipe minimumNumberOfTouches maximumNumberOfTouches triggerWhenCriteriaMet "
     "gestureRecognizedEvent"},
    {"Tovrin.TKSwipeRecognizer", "read-only", "swipeVelocity completedSwipeDirection startPoint endPoint"},
    {"Tovrin.TKPanRecognizer", "new", "New"},
    {"Tovrin.TKPanRecognizer", "functions", "ToString"},
    {"Tovrin.TKPanRecognizer", "read-write",
     "deltaTranslation deltaTranslationCm minimumNumberOfTouches maximumNumberOfTouches minDistanceToPanCm "
     "gestureRecognizedEvent gestureCompleteEvent"},
    {"Tovrin.TKPanRecognizer", "read-only", "startPoint endPoint passTime"},
    {"Tovrin.TKScreenEdgePan", "new", "New"},
    {"Tovrin.TKScreenEdgePan", "read-write",
     "deviceWidth deviceHeight sceneNotchTop sceneNotchBottom sceneEdgeOffset"},
    {"Tovrin.TKPinchRecognizer", "new", "New"},
    {"Tovrin.TKPinchRecognizer", "functions", "ToString"},
    {"Tovrin.TKPinchRecognizer", "read-write",
     "minimumScaleDistanceToRecognize deltaScale gestureRecognizedEvent gestureCompleteEvent"},
    {"Tovrin.TKPinchRecognizer", "read-only", "accumulatedScale"},
    {"Tovrin.TKSwipeOnPanRecognizer", "new", "New"},
    {"Tovrin.TKSwipeOnPanRecognizer", "functions", "ToString"},
    {"Tovrin.TKSwipeOnPanRecognizer", "read-write",
     "touchesLimitMin touchesLimitMax swipeDistanceLimitMin swipeDistanceLimitMax swipeTimeLimitMin debugLog "
     "gestureRecognizedEvent"},
    {"Tovrin.TKSwipeOnPanRecognizer", "read-only", "startPoint endPoint swipeVelocity swipeDirection"},
    {"Tovrin.TKLongPressRecognizer", "new", "New"},
    {"Tovrin.TKLongPressRecognizer", "read-write",
     "minimumPressDuration requiredTouchesCount allowableMovementCm gestureRecognizedEvent "
     "gestureCompleteEvent"},
    {"Tovrin.TKSwipeDirection", "enum values",
     "None=1 Left=2 Right=4 Up=8 Down=16 UpLeft=32 DownLeft=64 UpRight=128 DownRight=256 Horizontal=6 "
     "Vertical=24 Cardinal=30 DiagonalUp=160 DiagonalDown=320 DiagonalLeft=96 DiagonalRight=384 Diagonal=480 "
     "RightSide=388 LeftSide=98 TopSide=168 BottomSide=336 All=510"},
    {"Tovrin.XScreenWinAspectDef", "new", "New"},
    {"Tovrin.XScreenWinAspectDef", "delegate constructors", "OnResolutionChanged"},
    {"Tovrin.XScreenWinAspectInterface", "new", "New"},
    {"Tovrin.XScreenWinAspectInterface", "static functions",
     "EnableScreenWinAspect SetWindowsTitle ApplyAspectRatio SetFullScreen SetPixelMinSize SetPixelMaxSize "
     "SetAspectRadio SetOnWinResolution"},
    {"Tovrin.XUIEventListener", "functions",
     "OnBeginDrag OnCancel OnDeselect OnDrag OnDrop OnEndDrag OnInitializePotentialDrag OnMove OnSelect "
     "OnSubmit OnPointerEnter OnPointerExit"},
    {"Tovrin.XUIEventListener", "static functions", "Get"},
    {"Tovrin.XUIEventListener", "read-write",
     "onBeginDrag onCancel onDeselect onDrag onDrop onEndDrag onInitializePotentialDrag onMove onSelect "
     "onSubmit onPointerEnter onPointerExit"},
    {"Tovrin.XUIEventListener", "delegate constructors", "PointerDelegate BaseDelegate AxisDelegate"},
    {"Tovrin.XUIClickListener", "functions",
     "OnPointerClick OnPointerDown OnPointerUp OnPointerExit OnPointerEnter CheckValid"},
    {"Tovrin.XUIClickListener", "static functions", "Get"},
    {"Tovrin.XUIClickListener", "read-write",
     "onClick onLongClick onPointerUp onPointerDown onPointerEnter onPointerExit longPressRepeat "
     "longPressThreshold"},
    {"Tovrin.XUIClickListener", "delegate constructors", "VoidDelegate"},
    {"Tovrin.XUIStyle", "functions", "CheckValid ClearTween CreateTween OnPointerDown OnPointerUp"},
    {"Tovrin.XUIStyle", "static functions", "Get"},
    {"Tovrin.XUIStyle", "read-write",
     "clickStyle clickScaleTime clickScaleVal clickBaseVal clickAudioKey clickAudioPos"},
    {"Tovrin.XUIDrag", "functions", "OnInitializePotentialDrag OnBeginDrag OnDrag OnEndDrag"},
    {"Tovrin.XUIDrag", "read-write",
     "onInitializePotentialDrag onBeginDrag onDrag onEndDrag rootParent dragMode resetChildPivot restriction "
     "dragRoot dragOrigin dragTrans isDraging"},
    {"Tovrin.XUIDrag", "delegate constructors", "PointerDelegate"},
    {"Tovrin.XUIMeta", "functions", "Clear AddMaterial FindMaterial"},
    {"Tovrin.XUIMeta", "static functions", "DoFindMaterial"},
    {"Tovrin.XUIMeta", "read-write", "matNameList matList"},
    {"Tovrin.XUITimer", "functions", "SetTimerPercent SetTimerProgress"},
    {"Tovrin.XUITimer", "read-write",
     "onTimerSecond active timerMode timerDuration tpTotalTime tpLeftTime tpText tpImage sceneSp "
     "sceneSpWidth sceneSpSize percentTotal percentLeft percentSecCount sceneText"},
    {"Tovrin.XUITimer", "delegate constructors", "OnTimerSecond"},
    {"Tovrin.XUIImage", "none", ""},
    {"Tovrin.XUIImgFromAssets", "functions", "LoadImgFromAssets"},
    {"Tovrin.XUIImgFromAssets", "read-write", "imgPathInAssets"},
    {"Tovrin.XUIImgHeadLocal", "functions",
     "OnHeadLoadedFromMgr IsValidHeadKey IsValidHeadRequest IsSameTexture RequestHeadTexByMgr ResetValue "
     "BindingDefaultAction SetDefaultImg MarkIsNeedUpdate SetRectMask"},
    {"Tovrin.XUIImgHeadLocal", "read-write",
     "agentKey headUptime headUrl anchMin anchMax imagePath imageTex imageSpr imageCs rawImgObj _rawImgCS"},
    {"Tovrin.XUIImgHeadLocal", "read-only", "rawImgCS"},
    {"Tovrin.XUIImgCropping", "functions", "SetImgSource DoImgCropping"},
    {"Tovrin.XUIImgCropping", "read-write",
     "cropWorldPos cropTexMaxSize cropTexBgColor cropLockWidth cropLockHeight uiShowBgColor imgScrollViewCs "
     "imgBgCs imgSourceCs imgLockCs croppingRootObj"},
    {"Tovrin.XUICoroutine", "functions",
     "InitBtLuaClass SetTimeParam SetStepParam SetDeltaParam StartCo StopCoroutine LuaGetStepCountByArgs "
     "LuaGetStepList CallLuaStepFun"},
    {"Tovrin.XUICoroutine", "read-write", "btLuaTable onStepCountReturn"},
    {"Tovrin.XUICoroutine", "delegate constructors", "OnStepCountReturn"},
    {"Tovrin.XTextMesh", "new", "New"},
    {"Tovrin.XTextMesh", "static functions",
     "InitTextMesh_Settings_Editor ReplacePackageCode ClearTMPDynFontData InitTextMesh_Settings_Build "
     "TMP_Print TMP_PrintFallbackFonts SetFontaraMissSpriteCharToUnicode SetFontaraFontFallback "
     "LoadTextMeshFontDefault SetFontaraSettings"},
    {"Tovrin.XTextMesh", "static read-write",
     "XTextMesh_Res_Path XTextMesh_Settings_Asset XTextMesh_Settings_Path XTextMesh_Sprite_Dir "
     "XTextMesh_Sprite_Asset XTextMesh_Sprite_Path AssetResFontDefault XTextMesh_Font_SDF XTextMesh_Font_DYN "
     "AssetResFontLngDir AssetResFontCurrency AssetResFont_kokr AssetResFontLngZhcn "
     "AssetResFontLngZhcn_default_SDF AssetResFontLngZhcn_default_DYN AssetResFontLngEnus "
     "AssetResFontLngEnus_default_SDF XTMP_editor_Settings XTMP_Settings XTMP_Settings_bundleName "
     "XTMP_SpriteAsset_bundleName XTMP_fontDefault XTMP_fontDefault_bundleName XTMP_fontLngList "
     "XTMP_fontLngDict"},
    {"Tovrin.XSpriteText", "functions", "ChangeSpriteTextAtlas OnSpriteTextChanged"},
    {"Tovrin.XSpriteText", "read-write",
     "sortingLayer sortingOrderId charSprites textCharRootObj textCharObjs alignMode text spacing atlasName"},
    {"Tovrin.XSpriteText", "static read-only", "XSpriteTextRoot"},
    {"Tovrin.XSceneText", "functions",
     "SetBecameInvisible EnableTextMeshRender ForceRebuildLayout SetUIText UpdateSupMeshLayer"},
    {"Tovrin.XSceneText", "read-write", "uiTextWidth uiTextHeight"},
    {"Tovrin.XUIText", "functions", "SetUIText SetTextWithEllipsis SetTextWithTypewriterEffect"},
    {"Tovrin.XUIText", "read-write", "uiTextWidth uiTextHeight"},
    {"Tovrin.XUITextInput", "functions", "OnEndEdit_AddFunc"},
    {"Tovrin.XUISortingLayer", "functions", "UpdateSortingLayer UpdateRenderLayer SwitchNewWndOrderId"},
    {"Tovrin.XUISortingLayer", "read-write", "sortingLayer sortingOrderId sortingWndOrderId"},
    {"Tovrin.XUISortingLayer", "read-only", "canvas"},
    {"Tovrin.XUICanvasRoot", "functions", "FindUICanvasLayer SetAllCanvasLayerSizeDelta"},
    {"Tovrin.XUICanvasRoot", "read-write", "uiCanvasList"},
    {"Tovrin.XUICanvasRoot", "read-only", "canvasRoot"},
    {"Tovrin.XUICanvasLayer", "functions",
     "SetLayerSizeDelta GetLastLayerWnd GetLastLayerWndSortOrder GetNewWndSortOrder OnWndDestroy OnWndStart "
     "OnWndToTop SortWndListByOrder"},
    {"Tovrin.XUICanvasLayer", "read-write", "xSortingLayer layerWndList"},
    {"Tovrin.XUICanvasLayer", "read-only", "uiCanvasRoot canvasLayer rectTrans"},
    {"Tovrin.XUICanvasLayer", "constants", "XUICanvasLayer_WndPartCount=100"},
    {"Tovrin.XUICanvasWnd", "functions",
     "InitWndStart CanvasWndToDestroy CanvasWndToTop OnChangeSortOrder OnInWndDestroy OnInWndStart "
     "SetRaycasterEnable"},
    {"Tovrin.XUICanvasWnd", "read-write",
     "uiCanvasLayer xSortingLayer canvasInWndList sortingLayerName sortingOrder xUIRectRaycaster "
     "graphicRaycaster"},
    {"Tovrin.XUICanvasWnd", "read-only", "uiCanvasRoot canvasWnd"},
    {"Tovrin.XUICanvasInWnd", "functions",
     "OnChangeSortOrder UpdateCanvasSortId UpdateCanvasSortingLayer SetRaycasterEnable"},
    {"Tovrin.XUICanvasInWnd", "read-write",
     "uiCanvasWnd sortingLayer sortOrderInWnd sortingOrderId xUIRectRaycaster graphicRaycaster"},
    {"Tovrin.XUICanvasInWnd", "read-only", "uiCanvasRoot canvasInWnd"},
    {"Tovrin.XUIScrollBar", "functions", "OnPointerDown"},
    {"Tovrin.XUIScrollItem", "functions", "IsValidScrollRect OnBeginDrag OnDrag OnEndDrag OnScroll"},
    {"Tovrin.XUIScrollItem", "read-write", "scrollRect"},
    {"Tovrin.XUIScrollRect", "functions",
     "TestAddRectTransformAnchorTopLeft TestAddRectTransformAnchorStretch TestOnDrawItem TestAddChildItem "
     "TestCreateTemplate TestMode DoDisableHV IsDataPosInRange CheckUpdateIsHorizontal CheckUpdateHV "
     "RectMaskApplyToTrans UpdateMaskBorder Initialize IsValidContentAnchorPivot ClearAllScrollItems "
     "ClearItemList GetItemByPos DrawItemByPos GetInDrawItemCount DrawItemAll RefreshToTarget "
     "GetContentChildRange TryFillItems InitDataPosHeadTail DoRefresh_TopNoScrollMode DoRefreshToTarget "
     "OnBeginDrag OnEndDrag MoveContentPosition SetContentPosition CenterMode_OnLateUpdate StopMovement "
     "ScrollToTarget DoScrollToTarget RemoveItemLineFromHead RemoveItemLineFromTail InsertItemLineToHead "
     "InsertItemLineToTail UpdateItemOverflowRange CheckItemHeadTailOp AddContentLen IsContentBiggerThanView "
     "ProcessItemHeadTail UpdateChildLayer GetConstrainCount GetDataPosByItemName GetItemOffset GetItemRange "
     "GetItemSpacing IsItemInViewBounds GetDataPosOnCurrentFirst GetDataPosOnFirstPageFirst "
     "GetDataPosOnLastPageFirst GetDataViewColCount GetDataPosOfFirstCol GetDataPosOfLastCol "
     "GetItemBoundsCenterV2Offset GetItemBoundsSize GetItemBoundsCenterOffset GetDataPosOfCenterNearest"},
    {"Tovrin.XUIScrollRect", "read-write",
     "onItemDraw onItemReturn onItemReachHead onItemReachTail onCenterModeLateUpdate onCenterModeSelChange "
     "onScrollLateUpdate testTemplate testHideTemplate itemTemplate hideTemplate itemRoot csItemPool "
     "layoutGrid layoutH layoutV uiRectMask2D dataTotalCount dataViewColCount elasticDragLimit "
     "elasticDragRange itemOverflowRange refreshMode refreshScrollMode refreshCustom scrollMode scrollCustom "
     "scrollSpeed scrollElasticStop isUseFrameRate centerSingleLineMode frameFillMode frameFilling "
     "_centerMode centerDragNextItemRatio bMoveOne centerDragEndVelocity _centerDragEndTime _centerDataPos "
     "scrolling scrollToPos _dataPosHead _dataPosTail IsHorizontal _disableHV testMode _button1 overRangeMax "
     "disableHV dataPosHead dataPosTail centerMode"},
    {"Tovrin.XUIScrollRect", "static read-write",
     "ITEM_NAME ITEM_TEMPLATE_NAME HIDE_TEMPLATE_NAME ITEM_POOL_NAME ITEM_ROOT_NAME TEST_TEMPLATE_NAME "
     "TEST_HIDE_TEMPLATE_NAME"},
    {"Tovrin.XUIScrollRect", "constants", "scrollLateUpdate_MoveStart=1 scrollLateUpdate_MoveEnd=2"},
    {"Tovrin.XUIScrollRect", "delegate constructors",
     "OnScrollLateUpdate OnCenterModeSelChange OnCenterModeLateUpdate OnItemReachTail OnItemReachHead "
     "OnItemReturn OnItemDraw"},
    {"Tovrin.XUIChildScroll", "functions", "OnInitializePotentialDrag OnBeginDrag OnDrag OnEndDrag OnScroll"},
    {"Tovrin.XUIChildScroll", "read-write", "parentScrollObj dragBeginDirection"},
    {"Tovrin.XUIClickEffect", "functions", "PlayEffect"},
    {"Tovrin.XUIClickEffect", "static functions", "DoPlayEffect"},
    {"Tovrin.XUIClickEffect", "read-write", "onClickEvent uiCamera effectWaitTime effectPool effectActive"},
    {"Tovrin.XUIClickEffect", "static read-only", "Instance"},
    {"Tovrin.XUIClickEffect", "delegate constructors", "OnClickEvent"},
    {"Tovrin.XUIRectMask2D", "functions",
     "ApplyRectMaskToGameObject ApplyRectMaskToTrans ApplyRectMask UpdateMaskBorder"},
    {"Tovrin.XUIRectMask2D", "read-write",
     "uiScrollRect IsUpdateBorder uiClipWorldRadial uiClipWorldRect uiClipCanvasRect maskMethod maskAmount "
     "maskClockwise maskRotate radialCenterX radialCenterY radialRadius"},
    {"Tovrin.XUIRectRaycaster", "functions", "Raycast"},
    {"Tovrin.XUIRectRaycaster", "read-write", "ignoreReversedRectTrans"},
    {"Tovrin.XUIRectRaycaster", "read-only", "canvas eventCamera"},
    {"Tovrin.XUIRectTrans", "functions", "FindUIRectSortingOrder FindCanvasSortingOrder FindUIGraphicDepth"},
    {"Tovrin.XUIRectTrans", "static functions", "FindAllCanvasSortingOrder"},
    {"Tovrin.XUIRectTrans", "read-write",
     "uiRectRaycaster uiRectGraphicPrev raycastTarget uiRectSortingOrder uiRectDepth uiRectDragging"},
    {"Tovrin.XUIRectTrans", "read-only", "rectTransform"},
    {"Tovrin.XUIUtil", "new", "New"},
    {"Tovrin.XUIUtil", "static functions",
     "RectTransToScreenPoint RectTransSetByWorldPos RectTransSetByScreenPoint SwitchRectTransform"},
    {"Tovrin.XUIAreaMask", "functions", "UpdateRenderMaterial"},
    {"Tovrin.XUIAreaMask", "read-write", "uiImage areaMaskMat areaMaskMeta areaGroupMask"},
    {"Tovrin.XUIDraw2D", "functions", "SetMax SetArr"},
    {"Tovrin.XUIDraw2D", "read-only", "mainTexture"},
    {"Tovrin.XUIJoyStick", "functions", "OnPointerDown OnPointerUp OnDrag"},
    {"Tovrin.XUIJoyStick", "read-write",
     "JoyStickRadius JoyStickResetSpeed OnJoyStickTouchBegin OnJoyStickTouchMove OnJoyStickTouchEnd "
     "OnCheckLook"},
    {"Tovrin.XUIJoyStick", "read-only", "TouchedAxis"},
    {"Tovrin.XUIJoyStick", "delegate constructors",
     "funCheckLook JoyStickTouchEnd JoyStickTouchMove JoyStickTouchBegin"},
    {"Tovrin.XUISpriteAtlasListener", "functions",
     "AddSprite ClearSpriteDict GetBundlePahtBySpriteName SpriteBindRegist SpriteBindRemove DoSALoaded"},
    {"Tovrin.XUISpriteAtlasListener", "static functions",
     "GetSaIsLoaded ReloadSpriteAtlas UIImageTrackListInit UIImageTrackListFilter Get AddSprite_BundleName "
     "ClearAllSprite_BundleName"},
    {"Tovrin.XUISpriteAtlasListener", "static read-only", "Instance"},
    {"Tovrin.XUIManager", "static functions", "SetUIDefaultMaterial"},
    {"Tovrin.XUIManager", "static read-only", "Instance"},
    {"Tovrin.XUISpriteSetting", "functions", "UpdateSpriteSettings"},
    {"Tovrin.XUISpriteSetting", "read-write", "sprSize"},
    {"Tovrin.XUIInternally", "functions", "SetContent TryInternally"},
    {"Tovrin.XUIInternally", "read-write", "m_ContentRect m_TargetRect"},
    {"Tovrin.XUIInternally", "read-only", "LengthX LengthY"},
    {"Tovrin.XUISlider", "functions", "StartMove AddListener GetValue"},
    {"Tovrin.XUIStyleAuto", "functions", "ClearTween CreateTween StartTween"},
    {"Tovrin.XUIStyleAuto", "static functions", "Get"},
    {"Tovrin.XUIStyleAuto", "read-write", "atuoStyle interval waitTime minVal maxVal"},
    {"Tovrin.XUIStyleFade", "functions", "ClearTween CreateTween StartTween SetAlpha"},
    {"Tovrin.XUIStyleFade", "read-write", "alphaMin alphaMax alphaTime alphaBaseVal fadeTime"},
    {"Tovrin.XUISpriteShow", "functions", "SetImgOrSpDisable SetImgOrSpEnable GetImgOrSpEnabled DoSaLoaded"},
    {"Tovrin.XUISpriteShow", "read-write", "oriEnabledFlag"},
    {"Tovrin.TKAbstractGestureRecognizer", "functions",
     "tryAddTrackingTouch GetTouchCount SetLimitFrameRect IsValidLimitFrame touchLocation startTouchLocation "
     "CompareTo ToString"},
    {"Tovrin.TKAbstractGestureRecognizer", "read-write",
     "touchGesture enabled boundaryFrame zIndex touchClassName state"},
    {"Tovrin.TKAbstractGestureRecognizer", "read-only", "touchTag"},
    {"Tovrin.UScrollbar", "functions",
     "Rebuild LayoutComplete GraphicUpdateComplete OnBeginDrag OnDrag OnPointerDown OnPointerUp OnMove "
     "FindSelectableOnLeft FindSelectableOnRight FindSelectableOnUp FindSelectableOnDown "
     "OnInitializePotentialDrag SetDirection"},
    {"Tovrin.UScrollbar", "read-write", "handleRect direction value size numberOfSteps onValueChanged"},
    {"Tovrin.UScrollRect", "functions",
     "Rebuild LayoutComplete GraphicUpdateComplete IsActive EnsureLayoutHasRebuilt StopMovement OnScroll "
     "IsValidMultiTouch OnInitializePotentialDrag OnBeginDrag OnEndDrag OnDrag "
     "CalculateLayoutInputHorizontal CalculateLayoutInputVertical SetLayoutHorizontal SetLayoutVertical"},
    {"Tovrin.UScrollRect", "read-write",
     "isPrintXScroll m_Velocity content horizontal vertical movementType elasticity inertia decelerationRate "
     "scrollSensitivity viewport horizontalScrollbar verticalScrollbar horizontalScrollbarVisibility "
     "verticalScrollbarVisibility horizontalScrollbarSpacing verticalScrollbarSpacing onValueChanged "
     "velocity normalizedPosition horizontalNormalizedPosition verticalNormalizedPosition"},
    {"Tovrin.UScrollRect", "read-only",
     "Dragging minWidth preferredWidth flexibleWidth minHeight preferredHeight flexibleHeight "
     "layoutPriority"},
    {"Tovrin.XUIStyle.XClickStyle", "enum values", "None=0 ScaleInOut=1"},
    {"Tovrin.XUIDrag.DragMode", "enum values",
     "DragClone=0 DragCloneHideOrigin=1 DragOrigin=2 DragNothing=3"},
    {"Tovrin.XUIDrag.Restriction", "enum values", "None=0 Horizontal=1 Vertical=2"},
    {"Tovrin.XUITimer.XUITimerMode", "enum values", "timerSecond=0 timerProgress=1 timerPercent=2"},
    {"Tovrin.XSpriteText.XSpriteTextAlign", "enum values", "None=0 Center=1 Left=2"},
    {"Tovrin.XUIScrollRect.FromHeadTail", "enum values", "None=0 Head=1 Tail=2"},
    {"Tovrin.XUIScrollRect.RefreshTo", "enum values", "Top=0 Bottom=1 Custom=2 Current=3 DrawCurrent=4"},
    {"Tovrin.XUIScrollRect.ScrollTo", "enum values",
     "None=0 Top=1 Bottom=2 Line=3 AnchorTop=4 AnchorCenter=5 AnchorBottom=6"},
    {"Tovrin.XUIRectMask2D.MaskMethod", "enum values",
     "Rect=0 Radial360_World=1 Radial360_UV=2 RadialCircle_World=3 RadialCircle_UV=4"},
    {"Tovrin.XUI.XUIHpFillExt", "read-write", "render imgColor fill horizontal"},
    {"Tovrin.XUI.XUICardXChapterGroundExt", "read-write", "mainTex maskTex lv"},
};

// Ties the shared walk to GoogleTest. TEST_F builds a new UIInterface for each test, so the two
// tests below have only the constant table in common and neither can lean on what the other left
// in its fixture object. Both checks they call are inherited, so the rules for comparing names and
// kinds live in InterfaceWalk, and changing them there affects every fixture derived from it, not
// just this one.
struct UIInterface : wrapstest::InterfaceWalk {
  // The base is built with this fixture's own name in lower case, and it is complete before a test
  // body runs, so the inherited checks can rely on whatever the base constructor prepares.
  UIInterface() : InterfaceWalk("uiinterface") {}
};

// The kind matters as much as the name. A property that gains a setter has to move from the
// `read-only` row to the `read-write` row, and one that becomes static moves to the matching
// static row: in TouchKit, `instance` is static read-only but `IsPrintTouchLog` is static
// read-write. Names belong to their class, so `touchCount` stands under XTouch as a static
// read-only member and under XTouchGesture as an instance one. Constructors have kinds of their
// own too: `New` is listed under `new`, and delegate types such as XTouchCallback under `delegate
// constructors`.
TEST_F(UIInterface, EveryClassOffersExactlyItsListedMembers) {
  // The table goes in whole, with the enumeration rows still among the class rows, so the text of
  // the kind column is what tells the two apart. A new row therefore has to spell its kind exactly
  // as the existing rows do.
  CheckClasses(kListed, 60, 10);
}

// Values are pinned as well as names because scripts may store or combine the plain numbers.
// TKSwipeDirection is a set of bits: Horizontal=6 is Left 2 plus Right 4, TopSide=168 is Up 8 plus
// UpLeft 32 plus UpRight 128, and All=510 is the sum of the eight directions from 2 to 256. Its
// None is 1 and lies outside All, whereas the other enumerations here that have a None give it 0.
// Renumbering one direction means recalculating each combined value that contains it. Nested
// enumerations are listed under their outer class, as in `Tovrin.XUIDrag.DragMode`.
TEST_F(UIInterface, EveryEnumerationReadsItsListedValues) { CheckEnumerations(kListed); }

}  // namespace
