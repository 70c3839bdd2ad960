// Character parts and factor sets: bone points by name and id, hit events by part key, a part
// and a morphing body from a bundle's template, and the factor asset's map built from its lists.
#include <gtest/gtest.h>

#include <vector>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "map/XMapBundleTypes.h"
#include "map/XModelMorph.h"
#include "map/XModelMorphAsset.h"
#include "map/XModelPartMeta.h"

namespace {

using engine::jet::WriteComponent;
using engine::jet::WriteObject;
using engine::jet::WriteValue;
using T = XModelConst::BodyPartType;

TEST(ModelParts, BonePointsByNameAndId) {
  engine::World world;
  auto* part = engine::GameObject::Create("hair")->AddComponent<XModelPartMeta>();
  engine::GameObject* left = engine::GameObject::Create("left");
  engine::GameObject* right = engine::GameObject::Create("right");
  part->AddBonePoint("weapon_L_slot", left);
  part->AddBonePoint("weapon_R_slot", right);
  part->AddBonePoint("weapon_L_slot", right);      // only the first position of a name counts
  // This goes into the name list directly, past AddBonePoint, so the names are now one longer than
  // the objects and the last name has no object at its position.
  part->BoneNameList.push_back("hair_slot");        // third name, two objects
  // The same object may be a bone point and a morph object. The two lists are independent, which
  // the end of the test relies on.
  part->AddMorphObject(left);
  struct Case {
    const char* name;
    engine::Transform* want;
  } byName[] = {{"weapon_L_slot", left->transform()},
                {"weapon_R_slot", right->transform()},
                {"hair_slot", nullptr},
                {"zuoqiguadian1", nullptr}};
  // The two names that find nothing differ: "hair_slot" is listed but has no object at its
  // position, while the last name is not listed at all. Both must give null, and the first must
  // not read past the object list.
  for (const Case& c : byName) EXPECT_EQ(part->FindBonePoint(c.name), c.want) << c.name;
  // An id is turned into a name first and then looked up like the names above: 21 is
  // "weapon_L_slot" and 31 is "weapon_R_slot".
  EXPECT_EQ(part->FindBonePoint(21), left->transform());
  EXPECT_EQ(part->FindBonePoint(31), right->transform());
  // 11 is a valid id, for "hair_slot", but that name has no object in this part. 12 fails one step
  // earlier, as no name belongs to it.
  EXPECT_EQ(part->FindBonePoint(11), nullptr);
  EXPECT_EQ(part->FindBonePoint(12), nullptr);  // no such id
  engine::DestroyImmediate(right);
  // The name is still in the list and its position still has an entry, but the object behind it is
  // destroyed, so the lookup answers null and hands out no dead transform.
  EXPECT_EQ(part->FindBonePoint("weapon_R_slot"), nullptr);

  // Clear empties the two bone lists together, which keeps their positions matched for points
  // added later.
  part->Clear();
  EXPECT_TRUE(part->BoneNameList.empty());
  EXPECT_TRUE(part->BoneObjList.empty());
  EXPECT_EQ(part->morphObjectList->size(), 1u);  // the morph list stays
}

TEST(ModelParts, HitEventsReachTheBodysCallbackOnly) {
  engine::World world;
  auto* part = engine::GameObject::Create("part")->AddComponent<XModelPartMeta>();
  std::vector<int32_t> got;
  // The callback writes to the local vector by reference, so it must not be called once the test
  // has ended. It is set to null again further down.
  part->OnAnimationHit = XModelPartMeta::funAnimationHit::Native([&got](int32_t i) { got.push_back(i); });
  // With a hair key the event is dropped although a callback is set. The filter is the part key,
  // as the same event goes through below once the key is that of the body.
  part->metaPartKey = XModelConst::MODEL_PART_HAIR;
  part->OnHitEvent(3);
  EXPECT_TRUE(got.empty());
  part->metaPartKey = XModelConst::MODEL_PART_BODY;
  part->OnHitEvent(3);
  EXPECT_EQ(got, std::vector<int32_t>{3});
  part->OnAnimationHit = nullptr;
  part->OnHitEvent(4);  // no callback: nothing
  // The count is still 1, from the event with 3: the event with 4 went nowhere, and the missing
  // callback was no error.
  EXPECT_EQ(got.size(), 1u);
}

TEST(ModelParts, APartAndAMorphingBodyFromATemplate) {
  engine::World world;
  XMapBundleTypes::Register();
  // The objects form a chain, hero, root, head, hair_slot, linked by list positions. Object(3) in
  // the bone list is thus the slot and Object(2) in the morph list is the head.
  std::vector<WriteObject> o(4);
  o[0].name = "hero";
  o[0].components = {
      WriteComponent{"XModelPartMeta",
                     true,
                     {{"metaPartKey", WriteValue::String("shen")},
                      {"metaPartNo", WriteValue::String("01")},
                      {"BoneNameList", WriteValue::Array({WriteValue::String("hair_slot")})},
                      {"BoneObjList", WriteValue::Array({WriteValue::Object(3)})},
                      {"morphObjectList", WriteValue::Array({WriteValue::Object(2)})}}},
      WriteComponent{"XModelMorph", true, {}},
      WriteComponent{"XModelSample", true, {}}};
  o[1].name = "root";
  o[1].parent = 0;
  // The name matters: it is the bone name with morph id 1 in the XModelConst table. The neck
  // length factor used below has to find its bone in this tree.
  o[2].name = "Bip001 Head";
  o[2].parent = 1;
  o[3].name = "hair_slot";
  o[3].parent = 2;
  engine::jet::Writer w("hero.jet");
  w.AddTemplate("assets/res/hero.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("hero");
  ASSERT_TRUE(prefab);

  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* part = copy->GetComponent<XModelPartMeta>();
  auto* morph = copy->GetComponent<XModelMorph>();
  ASSERT_TRUE(part && morph);
  EXPECT_EQ(part->metaPartKey, "shen");
  EXPECT_EQ(part->metaPartNo, "01");
  engine::Transform* head = copy->transform()->Find("root/Bip001 Head");
  ASSERT_TRUE(head);
  // The path runs from id 11 to the name "hair_slot", to position 0 of the saved name list, to the
  // object at position 0. That object must be the one under the copy's head, so the saved
  // reference was redirected when the template was copied.
  EXPECT_EQ(part->FindBonePoint(11), head->Find("hair_slot"));  // the copy's own
  ASSERT_EQ(part->morphObjectList->size(), 1u);
  EXPECT_EQ((*part->morphObjectList)[0].Get(), head->gameObject());

  // The head gets an offset other than zero, since any factor times zero would show nothing. One
  // step then runs before the factor is set.
  head->set_localPosition({0, 1, 0});
  world.Step(0.02);
  (*morph->dicBodyMorphVal)[T::BODY_NECK_LENGTH_INDEX] = 2;
  world.Step(0.02);
  // The offset (0, 1, 0) times the factor 2 gives (0, 2, 0). The check after this one makes sure
  // the prefab's head was not moved along with the copy's.
  EXPECT_EQ(head->localPosition(), engine::Vector3(0, 2, 0));
  EXPECT_EQ(prefab->transform()->Find("root/Bip001 Head")->localPosition(), engine::Vector3());
}

// keys (0, 1, 1) and values (1.1, 0.9): two pairs; keys (2, 2, 3) and values (0.5, 0.7, 0.9):
// the repeated key is logged once and keeps its first value.
TEST(MorphAsset, TheMapComesFromTheFirstPairsOnce) {
  engine::World world;
  engine::LogCapture log;
  XModelMorphAsset a;
  a.keys = {T(0), T(1), T(1)};
  a.values = {1.1f, 0.9f};
  // The first call to Target builds the map. The third key has no value and is left out without an
  // error, as the check on the log shows.
  const auto& map = *a.Target();
  EXPECT_EQ(map, (XModelMorph::Factors{{T(0), 1.1f}, {T(1), 0.9f}}));
  EXPECT_TRUE(log.Texts(engine::LogType::Error).empty());
  // Both lists are changed after the map was built. If the map were built again it would have four
  // pairs, so a size of 2 proves that the first result is kept.
  a.keys.push_back(T(5));
  a.values = {2, 2, 2, 2};
  EXPECT_EQ(a.Target()->size(), 2u);  // built once

  XModelMorphAsset b;
  b.keys = {T(2), T(2), T(3)};
  b.values = {0.5f, 0.7f, 0.9f};
  // The key 2 appears with 0.5 and then with 0.7. The first value stays, and the third pair is
  // still taken after the repeated one.
  EXPECT_EQ(*b.Target(), (XModelMorph::Factors{{T(2), 0.5f}, {T(3), 0.9f}}));
  // The log has been capturing since the start of the test, so one error in all also means that
  // the first asset added none.
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);

  // Writing the map rebuilds both lists in its order.
  b.SetTarget(std::make_shared<XModelMorph::Factors>(XModelMorph::Factors{{T(9), 1.5f}, {T(4), 1.2f}}));
  // The factors were given as 9 and then 4, but the lists come out sorted by key, 4 before 9, with
  // each value moved along with its key.
  EXPECT_EQ(b.keys, (std::vector<T>{T(4), T(9)}));
  EXPECT_EQ(b.values, (std::vector<float>{1.2f, 1.5f}));
  // Setting the map also replaces the one built earlier from the lists; otherwise key 9 would be
  // missing here.
  EXPECT_EQ(b.Target()->at(T(9)), 1.5f);
  b.SetTarget(nullptr);
  // A null map counts as an empty one for the lists: both are cleared and no old pairs stay
  // behind.
  EXPECT_TRUE(b.keys.empty() && b.values.empty());
}

TEST(MorphAsset, FromABundle) {
  engine::World world;
  XMapBundleTypes::Register();
  engine::jet::Writer w("morphs.jet");
  // Three keys are saved with two values. The third key repeats the first one but has no value, so
  // it is cut off as unpaired.
  w.AddData("assets/res/morph_tall.asset", "XModelMorphAsset",
            {{"data_name", WriteValue::String("tall")},
             {"keys", WriteValue::Array({WriteValue::Int(4), WriteValue::Int(6), WriteValue::Int(4)})},
             {"values", WriteValue::Array({WriteValue::Float(1.2f), WriteValue::Float(1.1f)})}});
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto asset = bundle->LoadAsset<XModelMorphAsset>("morph_tall");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->data_name, "tall");
  // Loading keeps the lists as they were saved, uneven lengths included. The pairing happens only
  // when Target is called, and it gives two entries.
  EXPECT_EQ(asset->keys.size(), 3u);
  EXPECT_EQ(*asset->Target(), (XModelMorph::Factors{{T(4), 1.2f}, {T(6), 1.1f}}));
}

}  // namespace
