#pragma once
// Clips: keyed bone curves, the wrap mode and the events a legacy animation fires.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Object.h"

namespace engine {

class GameObject;

// How a legacy animation plays a clip past its end: Loop starts it over; Once (and Default)
// stops there.
enum class WrapMode { Default = 0, Once = 1, Loop = 2 };

// A call a legacy animation makes when its clip's time passes `time`: the function of that name
// on the behaviours of the animated object that receive it, with the integer.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  int intParameter = 0;
};

// A clip: its length, its key rate and keyed curves of bone transforms. A curve drives one local
// position, rotation or scale component ("localPosition.x", "localRotation.w", "localScale.z")
// of the bone at a path below the animated root ("" the root itself, "Hips/Spine").
class AnimationClip : public Object {
 public:
  explicit AnimationClip(std::string name, float length = 1.0f) : Object(std::move(name)), mLength(length) {}
  float length() const { return mLength; }
  float frameRate() const { return mFrameRate; }
  void set_frameRate(float fps) { mFrameRate = fps; }
  WrapMode wrapMode() const { return mWrapMode; }
  void set_wrapMode(WrapMode mode) { mWrapMode = mode; }

  // Events in time order (one added at the time of others goes after them).
  void AddEvent(AnimationEvent e);
  const std::vector<AnimationEvent>& events() const { return mEvents; }

  // Sets (or replaces) the curve of one property of the bone at path; false for an unknown
  // property name.
  bool SetCurve(const std::string& path, const std::string& property, AnimationCurve curve);
  void ClearCurves() { mBones.clear(); }
  bool empty() const { return mBones.empty(); }
  // Poses the bones under root as the curves stand at time (curves hold their end keys outside
  // them). A rotation takes its keyed components over the bone's own and is normalised; bones
  // the tree lacks are skipped.
  void SampleAnimation(GameObject* root, float time) const;

 private:
  struct BoneCurves {
    std::string path;
    std::array<std::optional<AnimationCurve>, 10> curves;  // position xyz, rotation xyzw, scale xyz
  };
  float mLength;
  float mFrameRate = 30;
  WrapMode mWrapMode = WrapMode::Default;
  std::vector<BoneCurves> mBones;
  std::vector<AnimationEvent> mEvents;
};

}  // namespace engine
