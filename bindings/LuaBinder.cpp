/*
 * Builds the script-visible module tree from one table and fills it with class wrappers and
 * delegate constructors. Bind opens a registrar on the script state and walks the table depth
 * first from its root row; each row opens its module, registers its own entries, then descends
 * into the rows that name it as their parent. After the tree is closed, Bind adds the classes that
 * are opened on demand and logs how long the whole job took. ModulePath follows the same parent
 * numbers upwards to give a module's dotted name. Both tables are constant and shared by all
 * callers.
 */
#include "bindings/LuaBinder.h"

#include <charconv>

#include "bindings/AIMoveWraps.h"
#include "bindings/AIWraps.h"
#include "bindings/AnimationWraps.h"
#include "bindings/BrowserWraps.h"
#include "bindings/CoreToolWraps.h"
#include "bindings/CoreWraps.h"
#include "bindings/CurveWraps.h"
#include "bindings/DeviceWraps.h"
#include "bindings/EngineRenderWraps.h"
#include "bindings/EngineWraps.h"
#include "bindings/FoundationWraps.h"
#include "bindings/HttpWraps.h"
#include "bindings/ImageWraps.h"
#include "bindings/LightmapWraps.h"
#include "bindings/MapBehavWraps.h"
#include "bindings/MapModelWraps.h"
#include "bindings/MapMotionWraps.h"
#include "bindings/MapWraps.h"
#include "bindings/ModelWraps.h"
#include "bindings/NavWraps.h"
#include "bindings/NetWraps.h"
#include "bindings/PakUpdateWraps.h"
#include "bindings/PakWraps.h"
#include "bindings/PlatformWraps.h"
#include "bindings/PostWraps.h"
#include "bindings/RenderWraps.h"
#include "bindings/ScrollWraps.h"
#include "bindings/TextWraps.h"
#include "bindings/UIWraps.h"
#include "bindings/ZipHeadWraps.h"
#include "bindings/ResSceneWraps.h"
#include "bindings/ResWraps.h"
#include "bindings/ResourceManagerWraps.h"
#include "bindings/ResourceWraps.h"
#include "bindings/TouchWraps.h"
#include "bindings/UIWidgetWraps.h"
#include "bindings/WayPointWraps.h"
#include "core/XDebugManager.h"
#include "map/XMapFocus.h"
#include "map/XModelPartMeta.h"
#include "render/XDeviceFps.h"
#include "render/XDeviceGpuInstancing.h"
#include "render/XDeviceRenderScore.h"
#include "render/XLightmapManager.h"
#include "render/XDeviceShake.h"
#include "res/XImageCompress.h"
#include "res/XResBranch.h"
#include "res/XSceneTimer.h"
#include "res/XResourceGroup.h"
#include "res/XResourceLoader.h"
#include "ui/XScreenWinRatio.h"
#include "ui/XUIClickEffect.h"
#include "ui/XUIClickListener.h"
#include "ui/XUICoroutine.h"
#include "ui/XUIDrag.h"
#include "ui/XUIEventListener.h"
#include "ui/XUITimer.h"
#include "ui/XUIJoyStick.h"
#include "ui/XUIScrollRect.h"
#include "ui/touch/XTouchKit.h"
#include "map/XViewSeeker.h"
#include "core/script/SystemDelegates.h"
#include "engine/Animation.h"
#include "engine/AnimationClip.h"
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/Vector.h"

using script::DelegateCtor;
using namespace script::sys;
using namespace bindings;

// Every later class wrapper and delegate constructor is one more entry in its module's row.
// clang-format off
const std::vector<LuaBinder::ModuleRow>& LuaBinder::Modules() {
  // A row gives its number, its name, the number of the row it sits inside, its class wrappers and
  // its delegate constructors. Row n must stand at index n - 1, because ModulePath turns the
  // number straight into an index: row 30, XUIStyle, is at index 29. A new row therefore goes at
  // the end with the next number, and its parent may be any earlier row; inserting one in the
  // middle means renumbering the rows after it and the parent numbers that point at them. Names
  // need to be distinct only within one parent, as the two Action entries under Events and System
  // show.
  static const std::vector<ModuleRow> rows = {
      {1, nullptr, 0, {
          &Wrap_XModelAgent,
          &Wrap_cardxchapterTool
      }, {}},
      {2, "LuaRt", 1, {}, {}},
      {3, "Tweening", 1, {}, {}},
      {4, "Tween", 3, {&Wrap_Ease, &Wrap_LoopType, &Wrap_Tween, &Wrap_Sequence},
       {{"Callback", &DelegateCtor<TweenCallback>},
        {"Callback_int", &DelegateCtor<TweenCallback_int>},
        {"Callback_float", &DelegateCtor<TweenCallback_float>}}},
      {5, "Core", 4, {},
       {{"Getter_float", &DelegateCtor<Getter<float>>},
        {"Setter_float", &DelegateCtor<Setter<float>>},
        {"Getter_double", &DelegateCtor<Getter<double>>},
        {"Setter_double", &DelegateCtor<Setter<double>>},
        {"Getter_int", &DelegateCtor<Getter<int>>},
        {"Setter_int", &DelegateCtor<Setter<int>>},
        {"Getter_uint", &DelegateCtor<Getter<uint32_t>>},
        {"Setter_uint", &DelegateCtor<Setter<uint32_t>>},
        {"Getter_long", &DelegateCtor<Getter<int64_t>>},
        {"Setter_long", &DelegateCtor<Setter<int64_t>>},
        {"Getter_ulong", &DelegateCtor<Getter<uint64_t>>},
        {"Setter_ulong", &DelegateCtor<Setter<uint64_t>>},
        {"Getter_string", &DelegateCtor<Getter<std::string>>},
        {"Setter_string", &DelegateCtor<Setter<std::string>>},
        {"Getter_Engine_Vector2", &DelegateCtor<Getter<engine::Vector2>>},
        {"Setter_Engine_Vector2", &DelegateCtor<Setter<engine::Vector2>>},
        {"Getter_Engine_Vector3", &DelegateCtor<Getter<engine::Vector3>>},
        {"Setter_Engine_Vector3", &DelegateCtor<Setter<engine::Vector3>>},
        {"Getter_Engine_Vector4", &DelegateCtor<Getter<engine::Vector4>>},
        {"Setter_Engine_Vector4", &DelegateCtor<Setter<engine::Vector4>>},
        {"Getter_Engine_Quaternion", &DelegateCtor<Getter<engine::Quaternion>>},
        {"Setter_Engine_Quaternion", &DelegateCtor<Setter<engine::Quaternion>>},
        {"Getter_Engine_Color", &DelegateCtor<Getter<engine::Color>>},
        {"Setter_Engine_Color", &DelegateCtor<Setter<engine::Color>>},
        {"Getter_Engine_Rect", &DelegateCtor<Getter<engine::Rect>>},
        {"Setter_Engine_Rect", &DelegateCtor<Setter<engine::Rect>>}}},
      {6, "Engine", 1,
       {&Wrap_ValueKinds, &Wrap_LogType, &Wrap_AudioConfiguration, &Wrap_Tasks, &Wrap_Object, &Wrap_GameObject, &Wrap_Component, &Wrap_Transform,
        &Wrap_Behaviour, &Wrap_MonoBehaviour, &Wrap_Texture, &Wrap_Texture2D, &Wrap_AssetBundle, &Wrap_TouchPhase, &Wrap_Touch,
        &Wrap_WebRequest, &Wrap_CertificateHandler, &Wrap_AnimationCurve, &Wrap_MaterialPropertyBlock},
       {}},
      {7, "UI", 6,
       {&Wrap_LayoutElement, &Wrap_LayoutGroup, &Wrap_HorizontalOrVerticalLayoutGroup, &Wrap_HorizontalLayoutGroup,
        &Wrap_VerticalLayoutGroup, &Wrap_GridLayoutGroup, &Wrap_ContentSizeFitter, &Wrap_LayoutRebuilder,
        &Wrap_LayoutUtility, &Wrap_ScrollRectEvent, &Wrap_ScrollEvent},
       {}},
      {8, "ScrollRect", 7, {}, {}},
      {9, "InputField", 7, {}, {}},
      {10, "Slider", 7, {}, {}},
      {11, "Toggle", 7, {}, {}},
      {12, "CanvasScaler", 7, {}, {}},
      {13, "ContentSizeFitter", 7, {&Wrap_ContentSizeFitter_FitMode}, {}},
      {14, "ParticleSystem", 6, {}, {}},
      {15, "RectTransform", 6, {}, {}},
      {16, "Events", 6, {},
       {{"Action", &DelegateCtor<EventAction>},
        {"Action_string", &DelegateCtor<EventAction_string>},
        {"Action_float", &DelegateCtor<EventAction_float>},
        {"Action_bool", &DelegateCtor<EventAction_bool>}}},
      {17, "SceneManagement", 6, {}, {}},
      {18, "EventSystems", 6, {&Wrap_EventSystem, &Wrap_BaseEventData, &Wrap_PointerEventData, &Wrap_AxisEventData, &Wrap_RaycastResult}, {}},
      {19, "Video", 6, {}, {}},
      {20, "VideoPlayer", 19, {}, {}},
      {21, "AI", 6, {&Wrap_NavMeshAgent, &Wrap_ObstacleAvoidanceType}, {}},
      {22, "Camera", 6, {}, {}},
      {23, "Application", 6, {},
       {{"AdvertisingIdentifierCallback", &DelegateCtor<AdvertisingIdentifierCallback>},
        {"LowMemoryCallback", &DelegateCtor<LowMemoryCallback>},
        {"LogCallback", &DelegateCtor<LogCallback>}}},
      {24, "AudioClip", 6, {},
       {{"PCMReaderCallback", &DelegateCtor<PCMReaderCallback>},
        {"PCMSetPositionCallback", &DelegateCtor<PCMSetPositionCallback>}}},
      {25, "Canvas", 6, {}, {{"WillRenderCanvases", &DelegateCtor<WillRenderCanvases>}}},
      {26, "System", 1, {&Wrap_ZipArchive, &Wrap_HttpRequest},
       {{"Action", &DelegateCtor<Action>},
        {"Predicate_int", &DelegateCtor<Predicate_int>},
        {"Action_int", &DelegateCtor<Action_int>},
        {"Comparison_int", &DelegateCtor<Comparison_int>},
        {"Func_int_int", &DelegateCtor<Func_int_int>},
        {"Action_bool", &DelegateCtor<Action_bool>},
        {"Action_string", &DelegateCtor<Action_string>},
        {"Func_bool", &DelegateCtor<Func_bool>},
        {"Predicate_string", &DelegateCtor<Predicate_string>},
        {"Comparison_string", &DelegateCtor<Comparison_string>},
        {"Action_Tovrin_XTouchGesture", &DelegateCtor<TKGestureAction>},
        {"Func_string_bool", &DelegateCtor<Func_string_bool>},
        {"Action_Engine_Texture2D", &DelegateCtor<PlatformDelegate::Action_Texture2D>},
        {"Action_strings", &DelegateCtor<Action_strings>},
        {"Action_Engine_Texture2Ds", &DelegateCtor<PlatformDelegate::Action_Texture2Ds>}}},
      {27, "Collections", 26, {}, {}},
      {28, "Generic", 27, {}, {}},
      {29, "Tovrin", 1, {
          &Wrap_XWebRet,
          &Wrap_XNetRet,
          &Wrap_XOpRet,
          &Wrap_XEngine,
          &Wrap_XEngineConst,
          &Wrap_XEngineVarient,
          &Wrap_XFileUtil,
          &Wrap_XTweenUtil,
          &Wrap_XUtility,
          &Wrap_XMath,
          &Wrap_XDoubleCalc,
          &Wrap_XLog,
          &Wrap_XMd5,
          &Wrap_XTime,
          &Wrap_XSimplePool,
          &Wrap_XModelConst,
          &Wrap_XModelPartMeta,
          &Wrap_XModelMeta,
          &Wrap_XModelAnim,
          &Wrap_XModelAnimGroup,
          &Wrap_XModelMorph,
          &Wrap_XModelMorphAsset,
          &Wrap_XShadowLight,
          &Wrap_XSLGModelConst,
          &Wrap_XSLGModelMeta,
          &Wrap_XSLGModelAnim,
          &Wrap_XSLGModelAnimGroup,
          &Wrap_XSLGAnimPlayMode,
          &Wrap_XSLGAnimShadowMode,
          &Wrap_XSpineMeta,
          &Wrap_TouchKit,
          &Wrap_XTouch,
          &Wrap_XTouchKit,
          &Wrap_XTouchGesture,
          &Wrap_TKTapRecognizer,
          &Wrap_TKSwipeRecognizer,
          &Wrap_TKPanRecognizer,
          &Wrap_TKScreenEdgePan,
          &Wrap_TKPinchRecognizer,
          &Wrap_TKSwipeOnPanRecognizer,
          &Wrap_TKLongPressRecognizer,
          &Wrap_TKSwipeDirection,
          &Wrap_XLuaBehaviour,
          &Wrap_XUIEventListener,
          &Wrap_XUIClickListener,
          &Wrap_XUIStyle,
          &Wrap_XUIDrag,
          &Wrap_XSortingLayer,
          &Wrap_XUISortingLayer,
          &Wrap_XUICanvasRoot,
          &Wrap_XUICanvasLayer,
          &Wrap_XUICanvasWnd,
          &Wrap_XUICanvasInWnd,
          &Wrap_XResMode,
          &Wrap_XResBranch,
          &Wrap_XUISpriteAtlasListener,
          &Wrap_XLuaManager,
          &Wrap_XResourceManager,
          &Wrap_XUIManager,
          &Wrap_XSceneManager,
          &Wrap_XThreadManager,
          &Wrap_ZelmoraWrap,
          &Wrap_ZelmoraLauncher,
          &Wrap_XViewSeeker,
          &Wrap_XJsonObj,
          &Wrap_XThreadObj,
          &Wrap_XStreamWriter,
          &Wrap_XStream,
          &Wrap_XStreamReader,
          &Wrap_XNativeGallery,
          &Wrap_XSocketMode,
          &Wrap_XNetStreamWriter,
          &Wrap_XNetStreamReader,
          &Wrap_XNetworkManager,
          &Wrap_XWebManager,
          &Wrap_XCefBrowserArgs,
          &Wrap_XCefBrowserBase,
          &Wrap_XCefBrowser2D,
          &Wrap_XCefBrowser,
          &Wrap_XSDKManager,
          &Wrap_XWxMini,
          &Wrap_XWxMiniPlayerPrefs,
          &Wrap_XWxMiniClipboard,
          &Wrap_XSDKConst,
          &Wrap_XBezier,
          &Wrap_XHttpWWW,
          &Wrap_XMethodWatcher,
          &Wrap_XFrameRate,
          &Wrap_XGarbageCollect,
          &Wrap_XScreenWinAspectDef,
          &Wrap_XScreenWinAspectInterface,
          &Wrap_XProcessManager,
          &Wrap_XProcessWatcher,
          &Wrap_XDebugManager,
          &Wrap_XAudioManager,
          &Wrap_XAudioMode,
          &Wrap_XAudioBase,
          &Wrap_XAudioUnit,
          &Wrap_XHttpBase,
          &Wrap_QVlibDLL,
          &Wrap_JsonAllBundles,
          &Wrap_JsonVersion_pak,
          &Wrap_JsonVersion_app,
          &Wrap_XPakVersion,
          &Wrap_XPakFile,
          &Wrap_XUpdateInterface,
          &Wrap_XUpdateManager,
          &Wrap_XAppVersion,
          &Wrap_XVersion,
          &Wrap_XPakFileHead,
          &Wrap_XResClearMode,
          &Wrap_XResourceInterface,
          &Wrap_XResourceUtility,
          &Wrap_XResourceGroup,
          &Wrap_XResourceTag,
          &Wrap_XResourceIdleCleaner,
          &Wrap_XResIdleClearOp,
          &Wrap_XResourceRequestLogger,
          &Wrap_XBundleRequestLogOp,
          &Wrap_XBundleRequestLogFormat,
          &Wrap_XDeviceFps,
          &Wrap_XDeviceMemory,
          &Wrap_XDeviceShake,
          &Wrap_XDeviceRenderScore,
          &Wrap_XDeviceGpuInstancing,
          &Wrap_XTralvoDollyCart,
          &Wrap_XLightmapManager,
          &Wrap_XLightmapAgent,
          &Wrap_XBehavTreeConst,
          &Wrap_XBehavTreeManager,
          &Wrap_XBehavTreeAgent,
          &Wrap_XBehavTreeMeta,
          &Wrap_XBehavTreeLogLevel,
          &Wrap_XAIMoveAgent,
          &Wrap_XAIMoveTo,
          &Wrap_XAIMoveManager,
          &Wrap_XAIStyle,
          &Wrap_XAIStyleFlockReynoldParam,
          &Wrap_XAIStyleFlockReynoldAgentParam,
          &Wrap_XAIStyleFlockReynold,
          &Wrap_XAIStyleRVO2DParam,
          &Wrap_XAIStyleRVO2DAgentParam,
          &Wrap_XAIStyleRVO2DLayer,
          &Wrap_XAIMoveAgentEvtMgr,
          &Wrap_XAIMoveObstacle,
          &Wrap_XWayCurveMeta,
          &Wrap_XZipLib,
          &Wrap_XWayPointWorker,
          &Wrap_XWayPointMeta,
          &Wrap_XWayPointMoveMode,
          &Wrap_XMoveMeta,
          &Wrap_XPathGridConst,
          &Wrap_XPathGridAgent,
          &Wrap_XPathGridManager,
          &Wrap_XPathGridMeta,
          &Wrap_XPathGridResult,
          &Wrap_XPathGridPos,
          &Wrap_XStageGroundMeta,
          &Wrap_XUISpriteSetting,
          &Wrap_XUIMeta,
          &Wrap_XUITimer,
          &Wrap_XLocalAssetManager,
          &Wrap_XLocalAssetConst,
          &Wrap_XUIImgHeadLocal,
          &Wrap_XUICoroutine,
          &Wrap_XImageCompressUtil,
          &Wrap_XTexxMetaUtility,
          &Wrap_XTexxMetaAsset,
          &Wrap_XTextureScalePool,
          &Wrap_XImageCompress,
          &Wrap_XImageCompressMeta,
          &Wrap_BirdAction,
          &Wrap_XAnimationControl,
          &Wrap_XUISpriteShow,
          &Wrap_XTextMesh,
          &Wrap_XUIClickEffect,
          &Wrap_XUIRectRaycaster,
          &Wrap_XUIRectTrans,
          &Wrap_XSceneBehaviour,
          &Wrap_XUIUtil,
          &Wrap_XUIJoyStick,
          &Wrap_XUIInternally,
          &Wrap_UScrollbar,
          &Wrap_UScrollRect,
          &Wrap_XUIScrollBar,
          &Wrap_XUIScrollItem,
          &Wrap_XUIScrollRect,
          &Wrap_XUIChildScroll,
          &Wrap_XUIRectMask2D,
          &Wrap_XUISlider,
          &Wrap_XCityViewVisible,
          &Wrap_XUIStyleAuto,
          &Wrap_XUIStyleFade,
          &Wrap_XWayMeshExtrusion,
          &Wrap_XWayMeshExtrusSegArgs,
          &Wrap_TKAbstractGestureRecognizer,
          &Wrap_ScriptableObjectDictionary_BodyPartType_float,
          &Wrap_XPostExtraUtility,
          &Wrap_XMaterialUtility,
          &Wrap_XPostProcess,
          &Wrap_XPostQuality,
          &Wrap_XPostType,
          &Wrap_XPostFXAAParam,
          &Wrap_XPostFXAA_LuminanceMode,
          &Wrap_XPostBloomParam,
          &Wrap_XPostGrayParam,
          &Wrap_XPostSaturationParam,
          &Wrap_XPostDarkParam,
          &Wrap_XPostRadialDarkParam,
          &Wrap_XPostFilmGrainParam,
          &Wrap_XPostFogParam,
          &Wrap_XPostFogOfWarParam,
          &Wrap_XPostFogOfWarVar,
          &Wrap_XPostRadialBlurParam,
          &Wrap_XPostChromaticDispersionParam,
          &Wrap_XPostCameraShotParam,
          &Wrap_XPostCameraShotVar,
          &Wrap_XPostCameraShotVar_cam,
          &Wrap_XPostEffectCameraShot,
          &Wrap_XHudBtn,
          &Wrap_XHudBtnRoot,
          &Wrap_XHudBtnMode,
          &Wrap_XDepthTexture,
          &Wrap_XPostParamBase,
          &Wrap_XPostVarBase,
          &Wrap_XPostEffectBase,
          &Wrap_XSpriteText,
          &Wrap_XAgentBaseEvtMgr,
          &Wrap_XSceneText,
          &Wrap_XUIText,
          &Wrap_XUITextInput,
          &Wrap_XUIImage,
          &Wrap_XUIImgFromAssets,
          &Wrap_XUIImgCropping,
          &Wrap_XAreaMaskMeta,
          &Wrap_XSpriteAreaMask,
          &Wrap_XUIAreaMask,
          &Wrap_XUIDraw2D,
          &Wrap_XMapCrossLine,
          &Wrap_XMapLineMover,
          &Wrap_XMapLine,
          &Wrap_XStageLine,
          &Wrap_XSceneLookAtCam,
          &Wrap_XHudFollow,
          &Wrap_XHudAnimator,
          &Wrap_XWorldMap,
          &Wrap_XMapTileMeta,
          &Wrap_XMapViewVisible,
          &Wrap_XMapFocus,
          &Wrap_XMapBehav,
          &Wrap_XMapSubCamera,
          &Wrap_XMapBullet,
          &Wrap_XSceneTimer
      }, {}},
      {30, "XUIStyle", 29, {&Wrap_XUIStyle_XClickStyle}, {}},
      {31, "XUIDrag", 29, {&Wrap_XUIDrag_DragMode, &Wrap_XUIDrag_Restriction}, {{"PointerDelegate", &DelegateCtor<XUIDrag::PointerDelegate>}}},
      {32, "XUITimer", 29, {&Wrap_XUITimer_XUITimerMode}, {{"OnTimerSecond", &DelegateCtor<XUITimer::OnTimerSecond>}}},
      {33, "PostExtra", 29, {&Wrap_TonemappingColorGrading}, {}},
      {34, "TonemappingColorGrading", 33, {&Wrap_TonemappingColorGrading_LUTSettings}, {}},
      {35, "XSpriteText", 29, {&Wrap_XSpriteText_XSpriteTextAlign}, {}},
      {36, "XUIScrollRect", 29,
       {&Wrap_XUIScrollRect_FromHeadTail, &Wrap_XUIScrollRect_RefreshTo, &Wrap_XUIScrollRect_ScrollTo},
       {{"OnScrollLateUpdate", &DelegateCtor<XUIScrollRect::OnScrollLateUpdate>},
        {"OnCenterModeSelChange", &DelegateCtor<XUIScrollRect::OnCenterModeSelChange>},
        {"OnCenterModeLateUpdate", &DelegateCtor<XUIScrollRect::OnCenterModeLateUpdate>},
        {"OnItemReachTail", &DelegateCtor<XUIScrollRect::OnItemReachTail>},
        {"OnItemReachHead", &DelegateCtor<XUIScrollRect::OnItemReachHead>},
        {"OnItemReturn", &DelegateCtor<XUIScrollRect::OnItemReturn>},
        {"OnItemDraw", &DelegateCtor<XUIScrollRect::OnItemDraw>}}},
      {37, "XUIRectMask2D", 29, {&Wrap_XUIRectMask2D_MaskMethod}, {}},
      {38, "XMapBehav", 29, {&Wrap_XMapBehav_XMapBehavMode}, {}},
      {39, "XEffect", 29, {&Wrap_XEffectMeta, &Wrap_XEffectQuality}, {}},
      {40, "XUI", 29, {&Wrap_XUIHpFillExt, &Wrap_XUICardXChapterGroundExt}, {}},
      {41, "XTouchKit", 29, {}, {{"XTouchCallback", &DelegateCtor<XTouchKit::XTouchCallback>}}},
      {42, "XModelPartMeta", 29, {}, {{"funAnimationHit", &DelegateCtor<XModelPartMeta::funAnimationHit>}}},
      {43, "XScreenWinAspectDef", 29, {}, {{"OnResolutionChanged", &DelegateCtor<XScreenWinAspectDef::OnResolutionChanged>}}},
      {44, "XUIEventListener", 29, {},
       {{"PointerDelegate", &DelegateCtor<XUIEventListener::PointerDelegate>},
        {"BaseDelegate", &DelegateCtor<XUIEventListener::BaseDelegate>},
        {"AxisDelegate", &DelegateCtor<XUIEventListener::AxisDelegate>}}},
      {45, "XUIClickListener", 29, {}, {{"VoidDelegate", &DelegateCtor<XUIClickListener::VoidDelegate>}}},
      {46, "XOpRet", 29, {}, {{"OpCallback", &DelegateCtor<OpRetDelegate::OpCallback>}}},
      {47, "XUICoroutine", 29, {}, {{"OnStepCountReturn", &DelegateCtor<XUICoroutine::OnStepCountReturn>}}},
      {48, "XResourceLoader", 29, {},
       {{"ResLoaderCallback", &DelegateCtor<XResourceLoader::ResLoaderCallback>},
        {"ResReloadCallback", &DelegateCtor<XResourceLoader::ResReloadCallback>}}},
      {49, "XSceneTimer", 29, {}, {{"OnTimerSecond", &DelegateCtor<XSceneTimer::OnTimerSecond>}}},
      {50, "XUIClickEffect", 29, {}, {{"OnClickEvent", &DelegateCtor<XUIClickEffect::OnClickEvent>}}},
      {51, "XUIJoyStick", 29, {}, {{"funCheckLook", &DelegateCtor<XUIJoyStick::funCheckLook>},
                                    {"JoyStickTouchEnd", &DelegateCtor<XUIJoyStick::JoyStickTouchEnd>},
                                    {"JoyStickTouchMove", &DelegateCtor<XUIJoyStick::JoyStickTouchMove>},
                                    {"JoyStickTouchBegin", &DelegateCtor<XUIJoyStick::JoyStickTouchBegin>}}},
      {52, "XMapFocus", 29, {}, {{"OnFocusEvent", &DelegateCtor<XMapFocus::OnFocusEvent>}}},
      {53, "XResBranch", 29, {}, {{"ResBranchSpriteOnAwake", &DelegateCtor<XResBranch::ResBranchSpriteOnAwake>}}},
      {54, "XUManager", 29, {}, {{"ManagerInitDone", &DelegateCtor<ManagerDelegate::ManagerInitDone>}}},
      {55, "XResourceGroup", 29, {}, {{"ClearGroupCallback", &DelegateCtor<XResourceGroup::ClearGroupCallback>}}},
      {56, "XDebugManager", 29, {},
       {{"OnUpdate", &DelegateCtor<XDebugManager::OnUpdate>},
        {"OnGizmos", &DelegateCtor<XDebugManager::OnGizmos>},
        {"OnDeviceStatus", &DelegateCtor<XDebugManager::OnDeviceStatus>}}},
      {57, "XHttpDelegate", 29, {},
       {{"OnHttpGetUrl", &DelegateCtor<HttpDelegate::OnHttpGetUrl>},
        {"OnHttpPostUrl", &DelegateCtor<HttpDelegate::OnHttpPostUrl>},
        {"OnHttpUploadFile", &DelegateCtor<HttpDelegate::OnHttpUploadFile>},
        {"OnHttpUpRate", &DelegateCtor<HttpDelegate::OnHttpUpRate>},
        {"OnHttpRetry", &DelegateCtor<HttpDelegate::OnHttpRetry>},
        {"OnHttpDownBundle", &DelegateCtor<HttpDelegate::OnHttpDownBundle>},
        {"OnHttpDownRate", &DelegateCtor<HttpDelegate::OnHttpDownRate>},
        {"OnHttpDownFile", &DelegateCtor<HttpDelegate::OnHttpDownFile>},
        {"OnHttpDownStream", &DelegateCtor<HttpDelegate::OnHttpDownStream>},
        {"OnHttpDownProgress", &DelegateCtor<HttpDelegate::OnHttpDownProgress>}}},
      {58, "XUpdateManager", 29, {}, {{"UpdateCallback", &DelegateCtor<UpdateDelegate::UpdateCallback>}}},
      {59, "XWxMiniClipboard", 29, {},
       {{"OnClipboardGet", &DelegateCtor<PlatformDelegate::OnClipboardGet>},
        {"OnClipboardSet", &DelegateCtor<PlatformDelegate::OnClipboardSet>}}},
      {60, "XDeviceFps", 29, {}, {{"OnDeviceFpsSampling", &DelegateCtor<XDeviceFps::OnDeviceFpsSampling>}}},
      {61, "XDeviceShake", 29, {}, {{"OnShakeShake", &DelegateCtor<XDeviceShake::OnShakeShake>}}},
      {62, "XDeviceRenderScore", 29, {}, {{"OnDeviceRenderScore", &DelegateCtor<XDeviceRenderScore::OnDeviceRenderScore>}}},
      {63, "XDeviceGpuInstancing", 29, {},
       {{"OnDeviceGpuInstancing", &DelegateCtor<XDeviceGpuInstancing::OnDeviceGpuInstancing>}}},
      {64, "ZelmoraLauncher", 29, {},
       {{"ZelmoraOnFocus", &DelegateCtor<LauncherDelegate::ZelmoraOnFocus>},
        {"ZelmoraPause", &DelegateCtor<LauncherDelegate::ZelmoraPause>}}},
      {65, "XViewSeeker", 29, {},
       {{"OnBecameVisible", &DelegateCtor<XViewSeeker::OnBecameVisible>},
        {"OnRunVisible", &DelegateCtor<XViewSeeker::OnRunVisible>},
        {"OnRunInVisible", &DelegateCtor<XViewSeeker::OnRunInVisible>}}},
      {66, "XLightmapManager", 29, {},
       {{"OnSceneLightmapLoaded", &DelegateCtor<XLightmapManager::OnSceneLightmapLoaded>}}},
      {67, "XZipLib", 29, {}, {{"ZipFileOnUpdate", &DelegateCtor<ZipDelegate::ZipFileOnUpdate>}}},
      {68, "XImageCompress", 29, {}, {{"ImageCompressOnAwake", &DelegateCtor<XImageCompress::ImageCompressOnAwake>}}},
      {69, "Skeletal", 1, {}, {}},
      {70, "Runtime", 69, {&Wrap_SkeletonAnimation, &Wrap_SkeletonGraphic}, {}},
      {71, "SkeletonRenderer", 70, {}, {}},
      {72, "SkeletonGraphic", 70, {}, {}},
      {73, "SdfText", 1, {}, {}},
      {74, "InputField", 73, {}, {}},
      {75, "Gallery", 1, {}, {}},
      {76, "CameraPath", 1, {}, {}},
      {77, "VirtualCamera", 76, {}, {}},
      {78, "SoftMasking", 1, {}, {}},
      {79, "SoftMask", 78, {}, {}},
  };
  // The table is a function-local static: it is built on the first call, stays in place until the
  // program exits and is handed out by reference. Walk can therefore hold references to rows
  // through its whole recursion. Building it only takes the addresses of wrappers and
  // constructors; none of them runs until Bind walks the rows.
  return rows;
}
// clang-format on

// Engine classes opened on first use: "Engine.<Class>", the opener
// script::PreloadOpener<&Wrap_X, X> and the type, in announcement order; the others of the nine
// do not exist in the engine layer yet.
const std::vector<LuaBinder::PreloadRow>& LuaBinder::Preloads() {
  // Each entry carries its full dotted name, because it is added outside the module walk and has
  // no open module to take a prefix from; the first part has to match the Engine row of the module
  // table. The last field is the address of the TypeId function, not its result, so the type is
  // looked up when Bind runs rather than when this table is built. A class listed here has no
  // wrapper in the Engine row, which keeps it from being registered twice.
  static const std::vector<PreloadRow> rows = {
      {"Engine.Animation", &script::PreloadOpener<&Wrap_Animation, engine::Animation>,
       &script::TypeId<engine::Animation>},
      {"Engine.AnimationClip", &script::PreloadOpener<&Wrap_AnimationClip, engine::AnimationClip>,
       &script::TypeId<engine::AnimationClip>},
  };
  return rows;
}

// Gives the dotted script path of a module from its row number, by climbing from the row to the
// root. For 34 the names met are TonemappingColorGrading, then PostExtra (33), then Tovrin (29),
// whose parent is 1, so the result is "Tovrin.PostExtra.TonemappingColorGrading". The root itself,
// or any number below it, gives an empty string. A number above 1 must belong to a row of the
// table, since it is used as an index without a lookup.
std::string LuaBinder::ModulePath(int number) {
  const auto& rows = Modules();
  std::string path;
  // The climb stops at 1 and not at 0 because the root row's name is null, and a std::string must
  // not be built from a null pointer. It ends because each row's parent has a smaller number than
  // the row itself; a new row has to keep to that, or at least never lead back to itself.
  while (number > 1) {
    const ModuleRow& row = rows[static_cast<size_t>(number - 1)];
    // Names are met from the innermost outwards, so each one goes in front of what is already
    // there. The first name is taken alone, which avoids a trailing dot. For 28 the path grows
    // from "Generic" to "Collections.Generic" to "System.Collections.Generic".
    path = path.empty() ? std::string(row.name) : std::string(row.name) + "." + path;
    number = row.inside;
  }
  return path;
}

namespace {
// Registers one row and everything below it. The registrar keeps the current module as state, so
// the calls must nest: a module stays open while its classes, constructors and inner modules are
// added, and closes before the next sibling opens. The recursion is as deep as the module tree,
// for example root, Tovrin, PostExtra, TonemappingColorGrading.
void Walk(script::Registrar& r, const std::vector<LuaBinder::ModuleRow>& rows,
          const LuaBinder::ModuleRow& row) {
  // Only the root row has a null name. It opens nothing, so its two class wrappers go into the
  // unnamed module that Bind has already opened, and they are reached without a module prefix.
  if (row.name) r.BeginModule(row.name);
  // Wrappers run in the order of the row, each adding its class to the module now open. They come
  // before the inner modules, which matters to keep in mind where a class and an inner row share a
  // name: XLightmapManager is registered as a class by row 29's wrappers first, and row 66 then
  // opens a module of the same name for its delegate constructor.
  for (auto wrap : row.classes) wrap(r);
  // The key is the name scripts use, and it need not be the C++ type's name: "Callback" in the
  // Tween row constructs a TweenCallback. Each constructor is an instance of DelegateCtor for one
  // delegate type, so the pairing of name and type is fixed only by the table entry.
  for (const auto& [name, ctor] : row.ctors) r.Function(name, ctor);
  // Children are found by scanning the whole table for rows whose parent number is this one, and
  // they are visited in table order. With 79 rows, each walked once, that is 79 x 79 = 6241
  // comparisons for a full bind, small beside the registration itself. A row whose parent number
  // matched no row would never be reached, and its entries would be missing from scripts without
  // any error, so check that number first when a new module does not show up.
  for (const auto& inner : rows)
    if (inner.inside == row.number) Walk(r, rows, inner);
  // The condition must mirror the one that opened the module. Closing without having opened, as
  // the root row would do, would end the unnamed module that belongs to Bind while it still has
  // its own EndModule to come.
  if (row.name) r.EndModule();
}
}  // namespace

// Fills a script state with all modules, classes and delegate constructors, then with the
// on-demand classes. It has to run before any script that uses these names. The state is only
// borrowed for the call.
void LuaBinder::Bind(script::State& state) {
  // The clock is read before the registrar exists and before the tables are first asked for here,
  // so the logged time covers the registrar's set-up and, on a first use, the building of both
  // tables.
  double t0 = engine::Time::realtimeSinceStartupAsDouble();
  {
    // The registrar lives in its own block so that it is destroyed before the clock is read again;
    // whatever its destructor does is then finished and counted in the logged time.
    script::Registrar r(state);
    // The null name opens the unnamed outermost module, and it stays open for the whole walk
    // because the root row opens none of its own. Modules such as Tovrin and Engine are nested
    // directly in it.
    r.BeginModule(nullptr);
    const auto& rows = Modules();
    // The first row must be the root, number 1: every other module is reached from it through the
    // parent numbers, so starting at another row would register just that row's branch.
    Walk(r, rows, rows.front());
    r.EndModule();
    // On-demand classes are added once the module tree is complete and closed, in a bracket of
    // their own that must be ended like a module. Their full names do the work that the open
    // module does for ordinary classes.
    r.BeginPreload();
    // The opener is handed over without being called, so the class wrapper it stands for does not
    // run here. The type id is fetched at this point by calling the stored function.
    for (const PreloadRow& p : Preloads()) r.AddPreload(p.fullName, p.opener, p.type());
    r.EndPreload();
  }
  // The subtraction is done in double and only the small difference is narrowed. Narrowing the two
  // readings first would lose the result on a long run: at 100000 seconds neighbouring floats are
  // 1/128 second apart, about 0.0078, so a shorter bind could show as zero.
  float cost = static_cast<float>(engine::Time::realtimeSinceStartupAsDouble() - t0);
  char buf[32];
  // This form of to_chars writes the shortest text that reads back as the same float, with no
  // regard to the locale, so a quarter of a second gives "0.25". Such text for a float stays well
  // under 32 characters, even with a sign and an exponent, which is why the error code is dropped.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, cost);
  (void)ec;
  // to_chars writes no terminating zero, so the string is built from the start of the buffer and
  // the returned end; passing the buffer alone would read on into unset characters.
  script::DebugLog("Register lua type cost time: " + std::string(buf, end));
}
