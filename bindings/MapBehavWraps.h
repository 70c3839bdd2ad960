#pragma once
// Class wrappers of the map behaviours, projectiles, focus and HUD components (module Tovrin,
// the behaviour's mode in Tovrin.XMapBehav).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XHudBtn(script::Registrar& r);
void Wrap_XHudBtnRoot(script::Registrar& r);
void Wrap_XHudBtnMode(script::Registrar& r);
void Wrap_XHudFollow(script::Registrar& r);
void Wrap_XHudAnimator(script::Registrar& r);
void Wrap_XMapFocus(script::Registrar& r);
void Wrap_XMapBehav(script::Registrar& r);
void Wrap_XMapBullet(script::Registrar& r);
void Wrap_XMapBehav_XMapBehavMode(script::Registrar& r);
}  // namespace bindings
