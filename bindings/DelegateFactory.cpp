/*
 * Ties the callback types listed here to their printed names, type ids and creators, and loads
 * them into the script runtime. Rows hands out one shared list; Register walks it front to back,
 * asks each row for its id, stores the name under that id and installs the creator. The list does
 * not change once built: what Register writes lives in the runtime's own tables, so those must be
 * usable by the time it runs. The creator table is emptied before the walk, so when it ends the
 * creators present are those of the rows.
 */
#include "bindings/DelegateFactory.h"

#include "bindings/CoreWraps.h"
#include "bindings/HttpWraps.h"
#include "bindings/PakUpdateWraps.h"
#include "bindings/PlatformWraps.h"
#include "bindings/ZipHeadWraps.h"
#include "core/XDebugManager.h"
#include "map/XModelPartMeta.h"
#include "render/XDeviceFps.h"
#include "render/XDeviceGpuInstancing.h"
#include "render/XDeviceRenderScore.h"
#include "render/XLightmapManager.h"
#include "render/XDeviceShake.h"
#include "res/XImageCompress.h"
#include "res/XResBranch.h"
#include "res/XResourceGroup.h"
#include "res/XResourceLoader.h"
#include "res/XSceneTimer.h"
#include "ui/XScreenWinRatio.h"
#include "ui/XUIClickEffect.h"
#include "ui/XUICoroutine.h"
#include "ui/XUIClickListener.h"
#include "ui/XUIDrag.h"
#include "ui/XUIEventListener.h"
#include "ui/XUIJoyStick.h"
#include "ui/XUITimer.h"
#include "ui/XUIScrollRect.h"
#include "ui/touch/XTouchKit.h"
#include "map/XMapFocus.h"
#include "map/XViewSeeker.h"
#include "core/script/SystemDelegates.h"
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

using namespace script::sys;

// In the table's order; each later callback type adds its row where its place is.
const std::vector<DelegateFactory::Row>& DelegateFactory::Rows() {
  // The list is a function-local static: it is built on the first call, once even if several
  // threads arrive together, and later calls reuse it. A row keeps the addresses of D::Id and
  // D::Create without calling either, so building the table asks for no type id. Taking those
  // addresses needs the full definition of D, so a new row also needs the header that defines its
  // type. The names are string literals, so the bare pointers held in the rows stay valid for the
  // whole run.
  static const std::vector<Row> rows = {
      RowOf<Action>("System.Action"),
      RowOf<EventAction>("Engine.Events.Action"),
      RowOf<Predicate_int>("System.Predicate<int>"),
      RowOf<Action_int>("System.Action<int>"),
      RowOf<Comparison_int>("System.Comparison<int>"),
      RowOf<Func_int_int>("System.Func<int,int>"),
      RowOf<Getter<float>>("Tweening.Tween.Core.Getter<float>"),
      RowOf<Setter<float>>("Tweening.Tween.Core.Setter<float>"),
      RowOf<Getter<double>>("Tweening.Tween.Core.Getter<double>"),
      RowOf<Setter<double>>("Tweening.Tween.Core.Setter<double>"),
      RowOf<Getter<int>>("Tweening.Tween.Core.Getter<int>"),
      RowOf<Setter<int>>("Tweening.Tween.Core.Setter<int>"),
      RowOf<Getter<uint32_t>>("Tweening.Tween.Core.Getter<uint>"),
      RowOf<Setter<uint32_t>>("Tweening.Tween.Core.Setter<uint>"),
      RowOf<Getter<int64_t>>("Tweening.Tween.Core.Getter<long>"),
      RowOf<Setter<int64_t>>("Tweening.Tween.Core.Setter<long>"),
      RowOf<Getter<uint64_t>>("Tweening.Tween.Core.Getter<ulong>"),
      RowOf<Setter<uint64_t>>("Tweening.Tween.Core.Setter<ulong>"),
      RowOf<Getter<std::string>>("Tweening.Tween.Core.Getter<string>"),
      RowOf<Setter<std::string>>("Tweening.Tween.Core.Setter<string>"),
      RowOf<Getter<engine::Vector2>>("Tweening.Tween.Core.Getter<Engine.Vector2>"),
      RowOf<Setter<engine::Vector2>>("Tweening.Tween.Core.Setter<Engine.Vector2>"),
      RowOf<Getter<engine::Vector3>>("Tweening.Tween.Core.Getter<Engine.Vector3>"),
      RowOf<Setter<engine::Vector3>>("Tweening.Tween.Core.Setter<Engine.Vector3>"),
      RowOf<Getter<engine::Vector4>>("Tweening.Tween.Core.Getter<Engine.Vector4>"),
      RowOf<Setter<engine::Vector4>>("Tweening.Tween.Core.Setter<Engine.Vector4>"),
      RowOf<Getter<engine::Quaternion>>("Tweening.Tween.Core.Getter<Engine.Quaternion>"),
      RowOf<Setter<engine::Quaternion>>("Tweening.Tween.Core.Setter<Engine.Quaternion>"),
      RowOf<Getter<engine::Color>>("Tweening.Tween.Core.Getter<Engine.Color>"),
      RowOf<Setter<engine::Color>>("Tweening.Tween.Core.Setter<Engine.Color>"),
      RowOf<Getter<engine::Rect>>("Tweening.Tween.Core.Getter<Engine.Rect>"),
      RowOf<Setter<engine::Rect>>("Tweening.Tween.Core.Setter<Engine.Rect>"),
      RowOf<TweenCallback>("Tweening.Tween.Callback"),
      RowOf<TweenCallback_int>("Tweening.Tween.Callback<int>"),
      RowOf<TweenCallback_float>("Tweening.Tween.Callback<float>"),
      RowOf<AdvertisingIdentifierCallback>("Engine.Application.AdvertisingIdentifierCallback"),
      RowOf<LowMemoryCallback>("Engine.Application.LowMemoryCallback"),
      RowOf<LogCallback>("Engine.Application.LogCallback"),
      RowOf<Action_bool>("System.Action<bool>"),
      RowOf<Action_string>("System.Action<string>"),
      RowOf<Func_bool>("System.Func<bool>"),
      RowOf<PCMReaderCallback>("Engine.AudioClip.PCMReaderCallback"),
      RowOf<PCMSetPositionCallback>("Engine.AudioClip.PCMSetPositionCallback"),
      RowOf<Predicate_string>("System.Predicate<string>"),
      RowOf<Comparison_string>("System.Comparison<string>"),
      RowOf<EventAction_string>("Engine.Events.Action<string>"),
      RowOf<EventAction_float>("Engine.Events.Action<float>"),
      RowOf<EventAction_bool>("Engine.Events.Action<bool>"),
      RowOf<Func_string_bool>("System.Func<string,bool>"),
      RowOf<bindings::PlatformDelegate::Action_Texture2D>("System.Action<Engine.Texture2D>"),
      RowOf<Action_strings>("System.Action<string[]>"),
      RowOf<TKGestureAction>("System.Action<Tovrin.XTouchGesture>"),
      RowOf<bindings::PlatformDelegate::Action_Texture2Ds>("System.Action<Engine.Texture2D[]>"),
      RowOf<WillRenderCanvases>("Engine.Canvas.WillRenderCanvases"),
      RowOf<bindings::ManagerDelegate::ManagerInitDone>("Tovrin.XUManager.ManagerInitDone"),
      RowOf<XDebugManager::OnUpdate>("Tovrin.XDebugManager.OnUpdate"),
      RowOf<XDebugManager::OnGizmos>("Tovrin.XDebugManager.OnGizmos"),
      RowOf<XDebugManager::OnDeviceStatus>("Tovrin.XDebugManager.OnDeviceStatus"),
      RowOf<bindings::HttpDelegate::OnHttpGetUrl>("Tovrin.XHttpDelegate.OnHttpGetUrl"),
      RowOf<bindings::HttpDelegate::OnHttpPostUrl>("Tovrin.XHttpDelegate.OnHttpPostUrl"),
      RowOf<bindings::HttpDelegate::OnHttpUploadFile>("Tovrin.XHttpDelegate.OnHttpUploadFile"),
      RowOf<bindings::HttpDelegate::OnHttpUpRate>("Tovrin.XHttpDelegate.OnHttpUpRate"),
      RowOf<bindings::HttpDelegate::OnHttpRetry>("Tovrin.XHttpDelegate.OnHttpRetry"),
      RowOf<bindings::HttpDelegate::OnHttpDownBundle>("Tovrin.XHttpDelegate.OnHttpDownBundle"),
      RowOf<bindings::HttpDelegate::OnHttpDownRate>("Tovrin.XHttpDelegate.OnHttpDownRate"),
      RowOf<bindings::HttpDelegate::OnHttpDownFile>("Tovrin.XHttpDelegate.OnHttpDownFile"),
      RowOf<bindings::HttpDelegate::OnHttpDownStream>("Tovrin.XHttpDelegate.OnHttpDownStream"),
      RowOf<bindings::HttpDelegate::OnHttpDownProgress>("Tovrin.XHttpDelegate.OnHttpDownProgress"),
      RowOf<bindings::PlatformDelegate::OnClipboardGet>("Tovrin.XWxMiniClipboard.OnClipboardGet"),
      RowOf<bindings::PlatformDelegate::OnClipboardSet>("Tovrin.XWxMiniClipboard.OnClipboardSet"),
      RowOf<bindings::UpdateDelegate::UpdateCallback>("Tovrin.XUpdateManager.UpdateCallback"),
      RowOf<bindings::OpRetDelegate::OpCallback>("Tovrin.XOpRet.OpCallback"),
      RowOf<bindings::LauncherDelegate::ZelmoraOnFocus>("Tovrin.ZelmoraLauncher.ZelmoraOnFocus"),
      RowOf<bindings::LauncherDelegate::ZelmoraPause>("Tovrin.ZelmoraLauncher.ZelmoraPause"),
      RowOf<bindings::ZipDelegate::ZipFileOnUpdate>("Tovrin.XZipLib.ZipFileOnUpdate"),
      RowOf<XResourceLoader::ResLoaderCallback>("Tovrin.XResourceLoader.ResLoaderCallback"),
      RowOf<XResourceLoader::ResReloadCallback>("Tovrin.XResourceLoader.ResReloadCallback"),
      RowOf<XResourceGroup::ClearGroupCallback>("Tovrin.XResourceGroup.ClearGroupCallback"),
      RowOf<XSceneTimer::OnTimerSecond>("Tovrin.XSceneTimer.OnTimerSecond"),
      RowOf<XResBranch::ResBranchSpriteOnAwake>("Tovrin.XResBranch.ResBranchSpriteOnAwake"),
      RowOf<XImageCompress::ImageCompressOnAwake>("Tovrin.XImageCompress.ImageCompressOnAwake"),
      RowOf<XTouchKit::XTouchCallback>("Tovrin.XTouchKit.XTouchCallback"),
      RowOf<XScreenWinAspectDef::OnResolutionChanged>("Tovrin.XScreenWinAspectDef.OnResolutionChanged"),
      RowOf<XUIEventListener::PointerDelegate>("Tovrin.XUIEventListener.PointerDelegate"),
      RowOf<XUIEventListener::BaseDelegate>("Tovrin.XUIEventListener.BaseDelegate"),
      RowOf<XUIEventListener::AxisDelegate>("Tovrin.XUIEventListener.AxisDelegate"),
      RowOf<XUIClickListener::VoidDelegate>("Tovrin.XUIClickListener.VoidDelegate"),
      RowOf<XUIDrag::PointerDelegate>("Tovrin.XUIDrag.PointerDelegate"),
      RowOf<XUITimer::OnTimerSecond>("Tovrin.XUITimer.OnTimerSecond"),
      RowOf<XUICoroutine::OnStepCountReturn>("Tovrin.XUICoroutine.OnStepCountReturn"),
      RowOf<XUIScrollRect::OnItemDraw>("Tovrin.XUIScrollRect.OnItemDraw"),
      RowOf<XUIScrollRect::OnItemReturn>("Tovrin.XUIScrollRect.OnItemReturn"),
      RowOf<XUIScrollRect::OnItemReachHead>("Tovrin.XUIScrollRect.OnItemReachHead"),
      RowOf<XUIScrollRect::OnItemReachTail>("Tovrin.XUIScrollRect.OnItemReachTail"),
      RowOf<XUIScrollRect::OnCenterModeLateUpdate>("Tovrin.XUIScrollRect.OnCenterModeLateUpdate"),
      RowOf<XUIScrollRect::OnCenterModeSelChange>("Tovrin.XUIScrollRect.OnCenterModeSelChange"),
      RowOf<XUIScrollRect::OnScrollLateUpdate>("Tovrin.XUIScrollRect.OnScrollLateUpdate"),
      RowOf<XUIClickEffect::OnClickEvent>("Tovrin.XUIClickEffect.OnClickEvent"),
      RowOf<XUIJoyStick::JoyStickTouchBegin>("Tovrin.XUIJoyStick.JoyStickTouchBegin"),
      RowOf<XUIJoyStick::JoyStickTouchMove>("Tovrin.XUIJoyStick.JoyStickTouchMove"),
      RowOf<XUIJoyStick::JoyStickTouchEnd>("Tovrin.XUIJoyStick.JoyStickTouchEnd"),
      RowOf<XUIJoyStick::funCheckLook>("Tovrin.XUIJoyStick.funCheckLook"),
      RowOf<XDeviceFps::OnDeviceFpsSampling>("Tovrin.XDeviceFps.OnDeviceFpsSampling"),
      RowOf<XDeviceShake::OnShakeShake>("Tovrin.XDeviceShake.OnShakeShake"),
      RowOf<XDeviceRenderScore::OnDeviceRenderScore>("Tovrin.XDeviceRenderScore.OnDeviceRenderScore"),
      RowOf<XDeviceGpuInstancing::OnDeviceGpuInstancing>("Tovrin.XDeviceGpuInstancing.OnDeviceGpuInstancing"),
      RowOf<XLightmapManager::OnSceneLightmapLoaded>("Tovrin.XLightmapManager.OnSceneLightmapLoaded"),
      RowOf<XModelPartMeta::funAnimationHit>("Tovrin.XModelPartMeta.funAnimationHit"),
      RowOf<XMapFocus::OnFocusEvent>("Tovrin.XMapFocus.OnFocusEvent"),
      RowOf<XViewSeeker::OnBecameVisible>("Tovrin.XViewSeeker.OnBecameVisible"),
      RowOf<XViewSeeker::OnRunVisible>("Tovrin.XViewSeeker.OnRunVisible"),
      RowOf<XViewSeeker::OnRunInVisible>("Tovrin.XViewSeeker.OnRunInVisible"),
  };
  // Callers get a reference to the one shared list, not a copy. It is const, so a type joins it
  // through a row in the table above and not at run time.
  return rows;
}

// Takes a row through three steps. For System.Predicate<int>, the id comes from Predicate_int::Id,
// the record of that id gets the text as its name, and Predicate_int::Create becomes the creator
// for the id. Init only forwards here, so both entry points do the same work. Between the clear
// and the end of the loop the creator table is incomplete, so no script function should be turned
// into a callback until this returns.
void DelegateFactory::Register() {
  // Has to come before the loop, since clearing afterwards would drop the creators just installed.
  // It also means that a creator set elsewhere for a type without a row does not survive this
  // call.
  script::ClearCreators();
  // Order matters only if two rows yield the same id, as they would if two aliases named one C++
  // type: the later row's name would then replace the earlier one. Keep one row per distinct type.
  for (const Row& row : Rows()) {
    // The id is fetched through the stored function pointer and used for both writes below, so
    // that name and creator land under the same type. Repeating the registration gives the same
    // state only as long as Id returns the same value each time.
    script::TypeIdT id = row.id();
    // Overwrites whatever name the type's record had. The text is the script-side spelling, which
    // can differ from the C++ one: Getter<uint32_t> is stored with Getter<uint> and
    // Getter<int64_t> with Getter<long>. The owning class is part of the text, which keeps
    // XUIDrag.PointerDelegate and XUIEventListener.PointerDelegate apart in messages.
    script::Info(id).name = row.name;
    // Only the function pointer is stored; no callback object is made here. RowOf takes id and
    // creator from the same D, so a row cannot pair one type's id with another's creator. The name
    // is typed by hand and nothing checks it against D.
    script::SetCreator(id, row.creator);
  }
}
