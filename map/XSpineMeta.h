#pragma once
// The scripts' face to the 2D skeletal animation runtime (engine/Skeleton.h): its world skeleton
// and its UI skeleton graphic on one object, either of which may be absent; every operation
// skips an absent one. At creation it hands its transform to the resource branch hook for 2D
// skeletons. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Skeleton.h"

class XSpineMeta : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::SkeletonAnimation> skinAnimation;
  engine::Ref<engine::SkeletonGraphic> skinGraphic;

  // Takes both components from its own object.
  void InitSpineMeta();
  // World skeleton: loop flag and animation name. UI graphic: starting loop and animation; an
  // empty or missing name clears track 0 and shows the setup pose, a name of its data plays on
  // track 0, another does nothing more.
  void PlaySpineAnim(const std::optional<std::string>& animName, bool bLoop = true);
  // UI graphic: the shared grey skeleton material when b, its default material otherwise.
  void SetSpineGray(bool b);
  // UI graphic: no pose updates when b.
  void SetSpineFreeze(bool b);
  // Both components.
  void SetSpineTimeScale(float speed);
  // UI graphic: advances on unscaled time when b.
  void SetSpineIgnoreTimeScale(bool b);

 protected:
  void Awake() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override {
    skinAnimation = map.Remap(skinAnimation);
    skinGraphic = map.Remap(skinGraphic);
  }
};
