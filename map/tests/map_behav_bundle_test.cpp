// The stored fields of the map behaviour, projectile, trigger and HUD components, read from a
// bundle's template and kept by a copy, references pointing into the copy.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "map/XHudBtn.h"
#include "map/XHudFollow.h"
#include "map/XMapBehav.h"
#include "map/XMapBullet.h"
#include "map/XMapBundleTypes.h"
#include "map/XMapColliderTrigger.h"

namespace {

using engine::jet::ValueType;
using engine::jet::WriteComponent;
using engine::jet::WriteValue;

// Writes a bundle in memory holding one template of five objects, loads it, instantiates the
// template and reads the fields back from the copy. Parents and object references are written as
// indices into the object array, so the order of that array decides what each reference means.
// Each checked reference must lead to an object of the copy rather than of the template. The
// helper here builds one curve key as a record of time and value.
WriteValue Key(float t, float v) {
  return WriteValue::Record({{"time", WriteValue::Float(t)}, {"value", WriteValue::Float(v)}});
}

TEST(MapBehavBundle, ACopiedTemplateKeepsTheStoredFields) {
  engine::World world;
  // The component types are registered before loading, so that the names in the template can be
  // matched to them.
  XMapBundleTypes::Register();
  // Index 0 is the root, 1 and 2 are its buttons, 3 the bullet and 4 the label; the parent and
  // Object values below use these numbers.
  std::vector<engine::jet::WriteObject> o(5);
  o[0].name = "Unit";
  o[0].components = {
      WriteComponent{"XMapBehav",
                     false,
                     {{"behavMode", WriteValue::Int(1)},
                      {"behavMask", WriteValue::Long(int64_t{1} << 40)},  // clamped into the mask's range
                      {"totalTime", WriteValue::Float(3)},
                      {"targetPos", WriteValue::Floats(ValueType::Vector3, {1, 2, 3, 0})},
                      {"animId", WriteValue::Int(21)}}},
      WriteComponent{"XMapColliderTrigger", true, {{"triggerStayTimeout", WriteValue::Float(2)}}},
      WriteComponent{"XHudBtnRoot",
                     true,
                     {{"btnRootTag", WriteValue::String("ring")}, {"btnWorkSize", WriteValue::Int(2)}}},
      WriteComponent{"XHudAnimator",
                     true,
                     {{"inflate", WriteValue::Float(2)},
                      {"moveCurve", WriteValue::Array({Key(0, 0), Key(1, 4)})},
                      {"bParabola", WriteValue::Bool(true)}}}};
  // The ids equal the object indices, so the id found in the copy tells which button it came from.
  for (int i : {1, 2}) {
    o[i].name = "Button";
    o[i].parent = 0;
    o[i].components = {WriteComponent{
        "XHudBtn", true, {{"btnTag", WriteValue::String("b")}, {"btnId", WriteValue::Int(i)}}}};
  }
  o[3].name = "Bullet";
  o[3].parent = 0;
  o[3].components = {WriteComponent{"XMapBullet",
                                    true,
                                    {{"time", WriteValue::Float(2)},
                                     {"start", WriteValue::Object(0)},
                                     {"end", WriteValue::Object(1)},
                                     {"g", WriteValue::Float(-5)}}}};
  o[4].name = "Label";
  o[4].parent = 0;
  o[4].components = {
      WriteComponent{"XHudFollow",
                     true,
                     {{"target", WriteValue::Object(0)},
                      {"isFitTargetCollider", WriteValue::Bool(false)},
                      {"hudWorldOffset", WriteValue::Floats(ValueType::Vector3, {0, 1, 0, 0})}}}};
  engine::jet::Writer w("map_behav.jet");
  w.AddTemplate("assets/res/map/unit.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  // A failed load stops the test here, before the bundle is dereferenced.
  ASSERT_TRUE(bundle);
  // The asset is stored under its full path but asked for by the bare file name, without folder or
  // extension.
  auto prefab = bundle->LoadAsset<engine::GameObject>("unit");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());

  auto* behav = copy->GetComponent<XMapBehav>();
  ASSERT_NE(behav, nullptr);
  // The false after the component's name in the template is its enabled state, and the copy keeps
  // it.
  EXPECT_FALSE(behav->enabled());
  EXPECT_EQ(behav->behavMode, XMapBehav::XMapBehavMode::mapBehavAttack);
  // Clamping matters: 2 to the power 40 has no bits in its low 32, so plain truncation would give
  // an empty mask.
  EXPECT_EQ(behav->behavMask, UINT32_MAX);
  EXPECT_FLOAT_EQ(behav->totalTime, 3);
  // Four floats are written for a three-part vector, and the last is not used.
  EXPECT_EQ(behav->targetPos, engine::Vector3(1, 2, 3));
  EXPECT_EQ(behav->animId, 21);
  EXPECT_FLOAT_EQ(copy->GetComponent<XMapColliderTrigger>()->triggerStayTimeout, 2);

  auto* ring = copy->GetComponent<XHudBtnRoot>();
  EXPECT_EQ(ring->btnRootTag, "ring");
  EXPECT_EQ(ring->btnWorkSize, 2);
  ASSERT_EQ(ring->hudBtnList.size(), 2u);  // the copy's own buttons, from its children
  // The parent check tells the copy's buttons from the template's, which hold the same ids and
  // tags.
  EXPECT_EQ(ring->hudBtnList[1]->gameObject()->transform()->parent(), copy->transform());
  // Position 1 holds id 2, so the list follows the order of the children.
  EXPECT_EQ(ring->hudBtnList[1]->btnId, 2);
  EXPECT_EQ(ring->hudBtnList[1]->btnTag, "b");

  auto* anim = copy->GetComponent<XHudAnimator>();
  EXPECT_FLOAT_EQ(anim->inflate, 2);
  // The template has no value for this field, so the component's own default of -1 remains.
  EXPECT_FLOAT_EQ(anim->deflate, -1);
  EXPECT_TRUE(anim->bParabola);
  ASSERT_TRUE(anim->moveCurve);
  // Evaluating at the last key's time gives its value of 4 exactly, so the check does not depend
  // on how the curve runs between keys.
  EXPECT_FLOAT_EQ(anim->moveCurve->Evaluate(1), 4);

  auto* bullet = copy->transform()->Find("Bullet")->GetComponent<XMapBullet>();
  EXPECT_FLOAT_EQ(bullet->time, 2);
  EXPECT_FLOAT_EQ(bullet->g, -5);
  EXPECT_EQ(bullet->start.Get(), copy);
  // Object index 1 is the first button, which is position 0 in the ring's list because the root is
  // not counted there.
  EXPECT_EQ(bullet->end.Get(), ring->hudBtnList[0]->gameObject());

  auto* follow = copy->transform()->Find("Label")->GetComponent<XHudFollow>();
  // The reference goes from a child up to the root, and it too must land on the copy.
  EXPECT_EQ(follow->target.Get(), copy);
  EXPECT_FALSE(follow->isFitTargetCollider);
  EXPECT_EQ(follow->hudWorldOffset, engine::Vector3(0, 1, 0));
}

}  // namespace
