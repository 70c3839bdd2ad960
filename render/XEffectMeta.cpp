/*
 * Collects the particle systems, animators and legacy animations under an effect's object and
 * pushes enabled state, speed or time to those that still exist. The animator calls do nothing
 * until InitComponents or a script has supplied their list, while the legacy animation calls build
 * theirs on first use.
 */
#include "render/XEffectMeta.h"

#include "engine/GameObject.h"
#include "foundation/XUtility.h"

namespace XEffect {

void XEffectMeta::InitComponents() {
  engine::GameObject* go = gameObject();
  if (!go) return;
  // Emplacing drops an earlier list, so a second call rebuilds both lists instead of adding
  // duplicates.
  effectParticles.emplace();
  for (auto* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true)) effectParticles->emplace_back(ps);
  effectAnimatorList.emplace();
  for (auto* a : go->GetComponentsInChildren<engine::Animator>(true)) effectAnimatorList->emplace_back(a);
}

void XEffectMeta::Animator_enable(bool b) {
  if (!effectAnimatorList) return;
  for (const auto& a : *effectAnimatorList)
    if (engine::Animator* animator = a.Get()) animator->set_enabled(b);
}

void XEffectMeta::Animator_speed(float v) {
  if (!effectAnimatorList) return;
  for (const auto& a : *effectAnimatorList)
    if (engine::Animator* animator = a.Get()) animator->SetFloat("motionSpeed", v);
}

bool XEffectMeta::GatherAnimations() {
  // A filled list is kept as it is, so animations added to the object later are not picked up; an
  // empty one is searched again on each call.
  if (!effectAnimationList || effectAnimationList->empty()) {
    effectAnimationList.emplace();
    if (engine::GameObject* go = gameObject())
      for (auto* a : go->GetComponentsInChildren<engine::Animation>(true)) effectAnimationList->emplace_back(a);
  }
  return !effectAnimationList->empty();
}

void XEffectMeta::Animation_speed(float v) {
  if (!GatherAnimations()) return;
  for (const auto& a : *effectAnimationList)
    if (engine::Animation* anim = a.Get())
      for (auto& state : anim->states()) state.set_speed(v);
}

void XEffectMeta::Animation_speed(float v, float normallizeTime) {
  if (!GatherAnimations()) return;
  for (const auto& a : *effectAnimationList) {
    engine::Animation* anim = a.Get();
    if (!anim) continue;
    for (auto& state : anim->states()) {
      // Time and speed are set on every state before Play, so playback begins with both already in
      // place.
      state.set_normalizedTime(normallizeTime);
      state.set_speed(v);
    }
    anim->Play();
  }
}

void XEffectMeta::Animation_time(float v) {
  if (!GatherAnimations()) return;
  for (const auto& a : *effectAnimationList)
    if (engine::Animation* anim = a.Get())
      for (auto& state : anim->states()) state.set_time(v);
}

void XEffectMeta::OnEnable() {
  XUtility::SetTransBehavVisible(transform(), true, XUtility::TransVisibleBehavAnimation);
}

void XEffectMeta::OnDisable() {
  XUtility::SetTransBehavVisible(transform(), false, XUtility::TransVisibleBehavAnimation);
}

}  // namespace XEffect
