/*
 * Registers the layout, scroll bar, scroll view and list classes with the script registrar, one
 * class or enumeration per Wrap function. Many members are bound directly; the small functions
 * ahead of them turn enums into ints or spell out the shorter argument lists. Events take a path
 * of their own: GetEvent hands out a component's event as a handle, AddListener stores a script
 * function in it under a key made from two addresses, and RemoveListener rebuilds that key to find
 * it again. These three work on the Lua stack themselves and run inside Guarded, which turns C++
 * exceptions into script errors.
 */
#include "bindings/ScrollWraps.h"

#include <cstdint>
#include <memory>
#include <string>

#include "core/script/ScriptClass.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Event.h"
#include "engine/RectTransform.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "ui/UScrollRect.h"
#include "ui/UScrollbar.h"
#include "ui/XUIScrollRect.h"

namespace bindings {

namespace {

using engine::RectTransform;
using engine::Vector2;
using Tag = UScrollRect::OnScrollFromTag;

// Runs body, which returns the number of results it pushed, and passes that number back to Lua. An
// exception derived from std::exception becomes a script error with its message; anything else
// thrown is not caught here.
template <class F>
int Guarded(lua_State* L, F&& body) {
  // Declared outside the try block so that the message survives the exception object, which ends
  // with the handler. The script error is then raised after the catch block has been left.
  std::string err;
  try {
    return body();
  } catch (const std::exception& e) {
    err = e.what();
  }
  return script::detail::RaiseCaught(L, err);
}

// ---- the scroll events: script functions as listeners, keyed by the function itself ----

template <class E>
engine::CallbackKey ListenerKey(const E* event, lua_State* L, int idx) {
  // The key joins the event's address with the function's, so one function can sit in two events
  // under different keys. lua_topointer gives an identity, not the contents: removal needs the
  // very function value that was added, and another function that does the same work will not
  // match.
  return engine::CallbackKey::Token(event, reinterpret_cast<std::uintptr_t>(lua_topointer(L, idx)));
}

template <class E, class V>
int AddListener(lua_State* L) {
  return Guarded(L, [L] {
    // A script's event:AddListener(fn) arrives as two stack slots, the event at 1 and the function
    // at 2.
    if (lua_gettop(L) != 2) script::detail::ThrowArgCount(lua_gettop(L));
    auto event = script::Traits<std::shared_ptr<E>>::Check(L, 1);
    // A missing event or a nil function is accepted and adds nothing. A number or a table in the
    // function's place goes on to the type error below.
    if (!event || lua_isnil(L, 2)) return 0;
    if (lua_type(L, 2) != LUA_TFUNCTION) script::detail::ThrowType(L, 2, "function");
    auto fn = script::Traits<script::LuaFunctionPtr>::Check(L, 2);
    // The key is read from stack slot 2, where the function itself still lies, and not from its
    // wrapped form fn. The lambda keeps its own copy of fn, which outlasts this call and is what
    // gets called when the event fires.
    event->Add(typename E::Handler(ListenerKey(event.get(), L, 2),
                                   [fn](V v) { XLuaCallUtil::CallFunction(false, fn, v); }));
    return 0;
  });
}

template <class E>
int RemoveListener(lua_State* L) {
  return Guarded(L, [L] {
    if (lua_gettop(L) != 2) script::detail::ThrowArgCount(lua_gettop(L));
    auto event = script::Traits<std::shared_ptr<E>>::Check(L, 1);
    // More lenient than AddListener: a missing event, or a second argument that is not a function,
    // is ignored, though a wrong argument count still raises an error. Because the key is rebuilt
    // from the two addresses, the script has no token to keep between adding and removing.
    if (event && lua_type(L, 2) == LUA_TFUNCTION) event->Remove(ListenerKey(event.get(), L, 2));
    return 0;
  });
}

template <class E>
void RemoveAllListeners(E* event) {
  // Clear takes no key, so it is not limited to the listeners that scripts added.
  event->Clear();
}
// Lets a script fire the event by hand. The value goes to the handlers as given and nothing here
// moves a scroll view, so listeners may be told a position that the view does not have.
void InvokeVector(engine::Event<Vector2>* event, Vector2 v) { event->InvokeAll(v); }
void InvokeFloat(engine::Event<float>* event, float v) { event->InvokeAll(v); }

// An event inside a component travels as a handle sharing the component's ownership.
template <class C, class E, E& (C::*Get)()>
int GetEvent(lua_State* L) {
  return Guarded(L, [L] {
    C* self = script::Traits<C*>::Check(L, 1);
    // Reading the event of a missing component gives nil and no error. The nil still counts as one
    // result.
    if (!self) {
      lua_pushnil(L);
      return 1;
    }
    // shared_from_this works only for a component that a shared_ptr already owns. For one that is
    // not owned it throws std::bad_weak_ptr, which Guarded turns into a script error.
    auto owner = std::static_pointer_cast<C>(self->shared_from_this());
    // This shared_ptr shares the component's reference count but points at the event inside it, so
    // a script that keeps only the event keeps the component in memory as well. Each read pushes a
    // new handle, yet the key uses the event's address and not the handle's. While Get returns the
    // same event, bar.onValueChanged:AddListener(f) can therefore be undone by a later
    // bar.onValueChanged:RemoveListener(f).
    script::Traits<std::shared_ptr<E>>::Push(L, std::shared_ptr<E>(owner, &(self->*Get)()));
    return 1;
  });
}

// Assigning an event takes over its listeners.
template <class C, class E, E& (C::*Get)()>
void SetEvent(C* self, std::shared_ptr<E> from) {
  E& to = (self->*Get)();
  // Without this test, an event assigned to itself would be emptied by Clear before its handlers
  // could be copied.
  if (from.get() == &to) return;
  // What the target held goes first: with A and B in the target and C in the source, only C
  // remains. A null source just empties the target. The event object itself stays in place, so
  // handles that scripts already hold still point at it.
  to.Clear();
  if (from)
    for (const auto& h : from->handlers()) to.Add(h);
}

// ---- layout ----
void SetHorizontalFit(engine::ContentSizeFitter* f, engine::ContentSizeFitter::FitMode m) { f->set_horizontalFit(m); }
// Both fit setters take the enum type itself, which is registered below as FitMode, so a script
// passes a value such as FitMode.MinSize. The alignment and grid properties that follow travel as
// plain ints instead.
void SetVerticalFit(engine::ContentSizeFitter* f, engine::ContentSizeFitter::FitMode m) { f->set_verticalFit(m); }

int ChildAlignment(engine::LayoutGroup* g) { return static_cast<int>(g->childAlignment()); }
// The cast does no range check, so a script has to pass a number that the enum defines. The same
// holds for the other int setters below, down to the scroll view's.
void SetChildAlignment(engine::LayoutGroup* g, int a) { g->set_childAlignment(static_cast<engine::TextAnchor>(a)); }
int StartCorner(engine::GridLayoutGroup* g) { return static_cast<int>(g->startCorner()); }
void SetStartCorner(engine::GridLayoutGroup* g, int c) { g->set_startCorner(static_cast<engine::GridLayoutGroup::Corner>(c)); }
int StartAxis(engine::GridLayoutGroup* g) { return static_cast<int>(g->startAxis()); }
void SetStartAxis(engine::GridLayoutGroup* g, int a) { g->set_startAxis(static_cast<engine::GridLayoutGroup::Axis>(a)); }
int Constraint(engine::GridLayoutGroup* g) { return static_cast<int>(g->constraint()); }
void SetConstraint(engine::GridLayoutGroup* g, int c) { g->set_constraint(static_cast<engine::GridLayoutGroup::Constraint>(c)); }

// ---- scroll bar ----
int Direction(UScrollbar* b) { return static_cast<int>(b->direction()); }
void SetDirection1(UScrollbar* b, int d) { b->set_direction(static_cast<UScrollbar::Direction>(d)); }
// The direction property reaches set_direction through SetDirection1, whereas the script method
// SetDirection comes here and must also say whether the rect layouts are included. A change to one
// of the two paths does not affect the other.
void SetDirection2(UScrollbar* b, int d, bool includeRectLayouts) {
  b->SetDirection(static_cast<UScrollbar::Direction>(d), includeRectLayouts);
}
// executing is the number of a CanvasUpdate value, cast as it comes. ViewRebuild does the same for
// the scroll view.
void BarRebuild(UScrollbar* b, int executing) { b->Rebuild(static_cast<engine::CanvasUpdate>(executing)); }

// ---- scroll view ----
void ViewRebuild(UScrollRect* v, int executing) { v->Rebuild(static_cast<engine::CanvasUpdate>(executing)); }
int MovementTypeOf(UScrollRect* v) { return static_cast<int>(v->movementType()); }
void SetMovementType(UScrollRect* v, int t) { v->set_movementType(static_cast<UScrollRect::MovementType>(t)); }
int HVisibility(UScrollRect* v) { return static_cast<int>(v->horizontalScrollbarVisibility()); }
void SetHVisibility(UScrollRect* v, int s) {
  v->set_horizontalScrollbarVisibility(static_cast<UScrollRect::ScrollbarVisibility>(s));
}
int VVisibility(UScrollRect* v) { return static_cast<int>(v->verticalScrollbarVisibility()); }
// The horizontal and the vertical bar use the same enum type, so a given number means the same
// visibility in both properties.
void SetVVisibility(UScrollRect* v, int s) {
  v->set_verticalScrollbarVisibility(static_cast<UScrollRect::ScrollbarVisibility>(s));
}

// ---- list: defaults and overloads ----
using L = XUIScrollRect;
using RefreshTo = XUIScrollRect::RefreshTo;
using ScrollTo = XUIScrollRect::ScrollTo;
// A pointer to a member function carries no default arguments, so each argument count that a
// script may use needs a function of its own. The shorter forms leave the missing values to the
// list class and do not repeat them here. The digit in these names is the number of parameters
// after the list: Refresh3 takes m, custom and s. A new optional argument needs one more function
// here and one more entry in the Func line below.
void RectMaskApply1(L* l, engine::Transform* t) { l->RectMaskApplyToTrans(t); }
void RectMaskApply2(L* l, engine::Transform* t, bool on) { l->RectMaskApplyToTrans(t, on); }
bool ValidPivot0(L* l) { return l->IsValidContentAnchorPivot(); }
bool ValidPivot1(L* l, bool force) { return l->IsValidContentAnchorPivot(force); }
void ClearAll0(L* l) { l->ClearAllScrollItems(); }
void ClearAll1(L* l, bool withPool) { l->ClearAllScrollItems(withPool); }
void Fill0(L* l) { l->TryFillItems(); }
void Fill1(L* l, bool fromInit) { l->TryFillItems(fromInit); }
void TopNoScroll0(L* l) { l->DoRefresh_TopNoScrollMode(); }
void TopNoScroll1(L* l, int custom) { l->DoRefresh_TopNoScrollMode(custom); }
void TopNoScroll2(L* l, int custom, bool scroll) { l->DoRefresh_TopNoScrollMode(custom, scroll); }
void Refresh1(L* l, RefreshTo m) { l->DoRefreshToTarget(m); }
void Refresh2(L* l, RefreshTo m, int custom) { l->DoRefreshToTarget(m, custom); }
void Refresh3(L* l, RefreshTo m, int custom, ScrollTo s) { l->DoRefreshToTarget(m, custom, s); }
// Arguments can be left off only from the end, so a script that wants to set scroll must also give
// custom and s.
void Refresh4(L* l, RefreshTo m, int custom, ScrollTo s, bool scroll) { l->DoRefreshToTarget(m, custom, s, scroll); }
// from is an int because its enum, unlike RefreshTo and ScrollTo, is not registered in this file.
// MoveByOffset has the same number of arguments and differs only in the type of the first, a
// Vector2 in place of a number.
void MoveBy(L* l, float delta, int from) { l->MoveContentPosition(delta, static_cast<Tag>(from)); }
void MoveByOffset(L* l, Vector2 offset, int from) { l->MoveContentPosition(offset, static_cast<Tag>(from)); }
void ScrollTo2(L* l, ScrollTo m, int custom) { l->DoScrollToTarget(m, custom); }
void ScrollTo3(L* l, ScrollTo m, int custom, int delay) { l->DoScrollToTarget(m, custom, delay); }
Vector2 ItemOffset1(L* l, float range) { return l->GetItemOffset(range); }
Vector2 ItemOffset2(L* l, float range, bool reverse) { return l->GetItemOffset(range, reverse); }
float ItemRange2(L* l, RectTransform* item, int pos) { return l->GetItemRange(item, pos); }
float ItemRange3(L* l, RectTransform* item, int pos, bool spacing) { return l->GetItemRange(item, pos, spacing); }
// over is a non-const reference that the list can write to, so the call can give a second answer
// beside the position it returns. It counts as a parameter, which is why the form without m ends
// in 1.
int LastPageFirst1(L* l, bool& over) { return l->GetDataPosOnLastPageFirst(over); }
int LastPageFirst2(L* l, bool& over, RefreshTo m) { return l->GetDataPosOnLastPageFirst(over, m); }
// Takes a data position where CenterOffsetRect takes the item's RectTransform. Both have one
// argument, so its type alone tells them apart, and they are bound with Choice below where forms
// of different length use Func.
float CenterOffsetPos(L* l, int pos) { return l->GetItemBoundsCenterOffset(pos); }
float CenterOffsetRect(L* l, RectTransform* r) { return l->GetItemBoundsCenterOffset(r); }

}  // namespace

// ---- the engine UI toolkit's module ----

void Wrap_LayoutElement(script::Registrar& r) {
  using T = engine::LayoutElement;
  // Each property is a getter and setter pair, so an assignment from a script runs the component's
  // setter and does not write a field behind its back.
  r.BeginClass<T, engine::MonoBehaviour>("LayoutElement")
      .Prop<&T::ignoreLayout, &T::set_ignoreLayout>("ignoreLayout")
      .Prop<&T::minWidth, &T::set_minWidth>("minWidth")
      .Prop<&T::minHeight, &T::set_minHeight>("minHeight")
      .Prop<&T::preferredWidth, &T::set_preferredWidth>("preferredWidth")
      .Prop<&T::preferredHeight, &T::set_preferredHeight>("preferredHeight")
      .Prop<&T::flexibleWidth, &T::set_flexibleWidth>("flexibleWidth")
      .Prop<&T::flexibleHeight, &T::set_flexibleHeight>("flexibleHeight")
      .Prop<&T::layoutPriority, &T::set_layoutPriority>("layoutPriority")
      .End();
}

void Wrap_LayoutGroup(script::Registrar& r) {
  using T = engine::LayoutGroup;
  // The sizes and the priority have a getter only, whereas LayoutElement lets scripts set
  // properties of the same names. childAlignment goes through the int functions above.
  r.BeginClass<T, engine::MonoBehaviour>("LayoutGroup")
      .Func<&T::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal")
      .Func<&T::CalculateLayoutInputVertical>("CalculateLayoutInputVertical")
      .Func<&T::SetLayoutHorizontal>("SetLayoutHorizontal")
      .Func<&T::SetLayoutVertical>("SetLayoutVertical")
      .Prop<&ChildAlignment, &SetChildAlignment>("childAlignment")
      .ReadOnly<&T::minWidth>("minWidth")
      .ReadOnly<&T::preferredWidth>("preferredWidth")
      .ReadOnly<&T::flexibleWidth>("flexibleWidth")
      .ReadOnly<&T::minHeight>("minHeight")
      .ReadOnly<&T::preferredHeight>("preferredHeight")
      .ReadOnly<&T::flexibleHeight>("flexibleHeight")
      .ReadOnly<&T::layoutPriority>("layoutPriority")
      .End();
}

void Wrap_HorizontalOrVerticalLayoutGroup(script::Registrar& r) {
  using T = engine::HorizontalOrVerticalLayoutGroup;
  // childAlignment, the layout calls and the size getters are bound on LayoutGroup, named here as
  // the base, and are not repeated.
  r.BeginClass<T, engine::LayoutGroup>("HorizontalOrVerticalLayoutGroup")
      .Prop<&T::spacing, &T::set_spacing>("spacing")
      .Prop<&T::childForceExpandWidth, &T::set_childForceExpandWidth>("childForceExpandWidth")
      .Prop<&T::childForceExpandHeight, &T::set_childForceExpandHeight>("childForceExpandHeight")
      .Prop<&T::childControlWidth, &T::set_childControlWidth>("childControlWidth")
      .Prop<&T::childControlHeight, &T::set_childControlHeight>("childControlHeight")
      .End();
}

void Wrap_HorizontalLayoutGroup(script::Registrar& r) {
  // No members are bound here: they are registered on the base classes, and this entry gives the
  // class its own script name and type.
  r.BeginClass<engine::HorizontalLayoutGroup, engine::HorizontalOrVerticalLayoutGroup>("HorizontalLayoutGroup").End();
}

void Wrap_VerticalLayoutGroup(script::Registrar& r) {
  // Built like HorizontalLayoutGroup. A property that both should have belongs in the Wrap
  // function of their common base.
  r.BeginClass<engine::VerticalLayoutGroup, engine::HorizontalOrVerticalLayoutGroup>("VerticalLayoutGroup").End();
}

void Wrap_GridLayoutGroup(script::Registrar& r) {
  using T = engine::GridLayoutGroup;
  // spacing is bound here although HorizontalOrVerticalLayoutGroup binds one too, because this
  // class is registered under LayoutGroup and gets nothing from that sibling. The corner, axis and
  // constraint properties use the int functions above.
  r.BeginClass<T, engine::LayoutGroup>("GridLayoutGroup")
      .Prop<&StartCorner, &SetStartCorner>("startCorner")
      .Prop<&StartAxis, &SetStartAxis>("startAxis")
      .Prop<&T::cellSize, &T::set_cellSize>("cellSize")
      .Prop<&T::spacing, &T::set_spacing>("spacing")
      .Prop<&Constraint, &SetConstraint>("constraint")
      .Prop<&T::constraintCount, &T::set_constraintCount>("constraintCount")
      .End();
}

void Wrap_ContentSizeFitter(script::Registrar& r) {
  using T = engine::ContentSizeFitter;
  // The fit getters come straight from the class; only the setters pass through the functions
  // above.
  r.BeginClass<T, engine::MonoBehaviour>("ContentSizeFitter")
      .Func<&T::SetLayoutHorizontal>("SetLayoutHorizontal")
      .Func<&T::SetLayoutVertical>("SetLayoutVertical")
      .Prop<&T::horizontalFit, &SetHorizontalFit>("horizontalFit")
      .Prop<&T::verticalFit, &SetVerticalFit>("verticalFit")
      .End();
}

void Wrap_ContentSizeFitter_FitMode(script::Registrar& r) {
  using F = engine::ContentSizeFitter::FitMode;
  r.BeginEnum<F>("FitMode")
      .Value("Unconstrained", F::Unconstrained)
      .Value("MinSize", F::MinSize)
      .Value("PreferredSize", F::PreferredSize)
      .End();
}

void Wrap_LayoutRebuilder(script::Registrar& r) {
  using T = engine::LayoutRebuilder;
  // No constructor, base class or property is registered, just functions, so a script has no
  // object of this class to create here.
  r.BeginStaticLib<T>("LayoutRebuilder")
      .Func<&T::MarkLayoutForRebuild>("MarkLayoutForRebuild")
      .Func<&T::ForceRebuildLayoutImmediate>("ForceRebuildLayoutImmediate")
      .End();
}

void Wrap_LayoutUtility(script::Registrar& r) {
  using T = engine::LayoutUtility;
  r.BeginStaticLib<T>("LayoutUtility")
      .Func<&T::GetMinSize>("GetMinSize")
      .Func<&T::GetPreferredSize>("GetPreferredSize")
      .Func<&T::GetFlexibleSize>("GetFlexibleSize")
      .Func<&T::GetMinWidth>("GetMinWidth")
      .Func<&T::GetPreferredWidth>("GetPreferredWidth")
      .Func<&T::GetFlexibleWidth>("GetFlexibleWidth")
      .Func<&T::GetMinHeight>("GetMinHeight")
      .Func<&T::GetPreferredHeight>("GetPreferredHeight")
      .Func<&T::GetFlexibleHeight>("GetFlexibleHeight")
      .End();
}

void Wrap_ScrollRectEvent(script::Registrar& r) {
  using E = engine::Event<Vector2>;
  // AddListener and RemoveListener are Raw because they need the Lua stack itself: the listener
  // key is made from the slot that holds the function. The value type has to agree in three
  // places, namely the event type E, the second template argument of AddListener and the parameter
  // of InvokeVector.
  r.BeginClass<E>("ScrollRectEvent")
      .Raw("AddListener", &AddListener<E, Vector2>)
      .Raw("RemoveListener", &RemoveListener<E>)
      .Func<&RemoveAllListeners<E>>("RemoveAllListeners")
      .Func<&InvokeVector>("Invoke")
      .End();
}

void Wrap_ScrollEvent(script::Registrar& r) {
  using E = engine::Event<float>;
  // The float counterpart of ScrollRectEvent: its listeners get a single number where those of the
  // other get a Vector2. Both classes share the listener templates, so a change to those affects
  // scroll bars and scroll views alike.
  r.BeginClass<E>("ScrollEvent")
      .Raw("AddListener", &AddListener<E, float>)
      .Raw("RemoveListener", &RemoveListener<E>)
      .Func<&RemoveAllListeners<E>>("RemoveAllListeners")
      .Func<&InvokeFloat>("Invoke")
      .End();
}

// ---- the framework's module ----

void Wrap_UScrollbar(script::Registrar& r) {
  using T = UScrollbar;
  // onValueChanged pairs GetEvent with SetEvent: reading it gives a handle to the bar's own event,
  // and assigning it copies listeners into that event without exchanging the object. Rebuild,
  // direction and SetDirection go through the int functions above.
  r.BeginClass<T, engine::MonoBehaviour>("UScrollbar")
      .Func<&BarRebuild>("Rebuild")
      .Func<&T::LayoutComplete>("LayoutComplete")
      .Func<&T::GraphicUpdateComplete>("GraphicUpdateComplete")
      .Func<&T::OnBeginDrag>("OnBeginDrag")
      .Func<&T::OnDrag>("OnDrag")
      .Func<&T::OnPointerDown>("OnPointerDown")
      .Func<&T::OnPointerUp>("OnPointerUp")
      .Func<&T::OnMove>("OnMove")
      .Func<&T::FindSelectableOnLeft>("FindSelectableOnLeft")
      .Func<&T::FindSelectableOnRight>("FindSelectableOnRight")
      .Func<&T::FindSelectableOnUp>("FindSelectableOnUp")
      .Func<&T::FindSelectableOnDown>("FindSelectableOnDown")
      .Func<&T::OnInitializePotentialDrag>("OnInitializePotentialDrag")
      .Func<&SetDirection2>("SetDirection")
      .Prop<&T::handleRect, &T::set_handleRect>("handleRect")
      .Prop<&Direction, &SetDirection1>("direction")
      .Prop<&T::value, &T::set_value>("value")
      .Prop<&T::size, &T::set_size>("size")
      .Prop<&T::numberOfSteps, &T::set_numberOfSteps>("numberOfSteps")
      .Var<&GetEvent<T, T::ScrollEvent, &T::onValueChanged>, &SetEvent<T, T::ScrollEvent, &T::onValueChanged>>(
          "onValueChanged")
      .End();
}

void Wrap_UScrollRect(script::Registrar& r) {
  using T = UScrollRect;
  // velocity is set through set_velocity, while m_Velocity is bound as a variable and bypasses
  // that setter. The layout sizes and Dragging have a getter only. onValueChanged works as on the
  // scroll bar, but with the Vector2 event.
  r.BeginClass<T, engine::MonoBehaviour>("UScrollRect")
      .Func<&ViewRebuild>("Rebuild")
      .Func<&T::LayoutComplete>("LayoutComplete")
      .Func<&T::GraphicUpdateComplete>("GraphicUpdateComplete")
      .Func<&T::IsActive>("IsActive")
      .Func<&T::EnsureLayoutHasRebuilt>("EnsureLayoutHasRebuilt")
      .Func<&T::StopMovement>("StopMovement")
      .Func<&T::OnScroll>("OnScroll")
      .Func<&T::IsValidMultiTouch>("IsValidMultiTouch")
      .Func<&T::OnInitializePotentialDrag>("OnInitializePotentialDrag")
      .Func<&T::OnBeginDrag>("OnBeginDrag")
      .Func<&T::OnEndDrag>("OnEndDrag")
      .Func<&T::OnDrag>("OnDrag")
      .Func<&T::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal")
      .Func<&T::CalculateLayoutInputVertical>("CalculateLayoutInputVertical")
      .Func<&T::SetLayoutHorizontal>("SetLayoutHorizontal")
      .Func<&T::SetLayoutVertical>("SetLayoutVertical")
      .Var<&T::isPrintXScroll>("isPrintXScroll")
      .Var<&T::m_Velocity>("m_Velocity")
      .Prop<&T::content, &T::set_content>("content")
      .Prop<&T::horizontal, &T::set_horizontal>("horizontal")
      .Prop<&T::vertical, &T::set_vertical>("vertical")
      .Prop<&MovementTypeOf, &SetMovementType>("movementType")
      .Prop<&T::elasticity, &T::set_elasticity>("elasticity")
      .Prop<&T::inertia, &T::set_inertia>("inertia")
      .Prop<&T::decelerationRate, &T::set_decelerationRate>("decelerationRate")
      .Prop<&T::scrollSensitivity, &T::set_scrollSensitivity>("scrollSensitivity")
      .Prop<&T::viewport, &T::set_viewport>("viewport")
      .Prop<&T::horizontalScrollbar, &T::set_horizontalScrollbar>("horizontalScrollbar")
      .Prop<&T::verticalScrollbar, &T::set_verticalScrollbar>("verticalScrollbar")
      .Prop<&HVisibility, &SetHVisibility>("horizontalScrollbarVisibility")
      .Prop<&VVisibility, &SetVVisibility>("verticalScrollbarVisibility")
      .Prop<&T::horizontalScrollbarSpacing, &T::set_horizontalScrollbarSpacing>("horizontalScrollbarSpacing")
      .Prop<&T::verticalScrollbarSpacing, &T::set_verticalScrollbarSpacing>("verticalScrollbarSpacing")
      .Var<&GetEvent<T, T::ScrollRectEvent, &T::onValueChanged>, &SetEvent<T, T::ScrollRectEvent, &T::onValueChanged>>(
          "onValueChanged")
      .Prop<&T::velocity, &T::set_velocity>("velocity")
      .Prop<&T::normalizedPosition, &T::set_normalizedPosition>("normalizedPosition")
      .Prop<&T::horizontalNormalizedPosition, &T::set_horizontalNormalizedPosition>("horizontalNormalizedPosition")
      .Prop<&T::verticalNormalizedPosition, &T::set_verticalNormalizedPosition>("verticalNormalizedPosition")
      .ReadOnly<&T::Dragging>("Dragging")
      .ReadOnly<&T::minWidth>("minWidth")
      .ReadOnly<&T::preferredWidth>("preferredWidth")
      .ReadOnly<&T::flexibleWidth>("flexibleWidth")
      .ReadOnly<&T::minHeight>("minHeight")
      .ReadOnly<&T::preferredHeight>("preferredHeight")
      .ReadOnly<&T::flexibleHeight>("flexibleHeight")
      .ReadOnly<&T::layoutPriority>("layoutPriority")
      .End();
}

// Binds the list on top of UScrollRect, so scrolling properties such as content, inertia and
// onValueChanged are registered there. Names with several functions behind them use Func where the
// forms differ in argument count and Choice where the count is equal and only the types differ. A
// new form must go to the right one of the two: MoveContentPosition takes two arguments in either
// form, so a count could not separate them.
void Wrap_XUIScrollRect(script::Registrar& r) {
  using T = XUIScrollRect;
  // Some values are bound twice, once as a plain variable and once as a property: writing
  // _dataPosHead, _dataPosTail, _centerMode or _disableHV bypasses the setter that dataPosHead,
  // dataPosTail, centerMode or disableHV runs. OnBeginDrag, OnEndDrag and StopMovement are also
  // bound on UScrollRect; here the same names are bound through the list class. The on...
  // callbacks are variables that a script assigns, and the Delegate entries at the end register
  // their types.
  r.BeginClass<T, UScrollRect>("XUIScrollRect")
      .Func<&T::TestAddRectTransformAnchorTopLeft>("TestAddRectTransformAnchorTopLeft")
      .Func<&T::TestAddRectTransformAnchorStretch>("TestAddRectTransformAnchorStretch")
      .Func<&T::TestOnDrawItem>("TestOnDrawItem")
      .Func<&T::TestAddChildItem>("TestAddChildItem")
      .Func<&T::TestCreateTemplate>("TestCreateTemplate")
      .Func<&T::TestMode>("TestMode")
      .Func<&T::DoDisableHV>("DoDisableHV")
      .Func<&T::IsDataPosInRange>("IsDataPosInRange")
      .Func<&T::CheckUpdateIsHorizontal>("CheckUpdateIsHorizontal")
      .Func<&T::CheckUpdateHV>("CheckUpdateHV")
      .Func<&RectMaskApply1, &RectMaskApply2>("RectMaskApplyToTrans")
      .Func<&T::UpdateMaskBorder>("UpdateMaskBorder")
      .Func<&T::Initialize>("Initialize")
      .Func<&ValidPivot0, &ValidPivot1>("IsValidContentAnchorPivot")
      .Func<&ClearAll0, &ClearAll1>("ClearAllScrollItems")
      .Func<&T::ClearItemList>("ClearItemList")
      .Func<&T::GetItemByPos>("GetItemByPos")
      .Func<&T::DrawItemByPos>("DrawItemByPos")
      .Func<&T::GetInDrawItemCount>("GetInDrawItemCount")
      .Func<&T::DrawItemAll>("DrawItemAll")
      .Func<&T::RefreshToTarget>("RefreshToTarget")
      .Func<&T::GetContentChildRange>("GetContentChildRange")
      .Func<&Fill0, &Fill1>("TryFillItems")
      .Func<&T::InitDataPosHeadTail>("InitDataPosHeadTail")
      .Func<&TopNoScroll0, &TopNoScroll1, &TopNoScroll2>("DoRefresh_TopNoScrollMode")
      .Func<&Refresh1, &Refresh2, &Refresh3, &Refresh4>("DoRefreshToTarget")
      .Func<&T::OnBeginDrag>("OnBeginDrag")
      .Func<&T::OnEndDrag>("OnEndDrag")
      .Choice<&MoveBy, &MoveByOffset>("MoveContentPosition")
      .Func<&T::SetContentPosition>("SetContentPosition")
      .Func<&T::CenterMode_OnLateUpdate>("CenterMode_OnLateUpdate")
      .Func<&T::StopMovement>("StopMovement")
      .Func<&T::ScrollToTarget>("ScrollToTarget")
      .Func<&ScrollTo2, &ScrollTo3>("DoScrollToTarget")
      .Func<&T::RemoveItemLineFromHead>("RemoveItemLineFromHead")
      .Func<&T::RemoveItemLineFromTail>("RemoveItemLineFromTail")
      .Func<&T::InsertItemLineToHead>("InsertItemLineToHead")
      .Func<&T::InsertItemLineToTail>("InsertItemLineToTail")
      .Func<&T::UpdateItemOverflowRange>("UpdateItemOverflowRange")
      .Func<&T::CheckItemHeadTailOp>("CheckItemHeadTailOp")
      .Func<&T::AddContentLen>("AddContentLen")
      .Func<&T::IsContentBiggerThanView>("IsContentBiggerThanView")
      .Func<&T::ProcessItemHeadTail>("ProcessItemHeadTail")
      .Func<&T::UpdateChildLayer>("UpdateChildLayer")
      .Func<&T::GetConstrainCount>("GetConstrainCount")
      .Func<&T::GetDataPosByItemName>("GetDataPosByItemName")
      .Func<&ItemOffset1, &ItemOffset2>("GetItemOffset")
      .Func<&ItemRange2, &ItemRange3>("GetItemRange")
      .Func<&T::GetItemSpacing>("GetItemSpacing")
      .Func<&T::IsItemInViewBounds>("IsItemInViewBounds")
      .Func<&T::GetDataPosOnCurrentFirst>("GetDataPosOnCurrentFirst")
      .Func<&T::GetDataPosOnFirstPageFirst>("GetDataPosOnFirstPageFirst")
      .Func<&LastPageFirst1, &LastPageFirst2>("GetDataPosOnLastPageFirst")
      .Func<&T::GetDataViewColCount>("GetDataViewColCount")
      .Func<&T::GetDataPosOfFirstCol>("GetDataPosOfFirstCol")
      .Func<&T::GetDataPosOfLastCol>("GetDataPosOfLastCol")
      .Func<&T::GetItemBoundsCenterV2Offset>("GetItemBoundsCenterV2Offset")
      .Func<&T::GetItemBoundsSize>("GetItemBoundsSize")
      .Choice<&CenterOffsetPos, &CenterOffsetRect>("GetItemBoundsCenterOffset")
      .Func<&T::GetDataPosOfCenterNearest>("GetDataPosOfCenterNearest")
      .Var<&T::onItemDraw>("onItemDraw")
      .Var<&T::onItemReturn>("onItemReturn")
      .Var<&T::onItemReachHead>("onItemReachHead")
      .Var<&T::onItemReachTail>("onItemReachTail")
      .Var<&T::onCenterModeLateUpdate>("onCenterModeLateUpdate")
      .Var<&T::onCenterModeSelChange>("onCenterModeSelChange")
      .Var<&T::onScrollLateUpdate>("onScrollLateUpdate")
      .Var<&T::testTemplate>("testTemplate")
      .Var<&T::testHideTemplate>("testHideTemplate")
      .Var<&T::itemTemplate>("itemTemplate")
      .Var<&T::hideTemplate>("hideTemplate")
      .Var<&T::itemRoot>("itemRoot")
      .Var<&T::csItemPool>("csItemPool")
      .Var<&T::layoutGrid>("layoutGrid")
      .Var<&T::layoutH>("layoutH")
      .Var<&T::layoutV>("layoutV")
      .Var<&T::uiRectMask2D>("uiRectMask2D")
      .Var<&T::dataTotalCount>("dataTotalCount")
      .Var<&T::dataViewColCount>("dataViewColCount")
      .Var<&T::elasticDragLimit>("elasticDragLimit")
      .Var<&T::elasticDragRange>("elasticDragRange")
      .Var<&T::itemOverflowRange>("itemOverflowRange")
      .Var<&T::refreshMode>("refreshMode")
      .Var<&T::refreshScrollMode>("refreshScrollMode")
      .Var<&T::refreshCustom>("refreshCustom")
      .Var<&T::scrollMode>("scrollMode")
      .Var<&T::scrollCustom>("scrollCustom")
      .Var<&T::scrollSpeed>("scrollSpeed")
      .Var<&T::scrollElasticStop>("scrollElasticStop")
      .Var<&T::isUseFrameRate>("isUseFrameRate")
      .Var<&T::centerSingleLineMode>("centerSingleLineMode")
      .Var<&T::frameFillMode>("frameFillMode")
      .Var<&T::frameFilling>("frameFilling")
      .Var<&T::_centerMode>("_centerMode")
      .Var<&T::centerDragNextItemRatio>("centerDragNextItemRatio")
      .Var<&T::bMoveOne>("bMoveOne")
      .Var<&T::centerDragEndVelocity>("centerDragEndVelocity")
      .Var<&T::_centerDragEndTime>("_centerDragEndTime")
      .Var<&T::_centerDataPos>("_centerDataPos")
      .Var<&T::scrolling>("scrolling")
      .Var<&T::scrollToPos>("scrollToPos")
      .Var<&T::_dataPosHead>("_dataPosHead")
      .Var<&T::_dataPosTail>("_dataPosTail")
      .Var<&T::IsHorizontal>("IsHorizontal")
      .Var<&T::_disableHV>("_disableHV")
      .Var<&T::testMode>("testMode")
      .Var<&T::_button1>("_button1")
      .Var<&T::overRangeMax>("overRangeMax")
      .Prop<&T::disableHV, &T::set_disableHV>("disableHV")
      .Prop<&T::dataPosHead, &T::set_dataPosHead>("dataPosHead")
      .Prop<&T::dataPosTail, &T::set_dataPosTail>("dataPosTail")
      .Prop<&T::centerMode, &T::set_centerMode>("centerMode")
      .Var<&T::ITEM_NAME>("ITEM_NAME")
      .Var<&T::ITEM_TEMPLATE_NAME>("ITEM_TEMPLATE_NAME")
      .Var<&T::HIDE_TEMPLATE_NAME>("HIDE_TEMPLATE_NAME")
      .Var<&T::ITEM_POOL_NAME>("ITEM_POOL_NAME")
      .Var<&T::ITEM_ROOT_NAME>("ITEM_ROOT_NAME")
      .Var<&T::TEST_TEMPLATE_NAME>("TEST_TEMPLATE_NAME")
      .Var<&T::TEST_HIDE_TEMPLATE_NAME>("TEST_HIDE_TEMPLATE_NAME")
      .Const("scrollLateUpdate_MoveStart", T::scrollLateUpdate_MoveStart)
      .Const("scrollLateUpdate_MoveEnd", T::scrollLateUpdate_MoveEnd)
      .Delegate<T::OnScrollLateUpdate>("OnScrollLateUpdate")
      .Delegate<T::OnCenterModeSelChange>("OnCenterModeSelChange")
      .Delegate<T::OnCenterModeLateUpdate>("OnCenterModeLateUpdate")
      .Delegate<T::OnItemReachTail>("OnItemReachTail")
      .Delegate<T::OnItemReachHead>("OnItemReachHead")
      .Delegate<T::OnItemReturn>("OnItemReturn")
      .Delegate<T::OnItemDraw>("OnItemDraw")
      .End();
}

void Wrap_XUIScrollRect_FromHeadTail(script::Registrar& r) {
  using E = XUIScrollRect::FromHeadTail;
  // Registered under its short name, without XUIScrollRect in front, as are the two enums below.
  // Another enum of the same name in this module would need a different one.
  r.BeginEnum<E>("FromHeadTail").Value("None", E::None).Value("Head", E::Head).Value("Tail", E::Tail).End();
}

void Wrap_XUIScrollRect_RefreshTo(script::Registrar& r) {
  using E = XUIScrollRect::RefreshTo;
  // The first argument of each DoRefreshToTarget form and the optional last one of
  // GetDataPosOnLastPageFirst. Top and Bottom exist in ScrollTo as well, but that is a separate
  // type, and the longer refresh forms take one of each, as in DoRefreshToTarget(RefreshTo.Custom,
  // 20, ScrollTo.Line).
  r.BeginEnum<E>("RefreshTo")
      .Value("Top", E::Top)
      .Value("Bottom", E::Bottom)
      .Value("Custom", E::Custom)
      .Value("Current", E::Current)
      .Value("DrawCurrent", E::DrawCurrent)
      .End();
}

void Wrap_XUIScrollRect_ScrollTo(script::Registrar& r) {
  using E = XUIScrollRect::ScrollTo;
  // The first argument of DoScrollToTarget and the third of DoRefreshToTarget. The script names
  // repeat the C++ enumerators one for one, so an enumerator added to the class stays unknown to
  // scripts until it gets a Value line here.
  r.BeginEnum<E>("ScrollTo")
      .Value("None", E::None)
      .Value("Top", E::Top)
      .Value("Bottom", E::Bottom)
      .Value("Line", E::Line)
      .Value("AnchorTop", E::AnchorTop)
      .Value("AnchorCenter", E::AnchorCenter)
      .Value("AnchorBottom", E::AnchorBottom)
      .End();
}

}  // namespace bindings
