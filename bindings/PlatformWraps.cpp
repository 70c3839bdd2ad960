/*
 * Gives scripts the device, channel, mini program, gallery and browser-argument classes, one Wrap_
 * function for each. Script values bound for a channel call pass through ReadSdkArg, both from the
 * raw Lua functions and from the event dictionaries. Callbacks travel the other way: a wrapper
 * captures the script's callback in a native lambda, which calls it when the platform side
 * answers. On that way back CallWithNil delivers a missing path or list as nil, and Held keeps new
 * textures alive until they are destroyed.
 */
#include "bindings/PlatformWraps.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/BrowserWraps.h"
#include "core/script/ScriptClass.h"
#include "core/script/SystemDelegates.h"
#include "engine/Texture2D.h"
#include "net/XCefBrowser.h"
#include "net/XNativeGallery.h"
#include "net/XSDKConst.h"
#include "net/XSDKManager.h"
#include "net/XWxMini.h"
#include "net/ZelmoraWrap.h"

using script::Callback;
using script::Ctor;
using script::Overload;

namespace bindings {
namespace {
// Declared ahead because the Traits specialisation below calls it. That specialisation has to
// stand outside this namespace and before the event wrappers that rely on it.
XSDKArg ReadSdkArg(lua_State* L, int idx);
}  // namespace
}  // namespace bindings

// The parameter dictionary of the channel's event calls: a script table of text keys; each value
// is read as a channel call argument.
template <>
struct script::Traits<XSDKManager::EventParams> {
  // Looks at the type alone, not at the keys. A table with an unsuitable key still counts as a
  // dictionary and is refused later, in Check.
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
  // Copies the table into a dictionary of its own, so later changes by the script do not show in
  // it. On a normal return the Lua stack is as high as it was on entry.
  static XSDKManager::EventParams Check(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) detail::ThrowType(L, idx, kName);
    // Turns a negative index into an absolute one, because the pushes below would shift what it
    // refers to. With three values on the stack, -1 becomes 3 + 1 - 1 = 3.
    if (idx < 0) idx = lua_gettop(L) + 1 + idx;
    XSDKManager::EventParams out;
    // Four slots cover the deepest point: the key and value of the current pair, plus the function
    // and argument that ReadSdkArg pushes for its tostring call.
    lua_checkstack(L, 4);
    // A nil key starts the walk. lua_next takes the key off and pushes the next pair, or pushes
    // nothing at the end, which leaves the stack balanced.
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      // The key's type is tested without converting it. lua_tolstring would change a number key
      // into text in place and confuse the next lua_next; a plain array such as {5, 6} is
      // therefore refused at its key 1.
      if (lua_type(L, -2) != LUA_TSTRING) {
        // Removes the key and the value before the error is raised; idx is absolute by now and
        // still names the table.
        lua_pop(L, 2);
        detail::ThrowType(L, idx, kName);
      }
      size_t n = 0;
      const char* key = lua_tolstring(L, -2, &n);
      // The value is on top, and its place is passed as an absolute index because ReadSdkArg may
      // push more values before it reads it.
      out[std::string(key, n)] = bindings::ReadSdkArg(L, lua_gettop(L));
      // Drops only the value, since the key must remain for lua_next to continue from.
      lua_pop(L, 1);
    }
    return out;
  }
  // The type name handed to ThrowType for its error.
  static constexpr const char* kName = "Dictionary<string,object>";
};

namespace bindings {
namespace {

// A script value as a channel call argument: nil, a flag, a number, a text, or the text form of
// anything else.
XSDKArg ReadSdkArg(lua_State* L, int idx) {
  // The index has to be absolute or lie past the top: the default branch pushes a function before
  // it uses idx, so -1 would then name that function.
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
    // An argument left out is treated like an explicit nil.
    case LUA_TNONE:
      return XSDKArg{};
    case LUA_TBOOLEAN:
      return XSDKArg{lua_toboolean(L, idx) != 0};
    case LUA_TNUMBER: {
      double d = lua_tonumber(L, idx);
      if (d == static_cast<double>(static_cast<int64_t>(d)) && d > -9.0e15 && d < 9.0e15)
        return XSDKArg{static_cast<int64_t>(d)};
      // Reached by fractions and by whole numbers beyond the bounds: 2.5 and 1e16 stay doubles,
      // while 3.0 has already left as the integer 3. The bounds lie inside 2^53, up to which a
      // double holds every whole number exactly.
      return XSDKArg{d};
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return XSDKArg{std::string(s, n)};
    }
    default: {
      // Lua's own tostring is used so that a value's __tostring metamethod decides its text.
      // Without one, a table gives a type name and an address.
      lua_getglobal(L, "tostring");
      lua_pushvalue(L, idx);
      // Takes one argument and leaves one result. The call is not protected, so an error raised
      // inside tostring passes on to whoever called ReadSdkArg.
      lua_call(L, 1, 1);
      size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      // The text is copied before the pop, because Lua guarantees the pointer only while the value
      // is on the stack. The pointer is null if the result is neither text nor number, and the
      // argument is then an empty text.
      std::string text = s ? std::string(s, n) : std::string();
      lua_pop(L, 1);
      return XSDKArg{std::move(text)};
    }
  }
}

// For arguments that must be there: luaL_checklstring raises a Lua error for anything but a text
// or a number, and a number is turned into its text. The length is taken along, so zero bytes
// survive.
std::string CheckText(lua_State* L, int idx) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, idx, &n);
  return std::string(s, n);
}

// StrEncodeMethodArgs(methodName, o1 ... o9)
int LuaStrEncodeMethodArgs(lua_State* L) {
  std::string method = CheckText(L, 1);
  // Counts what follows the method name. For ("f", 1, nil, "x") the top is 4 and n is 3, so a nil
  // in the middle keeps its place. It cannot be negative, since CheckText has already insisted on
  // the first argument.
  int n = lua_gettop(L) - 1;
  if (n > 9) return luaL_error(L, "StrEncodeMethodArgs takes at most 9 arguments");
  std::vector<XSDKArg> args;
  // Argument i sits at stack position 2 + i, right after the method name.
  for (int i = 0; i < n; ++i) args.push_back(ReadSdkArg(L, 2 + i));
  std::string out = XSDKConst::StrEncodeMethodArgs(method, std::span<const XSDKArg>(args));
  // Pushed with an explicit length, so the encoded text may contain zero bytes.
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// The second argument may be left out; ReadSdkArg then finds nothing at position 2 and supplies an
// empty argument.
int LuaStrEncodeArgsWith(lua_State* L) {
  std::string flag = CheckText(L, 1);
  std::string out = XSDKConst::StrEncodeArgsWith(flag, ReadSdkArg(L, 2));
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// ArgToStr(string) and ArgToStr(object): nil and texts take the string form.
int LuaArgToStr(lua_State* L) {
  std::string out;
  // Tested first, so that a call without arguments and a call with nil both reach the string form,
  // with an empty optional.
  if (lua_isnoneornil(L, 1)) {
    out = XSDKConst::ArgToStr(std::optional<std::string>());
  } else if (lua_type(L, 1) == LUA_TSTRING) {
    // lua_type is used and not lua_isstring, which also accepts numbers. The number 5 must go on
    // to the object form below.
    out = XSDKConst::ArgToStr(std::optional<std::string>(CheckText(L, 1)));
  } else {
    out = XSDKConst::ArgToStr(ReadSdkArg(L, 1));
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// Hands out a copy, so changing an element in the script does nothing until the list is assigned
// back.
std::vector<std::string> GetSplitFlags() {
  return {XSDKConst::StringSplitFlag.begin(), XSDKConst::StringSplitFlag.end()};
}
void SetSplitFlags(std::vector<std::string> flags) {
  // Stops at the shorter of the two lengths. A list of one text replaces entry 0 and leaves the
  // others as they are, and texts beyond the existing entries are dropped, so the number of flags
  // does not change.
  for (size_t i = 0; i < flags.size() && i < XSDKConst::StringSplitFlag.size(); ++i)
    XSDKConst::StringSplitFlag[i] = std::move(flags[i]);
}

// This and the next six functions turn the static queries into plain getters that return by value.
// They are bound as read-only, so a script reads them like fields without a call.
std::string WxMiniVersion() { return XWxMini::miniProgramVersion(); }
std::string WxPlatform() { return XWxMini::platform(); }
std::string WxBrand() { return XWxMini::brand(); }
std::string WxModel() { return XWxMini::model(); }
std::string WxSystem() { return XWxMini::system(); }
int32_t WxOsId() { return XWxMini::platformOsId(); }
bool WxProfile() { return XWxMini::IsAppWasProfile(); }
// The text input widget hands itself over (any engine object, or nil).
void SetTextInputFieldUp(engine::Object* inputField) { XWxMini::SetTextInputFieldUp(inputField); }

// ---- event dictionaries: the channel ignores every form, so the forms only check their input --
using EventParams = XSDKManager::EventParams;
// By the time this runs, the table has been converted by Traits::Check, so a wrong key has already
// raised its error. The separate name spares the dictionary form the Overload cast that the text
// and number forms need.
void SetEventFirstDict(const std::string& name, EventParams params) {
  XSDKManager::SetEvent_first(name, params);
}
// The id comes before the name, here and in the overwrite form, whereas the first form has a name
// only.
void SetEventUpdateDict(const std::string& id, const std::string& name, EventParams params) {
  XSDKManager::SetEvent_update(id, name, params);
}
void SetEventOverwriteDict(const std::string& id, const std::string& name, EventParams params) {
  XSDKManager::SetEvent_overwrite(id, name, params);
}

// ---- script callbacks ---------------------------------------------------------------------------
using D = PlatformDelegate;
using script::sys::Action_bool;
using script::sys::Action_string;
using script::sys::Action_strings;

// Calls every entry with nil as its one argument: a null path or list reaches the script as nil,
// which the callback types' own values (text, array) cannot carry.
template <class Dl>
void CallWithNil(const Callback<Dl>& cb) {
  // One callback can hold several entries. Those with a bridge are script functions and get a
  // pushed nil; the others are native functions and get a default-constructed argument. The
  // callback itself must not be null, which the callers make sure of by returning early.
  for (const auto& e : cb->Entries()) {
    if (const auto& b = e.Bridge()) {
      script::Call call(b->func.get());
      // A function bound to an object expects that object first, so it has to be pushed before the
      // nil; the other way round, the nil would arrive as self.
      if (b->withSelf) call.Arg(b->self);
      call.ArgWith([](lua_State* L) { lua_pushnil(L); });
      call.Run();
    } else {
      (*static_cast<typename Dl::Fn*>(e.Native()))({});
    }
  }
}

// A texture the gallery made has no owner in the scene; like a loaded texture in the engine it
// lives until the scripts destroy it, so it is kept here until then.
std::shared_ptr<engine::Texture2D> Held(std::shared_ptr<engine::Texture2D> tex) {
  // One list shared by all calls. Its entry owns the texture, so the texture survives even when no
  // script handle is left.
  static std::vector<std::shared_ptr<engine::Texture2D>> held;
  // The sweep runs only when Held is called, so a destroyed texture is let go at the next load or
  // pick and not at the moment it is destroyed.
  std::erase_if(held, [](const auto& t) { return t->IsDestroyed(); });
  // A null is returned but not stored, which is what allows the sweep to use every entry without a
  // test.
  if (tex) held.push_back(tex);
  return tex;
}

// ---- XNativeGallery -----------------------------------------------------------------------------
using G = XNativeGallery;
// Goes through Held, as the pickers do, because the returned pointer would otherwise be the only
// owner known here.
std::shared_ptr<engine::Texture2D> LoadNativeImgTexture2D(const std::string& path, bool bMipMap) {
  return Held(G::LoadNativeImgTexture2D(path, bMipMap));
}
// A missing callback opens no picker.
void Photo_PickTexPath(Callback<Action_string> cb) {
  if (!cb) return;
  // The lambda holds its own copy of cb, so the script function stays reachable after this
  // function has returned and until the answer arrives.
  G::Photo_PickTexPath([cb](std::optional<std::string> path) {
    // An absent path and an empty one are different answers: only the absent one becomes nil.
    if (path)
      (*cb)(std::move(*path));
    else
      CallWithNil(cb);
  });
}
void Photo_PickTex2D(Callback<D::Action_Texture2D> cb) {
  if (!cb) return;
  // No CallWithNil is needed for a single texture, since a shared pointer can itself be null and
  // Held passes a null through.
  G::Photo_PickTex2D([cb](std::shared_ptr<engine::Texture2D> tex) { (*cb)(Held(std::move(tex))); });
}
void Photos_PickTexPath(Callback<Action_strings> cb) {
  if (!cb) return;
  // The same split as for one path: a missing list goes to the script as nil, while a list with no
  // entries arrives as an empty array.
  G::Photos_PickTexPath([cb](std::optional<std::vector<std::string>> paths) {
    if (paths)
      (*cb)(std::move(*paths));
    else
      CallWithNil(cb);
  });
}
// Combines the two rules above: a missing list becomes nil, and the textures of a present one are
// held.
void Photos_PickTex2D(Callback<D::Action_Texture2Ds> cb) {
  if (!cb) return;
  G::Photos_PickTex2D([cb](std::optional<std::vector<std::shared_ptr<engine::Texture2D>>> textures) {
    if (!textures) {
      CallWithNil(cb);
      return;
    }
    // Done before the list is moved into the callback. The results are ignored because the list
    // already has the same pointers; the call is made to add them to the held ones.
    for (auto& t : *textures) Held(t);
    (*cb)(std::move(*textures));
  });
}

// A missing callback gives an empty function and the save still goes ahead, unlike the pickers,
// which do nothing without one.
G::OnSaved Saved(const Callback<Action_bool>& cb) {
  if (!cb) return {};
  return [cb](bool success) { (*cb)(success); };
}
using Opt = std::optional<std::string>;
// A text is a file path; texture bytes come as a byte-array object.
void PhotoSaveFile(const Opt& photoPath, const Opt& fileName, Callback<Action_bool> cb) {
  G::Photo_SaveGallery(photoPath, fileName, Saved(cb));
}
// The texture's own type selects the right Photo_SaveGallery overload, so no conversion is needed.
void PhotoSaveTexture(std::shared_ptr<engine::Texture2D> tex, const Opt& fileName, Callback<Action_bool> cb) {
  G::Photo_SaveGallery(tex, fileName, Saved(cb));
}
// The bytes are moved into an optional of a byte vector to select that overload. The optional has
// a value here even if the buffer is empty.
void PhotoSaveBytes(script::Bytes texBytes, const Opt& fileName, Callback<Action_bool> cb) {
  G::Photo_SaveGallery(std::optional<std::vector<std::uint8_t>>(std::move(texBytes)), fileName, Saved(cb));
}
void VideoSaveFile(const Opt& videoPath, const Opt& fileName, Callback<Action_bool> cb) {
  G::Video_SaveGallery(videoPath, fileName, Saved(cb));
}
// Video has a path form and this byte form, but none that takes a texture.
void VideoSaveBytes(script::Bytes videoBytes, const Opt& fileName, Callback<Action_bool> cb) {
  G::Video_SaveGallery(std::optional<std::vector<std::uint8_t>>(std::move(videoBytes)), fileName, Saved(cb));
}

// ---- XWxMiniClipboard ---------------------------------------------------------------------------
void GetClipboard(Callback<D::OnClipboardGet> cb) {
  // Stays empty when the script gives no callback, and the clipboard is asked all the same.
  // Wrapping a null callback would fail once the answer came.
  XWxMiniClipboard::OnClipboardGet fn;
  if (cb) fn = [cb](const std::string& data) { (*cb)(data); };
  XWxMiniClipboard::GetClipboard(fn);
}
void SetClipboard(const std::string& s, Callback<D::OnClipboardSet> cb) {
  XWxMiniClipboard::OnClipboardSet fn;
  // This callback takes no arguments: it tells the script that the call has answered and carries
  // no result.
  if (cb) fn = [cb] { (*cb)(); };
  XWxMiniClipboard::SetClipboard(s, fn);
}

}  // namespace

// The quoted names are what scripts depend on, so a C++ member can be renamed as long as its text
// here stays the same. The memory figures are bound as variables, while MBytes is a constant.
void Wrap_ZelmoraWrap(script::Registrar& r) {
  using W = ZelmoraWrap;
  // The scripts know the managed-heap members by other names than the C++ class (Kiva, not Qarn).
  r.BeginClass<W>("ZelmoraWrap")
      .New<Ctor<>>()
      .Func<&W::ExitApplication>("ExitApplication")
      .Func<&W::GetPfJson>("GetPfJson")
      .Func<&W::GetAppVerString>("GetAppVerString")
      .Func<&W::GetAppVerJson>("GetAppVerJson")
      .Func<&W::GetUUID>("GetUUID")
      .Func<&W::GetDeviceUnique>("GetDeviceUnique")
      .Func<&W::GetManufacturer>("GetManufacturer")
      .Func<&W::GetMacAddr>("GetMacAddr")
      .Func<&W::GetCurrentApiVersion>("GetCurrentApiVersion")
      .Func<&W::GetAppDocumentDir>("GetAppDocumentDir")
      .Func<&W::GetAppExternalDocumentDir>("GetAppExternalDocumentDir")
      .Func<&W::PrintClassMethods>("PrintClassMethods")
      .Func<&W::OutputDebugString>("OutputDebugString")
      .Func<&W::GetShortPathName>("GetShortPathName")
      .Func<&W::GetLongPathName>("GetLongPathName")
      .Func<&W::MessageBox>("MessageBox")
      .Func<&W::GetTotalReservedMemorySizeMB>("GetTotalReservedMemorySizeMB")
      .Func<&W::CheckProfileMemory>("CheckProfileMemory")
      .Func<&W::CheckMemoryStatus>("CheckMemoryStatus")
      .Func<&W::ProfileGetQarnUsedSize>("ProfileGetKivaUsedSize")
      .Func<&W::ProfileGetQarnHeapSizeLong>("ProfileGetKivaHeapSizeLong")
      .Func<&W::GetDiskSpaceFreeSize>("GetDiskSpaceFreeSize")
      .Func<&W::Vibrate>("Vibrate")
      .Func<&W::KeyChainSaveVal>("KeyChainSaveVal")
      .Func<&W::KeyChainReadVal>("KeyChainReadVal")
      .Func<&W::KeyChainDelVal>("KeyChainDelVal")
      .Func<&W::WebViewCreate>("WebViewCreate")
      .Func<&W::WebViewSetVisibility>("WebViewSetVisibility")
      .Func<&W::WebViewSetMargins>("WebViewSetMargins")
      .Func<&W::WebViewLoadUrl>("WebViewLoadUrl")
      .Func<&W::WebViewDestroy>("WebViewDestroy")
      .Func<&W::GetDeviceWidth>("GetDeviceWidth")
      .Func<&W::GetDeviceHeight>("GetDeviceHeight")
      .Func<&W::SetWebGLTouchOverride>("SetWebGLTouchOverride")
      .Func<&W::GetWebGLSysPlatform>("GetWebGLSysPlatform")
      .Func<&W::NotchFit>("NotchFit")
      .Func<&W::NotchFitUnUse>("NotchFitUnUse")
      .Var<&W::GameMemoryString>("GameMemoryString")
      .Var<&W::sysMemTotal>("sysMemTotal")
      .Var<&W::sysMemLeft>("sysMemLeft")
      .Var<&W::sysMemNeedHold>("sysMemNeedHold")
      .Var<&W::sysMemApp>("sysMemApp")
      .Var<&W::motorMemReserved>("motorMemReserved")
      .Var<&W::motorMemAllocated>("motorMemAllocated")
      .Var<&W::motorMemReservedUnused>("motorMemReservedUnused")
      .Var<&W::motorQarnHeap>("motorKivaHeap")
      .Var<&W::motorQarnHeapUsed>("motorKivaHeapUsed")
      .Const("MBytes", W::MBytes)
      .End();
}

// The three text helpers are registered as raw Lua functions because they accept values of mixed
// type, and one of them a varying number. They read the stack themselves and return the count of
// their results, which is 1.
void Wrap_XSDKConst(script::Registrar& r) {
  using C = XSDKConst;
  r.BeginClass<C>("XSDKConst")
      .New<Ctor<>>()
      .Func<&C::IsNowSdkDev>("IsNowSdkDev")
      .Func<&C::IsSameSdk>("IsSameSdk")
      .Func<&C::IsUseWxMini>("IsUseWxMini")
      .Raw("StrEncodeMethodArgs", &LuaStrEncodeMethodArgs)
      .Raw("StrEncodeArgsWith", &LuaStrEncodeArgsWith)
      .Raw("ArgToStr", &LuaArgToStr)
      .Var<&C::SDK_NAME_DEV>("SDK_NAME_DEV")
      .Var<&C::SDK_NAME_BELMO>("SDK_NAME_BELMO")
      .Var<&C::SDK_NAME_CORVANE>("SDK_NAME_CORVANE")
      .Var<&C::SDK_NAME_DRISK>("SDK_NAME_DRISK")
      .Var<&C::SDK_NAME_DRISKMINI>("SDK_NAME_DRISKMINI")
      .Var<&C::SDK_NAME_WXMINI>("SDK_NAME_WXMINI")
      .Var<&C::NOW_SDK_NAME>("NOW_SDK_NAME")
      .Var<&GetSplitFlags, &SetSplitFlags>("StringSplitFlag")
      .Var<&C::StringNull>("StringNull")
      .End();
}

// Each SetEvent name stands for three C++ forms: text, number and dictionary. Overload<> names the
// exact signature wanted, since the bare method name would be ambiguous.
void Wrap_XSDKManager(script::Registrar& r) {
  using M = XSDKManager;
  using EventStr = void (*)(const std::string&, const std::string&);
  using EventInt = void (*)(const std::string&, int);
  using EventIdStr = void (*)(const std::string&, const std::string&, const std::string&);
  using EventIdInt = void (*)(const std::string&, const std::string&, int);
  // A script table goes to the dictionary form.
  r.BeginClass<M, engine::MonoBehaviour>("XSDKManager")
      .Func<&M::OnApplicationQuit>("OnApplicationQuit")
      .Func<&M::InitStart>("InitStart")
      .Func<&M::SetLSdkManager>("SetLSdkManager")
      .Func<&M::OnSdkMessage>("OnSdkMessage")
      .Func<&M::EnableLogCallback>("EnableLogCallback")
      .Func<&M::SetUserName>("SetUserName")
      .Func<&M::SetUserLevel>("SetUserLevel")
      .Func<&M::SetUserServer>("SetUserServer")
      .Func<&M::SetUserType>("SetUserType")
      .Func<Overload<EventStr>(&M::SetEvent_first), Overload<EventInt>(&M::SetEvent_first),
            &SetEventFirstDict>("SetEvent_first")
      .Func<Overload<EventIdStr>(&M::SetEvent_update), Overload<EventIdInt>(&M::SetEvent_update),
            &SetEventUpdateDict>("SetEvent_update")
      .Func<Overload<EventIdStr>(&M::SetEvent_overwrite), Overload<EventIdInt>(&M::SetEvent_overwrite),
            &SetEventOverwriteDict>("SetEvent_overwrite")
      .Func<&M::BindLua_LSdkManager>("BindLua_LSdkManager")
      .Func<&M::CallSdkMessage>("CallSdkMessage")
      .Func<&M::CallSdkStatic>("CallSdkStatic")
      .Func<&M::CallbackSdkStatic>("CallbackSdkStatic")
      .Func<&M::ReportUserId>("ReportUserId")
      .Func<&M::ReportUserError>("ReportUserError")
      .Func<&M::ReportUserData>("ReportUserData")
      .Func<&M::ReportGameStart>("ReportGameStart")
      .Func<&M::GetNotifyToken>("GetNotifyToken")
      .Func<&M::GetPfTitle>("GetPfTitle")
      .Func<&M::GoToOpenUrl>("GoToOpenUrl")
      .Func<&M::DoEnableLogCallback>("DoEnableLogCallback")
      .ReadOnly<&M::Instance>("Instance")
      .End();
}

// The device details are read-only and go through the getters above. Two members are bound to free
// functions whose C++ names carry the prefix WxMini_, which scripts do not see.
void Wrap_XWxMini(script::Registrar& r) {
  using X = XWxMini;
  r.BeginClass<X>("XWxMini")
      .New<Ctor<>>()
      .Func<&X::IsWxMiniValid>("IsWxMiniValid")
      .Func<&X::Destroy>("Destroy")
      .Func<&X::InitStart>("InitStart")
      .Func<&X::GetWxMiniAppVersion>("GetWxMiniAppVersion")
      .Func<&X::SetTargetFrameRate>("SetTargetFrameRate")
      .Func<&X::SetWxDataCdn>("SetWxDataCdn")
      .Func<&X::HideLoadingPage>("HideLoadingPage")
      .Func<&X::NotchFit>("NotchFit")
      .Func<&X::SetTouchInputOverride>("SetTouchInputOverride")
      .Func<&SetTextInputFieldUp>("SetTextInputFieldUp")
      .Func<&X::SetTextInputFieldPringLog>("SetTextInputFieldPringLog")
      .Func<&X::ReportGameStart>("ReportGameStart")
      .Func<&X::IsWxminiOsIos>("IsWxminiOsIos")
      .Func<&X::IsWxminiOsAndroid>("IsWxminiOsAndroid")
      .Func<&X::IsWxminiOsWindows>("IsWxminiOsWindows")
      .Func<&X::IsWxminiOsMac>("IsWxminiOsMac")
      .Func<&X::IsWxminiOsDevTool>("IsWxminiOsDevTool")
      .Func<&WxMini_SwitchWebPlatformAnimBoneLowShader>("SwitchWebPlatformAnimBoneLowShader")
      .Func<&WxMini_UpdateWebPlatformMatKeyword>("UpdateWebPlatformMatKeyword")
      .ReadOnly<&WxMiniVersion>("miniProgramVersion")
      .ReadOnly<&WxPlatform>("platform")
      .ReadOnly<&WxBrand>("brand")
      .ReadOnly<&WxModel>("model")
      .ReadOnly<&WxSystem>("system")
      .ReadOnly<&WxOsId>("platformOsId")
      .ReadOnly<&WxProfile>("IsAppWasProfile")
      .End();
}

// Binds directly throughout, so key handling and the defaults of the Get functions are decided by
// the class itself.
void Wrap_XWxMiniPlayerPrefs(script::Registrar& r) {
  using P = XWxMiniPlayerPrefs;
  r.BeginClass<P>("XWxMiniPlayerPrefs")
      .New<Ctor<>>()
      .Func<&P::SetInt>("SetInt")
      .Func<&P::GetInt>("GetInt")
      .Func<&P::SetString>("SetString")
      .Func<&P::GetString>("GetString")
      .Func<&P::SetFloat>("SetFloat")
      .Func<&P::GetFloat>("GetFloat")
      .Func<&P::DeleteAll>("DeleteAll")
      .Func<&P::DeleteKey>("DeleteKey")
      .Func<&P::HasKey>("HasKey")
      .Func<&P::Save>("Save")
      .End();
}

// Both functions go through the local wrappers, which turn script callbacks into native ones; the
// two callback types are registered next to them.
void Wrap_XWxMiniClipboard(script::Registrar& r) {
  r.BeginClass<XWxMiniClipboard>("XWxMiniClipboard")
      .New<Ctor<>>()
      .Func<&GetClipboard>("GetClipboard")
      .Func<&SetClipboard>("SetClipboard")
      .Delegate<D::OnClipboardGet>("OnClipboardGet")
      .Delegate<D::OnClipboardSet>("OnClipboardSet")
      .End();
}

// Loading, picking and saving use the local wrappers for the sake of callbacks and held textures;
// the settings and permission members need neither and bind directly. Photo_SaveGallery chooses
// among path, texture and bytes by the type of its first argument.
void Wrap_XNativeGallery(script::Registrar& r) {
  r.BeginClass<G>("XNativeGallery")
      .New<Ctor<>>()
      .Func<&LoadNativeImgTexture2D>("LoadNativeImgTexture2D")
      .Func<&G::TryOpenSettings>("TryOpenSettings")
      .Func<&G::IsPermission_GalleryRead>("IsPermission_GalleryRead")
      .Func<&G::IsPermission_GalleryWrite>("IsPermission_GalleryWrite")
      .Func<&Photo_PickTexPath>("Photo_PickTexPath")
      .Func<&Photo_PickTex2D>("Photo_PickTex2D")
      .Func<&Photos_PickTexPath>("Photos_PickTexPath")
      .Func<&Photos_PickTex2D>("Photos_PickTex2D")
      .Func<&PhotoSaveFile, &PhotoSaveTexture, &PhotoSaveBytes>("Photo_SaveGallery")
      .Func<&VideoSaveFile, &VideoSaveBytes>("Video_SaveGallery")
      .End();
}

// A plain record that a script fills field by field. Apart from ResetEmptyDefault it offers no
// functions, and nothing is checked on assignment here.
void Wrap_XCefBrowserArgs(script::Registrar& r) {
  using A = XCefBrowserArgs;
  r.BeginClass<A>("XCefBrowserArgs")
      .New<Ctor<>>()
      .Func<&A::ResetEmptyDefault>("ResetEmptyDefault")
      .Var<&A::browserTag>("browserTag")
      .Var<&A::browserWidth>("browserWidth")
      .Var<&A::browserHeight>("browserHeight")
      .Var<&A::browserUrl>("browserUrl")
      .Var<&A::enableWebRTC>("enableWebRTC")
      .Var<&A::enableGPU>("enableGPU")
      .Var<&A::jsInitCode>("jsInitCode")
      .Var<&A::jsRunCode>("jsRunCode")
      .Var<&A::hostAppName>("hostAppName")
      .Var<&A::hostAppDir>("hostAppDir")
      .Var<&A::hostWorkDir>("hostWorkDir")
      .Var<&A::hostBrowserPixelsName>("hostBrowserPixelsName")
      .End();
}

}  // namespace bindings
