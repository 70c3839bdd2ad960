#include "bindings/BrowserWraps.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "core/script/ScriptClass.h"
#include "engine/ui/EventSystem.h"
#include "net/XCefBrowser.h"
#include "net/XWxMini.h"

namespace bindings {

namespace {

using B = XCefBrowserBase;
using B2 = XCefBrowser2D;
using B3 = XCefBrowser;

// Engine classes that have no script class yet (camera, material, texture, renderers, the raw
// image, the input redirection) travel as their nearest registered base, and the handle is
// typed more precisely once their own class is registered. A write checks the object's class.
template <class M>
struct FieldOf;
template <class C, class T>
struct FieldOf<engine::Ref<T> C::*> {
  using Class = C;
  using Type = T;
};
template <class C, class T>
struct FieldOf<std::shared_ptr<T> C::*> {
  using Class = C;
  using Type = T;
};

template <class Seen, auto M>
Seen* GetSeen(typename FieldOf<decltype(M)>::Class* c) {
  const auto& v = c->*M;
  if constexpr (requires { v.Get(); })
    return v.Get();
  else
    return v && !v->IsDestroyed() ? v.get() : nullptr;
}

template <class Seen, auto M, const char* Name>
void SetSeen(typename FieldOf<decltype(M)>::Class* c, Seen* v) {
  using T = typename FieldOf<decltype(M)>::Type;
  T* t = dynamic_cast<T*>(v);
  if (v && !t) throw std::runtime_error(std::string(Name) + " takes no object of that class");
  if constexpr (requires { (c->*M).Get(); })
    c->*M = engine::Ref<T>(t);
  else
    c->*M = t ? std::static_pointer_cast<T>(t->shared_from_this()) : nullptr;
}

constexpr char kEventCamera[] = "XCefBrowserBase.eventCamera";
constexpr char kBrowserInput[] = "XCefBrowserBase.browserInput";
constexpr char kBrowserTexture[] = "XCefBrowserBase.browserTexture";
constexpr char kBrowserRawImg[] = "XCefBrowser2D.browserRawImg";
constexpr char kBrowserMeshRender[] = "XCefBrowser.browserMeshRender";
constexpr char kBrowserMat[] = "XCefBrowser.browserMat";

// The pointing code reads the page size from the arguments at every event, so a script may
// replace them but not take them away.
std::shared_ptr<XCefBrowserArgs> GetArgs(B* b) { return b->browserArgs; }
void SetArgs(B* b, std::shared_ptr<XCefBrowserArgs> args) {
  if (!args) throw std::runtime_error("XCefBrowserBase.browserArgs cannot be nil");
  b->browserArgs = std::move(args);
}

// The UI's pointer record when the script passes one on, else a fresh one of the current
// event system.
template <void (B2::*Handler)(engine::PointerEventData&)>
void Pointer(B2* b, engine::PointerEventData* eventData) {
  if (!b) return;
  if (eventData) {
    (b->*Handler)(*eventData);
  } else {
    engine::PointerEventData fresh(engine::EventSystem::current());
    (b->*Handler)(fresh);
  }
}

}  // namespace

void Wrap_XCefBrowserBase(script::Registrar& r) {
  r.BeginClass<B, engine::MonoBehaviour>("XCefBrowserBase")
      .Func<&B::SetBrowserFocus>("SetBrowserFocus")
      .Func<&B::DestroyBrowserTexture>("DestroyBrowserTexture")
      .Func<&B::InitBrowserInput>("InitBrowserInput")
      .Var<&GetSeen<engine::Behaviour, &B::eventCamera>,
           &SetSeen<engine::Behaviour, &B::eventCamera, kEventCamera>>("eventCamera")
      .Var<&B::browserInputTag>("browserInputTag")
      .Var<&GetSeen<engine::Behaviour, &B::browserInput>,
           &SetSeen<engine::Behaviour, &B::browserInput, kBrowserInput>>("browserInput")
      .Var<&B::raycastDistance>("raycastDistance")
      .Var<&GetArgs, &SetArgs>("browserArgs")
      .Var<&GetSeen<engine::Object, &B::browserTexture>,
           &SetSeen<engine::Object, &B::browserTexture, kBrowserTexture>>("browserTexture")
      .Var<&B::browserStatus>("browserStatus")
      .Var<&B::browserFocused>("browserFocused")
      .Var<&B::browserPosX>("browserPosX")
      .Var<&B::browserPosY>("browserPosY")
      .End();
}

void Wrap_XCefBrowser2D(script::Registrar& r) {
  r.BeginClass<B2, B>("XCefBrowser2D")
      .Func<&Pointer<&B2::OnPointerExit>>("OnPointerExit")
      .Func<&Pointer<&B2::OnPointerEnter>>("OnPointerEnter")
      .Func<&Pointer<&B2::OnPointerDown>>("OnPointerDown")
      .Func<&Pointer<&B2::OnPointerUp>>("OnPointerUp")
      .Var<&GetSeen<engine::Behaviour, &B2::browserRawImg>,
           &SetSeen<engine::Behaviour, &B2::browserRawImg, kBrowserRawImg>>("browserRawImg")
      .End();
}

void Wrap_XCefBrowser(script::Registrar& r) {
  r.BeginClass<B3, B>("XCefBrowser")
      .Var<&GetSeen<engine::Component, &B3::browserMeshRender>,
           &SetSeen<engine::Component, &B3::browserMeshRender, kBrowserMeshRender>>("browserMeshRender")
      .Var<&GetSeen<engine::Object, &B3::browserMat>, &SetSeen<engine::Object, &B3::browserMat, kBrowserMat>>(
          "browserMat")
      .End();
}

void WxMini_SwitchWebPlatformAnimBoneLowShader(engine::Object* material) {
  if (!material) return;
  auto* m = dynamic_cast<engine::Material*>(material);
  if (!m) throw std::runtime_error("XWxMini.SwitchWebPlatformAnimBoneLowShader takes a material");
  XWxMini::SwitchWebPlatformAnimBoneLowShader(m);
}

void WxMini_UpdateWebPlatformMatKeyword(engine::Object* target, int osId) {
  if (!target) return;
  if (auto* renderer = dynamic_cast<engine::Renderer*>(target))
    XWxMini::UpdateWebPlatformMatKeyword(renderer, osId);
  else if (auto* m = dynamic_cast<engine::Material*>(target))
    XWxMini::UpdateWebPlatformMatKeyword(m, osId);
  else
    throw std::runtime_error("XWxMini.UpdateWebPlatformMatKeyword takes a renderer or a material");
}

}  // namespace bindings
