/*
 * Pins down how XUtility hides a transform by parking it 5000 units up, and how a bit mask
 * switches the parts of a model along with the move. Two tests cover the move alone, in world and
 * in local space; the mask table drives the switching alone through SetTransBehavVisible; the last
 * test runs both together through SetTransVisible. Each test makes its engine::World before any
 * object, and the tests that look for warnings make their LogCapture before the calls that log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Skeleton.h"
#include "engine/World.h"
#include "foundation/XMapModelBase.h"
#include "foundation/XUtility.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using U = XUtility;

// The third argument chooses world space, and mask 0 leaves only the move. World hiding adds to y,
// so 2 becomes 5002 and showing gets the exact height back by taking 5000 off.
TEST(XUtilityParking, WorldSpaceLiftsAndLowersByTheParkingHeight) {
  engine::World world;
  engine::LogCapture log;
  GameObject* go = GameObject::Create("unit");
  go->transform()->set_position({3, 2, 4});

  EXPECT_TRUE(U::SetTransVisible(go->transform(), false, true, 0));
  EXPECT_EQ(go->transform()->position(), Vector3(3, 5002, 4));
  EXPECT_FALSE(U::IsTransVisible(go->transform(), true));
  EXPECT_TRUE(U::SetTransVisible(go->transform(), false, true, 0));  // already hidden: stays
  EXPECT_EQ(go->transform()->position(), Vector3(3, 5002, 4));
  EXPECT_TRUE(U::SetTransVisible(go->transform(), true, true, 0));
  EXPECT_EQ(go->transform()->position(), Vector3(3, 2, 4));
  // Showing twice must not subtract twice, which would put the object at -4998.
  EXPECT_TRUE(U::SetTransVisible(go->transform(), true, true, 0));
  EXPECT_EQ(go->transform()->position(), Vector3(3, 2, 4));
  EXPECT_TRUE(log.Texts(engine::LogType::Warning).empty());

  // Below the ground: warned about, lifted anyway, and then still counted as visible.
  go->transform()->set_position({0, -3, 0});
  EXPECT_TRUE(U::SetTransVisible(go->transform(), false, true, 0));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "trans position.y can't be small then zero unit"));
  EXPECT_EQ(go->transform()->position(), Vector3(0, 4997, 0));
  // -3 + 5000 gives 4997, short of the height from which a position counts as hidden.
  EXPECT_TRUE(U::IsTransVisible(go->transform(), true));

  EXPECT_FALSE(U::SetTransVisible(nullptr, false, true, 0));
  // The limit is inclusive: y 5000 converts, 4999 comes back untouched. With true only the height
  // is taken off and x and z stay; with false the whole position becomes zero, matching what
  // showing does in local space.
  EXPECT_EQ(U::ConvertVisibleTransPos({1, 5000, 2}, true), Vector3(1, 0, 2));
  EXPECT_EQ(U::ConvertVisibleTransPos({1, 6000, 2}, false), Vector3::zero());
  EXPECT_EQ(U::ConvertVisibleTransPos({1, 4999, 2}, false), Vector3(1, 4999, 2));
}

TEST(XUtilityParking, LocalSpaceKeepsXzWhenHidingAndResetsWhenShowing) {
  engine::World world;
  engine::LogCapture log;
  GameObject* parent = GameObject::Create("parent");
  // The raised parent sets local and world heights 100 apart, so a call that used the wrong space
  // would fail the checks below.
  parent->transform()->set_position({0, 100, 0});
  GameObject* go = GameObject::Create("child");
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->set_localPosition({2, 1, 3});

  EXPECT_TRUE(U::SetTransVisible(go->transform(), false, false, 0));
  // Local hiding sets y to 5000 outright instead of adding to it: 1 becomes 5000, not 5001. The
  // old height is therefore lost.
  EXPECT_EQ(go->transform()->localPosition(), Vector3(2, 5000, 3));
  EXPECT_FALSE(U::IsTransVisible(go->transform(), false));
  EXPECT_TRUE(U::SetTransVisible(go->transform(), true, false, 0));
  EXPECT_EQ(go->transform()->localPosition(), Vector3::zero());  // x and z are not restored

  go->transform()->set_localPosition({1, -1, 1});
  U::SetTransVisible(go->transform(), false, false, 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "trans localPosition.y can't be small then zero child"));
  // For the same reason a start below zero still ends at exactly 5000 here, where the world-space
  // move ended at 4997.
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 5000, 1));
}

// The map model component as the map layer derives it.
class BakedModel : public XMapModelBase {};

// One model with one of every switchable part, the parts below an inactive child.
struct Model {
  // These are plain pointers into the object tree, so none of them may be used after root is
  // destroyed.
  GameObject* root;
  engine::ParticleSystem* particles;
  engine::ParticleSystem* subParticles;
  engine::TrailRenderer* trail;
  BakedModel* baker;
  engine::Animator* animator;
  engine::Animation* animation;
  engine::MeshRenderer* renderer;
  engine::SkeletonGraphic* graphic;
  engine::SkeletonAnimation* skeleton;
};

Model MakeModel() {
  Model m{};
  m.root = GameObject::Create("model");
  GameObject* body = GameObject::Create("body");
  body->transform()->SetParent(m.root->transform(), false);
  // With the child inactive, its parts are reached only if the search for components includes
  // inactive objects.
  body->SetActive(false);
  m.particles = m.root->AddComponent<engine::ParticleSystem>();
  m.subParticles = body->AddComponent<engine::ParticleSystem>();
  // The systems and the trail get content so that clearing them can be observed. Only the root
  // system is played; the child's is left unplayed, which lets a later check tell that showing
  // started it.
  m.particles->Play(false);
  m.particles->Emit(10);
  m.subParticles->Emit(5);
  m.trail = body->AddComponent<engine::TrailRenderer>();
  m.trail->AddPosition({1, 0, 0});
  m.baker = body->AddComponent<BakedModel>();
  m.animator = body->AddComponent<engine::Animator>();
  auto controller = std::make_shared<engine::RuntimeAnimatorController>();
  // Two clips are needed to tell the first one from just any clip when the play request is
  // checked.
  controller->animationClips().push_back(std::make_shared<engine::AnimationClip>("idle"));
  controller->animationClips().push_back(std::make_shared<engine::AnimationClip>("run"));
  m.animator->set_runtimeAnimatorController(controller);
  m.animation = body->AddComponent<engine::Animation>();
  m.renderer = body->AddComponent<engine::MeshRenderer>();
  m.graphic = body->AddComponent<engine::SkeletonGraphic>();
  m.skeleton = body->AddComponent<engine::SkeletonAnimation>();
  return m;
}

// Each row gives a mask and the parts that hiding must switch off under it; parts marked false
// must stay as they were. The bits are independent except for baker (16), animator (2) and
// animation (4), where only the first one present in that order acts. So 2 | 16 stops the baker
// alone, and 127, with every bit set, leaves the animator and the animation enabled.
TEST(XUtilityParking, BehaviourMaskTable) {
  engine::World world;
  struct Case {
    uint32_t mask;
    bool particles, baker, animator, animation, renderer, spine, wnd;
  } cases[] = {
      {0, false, false, false, false, false, false, false},
      {1, true, false, false, false, false, false, false},
      {2, false, false, true, false, false, false, false},
      {4, false, false, false, true, false, false, false},
      {8, false, false, false, false, true, false, false},
      {16, false, true, false, false, false, false, false},
      {32, false, false, false, false, false, true, false},
      {64, false, false, false, false, false, false, true},
      {2 | 16, false, true, false, false, false, false, false},  // the baker only
      {2 | 4, false, false, true, false, false, false, false},   // the animator only
      {127, true, true, false, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // A new model for every row keeps the state left by one mask from leaking into the next.
    Model m = MakeModel();
    U::SetTransBehavVisible(m.root->transform(), false, c.mask);
    EXPECT_EQ(m.particles->particleCount() == 0 && !m.particles->isPlaying(), c.particles);
    EXPECT_EQ(m.subParticles->particleCount() == 0, c.particles);
    EXPECT_EQ(m.trail->positionCount() == 0, c.particles);
    EXPECT_EQ(!m.baker->enabled(), c.baker);
    EXPECT_EQ(!m.animator->enabled(), c.animator);
    EXPECT_EQ(!m.animation->enabled(), c.animation);
    EXPECT_EQ(!m.renderer->enabled(), c.renderer);
    EXPECT_EQ(m.graphic->freeze(), c.spine);
    // The one spine bit has two effects: the graphic is frozen, while the skeleton animation stops
    // being valid.
    EXPECT_EQ(!m.skeleton->valid(), c.spine);
    EXPECT_EQ(!m.root->activeSelf(), c.wnd);

    U::SetTransBehavVisible(m.root->transform(), true, c.mask);
    // This system was never played during set-up, so it can be playing only because showing with
    // the particle bit started it.
    EXPECT_EQ(m.subParticles->isPlaying(), c.particles);
    EXPECT_TRUE(m.baker->enabled() && m.animator->enabled() && m.animation->enabled() &&
                m.renderer->enabled());
    EXPECT_FALSE(m.graphic->freeze());
    EXPECT_TRUE(m.skeleton->valid());
    EXPECT_TRUE(m.root->activeSelf());
    // Showing with the animator bit plays the controller's first clip from its start.
    ASSERT_EQ(m.animator->playRequests().size(), c.animator ? 1u : 0u);
    if (c.animator) {
      EXPECT_EQ(m.animator->playRequests()[0].stateName, "idle");
      EXPECT_EQ(m.animator->playRequests()[0].layer, 0);
      EXPECT_EQ(m.animator->playRequests()[0].normalizedTime, 0.0f);
    }
    engine::DestroyImmediate(m.root);
  }
}

TEST(XUtilityParking, HidingMovesAndSwitchesShowingRestores) {
  engine::World world;
  Model m = MakeModel();
  // Showing must cope with an animator that has no clips to choose from: it is enabled again, but
  // no play request is made.
  m.animator->set_runtimeAnimatorController(nullptr);  // no controller: nothing to play
  EXPECT_TRUE(U::SetTransVisible(m.root->transform(), false, true,
                                 U::TransVisibleBehavUIWnd | U::TransVisibleBehavAnimator));
  EXPECT_FALSE(m.root->activeSelf());
  EXPECT_FALSE(m.animator->enabled());
  EXPECT_EQ(m.root->transform()->position().y, 5000);
  EXPECT_TRUE(U::SetTransVisible(m.root->transform(), true, true,
                                 U::TransVisibleBehavUIWnd | U::TransVisibleBehavAnimator));
  EXPECT_TRUE(m.root->activeSelf());
  EXPECT_TRUE(m.animator->playRequests().empty());
  EXPECT_EQ(m.root->transform()->position().y, 0);
}

}  // namespace
