// A baked unit from a bundle's template: its saved values, its clip records, and references into
// the copy's own tree.
#include <gtest/gtest.h>

#include <vector>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "map/XMapBundleTypes.h"
#include "map/tests/ModelTestKit.h"

namespace {

using engine::jet::ValueType;
using engine::jet::WriteComponent;
using engine::jet::WriteObject;
using engine::jet::WriteValue;

// Builds one saved clip entry for "bakerAnimIdMatList". The position goes in as a four-number
// value of which a Vector2 needs the first two, so x and y are followed by two zeros; the test
// below reads it back as whole numbers in "animTexPos".
WriteValue ClipRecord(int id, bool loop, int frames, float x, float y) {
  return WriteValue::Record({{"animId", WriteValue::Int(id)},
                             {"animLoop", WriteValue::Bool(loop)},
                             {"animFrameCount", WriteValue::Int(frames)},
                             {"animTexPos", WriteValue::Floats(ValueType::Vector2, {x, y, 0, 0})},
                             {"animSkinNameList", WriteValue::Array({WriteValue::String("body")})}});
}

TEST(ModelBundle, AUnitFromATemplatePlaysItsSavedClipsOnItsOwnRenderers) {
  engine::World world;
  XMapBundleTypes::Register();
  // Objects are referred to by their position in this list: Object(1) in the component below and
  // parent = 0 further down mean o[1] and o[0]. Inserting an object in between means renumbering
  // both.
  std::vector<WriteObject> o(2);
  o[0].name = "Unit";
  o[0].components = {WriteComponent{
      "XSLGModelMeta",
      true,
      {{"modelAnimMode", WriteValue::Int(4)},
       {"modelMeshRenderList", WriteValue::Array({WriteValue::Object(1)})},
       {"bakerAnimIdMatList", WriteValue::Array({ClipRecord(1, true, 8, 1, 0), ClipRecord(1, false, 3, 0, 0),
                                                  ClipRecord(21, true, 6, 2, 8)})},
       {"bakerAnimTexSize", WriteValue::Floats(ValueType::Vector2, {4, 32, 0, 0})},
       {"bakerPlayFps", WriteValue::Int(15)},
       {"bakerAnimPlayMode", WriteValue::Int(7)},  // no such mode: the default stays
       {"modelSortingOrderId", WriteValue::Int(4)}}}};
  o[1].name = "Body";
  o[1].parent = 0;
  o[1].components = {WriteComponent{"MeshRenderer", true, {}}};
  engine::jet::Writer w("map_unit.jet");
  w.AddTemplate("assets/res/map/unit.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("unit");
  ASSERT_TRUE(prefab);

  // From here on everything is checked on the copy; the loaded prefab only serves as the source.
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* meta = copy->GetComponent<XSLGModelMeta>();
  ASSERT_NE(meta, nullptr);
  auto* body = copy->transform()->Find("Body")->gameObject()->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(meta->modelMeshRenderList.size(), 1u);
  EXPECT_EQ(meta->modelMeshRenderList[0].Get(), body);  // the copy's own renderer
  EXPECT_EQ(meta->bakerAnimIdList, (std::vector<int32_t>{1, 21}));  // each clip id once
  // Three records were saved with ids 1, 1 and 21. Position 1 now holds clip 21's place (2, 8),
  // not the (0, 0) of the second record with id 1, so that repeated record is gone from this list
  // too and the positions match those of "bakerAnimIdList".
  EXPECT_EQ(meta->bakerAnimIdMatList[1]->animTexPos, engine::Vector2Int(2, 8));
  EXPECT_EQ(meta->bakerAnimIdMatList[0]->animSkinNameList, (std::vector<std::string>{"body"}));
  EXPECT_EQ(meta->bakerAnimPlayMode, XSLGAnimPlayMode::None);
  EXPECT_EQ(meta->modelSortingOrderId, 4);

  // The start offset is a quarter of a clip frame at 15 frames per second, and each step adds half
  // a frame. Five steps give 0.25 + 2.5 = 2.75, which is row 2; the quarter keeps the samples off
  // the frame borders.
  modeltest::StartWithPhase(meta, 0.25f / 15);
  world.StepFrames(5, 0.5 / 15);
  EXPECT_EQ(modeltest::Row(body), 2);
  meta->PlayModelAnim(21);
  meta->bakerAnimTransition = 0;
  world.StepFrames(2, 0.5 / 15);
  // Clip 1 starts at row 0 with 8 frames, so it ends at row 7. A row of 8 or more can only come
  // from clip 21, whose saved position starts there.
  EXPECT_GE(modeltest::Row(body), 8);
}

}  // namespace
