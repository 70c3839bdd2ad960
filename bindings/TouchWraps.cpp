/*
 * Registers touch input, the gesture recognizers and a few UI components with the script runtime.
 * Most entries bind C++ members directly; the helpers at the top cover the cases where the types
 * do not fit, such as an optional rectangle, an enum passed as a number or a recognizer whose
 * class is known only at run time. A script usually adds a gesture through one of the XTouchKit
 * operations, which all run through AddGesture: it checks the argument count, reads the Lua stack
 * and pushes what the kit returns. Reading the recognizer of an XTouchGesture goes through PushAs,
 * which finds the subclass to present.
 */
#include "bindings/TouchWraps.h"

#include <stdexcept>

#include "core/script/ScriptClass.h"
#include "engine/Input.h"
#include "ui/XUIClickEffect.h"
#include "ui/XUICoroutine.h"
#include "ui/XUIJoyStick.h"
#include "ui/touch/XTouch.h"
#include "ui/touch/XTouchKit.h"

namespace bindings {

using script::Overload;

namespace {

using LuaFunc = script::LuaFunctionPtr;
using CsFunc = XTouchKit::CallbackPtr;
using Recognizer = TKAbstractGestureRecognizer;

// Scripts make recognizers the way the system does, with the record linked back.
template <class T, class... A>
std::shared_ptr<T> Make(A... args) {
  // The argument types are spelled out at registration, as in Make<T, float, float>, since only
  // the function's address is passed there and no call exists to deduce them from.
  return Recognizer::Make<T>(args...);
}

// The record's recognizer as its own class, so scripts reach the subclass's members.
template <class T, class... More>
bool PushAs(lua_State* L, const std::shared_ptr<Recognizer>& r) {
  // Tries the listed classes in order and stops at the first that fits, so a subclass must be
  // listed before its base. An empty pointer fits none of them and ends in false.
  if (auto t = std::dynamic_pointer_cast<T>(r)) {
    // Pushes the cast pointer, not the base one, since its static type decides which class the
    // script sees.
    script::Push(L, t);
    return true;
  }
  // Must be if constexpr: with no classes left, PushAs<More...> would have no T and would not
  // compile.
  if constexpr (sizeof...(More) > 0)
    return PushAs<More...>(L, r);
  else
    return false;
}
// Written against the Lua stack because the type it pushes varies from call to call, which a
// getter with one fixed return type could not express.
int GetRecognizer(lua_State* L) {
  XTouchGesture* g = script::detail::VarSelf<XTouchGesture>(L);
  // A missing self is reported as an index on nil before the record is used.
  if (!g) script::detail::ThrowNilIndex(L);
  auto r = g->recognizer();
  // TKScreenEdgePan stands before TKPanRecognizer, its base; the other way round an edge pan would
  // be pushed as a plain pan and scripts would lose members such as sceneEdgeOffset. A recognizer
  // of no listed class, or an empty pointer, is pushed as the abstract base type.
  if (!PushAs<TKTapRecognizer, TKScreenEdgePan, TKPanRecognizer, TKPinchRecognizer, TKLongPressRecognizer,
              TKSwipeRecognizer, TKSwipeOnPanRecognizer>(L, r))
    script::Push(L, r);
  return 1;
}
// Goes through the record's own setter instead of writing a field.
void SetRecognizer(XTouchGesture* g, std::shared_ptr<Recognizer> r) { g->set_recognizer(r); }

// The boundary frame travels as the runtime's rectangle value.
std::optional<engine::Rect> GetBoundary(Recognizer* r) {
  // A recognizer without a frame gives an empty optional, which SetBoundary takes back as a
  // request to clear the frame.
  if (!r->boundaryFrame) return std::nullopt;
  const TKRect& f = *r->boundaryFrame;
  // This is a copy, so changing a field of the rectangle leaves the recognizer as it was; the
  // whole rectangle has to be assigned again.
  return engine::Rect(f.x, f.y, f.width, f.height);
}
// Copies the four numbers in the same order and without scaling: a rectangle of x 10, y 20, width
// 100 and height 50 becomes a TKRect of 10, 20, 100, 50, and GetBoundary returns the same. An
// empty optional removes the frame.
void SetBoundary(Recognizer* r, std::optional<engine::Rect> rect) {
  if (rect)
    r->boundaryFrame = TKRect(rect->x, rect->y, rect->width, rect->height);
  else
    r->boundaryFrame.reset();
}
// Scripts see the state as a plain number, since TKGestureRecognizerState is not registered as an
// enum in this group of wrappers.
int GetState(Recognizer* r) { return static_cast<int>(r->state()); }
// The number is cast as it stands, so callers must pass a value of TKGestureRecognizerState. The
// write goes through set_state.
void SetState(Recognizer* r, int state) { r->set_state(static_cast<TKGestureRecognizerState>(state)); }

// The unused pointer gives the static function the shape of an instance getter, so it can be
// registered as a property of TouchKit.
float PixelsPerCm(TouchKit*) { return TouchKit::ScreenPixelsPerCm(); }
// This and the next function give each form of IsTouchOverUI an address of its own, so both can be
// registered under one script name: without arguments this one answers, with a position the other.
bool TouchOverUI() { return XTouch::IsTouchOverUI(); }
bool TouchOverUIAt(engine::Vector2 pos) { return XTouch::IsTouchOverUI(pos); }

// The add operations take their optional arguments by count. One native function per operation
// rather than overloads: a script function given for a native callback is converted by the
// callback's own reader, which overload choice does not do.
template <class T>
T Opt(lua_State* L, int idx) {
  // An index past the last argument yields an empty value and is not read. With three arguments,
  // slot 4 gives T{}; a nil passed explicitly in slot 4 is still within the count and goes through
  // Check.
  return idx <= lua_gettop(L) ? script::Check<T>(L, idx) : T{};
}

// kMin and kMax count every stack slot, including the kit at 1 and the tag at 2. A range of 2 to 8
// therefore means up to six optional arguments. kMax also selects the argument layout below, so an
// operation with a different maximum needs a branch of its own.
template <auto Add, int kMin, int kMax>
int AddGesture(lua_State* L) {
  // Lives outside the try block so the message outlasts the exception, which is destroyed when the
  // handler ends.
  std::string err;
  try {
    const int n = lua_gettop(L);
    // For the range 4 to 6 the kit, the tag and both script functions are required: three
    // arguments or seven are refused, five leave the second native callback empty.
    if (n < kMin || n > kMax) script::detail::ThrowArgCount(n);
    XTouchKit* kit = script::detail::SelfAt<XTouchKit>(L);
    const auto tag = script::Check<std::string>(L, 2);
    // The choice is made at compile time because the Add members take different numbers of
    // parameters, and only the matching call would compile.
    if constexpr (kMax == 8) {  // tap: three pairs of script function and native callback
      // Each slot is read by absolute index, so the unspecified order in which C++ evaluates
      // arguments does not matter. Functions are in the odd slots, callbacks in the even ones.
      script::Push(L, (kit->*Add)(tag, Opt<LuaFunc>(L, 3), Opt<CsFunc>(L, 4), Opt<LuaFunc>(L, 5), Opt<CsFunc>(L, 6),
                                   Opt<LuaFunc>(L, 7), Opt<CsFunc>(L, 8)));
    } else if constexpr (kMax == 4) {  // swipes: one script function and its native callback
      // Slot 3 is covered by the minimum of three, so only the native callback in slot 4 can be
      // left out.
      script::Push(L, (kit->*Add)(tag, Opt<LuaFunc>(L, 3), Opt<CsFunc>(L, 4)));
    } else {  // two events: both script functions, then both native callbacks
      // Unlike the tap and swipe layouts, slot 4 is a script function here, and the native
      // callbacks follow in 5 and 6 in the same order as the functions.
      script::Push(L, (kit->*Add)(tag, Opt<LuaFunc>(L, 3), Opt<LuaFunc>(L, 4), Opt<CsFunc>(L, 5), Opt<CsFunc>(L, 6)));
    }
    // One result, the value returned by the kit's operation.
    return 1;
  } catch (const std::exception& e) {
    err = e.what();
  }
  // Called after the handler has closed: a Lua error that leaves by longjmp from inside a catch
  // block would skip the release of the exception.
  return script::detail::RaiseCaught(L, err);
}

}  // namespace

// The values are taken from the engine's enumerators, so the script side follows their numbering.
void Wrap_TouchPhase(script::Registrar& r) {
  using P = engine::TouchPhase;
  r.BeginEnum<P>("TouchPhase")
      .Value("Began", P::Began)
      .Value("Moved", P::Moved)
      .Value("Stationary", P::Stationary)
      .Value("Ended", P::Ended)
      .Value("Canceled", P::Canceled)
      .End();
}

// No New entry is registered here, only the fields of the touch record.
void Wrap_Touch(script::Registrar& r) {
  using T = engine::Touch;
  r.BeginClass<T>("Touch")
      .Var<&T::fingerId>("fingerId")
      .Var<&T::position>("position")
      .Var<&T::deltaPosition>("deltaPosition")
      .Var<&T::deltaTime>("deltaTime")
      .Var<&T::tapCount>("tapCount")
      .Var<&T::phase>("phase")
      .End();
}

// printTouchLog is bound to the member itself, while IsPrintTouchLog goes through a getter and
// setter pair. ScreenPixelsPerCm is served by the PixelsPerCm helper.
void Wrap_TouchKit(script::Registrar& r) {
  using T = TouchKit;
  r.BeginClass<T, engine::MonoBehaviour>("TouchKit")
      .Func<&T::SetDesignTimeResolution>("SetDesignTimeResolution")
      .Func<&T::FormatScreenMultiplier>("FormatScreenMultiplier")
      .Func<&T::setupPixelsToMotorUnitsMultiplierWithCamera>("setupPixelsToMotorUnitsMultiplierWithCamera")
      .Func<&T::updateTouches>("updateTouches")
      .Func<&T::addGestureRecognizer>("addGestureRecognizer")
      .Func<&T::removeGestureRecognizer>("removeGestureRecognizer")
      .Func<&T::removeAllGestureRecognizers>("removeAllGestureRecognizers")
      .Var<&T::printTouchLog>("printTouchLog")
      .Var<&T::simulateTouches>("simulateTouches")
      .Var<&T::simulateMultitouch>("simulateMultitouch")
      .Var<&T::drawTouches>("drawTouches")
      .Var<&T::drawDebugBoundaryFrames>("drawDebugBoundaryFrames")
      .Var<&T::autoScaleRectsAndDistances>("autoScaleRectsAndDistances")
      .Var<&T::shouldAutoUpdateTouches>("shouldAutoUpdateTouches")
      .Var<&T::maxTouchesToProcess>("maxTouchesToProcess")
      .Var<&T::cameraUI>("cameraUI")
      .Prop<&T::designTimeResolution, &T::set_designTimeResolution>("designTimeResolution")
      .Var<&T::IsPrintTouchLog, &T::set_IsPrintTouchLog>("IsPrintTouchLog")
      .ReadOnly<&T::runtimeScaleModifier>("runtimeScaleModifier")
      .ReadOnly<&T::runtimeDistanceModifier>("runtimeDistanceModifier")
      .ReadOnly<&T::pixelsToMotorUnitsMultiplier>("pixelsToMotorUnitsMultiplier")
      .ReadOnly<&PixelsPerCm>("ScreenPixelsPerCm")
      .ReadOnly<&T::instance>("instance")
      .End();
}

// IsTouchOverUI lists two candidates under one name, told apart by their arguments.
void Wrap_XTouch(script::Registrar& r) {
  r.BeginClass<XTouch>("XTouch")
      .New<script::Ctor<>>()
      .Func<&XTouch::GetTouch>("GetTouch")
      .Func<&TouchOverUI, &TouchOverUIAt>("IsTouchOverUI")
      .Var<&XTouch::uiRaycastResult>("uiRaycastResult")
      .ReadOnly<&XTouch::touchCount>("touchCount")
      .End();
}

// The Named entries are raw Lua functions, each an AddGesture with its own argument range. A tap
// needs only a tag, the swipes need one script function as well, and pan, pinch, long press and
// edge pan need two. Changing the parameters of an Add member means changing its range here and
// possibly its branch in AddGesture.
void Wrap_XTouchKit(script::Registrar& r) {
  using T = XTouchKit;
  r.BeginClass<T, engine::MonoBehaviour>("XTouchKit")
      .Func<&T::IsCameraIgnore>("IsCameraIgnore")
      .Func<&T::RemoveCameraIgnore>("RemoveCameraIgnore")
      .Func<&T::AddCameraIgnore>("AddCameraIgnore")
      .Func<&T::DestroyAllTouches>("DestroyAllTouches")
      .Func<&T::DelTouchTagList>("DelTouchTagList")
      .Func<&T::GetTouchCountByTag>("GetTouchCountByTag")
      .Func<&T::EnableTouchByTagAndIndex>("EnableTouchByTagAndIndex")
      .Func<&T::EnableTouchTagList>("EnableTouchTagList")
      .Named("AddTouchTap", &AddGesture<&T::AddTouchTap, 2, 8>)
      .Named("AddTouchSwipeOnPan", &AddGesture<&T::AddTouchSwipeOnPan, 3, 4>)
      .Named("AddTouchSwipe", &AddGesture<&T::AddTouchSwipe, 3, 4>)
      .Named("AddTouchPan", &AddGesture<&T::AddTouchPan, 4, 6>)
      .Named("AddTouchPinch", &AddGesture<&T::AddTouchPinch, 4, 6>)
      .Named("AddLongPress", &AddGesture<&T::AddLongPress, 4, 6>)
      .Named("AddEdgePan", &AddGesture<&T::AddEdgePan, 4, 6>)
      .Var<&T::cameraIgnoreList>("cameraIgnoreList")
      .Var<&T::IsPrintTouchLog, &T::set_IsPrintTouchLog>("IsPrintTouchLog")
      .Delegate<T::XTouchCallback>("XTouchCallback")
      .End();
}

// The recognizer entry pairs a raw Lua getter with an ordinary setter: reading presents the
// subclass, writing accepts any recognizer through the base type.
void Wrap_XTouchGesture(script::Registrar& r) {
  using G = XTouchGesture;
  r.BeginClass<G>("XTouchGesture")
      .New<script::Ctor<>>()
      .Func<&G::Dispose>("Dispose")
      .Func<&G::Enable>("Enable")
      .Func<&G::AddLuaFunc>("AddLuaFunc")
      .Func<&G::ToString>("ToString")
      .Var<&G::touchTag>("touchTag")
      .Var<&G::isTouchOnUI>("isTouchOnUI")
      .Var<&G::luaFuncList>("luaFuncList")
      .Var<&GetRecognizer, &SetRecognizer>("recognizer")
      .Var<&G::position_Prev>("position_Prev")
      .Var<&G::startPoint>("startPoint")
      .Var<&G::endPoint>("endPoint")
      .Var<&G::passTime>("passTime")
      .Var<&G::tapDelta>("tapDelta")
      .Var<&G::panDelta>("panDelta")
      .Var<&G::pinchDelta>("pinchDelta")
      .Var<&G::swipeVelocity>("swipeVelocity")
      .Var<&G::swipeTKDir>("swipeTKDir")
      .ReadOnly<&G::touchCount>("touchCount")
      .ReadOnly<&G::position>("position")
      .End();
}

// New is a plain function entry built on Make, not a Ctor, so instances come from the recognizers'
// own factory. It takes either no arguments or two floats.
void Wrap_TKTapRecognizer(script::Registrar& r) {
  using T = TKTapRecognizer;
  r.BeginClass<T, Recognizer>("TKTapRecognizer")
      .Func<&Make<T>, &Make<T, float, float>>("New")
      .Var<&T::numberOfTapsRequired>("numberOfTapsRequired")
      .Var<&T::numberOfTouchesRequired>("numberOfTouchesRequired")
      .Var<&T::maxDurationForTapConsideration>("maxDurationForTapConsideration")
      .Var<&T::maxDeltaMovementForTapConsideration>("maxDeltaMovementForTapConsideration")
      .Event<&T::gestureTouchStartEvent>("gestureTouchStartEvent")
      .Event<&T::gestureRecognizedEvent>("gestureRecognizedEvent")
      .Event<&T::gestureTouchLimitEvent>("gestureTouchLimitEvent")
      .End();
}

// New accepts no arguments or two floats. The results of a swipe, from velocity to end point, are
// read-only for scripts.
void Wrap_TKSwipeRecognizer(script::Registrar& r) {
  using T = TKSwipeRecognizer;
  r.BeginClass<T, Recognizer>("TKSwipeRecognizer")
      .Func<&Make<T>, &Make<T, float, float>>("New")
      .Func<&T::ToString>("ToString")
      .Var<&T::timeToSwipe>("timeToSwipe")
      .Var<&T::minimumNumberOfTouches>("minimumNumberOfTouches")
      .Var<&T::maximumNumberOfTouches>("maximumNumberOfTouches")
      .Var<&T::triggerWhenCriteriaMet>("triggerWhenCriteriaMet")
      .Event<&T::gestureRecognizedEvent>("gestureRecognizedEvent")
      .ReadOnly<&T::swipeVelocity>("swipeVelocity")
      .ReadOnly<&T::completedSwipeDirection>("completedSwipeDirection")
      .ReadOnly<&T::startPoint>("startPoint")
      .ReadOnly<&T::endPoint>("endPoint")
      .End();
}

// New accepts no arguments or one float. Besides the recognized event there is a second one for
// completion, matching the two script functions AddTouchPan asks for.
void Wrap_TKPanRecognizer(script::Registrar& r) {
  using T = TKPanRecognizer;
  r.BeginClass<T, Recognizer>("TKPanRecognizer")
      .Func<&Make<T>, &Make<T, float>>("New")
      .Func<&T::ToString>("ToString")
      .Var<&T::deltaTranslation>("deltaTranslation")
      .Var<&T::deltaTranslationCm>("deltaTranslationCm")
      .Var<&T::minimumNumberOfTouches>("minimumNumberOfTouches")
      .Var<&T::maximumNumberOfTouches>("maximumNumberOfTouches")
      .Var<&T::minDistanceToPanCm>("minDistanceToPanCm")
      .Event<&T::gestureRecognizedEvent>("gestureRecognizedEvent")
      .Event<&T::gestureCompleteEvent>("gestureCompleteEvent")
      .ReadOnly<&T::startPoint>("startPoint")
      .ReadOnly<&T::endPoint>("endPoint")
      .ReadOnly<&T::passTime>("passTime")
      .End();
}

// The base named here is TKPanRecognizer, so the pan's members and events are inherited and not
// listed again. The same relation fixes the order of classes in GetRecognizer.
void Wrap_TKScreenEdgePan(script::Registrar& r) {
  using T = TKScreenEdgePan;
  r.BeginClass<T, TKPanRecognizer>("TKScreenEdgePan")
      .Func<&Make<T>>("New")
      .Var<&T::deviceWidth>("deviceWidth")
      .Var<&T::deviceHeight>("deviceHeight")
      .Var<&T::sceneNotchTop>("sceneNotchTop")
      .Var<&T::sceneNotchBottom>("sceneNotchBottom")
      .Var<&T::sceneEdgeOffset>("sceneEdgeOffset")
      .End();
}

// New takes no arguments, so the scale threshold is set afterwards through its variable.
// accumulatedScale is read-only, unlike deltaScale.
void Wrap_TKPinchRecognizer(script::Registrar& r) {
  using T = TKPinchRecognizer;
  r.BeginClass<T, Recognizer>("TKPinchRecognizer")
      .Func<&Make<T>>("New")
      .Func<&T::ToString>("ToString")
      .Var<&T::minimumScaleDistanceToRecognize>("minimumScaleDistanceToRecognize")
      .Var<&T::deltaScale>("deltaScale")
      .Event<&T::gestureRecognizedEvent>("gestureRecognizedEvent")
      .Event<&T::gestureCompleteEvent>("gestureCompleteEvent")
      .ReadOnly<&T::accumulatedScale>("accumulatedScale")
      .End();
}

// Derives from the abstract recognizer, not from TKPanRecognizer, despite its name. It has only
// the recognized event, in line with the single script function of AddTouchSwipeOnPan.
void Wrap_TKSwipeOnPanRecognizer(script::Registrar& r) {
  using T = TKSwipeOnPanRecognizer;
  r.BeginClass<T, Recognizer>("TKSwipeOnPanRecognizer")
      .Func<&Make<T>>("New")
      .Func<&T::ToString>("ToString")
      .Var<&T::touchesLimitMin>("touchesLimitMin")
      .Var<&T::touchesLimitMax>("touchesLimitMax")
      .Var<&T::swipeDistanceLimitMin>("swipeDistanceLimitMin")
      .Var<&T::swipeDistanceLimitMax>("swipeDistanceLimitMax")
      .Var<&T::swipeTimeLimitMin>("swipeTimeLimitMin")
      .Var<&T::debugLog>("debugLog")
      .Event<&T::gestureRecognizedEvent>("gestureRecognizedEvent")
      .ReadOnly<&T::startPoint>("startPoint")
      .ReadOnly<&T::endPoint>("endPoint")
      .ReadOnly<&T::swipeVelocity>("swipeVelocity")
      .ReadOnly<&T::swipeDirection>("swipeDirection")
      .End();
}

// New takes either nothing or all three values, two floats and an int; there is no form with one
// or two.
void Wrap_TKLongPressRecognizer(script::Registrar& r) {
  using T = TKLongPressRecognizer;
  r.BeginClass<T, Recognizer>("TKLongPressRecognizer")
      .Func<&Make<T>, &Make<T, float, float, int>>("New")
      .Var<&T::minimumPressDuration>("minimumPressDuration")
      .Var<&T::requiredTouchesCount>("requiredTouchesCount")
      .Var<&T::allowableMovementCm>("allowableMovementCm")
      .Event<&T::gestureRecognizedEvent>("gestureRecognizedEvent")
      .Event<&T::gestureCompleteEvent>("gestureCompleteEvent")
      .End();
}

// Every name is tied to its C++ enumerator, so changed numbers carry over, but a direction added
// to the enum needs a line here before scripts can use it by name.
void Wrap_TKSwipeDirection(script::Registrar& r) {
  using D = TKSwipeDirection;
  r.BeginEnum<D>("TKSwipeDirection")
      .Value("None", D::None)
      .Value("Left", D::Left)
      .Value("Right", D::Right)
      .Value("Up", D::Up)
      .Value("Down", D::Down)
      .Value("UpLeft", D::UpLeft)
      .Value("DownLeft", D::DownLeft)
      .Value("UpRight", D::UpRight)
      .Value("DownRight", D::DownRight)
      .Value("Horizontal", D::Horizontal)
      .Value("Vertical", D::Vertical)
      .Value("Cardinal", D::Cardinal)
      .Value("DiagonalUp", D::DiagonalUp)
      .Value("DiagonalDown", D::DiagonalDown)
      .Value("DiagonalLeft", D::DiagonalLeft)
      .Value("DiagonalRight", D::DiagonalRight)
      .Value("Diagonal", D::Diagonal)
      .Value("RightSide", D::RightSide)
      .Value("LeftSide", D::LeftSide)
      .Value("TopSide", D::TopSide)
      .Value("BottomSide", D::BottomSide)
      .Value("All", D::All)
      .End();
}

// StopCoroutine is chosen by signature, the form without arguments, because the address of an
// overloaded member is ambiguous by itself. onStepCountReturn is the variable and
// OnStepCountReturn the delegate type for it; only the first letter differs.
void Wrap_XUICoroutine(script::Registrar& r) {
  using C = XUICoroutine;
  r.BeginClass<C, engine::MonoBehaviour>("XUICoroutine")
      .Func<&C::InitBtLuaClass>("InitBtLuaClass")
      .Func<&C::SetTimeParam>("SetTimeParam")
      .Func<&C::SetStepParam>("SetStepParam")
      .Func<&C::SetDeltaParam>("SetDeltaParam")
      .Func<&C::StartCo>("StartCo")
      .Func<Overload<void (C::*)()>(&C::StopCoroutine)>("StopCoroutine")
      .Func<&C::LuaGetStepCountByArgs>("LuaGetStepCountByArgs")
      .Func<&C::LuaGetStepList>("LuaGetStepList")
      .Func<&C::CallLuaStepFun>("CallLuaStepFun")
      .Var<&C::btLuaTable>("btLuaTable")
      .Var<&C::onStepCountReturn>("onStepCountReturn")
      .Delegate<C::OnStepCountReturn>("OnStepCountReturn")
      .End();
}

// onClickEvent in lower case is the variable, OnClickEvent the delegate type. Writes to
// effectActive run its setter, while Instance can only be read.
void Wrap_XUIClickEffect(script::Registrar& r) {
  using E = XUIClickEffect;
  r.BeginClass<E, engine::MonoBehaviour>("XUIClickEffect")
      .Func<&E::PlayEffect>("PlayEffect")
      .Func<&E::DoPlayEffect>("DoPlayEffect")
      .Var<&E::onClickEvent>("onClickEvent")
      .Var<&E::uiCamera>("uiCamera")
      .Var<&E::effectWaitTime>("effectWaitTime")
      .Var<&E::effectPool>("effectPool")
      .Prop<&E::effectActive, &E::set_effectActive>("effectActive")
      .ReadOnly<&E::Instance>("Instance")
      .Delegate<E::OnClickEvent>("OnClickEvent")
      .End();
}

// The variables that start with On hold the callbacks, and the Delegate entries register the
// callback types: JoyStickTouchBegin goes with OnJoyStickTouchBegin, for example, and funCheckLook
// with OnCheckLook. TouchedAxis is read-only.
void Wrap_XUIJoyStick(script::Registrar& r) {
  using J = XUIJoyStick;
  r.BeginClass<J, engine::MonoBehaviour>("XUIJoyStick")
      .Func<&J::OnPointerDown>("OnPointerDown")
      .Func<&J::OnPointerUp>("OnPointerUp")
      .Func<&J::OnDrag>("OnDrag")
      .Var<&J::JoyStickRadius>("JoyStickRadius")
      .Var<&J::JoyStickResetSpeed>("JoyStickResetSpeed")
      .Var<&J::OnJoyStickTouchBegin>("OnJoyStickTouchBegin")
      .Var<&J::OnJoyStickTouchMove>("OnJoyStickTouchMove")
      .Var<&J::OnJoyStickTouchEnd>("OnJoyStickTouchEnd")
      .Var<&J::OnCheckLook>("OnCheckLook")
      .ReadOnly<&J::TouchedAxis>("TouchedAxis")
      .Delegate<J::funCheckLook>("funCheckLook")
      .Delegate<J::JoyStickTouchEnd>("JoyStickTouchEnd")
      .Delegate<J::JoyStickTouchMove>("JoyStickTouchMove")
      .Delegate<J::JoyStickTouchBegin>("JoyStickTouchBegin")
      .End();
}

// The recognizer classes above name this one as their base, directly or through TKPanRecognizer,
// so the members here reach them all. It has no New; scripts create instances through the
// subclasses. boundaryFrame and state go through the helpers at the top, which convert the frame
// to the runtime's rectangle and the state to a number.
void Wrap_TKAbstractGestureRecognizer(script::Registrar& r) {
  using R = Recognizer;
  r.BeginClass<R>("TKAbstractGestureRecognizer")
      .Func<&R::tryAddTrackingTouch>("tryAddTrackingTouch")
      .Func<&R::GetTouchCount>("GetTouchCount")
      .Func<&R::SetLimitFrameRect>("SetLimitFrameRect")
      .Func<&R::IsValidLimitFrame>("IsValidLimitFrame")
      .Func<&R::touchLocation>("touchLocation")
      .Func<&R::startTouchLocation>("startTouchLocation")
      .Func<&R::CompareTo>("CompareTo")
      .Func<&R::ToString>("ToString")
      .Var<&R::touchGesture>("touchGesture")
      .Var<&R::enabled>("enabled")
      .Var<&GetBoundary, &SetBoundary>("boundaryFrame")
      .Var<&R::zIndex>("zIndex")
      .Prop<&R::touchClassName, &R::set_touchClassName>("touchClassName")
      .Prop<&GetState, &SetState>("state")
      .ReadOnly<&R::touchTag>("touchTag")
      .End();
}

}  // namespace bindings
