#pragma once
// The 2D skeletal animation runtime as far as the client reaches it. No such runtime exists here;
// this stands in for it with what the client drives and can observe:
// - skeleton data: the animations a skeleton can play, by name, with their lengths;
// - an animation state: tracks by index, each playing at most one animation, looping or not;
// - the skeleton's pose: its setup pose, or an animation at a time (track 0's, applied each
//   update; clearing the track leaves the pose as it was);
// - the world component (SkeletonAnimation): its data, loop flag, animation name (setting it
//   starts that animation on track 0), time scale, and valid switch (updating only while valid);
// - the UI graphic (SkeletonGraphic): its data, starting animation and loop (started on track 0
//   when it first runs), time scale, freeze (no pose updates), unscaled time, and material (its
//   default material while none is set);
// - its atlas with the list of regions cut from the atlas pages.
// Scenes in bundles carry both components ("SkeletonAnimation": skeletonData, loop,
// AnimationName, timeScale; "SkeletonGraphic": skeletonData, startingAnimation, startingLoop,
// timeScale, freeze, unscaledTime, material).
// Both components advance their state in Update with the frame delta times their time scale.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataAsset.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

namespace engine {

// One region of a skeleton atlas: a named rectangle of a page, in pixels.
struct AtlasRegion {
  std::string name;
  std::string page;
  int x = 0, y = 0, width = 0, height = 0;
  bool rotate = false;
};

class SkeletonAtlas : public Object {
 public:
  explicit SkeletonAtlas(std::string name, std::vector<AtlasRegion> regions = {})
      : Object(std::move(name)), mRegions(std::move(regions)) {}
  const std::vector<AtlasRegion>& regions() const { return mRegions; }

 private:
  std::vector<AtlasRegion> mRegions;
};

// Bundles carry it as the data asset "SkeletonData" (animations: records of name, duration).
class SkeletonData : public DataAsset {
 public:
  struct Animation {
    std::string name;
    float duration = 0;  // seconds
  };
  SkeletonData() = default;
  explicit SkeletonData(std::string name, std::vector<Animation> animations = {})
      : DataAsset(std::move(name)), mAnimations(std::move(animations)) {}
  void set_animations(std::vector<Animation> animations) { mAnimations = std::move(animations); }
  const std::vector<Animation>& animations() const { return mAnimations; }
  // The first animation of that name, or null.
  const Animation* FindAnimation(std::string_view name) const;

 private:
  std::vector<Animation> mAnimations;
};

// What one track plays: a looping entry wraps at its duration, another holds at its end.
struct SkeletonTrackEntry {
  std::string animation;
  float duration = 0;
  bool loop = false;
  float trackTime = 0;  // seconds played
  float AnimationTime() const;
};

class SkeletonAnimationState {
 public:
  // Replaces the entry of the track (a negative track is ignored: null).
  const SkeletonTrackEntry* SetAnimation(int track, const SkeletonData::Animation& animation, bool loop);
  void ClearTrack(int track);
  void ClearTracks() { mTracks.clear(); }
  // The entry of the track, or null.
  const SkeletonTrackEntry* GetCurrent(int track) const;
  // Advances every entry by delta seconds (a non-finite or negative delta counts as 0).
  void Update(float delta);

 private:
  std::vector<std::optional<SkeletonTrackEntry>> mTracks;
};

class Skeleton {
 public:
  bool atSetupPose() const { return mSetupPose; }
  // The animation and time last applied (empty at the setup pose).
  const std::string& posedAnimation() const { return mAnimation; }
  float posedTime() const { return mTime; }
  void SetToSetupPose() {
    mSetupPose = true;
    mAnimation.clear();
    mTime = 0;
  }
  // Poses the skeleton as track 0 stands; nothing when the track is empty.
  void Apply(const SkeletonAnimationState& state);

 private:
  bool mSetupPose = true;
  std::string mAnimation;
  float mTime = 0;
};

class SkeletonAnimation : public MonoBehaviour {
 public:
  std::shared_ptr<SkeletonData> skeletonData;
  bool loop = false;
  float timeScale = 1;

  bool valid() const { return mValid; }
  void set_valid(bool v) { mValid = v; }
  const std::string& AnimationName() const { return mAnimationName; }
  // Starts the animation of that name on track 0 with the loop flag; an empty name clears the
  // track; a name the data lacks only changes the name.
  void set_AnimationName(const std::string& name);
  SkeletonAnimationState& state() { return mState; }
  Skeleton& skeleton() { return mSkeleton; }

 protected:
  void Update() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  bool mValid = true;
  std::string mAnimationName;
  SkeletonAnimationState mState;
  Skeleton mSkeleton;
};

class SkeletonGraphic : public MonoBehaviour {
 public:
  std::shared_ptr<SkeletonData> skeletonData;
  std::string startingAnimation;
  bool startingLoop = false;
  float timeScale = 1;
  bool unscaledTime = false;
  std::shared_ptr<Material> defaultMaterial;

  bool freeze() const { return mFreeze; }
  void set_freeze(bool f) { mFreeze = f; }
  // The material set, else the default material.
  Material* material() const { return mMaterial ? mMaterial.get() : defaultMaterial.get(); }
  void set_material(std::shared_ptr<Material> m) { mMaterial = std::move(m); }
  SkeletonAnimationState& AnimationState() { return mState; }
  Skeleton& skeleton() { return mSkeleton; }

 protected:
  void Start() override;
  void Update() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  bool mFreeze = false;
  std::shared_ptr<Material> mMaterial;
  SkeletonAnimationState mState;
  Skeleton mSkeleton;
};

}  // namespace engine
