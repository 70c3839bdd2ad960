// Clips with keyed bone curves sampled onto a transform tree.
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using namespace engine;

TEST(AnimationClips, CurvesPoseTheBonesAtTheirPathsAtTheGivenTime) {
  World world;
  GameObject* root = GameObject::Create("Model");
  Transform* hips = GameObject::Create("Hips")->transform();
  hips->SetParent(root->transform());
  Transform* arm = GameObject::Create("Arm")->transform();
  arm->SetParent(hips);
  arm->set_localPosition({1, 2, 3});
  arm->set_localScale({2, 2, 2});

  AnimationClip clip("wave", 1);
  EXPECT_FALSE(clip.SetCurve("Hips", "position.x", AnimationCurve::Linear(0, 0, 1, 1)));
  EXPECT_TRUE(clip.empty());
  ASSERT_TRUE(clip.SetCurve("Hips/Arm", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 10)));
  // Only z and w of the rotation are keyed: a half turn about z from none, unnormalised between.
  ASSERT_TRUE(clip.SetCurve("Hips/Arm", "localRotation.z", AnimationCurve::Linear(0, 0, 1, 1)));
  ASSERT_TRUE(clip.SetCurve("Hips/Arm", "localRotation.w", AnimationCurve::Linear(0, 1, 1, 0)));
  ASSERT_TRUE(clip.SetCurve("", "localScale.x", AnimationCurve::Linear(0, 1, 1, 3)));
  ASSERT_TRUE(clip.SetCurve("Hips/Leg", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1)));  // no such bone
  // A second curve of the same property replaces the first.
  ASSERT_TRUE(clip.SetCurve("Hips/Arm", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 4)));

  clip.SampleAnimation(root, 0.5f);
  EXPECT_EQ(arm->localPosition(), Vector3(1, 2, 3));  // y keyed to 2 at 0.5; x and z kept
  const Quaternion q = arm->localRotation();
  EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6);
  EXPECT_EQ(arm->localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(root->transform()->localScale(), Vector3(2, 1, 1));

  clip.SampleAnimation(root, 7);  // past the keys: the last key holds
  EXPECT_EQ(arm->localPosition(), Vector3(1, 4, 3));
  EXPECT_NEAR(std::abs(arm->localRotation().z), 1, 1e-6);
  clip.SampleAnimation(nullptr, 0);  // nothing to pose
}

}  // namespace
