#pragma once
// Class wrappers of touch input and the gesture classes (the framework's module), the engine's
// touch record (the engine's module), the click effect, the thumb stick and the stepped routine.

namespace script {
class Registrar;
}

namespace bindings {
// the engine's module
void Wrap_TouchPhase(script::Registrar& r);
void Wrap_Touch(script::Registrar& r);
// the framework's module
void Wrap_TouchKit(script::Registrar& r);
void Wrap_XTouch(script::Registrar& r);
void Wrap_XTouchKit(script::Registrar& r);
void Wrap_XTouchGesture(script::Registrar& r);
void Wrap_TKTapRecognizer(script::Registrar& r);
void Wrap_TKSwipeRecognizer(script::Registrar& r);
void Wrap_TKPanRecognizer(script::Registrar& r);
void Wrap_TKScreenEdgePan(script::Registrar& r);
void Wrap_TKPinchRecognizer(script::Registrar& r);
void Wrap_TKSwipeOnPanRecognizer(script::Registrar& r);
void Wrap_TKLongPressRecognizer(script::Registrar& r);
void Wrap_TKSwipeDirection(script::Registrar& r);
void Wrap_XUICoroutine(script::Registrar& r);
void Wrap_XUIClickEffect(script::Registrar& r);
void Wrap_XUIJoyStick(script::Registrar& r);
void Wrap_TKAbstractGestureRecognizer(script::Registrar& r);
}  // namespace bindings
