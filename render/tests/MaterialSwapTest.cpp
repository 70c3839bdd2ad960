// Temporary material swaps on renderers, the shadow light's values on map models, and the
// utility's shared materials.
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "foundation/XMapModelBase.h"
#include "render/XMaterialUtility.h"
#include "render/XRenderMatsMgr.h"
#include "render/XShadowLight.h"
#include "render/tests/RenderTestKit.h"

namespace {

using engine::Material;
using MaterialList = XRenderMatsInfo::MaterialList;

std::shared_ptr<Material> Named(const std::string& name) {
  auto m = Material::Create("UI/Default");
  m->set_name(name);
  return m;
}

// The original is shared with the fixture, so the tests can check a restore by pointer and not
// merely by name.
struct MaterialSwaps : rendertest::RenderFixture {
  engine::MeshRenderer* renderer = nullptr;
  std::shared_ptr<Material> original = Named("original");
  XRenderMatsMgr mgr{nullptr};
  MaterialSwaps() {
    renderer = engine::GameObject::Create("item")->AddComponent<engine::MeshRenderer>();
    renderer->set_sharedMaterials({original});
  }
};

// The manager has to keep what the renderer held before the first swap. If the second swap saved
// the current list instead, the restore would give back clipA and not the original.
TEST_F(MaterialSwaps, TwoSwapsThenARestoreGiveTheFirstMaterials) {
  auto first = std::make_shared<MaterialList>(MaterialList{Named("clipA")});
  auto second = std::make_shared<MaterialList>(MaterialList{Named("clipB"), Named("clipC")});
  mgr.SetRenderNewMats(renderer, first);
  mgr.SetRenderNewMats(renderer, second);
  EXPECT_EQ(renderer->sharedMaterials(), *second);
  EXPECT_FALSE((*first)[0]->IsDestroyed());  // a dropped list's materials are not destroyed
  mgr.RecoverRenderMats(renderer);
  EXPECT_EQ(renderer->sharedMaterials(), MaterialList{original});
  // Still registered with its replacement list.
  EXPECT_EQ(mgr.FindRenderNewMat(renderer, "clipC"), (*second)[1].get());
  mgr.SetRenderNewMats(renderer, second);
  mgr.RecoverRenderMats();  // every renderer
  EXPECT_EQ(renderer->sharedMaterials(), MaterialList{original});
}

TEST_F(MaterialSwaps, NamesFindTheFirstOfTheirKindAndNullsAreSkipped) {
  auto list = std::make_shared<MaterialList>(MaterialList{nullptr, Named("dup"), Named("dup"), Named("x")});
  mgr.SetRenderNewMats(renderer, list);
  // Position 0 is null and gets no name, but it still counts as a slot. So the first dup is found
  // at 1, and the second one, at 2, is not returned.
  EXPECT_EQ(mgr.FindRenderNewMat(renderer, "dup"), (*list)[1].get());
  EXPECT_EQ(mgr.FindRenderMatsInfo(renderer)->matNameIndexDict->at("dup"), 1);
  EXPECT_EQ(mgr.FindRenderNewMat(renderer, "none"), nullptr);
  EXPECT_EQ(mgr.FindRenderNewMat(nullptr, "dup"), nullptr);
  mgr.SetRenderNewMats(renderer, nullptr);  // nothing happens
  mgr.SetRenderNewMats(nullptr, list);
  EXPECT_EQ(renderer->sharedMaterials(), *list);
  // x was recorded at position 3 and the list now ends at 1, so the lookup has to check the
  // recorded position against the list's present size before it reads.
  list->resize(2);  // the list is the caller's too: a position beyond it is none
  EXPECT_EQ(mgr.FindRenderNewMat(renderer, "x"), nullptr);
}

TEST_F(MaterialSwaps, ClearingDestroysTheReplacementsAndADestroyingClearLeavesItInert) {
  auto list = std::make_shared<MaterialList>(MaterialList{Named("clip")});
  mgr.SetRenderNewMats(renderer, list);
  auto* other = engine::GameObject::Create("gone")->AddComponent<engine::MeshRenderer>();
  auto otherList = std::make_shared<MaterialList>(MaterialList{Named("clip2")});
  auto otherMat = (*otherList)[0];
  mgr.SetRenderNewMats(other, otherList);
  engine::DestroyImmediate(other->gameObject());
  mgr.RecoverRenderMats();  // the destroyed renderer is skipped

  auto clip = (*list)[0];
  mgr.ClearRenderMatsMgr(false);
  // Destruction can wait for the end of a frame, so one step runs before the checks. Both lists
  // go, also the one whose renderer was destroyed earlier.
  world.Step(0.02);
  EXPECT_TRUE(clip->IsDestroyed());
  EXPECT_TRUE(otherMat->IsDestroyed());
  EXPECT_EQ(mgr.FindRenderMatsInfo(renderer), nullptr);
  EXPECT_EQ(renderer->sharedMaterials().size(), 1u);  // clearing does not restore

  mgr.SetRenderNewMats(renderer, std::make_shared<MaterialList>(MaterialList{Named("again")}));
  EXPECT_NE(mgr.FindRenderMatsInfo(renderer), nullptr);
  // The argument makes the difference: after false the manager took a new swap just above, while
  // after true it ignores one, leaves the renderer as it is and registers nothing.
  mgr.ClearRenderMatsMgr(true);
  auto later = std::make_shared<MaterialList>(MaterialList{Named("later")});
  mgr.SetRenderNewMats(renderer, later);
  EXPECT_NE(renderer->sharedMaterials(), *later);
  EXPECT_EQ(mgr.FindRenderNewMat(renderer, "later"), nullptr);
  EXPECT_EQ(mgr.FindRenderMatsInfo(renderer), nullptr);
  mgr.RecoverRenderMats();
  mgr.ClearRenderMatsMgr(false);
}

// The map model as the map layer derives it.
class Model : public XMapModelBase {};

struct ShadowLight : rendertest::RenderFixture {
  XShadowLight* light = engine::GameObject::Create("light")->AddComponent<XShadowLight>();
  Model* model = engine::GameObject::Create("model")->AddComponent<Model>();
  engine::MeshRenderer* part = nullptr;
  ShadowLight() {
    part = model->gameObject()->AddComponent<engine::MeshRenderer>();
    light->shadowLightDir = {0.3f, -1, 0.2f, 0};
  }
};

// The return value says whether the model was changed. The first call writes because the fresh
// model differs from the light, the second finds equal values, and a new colour alone is enough
// for true again.
TEST_F(ShadowLight, AppliesWhatDiffersAndNothingWhenUpToDate) {
  EXPECT_TRUE(light->ApplySlgModelMeta(model));
  EXPECT_EQ(model->shadowFadeOut, engine::Vector4(1, 0, 0, 1));
  EXPECT_EQ(model->bakerMatBlock().GetVector("_ShadowLightDir"), light->shadowLightDir);
  EXPECT_FALSE(light->ApplySlgModelMeta(model));  // equal: nothing changes

  light->shadowColor = {0.2f, 0.1f, 0.1f, 0.5f};
  EXPECT_TRUE(light->ApplySlgModelMeta(model));
  EXPECT_EQ(model->bakerMatBlock().GetColor("_ShadowColor"), light->shadowColor);
  EXPECT_EQ(model->shadowColor, light->shadowColor);
  // The model applies the block to its renderers itself.
  EXPECT_FALSE(part->HasPropertyBlock());
  EXPECT_FALSE(light->ApplySlgModelMeta(nullptr));
}

// The light's on and off state travels in the w of shadowFadeOut, as 1 or 0. Switching off
// therefore counts as a difference by itself, while the new colour is held back from both the
// model and its block.
TEST_F(ShadowLight, SwitchingTheLightReachesAnUpToDateModel) {
  ASSERT_TRUE(light->ApplySlgModelMeta(model));
  light->set_enabled(false);
  light->shadowColor = engine::Color::red();  // not written while off
  EXPECT_TRUE(light->ApplySlgModelMeta(model));
  EXPECT_EQ(model->shadowFadeOut.w, 0.0f);
  EXPECT_EQ(light->shadowFadeOut.w, 0.0f);
  EXPECT_EQ(model->bakerMatBlock().GetVector("_ShadowFadeOut").w, 0.0f);
  EXPECT_NE(model->bakerMatBlock().GetColor("_ShadowColor"), engine::Color::red());
  EXPECT_NE(model->shadowColor, engine::Color::red());

  // Taking over the model's colour leaves no value that differs, so the light can be seen to
  // settle while it is still off.
  light->shadowColor = model->shadowColor;
  EXPECT_FALSE(light->ApplySlgModelMeta(model));
  light->set_enabled(true);
  EXPECT_TRUE(light->ApplySlgModelMeta(model));
  EXPECT_EQ(model->shadowFadeOut.w, 1.0f);
}

// Near 4, neighbouring floats lie about 0.0000005 apart, so 4.000001 is a different number and the
// exact comparison refuses it. The colours differ by about as much in alpha and still count as
// equal, because that comparison has a tolerance.
TEST_F(ShadowLight, ExactVectorAndEngineColourComparisons) {
  EXPECT_TRUE(XShadowLight::Vector4Compare({1, 2, 3, 4}, {1, 2, 3, 4}));
  EXPECT_FALSE(XShadowLight::Vector4Compare({1, 2, 3, 4}, {1, 2, 3, 4.000001f}));
  EXPECT_TRUE(XShadowLight::ColorCompare({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1.000001f}));
}

struct MaterialUtility : rendertest::RenderFixture {
  MaterialUtility() {
    engine::Shader::AddToEngineSet(engine::Shader::Create(XMaterialUtility::SkinGraphicShaderName, {"_Saturation"}));
  }
};

TEST_F(MaterialUtility, SharedMaterialsAreMadeOnFirstReadAndAssignmentForgetsThem) {
  auto gray = XMaterialUtility::SkinGrayGraphicMat();
  ASSERT_TRUE(gray);
  EXPECT_EQ(XMaterialUtility::SkinGrayGraphicMat(), gray);
  XMaterialUtility::set_SkinGrayGraphicMat(nullptr);
  auto again = XMaterialUtility::SkinGrayGraphicMat();
  EXPECT_NE(again, gray);
  EXPECT_EQ(again->GetFloat("_Saturation"), 0.0f);
  // A value of 0 alone could also come from a property that was not set, so its presence is
  // checked too.
  EXPECT_TRUE(again->properties().Has("_Saturation"));
  EXPECT_FALSE(gray->IsDestroyed());  // forgotten, not destroyed

  auto tone = XMaterialUtility::TonemappingColorGradingMat();
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->shaderName(), "Hidden/TonemappingColorGrading");
  XMaterialUtility::ClearMaterialsUtil();
  world.Step(0.02);
  EXPECT_TRUE(tone->IsDestroyed() && again->IsDestroyed());

  // Without its shader the material cannot be made, and the getter answers null. The last call of
  // the test runs in that state and only has to return.
  engine::Shader::RemoveFromEngineSet("Hidden/TonemappingColorGrading");
  EXPECT_EQ(XMaterialUtility::TonemappingColorGradingMat(), nullptr);
  XMaterialUtility::InitMaterialsUtil();
}

}  // namespace
