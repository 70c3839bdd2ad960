#pragma once
// Class wrappers of the animation steering components (module Tovrin), the 2D skeletal runtime's
// two components (its module) and the legacy animation's classes (opened on first use).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XSpineMeta(script::Registrar& r);
void Wrap_XAnimationControl(script::Registrar& r);
void Wrap_SkeletonAnimation(script::Registrar& r);
void Wrap_SkeletonGraphic(script::Registrar& r);
void Wrap_Animation(script::Registrar& r);
void Wrap_AnimationClip(script::Registrar& r);
}  // namespace bindings
