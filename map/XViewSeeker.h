#pragma once
// XViewSeeker: a seeker for any camera. A point is in view when it lies in front of the camera,
// its viewport position is within [-0.1, 1.1] on both axes, and the seeker itself is nearer to
// the camera than the maximum distance (35 unless set). Each frame the seeker tests its own
// position and raises onBecameVisible on a change, then onRunVisible or onRunInVisible. It
// starts as not in view. Main thread only.

#include <memory>

#include "core/script/ScriptDelegate.h"
#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XViewSeeker : public engine::MonoBehaviour {
 public:
  struct OnBecameVisibleTag;
  struct OnRunVisibleTag;
  struct OnRunInVisibleTag;
  using OnBecameVisible = script::Delegate<void(bool isVisible), OnBecameVisibleTag>;
  using OnRunVisible = script::Delegate<void(), OnRunVisibleTag>;
  using OnRunInVisible = script::Delegate<void(), OnRunInVisibleTag>;

  script::Callback<OnBecameVisible> onBecameVisible;
  script::Callback<OnRunVisible> onRunVisible;
  script::Callback<OnRunInVisible> onRunInVisible;
  engine::Ref<engine::Camera> targetCamera;

  void SetSeeker(engine::Camera* regCamera, float distance);
  void SetDistance(float distance) { mMaxDistance = distance; }
  // Overwrites the remembered state; nothing is raised.
  void SetVisible(bool visible) { mIsVisible = visible; }
  // The seeker's test for any point (false without a camera).
  bool IsInView(engine::Vector3 worldPos);

  bool isVisible() const { return mIsVisible; }
  float maxDistance() const { return mMaxDistance; }

 protected:
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  bool mIsVisible = false;
  engine::Vector2 mViewPos;
  engine::Vector3 mDirVector;
  float mDotValue = 0;
  float mDisValue = 0;
  float mMaxDistance = 35;
};
