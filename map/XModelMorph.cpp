/*
 * Reshapes the skeleton in LateUpdate by multiplying bone positions and assigning bone scales from
 * the body factors. Start takes the bone list from the part record on the same object; without
 * that record there is no list and nothing is morphed. A morph first puts back bones that nothing
 * rewrote, then applies the factors, then notes the positions it leaves for the next frame's
 * comparison. The leg steps also measure the height change that finally shifts the root.
 */
#include "map/XModelMorph.h"

#include "engine/GameObject.h"
#include "foundation/XLog.h"

namespace {
using T = XModelConst::BodyPartType;
using C = XModelConst;
using engine::Vector3;

Vector3 Uniform(float f) { return {f, f, f}; }
}  // namespace

void XModelMorph::Start() {
  if (auto* part = gameObject()->GetComponent<XModelPartMeta>()) mMorphBones = part->morphObjectList;
  if (!dicBodyMorphVal) dicBodyMorphVal = std::make_shared<Factors>();
  // Overwrites the entries of an existing map, so factors set before Start do not last.
  for (int32_t i = 0; i < XModelConst::kBodyPartTypeCount; ++i) (*dicBodyMorphVal)[static_cast<T>(i)] = 1;
}

void XModelMorph::LateUpdate() {
  if (mMorphBones) Morph();
}

float XModelMorph::Factor(BodyPartType type) const {
  if (!dicBodyMorphVal) return 1;
  auto it = dicBodyMorphVal->find(type);
  return it == dicBodyMorphVal->end() ? 1.0f : it->second;
}

engine::Transform* XModelMorph::Bone(int id) const {
  // Id 0 would give -1, which turns into the largest size_t and fails the range check like an id
  // past the list's end.
  const auto index = static_cast<std::size_t>(id - 1);
  if (index >= mMorphBones->size()) return nullptr;
  engine::GameObject* go = (*mMorphBones)[index].Get();
  return go ? go->transform() : nullptr;
}

engine::Transform* XModelMorph::RootChild() const {
  engine::Transform* self = transform();
  for (int i = 0; i < self->childCount(); ++i)
    if (engine::Transform* child = self->GetChild(i); child->gameObject()->name() == "root") return child;
  return nullptr;
}

bool XModelMorph::CanDivideBy(float factor, BodyPartType type) {
  if (factor != 0) return true;
  const auto bit = static_cast<std::size_t>(type);
  if (!mWarned[bit]) {
    mWarned[bit] = true;
    XLog::LogWarning("XModelMorph '", gameObject()->name(), "': factor ", static_cast<int32_t>(type),
                     " is 0, its dividing step is skipped");
  }
  return false;
}

void XModelMorph::RestoreUnchanged(int slot, engine::Transform* t) {
  Pose& pose = mPoses[static_cast<std::size_t>(slot)];
  const bool same = !pose.bone.expired() && pose.bone.lock().get() == t;
  // Say x was 2 and a factor of 1.5 left 3: if it still reads 3, it goes back to 2 and becomes 3
  // again, not 4.5. Scales need no such step, since they are assigned, not multiplied.
  if (same && t->localPosition() == pose.written) t->set_localPosition(pose.before);
  pose.bone = t->weak_from_this();
  pose.before = t->localPosition();
}

void XModelMorph::NoteWritten(int slot, engine::Transform* t) {
  mPoses[static_cast<std::size_t>(slot)].written = t->localPosition();
}

void XModelMorph::Morph() {
  // The bones of this frame by morph id, each back at its unmorphed position when nothing
  // rewrote it since the last morph.
  std::array<engine::Transform*, 20> bone{};
  auto at = [&bone](int id) { return bone[static_cast<std::size_t>(id)]; };
  for (int id = 1; id <= 19; ++id)
    if ((bone[static_cast<std::size_t>(id)] = Bone(id))) RestoreUnchanged(id, at(id));
  auto scalePosition = [](engine::Transform* t, float f) { t->set_localPosition(t->localPosition() * f); };

  // Neck and head.
  const float neckThick = Factor(T::BODY_NECK_THICkNESS_INDEX);
  if (engine::Transform* head = at(C::morpHead)) {
    scalePosition(head, Factor(T::BODY_NECK_LENGTH_INDEX));
    if (CanDivideBy(neckThick, T::BODY_NECK_THICkNESS_INDEX)) {
      // Cancels the neck's scale, which a head below the neck bone inherits: with neck 2 and head
      // 1.5 the local scale is 0.75, and 0.75 times 2 is 1.5 again.
      head->set_localScale(Uniform(Factor(T::BODY_HEAD_THICKNESS_INDEX) / neckThick));
      head->set_localPosition(head->localPosition() / neckThick);
    }
  }
  if (engine::Transform* neck = at(C::morpNeck)) neck->set_localScale(Uniform(neckThick));

  // Arms.
  for (int id : {C::morpLForearm, C::morpRForearm})
    if (engine::Transform* t = at(id)) {
      scalePosition(t, Factor(T::BODY_UPPER_ARM_LENGTH_INDEX));
      t->set_localScale(Uniform(Factor(T::BODY_UNDER_ARM_THICKNESS_INDEX)));
    }
  for (int id : {C::morpLUpperArm, C::morpRUpperArm})
    if (engine::Transform* t = at(id)) t->set_localScale(Uniform(Factor(T::BODY_UPPER_ARM_THICKNESS_INDEX)));
  for (int id : {C::morpLHand, C::morpRHand})
    if (engine::Transform* t = at(id)) scalePosition(t, Factor(T::BODY_UNDER_ARM_LENGTH_INDEX));

  // Middle spine.
  const float spineThick = Factor(T::BODY_MIDDLE_SPINE_THICKNESS_INDEX);
  if (engine::Transform* t = at(C::morpSpine1)) t->set_localScale(Uniform(spineThick));
  if (engine::Transform* t = at(C::morpSpine2)) {
    const bool divide = CanDivideBy(spineThick, T::BODY_MIDDLE_SPINE_THICKNESS_INDEX);
    // Undoes the scale inherited when this bone hangs below Spine1: at 1.25 the position is
    // divided by 1.25 and the scale becomes 0.8, leaving the offset to the length factor alone.
    if (divide) t->set_localPosition(t->localPosition() / spineThick);
    scalePosition(t, Factor(T::BODY_MIDDLE_SPINE_LENGTH_INDEX));
    if (divide) t->set_localScale(Uniform(1 / spineThick));
  }

  // Pelvis and legs.
  for (int id : {C::morpLThigh, C::morpRThigh})
    if (engine::Transform* t = at(id)) {
      Vector3 p = t->localPosition();
      p.z *= Factor(T::BODY_PELVIS_THICKNESS_INDEX);
      t->set_localPosition(p);
      t->set_localScale(Uniform(Factor(T::BODY_UPPER_LEG_THICKNESS_INDEX)));
    }
  const float upperLength = Factor(T::BODY_UPPER_LEG_LENGTH_INDEX);
  const float underLength = Factor(T::BODY_UNDER_LEG_LENGTH_INDEX);
  const float underThick = Factor(T::BODY_UNDER_LEG_THICKNESS_INDEX);
  if (engine::Transform* t = at(C::morpLCalf)) {
    // World height before and after the step gives the change; the left leg stands for both, as
    // the right one takes the same factors.
    const float noted = t->position().y;
    scalePosition(t, upperLength);
    mUpperLegDelta = t->position().y - noted;
    t->set_localScale(Uniform(underThick));
  }
  if (engine::Transform* t = at(C::morpRCalf)) {
    scalePosition(t, upperLength);
    t->set_localScale(Uniform(underThick));
  }
  if (engine::Transform* t = at(C::morpLFoot)) {
    // Read after the calf has moved, so this delta holds the lower leg's share only and the sum
    // counts nothing twice.
    const float noted = t->position().y;
    scalePosition(t, underLength);
    mUnderLegDelta = t->position().y - noted;
  }
  if (engine::Transform* t = at(C::morpRFoot)) scalePosition(t, underLength);

  for (int id = 1; id <= 19; ++id)
    if (engine::Transform* t = at(id)) NoteWritten(id, t);

  // Height: down by the legs' drop (up when they got shorter).
  if (engine::Transform* root = RootChild()) {
    // Without this the shift would add up on a root that nothing rewrites. With both deltas at
    // -0.1 the adjustment is -0.2, and subtracting it raises the root by 0.2.
    RestoreUnchanged(kRootSlot, root);
    root->set_position(root->position() - Vector3(0, GetMorphHeightAdjust(), 0));
    NoteWritten(kRootSlot, root);
  }
}

std::shared_ptr<engine::Component> XModelMorph::Clone() const {
  auto copy = std::make_shared<XModelMorph>();
  // The copy gets its own factors, so changing one leaves the other alone; the bone list is left
  // for Start to fetch.
  copy->dicBodyMorphVal = dicBodyMorphVal ? std::make_shared<Factors>(*dicBodyMorphVal) : nullptr;
  return copy;
}
