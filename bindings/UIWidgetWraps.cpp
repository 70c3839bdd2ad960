/*
 * Exposes native UI, tween and event types to Lua scripts. Each Wrap_ function describes one class
 * or enum to the Registrar it is given, in a chain that starts with BeginClass or BeginEnum and
 * finishes with End. Most members are bound straight from their C++ address. Small plain functions
 * stand in where the bound signature is spelled out by hand, and hand-written Lua functions take
 * over where an argument or result can have several types. Those run inside Bounded, which checks
 * the argument count and turns C++ exceptions into script errors. No state is kept between calls.
 */
#include "bindings/UIWidgetWraps.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/script/ScriptClass.h"
#include "engine/AnimationCurve.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"
#include "ui/XTweenUtil.h"
#include "ui/XUIChildScroll.h"
#include "ui/XUIRectMask2D.h"
#include "ui/XUIScrollBar.h"
#include "ui/XUIScrollItem.h"
#include "ui/XUIScrollRect.h"
#include "ui/XUISlider.h"
#include "ui/XUITimer.h"
#include "ui/XUIClickListener.h"
#include "ui/XUIDrag.h"
#include "ui/XUIEventListener.h"
#include "ui/XUIStyle.h"
#include "ui/XUIStyleAuto.h"
#include "ui/XUIStyleFade.h"
#include "ui/XUIUtil.h"

namespace bindings {

namespace {

using Curve = engine::AnimationCurve;
using CurvePtr = std::shared_ptr<Curve>;
using SequencePtr = std::shared_ptr<engine::Sequence>;

// Ease data from a script value: nil, a table describing a curve, a curve, or an ease value.
XTweenUtil::EaseData EaseDataAt(lua_State* L, int idx) {
  // The raw Lua type settles nil and tables; every other type leaves the switch and is sorted by
  // the typed checks below it.
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
    // The callers in this file fix their argument count, so what arrives here from them is an
    // explicit nil. To with a nil ease passes six arguments and yields monostate; leaving the nil
    // out makes five and fails in Bounded before this runs.
    case LUA_TNONE:
      return std::monostate{};
    case LUA_TTABLE:
      return script::State::From(L)->ToTable(L, idx);
    default:
      break;
  }
  // Is tests without committing, so a value that is not a curve can still go on to the ease check.
  // This test has to stay ahead of that check, which has no fallback after it.
  if (script::Traits<CurvePtr>::Is(L, idx)) return script::Check<CurvePtr>(L, idx);
  // Whatever is left, a string or a boolean included, is judged as an ease value, so a wrong
  // argument is handled here as a bad ease and not as a bad curve or table.
  return script::Check<engine::Ease>(L, idx);
}

// A native function with its argument count fixed: body(L) runs inside the error boundary.
template <int Args, class Body>
int Bounded(lua_State* L, Body body) {
  // Declared outside the try so that the message outlives the exception it is copied from.
  std::string err;
  try {
    const int n = lua_gettop(L);
    // The match is exact: surplus arguments fail just as missing ones do. It comes before body,
    // which reads fixed stack slots and relies on each of them being filled.
    if (n != Args) script::detail::ThrowArgCount(n);
    return body(L);
  } catch (const std::exception& e) {
    // The text behind what() belongs to the exception object, which is gone once the handler ends,
    // hence the copy. Only types derived from std::exception are caught, so code called from body
    // should throw nothing else.
    err = e.what();
  }
  // Reached only after a caught exception, since the normal path has already returned. Raising
  // after the handler has closed lets the exception object be destroyed first, which a Lua error
  // that jumps out of the handler could skip.
  return script::detail::RaiseCaught(L, err);
}

// Script arguments are the sequence, a float, a callback and an ease that may be nil. C++ leaves
// the evaluation order of call arguments open, so when two of the last three are wrong, either one
// may be reported first.
int Nest(lua_State* L) {
  return Bounded<4>(L, [](lua_State* L) {
    // The local shared pointer keeps the sequence alive for the whole call, because XTweenUtil
    // receives just the raw pointer.
    auto seq = script::Check<SequencePtr>(L, 1);
    XTweenUtil::Nest(seq.get(), script::Check<float>(L, 2), script::Check<script::LuaFunctionPtr>(L, 3),
                     EaseDataAt(L, 4));
    // The return value is the number of results handed to Lua, so zero means the script gets
    // nothing back.
    return 0;
  });
}

// Slots 2 to 4 are three floats passed on in script order, slot 5 is the callback and slot 6 the
// ease. The template count must equal the highest slot read, here 6, or valid calls would be
// refused.
int To(lua_State* L) {
  return Bounded<6>(L, [](lua_State* L) {
    auto seq = script::Check<SequencePtr>(L, 1);
    XTweenUtil::To(seq.get(), script::Check<float>(L, 2), script::Check<float>(L, 3), script::Check<float>(L, 4),
                   script::Check<script::LuaFunctionPtr>(L, 5), EaseDataAt(L, 6));
    return 0;
  });
}

// The ease comes second and the callback last, the reverse of Nest and To. The function cannot be
// called Curve here because that name is already a type alias in this scope; scripts still see it
// as Curve.
int CurveOf(lua_State* L) {
  return Bounded<3>(L, [](lua_State* L) {
    auto seq = script::Check<SequencePtr>(L, 1);
    XTweenUtil::Curve(seq.get(), EaseDataAt(L, 2), script::Check<script::LuaFunctionPtr>(L, 3));
    return 0;
  });
}

// Takes an ease value alone, with no sequence, and resolves it through EaseDataAt, so nil, a
// table, a curve and an ease value are all accepted forms. The result goes back as a Lua number.
int CurveTime(lua_State* L) {
  return Bounded<1>(L, [](lua_State* L) {
    lua_pushnumber(L, XTweenUtil::CurveTime(EaseDataAt(L, 1)));
    return 1;
  });
}

int ReadLuaTab(lua_State* L) {
  return Bounded<1>(L, [](lua_State* L) {
    auto read = XTweenUtil::ReadLuaTab(script::Check<script::LuaTablePtr>(L, 1));
    // The generic lambda is compiled once for each type the variant can hold, and the held type
    // picks the matching Push. A new alternative in ReadLuaTab's result therefore needs a Push
    // that accepts it, or this stops compiling.
    std::visit([L](const auto& v) { script::Push(L, v); }, read);
    // One result is promised whichever alternative was held, so each Push used above has to leave
    // exactly one value on the stack.
    return 1;
  });
}

// The array is a by-value copy and its address is valid only until this function returns, so
// XTweenUtil must not keep the pointer.
CurvePtr ArrayToCurve(std::vector<float> arr) { return XTweenUtil::ArrayToCurve(&arr); }
std::vector<float> CurveToArray(CurvePtr curve) {
  // A nil curve can arrive as an empty pointer, and the call below dereferences it, so it is
  // turned into an exception with a readable message first.
  if (!curve) throw std::invalid_argument("the curve is nil");
  return XTweenUtil::CurveToArray(*curve);
}

// Scripts create a sequence through this factory, bound as New, where XTweenUtil and XUIUtil use a
// constructor binding. The shared pointer it returns is the same type that Nest, To and CurveOf
// check for in slot 1.
SequencePtr NewSequence() { return engine::Sequence::Create(); }
// From here on, plain functions act as methods: the first parameter is the object and the rest are
// the script's arguments. The tween to append comes as a shared pointer, while the sequence is
// only borrowed for the call.
void Append(engine::Sequence* s, std::shared_ptr<engine::Tween> t) { s->Append(t); }
void AppendInterval(engine::Sequence* s, float seconds) { s->AppendInterval(seconds); }
// The void return drops whatever the engine's setter gives back, so the binding offers scripts no
// result to chain on. The same holds for SetDelay, Append and AppendInterval.
void SetLoops(engine::Tween* t, int loops, engine::LoopType type) { t->SetLoops(loops, type); }
void SetDelay(engine::Tween* t, float seconds) { t->SetDelay(seconds); }
// A bound function pointer carries no default arguments, so complete is an ordinary parameter of
// the binding.
void Kill(engine::Tween* t, bool complete) { t->Kill(complete); }
float Evaluate(Curve* c, float time) { return c->Evaluate(time); }
int Length(Curve* c) { return c->length(); }

void MaskToGameObject(XUIRectMask2D* m, engine::GameObject* go, bool enable) { m->ApplyRectMaskToGameObject(go, enable); }
void MaskToTrans(XUIRectMask2D* m, engine::Transform* t, bool enable) { m->ApplyRectMaskToTrans(t, enable); }
// Unlike the two functions above it, this one takes no target, and its two flags are both bool.
// Swapping calc and enable would compile without complaint, so keep their order.
void MaskApply(XUIRectMask2D* m, bool calc, bool enable) { m->ApplyRectMask(calc, enable); }

}  // namespace

void Wrap_Ease(script::Registrar& r) {
  using E = engine::Ease;
  // The strings are what scripts look up and the enumerators supply the values, so the two can
  // change independently. Scripts see only the names listed here; a new enumerator needs its own
  // Value line.
  r.BeginEnum<E>("Ease")
      .Value("Unset", E::Unset)
      .Value("Linear", E::Linear)
      .Value("OutQuad", E::OutQuad)
      .Value("OutExpo", E::OutExpo)
      .Value("OutElastic", E::OutElastic)
      .End();
}

void Wrap_LoopType(script::Registrar& r) {
  using E = engine::LoopType;
  r.BeginEnum<E>("LoopType")
      .Value("Restart", E::Restart)
      .Value("Yoyo", E::Yoyo)
      .Value("Incremental", E::Incremental)
      .End();
}

void Wrap_Tween(script::Registrar& r) {
  using T = engine::Tween;
  // Binding a member by address works only while its name has a single overload. If Play gained a
  // second one, this would no longer compile and a plain function, as with Kill or SetLoops, would
  // have to choose the signature.
  r.BeginClass<T>("Tween")
      .Func<&T::Play>("Play")
      .Func<&T::Pause>("Pause")
      .Func<&T::Complete>("Complete")
      .Func<&Kill>("Kill")
      .Func<&T::IsActive>("IsActive")
      .Func<&T::IsPlaying>("IsPlaying")
      .Func<&SetLoops>("SetLoops")
      .Func<&SetDelay>("SetDelay")
      .End();
}

void Wrap_Sequence(script::Registrar& r) {
  using S = engine::Sequence;
  // Tween is given as the base class, so Play, Kill, SetLoops and the rest are registered once on
  // Tween and not repeated here.
  r.BeginClass<S, engine::Tween>("Sequence")
      .Func<&NewSequence>("New")
      .Func<&Append>("Append")
      .Func<&AppendInterval>("AppendInterval")
      .End();
}

void Wrap_AnimationCurve(script::Registrar& r) {
  // The length property is backed by the Length function and not by a field, and it is bound
  // read-only, so scripts cannot assign it.
  r.BeginClass<Curve>("AnimationCurve").Func<&Evaluate>("Evaluate").ReadOnly<&Length>("length").End();
}

void Wrap_BaseEventData(script::Registrar& r) {
  using B = engine::BaseEventData;
  r.BeginClass<B>("BaseEventData").ReadOnly<&B::used>("used").Func<&B::Use>("Use").End();
}

void Wrap_AxisEventData(script::Registrar& r) {
  using A = engine::AxisEventData;
  r.BeginClass<A, engine::BaseEventData>("AxisEventData").Var<&A::moveVector>("moveVector").End();
}

void Wrap_XTweenUtil(script::Registrar& r) {
  using U = XTweenUtil;
  // Func derives the argument handling from the C++ signature. Named takes a raw Lua function and
  // is used for the entries that accept ease data or return a variant; those do their own checking
  // through Bounded.
  r.BeginClass<U>("XTweenUtil")
      .New<script::Ctor<>>()
      .Func<&U::NewBezier0>("NewBezier0")
      .Func<&U::NewBezier1>("NewBezier1")
      .Func<&U::NewBezier2>("NewBezier2")
      .Func<&CurveToArray>("CurveToArray")
      .Func<&ArrayToCurve>("ArrayToCurve")
      .Named("Nest", &Nest)
      .Named("To", &To)
      .Func<&U::NumberTo>("NumberTo")
      .Named("Curve", &CurveOf)
      .Named("CurveTime", &CurveTime)
      .Named("ReadLuaTab", &ReadLuaTab)
      .End();
}

void Wrap_XUIEventListener(script::Registrar& r) {
  using L = XUIEventListener;
  // Names differing only in the case of the first letter are separate entries: OnDrag is the
  // handler method, while onDrag is the member a script can assign. Lua is case-sensitive, so both
  // can live on one class.
  r.BeginClass<L, engine::MonoBehaviour>("XUIEventListener")
      .Func<&L::OnBeginDrag>("OnBeginDrag")
      .Func<&L::OnCancel>("OnCancel")
      .Func<&L::OnDeselect>("OnDeselect")
      .Func<&L::OnDrag>("OnDrag")
      .Func<&L::OnDrop>("OnDrop")
      .Func<&L::OnEndDrag>("OnEndDrag")
      .Func<&L::OnInitializePotentialDrag>("OnInitializePotentialDrag")
      .Func<&L::OnMove>("OnMove")
      .Func<&L::OnSelect>("OnSelect")
      .Func<&L::OnSubmit>("OnSubmit")
      .Func<&L::OnPointerEnter>("OnPointerEnter")
      .Func<&L::OnPointerExit>("OnPointerExit")
      .Func<&L::Get>("Get")
      .Var<&L::onBeginDrag>("onBeginDrag")
      .Var<&L::onCancel>("onCancel")
      .Var<&L::onDeselect>("onDeselect")
      .Var<&L::onDrag>("onDrag")
      .Var<&L::onDrop>("onDrop")
      .Var<&L::onEndDrag>("onEndDrag")
      .Var<&L::onInitializePotentialDrag>("onInitializePotentialDrag")
      .Var<&L::onMove>("onMove")
      .Var<&L::onSelect>("onSelect")
      .Var<&L::onSubmit>("onSubmit")
      .Var<&L::onPointerEnter>("onPointerEnter")
      .Var<&L::onPointerExit>("onPointerExit")
      .Delegate<L::PointerDelegate>("PointerDelegate")
      .Delegate<L::BaseDelegate>("BaseDelegate")
      .Delegate<L::AxisDelegate>("AxisDelegate")
      .End();
}

void Wrap_XUIClickListener(script::Registrar& r) {
  using L = XUIClickListener;
  // OnPointerEnter and OnPointerExit also exist on XUIEventListener, but these are bound from this
  // class's own members, so a change to one listener does not carry over to the other.
  r.BeginClass<L, engine::MonoBehaviour>("XUIClickListener")
      .Func<&L::OnPointerClick>("OnPointerClick")
      .Func<&L::OnPointerDown>("OnPointerDown")
      .Func<&L::OnPointerUp>("OnPointerUp")
      .Func<&L::OnPointerExit>("OnPointerExit")
      .Func<&L::OnPointerEnter>("OnPointerEnter")
      .Func<&L::CheckValid>("CheckValid")
      .Func<&L::Get>("Get")
      .Var<&L::onClick>("onClick")
      .Var<&L::onLongClick>("onLongClick")
      .Var<&L::onPointerUp>("onPointerUp")
      .Var<&L::onPointerDown>("onPointerDown")
      .Var<&L::onPointerEnter>("onPointerEnter")
      .Var<&L::onPointerExit>("onPointerExit")
      .Var<&L::longPressRepeat>("longPressRepeat")
      .Var<&L::longPressThreshold>("longPressThreshold")
      .Delegate<L::VoidDelegate>("VoidDelegate")
      .End();
}

void Wrap_XUIStyle(script::Registrar& r) {
  using S = XUIStyle;
  r.BeginClass<S, engine::MonoBehaviour>("XUIStyle")
      .Func<&S::CheckValid>("CheckValid")
      .Func<&S::ClearTween>("ClearTween")
      .Func<&S::CreateTween>("CreateTween")
      .Func<&S::OnPointerDown>("OnPointerDown")
      .Func<&S::OnPointerUp>("OnPointerUp")
      .Func<&S::Get>("Get")
      .Var<&S::clickStyle>("clickStyle")
      .Var<&S::clickScaleTime>("clickScaleTime")
      .Var<&S::clickScaleVal>("clickScaleVal")
      .Var<&S::clickBaseVal>("clickBaseVal")
      .Var<&S::clickAudioKey>("clickAudioKey")
      .Var<&S::clickAudioPos>("clickAudioPos")
      .End();
}

void Wrap_XUIDrag(script::Registrar& r) {
  using D = XUIDrag;
  // PointerDelegate here is the type nested in XUIDrag; XUIEventListener registers its own under
  // the same name. Each is named through its class, so the two registrations must not be merged.
  r.BeginClass<D, engine::MonoBehaviour>("XUIDrag")
      .Func<&D::OnInitializePotentialDrag>("OnInitializePotentialDrag")
      .Func<&D::OnBeginDrag>("OnBeginDrag")
      .Func<&D::OnDrag>("OnDrag")
      .Func<&D::OnEndDrag>("OnEndDrag")
      .Var<&D::onInitializePotentialDrag>("onInitializePotentialDrag")
      .Var<&D::onBeginDrag>("onBeginDrag")
      .Var<&D::onDrag>("onDrag")
      .Var<&D::onEndDrag>("onEndDrag")
      .Var<&D::rootParent>("rootParent")
      .Var<&D::dragMode>("dragMode")
      .Var<&D::resetChildPivot>("resetChildPivot")
      .Var<&D::restriction>("restriction")
      .Var<&D::dragRoot>("dragRoot")
      .Var<&D::dragOrigin>("dragOrigin")
      .Var<&D::dragTrans>("dragTrans")
      .Var<&D::isDraging>("isDraging")
      .Delegate<D::PointerDelegate>("PointerDelegate")
      .End();
}

void Wrap_XUIUtil(script::Registrar& r) {
  using U = XUIUtil;
  r.BeginClass<U>("XUIUtil")
      .New<script::Ctor<>>()
      .Func<&U::RectTransToScreenPoint>("RectTransToScreenPoint")
      .Func<&U::RectTransSetByWorldPos>("RectTransSetByWorldPos")
      .Func<&U::RectTransSetByScreenPoint>("RectTransSetByScreenPoint")
      .Func<&U::SwitchRectTransform>("SwitchRectTransform")
      .End();
}

void Wrap_XUIStyleAuto(script::Registrar& r) {
  using S = XUIStyleAuto;
  r.BeginClass<S, engine::MonoBehaviour>("XUIStyleAuto")
      .Func<&S::ClearTween>("ClearTween")
      .Func<&S::CreateTween>("CreateTween")
      .Func<&S::StartTween>("StartTween")
      .Func<&S::Get>("Get")
      .Var<&S::atuoStyle>("atuoStyle")
      .Var<&S::interval>("interval")
      .Var<&S::waitTime>("waitTime")
      .Var<&S::minVal>("minVal")
      .Var<&S::maxVal>("maxVal")
      .End();
}

void Wrap_XUIStyleFade(script::Registrar& r) {
  using S = XUIStyleFade;
  r.BeginClass<S, engine::MonoBehaviour>("XUIStyleFade")
      .Func<&S::ClearTween>("ClearTween")
      .Func<&S::CreateTween>("CreateTween")
      .Func<&S::StartTween>("StartTween")
      .Func<&S::SetAlpha>("SetAlpha")
      .Var<&S::alphaMin>("alphaMin")
      .Var<&S::alphaMax>("alphaMax")
      .Var<&S::alphaTime>("alphaTime")
      .Var<&S::alphaBaseVal>("alphaBaseVal")
      .Var<&S::fadeTime>("fadeTime")
      .End();
}

void Wrap_XUIStyle_XClickStyle(script::Registrar& r) {
  using E = XUIStyle::XClickStyle;
  // Registered under its bare name with no XUIStyle prefix, so where it ends up depends on the
  // module the registrar has open at the time of the call. The same goes for the other nested
  // enums below.
  r.BeginEnum<E>("XClickStyle").Value("None", E::None).Value("ScaleInOut", E::ScaleInOut).End();
}

void Wrap_XUIDrag_DragMode(script::Registrar& r) {
  using E = XUIDrag::DragMode;
  r.BeginEnum<E>("DragMode")
      .Value("DragClone", E::DragClone)
      .Value("DragCloneHideOrigin", E::DragCloneHideOrigin)
      .Value("DragOrigin", E::DragOrigin)
      .Value("DragNothing", E::DragNothing)
      .End();
}

void Wrap_XUIDrag_Restriction(script::Registrar& r) {
  using E = XUIDrag::Restriction;
  // None is also a value of XClickStyle. The names do not collide because each belongs to its own
  // enum.
  r.BeginEnum<E>("Restriction")
      .Value("None", E::None)
      .Value("Horizontal", E::Horizontal)
      .Value("Vertical", E::Vertical)
      .End();
}

void Wrap_XUITimer(script::Registrar& r) {
  using T = XUITimer;
  // OnTimerSecond is the delegate type and onTimerSecond the member, again told apart by case
  // alone.
  r.BeginClass<T, engine::MonoBehaviour>("XUITimer")
      .Func<&T::SetTimerPercent>("SetTimerPercent")
      .Func<&T::SetTimerProgress>("SetTimerProgress")
      .Var<&T::onTimerSecond>("onTimerSecond")
      .Var<&T::active>("active")
      .Var<&T::timerMode>("timerMode")
      .Var<&T::timerDuration>("timerDuration")
      .Var<&T::tpTotalTime>("tpTotalTime")
      .Var<&T::tpLeftTime>("tpLeftTime")
      .Var<&T::tpText>("tpText")
      .Var<&T::tpImage>("tpImage")
      .Var<&T::sceneSp>("sceneSp")
      .Var<&T::sceneSpWidth>("sceneSpWidth")
      .Var<&T::sceneSpSize>("sceneSpSize")
      .Var<&T::percentTotal>("percentTotal")
      .Var<&T::percentLeft>("percentLeft")
      .Var<&T::percentSecCount>("percentSecCount")
      .Var<&T::sceneText>("sceneText")
      .Delegate<T::OnTimerSecond>("OnTimerSecond")
      .End();
}

void Wrap_XUIScrollBar(script::Registrar& r) {
  using B = XUIScrollBar;
  r.BeginClass<B, UScrollbar>("XUIScrollBar").Func<&B::OnPointerDown>("OnPointerDown").End();
}

void Wrap_XUIScrollItem(script::Registrar& r) {
  using I = XUIScrollItem;
  r.BeginClass<I, engine::MonoBehaviour>("XUIScrollItem")
      .Func<&I::IsValidScrollRect>("IsValidScrollRect")
      .Func<&I::OnBeginDrag>("OnBeginDrag")
      .Func<&I::OnDrag>("OnDrag")
      .Func<&I::OnEndDrag>("OnEndDrag")
      .Func<&I::OnScroll>("OnScroll")
      .Var<&I::scrollRect>("scrollRect")
      .End();
}

void Wrap_XUIChildScroll(script::Registrar& r) {
  using C = XUIChildScroll;
  // The base is the scroll rect type and not MonoBehaviour, as XUIScrollBar builds on the
  // scrollbar type, so what is registered for that base need not be listed again.
  r.BeginClass<C, UScrollRect>("XUIChildScroll")
      .Func<&C::OnInitializePotentialDrag>("OnInitializePotentialDrag")
      .Func<&C::OnBeginDrag>("OnBeginDrag")
      .Func<&C::OnDrag>("OnDrag")
      .Func<&C::OnEndDrag>("OnEndDrag")
      .Func<&C::OnScroll>("OnScroll")
      .Var<&C::parentScrollObj>("parentScrollObj")
      .Var<&C::dragBeginDirection>("dragBeginDirection")
      .End();
}

void Wrap_XUIRectMask2D(script::Registrar& r) {
  using M = XUIRectMask2D;
  // The three Apply entries go through the plain functions near the top, but keep the C++ method
  // names for scripts. A change to one of those methods' parameters has to be made in its plain
  // function too.
  r.BeginClass<M, engine::MonoBehaviour>("XUIRectMask2D")
      .Func<&MaskToGameObject>("ApplyRectMaskToGameObject")
      .Func<&MaskToTrans>("ApplyRectMaskToTrans")
      .Func<&MaskApply>("ApplyRectMask")
      .Func<&M::UpdateMaskBorder>("UpdateMaskBorder")
      .Var<&M::uiScrollRect>("uiScrollRect")
      .Var<&M::IsUpdateBorder>("IsUpdateBorder")
      .Var<&M::uiClipWorldRadial>("uiClipWorldRadial")
      .Var<&M::uiClipWorldRect>("uiClipWorldRect")
      .Var<&M::uiClipCanvasRect>("uiClipCanvasRect")
      .Var<&M::maskMethod>("maskMethod")
      .Var<&M::maskAmount>("maskAmount")
      .Var<&M::maskClockwise>("maskClockwise")
      .Var<&M::maskRotate>("maskRotate")
      .Var<&M::radialCenterX>("radialCenterX")
      .Var<&M::radialCenterY>("radialCenterY")
      .Var<&M::radialRadius>("radialRadius")
      .End();
}

void Wrap_XUISlider(script::Registrar& r) {
  using S = XUISlider;
  // No fields are bound, so scripts work with the slider through these three methods alone,
  // reading its value with GetValue.
  r.BeginClass<S, engine::MonoBehaviour>("XUISlider")
      .Func<&S::StartMove>("StartMove")
      .Func<&S::AddListener>("AddListener")
      .Func<&S::GetValue>("GetValue")
      .End();
}

void Wrap_XUITimer_XUITimerMode(script::Registrar& r) {
  using E = XUITimer::XUITimerMode;
  r.BeginEnum<E>("XUITimerMode")
      .Value("timerSecond", E::timerSecond)
      .Value("timerProgress", E::timerProgress)
      .Value("timerPercent", E::timerPercent)
      .End();
}

void Wrap_XUIRectMask2D_MaskMethod(script::Registrar& r) {
  using E = XUIRectMask2D::MaskMethod;
  r.BeginEnum<E>("MaskMethod")
      .Value("Rect", E::Rect)
      .Value("Radial360_World", E::Radial360_World)
      .Value("Radial360_UV", E::Radial360_UV)
      .Value("RadialCircle_World", E::RadialCircle_World)
      .Value("RadialCircle_UV", E::RadialCircle_UV)
      .End();
}

}  // namespace bindings
