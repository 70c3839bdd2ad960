#pragma once
// Class wrappers of the UI framework: the window canvases, hit areas, UI manager, the UI root's
// material table, the desktop window interface and the game's own UI extensions (module Tovrin
// and its XUI module), and the UI event system's pointer record, hit record and event system
// (the engine's event-system module).

namespace script {
class Registrar;
}

namespace bindings {
// the engine's event-system module
void Wrap_EventSystem(script::Registrar& r);
void Wrap_PointerEventData(script::Registrar& r);
void Wrap_RaycastResult(script::Registrar& r);
// the framework's module
void Wrap_XScreenWinAspectDef(script::Registrar& r);
void Wrap_XScreenWinAspectInterface(script::Registrar& r);
void Wrap_XUISortingLayer(script::Registrar& r);
void Wrap_XUICanvasRoot(script::Registrar& r);
void Wrap_XUICanvasLayer(script::Registrar& r);
void Wrap_XUICanvasWnd(script::Registrar& r);
void Wrap_XUICanvasInWnd(script::Registrar& r);
void Wrap_XUIRectRaycaster(script::Registrar& r);
void Wrap_XUIRectTrans(script::Registrar& r);
void Wrap_XUIInternally(script::Registrar& r);
void Wrap_XUIManager(script::Registrar& r);
void Wrap_XUIMeta(script::Registrar& r);
void Wrap_XUIHpFillExt(script::Registrar& r);
void Wrap_XUICardXChapterGroundExt(script::Registrar& r);
}  // namespace bindings
