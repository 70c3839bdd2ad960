// The UI root's material table and the extensions that feed the game's shaders through
// property blocks of their own.
#include <gtest/gtest.h>

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "ui/XUICardXChapterGroundExt.h"
#include "ui/XUIHpFillExt.h"
#include "ui/XUIMeta.h"

namespace {

struct UIExtensions : ::testing::Test {
  engine::World world;
  ~UIExtensions() override { ZelmoraLauncher::Zelmora_XUIRoot = {}; }
  XUIMeta* MakeRoot() {
    engine::GameObject* root = engine::GameObject::Create("XUIRoot");
    ZelmoraLauncher::Zelmora_XUIRoot = root;
    return root->AddComponent<XUIMeta>();
  }
};

TEST_F(UIExtensions, TheRootTableFindsTheFirstEntryOfANameAndNothingWithoutARoot) {
  EXPECT_EQ(XUIMeta::DoFindMaterial("a"), nullptr);
  XUIMeta* meta = MakeRoot();
  auto a1 = engine::Material::Create("A"), a2 = engine::Material::Create("A2"),
       b = engine::Material::Create("B");
  meta->AddMaterial("a", a1);
  meta->AddMaterial("b", b);
  meta->AddMaterial("a", a2);
  // Scene data with a name past the materials.
  meta->matNameList.push_back("orphan");
  EXPECT_EQ(XUIMeta::DoFindMaterial("a"), a1);
  EXPECT_EQ(XUIMeta::DoFindMaterial("b"), b);
  EXPECT_EQ(XUIMeta::DoFindMaterial("orphan"), nullptr);
  EXPECT_EQ(XUIMeta::DoFindMaterial("A"), nullptr);
  meta->Clear();
  EXPECT_EQ(XUIMeta::DoFindMaterial("a"), nullptr);
}

TEST_F(UIExtensions, TheChapterGroundWritesTheLevelsBandOnlyOnceBothTexturesAreSet) {
  auto chapter = engine::Material::Create("QV/Chapter");
  MakeRoot()->AddMaterial("cardxchapter", chapter);
  engine::GameObject* go = engine::GameObject::Create("ground");
  auto* mr = go->AddComponent<engine::MeshRenderer>();
  // Values already on the renderer are taken over.
  engine::MaterialPropertyBlock before;
  before.SetFloat("_Other", 7);
  mr->SetPropertyBlock(before);
  auto* ext = go->AddComponent<XUICardXChapterGroundExt>();
  world.Step(1.0 / 30);
  EXPECT_EQ(mr->sharedMaterial(), chapter.get());

  ext->set_lv(1);
  ext->set_mainTex(engine::Texture2D::Create(2, 2));
  EXPECT_FALSE(mr->propertyBlock().Has("_Max"));
  ext->set_maskTex(engine::Texture2D::Create(2, 2));
  const auto& block = mr->propertyBlock();
  EXPECT_FLOAT_EQ(block.GetFloat("_Min"), -0.0001f);
  EXPECT_FLOAT_EQ(block.GetFloat("_Max"), 12.0f / 255.0f - 0.0001f);
  EXPECT_EQ(block.GetTexture("_MainTex"), ext->mainTex().get());
  EXPECT_EQ(block.GetTexture("_MaskTex"), ext->maskTex().get());
  EXPECT_FLOAT_EQ(block.GetFloat("_Other"), 7);
  ext->set_lv(3);
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Min"), 2.0f / 255.0f * 12.0f - 0.0001f);
  engine::DestroyImmediate(ext);
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Max"), 3.0f / 255.0f * 12.0f - 0.0001f);
}

TEST_F(UIExtensions, TheHealthBarSetsItsValuesOnItsRendererWhenItHasOne) {
  engine::GameObject* go = engine::GameObject::Create("bar");
  auto* hp = go->AddComponent<XUIHpFillExt>();
  hp->set_fill(0.25f);  // no renderer yet: kept in the block only
  ASSERT_NE(hp->propertyBlock(), nullptr);
  EXPECT_FLOAT_EQ(hp->propertyBlock()->GetFloat("_Progress"), 0.25f);
  auto* mr = go->AddComponent<engine::MeshRenderer>();
  hp->render = mr;
  world.Step(1.0 / 30);  // starts: applies
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Progress"), 0.25f);
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Horizontal"), 0);
  EXPECT_EQ(mr->propertyBlock().GetColor("_Color"), engine::Color::white());
  hp->set_horizontal(true);
  hp->set_imgColor(engine::Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Horizontal"), 1);
  EXPECT_EQ(mr->propertyBlock().GetColor("_Color"), engine::Color(1, 0, 0, 1));
}

}  // namespace
