#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/SortingLayer.h"
#include "engine/Texture2D.h"
#include "engine/World.h"

namespace {

TEST(Material, KeywordsKeepOneEntryEachInTheOrderSwitchedOn) {
  auto m = engine::Material::Create("Tovrin/Model");
  m->EnableKeyword("B");
  m->EnableKeyword("A");
  m->EnableKeyword("B");
  EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"B", "A"}));
  m->DisableKeyword("B");
  m->DisableKeyword("missing");
  EXPECT_FALSE(m->IsKeywordEnabled("B"));
  EXPECT_TRUE(m->IsKeywordEnabled("A"));
  EXPECT_EQ(m->shaderName(), "Tovrin/Model");
}

TEST(Material, PropertiesByKindWithNeutralValuesWhenMissing) {
  auto m = engine::Material::Create("s");
  EXPECT_FALSE(m->HasProperty("_Cutoff"));
  EXPECT_EQ(m->GetFloat("_Cutoff"), 0.0f);
  EXPECT_EQ(m->GetColor("_Color"), engine::Color::clear());
  EXPECT_EQ(m->mainTexture(), nullptr);
  m->SetFloat("_Cutoff", 0.5f);
  m->SetFloat("_Cutoff", 0.25f);
  m->SetColor("_Color", engine::Color::red());
  auto tex = std::make_shared<engine::Texture2D>(2, 2);
  m->set_mainTexture(tex);
  EXPECT_TRUE(m->HasProperty("_Cutoff") && m->HasProperty("_Color") && m->HasProperty("_MainTex"));
  EXPECT_EQ(m->GetFloat("_Cutoff"), 0.25f);
  EXPECT_EQ(m->GetColor("_Color"), engine::Color::red());
  EXPECT_EQ(m->GetTexture("_MainTex"), tex.get());
  engine::DestroyImmediate(tex.get());
  EXPECT_EQ(m->mainTexture(), nullptr);  // a destroyed texture reads as none
}

TEST(Material, RenderersShareTheirMaterialsAndClonesKeepThem) {
  engine::World world;
  auto* go = engine::GameObject::Create("model");
  auto* r = go->AddComponent<engine::MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial(), nullptr);
  auto a = engine::Material::Create("a"), b = engine::Material::Create("b");
  r->set_sharedMaterial(a);
  ASSERT_EQ(r->sharedMaterials().size(), 1u);
  r->set_sharedMaterials({a, nullptr, b});
  r->set_sharedMaterial(b);  // replaces the first slot only
  ASSERT_EQ(r->sharedMaterials().size(), 3u);
  EXPECT_EQ(r->sharedMaterial(), b.get());
  EXPECT_EQ(r->sharedMaterials()[2], b);

  auto* copy = engine::Instantiate(go)->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->sharedMaterials(), r->sharedMaterials());
  b->EnableKeyword("K");  // one material, seen by both
  EXPECT_TRUE(copy->sharedMaterial()->IsKeywordEnabled("K"));
}

TEST(Material, EveryValueKindAndTheShadersDeclaredProperties) {
  auto shader = engine::Shader::Create("Test/Clip", {"_Enable", "_MainTex"}, 2);
  auto m = engine::Material::Create(shader);
  EXPECT_EQ(m->shader(), shader.get());
  EXPECT_EQ(m->shaderName(), "Test/Clip");
  EXPECT_EQ(m->passCount(), 2);
  EXPECT_TRUE(m->HasProperty("_Enable"));  // declared, never set
  EXPECT_FALSE(m->HasProperty("_Other"));

  m->SetInt("_Enable", 1);
  m->SetVector("_V", {1, 2, 3, 4});
  engine::Matrix4x4 mx = engine::Matrix4x4::Translate({1, 2, 3});
  m->SetMatrix("_M", mx);
  m->SetVectorArray("_A", {{1, 0, 0, 0}, {0, 1, 0, 0}});
  m->SetTextureScale("_MainTex", {2, 3});
  m->SetTextureOffset("_MainTex", {0.5f, 0.25f});
  EXPECT_EQ(m->GetInt("_Enable"), 1);
  EXPECT_EQ(m->GetFloat("_Enable"), 1.0f);  // ints and floats read each other
  EXPECT_EQ(m->GetColor("_V"), engine::Color(1, 2, 3, 4));
  EXPECT_EQ(m->GetMatrix("_M"), mx);
  EXPECT_EQ(m->GetMatrix("_Missing"), engine::Matrix4x4::identity());
  EXPECT_EQ(m->GetVectorArray("_A").size(), 2u);
  EXPECT_EQ(m->GetTextureScale("_MainTex"), engine::Vector2(2, 3));
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), engine::Vector2(0.5f, 0.25f));
  EXPECT_EQ(m->GetVector("_MainTex_ST"), engine::Vector4(2, 3, 0.5f, 0.25f));
  EXPECT_EQ(m->GetTextureScale("_Other"), engine::Vector2(1, 1));

  // A snapshot is shared until the next change.
  auto a = m->Snapshot();
  EXPECT_EQ(m->Snapshot(), a);
  m->SetFloat("_Enable", 0);
  EXPECT_NE(m->Snapshot(), a);
  EXPECT_EQ(a->GetInt("_Enable"), 1);

  m->set_enableInstancing(true);
  EXPECT_TRUE(m->enableInstancing());
  EXPECT_EQ(engine::Material::Create("UI/Default")->shader(), engine::Shader::Find("UI/Default"));
  EXPECT_EQ(engine::Material::Create("QV/NotInTheEngine")->shader(), nullptr);
}

TEST(Renderer, PropertyBlocksSortingLightmapAndBatching) {
  engine::World world;
  auto* r = engine::GameObject::Create("r")->AddComponent<engine::MeshRenderer>();
  engine::MaterialPropertyBlock block;
  block.SetColor("_ShadowColor", engine::Color::red());
  r->SetPropertyBlock(block);
  block.SetFloat("_Later", 1);  // the renderer keeps a copy
  engine::MaterialPropertyBlock read;
  r->GetPropertyBlock(read);
  EXPECT_EQ(read.GetColor("_ShadowColor"), engine::Color::red());
  EXPECT_FALSE(read.Has("_Later"));

  engine::SortingLayer::SetLayers({"Undefined", "Default", "UIWnd"});
  r->set_sortingLayerName("UIWnd");
  r->set_sortingOrder(300);
  EXPECT_EQ(r->sortingLayerID(), 2);
  r->set_sortingLayerName("NoSuchLayer");
  EXPECT_EQ(r->sortingLayerName(), "Default");
  r->set_sortingLayerID(2);
  EXPECT_EQ(r->sortingLayerName(), "UIWnd");
  engine::SortingLayer::SetLayers({});
  EXPECT_EQ(engine::SortingLayer::layers(), std::vector<std::string>{"Default"});

  r->set_lightmapIndex(3);
  r->set_lightmapScaleOffset({0.5f, 0.5f, 0.25f, 0});
  r->set_isPartOfStaticBatch(true);
  r->set_bounds(engine::Bounds({0, 0, 0}, {2, 2, 2}));
  auto* copy = engine::Instantiate(r->gameObject())->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(copy->lightmapIndex(), 3);
  EXPECT_EQ(copy->sortingOrder(), 300);
  EXPECT_TRUE(copy->isPartOfStaticBatch());
  EXPECT_EQ(copy->bounds().size(), engine::Vector3(2, 2, 2));
  EXPECT_TRUE(copy->HasPropertyBlock());
}

}  // namespace
