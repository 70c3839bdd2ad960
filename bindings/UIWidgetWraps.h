#pragma once
// Class wrappers of the UI widgets, listeners and styles, the tween toolbox, and the tweening
// library's sequence classes and enumerations that the scripts hand to it.

namespace script {
class Registrar;
}

namespace bindings {
// the tweening library's module
void Wrap_Ease(script::Registrar& r);
void Wrap_LoopType(script::Registrar& r);
void Wrap_Tween(script::Registrar& r);
void Wrap_Sequence(script::Registrar& r);
// the engine's module
void Wrap_AnimationCurve(script::Registrar& r);
// the engine's event-systems module
void Wrap_BaseEventData(script::Registrar& r);
void Wrap_AxisEventData(script::Registrar& r);
// the framework's module
void Wrap_XTweenUtil(script::Registrar& r);
void Wrap_XUIEventListener(script::Registrar& r);
void Wrap_XUIClickListener(script::Registrar& r);
void Wrap_XUIStyle(script::Registrar& r);
void Wrap_XUIDrag(script::Registrar& r);
void Wrap_XUIUtil(script::Registrar& r);
void Wrap_XUIStyleAuto(script::Registrar& r);
void Wrap_XUIStyleFade(script::Registrar& r);
void Wrap_XUITimer(script::Registrar& r);
void Wrap_XUIScrollBar(script::Registrar& r);
void Wrap_XUIScrollItem(script::Registrar& r);
void Wrap_XUIChildScroll(script::Registrar& r);
void Wrap_XUIRectMask2D(script::Registrar& r);
void Wrap_XUISlider(script::Registrar& r);
// nested framework modules
void Wrap_XUIStyle_XClickStyle(script::Registrar& r);
void Wrap_XUIDrag_DragMode(script::Registrar& r);
void Wrap_XUIDrag_Restriction(script::Registrar& r);
void Wrap_XUITimer_XUITimerMode(script::Registrar& r);
void Wrap_XUIRectMask2D_MaskMethod(script::Registrar& r);
}  // namespace bindings
