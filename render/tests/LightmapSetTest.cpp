// Lightmap sets: bundles packed with the bundle packer, loaded through the resource manager,
// filed by the manager and applied by agents to renderers, probes, the lightmap list and fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/LightmapSettings.h"
#include "engine/Material.h"
#include "engine/RenderSettings.h"
#include "engine/Renderer.h"
#include "engine/Shader.h"
#include "engine/Transform.h"
#include "engine/tests/BundleTestKit.h"
#include "render/XLightmapAgent.h"
#include "render/XLightmapManager.h"
#include "render/XRenderTypes.h"
#include "res/XResBundleTypes.h"
#include "res/XResourceGroup.h"
#include "res/tests/AsyncTestKit.h"

namespace {

using namespace restest;
using engine::GameObject;
using engine::LightmapSettings;

// The tests look only at the width, which identifies a texture after loading.
std::string Png(int w) {
  const auto bytes = bundletest::Png(w, 2);
  return std::string(bytes.begin(), bytes.end());
}

// Describes one lightmap set to pack. The three counts can differ, which gives lists of unequal
// length, and a metaKey other than the key makes two templates claim the same set.
struct SetSpec {
  std::string key = {};
  std::string metaKey = {};  // the key the meta files itself under (default: key)
  int colors = 1, dirs = 1, masks = 1;
  std::string extraMeta = {};  // more fields of the meta, JSON ", ..." form
  bool withMeta = true;
};

// The set's folder: its template "<key>.prefab" (root named after the key) and its textures,
// each PNG as wide as its number + 1 plus 10 per kind, so entries can be told apart.
Files SetFiles(const std::string& map, const SetSpec& s) {
  const std::string dir = "map/" + map + "/lightmap/" + s.key + "/" + s.key + ".prefab/";
  Files files;
  // Adds the textures of one kind to the files and returns the JSON array that refers to them. A
  // count of 0 gives "[]". Keep counts at 10 or below: an eleventh colour texture would be 11
  // wide, the same as the first direction texture.
  auto list = [&](const char* kind, int n, int widthBase) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
      const std::string file = std::string(kind) + std::to_string(i) + ".png";
      files.push_back({dir + file, Png(widthBase + i + 1)});
      out += (i ? ", " : "") + std::string("{\"asset\": \"") + dir + file + "\"}";
    }
    return out + "]";
  };
  const std::string colors = list("c", s.colors, 0), dirs = list("d", s.dirs, 10), masks = list("s", s.masks, 20);
  std::string components;
  if (s.withMeta) {
    // The extra fields go last, so they must begin with a comma, and they may repeat a field
    // written here, as one test does with lightmapMode.
    components = R"([{"type": "XLightmapMeta", "fields": {"lightmapKey": ")" + (s.metaKey.empty() ? s.key : s.metaKey) +
                 R"(", "mapName": ")" + map + R"(", "lightmapBundleName": "b_)" + s.key + R"(", "lightmapMode": 0,)" +
                 R"("lightmapColorList": )" + colors + R"(, "lightmapDirList": )" + dirs +
                 R"(, "lightShadowMaskList": )" + masks + s.extraMeta + "}}]";
  } else {
    // Without a meta the template still loads and can be instantiated, which separates that
    // failure from a missing bundle.
    components = "[]";
  }
  files.push_back({dir + s.key + ".prefab.json", R"({"name": ")" + s.key + R"(", "components": )" + components + "}"});
  return files;
}

// Each test gets a manager on its own object, under which loaded copies are placed. Requests are
// answered through callbacks that write to the fixture's event list, so a test can compare the
// answers and their order as text.
class LightmapSets : public AsyncFixture {
 protected:
  void SetUp() override {
    AsyncFixture::SetUp();
    XResBundleTypes::Register();
    XRenderTypes::Register();
    mgrObj = GameObject::Create("Lightmaps");
    mgr = mgrObj->AddComponent<XLightmapManager>();
    // Agents look shaders up again by name when they apply a set. "QV/Lit" can be found;
    // "QV/Missing" is deliberately never added.
    engine::Shader::AddToEngineSet(engine::Shader::Create("QV/Lit", {}));
  }
  void TearDown() override {
    // The shader set is shared by the whole engine, so it is emptied of this test's shader before
    // the base fixture ends.
    engine::Shader::ResetEngineSet();
    AsyncFixture::TearDown();
  }

  // All sets are joined and installed in one call, so a test with two sets has both available from
  // the start.
  void InstallSets(const std::string& map, const std::vector<SetSpec>& sets) {
    Files all;
    for (const auto& s : sets) all = Join(all, SetFiles(map, s));
    Install(all);
  }

  // A native callback that notes "<tag> <meta key or nil>".
  XLightmapManager::LoadedFunc Note(const std::string& tag) {
    // The callback keeps the list's address and its own copy of the tag, so it can run long after
    // Note has returned.
    auto* list = &events;
    return XLightmapManager::OnSceneLightmapLoaded::Native([list, tag](XLightmapMeta* meta) {
      list->push_back(tag + " " + (meta ? meta->lightmapKey : std::string("nil")));
    });
  }

  // A lit piece: a root renderer and two child renderers, each with a material on "QV/Lit".
  XLightmapAgent* Piece(const std::string& key, const std::string& map = "m1") {
    GameObject* root = GameObject::Create("piece");
    // The empty name stands for the root itself. The three renderers make 0 to 2 the valid render
    // indices.
    for (const char* name : {"", "a", "b"}) {
      GameObject* go = *name ? GameObject::Create(name) : root;
      if (*name) go->transform()->SetParent(root->transform(), false);
      auto* r = go->AddComponent<engine::MeshRenderer>();
      r->set_sharedMaterials({engine::Material::Create("QV/Lit")});
    }
    auto* agent = root->AddComponent<XLightmapAgent>();
    agent->lightmapMgr = engine::Ref<XLightmapManager>(mgr);
    agent->lightmapKey = key;
    agent->mapName = map;
    return agent;
  }

  // The widths of the engine's colour lightmaps in order, with -1 for an entry that has no colour
  // texture.
  static std::vector<int> ColorWidths() {
    std::vector<int> out;
    for (const auto& e : LightmapSettings::lightmaps()) out.push_back(e.lightmapColor ? e.lightmapColor->width() : -1);
    return out;
  }

  GameObject* mgrObj = nullptr;
  XLightmapManager* mgr = nullptr;
};

// The manager keeps one loader per set and a queue of callbacks behind it. The plain request
// placed between the two agents looks at both while the queue is being worked through.
TEST_F(LightmapSets, TwoAgentsShareOneLoadAndAreAnsweredInRequestOrder) {
  InstallSets("m1", {{.key = "k1", .extraMeta = R"(, "lightRenderInfoList": [{"renderIndex": 0}])"}});
  XLightmapAgent* first = Piece("k1");
  XLightmapAgent* second = Piece("k1");
  first->ApplyLightmap();
  EXPECT_TRUE(mgr->LoadSceneLightmap(std::nullopt, "k1", "m1",
                                     XLightmapManager::OnSceneLightmapLoaded::Native([&](XLightmapMeta* meta) {
                                       // Between the agents: the first is applied, the second not yet.
                                       events.push_back(std::string("between ") + (meta ? meta->lightmapKey : "nil") +
                                                        " " + std::to_string(first->GetPrefabRenders()[0]->lightmapIndex()) +
                                                        " " + std::to_string(second->GetPrefabRenders()[0]->lightmapIndex()));
                                     })));
  second->ApplyLightmap();
  // Three requests for the same key share a single loader.
  EXPECT_EQ(mgr->sceneLightmapLoaders.Count(), 1);
  ASSERT_TRUE(FrameUntil([&] { return second->workingMetaObject() != nullptr; }));
  // The first agent's renderer already has index 0 and the second's still has -1, which proves the
  // order of the queue.
  EXPECT_EQ(Events(), "between k1 0 -1\n");
  EXPECT_EQ(first->workingMetaObject(), second->workingMetaObject());
  EXPECT_EQ(second->GetPrefabRenders()[0]->lightmapIndex(), 0);
  EXPECT_EQ(EngineBundles("map_m1_lightmap_k1_k1.prefab.jet"), 1u);
  EXPECT_EQ(mgr->sceneLightmapLoaders.Count(), 0);
  EXPECT_EQ(mgr->FindSceneLightmapIndex("k1"), 0);
  EXPECT_EQ(mgr->sceneLightmapCount(), 1);
  ASSERT_NE(mgr->FindMetaObjInChild("k1"), nullptr);
  // Three answered requests must append the set's texture once, not once per request.
  EXPECT_EQ(ColorWidths(), std::vector<int>{1});
  // A null tag loads under "lightmap".
  ASSERT_TRUE(Group("lightmap"));
  EXPECT_TRUE(Group("lightmap")->GetGroupResList().ContainsKey("map_m1_lightmap_k1_k1.prefab.jet"));

  // Filed: answered at once.
  EXPECT_TRUE(mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("third")));
  // No frame is stepped before this check, so the answer has to come inside the call.
  EXPECT_EQ(Events(), "third k1\n");
}

TEST_F(LightmapSets, AnEmptyTagIsPassedOnAsIs) {
  InstallSets("m1", {{.key = "k1"}});
  mgr->LoadSceneLightmap(std::string("fx"), "k1", "m1", Note("a"));
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }));
  ASSERT_TRUE(Group("fx"));
  EXPECT_FALSE(Group("lightmap"));
  // Without the clear, the next request would be answered from the filed set and no load with the
  // other tag would start.
  mgr->ClearSceneLightmap(true);
  Frame();
  mgr->LoadSceneLightmap(std::string(""), "k1", "m1", Note("b"));
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }));
  EXPECT_FALSE(Group("lightmap"));
}

// The colour list decides how many entries there are. The shorter lists are matched by position,
// so entry 1 has a mask but no direction texture, and entry 2 has neither.
TEST_F(LightmapSets, ShortDirectionAndMaskListsLeaveThoseEntriesWithout) {
  InstallSets("m1", {{.key = "k1", .colors = 3, .dirs = 1, .masks = 2}});
  mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("a"));
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }));
  const auto& list = LightmapSettings::lightmaps();
  ASSERT_EQ(list.size(), 3u);
  auto width = [](const std::shared_ptr<engine::Texture2D>& t) { return t ? t->width() : 0; };
  EXPECT_EQ((std::vector<int>{width(list[0].lightmapColor), width(list[0].lightmapDir), width(list[0].shadowMask)}),
            (std::vector<int>{1, 11, 21}));
  EXPECT_EQ((std::vector<int>{width(list[1].lightmapColor), width(list[1].lightmapDir), width(list[1].shadowMask)}),
            (std::vector<int>{2, 0, 22}));
  EXPECT_EQ((std::vector<int>{width(list[2].lightmapColor), width(list[2].lightmapDir), width(list[2].shadowMask)}),
            (std::vector<int>{3, 0, 0}));
}

// Three ways to fail: a template without a meta, a bundle that does not exist and an empty map
// name. Each is answered with null, so a caller is not left waiting, and none leaves a loader or a
// filed set behind.
TEST_F(LightmapSets, FailuresAnswerNullAndACopyLeftWithoutMetaAnswersAtOnce) {
  InstallSets("m1", {{.key = "bare", .withMeta = false}});
  mgr->LoadSceneLightmap(std::nullopt, "bare", "m1", Note("bare"));
  mgr->LoadSceneLightmap(std::nullopt, "gone", "m1", Note("gone"));
  // An empty map name is refused before any load, hence the false return.
  EXPECT_FALSE(mgr->LoadSceneLightmap(std::nullopt, "k", "", Note("nomap")));
  ASSERT_TRUE(FrameUntil([&] { return events.size() == 3; }));
  std::sort(events.begin(), events.end());  // the two loads end in either order
  EXPECT_EQ(Events(), "bare nil\ngone nil\nnomap nil\n");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "mapName is empty | k"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "lightmap meta not find | bare"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "lightmap load failed map/m1/lightmap/gone/gone.prefab"));
  EXPECT_EQ(mgr->sceneLightmapLoaders.Count(), 0);
  EXPECT_EQ(mgr->sceneLightmapCount(), 0);

  // The copy without meta stays under the manager: the next request finishes with it at once.
  EXPECT_TRUE(mgr->LoadSceneLightmap(std::nullopt, "bare", "m1", Note("again")));
  // The return value is true although the answer is null: it says that the request was handled,
  // not that a set was found.
  EXPECT_EQ(Events(), "again nil\n");
}

TEST_F(LightmapSets, ASetWhoseKeyIsFiledAlreadyIsNotFiledAgainButStillAnswers) {
  InstallSets("m1", {{.key = "k1"}, {.key = "twin", .metaKey = "k1"}});
  mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("k1"));
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }));
  // Reading the events also empties the list, so the wait below ends on the answer for "twin" and
  // not on the earlier one.
  Events();
  mgr->LoadSceneLightmap(std::nullopt, "twin", "m1", Note("twin"));
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }));
  // The callback gets a meta whose key is "k1", because that is the key it carries, although
  // "twin" was requested.
  EXPECT_EQ(Events(), "twin k1\n");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "meta existed | k1"));
  EXPECT_EQ(mgr->sceneLightmapCount(), 1);
  // The rejected set's texture is not appended either, even though its instantiated copy stays
  // under the manager.
  EXPECT_EQ(ColorWidths(), std::vector<int>{1});
  EXPECT_NE(mgr->FindMetaObjInChild("twin"), nullptr);
}

TEST_F(LightmapSets, WaitingCallbacksLeaveTheTableBeforeTheyRun) {
  InstallSets("m1", {{.key = "k1"}});
  // The first callback asks again (the set is filed: answered at once) and then clears; the
  // second, already out of the table, is still answered, once.
  mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", XLightmapManager::OnSceneLightmapLoaded::Native([&](XLightmapMeta* m) {
                           events.push_back(std::string("first ") + (m ? "meta" : "nil"));
                           mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("inner"));
                           // Clearing from inside a callback is allowed, because the waiting
                           // callbacks were taken out of the table first and the loop over them
                           // does not depend on it.
                           mgr->ClearSceneLightmap(true);
                         }));
  mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("second"));
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }));
  // The extra frames give destroyed copies time to go and would reveal a callback that was
  // answered twice.
  Frame(3);
  // The inner answer comes before "second" because it is given during the first callback. The
  // second still reads its key from the meta, so the copy must survive the clear until the
  // callbacks are done.
  EXPECT_EQ(Events(), "first meta\ninner k1\nsecond k1\n");
  EXPECT_EQ(mgr->sceneLightmapCount(), 0);
  EXPECT_TRUE(LightmapSettings::lightmaps().empty());
  EXPECT_EQ(mgrObj->transform()->childCount(), 0);

  // A clear drops the waiting callbacks unanswered.
  mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("dropped"));
  mgr->ClearSceneLightmap(true);
  // The load was already under way when it was cleared; its end must not bring the dropped
  // callback back.
  Frame(5);
  EXPECT_EQ(Events(), "");
}

TEST_F(LightmapSets, RemovingTheFirstOfTwoSetsMovesTheSecondToPositionZeroButNotItsTexture) {
  InstallSets("m1", {{.key = "k1"}, {.key = "k2", .extraMeta = R"(, "lightRenderInfoList": [{"renderIndex": 0}])"}});
  mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("k1"));
  ASSERT_TRUE(FrameUntil([&] { return !events.empty(); }));
  // The second set is requested only after the first has been filed, which fixes their positions
  // at 0 and 1.
  mgr->LoadSceneLightmap(std::nullopt, "k2", "m1", Note("k2"));
  ASSERT_TRUE(FrameUntil([&] { return events.size() == 2; }));
  Events();
  ASSERT_EQ(mgr->FindSceneLightmapIndex("k2"), 1);

  EXPECT_TRUE(mgr->RemoveSceneLightmap("k1"));
  // The second removal finds nothing filed under the key and returns false.
  EXPECT_FALSE(mgr->RemoveSceneLightmap("k1"));
  // The removed set's object is gone only after a frame, so the search under the manager has to
  // wait for it.
  Frame();
  EXPECT_EQ(mgr->FindSceneLightmapIndex("k2"), 0);
  EXPECT_EQ(mgr->FindMetaObjInChild("k1"), nullptr);
  EXPECT_EQ(LightmapSettings::lightmaps().size(), 2u);  // k2's texture stays at engine index 1

  XLightmapAgent* agent = Piece("k2");
  // The set is already filed, so the agent applies it within this call and the check below needs
  // no frame.
  agent->ApplyLightmap();
  EXPECT_EQ(agent->GetPrefabRenders()[0]->lightmapIndex(), 0);
}

// One set covers all that an agent applies. The piece has three renderers, so the records with
// index -1 and 3 are out of range and must be skipped with a warning, while those around them
// still take effect. Its extra fields repeat lightmapMode with 1 after the 0 written by SetFiles,
// and the test counts on the later value.
TEST_F(LightmapSets, AnAgentAppliesItsSetToRenderersProbesModeAndFog) {
  const std::string extra = R"(, "lightmapMode": 1,
      "lightRenderInfoList": [
        {"renderIndex": -1, "lightmapOffsetScale": {"vector4": [9, 9, 9, 9]}},
        {"renderIndex": 0, "lightmapOffsetScale": {"vector4": [0.5, 0.5, 0.1, 0.2]}},
        {"renderIndex": 3, "lightmapOffsetScale": {"vector4": [9, 9, 9, 9]}},
        {"renderIndex": 2, "lightmapOffsetScale": {"vector4": [0.25, 0.25, 0.5, 0.5]}}],
      "lightProbeSHList": [{"probeFactors": [1, 2, 3, 4, 5]}, {}],
      "lightFogInfoList": [{"fogMode": 2, "fogColor": {"color": [1, 0, 0, 1]}, "fogStartDistance": 5,
                            "fogEndDistance": 50, "fogDensity": 0.2}, {"fogMode": 3}])";
  InstallSets("m1", {{.key = "k1", .extraMeta = extra}});
  // Two probes are set up beforehand to match the two entries of the stored list, since the agent
  // writes its factors into the engine's existing probes.
  LightmapSettings::set_lightProbes(std::make_shared<engine::LightProbes>(std::vector<engine::Vector3>{{}, {}}));
  XLightmapAgent* agent = Piece("k1");
  const auto& renderers = agent->GetPrefabRenders();
  ASSERT_EQ(renderers.size(), 3u);
  renderers[2]->set_isPartOfStaticBatch(true);  // keeps its scale and offset
  // A missing shader and an empty material slot must do no harm here, because no record names
  // renderer 1 and its materials are not visited.
  renderers[1]->set_sharedMaterials({engine::Material::Create("QV/Missing"), nullptr});

  agent->ApplyLightmap();
  ASSERT_TRUE(FrameUntil([&] { return agent->workingMetaObject() != nullptr; }));
  // The message gives the bad index, then the number of renderers.
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "wrong render index | -1 | 3"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "wrong render index | 3 | 3"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Apply Lightmap k1"));
  EXPECT_FALSE(log.Contains(engine::LogType::Error, "XLightmapAgent not find shader"));  // renderer 1 has no record
  EXPECT_EQ(renderers[0]->lightmapIndex(), 0);
  EXPECT_EQ(renderers[0]->lightmapScaleOffset(), engine::Vector4(0.5f, 0.5f, 0.1f, 0.2f));
  EXPECT_EQ(renderers[1]->lightmapIndex(), -1);
  EXPECT_EQ(renderers[2]->lightmapIndex(), 0);
  // The batched renderer gets its lightmap index but keeps the default scale and offset.
  EXPECT_EQ(renderers[2]->lightmapScaleOffset(), engine::Vector4(1, 1, 0, 0));
  EXPECT_NE(renderers[0]->sharedMaterial()->shader(), nullptr);  // re-bound to the shader of its name

  const auto& baked = LightmapSettings::lightProbes()->bakedProbes();
  ASSERT_EQ(baked.size(), 2u);
  // The factors fill the first channel in order, so the fifth value, 5, lands at coefficient 4.
  EXPECT_EQ(baked[0](0, 4), 5.0f);
  EXPECT_EQ(baked[0](0, 5), 0.0f);  // a short list is read as far as it goes
  EXPECT_EQ(baked[1], engine::SphericalHarmonicsL2{});
  EXPECT_EQ(LightmapSettings::lightmapsMode(), engine::LightmapsMode::CombinedDirectional);
  EXPECT_TRUE(engine::RenderSettings::fog());
  // Fog comes from the first record; the second, with mode 3, is ignored.
  EXPECT_EQ(engine::RenderSettings::fogMode(), engine::FogMode::Exponential);
  EXPECT_EQ(engine::RenderSettings::fogColor(), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(engine::RenderSettings::fogEndDistance(), 50.0f);
  EXPECT_EQ(engine::RenderSettings::fogDensity(), 0.2f);

  // The static-batch switch moves the batched renderer too; a shader not found is reported.
  agent->affectStaticBatch = true;
  renderers[2]->set_sharedMaterials({engine::Material::Create("QV/Missing")});
  // Applies the set the agent already holds, without asking the manager again, so changes to the
  // agent or its renderers can be tried at once.
  agent->ApplyWorkingMeta();
  EXPECT_EQ(renderers[2]->lightmapScaleOffset(), engine::Vector4(0.25f, 0.25f, 0.5f, 0.5f));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XLightmapAgent not find shader | QV/Missing"));
}

TEST_F(LightmapSets, ReapplyingAfterTheSettingsWereClearedAppendsNothingAgain) {
  InstallSets("m1", {{.key = "k1", .extraMeta = R"(, "lightRenderInfoList": [{"renderIndex": 0}])"}});
  XLightmapAgent* agent = Piece("k1");
  agent->ApplyLightmap();
  ASSERT_TRUE(FrameUntil([&] { return agent->workingMetaObject() != nullptr; }));
  // The first apply logged the same message, so the log is emptied to make its absence below mean
  // something.
  log.Clear();
  agent->ApplyLightmap();  // applied, and the engine still has lightmaps: nothing
  EXPECT_FALSE(log.Contains("Apply Lightmap"));

  // This empties the engine's list only. The manager still has the set filed, which is why its
  // count stays 1 and the next apply needs no load.
  XLightmapManager::ClearLightmapSettings();
  EXPECT_TRUE(LightmapSettings::lightmaps().empty());
  EXPECT_EQ(mgr->sceneLightmapCount(), 1);
  // Resetting the index shows that the second apply really writes to the renderer instead of
  // finding the old value.
  agent->GetPrefabRenders()[0]->set_lightmapIndex(-1);
  agent->ApplyLightmap();  // the filed set, at once
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Apply Lightmap k1"));
  EXPECT_EQ(agent->GetPrefabRenders()[0]->lightmapIndex(), 0);
  // Textures are appended when a set is filed, not when an agent applies it, so the engine's list
  // stays empty.
  EXPECT_TRUE(LightmapSettings::lightmaps().empty());
}

// In editor mode the first request returns false because no load starts, yet it stays in the
// table. The second finds that entry and joins it, so it returns true. Neither is answered.
TEST_F(LightmapSets, TheEditorModeStartsNoLoadAndTheRequestWaitsForTheNextClear) {
  InstallSets("m1", {{.key = "k1"}});
  XEngineVarient::SetResMode(XResMode::Editor);
  EXPECT_FALSE(mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("a")));
  EXPECT_TRUE(mgr->LoadSceneLightmap(std::nullopt, "k1", "m1", Note("b")));
  Frame(5);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(EngineBundles("map_m1_lightmap_k1_k1.prefab.jet"), 0u);
  // Both callbacks wait under one entry, which is why the count is 1.
  EXPECT_EQ(mgr->sceneLightmapLoaders.Count(), 1);
  // The waiting requests are dropped with false as well as with true, and again without an answer.
  mgr->ClearSceneLightmap(false);
  EXPECT_EQ(mgr->sceneLightmapLoaders.Count(), 0);
  EXPECT_EQ(Events(), "");
}

}  // namespace
