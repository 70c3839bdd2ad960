// Area masks: the gray-mask record the scripts size and fill, and the sprite component that
// checks its set-up and hands the mask texture to its sprite through a property block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "map/XMapBundleTypes.h"
#include "map/XSpriteAreaMask.h"
#include "ui/XAreaMaskMeta.h"

namespace {

using engine::Vector4;
using Masks = std::vector<Vector4>;

// A new entry at index i starts as (0, 0, i + 1, 0). Growing from one entry to three therefore
// adds z = 2 and z = 3, whatever the kept entry holds.
TEST(AreaMaskMeta, RebuildingCutsFromTheEndOrAppendsNumberedEntries) {
  XAreaMaskMeta meta;
  meta.RebuildMasksGroup(3);
  EXPECT_EQ(meta.grayMasks, (Masks{{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}}));
  meta.SetGrayMasks(0, 7, 8, 9, 10);
  meta.RebuildMasksGroup(1);
  EXPECT_EQ(meta.grayMasks, (Masks{{7, 8, 9, 10}}));
  meta.RebuildMasksGroup(3);  // the kept entry keeps its values; the new ones are numbered by position
  EXPECT_EQ(meta.grayMasks, (Masks{{7, 8, 9, 10}, {0, 0, 2, 0}, {0, 0, 3, 0}}));
  meta.RebuildMasksGroup(3);
  EXPECT_EQ(meta.grayMasks.size(), 3u);
  // A negative count acts like 0 and empties the list.
  meta.RebuildMasksGroup(-2);
  EXPECT_TRUE(meta.grayMasks.empty());
}

TEST(AreaMaskMeta, ACountPastTheCapIsRefusedWithAnErrorAndTheListKept) {
  // The cap is static and shared by every record, so it is saved here and put back at the end;
  // otherwise later tests would run with a cap of 4.
  const int32_t saved = XAreaMaskMeta::gMaxMasksGroup;
  XAreaMaskMeta::gMaxMasksGroup = 4;
  XAreaMaskMeta meta;
  meta.RebuildMasksGroup(2);
  engine::LogCapture log;
  meta.RebuildMasksGroup(5);
  // The largest 32-bit signed count must be refused before the list grows, and adding 1 to it on
  // the way would overflow.
  meta.RebuildMasksGroup(2147483647);
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 2u);
  EXPECT_EQ(meta.grayMasks.size(), 2u);
  // The cap itself is still allowed: 4 passes where 5 was refused.
  meta.RebuildMasksGroup(4);
  EXPECT_EQ(meta.grayMasks.size(), 4u);
  XAreaMaskMeta::gMaxMasksGroup = saved;
}

TEST(AreaMaskMeta, GrayMasksStoreTheNearestFloatAndIgnoreIndicesOutsideTheList) {
  XAreaMaskMeta meta;
  meta.RebuildMasksGroup(3);
  // 4294967295 is 2^32 - 1, whose nearest float is 2^32. 16777217 is 2^24 + 1, halfway between two
  // floats, and the tie goes to the even one, 16777216.
  meta.SetGrayMasks(0, 4294967295u, 0, 0, 16777217u);
  EXPECT_EQ(meta.grayMasks[0], (Vector4{4294967296.0f, 0, 0, 16777216.0f}));
  for (int index : {3, -1}) meta.SetGrayMasks(index, 1, 1, 1, 1);
  EXPECT_EQ(meta.grayMasks, (Masks{{4294967296.0f, 0, 0, 16777216.0f}, {0, 0, 2, 0}, {0, 0, 3, 0}}));
}

struct SpriteAreaMask : ::testing::Test {
  engine::World world;
  static std::shared_ptr<engine::Material> Shaded(const char* shader) {
    return engine::Material::Create(engine::Shader::Create(shader));
  }
  // An inactive object with a sprite drawn with `mat` (none: no sprite renderer) and the mask.
  XSpriteAreaMask* Make(bool sprite, std::shared_ptr<engine::Material> mat) {
    engine::GameObject* go = engine::GameObject::Create("mask");
    // The object is switched off before the components are added, so the mask's set-up check waits
    // until the test activates it.
    go->SetActive(false);
    if (sprite) go->AddComponent<engine::SpriteRenderer>()->set_sharedMaterial(std::move(mat));
    return go->AddComponent<XSpriteAreaMask>();
  }
};

// Each case passes the checks before its own and fails the next one: sprite renderer, material,
// shader, shader name. The last case passes them all.
TEST_F(SpriteAreaMask, EnablingChecksTheSetUpInOrderAndSwitchesOffOnTheFirstError) {
  struct Case {
    bool sprite;
    std::shared_ptr<engine::Material> mat;
    const char* error;  // nullptr: set up
  };
  for (const Case& c : {
           Case{false, nullptr, "XSpriteAreaMask need SpriteRenderer | mask"},
           Case{true, nullptr, "XSpriteAreaMask need material | mask"},
           Case{true, engine::Material::Create(XSpriteAreaMask::kShader), "XSpriteAreaMask material need shader | mask"},
           Case{true, Shaded("Sprites/Default"), "XSpriteAreaMask material wrong shader | Sprites/Default"},
           Case{true, Shaded(XSpriteAreaMask::kShader), nullptr},
       }) {
    XSpriteAreaMask* m = Make(c.sprite, c.mat);
    engine::LogCapture log;
    // Activating the object runs the check, so the log capture has to be in place already.
    m->gameObject()->SetActive(true);
    const auto errors = log.Texts(engine::LogType::Error);
    if (c.error) {
      // Comparing the whole list proves that checking stops at the first failure: a missing sprite
      // must not also report a missing material.
      EXPECT_EQ(errors, std::vector<std::string>{c.error});
      EXPECT_FALSE(m->enabled()) << c.error;
      EXPECT_EQ(m->areaMaskBlock(), nullptr);
    } else {
      EXPECT_TRUE(errors.empty());
      EXPECT_TRUE(m->enabled());
      EXPECT_NE(m->areaMaskBlock(), nullptr);
      EXPECT_EQ(m->spriteRender.Get(), m->gameObject()->GetComponent<engine::SpriteRenderer>());
    }
  }
}

TEST_F(SpriteAreaMask, ATextureSetBeforeTheFirstEnableIsOnlyStored) {
  XSpriteAreaMask* m = Make(true, Shaded(XSpriteAreaMask::kShader));
  EXPECT_EQ(m->areaGroupMask(), engine::Texture2D::blackTexture());
  auto tex = engine::Texture2D::Create(2, 2);
  m->set_areaGroupMask(tex);
  engine::SpriteRenderer* sprite = m->gameObject()->GetComponent<engine::SpriteRenderer>();
  engine::MaterialPropertyBlock others;
  others.SetColor("_Color", engine::Color(1, 0, 0, 1));
  // Gives the sprite a value from elsewhere, so the later colour check can tell merging into the
  // block from replacing it.
  sprite->SetPropertyBlock(others);
  m->gameObject()->SetActive(true);
  EXPECT_EQ(m->areaGroupMask(), tex);
  // Enabling does not push the stored texture; the sprite gets it only on a later assignment or
  // through UpdateRenderMaterial.
  EXPECT_FALSE(sprite->propertyBlock().Has("_AreaMask"));
  m->set_areaGroupMask(tex);  // assigned again after enabling: reaches the sprite, others' values kept
  EXPECT_EQ(sprite->propertyBlock().GetTexture("_AreaMask"), tex.get());
  EXPECT_EQ(sprite->propertyBlock().GetColor("_Color"), engine::Color(1, 0, 0, 1));
  m->set_areaGroupMask(nullptr);
  // A null texture reaches the sprite as the black one, so the block does not keep the previous
  // mask.
  EXPECT_EQ(sprite->propertyBlock().GetTexture("_AreaMask"), engine::Texture2D::blackTexture().get());
  sprite->ClearPropertyBlock();
  // Clearing the block also dropped the mask, and this call writes the current texture back
  // without a new assignment.
  m->UpdateRenderMaterial();
  EXPECT_EQ(sprite->propertyBlock().GetTexture("_AreaMask"), engine::Texture2D::blackTexture().get());
}

TEST_F(SpriteAreaMask, AScenePrefabCarriesItsSpriteAndGrayMasks) {
  using engine::jet::WriteValue;
  XMapBundleTypes::Register();
  auto v4 = [](float x, float y, float z, float w) {
    return WriteValue::Floats(engine::jet::ValueType::Vector4, {x, y, z, w});
  };
  std::vector<engine::jet::WriteObject> o(1);
  o[0].name = "masked";
  // Saved inactive, the copy is not enabled on creation, so the set-up check does not run on a
  // sprite that was given no material.
  o[0].active = false;
  o[0].components = {
      engine::jet::WriteComponent{"SpriteRenderer", true, {}},
      engine::jet::WriteComponent{
          "XSpriteAreaMask",
          true,
          {{"spriteRender", WriteValue::Object(0)},
           {"areaMaskMeta",
            WriteValue::Record({{"grayMasks", WriteValue::Array({v4(1, 2, 3, 4), v4(0, 0, 2, 0)})}})}}}};
  engine::jet::Writer w("map_mask.jet");
  w.AddTemplate("assets/res/map/mask.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("mask");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* m = copy->GetComponent<XSpriteAreaMask>();
  ASSERT_NE(m, nullptr);
  // The saved reference has to resolve to the copy's own sprite renderer, not the template's.
  EXPECT_EQ(m->spriteRender.Get(), copy->GetComponent<engine::SpriteRenderer>());
  EXPECT_EQ(m->areaMaskMeta->grayMasks, (Masks{{1, 2, 3, 4}, {0, 0, 2, 0}}));
  m->areaMaskMeta->RebuildMasksGroup(0);  // the copy's record is its own
  EXPECT_EQ(prefab->GetComponent<XSpriteAreaMask>()->areaMaskMeta->grayMasks.size(), 2u);
}

}  // namespace
