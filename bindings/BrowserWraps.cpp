/*
 * Exposes the browser components to scripts and adapts the calls whose C++ form a script may not
 * be able to supply. Most entries lead straight to members, but browserArgs passes through a
 * checking setter and the four pointer methods through Pointer, which fills in missing event data.
 * The two WxMini functions stand apart from the classes: they choose a typed overload from an
 * engine object at run time.
 */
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

// The pointing code reads the page size from the arguments at every event, so a script may
// replace them but not take them away.
std::shared_ptr<XCefBrowserArgs> GetArgs(B* b) { return b->browserArgs; }
void SetArgs(B* b, std::shared_ptr<XCefBrowserArgs> args) {
  // The check comes before the assignment, so a rejected nil leaves the previous arguments in
  // place.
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
    // Lives on the stack for this one call, so a handler must not keep its address.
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
      .Var<&B::eventCamera>("eventCamera")
      .Var<&B::browserInputTag>("browserInputTag")
      .Var<&B::browserInput>("browserInput")
      .Var<&B::raycastDistance>("raycastDistance")
      .Var<&GetArgs, &SetArgs>("browserArgs")
      .Var<&B::browserTexture>("browserTexture")
      .Var<&B::browserStatus>("browserStatus")
      .Var<&B::browserFocused>("browserFocused")
      .Var<&B::browserPosX>("browserPosX")
      .Var<&B::browserPosY>("browserPosY")
      .End();
}

void Wrap_XCefBrowser2D(script::Registrar& r) {
  // Each &Pointer<...> is its own instantiation: a plain function taking the browser first and an
  // event record that may be null.
  r.BeginClass<B2, B>("XCefBrowser2D")
      .Func<&Pointer<&B2::OnPointerExit>>("OnPointerExit")
      .Func<&Pointer<&B2::OnPointerEnter>>("OnPointerEnter")
      .Func<&Pointer<&B2::OnPointerDown>>("OnPointerDown")
      .Func<&Pointer<&B2::OnPointerUp>>("OnPointerUp")
      .Var<&B2::browserRawImg>("browserRawImg")
      .End();
}

void Wrap_XCefBrowser(script::Registrar& r) {
  r.BeginClass<B3, B>("XCefBrowser")
      .Var<&B3::browserMeshRender>("browserMeshRender")
      .Var<&B3::browserMat>("browserMat")
      .End();
}

void WxMini_SwitchWebPlatformAnimBoneLowShader(engine::Object* material) {
  // Tested before the cast because dynamic_cast of null also gives null, and nil would then end in
  // the throw.
  if (!material) return;
  auto* m = dynamic_cast<engine::Material*>(material);
  if (!m) throw std::runtime_error("XWxMini.SwitchWebPlatformAnimBoneLowShader takes a material");
  XWxMini::SwitchWebPlatformAnimBoneLowShader(m);
}

void WxMini_UpdateWebPlatformMatKeyword(engine::Object* target, int osId) {
  if (!target) return;
  // The first cast that succeeds fixes which overload runs; osId is passed on unchanged.
  if (auto* renderer = dynamic_cast<engine::Renderer*>(target))
    XWxMini::UpdateWebPlatformMatKeyword(renderer, osId);
  else if (auto* m = dynamic_cast<engine::Material*>(target))
    XWxMini::UpdateWebPlatformMatKeyword(m, osId);
  else
    throw std::runtime_error("XWxMini.UpdateWebPlatformMatKeyword takes a renderer or a material");
}

}  // namespace bindings
