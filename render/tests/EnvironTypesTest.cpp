// The environment components as templates in bundles packed from small contents give them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "render/XLightmapAgent.h"
#include "render/XLightmapMeta.h"
#include "render/XRenderTypes.h"
#include "render/XSkyDomeEnviron.h"
#include "render/XWaterMeta.h"
#include "render/XWaterShore.h"
#include "tools/jet/JetPacker.h"

namespace {

using engine::GameObject;

// Each test stores a few fields as JSON, packs them into a bundle, loads it and examines an
// instantiated copy, so the whole way from stored text to component is covered.
struct EnvironTypes : ::testing::Test {
  engine::World world;
  // The bundles are held for the length of the test rather than released when Make returns.
  std::vector<std::shared_ptr<engine::AssetBundle>> loaded;

  // The component types must be registered before a template naming them is loaded.
  void SetUp() override { XRenderTypes::Register(); }

  // The template's copy, made from one component's stored fields.
  GameObject* Make(const std::string& type, const std::string& fields, const std::string& children = "[]") {
    // The fields and children are pasted in as raw JSON, so they must be valid as written. The
    // result is null when the build fails or the template is not found, and callers assert on it
    // before use.
    jetpack::Content c;
    c.Add("env/t.prefab.json", R"({"name": "T", "components": [{"type": ")" + type + R"(", "fields": )" + fields +
                                   R"(}], "children": )" + children + "}");
    auto built = jetpack::Build(c);
    EXPECT_TRUE(built) << built.error;
    if (!built) return nullptr;
    for (const auto& b : built.bundles) loaded.push_back(engine::AssetBundle::LoadFromMemory(b.bytes));
    // The template is looked up in the last bundle loaded, which matters in tests that call Make
    // several times with the same asset name.
    auto t = loaded.back()->LoadAsset<GameObject>("t.prefab");
    return t ? engine::Instantiate(t.get()) : nullptr;
  }
};

TEST_F(EnvironTypes, TheSkyDomeReadsItsPartsGradientsAndCurves) {
  GameObject* go = Make("XSkyDomeEnviron", R"({"domeRadius": 40,
      "domeSun": {"planetAltitude": 1.5, "planetAzimuth": 0.25},
      "domeAtmosphere": {"nightRayleighMode": 2, "atmosphereSamples": 8,
          "dayColor": {"colorKeys": [{"color": {"color": [1, 0, 0, 1]}, "time": 0}, {"color": {"color": [0, 0, 1, 1]}, "time": 1}],
                       "alphaKeys": [{"alpha": 0.5, "time": 0}]},
          "dayBrightness": {"keys": [{"time": 0, "value": 2}, {"time": 1, "value": 2}]}},
      "domeCloud": {"cloudRotateSpeed": 3, "cloudTexScale": {"vector2": [2, 3]}},
      "domeNearspace": {"nearspaceMoon": true}})");
  ASSERT_NE(go, nullptr);
  auto* d = go->GetComponent<XSkyDomeEnviron>();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->enabled());  // no parts under it: switched off
  EXPECT_EQ(d->domeRadius, 40.0f);
  EXPECT_EQ(d->domeSun.planetAltitude, 1.5f);
  EXPECT_EQ(d->domeSun.planetAzimuth, 0.25f);
  EXPECT_EQ(d->domeMoon.planetAltitude, 0.7f);  // unstored: the default
  EXPECT_EQ(d->domeAtmosphere.nightRayleighMode, NightRayleighMode::Moon);
  EXPECT_EQ(d->domeAtmosphere.atmosphereSamples, 8);
  // Halfway between red at 0 and blue at 1 gives half of each. The single alpha key holds for the
  // whole range, hence 0.5.
  EXPECT_EQ(d->domeAtmosphere.dayColor.Evaluate(0.5f), engine::Color(0.5f, 0, 0.5f, 0.5f));
  EXPECT_EQ(d->domeAtmosphere.dayBrightness.Evaluate(0.5f), 2.0f);
  // This curve was not stored, so it keeps its default.
  EXPECT_EQ(d->domeAtmosphere.rayleighScatter.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(d->domeCloud.cloudRotateSpeed, 3.0f);
  EXPECT_EQ(d->domeCloud.cloudTexScale, engine::Vector2(2, 3));
  EXPECT_TRUE(d->domeNearspace.nearspaceMoon);
}

TEST_F(EnvironTypes, TheLightmapAgentAndTheAuthoringComponentsCarryTheirFields) {
  GameObject* go = Make("XLightmapAgent", R"({"lightmapKey": "k", "mapName": "m", "resTag": null,
      "affectStaticBatch": true, "prefabRootObj": {"object": "Lit"}})", R"([{"name": "Lit"}])");
  ASSERT_NE(go, nullptr);
  auto* a = go->GetComponent<XLightmapAgent>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->lightmapKey, "k");
  EXPECT_EQ(a->mapName, "m");
  // A stored null leaves the optional without a value, which differs from an empty string.
  EXPECT_FALSE(a->resTag.has_value());
  EXPECT_TRUE(a->affectStaticBatch);
  ASSERT_TRUE(a->prefabRootObj);
  EXPECT_EQ(a->prefabRootObj->name(), "Lit");
  // The reference names an object of the template. In the copy it must point to the copied child,
  // or the agent would work on the template itself.
  EXPECT_EQ(a->prefabRootObj->transform()->parent(), go->transform());  // the copy's own child

  GameObject* hdr = Make("XLightmapHDR", R"({"exrPath": "a.exr", "pngPath": "a.png"})");
  ASSERT_NE(hdr, nullptr);
  EXPECT_EQ(hdr->GetComponent<XLightmapHDR>()->exrPath, "a.exr");
  EXPECT_EQ(hdr->GetComponent<XLightmapHDR>()->pngPath, "a.png");
}

TEST_F(EnvironTypes, TheWaterComponentsCarryTheirStoredFields) {
  GameObject* river = Make("XWaterRiverMeta", R"({"waterNormalScale": 2.5, "waterSortingLayer": 2,
      "waterNormalSpeed": {"vector4": [1, 2, 3, 4]}})");
  ASSERT_NE(river, nullptr);
  auto* r = river->GetComponent<XWaterRiverMeta>();
  EXPECT_EQ(r->waterNormalScale, 2.5f);
  // Enums are stored as their numbers; here 2 becomes MapTile.
  EXPECT_EQ(r->waterSortingLayer, XSortingLayer::MapTile);
  EXPECT_EQ(r->waterNormalSpeed, engine::Vector4(1, 2, 3, 4));

  GameObject* lake = Make("XWaterUvMeta", R"({"_waterWaveScale": 0.5,
      "waterMeshRenderList": [{"object": "Surface", "component": "MeshRenderer"}]})",
                          R"([{"name": "Surface", "components": [{"type": "MeshRenderer"}]}])");
  ASSERT_NE(lake, nullptr);
  auto* w = lake->GetComponent<XWaterUvMeta>();
  // The stored key has a leading underscore, while the value is read through an accessor.
  EXPECT_EQ(w->waterWaveScale(), 0.5f);
  ASSERT_EQ(w->waterMeshRenderList.size(), 1u);
  ASSERT_TRUE(w->waterMeshRenderList[0]);
  // A component reference is stored as object plus component type, and it too is redirected to the
  // copy's own child.
  EXPECT_EQ(w->waterMeshRenderList[0]->gameObject()->transform()->parent(), lake->transform());

  GameObject* shore = Make("XWaterShoreWaveMeta", R"({"shoreWaveSettings": {"shoreUvDir": 1, "shoreOffset": 0.25}})");
  ASSERT_NE(shore, nullptr);
  const XWaterShoreSettings& s = shore->GetComponent<XWaterShoreWaveMeta>()->shoreWaveSettings;
  EXPECT_EQ(s.shoreUvDir, XWaterShoreUvDir::ShoreWaveDirUvX);
  EXPECT_EQ(s.shoreOffset, 0.25f);
  // Fields absent from a nested settings object keep their defaults, so storing two of them does
  // not reset the rest.
  EXPECT_EQ(s.shoreScaleMin, 6.0f);

  GameObject* maker = Make("XWaterDepthMaker", R"({"waterDepthMapSize": 1024, "waterDepthEdgeBlurCount": 12})");
  ASSERT_NE(maker, nullptr);
  auto* m = maker->GetComponent<XWaterDepthMaker>();
  // The map size is an enum stored as its pixel count, not as a position in a list.
  EXPECT_EQ(m->waterDepthMapSize, XWaterDepthMaker::DepthMapSize::size1024);
  EXPECT_EQ(m->waterDepthEdgeBlurCount, 12);
  // The water body was not stored, so the default is expected.
  EXPECT_EQ(m->waterBody, engine::Vector4(10, 10, 30, 10));
}

}  // namespace
