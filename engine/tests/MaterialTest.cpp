/*
 * Checks how materials, property blocks and renderers keep shader values, and when handles to
 * engine objects go absent. Values are set by name on a Material or a MaterialPropertyBlock and
 * read back directly, through a renderer or through a snapshot. A renderer takes its own copy of a
 * block, whereas its materials are shared with whoever else uses them, clones included.
 */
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
  // Switching on a keyword that is already on keeps its first place, so the list stays B, A.
  m->EnableKeyword("B");
  EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"B", "A"}));
  m->DisableKeyword("B");
  // Switching off a keyword that was never on changes nothing.
  m->DisableKeyword("missing");
  EXPECT_FALSE(m->IsKeywordEnabled("B"));
  EXPECT_TRUE(m->IsKeywordEnabled("A"));
  EXPECT_EQ(m->shaderName(), "Tovrin/Model");
}

TEST(Material, PropertiesByKindWithNeutralValuesWhenMissing) {
  auto m = engine::Material::Create("s");
  EXPECT_FALSE(m->HasProperty("_Cutoff"));
  // A missing name reads as zero, a clear colour or no texture; HasProperty is the way to tell it
  // from a value that was set to zero.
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
  // The local pointer still owns the texture, so the null below comes from its destroyed state and
  // not from freed memory.
  engine::DestroyImmediate(tex.get());
  EXPECT_EQ(m->mainTexture(), nullptr);  // a destroyed texture reads as none
}

TEST(Material, RenderersShareTheirMaterialsAndClonesKeepThem) {
  engine::World world;
  auto* go = engine::GameObject::Create("model");
  auto* r = go->AddComponent<engine::MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial(), nullptr);
  auto a = engine::Material::Create("a"), b = engine::Material::Create("b");
  // A renderer without materials gains its first slot this way.
  r->set_sharedMaterial(a);
  ASSERT_EQ(r->sharedMaterials().size(), 1u);
  // Empty slots are allowed and keep their position; after the next line the slots are b, none, b.
  r->set_sharedMaterials({a, nullptr, b});
  r->set_sharedMaterial(b);  // replaces the first slot only
  ASSERT_EQ(r->sharedMaterials().size(), 3u);
  EXPECT_EQ(r->sharedMaterial(), b.get());
  EXPECT_EQ(r->sharedMaterials()[2], b);

  auto* copy = engine::Instantiate(go)->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(copy, nullptr);
  // Compares pointers: Instantiate copies the slots, not the materials behind them.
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
  // Vectors and colours read each other component by component, x to r up to w to a.
  EXPECT_EQ(m->GetColor("_V"), engine::Color(1, 2, 3, 4));
  EXPECT_EQ(m->GetMatrix("_M"), mx);
  EXPECT_EQ(m->GetMatrix("_Missing"), engine::Matrix4x4::identity());
  EXPECT_EQ(m->GetVectorArray("_A").size(), 2u);
  EXPECT_EQ(m->GetTextureScale("_MainTex"), engine::Vector2(2, 3));
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), engine::Vector2(0.5f, 0.25f));
  // Scale and offset are also readable as one vector under the texture's name plus "_ST": scale in
  // x and y, offset in z and w. A texture without them has scale 1, 1.
  EXPECT_EQ(m->GetVector("_MainTex_ST"), engine::Vector4(2, 3, 0.5f, 0.25f));
  EXPECT_EQ(m->GetTextureScale("_Other"), engine::Vector2(1, 1));

  // A snapshot is shared until the next change.
  auto a = m->Snapshot();
  EXPECT_EQ(m->Snapshot(), a);
  // The change makes the next snapshot a new one, while the earlier snapshot goes on reading the
  // old value 1.
  m->SetFloat("_Enable", 0);
  EXPECT_NE(m->Snapshot(), a);
  EXPECT_EQ(a->GetInt("_Enable"), 1);

  m->set_enableInstancing(true);
  EXPECT_TRUE(m->enableInstancing());
  EXPECT_EQ(engine::Material::Create("UI/Default")->shader(), engine::Shader::Find("UI/Default"));
  // An unknown shader name still gives a material, but one whose shader is null.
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
  // The ID is the layer's place in the list given above, so "UIWnd" is 2.
  EXPECT_EQ(r->sortingLayerID(), 2);
  // An unknown name falls back to "Default" instead of keeping the former layer.
  r->set_sortingLayerName("NoSuchLayer");
  EXPECT_EQ(r->sortingLayerName(), "Default");
  r->set_sortingLayerID(2);
  EXPECT_EQ(r->sortingLayerName(), "UIWnd");
  // An empty list still leaves the "Default" layer.
  engine::SortingLayer::SetLayers({});
  EXPECT_EQ(engine::SortingLayer::layers(), std::vector<std::string>{"Default"});

  r->set_lightmapIndex(3);
  r->set_lightmapScaleOffset({0.5f, 0.5f, 0.25f, 0});
  r->set_isPartOfStaticBatch(true);
  r->set_bounds(engine::Bounds({0, 0, 0}, {2, 2, 2}));
  // Instantiate must carry over the lightmap, sorting, batching, bounds and property block
  // settings.
  auto* copy = engine::Instantiate(r->gameObject())->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(copy->lightmapIndex(), 3);
  EXPECT_EQ(copy->sortingOrder(), 300);
  EXPECT_TRUE(copy->isPartOfStaticBatch());
  EXPECT_EQ(copy->bounds().size(), engine::Vector3(2, 2, 2));
  EXPECT_TRUE(copy->HasPropertyBlock());
}

// A block copied onto a renderer again each frame is assigned in place when the names and kinds
// match; any other difference (a name more or less, another kind, a texture or an array) must
// still give exactly the source's values.
TEST(Renderer, PropertyBlockCopiesGiveTheSourcesValuesWhateverTheRenderersHeld) {
  engine::World world;
  auto* r = engine::GameObject::Create("r")->AddComponent<engine::MeshRenderer>();
  auto texture = engine::Texture2D::Create(2, 2);
  engine::MaterialPropertyBlock base;
  base.SetVector("_AnimFrameUV", {0.25f, 0.5f, 0, 0});
  base.SetFloat("_PrevAnimTransition", 1);
  r->SetPropertyBlock(base);

  struct Case {
    const char* what;
    // A plain function pointer is enough, as the generic lambdas below capture nothing.
    void (*change)(engine::MaterialPropertyBlock&, const std::shared_ptr<engine::Texture2D>&);
  };
  const Case cases[] = {
      {"same names and kinds", [](auto& b, auto&) { b.SetVector("_AnimFrameUV", {0.75f, 0.125f, 1, 2}); }},
      {"a name more", [](auto& b, auto&) { b.SetColor("_MainColor", engine::Color::red()); }},
      {"another kind", [](auto& b, auto&) { b.SetInt("_PrevAnimTransition", 3); }},
      {"a texture", [](auto& b, auto& t) { b.SetTexture("_AnimTex", t); }},
      {"an array", [](auto& b, auto&) { b.SetVectorArray("_Bones", {{1, 2, 3, 4}, {5, 6, 7, 8}}); }},
      {"a matrix", [](auto& b, auto&) { b.SetMatrix("_Pose", engine::Matrix4x4::identity()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the base and differs from it in one respect, so a failure points to
    // that one kind of difference.
    engine::MaterialPropertyBlock block = base;
    c.change(block, texture);
    r->SetPropertyBlock(block);
    engine::MaterialPropertyBlock read;
    r->GetPropertyBlock(read);
    // All names are compared in each case, including those the case never sets, so a value left
    // over from an earlier case would show up.
    EXPECT_EQ(read.size(), block.size());
    EXPECT_EQ(read.GetVector("_AnimFrameUV"), block.GetVector("_AnimFrameUV"));
    EXPECT_EQ(read.GetFloat("_PrevAnimTransition"), block.GetFloat("_PrevAnimTransition"));
    EXPECT_EQ(read.GetInt("_PrevAnimTransition"), block.GetInt("_PrevAnimTransition"));
    EXPECT_EQ(read.GetColor("_MainColor"), block.GetColor("_MainColor"));
    EXPECT_EQ(read.GetTexture("_AnimTex"), block.GetTexture("_AnimTex"));
    EXPECT_EQ(read.GetVectorArray("_Bones").size(), block.GetVectorArray("_Bones").size());
    EXPECT_EQ(read.Has("_Pose"), block.Has("_Pose"));
    // Going back must drop the added name or the changed kind, which is why the size has to return
    // to 2.
    r->SetPropertyBlock(base);  // and back to the first layout
    r->GetPropertyBlock(read);
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read.GetVector("_AnimFrameUV"), engine::Vector4(0.25f, 0.5f, 0, 0));
  }
  // One call before the loop and two in each of the six cases: 1 + 6 x 2 = 13.
  EXPECT_EQ(r->propertyBlockApplyCount(), 13);

  engine::MaterialPropertyBlock self = base;
  const engine::MaterialPropertyBlock& alias = self;
  // Assigning a block to itself, here through a reference, must leave its values intact.
  self = alias;
  EXPECT_EQ(self.GetFloat("_PrevAnimTransition"), 1);
}

// Handles read their object without locking it: they must still go absent when the object is
// destroyed while others hold it, and when it is freed, through converted handles too.
TEST(Ref, AbsentOnceTheObjectIsDestroyedOrFreedThroughEveryHandle) {
  auto held = engine::Material::Create("UI/Default");
  engine::Ref<engine::Material> heldRef(held);
  // The object is destroyed but its memory is still owned by the local pointer; both Get and Lock
  // must report it as absent all the same.
  engine::DestroyImmediate(held.get());
  EXPECT_EQ(heldRef.Get(), nullptr);
  EXPECT_EQ(heldRef.Lock(), nullptr);

  auto material = engine::Material::Create("UI/Default");
  engine::Ref<engine::Material> ref(material);
  // Converting to a base type gives a handle on the same object, so it has to expire together with
  // the first one.
  engine::Ref<engine::Object> base(ref);
  EXPECT_EQ(base.Get(), material.get());
  EXPECT_TRUE(base.SameAs(engine::Ref<engine::Object>(material.get())));
  // Drops the only owner, which frees the material: handles do not keep their object alive.
  material.reset();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(base);
  EXPECT_EQ(base.Lock(), nullptr);
  EXPECT_FALSE(engine::Ref<engine::Object>(ref));  // made from a handle already expired
  ref.Reset();
  EXPECT_EQ(ref.Raw(), nullptr);
}

// Plain values sit in slots (the first few inside the set, more on the heap) and matrices,
// arrays and textures apart: a name moving between the two, sets past the inline room, and
// copies, moves, merges and snapshots of both must all read back as one set sorted by name id.
TEST(Material, PropertySetsKeepOneValuePerNameAcrossKindsAndSizes) {
  auto texture = engine::Texture2D::Create(2, 2);
  engine::MaterialPropertyBlock block;
  // Deliberately out of order. Each name gets its place in this list as value, so "_P1" holds 1
  // and "_P4" holds 7.
  const char* names[] = {"_P5", "_P1", "_P7", "_P3", "_P0", "_P6", "_P2", "_P4"};
  for (int i = 0; i < 8; ++i) block.SetFloat(names[i], static_cast<float>(i));
  EXPECT_EQ(block.size(), 8u);
  block.SetTexture("_P3", texture);  // a float replaced by a texture, and back
  block.SetMatrix("_P6", engine::Matrix4x4::Translate({1, 2, 3}));
  // Setting another kind under a known name replaces the old value, so the count stays at 8 and
  // reading the former kind gives its neutral value.
  EXPECT_EQ(block.size(), 8u);
  EXPECT_EQ(block.GetFloat("_P3"), 0.0f);
  EXPECT_EQ(block.GetTexture("_P3"), texture.get());
  block.SetColor("_P6", engine::Color::red());
  EXPECT_EQ(block.GetMatrix("_P6"), engine::Matrix4x4::identity());
  EXPECT_EQ(block.GetVector("_P6"), engine::Vector4(1, 0, 0, 1));

  engine::MaterialPropertyBlock copy = block, moved, small;
  small.SetInt("_P1", 9);
  moved = std::move(small);
  // The 9 stored under "_P1" gives way to the 1 from the merged set, as the loop below confirms.
  moved.Merge(copy);  // onto a smaller set: replaces _P1, adds the rest
  engine::MaterialPropertyBlock grown;
  grown.SetInt("_P1", 9);
  grown = copy;  // an inline set taking a spilled one
  for (const engine::MaterialPropertyBlock* b : {&copy, &moved, &grown}) {
    const engine::PropertySnapshot shot = b->Snapshot();
    ASSERT_EQ(shot.size(), 8u);
    // Strictly rising ids prove both the sorting and that no name appears twice.
    for (std::size_t i = 1; i < shot.size(); ++i) EXPECT_LT(shot.values[i - 1].first, shot.values[i].first);
    EXPECT_EQ(shot.GetFloat("_P1"), 1.0f);
    EXPECT_EQ(shot.GetFloat("_P4"), 7.0f);
    EXPECT_EQ(shot.GetTexture("_P3"), texture.get());
    EXPECT_EQ(shot.GetColor("_P6"), engine::Color::red());
  }
  copy.Clear();
  EXPECT_TRUE(copy.empty());
  EXPECT_FALSE(copy.Has("_P3"));
  // A cleared set can be filled again and counts from zero.
  copy.SetFloat("_P0", 2);
  EXPECT_EQ(copy.size(), 1u);
}

}  // namespace
