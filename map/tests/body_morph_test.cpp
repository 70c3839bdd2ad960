// Body morphs on a small biped with the 19 morph bones: unchanged at factors 1, the start step's
// reset, the leg length moving the calves and the root, the other factors' steps, no growth over
// frames where nothing rewrites the bones, and zero thickness factors.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Log.h"
#include "engine/World.h"
#include "map/tests/BipedKit.h"

namespace {

using biped::kBones;
using biped::kRootRest;
using T = XModelConst::BodyPartType;
using engine::Vector3;

// Compares each axis on its own within 1e-5, since morphed positions come from float products. A
// miss doesn't stop the test, so one run can report several bones.
void ExpectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// The rest position is local to the parent bone, and the table is indexed by bone id directly.
// kBoneMorphRows starts at bone 1 instead, so it is read with id - 1.
Vector3 Rest(int id) { return kBones[static_cast<std::size_t>(id)].rest; }

TEST(BodyMorph, FactorsOneChangeNothingAndTheStartResetsEarlyFactors) {
  for (bool animated : {true, false}) {
    engine::World world;
    biped::Biped b = biped::Make(animated);
    // Set before the first step, this 2 is overwritten with 1 when the morph starts. Tests that
    // want a factor to last must step the world once first.
    b.Set(T::BODY_UPPER_LEG_LENGTH_INDEX, 2);  // before the first frame: reset by the start step
    b.Set(T::BODY_HEAD_THICKNESS_INDEX, 0);
    world.StepFrames(3, 0.02);
    ASSERT_EQ(b.morph->dicBodyMorphVal->size(), 14u);
    for (const auto& [type, f] : *b.morph->dicBodyMorphVal) EXPECT_EQ(f, 1.0f) << static_cast<int>(type);
    // The morph bones have the ids 1 to 19. Bone 0 exists in the biped but is not one of them.
    for (int id = 1; id <= 19; ++id) {
      ExpectNear(b.local(id), Rest(id), XModelConst::kBoneMorphRows[id - 1].name);
      ExpectNear(b.bone(id)->localScale(), {1, 1, 1}, XModelConst::kBoneMorphRows[id - 1].name);
    }
    ExpectNear(b.root->transform()->localPosition(), kRootRest, "root");
    EXPECT_EQ(b.morph->upperLegDelta(), 0.0f);
    EXPECT_EQ(b.morph->underLegDelta(), 0.0f);
  }
}

TEST(BodyMorph, UpperLegLengthMovesTheCalvesAndRaisesTheRootByTheLeftCalfsDrop) {
  for (bool animated : {true, false}) {
    engine::World world;
    biped::Biped b = biped::Make(animated);
    world.Step(0.02);
    // The calf's world height is taken at rest, after the start step and before any factor is set,
    // as the base for the drop below.
    const float calfY = b.bone(XModelConst::morpLCalf)->position().y;
    b.Set(T::BODY_UPPER_LEG_LENGTH_INDEX, 1.2f);
    b.Set(T::BODY_UNDER_LEG_THICKNESS_INDEX, 1.5f);
    // Repeated frames would show a factor applied to its own result: after two frames the calf
    // would be at 1.44 times its rest position instead of 1.2.
    for (int frame = 0; frame < 4; ++frame) {  // the same every frame, rewritten or not
      world.Step(0.02);
      ExpectNear(b.local(XModelConst::morpLCalf), Rest(13) * 1.2f, "left calf");
      ExpectNear(b.local(XModelConst::morpRCalf), Rest(16) * 1.2f, "right calf");
      ExpectNear(b.bone(XModelConst::morpLCalf)->localScale(), {1.5f, 1.5f, 1.5f}, "left calf scale");
      ExpectNear(b.bone(XModelConst::morpRCalf)->localScale(), {1.5f, 1.5f, 1.5f}, "right calf scale");
      // The foot hangs below the calf, so it is carried along while its local position stays at
      // rest.
      ExpectNear(b.local(XModelConst::morpLFoot), Rest(14), "foot");
      // The root rises by as much as the calf drops, which hides the drop in world space.
      // Subtracting the root's height brings it back: 0.2 of a 0.4 thigh is 0.08.
      const float drop = calfY - (b.bone(XModelConst::morpLCalf)->position().y - b.root->transform()->position().y);
      EXPECT_NEAR(drop, 0.08f, 1e-5f);
      // The delta is negative for a longer leg, and the root moves by its opposite. With the
      // under-leg length left at 1, the height adjustment equals this delta alone.
      EXPECT_NEAR(b.morph->upperLegDelta(), -0.08f, 1e-5f);
      EXPECT_NEAR(b.morph->GetMorphHeightAdjust(), -0.08f, 1e-5f);
      ExpectNear(b.root->transform()->position(), kRootRest + Vector3(0, 0.08f, 0), "root");
    }
  }
}

TEST(BodyMorph, EachFactorReachesItsBones) {
  struct Case {
    T type;
    float f;
    int id;
    // The expected values are local to the parent. A neck of 2 halves the head's scale and offset,
    // so that the doubled parent scale brings both back to their old world size. The second spine
    // bone does the same under the middle spine. The pelvis factor changes just the thighs' z,
    // from 0.05 to 0.1 at factor 2.
    Vector3 position, scale;
  } cases[] = {
      {T::BODY_NECK_LENGTH_INDEX, 1.5f, 1, Rest(1) * 1.5f, {1, 1, 1}},
      {T::BODY_NECK_THICkNESS_INDEX, 2, 1, Rest(1) / 2, {0.5f, 0.5f, 0.5f}},  // head scale: head / neck
      {T::BODY_NECK_THICkNESS_INDEX, 2, 2, Rest(2), {2, 2, 2}},
      {T::BODY_HEAD_THICKNESS_INDEX, 1.2f, 1, Rest(1), {1.2f, 1.2f, 1.2f}},
      {T::BODY_UPPER_ARM_LENGTH_INDEX, 1.1f, 7, Rest(7) * 1.1f, {1, 1, 1}},
      {T::BODY_UPPER_ARM_LENGTH_INDEX, 1.1f, 10, Rest(10) * 1.1f, {1, 1, 1}},
      {T::BODY_UNDER_ARM_THICKNESS_INDEX, 0.8f, 10, Rest(10), {0.8f, 0.8f, 0.8f}},
      {T::BODY_UPPER_ARM_THICKNESS_INDEX, 1.3f, 6, Rest(6), {1.3f, 1.3f, 1.3f}},
      {T::BODY_UPPER_ARM_THICKNESS_INDEX, 1.3f, 9, Rest(9), {1.3f, 1.3f, 1.3f}},
      {T::BODY_UNDER_ARM_LENGTH_INDEX, 0.9f, 8, Rest(8) * 0.9f, {1, 1, 1}},
      {T::BODY_UNDER_ARM_LENGTH_INDEX, 0.9f, 11, Rest(11) * 0.9f, {1, 1, 1}},
      {T::BODY_MIDDLE_SPINE_THICKNESS_INDEX, 2, 4, Rest(4), {2, 2, 2}},
      {T::BODY_MIDDLE_SPINE_THICKNESS_INDEX, 2, 5, Rest(5) / 2, {0.5f, 0.5f, 0.5f}},
      {T::BODY_MIDDLE_SPINE_LENGTH_INDEX, 1.4f, 5, Rest(5) * 1.4f, {1, 1, 1}},
      {T::BODY_PELVIS_THICKNESS_INDEX, 2, 12, {-0.1f, -0.1f, 0.1f}, {1, 1, 1}},
      {T::BODY_PELVIS_THICKNESS_INDEX, 2, 15, {0.1f, -0.1f, 0.1f}, {1, 1, 1}},
      {T::BODY_UPPER_LEG_THICKNESS_INDEX, 1.2f, 15, Rest(15), {1.2f, 1.2f, 1.2f}},
      {T::BODY_UNDER_LEG_LENGTH_INDEX, 1.25f, 17, Rest(17) * 1.25f, {1, 1, 1}},
      {T::BODY_UNDER_LEG_LENGTH_INDEX, 1.25f, 14, Rest(14) * 1.25f, {1, 1, 1}},
      {T::BODY_UPPER_ARM_LENGTH_INDEX, 3, 18, Rest(18), {1, 1, 1}},  // the clavicles are never changed
      {T::BODY_MIDDLE_SPINE_LENGTH_INDEX, 3, 3, Rest(3), {1, 1, 1}},  // nor the first spine bone
  };
  for (const Case& c : cases) {
    // Each case gets its own world and biped, so no factor from an earlier case is still active.
    engine::World world;
    biped::Biped b = biped::Make(true);
    // This step uses up the start reset. Without it the factor set next would be put back to 1.
    world.Step(0.02);
    b.Set(c.type, c.f);
    // A second frame catches factors that pile up: a neck length of 1.5 would reach 2.25.
    world.StepFrames(2, 0.02);
    const std::string what = std::to_string(static_cast<int>(c.type)) + " on " + std::to_string(c.id);
    ExpectNear(b.local(c.id), c.position, what.c_str());
    ExpectNear(b.bone(c.id)->localScale(), c.scale, what.c_str());
  }
  // The under-leg length raises the root by the left foot's drop.
  engine::World world;
  biped::Biped b = biped::Make(true);
  world.Step(0.02);
  b.Set(T::BODY_UNDER_LEG_LENGTH_INDEX, 1.25f);
  world.Step(0.02);
  // The foot rests 0.4 below the calf, so a factor of 1.25 lowers it by 0.1. The root then rises
  // by the same 0.1.
  EXPECT_NEAR(b.morph->underLegDelta(), -0.1f, 1e-5f);
  EXPECT_NEAR(b.root->transform()->position().y, 0.1f, 1e-5f);
}

TEST(BodyMorph, BonesNothingRewritesKeepTheirShapeOverFrames) {
  engine::World world;
  biped::Biped b = biped::Make(true);
  world.Step(0.02);
  b.Set(T::BODY_UPPER_LEG_LENGTH_INDEX, 1.2f);
  b.Set(T::BODY_NECK_LENGTH_INDEX, 1.1f);
  b.Set(T::BODY_MIDDLE_SPINE_LENGTH_INDEX, 1.3f);
  b.Set(T::BODY_PELVIS_THICKNESS_INDEX, 1.5f);
  world.Step(0.02);
  // From here on the morph finds its own output on the bones each frame. It has to tell that apart
  // from a new pose, or the factors would multiply over the 30 frames that follow.
  b.animation->Stop();  // nothing rewrites the bones or the root any more
  world.StepFrames(30, 0.02);
  ExpectNear(b.local(XModelConst::morpLCalf), Rest(13) * 1.2f, "calf");
  ExpectNear(b.local(XModelConst::morpHead), Rest(1) * 1.1f, "head");
  ExpectNear(b.local(XModelConst::morpSpine2), Rest(5) * 1.3f, "spine2");
  // The pelvis factor of 1.5 takes the thigh's z from 0.05 to 0.075, while x and y keep their rest
  // values.
  ExpectNear(b.local(XModelConst::morpLThigh), {-0.1f, -0.1f, 0.075f}, "thigh");
  // The lift is set once against the rest position. Added again each frame, it would have passed
  // 2.4 by now.
  ExpectNear(b.root->transform()->position(), {0, 0.08f, 0}, "root");

  // A factor changed while paused starts from the pose before the morph, not from the morphed one.
  b.Set(T::BODY_UPPER_LEG_LENGTH_INDEX, 1.1f);
  world.StepFrames(3, 0.02);
  // The new factor replaces the old one. Applied on top of the morphed pose, it would give 1.32
  // times the rest position.
  ExpectNear(b.local(XModelConst::morpLCalf), Rest(13) * 1.1f, "calf");
  // The lift shrinks with the factor, to 0.1 of 0.4, so the earlier 0.08 has to be taken back
  // first.
  ExpectNear(b.root->transform()->position(), {0, 0.04f, 0}, "root");

  // A bone the scripts move is taken where they put it.
  b.bone(XModelConst::morpRCalf)->set_localPosition({0, -0.5f, 0});
  world.Step(0.02);
  ExpectNear(b.local(XModelConst::morpRCalf), {0, -0.55f, 0}, "moved calf");
  // The script's -0.5 became -0.55 in the frame before. This second frame must see -0.55 as the
  // morph's own result, otherwise it would move on to -0.605.
  world.Step(0.02);
  ExpectNear(b.local(XModelConst::morpRCalf), {0, -0.55f, 0}, "moved calf");
}

TEST(BodyMorph, ZeroThicknessSkipsTheDividingStepsWithOneWarningEach) {
  engine::World world;
  engine::LogCapture log;
  biped::Biped b = biped::Make(true);
  world.Step(0.02);
  b.Set(T::BODY_NECK_THICkNESS_INDEX, 0);
  b.Set(T::BODY_MIDDLE_SPINE_THICKNESS_INDEX, 0);
  b.Set(T::BODY_MIDDLE_SPINE_LENGTH_INDEX, 1.5f);
  world.StepFrames(4, 0.02);
  // Bone 0 is included because a broken value would spread through the hierarchy. Dividing by a
  // zero factor gives infinity or NaN, and one such scale would reach the world positions of the
  // bones below it.
  for (int id = 0; id <= 19; ++id) {
    const Vector3 p = b.bone(id)->position(), lp = b.local(id), s = b.bone(id)->localScale();
    for (float v : {p.x, p.y, p.z, lp.x, lp.y, lp.z, s.x, s.y, s.z}) EXPECT_TRUE(std::isfinite(v)) << id;
  }
  ExpectNear(b.local(XModelConst::morpHead), Rest(1), "head");  // the division is skipped
  ExpectNear(b.bone(XModelConst::morpHead)->localScale(), {1, 1, 1}, "head scale");
  // The zero itself is still applied to the neck. What is skipped is the division by it for the
  // head, which keeps its rest position and scale.
  ExpectNear(b.bone(XModelConst::morpNeck)->localScale(), {0, 0, 0}, "neck scale");
  ExpectNear(b.local(XModelConst::morpSpine2), Rest(5) * 1.5f, "spine2");  // the length still applies
  ExpectNear(b.bone(XModelConst::morpSpine2)->localScale(), {1, 1, 1}, "spine2 scale");
  // Four frames with two zero factors would give eight warnings if each frame warned. Two means
  // one for each factor.
  EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), 2u);
}

TEST(BodyMorph, PartlessBodiesMorphNothingAndLateBonesJoinFromTheNextFrame) {
  engine::World world;
  engine::GameObject* body = engine::GameObject::Create("body");
  engine::GameObject* root = engine::GameObject::Create("root");
  root->transform()->SetParent(body->transform(), false);
  auto* morph = body->AddComponent<XModelMorph>();
  world.Step(0.02);
  (*morph->dicBodyMorphVal)[T::BODY_UPPER_LEG_LENGTH_INDEX] = 1.2f;
  // With no part there are no bones to change, so the factor has no effect on the root or on the
  // height adjustment.
  world.StepFrames(2, 0.02);
  EXPECT_EQ(root->transform()->position(), Vector3());
  EXPECT_EQ(morph->GetMorphHeightAdjust(), 0.0f);

  // A part whose bones come after the morph started: the list is shared.
  biped::Biped b = biped::Make(false);
  // The list is emptied, not replaced, so the morph and the part go on using the same one.
  b.part->morphObjectList->clear();
  world.Step(0.02);
  b.Set(T::BODY_UPPER_LEG_LENGTH_INDEX, 1.2f);
  world.Step(0.02);
  ExpectNear(b.local(XModelConst::morpLCalf), Rest(13), "no bones yet");
  // The bones come in after the morph has started and seen an empty list. They are picked up in
  // the next frame with the factor that was already set.
  for (int id = 1; id <= 19; ++id) b.part->AddMorphObject(b.bone(id)->gameObject());
  world.Step(0.02);
  ExpectNear(b.local(XModelConst::morpLCalf), Rest(13) * 1.2f, "shared list");
  // A destroyed bone is skipped; the delta it gave keeps its last value.
  engine::DestroyImmediate(b.bone(XModelConst::morpLCalf)->gameObject());
  world.Step(0.02);
  EXPECT_NEAR(b.morph->upperLegDelta(), -0.08f, 1e-5f);
}

}  // namespace
