// The UI root's material table and the extensions that feed the game's shaders through
// property blocks of their own.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "ui/XUIAreaMask.h"
#include "ui/XUICardXChapterGroundExt.h"
#include "ui/XUIDraw2D.h"
#include "ui/XUIHpFillExt.h"
#include "ui/XUIMeta.h"

namespace {

// Puts UI components on bare objects and reads back what reached the material, the renderer's
// property block or the mesh. Material lookups go through the launcher's static root, which
// MakeRoot sets and the destructor clears, so a test that needs one must call MakeRoot first.
// Setters pass their value on at once when what they need is present, while plain fields wait for
// the component's start or the next setter. That is why the tests mix setters, direct fields and
// world steps in a fixed order.
struct UIExtensions : ::testing::Test {
  engine::World world;
  // The static outlives the test. This body runs before the world member is destroyed, so the root
  // is let go while its object still exists.
  ~UIExtensions() override { ZelmoraLauncher::Zelmora_XUIRoot = {}; }
  XUIMeta* MakeRoot() {
    engine::GameObject* root = engine::GameObject::Create("XUIRoot");
    ZelmoraLauncher::Zelmora_XUIRoot = root;
    return root->AddComponent<XUIMeta>();
  }
};

TEST_F(UIExtensions, TheRootTableFindsTheFirstEntryOfANameAndNothingWithoutARoot) {
  // Asked before there is a root: the answer is null.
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
  // The names are now a, b, a, orphan, but there are three materials, so index 3 has nothing to
  // answer with.
  EXPECT_EQ(XUIMeta::DoFindMaterial("orphan"), nullptr);
  // The search goes by the table's names, not by the name of the material itself.
  EXPECT_EQ(XUIMeta::DoFindMaterial("A"), nullptr);
  meta->Clear();
  EXPECT_EQ(XUIMeta::DoFindMaterial("a"), nullptr);
}

TEST_F(UIExtensions, TheChapterGroundWritesTheLevelsBandOnlyOnceBothTexturesAreSet) {
  auto chapter = engine::Material::Create("QV/Chapter");
  // The extension takes its material from the root's table under this name, so the entry must
  // exist before it starts.
  MakeRoot()->AddMaterial("cardxchapter", chapter);
  engine::GameObject* go = engine::GameObject::Create("ground");
  auto* mr = go->AddComponent<engine::MeshRenderer>();
  // Values already on the renderer are taken over.
  engine::MaterialPropertyBlock before;
  before.SetFloat("_Other", 7);
  // Set before the extension exists. A renderer takes a block as a whole, so without adopting
  // these values the extension's first write would drop them.
  mr->SetPropertyBlock(before);
  auto* ext = go->AddComponent<XUICardXChapterGroundExt>();
  world.Step(1.0 / 30);
  EXPECT_EQ(mr->sharedMaterial(), chapter.get());

  ext->set_lv(1);
  ext->set_mainTex(engine::Texture2D::Create(2, 2));
  // With one of the two textures missing, not even the level's numbers are written.
  EXPECT_FALSE(mr->propertyBlock().Has("_Max"));
  ext->set_maskTex(engine::Texture2D::Create(2, 2));
  const auto& block = mr->propertyBlock();
  // Level n covers (n - 1) * 12 / 255 to n * 12 / 255, both lowered by 0.0001. Level 1 therefore
  // runs from -0.0001 to about 0.0470, and level 3 below from about 0.0940 to 0.1411, so
  // neighbouring bands meet without overlapping.
  EXPECT_FLOAT_EQ(block.GetFloat("_Min"), -0.0001f);
  EXPECT_FLOAT_EQ(block.GetFloat("_Max"), 12.0f / 255.0f - 0.0001f);
  EXPECT_EQ(block.GetTexture("_MainTex"), ext->mainTex().get());
  EXPECT_EQ(block.GetTexture("_MaskTex"), ext->maskTex().get());
  EXPECT_FLOAT_EQ(block.GetFloat("_Other"), 7);
  ext->set_lv(3);
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Min"), 2.0f / 255.0f * 12.0f - 0.0001f);
  engine::DestroyImmediate(ext);
  // The values stay on the renderer after the extension is gone.
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Max"), 3.0f / 255.0f * 12.0f - 0.0001f);
}

TEST_F(UIExtensions, TheHealthBarSetsItsValuesOnItsRendererWhenItHasOne) {
  engine::GameObject* go = engine::GameObject::Create("bar");
  auto* hp = go->AddComponent<XUIHpFillExt>();
  hp->set_fill(0.25f);  // no renderer yet: kept in the block only
  ASSERT_NE(hp->propertyBlock(), nullptr);
  EXPECT_FLOAT_EQ(hp->propertyBlock()->GetFloat("_Progress"), 0.25f);
  auto* mr = go->AddComponent<engine::MeshRenderer>();
  // A plain field: assigning it sends nothing to the renderer, so the fill set earlier arrives
  // with the start in the next step.
  hp->render = mr;
  world.Step(1.0 / 30);  // starts: applies
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Progress"), 0.25f);
  // Values nobody set are applied too: not horizontal, and white.
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Horizontal"), 0);
  EXPECT_EQ(mr->propertyBlock().GetColor("_Color"), engine::Color::white());
  // Once started, a setter reaches the renderer without a further step; the flag is written as 1
  // or 0.
  hp->set_horizontal(true);
  hp->set_imgColor(engine::Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(mr->propertyBlock().GetFloat("_Horizontal"), 1);
  EXPECT_EQ(mr->propertyBlock().GetColor("_Color"), engine::Color(1, 0, 0, 1));
}

TEST_F(UIExtensions, TheAreaMaskChecksItsSetUpInOrderAndSwitchesOffOnAnError) {
  // Creates a material from a shader object. A material created from a bare string, as in the
  // fourth case, has a name but no shader, even if that string is the shader's name.
  auto shaded = [](const char* shader) { return engine::Material::Create(engine::Shader::Create(shader)); };
  struct Case {
    bool image;
    std::shared_ptr<engine::Material> mat;
    const char* error;  // nullptr: set up
  };
  // Each failing case gives exactly one error, since the checks stop at the first one that fails.
  for (const Case& c : {
           Case{false, shaded(XUIAreaMask::kShader), "XUIAreaMask need Image | mask"},
           Case{true, nullptr, "XUIAreaMask need material | mask"},
           Case{true, shaded("QV/Other"), "XUIAreaMask material wrong shader | QV/Other"},
           Case{true, engine::Material::Create(XUIAreaMask::kShader), "XUIAreaMask material need shader | mask"},
           Case{true, shaded(XUIAreaMask::kShader), nullptr},
       }) {
    engine::LogCapture log;
    engine::GameObject* go = engine::GameObject::Create("mask");
    // The check runs when the object becomes active, so the image and the material must be in
    // place before SetActive(true).
    go->SetActive(false);
    engine::Image* image = c.image ? go->AddComponent<engine::Image>() : nullptr;
    // A different material to begin with, so the last check proves that the mask replaced it.
    if (image) image->set_material(shaded("UI/Default"));
    auto* m = go->AddComponent<XUIAreaMask>();
    m->areaMaskMat = c.mat;
    go->SetActive(true);
    const auto errors = log.Texts(engine::LogType::Error);
    if (c.error) {
      EXPECT_EQ(errors, std::vector<std::string>{c.error});
      EXPECT_FALSE(m->enabled()) << c.error;
    } else {
      EXPECT_TRUE(errors.empty());
      EXPECT_TRUE(m->enabled());
      EXPECT_EQ(image->material(), c.mat);
    }
  }
}

TEST_F(UIExtensions, TheAreaMaskHandsItsTexturesAndGrayMasksToTheMaterial) {
  engine::GameObject* go = engine::GameObject::Create("mask");
  auto* m = go->AddComponent<XUIAreaMask>();  // no image: logs and switches off, values still work
  // Without a texture of its own the mask answers the shared black one, not null.
  EXPECT_EQ(m->areaGroupMask(), engine::Texture2D::blackTexture());
  EXPECT_EQ(engine::Texture2D::blackTexture()->name(), "Black");
  EXPECT_EQ(engine::Texture2D::blackTexture()->GetPixel32(3, 3), (engine::Color32{0, 0, 0, 255}));
  // Assigning the field sends nothing; the material gets its values from the setter call that
  // follows.
  m->areaMaskMat = engine::Material::Create(XUIAreaMask::kShader);
  auto tex = engine::Texture2D::Create(2, 2);
  m->set_areaGroupMask(tex);
  EXPECT_EQ(m->areaMaskMat->GetTexture("_AreaMask"), tex.get());
  EXPECT_FALSE(m->areaMaskMat->HasProperty("_GrayMasks"));  // no gray masks yet
  // The masks are changed behind the component's back, so they reach the material with the next
  // set_areaGroupMask.
  m->areaMaskMeta->grayMasks = {{1, 2, 3, 4}};
  m->set_areaGroupMask(nullptr);
  // Null is turned into the black texture before it is handed over, so the shader still has a
  // texture to read.
  EXPECT_EQ(m->areaMaskMat->GetTexture("_AreaMask"), engine::Texture2D::blackTexture().get());
  EXPECT_EQ(m->areaMaskMat->GetVectorArray("_GrayMasks").size(), 1u);
}

TEST_F(UIExtensions, TheRadialChartPutsEachValueOnItsCornerClockwiseFromTheTop) {
  engine::GameObject* go = engine::GameObject::Create("chart");
  // The radius comes from the width: half of 100 gives the 50 seen below, although half the height
  // is 25.
  engine::RectTransform::Require(go)->set_sizeDelta({100, 50});
  auto* chart = go->AddComponent<XUIDraw2D>();
  auto corners = [&] {
    chart->Rebuild();
    std::vector<std::pair<float, float>> out;
    // Sines and cosines leave tiny errors, so positions are rounded to thousandths; adding 0.0f
    // turns a negative zero into a plain one.
    for (const auto& v : chart->mesh().vertices())
      out.emplace_back(std::round(v.position.x * 1000) / 1000 + 0.0f, std::round(v.position.y * 1000) / 1000 + 0.0f);
    return out;
  };
  using P = std::vector<std::pair<float, float>>;
  chart->SetArr(std::vector<float>{1, 1, 1, 1});
  chart->SetMax(1);
  // Vertex 0 is the centre; the corners follow to the right, below, to the left and on top, each
  // at full radius because 1 of 1 is the maximum.
  EXPECT_EQ(corners(), (P{{0, 0}, {50, 0}, {0, -50}, {-50, 0}, {0, 50}}));
  // A fan around vertex 0: one triangle for each pair of neighbouring corners, with the last one
  // closing back to vertex 1.
  EXPECT_EQ(chart->mesh().indices(), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
  EXPECT_EQ(chart->mesh().vertices()[1].uv0.x, 1.0f);
  // Fewer than three values, or Max 0: every corner at the centre.
  for (auto values : {std::optional<std::vector<float>>{}, std::optional<std::vector<float>>{{1, 1}}}) {
    chart->SetArr(values);
    // The chart falls back to a triangle with no area: a centre and three corners, whether the
    // values are missing or just two.
    EXPECT_EQ(corners(), (P{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  }
  chart->SetArr(std::vector<float>{1, 2, 3});
  // A maximum of 0 cannot scale the values, so the lengths become 0 instead of the result of a
  // division.
  chart->SetMax(0);
  EXPECT_EQ(corners(), (P{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  auto tex = engine::Texture2D::Create(2, 2);
  chart->texture = tex;
  EXPECT_EQ(chart->mainTexture(), tex.get());
}

}  // namespace
