// HUD buttons shown around the middle one, and the follow from a target camera's screen into a
// HUD camera's world.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "map/XHudBtn.h"
#include "map/XHudFollow.h"
#include "ui/XSceneText.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Builds small scenes in a fresh engine::World and checks where the HUD components put things. The
// button tests attach the children first and the root component last, because the root gathers its
// buttons as it loads; ApplyHudBtnWorks then chooses, keys and renames the ones to show. The
// follow tests share one rig in which both cameras stand at the same point, so the expected
// positions can be worked out by hand. They mostly call UpdateHudPosition directly, and one steps
// the world to show that the component also runs by itself.
XHudBtnRoot* Ring(int buttons) {
  GameObject* root = GameObject::Create("ring");
  for (int i = 0; i < buttons; ++i) {
    GameObject* b = GameObject::Create("b" + std::to_string(i));
    b->transform()->SetParent(root->transform(), false);
    // Ids start at 100 so that the later check for a btnId of 0 proves ApplyHudBtnWorks reset
    // them; a button left alone would still hold 100 or more.
    b->AddComponent<XHudBtn>()->btnId = 100 + i;
  }
  // A child without XHudBtn must not be collected, which the size check on hudBtnList in the test
  // relies on.
  GameObject::Create("not a button")->transform()->SetParent(root->transform(), false);
  return root->AddComponent<XHudBtnRoot>();  // collects its buttons when it loads
}

int IndexOf(XHudBtnRoot* root, XHudBtn* b) {
  for (std::size_t i = 0; i < root->hudBtnList.size(); ++i)
    if (root->hudBtnList[i].Get() == b) return static_cast<int>(i);
  // No expected list contains -1, so a returned button that is not in hudBtnList fails the
  // comparison.
  return -1;
}

TEST(HudButtons, ShownSymmetricallyAroundTheMiddleAndKeyedInOrder) {
  engine::World world;
  struct Case {
    int buttons, size;
    std::vector<int> shown;
  };
  // With 7 buttons the middle index is 3. An odd size includes it, so 3 gives 2, 3, 4; an even
  // size leaves it out, so 4 gives 1, 2, 4, 5. Sizes 0 and 6 show nothing, and two buttons asked
  // to fill five places are both shown.
  const Case cases[] = {
      {7, 1, {3}}, {7, 2, {2, 4}}, {7, 3, {2, 3, 4}}, {7, 4, {1, 2, 4, 5}}, {7, 5, {1, 2, 3, 4, 5}},
      {7, 0, {}},  {7, 6, {}},     {2, 5, {0, 1}},
  };
  for (const Case& c : cases) {
    XHudBtnRoot* root = Ring(c.buttons);
    ASSERT_EQ(root->hudBtnList.size(), static_cast<std::size_t>(c.buttons));
    root->btnWorkSize = c.size;
    const std::vector<XHudBtn*> works = root->ApplyHudBtnWorks();
    // Indices are gathered in the order returned, so the comparison below checks the order as well
    // as the choice.
    std::vector<int> shown;
    for (std::size_t k = 0; k < works.size(); ++k) {
      shown.push_back(IndexOf(root, works[k]));
      EXPECT_EQ(works[k]->btnKey, static_cast<int>(k) + 1);
      EXPECT_EQ(works[k]->btnId, 0);
      EXPECT_EQ(works[k]->gameObject()->name(), "XHudBtn-" + std::to_string(k + 1));
    }
    EXPECT_EQ(shown, c.shown) << c.buttons << " buttons, size " << c.size;
    // Counting over the whole list, not just the returned buttons, shows that those left out are
    // inactive.
    int active = 0;
    for (const auto& b : root->hudBtnList) active += b->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, static_cast<int>(c.shown.size()));
    EXPECT_EQ(root->btnWorkList.size(), c.shown.size());
  }
}

TEST(HudButtons, AButtonShowsItsTextOnTheChildText) {
  engine::World world;
  GameObject* go = GameObject::Create("button");
  auto* btn = go->AddComponent<XHudBtn>();
  // Without a text child the id is still stored and the text is dropped, so the call must cope
  // with a null btnText.
  btn->SetHudBtn(7, "ignored: no text child yet");
  EXPECT_EQ(btn->btnId, 7);
  EXPECT_EQ(btn->btnText(), nullptr);

  GameObject* other = GameObject::Create("button2");
  GameObject* label = GameObject::Create("text");
  // The label is attached before the button component is added, so it is there whenever the button
  // looks for it.
  label->transform()->SetParent(other->transform(), false);
  auto* text = label->AddComponent<XSceneText>();
  auto* btn2 = other->AddComponent<XHudBtn>();
  btn2->SetHudBtn(3, "Attack");
  EXPECT_EQ(btn2->btnText(), text);
  EXPECT_EQ(text->text(), "Attack");
}

// ---- follow

struct FollowRig {
  engine::Camera* targetCam;
  engine::Camera* hudCam;
  GameObject* target;
  GameObject* hud;
  XHudFollow* follow;
};

FollowRig Rig(bool orthographicHud) {
  FollowRig r{};
  r.targetCam = GameObject::Create("world camera")->AddComponent<engine::Camera>();
  r.targetCam->transform()->set_position({0, 0, -10});
  r.hudCam = GameObject::Create("hud camera")->AddComponent<engine::Camera>();
  r.hudCam->transform()->set_position({0, 0, -10});
  if (orthographicHud) {
    r.hudCam->set_orthographic(true);
    r.hudCam->set_orthographicSize(300);  // one unit per pixel on a 600-pixel-high screen
  }
  r.target = GameObject::Create("target");
  r.target->transform()->set_position({1, 2, 5});
  GameObject* parent = GameObject::Create("hud root");
  // The parent's offset makes local and world coordinates differ, so a follow that mixed them up
  // would miss the expected values.
  parent->transform()->set_position({0.5f, 0.25f, 3});
  r.hud = GameObject::Create("hud");
  r.hud->transform()->SetParent(parent->transform(), false);
  r.follow = r.hud->AddComponent<XHudFollow>();
  r.follow->target = engine::Ref<GameObject>(r.target);
  r.follow->targetCamera = engine::Ref<engine::Camera>(r.targetCam);
  r.follow->hudCamera = engine::Ref<engine::Camera>(r.hudCam);
  return r;
}

TEST(HudFollow, APerspectiveHudLandsOnThePlaneZeroTowardsItsCamera) {
  engine::World world;
  FollowRig r = Rig(false);
  r.follow->UpdateHudPosition();
  // The same camera twice gives the target's point back; the line from it to the camera at
  // (0, 0, -10) meets z = 0 a third of the way.
  EXPECT_LT(Vector3::Distance(r.hud->transform()->position(), {2.0f / 3, 4.0f / 3, 0}), 1e-3f);
  // This field keeps the point before it is pulled onto the plane: the target's own position, not
  // the HUD's.
  EXPECT_LT(Vector3::Distance(r.follow->hudWorldPosition, {1, 2, 5}), 1e-3f);
  // Every frame.
  r.target->transform()->set_position({-1, 2, 5});
  // Stepping the world, with no direct call, proves the component updates itself; mirroring the
  // target's x mirrors the expected x.
  world.Step(0.02);
  EXPECT_LT(Vector3::Distance(r.hud->transform()->position(), {-2.0f / 3, 4.0f / 3, 0}), 1e-3f);
}

TEST(HudFollow, AnOrthographicHudMovesOnlyPastTheThresholdToWholeLocalCoordinates) {
  engine::World world;
  FollowRig r = Rig(true);
  r.follow->UpdateHudPosition();
  // The expected value takes the same two camera conversions as the follow: world to screen by
  // one, screen to world by the other.
  const Vector3 screen = r.targetCam->WorldToScreenPoint({1, 2, 5});
  const Vector3 world0 = r.hudCam->ScreenToWorldPoint(screen);
  const Vector3 local = r.hud->transform()->localPosition();
  // The parent is neither turned nor scaled, so subtracting its x of 0.5 gives the local value,
  // which is then rounded down.
  EXPECT_FLOAT_EQ(local.x, std::floor(world0.x - 0.5f));
  EXPECT_FLOAT_EQ(local.y, std::floor(world0.y - 0.25f));
  EXPECT_FLOAT_EQ(local.z, 0);
  // Despite its name, this field holds the last screen point, and the threshold is measured
  // against it.
  EXPECT_EQ(r.follow->hudLastLocalPosition, screen);

  // A screen change of under 0.003 leaves it; more moves it.
  r.hud->transform()->set_localPosition({50, 50, 0});
  r.target->transform()->set_position({1.00001f, 2, 5});
  r.follow->UpdateHudPosition();
  EXPECT_EQ(r.hud->transform()->localPosition(), Vector3(50, 50, 0));
  r.target->transform()->set_position({1.1f, 2, 5});
  r.follow->UpdateHudPosition();
  EXPECT_NE(r.hud->transform()->localPosition(), Vector3(50, 50, 0));
}

// Adds nothing to the box; it exists to have another type, since the lift applies to an exact
// BoxCollider and not to a subclass.
class DerivedBox : public engine::BoxCollider {};

TEST(HudFollow, OnlyAPlainBoxOrCapsuleLiftsThePointToItsTop) {
  struct Case {
    const char* what;
    int collider;  // 0 none, 1 box, 2 derived box, 3 capsule, 4 sphere
    float y;
  };
  // The target at y 2, scaled by 2: a box 2 high or a capsule 2 high reaches 2 above it.
  const Case cases[] = {
      {"no collider", 0, 2}, {"box", 1, 4}, {"derived box", 2, 2}, {"capsule", 3, 4}, {"sphere", 4, 2}};
  for (const Case& c : cases) {
    engine::World world;
    FollowRig r = Rig(false);
    // Off screen-following, the HUD goes straight to the world point plus the offset, with no
    // camera conversion, so exact comparison is possible.
    r.follow->isFollowOnScreen = false;
    r.target->transform()->set_localScale({2, 2, 2});
    switch (c.collider) {
      case 1:
        // Half the height of 2 is 1, doubled by the scale to 2; added to the target's y of 2 that
        // gives 4.
        r.target->AddComponent<engine::BoxCollider>()->set_size({1, 2, 1});
        break;
      case 2:
        r.target->AddComponent<DerivedBox>()->set_size({1, 2, 1});
        break;
      case 3:
        r.target->AddComponent<engine::CapsuleCollider>()->set_height(2);
        break;
      case 4:
        r.target->AddComponent<engine::SphereCollider>();
        break;
      default:
        break;
    }
    // The target's z of 5 plus this 1 gives the expected 6.
    r.follow->hudWorldOffset = {0, 0, 1};
    r.follow->UpdateHudPosition();
    EXPECT_EQ(r.hud->transform()->position(), Vector3(1, c.y, 6)) << c.what;
    // Unmoved by a change under 0.003 without following on screen.
    r.target->transform()->set_position({1.001f, 2, 5});
    // If the threshold were ignored here, x would become 1.001 and the exact comparison would
    // fail.
    r.follow->UpdateHudPosition();
    EXPECT_EQ(r.hud->transform()->position(), Vector3(1, c.y, 6)) << c.what;
  }
}

}  // namespace
