/*
 * Registers the core tools with the script layer: timing, frame rate, garbage collection, process
 * watching, debugging and audio. Most Wrap functions only map script names to members, so the
 * behaviour stays in the wrapped classes. Audio needs more: free functions convert between script
 * values and the static state of XAudioManager, which holds the channel table and the root object.
 * Channels come back to scripts as shared pointers, so a script and the table can hold the same
 * channel together.
 */
#include "bindings/CoreToolWraps.h"

#include "core/XAudioManager.h"
#include "core/XDebugManager.h"
#include "core/XFrameRate.h"
#include "core/XGarbageCollect.h"
#include "core/XMethodWatcher.h"
#include "core/XProcessManager.h"
#include "core/XProcessWatcher.h"
#include "core/script/ScriptClass.h"

using script::Ctor;
using script::Overload;

namespace bindings {

void Wrap_XMethodWatcher(script::Registrar& r) {
  using W = XMethodWatcher;
  // No base is named, and New with an empty Ctor lets scripts create a watcher themselves; the
  // component classes below have no such entry.
  r.BeginClass<W>("XMethodWatcher")
      .New<Ctor<>>()
      .Func<&W::DestroyWatcher>("DestroyWatcher")
      .Func<&W::PrintWatchMsg>("PrintWatchMsg")
      .Func<&W::WatchMethodTimeUsed>("WatchMethodTimeUsed")
      .End();
}

void Wrap_XFrameRate(script::Registrar& r) {
  using F = XFrameRate;
  // The Var entries give scripts direct access to the values, so writing frameRateNow, for
  // example, does not go through SetFrameRate. Instance is ReadOnly: a script can use the object
  // but not replace it.
  r.BeginClass<F, engine::MonoBehaviour>("XFrameRate")
      .Func<&F::OnResetFrameRate>("OnResetFrameRate")
      .Func<&F::OnRaiserFrameRate>("OnRaiserFrameRate")
      .Func<&F::SetFrameRate>("SetFrameRate")
      .Func<&F::InitFrameRate>("InitFrameRate")
      .Func<&F::ResetFrameRate>("ResetFrameRate")
      .Func<&F::RaiserFrameRate>("RaiserFrameRate")
      .Func<&F::SetupFrameRate>("SetupFrameRate")
      .Var<&F::frameRateMin>("frameRateMin")
      .Var<&F::frameRateMax>("frameRateMax")
      .Var<&F::frameRateHoldTime>("frameRateHoldTime")
      .Var<&F::frameRateNow>("frameRateNow")
      .Var<&F::frameRateRaiseTime>("frameRateRaiseTime")
      .ReadOnly<&F::Instance>("Instance")
      .End();
}

void Wrap_XGarbageCollect(script::Registrar& r) {
  using G = XGarbageCollect;
  r.BeginClass<G, engine::MonoBehaviour>("XGarbageCollect")
      .Func<&G::InitStart>("InitStart")
      .Func<&G::CollectLuaGCRightNow>("CollectLuaGCRightNow")
      .Func<&G::CollectLuaGC>("CollectLuaGC")
      .Func<&G::CollectGC>("CollectGC")
      .Func<&G::CollectGCAsync>("CollectGCAsync")
      .Func<&G::EnableGC>("EnableGC")
      .Func<&G::DoCollectLuaGC>("DoCollectLuaGC")
      .Func<&G::StartCollectLuaGC>("StartCollectLuaGC")
      .Func<&G::StartCollectGC>("StartCollectGC")
      .Func<&G::DoCollectGC>("DoCollectGC")
      .Func<&G::EnableGarbageCollect>("EnableGarbageCollect")
      .Func<&G::SetGarbageCollect>("SetGarbageCollect")
      .ReadOnly<&G::Instance>("Instance")
      .End();
}

void Wrap_XProcessManager(script::Registrar& r) {
  using M = XProcessManager;
  // Instance is registered with Func here, so scripts call it as a function, unlike the ReadOnly
  // Instance values of the other classes.
  r.BeginClass<M, engine::MonoBehaviour>("XProcessManager")
      .Func<&M::IsProcessWatcherExist>("IsProcessWatcherExist")
      .Func<&M::FindProcessWatcher>("FindProcessWatcher")
      .Func<&M::GetProcessWatcher>("GetProcessWatcher")
      .Func<&M::Instance>("Instance")
      .Func<&M::GetProcWatcher>("GetProcWatcher")
      .Func<&M::IsProcReady>("IsProcReady")
      .Func<&M::SetProcWatching>("SetProcWatching")
      .Func<&M::KillProcOnWatch>("KillProcOnWatch")
      .Var<&M::processWatchList>("processWatchList")
      .End();
}

// Besides the settings, the state flags procReady, procWatching and procInited are Var entries, so
// a script can write them as well as read them.
void Wrap_XProcessWatcher(script::Registrar& r) {
  using W = XProcessWatcher;
  // The error count, the clearing countdown, the wait's start and the found process stay
  // host-only.
  r.BeginClass<W, engine::MonoBehaviour>("XProcessWatcher")
      .Func<&W::IsWatchValid>("IsWatchValid")
      .Func<&W::InitProcWatch>("InitProcWatch")
      .Func<&W::SetProcWatching>("SetProcWatching")
      .Func<&W::KillProcOnWatch>("KillProcOnWatch")
      .Func<&W::IsProcExist>("IsProcExist")
      .Func<&W::StartProc>("StartProc")
      .Var<&W::watchTag>("watchTag")
      .Var<&W::errorContinueMaxCount>("errorContinueMaxCount")
      .Var<&W::exitClearWaitMaxFrame>("exitClearWaitMaxFrame")
      .Var<&W::checkWaitTime>("checkWaitTime")
      .Var<&W::procName>("procName")
      .Var<&W::procPath>("procPath")
      .Var<&W::procArgs>("procArgs")
      .Var<&W::procWorkDir>("procWorkDir")
      .Var<&W::procExitClearDir>("procExitClearDir")
      .Var<&W::procOptHidden>("procOptHidden")
      .Var<&W::useNative>("useNative")
      .Var<&W::procReady>("procReady")
      .Var<&W::procWatching>("procWatching")
      .Var<&W::procInited>("procInited")
      .End();
}

void Wrap_XDebugManager(script::Registrar& r) {
  using D = XDebugManager;
  // Names differing only in case are distinct in Lua: onUpdate is the stored callback, OnUpdate
  // the delegate type registered for it. The same holds for the gizmos and device status pairs.
  r.BeginClass<D, engine::MonoBehaviour>("XDebugManager")
      .Func<&D::SetOnUpdate>("SetOnUpdate")
      .Func<&D::SetOnGizmos>("SetOnGizmos")
      .Func<&D::CrashSelf>("CrashSelf")
      .Func<&D::GizmosSphere>("GizmosSphere")
      .Func<&D::SetOnDeviceStatus>("SetOnDeviceStatus")
      .Func<&D::GetInputAxis_MouseScrollWheel>("GetInputAxis_MouseScrollWheel")
      .Var<&D::onUpdate>("onUpdate")
      .Var<&D::onGizmos>("onGizmos")
      .Var<&D::onDeviceStatus>("onDeviceStatus")
      .Var<&D::DebugAutoUpdate>("DebugAutoUpdate")
      .Var<&D::DebugLanguage>("DebugLanguage")
      .Var<&D::DebugPfRes>("DebugPfRes")
      .Var<&D::DebugWorkPath>("DebugWorkPath")
      .Var<&D::DebugResPath>("DebugResPath")
      .Var<&D::DebugPakPath>("DebugPakPath")
      .Var<&D::DebugEtcPath>("DebugEtcPath")
      .Var<&D::DebugConfPath>("DebugConfPath")
      .Var<&D::DebugLuaFiles>("DebugLuaFiles")
      .ReadOnly<&D::Instance>("Instance")
      .Delegate<D::OnUpdate>("OnUpdate")
      .Delegate<D::OnGizmos>("OnGizmos")
      .Delegate<D::OnDeviceStatus>("OnDeviceStatus")
      .End();
}

namespace {
// The mode as an enumeration value or a number; numbers outside the enumeration fail the call.
bool AddAudio(const std::optional<std::string>& name, int presetCount, bool bLoop,
              const std::optional<std::string>& parentName, XAudioMode audioMode) {
  // Forwards the arguments unchanged. Its one fixed signature, with the mode spelled as
  // XAudioMode, is what the registration converts script arguments to.
  return XAudioManager::AddAudio(name, presetCount, bLoop, parentName, audioMode);
}
// The channel as its own class (an engine channel as XAudioUnit), nil when there is none or
// the name is not text.
int FindXAudio(lua_State* L) {
  // Stays empty unless argument 1 is a string, so a missing name and an empty string remain
  // different.
  std::optional<std::string> name;
  // The strict type test keeps numbers out: lua_tolstring would otherwise accept 5 and turn the
  // stack value itself into "5".
  if (lua_type(L, 1) == LUA_TSTRING) {
    size_t n = 0;
    const char* text = lua_tolstring(L, 1, &n);
    // Built from pointer and length, so a name containing a zero byte is not cut short.
    name.emplace(text, n);
  }
  std::shared_ptr<XAudioBase> channel = XAudioManager::FindXAudioShared(name);
  // The static type of the pointer selects Push at compile time, so a unit must be cast before it
  // is pushed as XAudioUnit. The cast shares ownership with the original pointer. A null channel
  // fails it too and takes the other branch.
  if (auto unit = std::dynamic_pointer_cast<XAudioUnit>(channel)) {
    script::Push(L, unit);
  } else {
    script::Push(L, channel);
  }
  // Tells Lua that one value on the stack is the result; both branches push exactly one.
  return 1;
}
// The channel table as the channels in creation order (nil before InitStart); a script assigns
// a new table as a list of channels, keyed by their names.
std::optional<std::vector<std::shared_ptr<XAudioBase>>> GetAudioList() {
  // nullopt means there is no table at all; an existing table without channels gives an empty list
  // instead.
  if (!XAudioManager::audioList) return std::nullopt;
  // The list is returned by value while its channels are shared. Adding to it leaves audioList as
  // it was until the list is assigned back, but changes to a channel are seen on both sides.
  return XAudioManager::audioList->GetValueList();
}
// Replaces the whole table rather than merging into it: channels absent from the new list lose the
// table's share of ownership.
void SetAudioList(const std::optional<std::vector<std::shared_ptr<XAudioBase>>>& channels) {
  if (!channels) {
    // Assigning nil drops the table, after which GetAudioList gives nil again, as before
    // InitStart.
    XAudioManager::audioList.reset();
    return;
  }
  // Filled completely before it takes over, so if an Add throws, the current table is still in
  // place.
  auto list = std::make_unique<XAudioManager::AudioList>();
  // Null entries are skipped: a list of channel A, null and channel B adds two channels, A then B.
  // The key is the audioName each holds at this moment.
  for (const auto& channel : *channels)
    if (channel) list->Add(channel->audioName, channel);
  // The old table is released only here, when the new one already holds its shares, so a channel
  // present in both survives the change.
  XAudioManager::audioList = std::move(list);
}
// Scripts deal in plain object pointers while the manager stores an engine::Ref; this getter and
// the setter below convert between them.
engine::GameObject* GetObjXAudio() { return XAudioManager::objXAudio.Get(); }
void SetObjXAudio(engine::GameObject* go) { XAudioManager::objXAudio = engine::Ref<engine::GameObject>(go); }
}  // namespace

void Wrap_XAudioManager(script::Registrar& r) {
  using A = XAudioManager;
  // FindXAudio is registered with Raw because it reads the Lua stack itself and picks the class of
  // its result at run time, which a typed Func with one return type cannot express. objXAudio and
  // audioList go through the accessor pairs above.
  r.BeginClass<A, engine::MonoBehaviour>("XAudioManager")
      .Func<&A::InitStart>("InitStart")
      .Func<&A::PrintAudioSettings>("PrintAudioSettings")
      .Func<&A::InitAudioSettings>("InitAudioSettings")
      .Func<&A::GetAudioConfigure>("GetAudioConfigure")
      .Func<&A::SetAudioConfigure>("SetAudioConfigure")
      .Func<&A::ClearAudioClip>("ClearAudioClip")
      .Func<&A::ClearAllAudioClip>("ClearAllAudioClip")
      .Func<&AddAudio>("AddAudio")
      .Raw("FindXAudio", &FindXAudio)
      .Func<&A::RemoveAudio>("RemoveAudio")
      .Var<&GetObjXAudio, &SetObjXAudio>("objXAudio")
      .Var<&GetAudioList, &SetAudioList>("audioList")
      .ReadOnly<&A::Instance>("Instance")
      .End();
}

void Wrap_XAudioMode(script::Registrar& r) {
  // Gives scripts names for the modes, usable where a bound function takes an XAudioMode, such as
  // AddAudio.
  r.BeginEnum<XAudioMode>("XAudioMode")
      .Value("None", XAudioMode::None)
      .Value("MotorAudio", XAudioMode::MotorAudio)
      .Value("WxMiniAudio", XAudioMode::WxMiniAudio)
      .End();
}

namespace {
using UrlPlay = bool (XAudioBase::*)(const std::string&, bool);
using ClipPlay = bool (XAudioBase::*)(const std::shared_ptr<engine::AudioClip>&, bool);
using BaseCreate = bool (XAudioBase::*)(XAudioMode, const std::optional<std::string>&, int, bool);
using UnitCreate = bool (XAudioUnit::*)(const std::optional<std::string>&, int, bool, engine::GameObject*);
}  // namespace

void Wrap_XAudioBase(script::Registrar& r) {
  using B = XAudioBase;
  // Both AudioPlay forms take two arguments, so the type of the first decides: a string selects
  // UrlPlay, an audio clip ClipPlay. CreateAudio needs Overload as well, to fix the form meant by
  // BaseCreate.
  r.BeginClass<B>("XAudioBase")
      .New<Ctor<>>()
      .Func<&B::Dispose>("Dispose")
      .Func<&B::DestroyAudio>("DestroyAudio")
      .Func<&B::ClearAudio>("ClearAudio")
      .Func<&B::AudioClean>("AudioClean")
      .Func<Overload<BaseCreate>(&B::CreateAudio)>("CreateAudio")
      .Func<&B::ReBuildAudioGroup>("ReBuildAudioGroup")
      .Func<&B::FindIdleAudioSource>("FindIdleAudioSource")
      .Func<Overload<UrlPlay>(&B::AudioPlay), Overload<ClipPlay>(&B::AudioPlay)>("AudioPlay")
      .Func<&B::AudioIsPlaying>("AudioIsPlaying")
      .Func<&B::AudioMute>("AudioMute")
      .Func<&B::AudioVolume>("AudioVolume")
      .Func<&B::AudioPause>("AudioPause")
      .Func<&B::AudioStop>("AudioStop")
      .Func<&B::PrintAudioSources>("PrintAudioSources")
      .Var<&B::audioMode>("audioMode")
      .Var<&B::audioName>("audioName")
      .Var<&B::audioLoop>("audioLoop")
      .Var<&B::audioCountPreset>("audioCountPreset")
      .End();
}

void Wrap_XAudioUnit(script::Registrar& r) {
  using U = XAudioUnit;
  // In C++ the CreateAudio declared in XAudioUnit hides the base one, so the base form is named
  // through XAudioBase and listed beside it. Both take four arguments and are told apart by type:
  // (mode, name, 3, true) fits BaseCreate, while (name, 3, true, object) fits UnitCreate.
  r.BeginClass<U, XAudioBase>("XAudioUnit")
      .New<Ctor<>>()
      .Func<&U::Dispose>("Dispose")
      .Func<Overload<UnitCreate>(&U::CreateAudio), Overload<BaseCreate>(&XAudioBase::CreateAudio)>(
          "CreateAudio")
      .Func<&U::GetAudioRoot>("GetAudioRoot")
      .End();
}

}  // namespace bindings
