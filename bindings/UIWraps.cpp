/*
 * Registers the UI framework's classes and the engine's event-system types with the script
 * registrar, so that scripts can call and read them by name. Each Wrap function opens a class,
 * chains its members and closes with End; most entries point straight at native members. The
 * helpers in the unnamed namespace cover the places where the script form differs from the native
 * one: raycasts that fill a table given by the script, a canvas root that is not taken from the
 * instance, and static renderer functions called on an instance. For a raycast, control goes from
 * the script into RaycastIntoTable, through a small query function into the engine, and the hits
 * come back through the table.
 */
#include "bindings/UIWraps.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/script/ScriptClass.h"
#include "engine/Camera.h"
#include "engine/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RaycastResult.h"
#include "ui/XScreenWinRatio.h"
#include "ui/XUICanvasInWnd.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUICanvasWnd.h"
#include "ui/XUICardXChapterGroundExt.h"
#include "ui/XUIHpFillExt.h"
#include "ui/XUIManager.h"
#include "ui/XUIMeta.h"
#include "ui/XUIRectRaycaster.h"
#include "ui/XUIInternally.h"
#include "ui/XUIRectTrans.h"
#include "ui/XUISortingLayer.h"

namespace bindings {

namespace {

using engine::PointerEventData;
using engine::RaycastResult;

// A query that appends its hits to a script table (arg 3), as the system's result list is
// appended to.
template <class Self, auto Query>
int RaycastIntoTable(lua_State* L) {
  // The message is copied out of the handler, so the exception object is already gone when
  // RaiseCaught receives the text below the try block.
  std::string err;
  try {
    const int n = lua_gettop(L);
    // Exactly three stack entries are accepted: the object itself, the pointer record and the
    // result table. A script that calls with a dot and forgets the object arrives with two and is
    // turned away here, before any argument is read.
    if (n != 3) script::detail::ThrowArgCount(n);
    Self* self = script::detail::SelfAt<Self>(L);
    auto data = script::Check<std::shared_ptr<PointerEventData>>(L, 2);
    // The query takes the record by reference, so an empty pointer has to be refused before it is
    // dereferenced.
    if (!data) throw std::runtime_error("the pointer record is nil");
    // Checked before the query runs, because lua_rawseti below needs a real table at index 3.
    luaL_checktype(L, 3, LUA_TTABLE);
    std::vector<RaycastResult> hits;
    // Hits are gathered natively first and moved to the script afterwards, so the query functions
    // need no knowledge of the Lua stack.
    Query(*self, *data, hits);
    // Appending starts behind what the table already holds. With 2 entries present and 3 hits, the
    // hits land at 3, 4 and 5; a script that reuses a table must empty it itself.
    int at = static_cast<int>(lua_objlen(L, 3));
    for (const RaycastResult& hit : hits) {
      script::Push(L, hit);
      // lua_rawseti pops the hit just pushed, which keeps the stack level however many hits there
      // are. It also writes without running metamethods.
      lua_rawseti(L, 3, ++at);
    }
    // Nothing is returned to the script; the filled table is the result, and with no hits it is
    // left as it was.
    return 0;
  } catch (const std::exception& e) {
    err = e.what();
  }
  return script::detail::RaiseCaught(L, err);
}
// Gives RaycastAll the plain (object, record, hits) shape that RaycastIntoTable expects of its
// Query parameter.
void QueryAll(engine::EventSystem& es, PointerEventData& data, std::vector<RaycastResult>& hits) {
  es.RaycastAll(data, hits);
}
// The same shape for a single raycaster, so both script functions share one argument check and one
// way of appending.
void QueryAreas(XUIRectRaycaster& rc, PointerEventData& data, std::vector<RaycastResult>& hits) {
  rc.Raycast(data, hits);
}

// The window classes' read-only root is the launcher's.
template <class C>
XUICanvasRoot* LaunchedRoot(C*) {
  // The instance is ignored: the parameter exists only so that the getter fits as a property of
  // the class it is registered on. Windows, layers and canvases inside windows therefore report
  // the same root at a given moment.
  return XUICanvasRoot::Launched();
}

// Renderer orders are instance functions for the scripts.
void RenderLayerOne(XUISortingLayer*, engine::Renderer* renderer, const std::string& name, int orderId) {
  // The instance is unnamed because nothing is read from it; the order is applied to the renderer
  // passed in, not to the layer the script called on.
  XUISortingLayer::UpdateRenderLayer(renderer, name, orderId);
}
void RenderLayerList(XUISortingLayer*, const std::vector<engine::Ref<engine::Renderer>>& renderers,
                     const std::string& name, int orderId) {
  // The native function wants raw pointers, so the references are unwrapped into a temporary list
  // of the same length and order. Entries are handed on as Get returns them, without filtering,
  // and the list lasts only for this call.
  std::vector<engine::Renderer*> list;
  list.reserve(renderers.size());
  for (const auto& r : renderers) list.push_back(r.Get());
  XUISortingLayer::UpdateRenderLayer(list, name, orderId);
}

}  // namespace

// RaycastAll goes in through Named because its adapter is already a Lua function that reads the
// stack itself. The Func entries are ordinary C++ functions whose arguments the registrar
// converts.
void Wrap_EventSystem(script::Registrar& r) {
  using E = engine::EventSystem;
  r.BeginClass<E, engine::MonoBehaviour>("EventSystem")
      .Named("RaycastAll", &RaycastIntoTable<E, &QueryAll>)
      .Func<&E::IsPointerOverGameObject>("IsPointerOverGameObject")
      .Func<&E::SetSelectedGameObject>("SetSelectedGameObject")
      .ReadOnly<&E::currentSelectedGameObject>("currentSelectedGameObject")
      .Prop<&E::pixelDragThreshold, &E::set_pixelDragThreshold>("pixelDragThreshold")
      .ReadOnly<&E::current>("current")
      .End();
}

// Scripts can build a record from an event system and then fill in its fields before handing it to
// a raycast, which takes it as a shared pointer. The two cameras can be read but not assigned.
void Wrap_PointerEventData(script::Registrar& r) {
  using P = PointerEventData;
  r.BeginClass<P>("PointerEventData")
      .New<script::Ctor<engine::EventSystem*>>()
      .Func<&P::IsPointerMoving>("IsPointerMoving")
      .Func<&P::IsScrolling>("IsScrolling")
      .Var<&P::pointerId>("pointerId")
      .Var<&P::position>("position")
      .Var<&P::delta>("delta")
      .Var<&P::pressPosition>("pressPosition")
      .Var<&P::scrollDelta>("scrollDelta")
      .Var<&P::clickCount>("clickCount")
      .Var<&P::clickTime>("clickTime")
      .Var<&P::dragging>("dragging")
      .Var<&P::eligibleForClick>("eligibleForClick")
      .Var<&P::useDragThreshold>("useDragThreshold")
      .Var<&P::pointerEnter>("pointerEnter")
      .Var<&P::pointerPress>("pointerPress")
      .Var<&P::rawPointerPress>("rawPointerPress")
      .Var<&P::pointerDrag>("pointerDrag")
      .Var<&P::pointerCurrentRaycast>("pointerCurrentRaycast")
      .Var<&P::pointerPressRaycast>("pointerPressRaycast")
      .ReadOnly<&P::enterEventCamera>("enterEventCamera")
      .ReadOnly<&P::pressEventCamera>("pressEventCamera")
      .End();
}

// This is the type that RaycastIntoTable pushes for each hit, so it must be registered for scripts
// to read those results. Its fields are writable, while isValid can only be read.
void Wrap_RaycastResult(script::Registrar& r) {
  using R = RaycastResult;
  r.BeginClass<R>("RaycastResult")
      .New<script::Ctor<>>()
      .Func<&R::Clear>("Clear")
      .Var<&R::gameObject>("gameObject")
      .Var<&R::module>("module")
      .Var<&R::distance>("distance")
      .Var<&R::index>("index")
      .Var<&R::depth>("depth")
      .Var<&R::sortingLayer>("sortingLayer")
      .Var<&R::sortingOrder>("sortingOrder")
      .Var<&R::worldPosition>("worldPosition")
      .Var<&R::worldNormal>("worldNormal")
      .Var<&R::screenPosition>("screenPosition")
      .Var<&R::displayIndex>("displayIndex")
      .ReadOnly<&R::isValid>("isValid")
      .End();
}

void Wrap_XScreenWinAspectDef(script::Registrar& r) {
  // Scripts can create this type, but it is registered without functions or fields.
  r.BeginClass<XScreenWinAspectDef>("XScreenWinAspectDef").New<script::Ctor<>>().End();
}

// No base class is given here, unlike the components below, and scripts create the object through
// its constructor. The script names repeat the native spelling, so changing a string breaks
// scripts that call it.
void Wrap_XScreenWinAspectInterface(script::Registrar& r) {
  using I = XScreenWinAspectInterface;
  r.BeginClass<I>("XScreenWinAspectInterface")
      .New<script::Ctor<>>()
      .Func<&I::EnableScreenWinAspect>("EnableScreenWinAspect")
      .Func<&I::SetWindowsTitle>("SetWindowsTitle")
      .Func<&I::ApplyAspectRatio>("ApplyAspectRatio")
      .Func<&I::SetFullScreen>("SetFullScreen")
      .Func<&I::SetPixelMinSize>("SetPixelMinSize")
      .Func<&I::SetPixelMaxSize>("SetPixelMaxSize")
      .Func<&I::SetAspectRadio>("SetAspectRadio")
      .Func<&I::SetOnWinResolution>("SetOnWinResolution")
      .End();
}

// UpdateRenderLayer is one script name with two adapters behind it, one for a single renderer and
// one for a list, so the arguments decide which runs. Both stand in for static functions, which is
// why they take an unused layer pointer.
void Wrap_XUISortingLayer(script::Registrar& r) {
  using S = XUISortingLayer;
  r.BeginClass<S, engine::MonoBehaviour>("XUISortingLayer")
      .Func<&S::UpdateSortingLayer>("UpdateSortingLayer")
      .Func<&RenderLayerOne, &RenderLayerList>("UpdateRenderLayer")
      .Func<&S::SwitchNewWndOrderId>("SwitchNewWndOrderId")
      .Var<&S::sortingLayer>("sortingLayer")
      .Var<&S::sortingOrderId>("sortingOrderId")
      .Var<&S::sortingWndOrderId>("sortingWndOrderId")
      .ReadOnly<&S::canvas>("canvas")
      .End();
}

// The list of canvases can be replaced by scripts as a whole, whereas canvasRoot can only be read.
void Wrap_XUICanvasRoot(script::Registrar& r) {
  using C = XUICanvasRoot;
  r.BeginClass<C, engine::MonoBehaviour>("XUICanvasRoot")
      .Func<&C::FindUICanvasLayer>("FindUICanvasLayer")
      .Func<&C::SetAllCanvasLayerSizeDelta>("SetAllCanvasLayerSizeDelta")
      .Var<&C::uiCanvasList>("uiCanvasList")
      .ReadOnly<&C::canvasRoot>("canvasRoot")
      .End();
}

// The uiCanvasRoot entry does not come from the layer but from LaunchedRoot, so it cannot be
// assigned per layer. The part count is registered as a constant of the class and not as a field.
void Wrap_XUICanvasLayer(script::Registrar& r) {
  using L = XUICanvasLayer;
  r.BeginClass<L, engine::MonoBehaviour>("XUICanvasLayer")
      .Func<&L::SetLayerSizeDelta>("SetLayerSizeDelta")
      .Func<&L::GetLastLayerWnd>("GetLastLayerWnd")
      .Func<&L::GetLastLayerWndSortOrder>("GetLastLayerWndSortOrder")
      .Func<&L::GetNewWndSortOrder>("GetNewWndSortOrder")
      .Func<&L::OnWndDestroy>("OnWndDestroy")
      .Func<&L::OnWndStart>("OnWndStart")
      .Func<&L::OnWndToTop>("OnWndToTop")
      .Func<&L::SortWndListByOrder>("SortWndListByOrder")
      .Var<&L::xSortingLayer>("xSortingLayer")
      .Var<&L::layerWndList>("layerWndList")
      .ReadOnly<&LaunchedRoot<L>>("uiCanvasRoot")
      .ReadOnly<&L::canvasLayer>("canvasLayer")
      .ReadOnly<&L::rectTrans>("rectTrans")
      .Const("XUICanvasLayer_WndPartCount", L::XUICanvasLayer_WndPartCount)
      .End();
}

// Entries made with Prop run a native getter and setter, so assigning sortingOrder from a script
// executes code in the window. Entries made with Var on a data member change that member and
// nothing else. Moving an entry from one form to the other changes what a script assignment does.
void Wrap_XUICanvasWnd(script::Registrar& r) {
  using W = XUICanvasWnd;
  r.BeginClass<W, engine::MonoBehaviour>("XUICanvasWnd")
      .Func<&W::InitWndStart>("InitWndStart")
      .Func<&W::CanvasWndToDestroy>("CanvasWndToDestroy")
      .Func<&W::CanvasWndToTop>("CanvasWndToTop")
      .Func<&W::OnChangeSortOrder>("OnChangeSortOrder")
      .Func<&W::OnInWndDestroy>("OnInWndDestroy")
      .Func<&W::OnInWndStart>("OnInWndStart")
      .Func<&W::SetRaycasterEnable>("SetRaycasterEnable")
      .Var<&W::uiCanvasLayer>("uiCanvasLayer")
      .Var<&W::xSortingLayer>("xSortingLayer")
      .Var<&W::canvasInWndList>("canvasInWndList")
      .Prop<&W::sortingLayerName, &W::set_sortingLayerName>("sortingLayerName")
      .Prop<&W::sortingOrder, &W::set_sortingOrder>("sortingOrder")
      .Prop<&W::xUIRectRaycaster, &W::set_xUIRectRaycaster>("xUIRectRaycaster")
      .Prop<&W::graphicRaycaster, &W::set_graphicRaycaster>("graphicRaycaster")
      .ReadOnly<&LaunchedRoot<W>>("uiCanvasRoot")
      .ReadOnly<&W::canvasWnd>("canvasWnd")
      .End();
}

// The three sorting values are bound with Var, so writing one from a script does not by itself
// call UpdateCanvasSortId or UpdateCanvasSortingLayer. The raycaster entries, in contrast, go
// through their setters.
void Wrap_XUICanvasInWnd(script::Registrar& r) {
  using C = XUICanvasInWnd;
  r.BeginClass<C, engine::MonoBehaviour>("XUICanvasInWnd")
      .Func<&C::OnChangeSortOrder>("OnChangeSortOrder")
      .Func<&C::UpdateCanvasSortId>("UpdateCanvasSortId")
      .Func<&C::UpdateCanvasSortingLayer>("UpdateCanvasSortingLayer")
      .Func<&C::SetRaycasterEnable>("SetRaycasterEnable")
      .Var<&C::uiCanvasWnd>("uiCanvasWnd")
      .Var<&C::sortingLayer>("sortingLayer")
      .Var<&C::sortOrderInWnd>("sortOrderInWnd")
      .Var<&C::sortingOrderId>("sortingOrderId")
      .Prop<&C::xUIRectRaycaster, &C::set_xUIRectRaycaster>("xUIRectRaycaster")
      .Prop<&C::graphicRaycaster, &C::set_graphicRaycaster>("graphicRaycaster")
      .ReadOnly<&LaunchedRoot<C>>("uiCanvasRoot")
      .ReadOnly<&C::canvasInWnd>("canvasInWnd")
      .End();
}

// Raycast uses the same table adapter as the event system, so scripts pass a pointer record and a
// table and find the hits appended. Only ignoreReversedRectTrans can be assigned; the canvas and
// the camera are read-only.
void Wrap_XUIRectRaycaster(script::Registrar& r) {
  using R = XUIRectRaycaster;
  r.BeginClass<R, engine::MonoBehaviour>("XUIRectRaycaster")
      .Named("Raycast", &RaycastIntoTable<R, &QueryAreas>)
      .Prop<&R::ignoreReversedRectTrans, &R::set_ignoreReversedRectTrans>("ignoreReversedRectTrans")
      .ReadOnly<&R::canvas>("canvas")
      .ReadOnly<&R::eventCamera>("eventCamera")
      .End();
}

// The rectTransform entry is read-only, while the sorting, depth and dragging values can be
// written by scripts directly.
void Wrap_XUIRectTrans(script::Registrar& r) {
  using T = XUIRectTrans;
  r.BeginClass<T, engine::MonoBehaviour>("XUIRectTrans")
      .Func<&T::FindUIRectSortingOrder>("FindUIRectSortingOrder")
      .Func<&T::FindCanvasSortingOrder>("FindCanvasSortingOrder")
      .Func<&T::FindUIGraphicDepth>("FindUIGraphicDepth")
      .Func<&T::FindAllCanvasSortingOrder>("FindAllCanvasSortingOrder")
      .Var<&T::uiRectRaycaster>("uiRectRaycaster")
      .Var<&T::uiRectGraphicPrev>("uiRectGraphicPrev")
      .Var<&T::raycastTarget>("raycastTarget")
      .Var<&T::uiRectSortingOrder>("uiRectSortingOrder")
      .Var<&T::uiRectDepth>("uiRectDepth")
      .Var<&T::uiRectDragging>("uiRectDragging")
      .ReadOnly<&T::rectTransform>("rectTransform")
      .End();
}

// Scripts may assign both rectangles, but LengthX and LengthY can only be read.
void Wrap_XUIInternally(script::Registrar& r) {
  using T = XUIInternally;
  r.BeginClass<T, engine::MonoBehaviour>("XUIInternally")
      .Func<&T::SetContent>("SetContent")
      .Func<&T::TryInternally>("TryInternally")
      .Var<&T::m_ContentRect>("m_ContentRect")
      .Var<&T::m_TargetRect>("m_TargetRect")
      .ReadOnly<&T::LengthX>("LengthX")
      .ReadOnly<&T::LengthY>("LengthY")
      .End();
}

// No constructor is registered here; scripts reach the manager through the read-only Instance
// entry.
void Wrap_XUIManager(script::Registrar& r) {
  using M = XUIManager;
  r.BeginClass<M, engine::MonoBehaviour>("XUIManager")
      .Func<&M::SetUIDefaultMaterial>("SetUIDefaultMaterial")
      .ReadOnly<&M::Instance>("Instance")
      .End();
}

// The names and the materials are two separate entries, and assigning one from a script leaves the
// other as it was.
void Wrap_XUIMeta(script::Registrar& r) {
  using M = XUIMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XUIMeta")
      .Func<&M::Clear>("Clear")
      .Func<&M::AddMaterial>("AddMaterial")
      .Func<&M::FindMaterial>("FindMaterial")
      .Func<&M::DoFindMaterial>("DoFindMaterial")
      .Var<&M::matNameList>("matNameList")
      .Var<&M::matList>("matList")
      .End();
}

// Three of these entries pair a getter with a setter, so a script assignment runs the native
// setter. The render entry has no such pair and is written in place.
void Wrap_XUIHpFillExt(script::Registrar& r) {
  using H = XUIHpFillExt;
  r.BeginClass<H, engine::MonoBehaviour>("XUIHpFillExt")
      .Var<&H::render>("render")
      .Var<&H::imgColor, &H::set_imgColor>("imgColor")
      .Var<&H::fill, &H::set_fill>("fill")
      .Var<&H::horizontal, &H::set_horizontal>("horizontal")
      .End();
}

// Each of the three values is written through its setter, so a script assignment runs native code
// and does not merely store the value.
void Wrap_XUICardXChapterGroundExt(script::Registrar& r) {
  using C = XUICardXChapterGroundExt;
  r.BeginClass<C, engine::MonoBehaviour>("XUICardXChapterGroundExt")
      .Var<&C::mainTex, &C::set_mainTex>("mainTex")
      .Var<&C::maskTex, &C::set_maskTex>("maskTex")
      .Var<&C::lv, &C::set_lv>("lv")
      .End();
}

}  // namespace bindings
