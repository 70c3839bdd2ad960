/*
 * Publishes the animation classes to scripts and holds no animation logic of its own. Each Wrap
 * function opens a class on the Registrar with its script name and C++ base, chains its entries
 * and closes the chain with End. Entries are member pointers, or free functions taking the object
 * first where the C++ form does not fit, so a script call lands in the wrapped object.
 */
#include "bindings/AnimationWraps.h"

#include <optional>
#include <string>

#include "core/script/ScriptClass.h"
#include "engine/Animation.h"
#include "engine/Skeleton.h"
#include "map/XAnimationControl.h"
#include "map/XSpineMeta.h"

namespace bindings {

using script::Overload;

namespace {

// The loop flag may be left out: true.
void PlaySpine1(XSpineMeta* m, std::optional<std::string> name) { m->PlaySpineAnim(name); }
// A default argument is not part of a C++ function's type, so a pointer to PlaySpineAnim would
// demand the flag. Registered as a pair, these two let a script pass one argument or two.
void PlaySpine2(XSpineMeta* m, std::optional<std::string> name, bool loop) { m->PlaySpineAnim(name, loop); }

// Paired with the setter below to act as one field, so a script's assignment runs
// set_AnimationName.
std::string GetAnimationName(engine::SkeletonAnimation* s) { return s->AnimationName(); }
void SetAnimationName(engine::SkeletonAnimation* s, std::string name) { s->set_AnimationName(name); }

}  // namespace

void Wrap_XSpineMeta(script::Registrar& r) {
  using M = XSpineMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XSpineMeta")
      .Func<&M::InitSpineMeta>("InitSpineMeta")
      .Func<&PlaySpine1, &PlaySpine2>("PlaySpineAnim")
      .Func<&M::SetSpineGray>("SetSpineGray")
      .Func<&M::SetSpineFreeze>("SetSpineFreeze")
      .Func<&M::SetSpineTimeScale>("SetSpineTimeScale")
      .Func<&M::SetSpineIgnoreTimeScale>("SetSpineIgnoreTimeScale")
      .Var<&M::skinAnimation>("skinAnimation")
      .Var<&M::skinGraphic>("skinGraphic")
      .End();
}

void Wrap_XAnimationControl(script::Registrar& r) {
  using C = XAnimationControl;
  r.BeginClass<C, engine::MonoBehaviour>("XAnimationControl")
      .Func<&C::Play>("Play")
      .Func<&C::Pause>("Pause")
      .Func<&C::UpdateLayer>("UpdateLayer")
      .Func<&C::PlayAnim>("PlayAnim")
      .Func<&C::PauseAnim>("PauseAnim")
      .Var<&C::modelSortingLayer>("modelSortingLayer")
      .End();
}

void Wrap_SkeletonAnimation(script::Registrar& r) {
  using S = engine::SkeletonAnimation;
  r.BeginClass<S, engine::MonoBehaviour>("SkeletonAnimation")
      .Var<&GetAnimationName, &SetAnimationName>("AnimationName")
      .Var<&S::loop>("loop")
      .Var<&S::timeScale>("timeScale")
      .End();
}

void Wrap_SkeletonGraphic(script::Registrar& r) {
  using G = engine::SkeletonGraphic;
  r.BeginClass<G, engine::MonoBehaviour>("SkeletonGraphic")
      .Var<&G::startingAnimation>("startingAnimation")
      .Var<&G::startingLoop>("startingLoop")
      .Var<&G::timeScale>("timeScale")
      .Prop<&G::freeze, &G::set_freeze>("freeze")
      .Var<&G::unscaledTime>("unscaledTime")
      .End();
}

void Wrap_Animation(script::Registrar& r) {
  using A = engine::Animation;
  // Play is overloaded, so Overload names the exact signature for each entry: no argument reaches
  // the first, a string the second. IsPlaying and isPlaying differ only in case and are separate
  // entries, a method and a getter.
  r.BeginClass<A, engine::Behaviour>("Animation")
      .Func<Overload<bool (A::*)()>(&A::Play), Overload<bool (A::*)(std::string_view)>(&A::Play)>("Play")
      .Func<&A::Stop>("Stop")
      .Func<&A::IsPlaying>("IsPlaying")
      .Func<&A::GetClipCount>("GetClipCount")
      .Prop<&A::isPlaying>("isPlaying")
      .End();
}

void Wrap_AnimationClip(script::Registrar& r) {
  using C = engine::AnimationClip;
  // length is given a getter alone, so scripts can read it but not assign it.
  r.BeginClass<C, engine::Object>("AnimationClip")
      .Prop<&C::length>("length")
      .Prop<&C::frameRate, &C::set_frameRate>("frameRate")
      .End();
}

}  // namespace bindings
