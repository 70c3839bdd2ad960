#pragma once
// XMapBullet: a projectile on a ballistic arc from one object to another in a given time T,
// gravity g along y. It starts with the speed that lands it on the end after T (moving along its
// own axes) and pitches its nose (itself, or the child at rotationRoot) from up to down along
// the arc. It never stops by itself; its owner removes it. Main thread only.
//
// Launches that the arc cannot describe stay finite: with T of 0 or less (or not a number), or
// without both ends, the projectile sits at its end (or where it is) with no speed; without a
// finite angle (g and the rise in z both 0) or without a positive rise factor it does not pitch.

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XMapBullet : public engine::MonoBehaviour {
 public:
  float time = 3;
  engine::Ref<engine::GameObject> start, end;
  float g = -10;

  void SetBulletParam(float inTime, float inG, float inFloatRaise, engine::GameObject* inStart,
                      engine::GameObject* inEnd, std::string inRotationRoot);

  engine::Vector3 launchSpeed() const { return speed; }
  bool pitching() const { return mPitching; }

 protected:
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override {
    start = map.Remap(start);
    end = map.Remap(end);
  }

 private:
  void Launch();

  engine::Vector3 speed;
  engine::Vector3 gravity;
  float dTime = 0;
  float angleSpeed = 0;
  float angle = 0;
  float floatRaise = 0;
  std::string rotationRoot;
  engine::Ref<engine::Transform> rotationTrans;
  bool mFlying = false;    // launched on an arc
  bool mPitching = false;  // the arc gives a finite pitch
};
