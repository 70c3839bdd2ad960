/*
 * Registers the core's engine, settings, Lua manager, thread, launcher and result-code classes
 * with the script side, one Wrap_ function per class, each taking the Registrar and chaining from
 * BeginClass or BeginEnum to End. Plain members go in as template arguments; the small functions
 * in the unnamed namespace stand in where a member needs an adapter, such as an overload, a
 * callback or a variable number of results. Hand-written Lua functions that may throw run their
 * body through Guarded, so a C++ exception reaches the script as a Lua error. Launcher callbacks
 * pass through CallbackAt and then HandlerOf, which gives them the key that later removal depends
 * on.
 */
#include "bindings/CoreWraps.h"

#include <memory>

#include "core/XEngine.h"
#include "core/XEngineVarient.h"
#include "core/XLuaManager.h"
#include "core/ZelmoraLauncher.h"
#include "core/script/ScriptClass.h"
#include "core/script/XLuaBehaviour.h"
#include "core/script/XLuaCallUtil.h"
#include "core/thread/XOpRet.h"
#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadManager.h"
#include "core/thread/XThreadObj.h"
#include "engine/Camera.h"
#include "foundation/XSortingLayer.h"
#include "net/XHttpBase.h"

using script::Ctor;
using script::Overload;

namespace script {
// A platform logo (four characters) reads as its text.
template <>
struct Traits<std::array<char, 4>> {
  // The length is passed explicitly because the array has no terminator, so all four characters
  // arrive, zero bytes included. Only Push is defined, which is enough for a value that scripts
  // read and never assign.
  static void Push(lua_State* L, const std::array<char, 4>& v) { lua_pushlstring(L, v.data(), v.size()); }
};
}  // namespace script

namespace bindings {

namespace {

// Raises a caught error as the calling script's error, after every C++ object is gone.
template <class F>
int Guarded(lua_State* L, F&& body) {
  // Declared outside the try block so the text outlives the exception object, which dies at the
  // end of the catch block. The raise then happens outside the handler, with the body's locals
  // already destroyed. Only std::exception and its descendants are turned into script errors;
  // other thrown types pass through.
  std::string err;
  try {
    return body();
  } catch (const std::exception& e) {
    err = e.what();
  }
  return script::detail::RaiseCaught(L, err);
}

// ---- XEngine: one registry for the process, handed out without ownership
std::shared_ptr<XEngine> EngineInstance() {
  // The empty deleter keeps the shared pointer from destroying the process-wide object when the
  // last script reference goes. Each call builds a separate control block, so the use count says
  // nothing about the registry's lifetime.
  return std::shared_ptr<XEngine>(&XEngine::Instance(), [](XEngine*) {});
}
std::string GameName() { return XEngine::GameName(); }
void SetGameName(std::string n) { XEngine::SetGameName(std::move(n)); }
engine::GameObject* ZelmoraObject() { return XEngine::ZelmoraObject(); }
// OnEngineDestroyed: scripts may set a function (or nil) that the registry calls once; reading
// gives nil, as a native callback has no script form.
int GetOnEngineDestroyed(lua_State* L) {
  lua_pushnil(L);
  return 1;
}
// The new value is read from index 3, its place in Lua's __newindex argument order of object, key,
// value. An empty result from ToFunction clears the callback; otherwise the lambda captures its
// own copy of fn, which keeps the function handle for as long as the callback is installed.
int SetOnEngineDestroyed(lua_State* L) {
  return Guarded(L, [L] {
    auto fn = script::State::Main()->ToFunction(L, 3);
    if (fn)
      XEngine::Instance().OnEngineDestroyed = [fn] { XLuaCallUtil::CallFunction(false, fn); };
    else
      XEngine::Instance().OnEngineDestroyed = nullptr;
    return 0;
  });
}

// ---- XEngineVarient: switches behind getters and setters
bool GetPlatformDev() { return XEngineVarient::platformDev.load(); }
// platformDev is accessed through load and store calls, so it is registered as a getter and setter
// pair and not by its address, as platformErr is.
void SetPlatformDev(bool v) { XEngineVarient::platformDev.store(v); }
// These two give each FindXSortingLayer overload an address of its own; both are registered under
// the one script name, one taking a string and the other a layer.
XSortingLayer FindLayerByName(const std::string& n) { return XEngineVarient::FindXSortingLayer(n); }
std::string FindLayerByValue(XSortingLayer v) { return XEngineVarient::FindXSortingLayer(v); }

// ---- XLuaManager.CallFunction(name, ...): the function's results
int LuaCallFunction(lua_State* L) {
  // The count is taken before anything is pushed: slot 1 is not read, slot 2 is the function's
  // name, and the arguments to pass on start at slot 3.
  int n = lua_gettop(L);
  // ThrowArgCount throws, so it runs inside Guarded to become a Lua error. The explicit int return
  // type is needed because the lambda has no return statement to deduce it from.
  if (n < 2) return Guarded(L, [n]() -> int { script::detail::ThrowArgCount(n); });
  lua_getglobal(L, "_G");
  std::string name = luaL_checkstring(L, 2);
  // Walks a dotted name down from _G, one table per part. For "a.b" the first pass finds the dot
  // at 1, reads "a" and sets from to 2; the second finds no dot, reads "b" and stops. A name
  // without a dot takes a single pass and is a plain global.
  for (size_t from = 0;;) {
    size_t dot = name.find('.', from);
    std::string part = name.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
    // A missing or non-table parent ends the walk with nil on top, so the function check below
    // reports it the same way as a missing last part.
    if (!lua_istable(L, -1)) {
      lua_pushnil(L);
      break;
    }
    lua_getfield(L, -1, part.c_str());
    // Drops the parent table so that only the value just found stays above the caller's arguments,
    // however many parts the name has.
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  // A real function is required here; a table with a __call metamethod is refused. The script gets
  // nil and a log line instead of an error.
  if (!lua_isfunction(L, -1)) {
    XLog::LogError("Lua function ", name, " not exists");
    lua_pushnil(L);
    return 1;
  }
  // base is the number of slots below the function, which lua_call replaces, along with its
  // arguments, by the results. With one argument passed on, n is 3 and the function sits in slot
  // 4, so base is 3; if the call returns two values the top becomes 5, and 5 - 3 = 2 results are
  // returned.
  int base = lua_gettop(L) - 1;
  for (int i = 3; i <= n; ++i) lua_pushvalue(L, i);
  lua_call(L, n - 2, LUA_MULTRET);
  return lua_gettop(L) - base;
}

// ---- ZelmoraLauncher: focus and pause handlers from callback objects made by the class's
// constructors, or from bare script functions (made into such a callback here). A handler is keyed
// by its callback's bridge object, which the bridge shares among callbacks of one function, so a
// handler added through one callback is removed through another of the same function.
const char kFocusTag = 0;
// Both tags hold 0 and are handed over by address, so it is the address that tells a pause handler
// from a focus handler. Keep them two separate objects.
const char kPauseTag = 0;
template <class D>
typename D::Ptr CallbackAt(lua_State* L, int idx) {
  // A bare function is made into a callback of the type D::Id() names, which is what the static
  // cast relies on. Anything else must already be such a callback, and the callers test the result
  // for null.
  if (lua_type(L, idx) == LUA_TFUNCTION)
    return std::static_pointer_cast<D>(script::CreateDelegate(D::Id(), L, idx));
  return script::Traits<typename D::Ptr>::Check(L, idx);
}
template <class Cb, class D>
Cb HandlerOf(const typename D::Ptr& cb, const char* tag) {
  // The key comes from the bridge of the first entry when there is one. Two callback objects made
  // from the same function then give equal targets, while a callback without a bridge matches only
  // itself.
  const auto& entries = cb->Entries();
  const void* target = !entries.empty() && entries.front().Bridge()
                           ? static_cast<const void*>(entries.front().Bridge().get())
                           : static_cast<const void*>(cb.get());
  using Arg = std::conditional_t<std::is_same_v<D, LauncherDelegate::ZelmoraOnFocus>, float, bool>;
  // The lambda captures cb by value, so the callback stays alive while the launcher holds the
  // handler, and its address cannot be taken over by a new callback in that time. Arg is float for
  // focus and bool for pause, matching the two callback signatures.
  return Cb(engine::CallbackKey::Token(tag, reinterpret_cast<uintptr_t>(target)),
            std::function<void(Arg)>([cb](Arg v) { (*cb)(v); }));
}
// Exactly two arguments are accepted, the launcher and the callback. A null launcher or callback
// is ignored without an error, but only after both arguments have passed their type checks.
int AddGameFouces(lua_State* L) {
  return Guarded(L, [L] {
    if (lua_gettop(L) != 2) script::detail::ThrowArgCount(lua_gettop(L));
    ZelmoraLauncher* self = script::Traits<ZelmoraLauncher*>::Check(L, 1);
    auto cb = CallbackAt<LauncherDelegate::ZelmoraOnFocus>(L, 2);
    if (!self || !cb) return 0;
    self->AddGameFouces(
        HandlerOf<ZelmoraLauncher::ZelmoraOnFocus, LauncherDelegate::ZelmoraOnFocus>(cb, &kFocusTag));
    return 0;
  });
}
// Removal builds a fresh handler from the given callback and relies on its token equalling the one
// made on adding. It therefore has to use the same tag and the same HandlerOf path as
// AddGameFouces.
int DelGameFouces(lua_State* L) {
  return Guarded(L, [L] {
    if (lua_gettop(L) != 2) script::detail::ThrowArgCount(lua_gettop(L));
    ZelmoraLauncher* self = script::Traits<ZelmoraLauncher*>::Check(L, 1);
    auto cb = CallbackAt<LauncherDelegate::ZelmoraOnFocus>(L, 2);
    if (!self || !cb) return 0;
    self->DelGameFouces(
        HandlerOf<ZelmoraLauncher::ZelmoraOnFocus, LauncherDelegate::ZelmoraOnFocus>(cb, &kFocusTag));
    return 0;
  });
}
// One function serves both directions: the third argument is required and is passed on as the add
// flag. The key is built the same way for either value, so a later call with the same function
// refers to the same handler.
int AddGamePause(lua_State* L) {
  return Guarded(L, [L] {
    if (lua_gettop(L) != 3) script::detail::ThrowArgCount(lua_gettop(L));
    ZelmoraLauncher* self = script::Traits<ZelmoraLauncher*>::Check(L, 1);
    auto cb = CallbackAt<LauncherDelegate::ZelmoraPause>(L, 2);
    bool add = script::Traits<bool>::Check(L, 3);
    if (!self || !cb) return 0;
    self->AddGamePause(
        HandlerOf<ZelmoraLauncher::ZelmoraPause, LauncherDelegate::ZelmoraPause>(cb, &kPauseTag), add);
    return 0;
  });
}
ZelmoraLauncher* LauncherInstance() { return ZelmoraLauncher::Instance(); }

// The scripts' own copy of the shared empty array (see the foundation's empty lists).
std::vector<std::string> gScriptEmptyStringArray;
// The getter returns a copy and the setter replaces the whole vector, so a write changes neither a
// value read earlier nor an empty list held elsewhere.
std::vector<std::string> GetEmptyStringArray() { return gScriptEmptyStringArray; }
void SetEmptyStringArray(std::vector<std::string> v) { gScriptEmptyStringArray = std::move(v); }

// The instance's bundle-log filter name; on the running launcher a write also reaches the log's
// filter.
std::string GetMatchName(ZelmoraLauncher* z) { return z->printBundleLogMatchName; }
void SetMatchName(ZelmoraLauncher* z, std::string v) {
  // The static setter takes no instance, so a launcher other than the running one has its name
  // written straight to its own field.
  if (z == ZelmoraLauncher::gInstance)
    ZelmoraLauncher::SetPrintBundleLogMatchName(std::move(v));
  else
    z->printBundleLogMatchName = std::move(v);
}

}  // namespace

// Registers the class in two steps: the chain covers what the templates can express, then
// OnEngineDestroyed is added by hand to the same class's accessor tables.
void Wrap_XEngine(script::Registrar& r) {
  using E = XEngine;
  r.BeginClass<E>("XEngine")
      .Func<&E::OnManagerStart>("OnManagerStart")
      .Func<&E::OnManagerDestroyed>("OnManagerDestroyed")
      .Func<&E::GetManagerAliveCnt>("GetManagerAliveCnt")
      .Func<&E::GetManagerCount>("GetManagerCount")
      .Func<&E::RemoveManager>("RemoveManager")
      .Var<&GameName, &SetGameName>("GameName")
      .ReadOnly<&EngineInstance>("Instance")
      .ReadOnly<&ZelmoraObject>("ZelmoraObject")
      .End();
  // the instance variable holds a native callback, which the member-pointer form cannot express
  lua_State* L = r.L();
  // The slot is looked up by type id and holds registry references to the class's getter and
  // setter tables, so the entry added below sits beside those the chain made.
  const script::ClassSlot& slot = r.GetState().Slot(script::TypeId<E>());
  for (auto [side, fn] :
       {std::pair{slot.getters, &GetOnEngineDestroyed}, {slot.setters, &SetOnEngineDestroyed}}) {
    // Each pass pushes the table and the function; lua_setfield pops the function and lua_pop the
    // table. The stack is level again after both the getter and the setter pass.
    lua_rawgeti(L, LUA_REGISTRYINDEX, side);
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, "OnEngineDestroyed");
    lua_pop(L, 1);
  }
}

// Var with one pointer exposes a variable directly, Var with two goes through a getter and setter,
// and ReadOnly gives scripts no way to assign. The string is the name scripts use and need not
// follow the C++ one: GetPublishModeSwitch is read as publishModeSwitch.
void Wrap_XEngineVarient(script::Registrar& r) {
  using V = XEngineVarient;
  using OptText = XPathText;
  r.BeginClass<V>("XEngineVarient")
      .Func<&V::IsDevelopMode>("IsDevelopMode")
      .Func<&FindLayerByName, &FindLayerByValue>("FindXSortingLayer")
      .Func<&V::DetermineAssetPakLocation_Android>("DetermineAssetPakLocation_Android")
      .New<Ctor<>>()
      .Var<&GetPlatformDev, &SetPlatformDev>("platformDev")
      .Var<&V::platformErr>("platformErr")
      .Var<&V::PopErrorWin>("PopErrorWin")
      .Var<&V::GetSocketMode, &V::SetSocketMode>("SocketMode")
      .Var<&V::GetSocketWithSSL, &V::SetSocketWithSSL>("SocketWithSSL")
      .Var<&V::GetHeartBeatSwitch, &V::SetHeartBeatSwitch>("HeartBeatSwitch")
      .Var<&V::GetPrintNetProtoSwitch, &V::SetPrintNetProtoSwitch>("PrintNetProtoSwitch")
      .Var<&V::GetPublishModeSwitch, &V::SetPublishModeSwitch>("publishModeSwitch")
      .Var<&V::UsePakFirstMode>("UsePakFirstMode")
      .Var<&V::GetAutoUpdate, &V::SetAutoUpdate>("AutoUpdate")
      .Var<&V::GetResMode, &V::SetResMode>("ResMode")
      .Var<&V::LocalSysRoot, &V::SetLocalSysRoot>("LocalSysRoot")
      .Var<&V::LocalAssetsPartsRootPath, &V::SetLocalAssetsPartsRootPath>("LocalAssetsPartsRootPath")
      .Var<&V::LocalAssetsPath, &V::SetLocalAssetsPath>("LocalAssetsPath")
      .Var<&V::LocalAssetsPakPath, &V::SetLocalAssetsPakPath>("LocalAssetsPakPath")
      .Var<&V::LocalAssetsPakEtcPath, &V::SetLocalAssetsPakEtcPath>("LocalAssetsPakEtcPath")
      .Var<&V::LocalPartsRoot, &V::SetLocalPartsRoot>("LocalPartsRoot")
      .Var<&V::LocalSysBundlesRoot, &V::SetLocalSysBundlesRoot>("LocalSysBundlesRoot")
      .Var<&V::LocalSysStreamBundlesRoot, &V::SetLocalSysStreamBundlesRoot>("LocalSysStreamBundlesRoot")
      .Var<&V::webglPfCdn>("webglPfCdn")
      .Var<&V::AppAssetPath, &V::SetAppAssetPath>("AppAssetPath")
      .Var<&V::AppPakPath, &V::SetAppPakPath>("AppPakPath")
      .Var<&V::AppPakReservedPath, &V::SetAppPakReservedPath>("AppPakReservedPath")
      .Var<&V::AppUpdateAssetPath, &V::SetAppUpdateAssetPath>("AppUpdateAssetPath")
      .Var<&V::AppUpdateCachePath, &V::SetAppUpdateCachePath>("AppUpdateCachePath")
      .Var<&V::AppUpdatePakPath, &V::SetAppUpdatePakPath>("AppUpdatePakPath")
      .Var<&V::AppUpdatePakReservedPath, &V::SetAppUpdatePakReservedPath>("AppUpdatePakReservedPath")
      .Var<&V::AppDocSettingsPath, &V::SetAppDocSettingsPath>("AppDocSettingsPath")
      .Var<&V::AppDocumentPath, &V::SetAppDocumentPath>("AppDocumentPath")
      .Var<&V::AppCachePath, &V::SetAppCachePath>("AppCachePath")
      .Var<&V::AppExternalPath, &V::SetAppExternalPath>("AppExternalPath")
      .ReadOnly<&V::OSId>("OSId")
      .ReadOnly<&V::OSName>("OSName")
      .ReadOnly<&V::OSLogo>("OSLogo")
      .ReadOnly<&V::LocalRootPath>("LocalRootPath")
      .ReadOnly<&V::LocalBranchTag>("LocalBranchTag")
      .ReadOnly<&V::LocalProjBranchRoot>("LocalProjBranchRoot")
      .ReadOnly<&V::LocalDataPath>("LocalDataPath")
      .ReadOnly<&V::LocalSymPath>("LocalSymPath")
      .ReadOnly<&V::LocalXLogPath>("LocalXLogPath")
      .ReadOnly<&V::LocalRootCachePath>("LocalRootCachePath")
      .ReadOnly<&V::LocalAssetsCachePath>("LocalAssetsCachePath")
      .ReadOnly<&V::LocalAssetsDotCachePath>("LocalAssetsDotCachePath")
      .ReadOnly<&V::jsonAppProfile>("jsonAppProfile")
      .ReadOnly<&V::jsonAppPfTitle>("jsonAppPfTitle")
      .ReadOnly<&V::jsonAppPfUrl>("jsonAppPfUrl")
      .ReadOnly<&V::jsonAppPfCdn>("jsonAppPfCdn")
      .ReadOnly<&V::jsonAppPfRes>("jsonAppPfRes")
      .ReadOnly<&V::jsonAppVer>("jsonAppVer")
      .ReadOnly<&V::AppCurrentWorkPath>("AppCurrentWorkPath")
      .End();
  (void)sizeof(OptText);
}

// engine::MonoBehaviour is named as the base class, and no constructor is registered here, unlike
// for XEngineVarient.
void Wrap_XLuaBehaviour(script::Registrar& r) {
  r.BeginClass<XLuaBehaviour, engine::MonoBehaviour>("XLuaBehaviour")
      .Func<&XLuaBehaviour::BindLua_LXWnd>("BindLua_LXWnd")
      .End();
}

// Values come from the enum itself, so the order of this list does not set them. A layer added to
// the enum needs a line here before scripts can name it.
void Wrap_XSortingLayer(script::Registrar& r) {
  using S = XSortingLayer;
  r.BeginEnum<S>("XSortingLayer")
      .Value("Undefined", S::Undefined)
      .Value("Default", S::Default)
      .Value("MapTile", S::MapTile)
      .Value("MapDeco", S::MapDeco)
      .Value("MapClick", S::MapClick)
      .Value("MapCity", S::MapCity)
      .Value("MapRess", S::MapRess)
      .Value("MapCamp", S::MapCamp)
      .Value("MapArmy", S::MapArmy)
      .Value("MapWnd", S::MapWnd)
      .Value("MapEffect", S::MapEffect)
      .Value("MapText", S::MapText)
      .Value("MapTextDynamic", S::MapTextDynamic)
      .Value("MapHud", S::MapHud)
      .Value("UIEffect", S::UIEffect)
      .Value("UIBottom", S::UIBottom)
      .Value("UIWnd", S::UIWnd)
      .Value("UITop", S::UITop)
      .Value("UIGuide", S::UIGuide)
      .Value("UIMask", S::UIMask)
      .Value("UIWait", S::UIWait)
      .Value("UIDebug", S::UIDebug)
      .Value("UITouch", S::UITouch)
      .End();
}

void Wrap_XResMode(script::Registrar& r) {
  // The first entry is spelled with a small letter for scripts, while the C++ enumerator is
  // Undefined; scripts depend on the string.
  r.BeginEnum<XResMode>("XResMode")
      .Value("undefined", XResMode::Undefined)
      .Value("Editor", XResMode::Editor)
      .Value("Runtime", XResMode::Runtime)
      .Value("Res", XResMode::Res)
      .Value("ResWebGL", XResMode::ResWebGL)
      .Value("Pak", XResMode::Pak)
      .End();
}

// CallFunction is registered raw because it takes any number of arguments and returns as many
// results as the called function gives. EmptyStringArray is bound to the vector kept in this
// file's unnamed namespace.
void Wrap_XLuaManager(script::Registrar& r) {
  using M = XLuaManager;
  r.BeginClass<M, engine::MonoBehaviour>("XLuaManager")
      .Func<&M::InitStart>("InitStart")
      .Func<&M::DoFile>("DoFile")
      .Func<&M::LuaGC>("LuaGC")
      .Func<&M::LuaFullCollect>("LuaFullCollect")
      .Func<&M::LuaStepCollect>("LuaStepCollect")
      .Func<&M::LuaLooperEnable>("LuaLooperEnable")
      .Func<&M::OnXSceneLoaded>("OnXSceneLoaded")
      .Raw("CallFunction", &LuaCallFunction)
      .Func<&M::DoLuaFullCollect>("DoLuaFullCollect")
      .Func<&M::DoLuaStepCollect>("DoLuaStepCollect")
      .Func<&M::DoLuaLooperEnable>("DoLuaLooperEnable")
      .Func<&M::BindLua_LZelmora>("BindLua_LZelmora")
      .Var<&GetEmptyStringArray, &SetEmptyStringArray>("EmptyStringArray")
      .Var<&M::gLZelmora>("gLZelmora")
      .ReadOnly<&M::Instance>("Instance")
      .End();
}

void Wrap_XThreadManager(script::Registrar& r) {
  using T = XThreadManager;
  // AddThreadEvent is overloaded, so the cast picks the static form that takes one shared
  // XThreadEvent; that is the only form registered here.
  r.BeginClass<T, engine::MonoBehaviour>("XThreadManager")
      .Func<&T::InitStart>("InitStart")
      .Func<&T::InsertThreadEvent>("InsertThreadEvent")
      .Func<&T::DestroyAllThreadManager>("DestroyAllThreadManager")
      .Func<Overload<void (*)(std::shared_ptr<XThreadEvent>)>(&T::AddThreadEvent)>("AddThreadEvent")
      .ReadOnly<&T::Instance>("Instance")
      .End();
}

// Several settings appear under two names that differ only in the first letter: isPrintBundleLog
// is the variable itself, while IsPrintBundleLog goes through the getter and setter. The two
// Delegate entries register the callback types that CallbackAt accepts besides bare functions, so
// they must stay the same types the three raw functions use.
void Wrap_ZelmoraLauncher(script::Registrar& r) {
  using Z = ZelmoraLauncher;
  r.BeginClass<Z, engine::MonoBehaviour>("ZelmoraLauncher")
      .Func<&Z::OnBackKeyPressed>("OnBackKeyPressed")
      .Func<&Z::DoZelmoraRestart>("DoZelmoraRestart")
      .Func<&Z::SetScreenResolution>("SetScreenResolution")
      .Func<&Z::CoSetScreenResolution>("CoSetScreenResolution")
      .Raw("AddGameFouces", &AddGameFouces)
      .Raw("DelGameFouces", &DelGameFouces)
      .Raw("AddGamePause", &AddGamePause)
      .Func<&Z::GamePersistDel>("GamePersistDel")
      .Func<&Z::GamePersistExist>("GamePersistExist")
      .Func<&Z::GamePersistVal>("GamePersistVal")
      .Func<&Z::GamePersistSet>("GamePersistSet")
      .Func<&Z::ZelmoraRestart>("ZelmoraRestart")
      .Func<&Z::AddXDebugManager>("AddXDebugManager")
      .Func<&Z::DoSetScreenResolution>("DoSetScreenResolution")
      .Func<&Z::GetSystemLanguage>("GetSystemLanguage")
      .Var<&Z::gameFocusCount>("gameFocusCount")
      .Var<&Z::gamePauseCount>("gamePauseCount")
      .Var<&Z::isPrintBundleLog>("isPrintBundleLog")
      .Var<&Z::isPrintBundleMatchLogOnly>("isPrintBundleMatchLogOnly")
      .Var<&GetMatchName, &SetMatchName>("printBundleLogMatchName")
      .Var<&Z::fixTime>("fixTime")
      .Var<&Z::gInstance>("gInstance")
      .Var<&Z::IsGameStart>("IsGameStart")
      .Var<&Z::IsGameDestroying>("IsGameDestroying")
      .Var<&Z::IsGameTesting>("IsGameTesting")
      .Var<&Z::deviceWidth>("deviceWidth")
      .Var<&Z::deviceHeight>("deviceHeight")
      .Var<&Z::canvasWidth>("canvasWidth")
      .Var<&Z::notchTopHeight>("notchTopHeight")
      .Var<&Z::notchBottomHeight>("notchBottomHeight")
      .Var<&Z::Zelmora_EventSystem>("Zelmora_EventSystem")
      .Var<&Z::Zelmora_XProcess>("Zelmora_XProcess")
      .Var<&Z::Zelmora_XSDK>("Zelmora_XSDK")
      .Var<&Z::Zelmora_XMotor>("Zelmora_XMotor")
      .Var<&Z::Zelmora_XUIRoot>("Zelmora_XUIRoot")
      .Var<&Z::Zelmora_uiCamera>("Zelmora_uiCamera")
      .Var<&Z::Zelmora_uiCanvasRoot>("Zelmora_uiCanvasRoot")
      .Var<&Z::IsPrintBundleLog, &Z::SetIsPrintBundleLog>("IsPrintBundleLog")
      .Var<&Z::PrintBundleMatchLogOnly, &Z::SetPrintBundleMatchLogOnly>("PrintBundleMatchLogOnly")
      .Var<&Z::PrintBundleLogMatchName, &Z::SetPrintBundleLogMatchName>("PrintBundleLogMatchName")
      .ReadOnly<&LauncherInstance>("Instance")
      .Delegate<LauncherDelegate::ZelmoraOnFocus>("ZelmoraOnFocus")
      .Delegate<LauncherDelegate::ZelmoraPause>("ZelmoraPause")
      .End();
}

// Registered with no base class and an empty constructor, so scripts can create one themselves,
// which the XThreadManager wrapper does not offer.
void Wrap_XThreadObj(script::Registrar& r) {
  using T = XThreadObj;
  r.BeginClass<T>("XThreadObj")
      .Func<&T::Destroy>("Destroy")
      .Func<&T::FromThreadExit>("FromThreadExit")
      .Func<&T::FromThreadError>("FromThreadError")
      .Func<&T::OnThreadEvent>("OnThreadEvent")
      .New<Ctor<>>()
      .Var<&T::threadMgrTag>("threadMgrTag")
      .End();
}

// Const is given the value and not an address, so these names are plain constants to scripts.
// Their spelling differs between the two result classes: it is Timeout here and TimeOut in XOpRet.
void Wrap_XWebRet(script::Registrar& r) {
  r.BeginClass<XWebRet>("XWebRet")
      .New<Ctor<>>()
      .Const("HighVersion", XWebRet::HighVersion)
      .Const("LowVersion", XWebRet::LowVersion)
      .Const("FileException", XWebRet::FileException)
      .Const("Timeout", XWebRet::Timeout)
      .Const("Error", XWebRet::Error)
      .Const("ok", XWebRet::ok)
      .Const("Loading", XWebRet::Loading)
      .Const("PakVersionFull", XWebRet::PakVersionFull)
      .Const("PakForceUpdate", XWebRet::PakForceUpdate)
      .End();
}

// Names such as Error and ok also exist in XWebRet; each set is registered under its own class, so
// a script has to take the code from the class that belongs to the operation.
void Wrap_XOpRet(script::Registrar& r) {
  r.BeginClass<XOpRet>("XOpRet")
      .New<Ctor<>>()
      .Const("TimeOut", XOpRet::TimeOut)
      .Const("Error", XOpRet::Error)
      .Const("ok", XOpRet::ok)
      .Const("Executed", XOpRet::Executed)
      .Const("ProgressTotal", XOpRet::ProgressTotal)
      .Const("Progress", XOpRet::Progress)
      .Const("ThreadOk", XOpRet::ThreadOk)
      .Const("DownDone", XOpRet::DownDone)
      .Const("DownOk", XOpRet::DownOk)
      .Const("DownCancel", XOpRet::DownCancel)
      .Const("UpDone", XOpRet::UpDone)
      .Const("UpOk", XOpRet::UpOk)
      .Const("UpCancel", XOpRet::UpCancel)
      .Const("WorldMap", XOpRet::WorldMap)
      .End();
}

}  // namespace bindings
