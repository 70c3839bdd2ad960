/*
 * Publishes the map's HUD components, behaviours, bullets and focus component to scripts. Each
 * Wrap function opens one class or enumeration on the registrar it is given, chains the members
 * and closes the entry with End(). Members go in as template arguments, so a renamed or removed
 * C++ member stops the build, while the quoted string is the name scripts use and has to be kept
 * right by hand. The functions match LuaBinder::Wrapper, which lets a module row hold pointers to
 * them, and they keep no state between calls.
 */
#include "bindings/MapBehavWraps.h"

#include "core/script/ScriptClass.h"
#include "core/script/ScriptDelegate.h"
#include "map/XHudBtn.h"
#include "map/XHudFollow.h"
#include "map/XMapBehav.h"
#include "map/XMapBullet.h"
#include "map/XMapFocus.h"
#include "map/XSLGModelMeta.h"
#include "map/XWorldMap.h"
#include "ui/XSceneText.h"

namespace bindings {
namespace {

// Takes the button as its first parameter so that a free function can stand in for a member. It is
// listed as ReadOnly: scripts reach the text component but cannot assign another one.
XSceneText* GetBtnText(XHudBtn* b) { return b->btnText(); }
// Needs no object, because the name belongs to the XHudBtnRoot class itself; Wrap_XHudBtnRoot
// lists it.
std::string HudBtnName() { return XHudBtnRoot::HudBtnName; }

}  // namespace

void Wrap_XHudBtn(script::Registrar& r) {
  using B = XHudBtn;
  r.BeginClass<B, engine::MonoBehaviour>("XHudBtn")
      .Func<&B::SetHudBtn>("SetHudBtn")
      .Var<&B::btnKey>("btnKey")
      .Var<&B::btnId>("btnId")
      .Var<&B::btnTag>("btnTag")
      .ReadOnly<&GetBtnText>("btnText")
      .End();
}

void Wrap_XHudBtnRoot(script::Registrar& r) {
  using R = XHudBtnRoot;
  r.BeginClass<R, engine::MonoBehaviour>("XHudBtnRoot")
      .Func<&R::RebuildHudBtnList>("RebuildHudBtnList")
      .Func<&R::ApplyHudBtnWorks>("ApplyHudBtnWorks")
      .Var<&R::btnMode>("btnMode")
      .Var<&R::btnRootKey>("btnRootKey")
      .Var<&R::btnRootTag>("btnRootTag")
      .Var<&R::btnWorkSize>("btnWorkSize")
      .Var<&R::btnWorkList>("btnWorkList")
      .Var<&R::hudBtnList>("hudBtnList")
      .ReadOnly<&HudBtnName>("HudBtnName")
      .End();
}

void Wrap_XHudBtnMode(script::Registrar& r) {
  r.BeginEnum<XHudBtnMode>("XHudBtnMode").Value("None", XHudBtnMode::None).End();
}

// The base named here is XSceneBehaviour, where the other classes of this group name
// engine::MonoBehaviour; the template argument has to follow the C++ base class.
void Wrap_XHudFollow(script::Registrar& r) {
  using F = XHudFollow;
  r.BeginClass<F, XSceneBehaviour>("XHudFollow")
      .Func<&F::UpdateHudPosition>("UpdateHudPosition")
      .Var<&F::target>("target")
      .Var<&F::targetCamera>("targetCamera")
      .Var<&F::isFitTargetCollider>("isFitTargetCollider")
      .Var<&F::hudCamera>("hudCamera")
      .Var<&F::hudWorldPosition>("hudWorldPosition")
      .Var<&F::hudWorldOffset>("hudWorldOffset")
      .Var<&F::isFollowOnScreen>("isFollowOnScreen")
      .Var<&F::hudLastLocalPosition>("hudLastLocalPosition")
      .Var<&F::hudLastWorldPosition>("hudLastWorldPosition")
      .End();
}

void Wrap_XHudAnimator(script::Registrar& r) {
  using A = XHudAnimator;
  r.BeginClass<A, engine::MonoBehaviour>("XHudAnimator")
      .Var<&A::moveTime>("moveTime")
      .Var<&A::moveLen>("moveLen")
      .Var<&A::moveCurve>("moveCurve")
      .Var<&A::inflate>("inflate")
      .Var<&A::inflateTime>("inflateTime")
      .Var<&A::inflateCurve>("inflateCurve")
      .Var<&A::deflate>("deflate")
      .Var<&A::deflateTime>("deflateTime")
      .Var<&A::deflateCurve>("deflateCurve")
      .Var<&A::showAlpha>("showAlpha")
      .Var<&A::showAlphaTime>("showAlphaTime")
      .Var<&A::showAlphaCurve>("showAlphaCurve")
      .Var<&A::endAlpha>("endAlpha")
      .Var<&A::endAlphaTime>("endAlphaTime")
      .Var<&A::endAlphaCurve>("endAlphaCurve")
      .Var<&A::bParabola>("bParabola")
      .Var<&A::moveX>("moveX")
      .Var<&A::topX>("topX")
      .Var<&A::topY>("topY")
      .End();
}

// Scripts get two routes to the event: the SetFocusEvent method, and plain assignment to
// onFocusEvent, which writes the field without running that method.
void Wrap_XMapFocus(script::Registrar& r) {
  using F = XMapFocus;
  r.BeginClass<F, engine::MonoBehaviour>("XMapFocus")
      .Func<&F::SetFocusEvent>("SetFocusEvent")
      .Var<&F::onFocusEvent>("onFocusEvent")
      .End();
}

void Wrap_XMapBehav(script::Registrar& r) {
  using B = XMapBehav;
  r.BeginClass<B, engine::MonoBehaviour>("XMapBehav")
      .Func<&B::EnableMapBehav>("EnableMapBehav")
      .Func<&B::SetMapBehav>("SetMapBehav")
      .Func<&B::PlayAttackEff>("PlayAttackEff")
      .Var<&B::active>("active")
      .Var<&B::behavMode>("behavMode")
      .Var<&B::mapWorld>("mapWorld")
      .Var<&B::behavMask>("behavMask")
      .Var<&B::totalTime>("totalTime")
      .Var<&B::moveSpeed>("moveSpeed")
      .Var<&B::targetPos>("targetPos")
      .Var<&B::targetDistanceMin>("targetDistanceMin")
      .Var<&B::animId>("animId")
      .Var<&B::csModelMeta>("csModelMeta")
      .Var<&B::behavPastTime>("behavPastTime")
      .Var<&B::isVisible>("isVisible")
      .Var<&B::isAction>("isAction")
      .Var<&B::isMoving>("isMoving")
      .Var<&B::effPastTime>("effPastTime")
      .Var<&B::fireCnt>("fireCnt")
      .Var<&B::bulletCnt>("bulletCnt")
      .End();
}

void Wrap_XMapBullet(script::Registrar& r) {
  using B = XMapBullet;
  // The field name end is a reserved word in Lua, so scripts must write bullet["end"]; bullet.end
  // does not parse.
  r.BeginClass<B, engine::MonoBehaviour>("XMapBullet")
      .Func<&B::SetBulletParam>("SetBulletParam")
      .Var<&B::time>("time")
      .Var<&B::start>("start")
      .Var<&B::end>("end")
      .Var<&B::g>("g")
      .End();
}

// The enumeration is nested in XMapBehav but registered under its short name; the outer name comes
// from the module Tovrin.XMapBehav in which it is placed.
void Wrap_XMapBehav_XMapBehavMode(script::Registrar& r) {
  using M = XMapBehav::XMapBehavMode;
  r.BeginEnum<M>("XMapBehavMode")
      .Value("mapBehavIdle", M::mapBehavIdle)
      .Value("mapBehavAttack", M::mapBehavAttack)
      .End();
}

}  // namespace bindings
