// Press, idle and fade styles: each is one sequence of the tweening library on the object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "ui/XSceneText.h"
#include "ui/XUIClickListener.h"
#include "ui/XUIStyle.h"
#include "ui/XUIStyleAuto.h"
#include "ui/XUIStyleFade.h"

namespace {

using engine::GameObject;
using engine::Vector3;

struct Styles : ::testing::Test {
  engine::World world;
  GameObject* go = GameObject::Create("button");
  engine::Transform* t = go->transform();
  void Frames(int n, double dt = 0.01) { world.StepFrames(n, dt); }
};

TEST_F(Styles, AQuickTapLandsOnThePressedScaleThenSpringsBack) {
  auto* style = XUIStyle::Get(go);
  EXPECT_EQ(XUIStyle::Get(go), style);
  engine::PointerEventData data(nullptr);
  style->OnPointerDown(data);
  Frames(1);
  EXPECT_GT(t->localScale().x, 0.95f);
  style->OnPointerUp(data);  // completes the press at once
  EXPECT_FLOAT_EQ(t->localScale().x, 0.95f);
  Frames(4);
  EXPECT_LT(t->localScale().x, 1.0f);
  Frames(2);  // half the press time: 0.05 s
  EXPECT_FLOAT_EQ(t->localScale().x, 1.0f);
  EXPECT_FALSE(style->clickSeq->IsActive());

  style->clickStyle = XUIStyle::XClickStyle::None;
  style->OnPointerDown(data);
  Frames(20);
  EXPECT_FLOAT_EQ(t->localScale().x, 1.0f);

  // valid only beside a running click listener
  EXPECT_FALSE(style->CheckValid());
  auto* listener = XUIClickListener::Get(go);
  EXPECT_TRUE(style->CheckValid());
  listener->set_enabled(false);
  EXPECT_FALSE(style->CheckValid());
}

TEST_F(Styles, IdleStyles) {
  // spinning about z adds the change each loop without resetting
  auto* spin = go->AddComponent<XUIStyleAuto>();
  spin->atuoStyle = XUIStyleAuto::XAutoStyle::RotationZ;
  spin->minVal = 0;
  spin->maxVal = 90;
  spin->waitTime = 0.5f;
  std::vector<float> z;
  for (int i = 0; i < 5; ++i) {
    world.Step(0.5);
    z.push_back(std::round(t->localEulerAngles().z));
  }
  EXPECT_EQ(z, (std::vector<float>{0, 45, 90, 135, 180}));

  // disabling ends it; enabling again starts a new one toward the same end angle
  spin->set_enabled(false);
  world.Step(0.5);
  EXPECT_EQ(std::round(t->localEulerAngles().z), 180);
  EXPECT_EQ(spin->autoSeq, nullptr);
  spin->set_enabled(true);
  world.StepFrames(2, 0.5);
  EXPECT_EQ(std::round(t->localEulerAngles().z), 135);  // halfway back from 180 to 90 after the wait
  engine::DestroyImmediate(spin);

  // growing plays once and ends on the large scale
  auto* grow = GameObject::Create("grow")->AddComponent<XUIStyleAuto>();
  grow->atuoStyle = XUIStyleAuto::XAutoStyle::Scale;
  grow->minVal = 0.5f;
  grow->maxVal = 2;
  grow->waitTime = 0;
  world.Step(0.01);
  EXPECT_NEAR(grow->transform()->localScale().x, 0.515f, 1e-4);
  world.StepFrames(10, 0.25);
  EXPECT_EQ(grow->transform()->localScale(), Vector3(2, 2, 1));
  EXPECT_FALSE(grow->autoSeq->IsActive());

  // the swing back and forth restarts from a level rotation every 3.5 s
  auto* swing = GameObject::Create("swing")->AddComponent<XUIStyleAuto>();
  swing->atuoStyle = XUIStyleAuto::XAutoStyle::RotationSwingRestart;
  world.Step(0.166);
  EXPECT_NEAR(engine::Mathf::DeltaAngle(0, swing->transform()->localEulerAngles().z), 12, 0.5f);
  world.Step(0.22);
  EXPECT_NEAR(engine::Mathf::DeltaAngle(0, swing->transform()->localEulerAngles().z), -12, 0.5f);
  EXPECT_NEAR(swing->autoSeq->Duration(), 3.536f, 1e-4);
}

TEST_F(Styles, FadeBreathesBetweenItsAlphasAndRestoresTheBaseWhenDisabled) {
  auto* sp = go->AddComponent<engine::SpriteRenderer>();
  sp->set_color({1, 0.5f, 0.25f, 1});
  GameObject* label = GameObject::Create("label");
  label->transform()->SetParent(t, false);
  auto* text = label->AddComponent<XSceneText>();
  GameObject* other = GameObject::Create("lonely");  // a sprite with no matching text
  other->transform()->SetParent(t, false);
  auto* sp2 = other->AddComponent<engine::SpriteRenderer>();

  auto* fade = go->AddComponent<XUIStyleFade>();
  fade->fadeTime = 1;
  fade->alphaTime = 0.5f;
  world.Step(0.5);
  EXPECT_NEAR(sp->color().a, 0.7f, 1e-4);  // halfway from 0.4 to 1
  EXPECT_NEAR(text->alpha(), 0.7f, 1e-4);
  EXPECT_NEAR(sp2->color().a, 0.7f, 1e-4);
  EXPECT_EQ(sp->color().g, 0.5f);
  world.StepFrames(3, 0.5);  // up, held, and halfway down
  EXPECT_NEAR(sp->color().a, 0.7f, 1e-4);
  world.StepFrames(2, 0.5);  // the loop restarts at the low alpha
  EXPECT_NEAR(sp->color().a, 0.7f, 1e-4);

  fade->set_enabled(false);
  EXPECT_EQ(sp->color().a, 1);
  EXPECT_EQ(text->alpha(), 1);
  EXPECT_EQ(sp2->color().a, 1);
  world.Step(0.5);
  EXPECT_EQ(sp->color().a, 1);
}

}  // namespace
