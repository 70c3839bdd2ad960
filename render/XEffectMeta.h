#pragma once
// XEffect::XEffectMeta: the handle on the root of a visual effect through which scripts switch
// its animations and change their speed or time, and which carries its quality level. Switching
// the component switches the legacy animations under it; particle systems and animators are
// left alone.

#include <optional>
#include <vector>

#include "engine/Animator.h"
#include "engine/MonoBehaviour.h"
#include "engine/ParticleSystem.h"

namespace XEffect {

enum class XEffectQuality { Default = 0, Low = 1, High = 2 };

class XEffectMeta : public engine::MonoBehaviour {
 public:
  XEffectQuality effectQuality = XEffectQuality::Default;
  // None until filled (or set by the scripts).
  std::optional<std::vector<engine::Ref<engine::ParticleSystem>>> effectParticles;
  std::optional<std::vector<engine::Ref<engine::Animator>>> effectAnimatorList;
  std::optional<std::vector<engine::Ref<engine::Animation>>> effectAnimationList;

  // The particle systems and animators under the object, inactive ones included.
  void InitComponents();
  void Animator_enable(bool b);
  // The animators' "motionSpeed" parameter.
  void Animator_speed(float v);
  // The Animation_ operations first gather the legacy animations under the object (inactive
  // ones included) when the list is none or empty.
  void Animation_speed(float v);
  // Every state at that normalised time and speed, then each component plays its default clip.
  void Animation_speed(float v, float normallizeTime);
  void Animation_time(float v);

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool GatherAnimations();
};

}  // namespace XEffect
