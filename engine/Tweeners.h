#pragma once
// Value tweens of the tweening library: a float through a getter and a setter, and the
// placement of a transform (scale, local z, local Euler rotation, punches and shakes). Each
// is handed to the registry, playing; its start is read when it is first reached (after its
// delay, or when its sequence gets to it). A transform tween whose target is destroyed stops
// moving it.

#include <functional>
#include <memory>

#include "engine/Tween.h"
#include "engine/Vector.h"

namespace engine {

class Transform;

struct Tweeners {
  // From the getter's value at the start to end.
  static std::shared_ptr<Tween> Float(std::function<float()> getter, std::function<void(float)> setter, float end,
                                      float duration);
  static std::shared_ptr<Tween> Scale(Transform& target, Vector3 end, float duration);
  static std::shared_ptr<Tween> Scale(Transform& target, float end, float duration) {
    return Scale(target, Vector3(end, end, end), duration);
  }
  static std::shared_ptr<Tween> LocalMoveZ(Transform& target, float z, float duration);
  // Turns each local Euler angle to its end, from the start angle or a turn less, whichever
  // is nearer the end.
  static std::shared_ptr<Tween> LocalRotate(Transform& target, Vector3 euler, float duration);
  // Swings the local Euler angles out by punch and back, vibrato swings a second, each
  // backswing elasticity (0..1) times the swing before it, fading to the start.
  static std::shared_ptr<Tween> PunchRotation(Transform& target, Vector3 punch, float duration, int vibrato = 10,
                                              float elasticity = 1);
  // Shakes around the start: vibrato moves a second, each up to strength on each axis in a
  // direction that turns about half a circle plus up to randomness degrees either way;
  // fadeOut shrinks the moves to nothing by the end. Always ends at the start.
  static std::shared_ptr<Tween> ShakeScale(Transform& target, float duration, Vector3 strength, int vibrato = 10,
                                           float randomness = 90, bool fadeOut = true);
  static std::shared_ptr<Tween> ShakePosition(Transform& target, float duration, Vector3 strength, int vibrato = 10,
                                              float randomness = 90, bool fadeOut = true);
};

}  // namespace engine
