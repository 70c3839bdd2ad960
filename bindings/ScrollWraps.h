#pragma once
// Class wrappers of the scroll views: the scroll view base, its bar and the virtual list with
// its enumerations and callback constructors (module Tovrin and its XUIScrollRect module), and
// the engine's layout classes with the two scroll events (the engine UI toolkit's module).

namespace script {
class Registrar;
}

namespace bindings {
// the engine UI toolkit's module
void Wrap_LayoutElement(script::Registrar& r);
void Wrap_LayoutGroup(script::Registrar& r);
void Wrap_HorizontalOrVerticalLayoutGroup(script::Registrar& r);
void Wrap_HorizontalLayoutGroup(script::Registrar& r);
void Wrap_VerticalLayoutGroup(script::Registrar& r);
void Wrap_GridLayoutGroup(script::Registrar& r);
void Wrap_ContentSizeFitter(script::Registrar& r);
void Wrap_LayoutRebuilder(script::Registrar& r);
void Wrap_LayoutUtility(script::Registrar& r);
void Wrap_ScrollRectEvent(script::Registrar& r);
void Wrap_ScrollEvent(script::Registrar& r);
// the content size fitter's table
void Wrap_ContentSizeFitter_FitMode(script::Registrar& r);
// the framework's module
void Wrap_UScrollbar(script::Registrar& r);
void Wrap_UScrollRect(script::Registrar& r);
void Wrap_XUIScrollRect(script::Registrar& r);
// the list's table
void Wrap_XUIScrollRect_FromHeadTail(script::Registrar& r);
void Wrap_XUIScrollRect_RefreshTo(script::Registrar& r);
void Wrap_XUIScrollRect_ScrollTo(script::Registrar& r);
}  // namespace bindings
