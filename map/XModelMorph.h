#pragma once
// XModelMorph: reshapes a character's skeleton every frame from fourteen body factors (arm,
// leg, spine, neck and head length and thickness, pelvis width; 1 means unchanged), after the
// frame's animation pose, and moves the model's "root" child by the height the longer or
// shorter legs add. It sits on the body part next to its XModelPartMeta and uses that part's
// morph bone list itself (shared, not copied).
//
// The steps multiply the bones' local positions as they stand. A bone the animation rewrote
// since the last morph is taken as it is; a bone nothing rewrote (its position is still what
// the last morph wrote) is morphed again from the position it had before that morph, so a
// paused or unkeyed bone keeps its shape instead of growing every frame. The root alike.

#include <array>
#include <bitset>
#include <map>
#include <memory>

#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "map/XModelConst.h"
#include "map/XModelPartMeta.h"

class XModelMorph : public engine::MonoBehaviour {
 public:
  using BodyPartType = XModelConst::BodyPartType;
  using Factors = std::map<BodyPartType, float>;

  // The factors; scripts change them in place or replace the map. A factor the map lacks (or
  // a missing map) reads as 1.
  std::shared_ptr<Factors> dicBodyMorphVal = std::make_shared<Factors>();

  // The model's height change this frame: upper leg delta + under leg delta.
  float GetMorphHeightAdjust() const { return mUpperLegDelta + mUnderLegDelta; }
  float upperLegDelta() const { return mUpperLegDelta; }
  float underLegDelta() const { return mUnderLegDelta; }

 protected:
  void Start() override;
  void LateUpdate() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  // What the last morph found and left in one bone's (or the root's) local position.
  struct Pose {
    std::weak_ptr<engine::Object> bone;
    engine::Vector3 before;
    engine::Vector3 written;
  };
  static constexpr int kRootSlot = 0;  // slots 1 to 19: the morph bones by id

  float Factor(BodyPartType type) const;
  engine::Transform* Bone(int id) const;
  engine::Transform* RootChild() const;
  // A divisor that is 0 skips its dividing step, with one warning per factor.
  bool CanDivideBy(float factor, BodyPartType type);
  void Morph();
  void RestoreUnchanged(int slot, engine::Transform* t);
  void NoteWritten(int slot, engine::Transform* t);

  std::shared_ptr<XModelPartMeta::ObjectList> mMorphBones;
  float mUpperLegDelta = 0;
  float mUnderLegDelta = 0;
  std::array<Pose, 20> mPoses;
  std::bitset<XModelConst::kBodyPartTypeCount> mWarned;
};
