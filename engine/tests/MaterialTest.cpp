#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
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

}  // namespace
