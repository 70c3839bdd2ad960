// The fog of war: the data texture and the blur's textures at their sizes, the mask the blur
// leaves (against the blur's weights worked out here), the mini map, the world-to-mask matrix,
// settings that cannot be drawn passing the image through, and steady frames making nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/SystemInfo.h"
#include "engine/bundle/JetWriter.h"
#include "engine/ui/RawImage.h"
#include "render/XPostEffectFogOfWar.h"
#include "render/XPostFogOfWarAgent.h"
#include "render/XRenderTypes.h"
#include "render/tests/PostChainKit.h"

namespace {

using Strings = std::vector<std::string>;
using engine::Color32;
// Draws the fog of war on a small chain and checks each stage of its path: the cells in the data
// texture, a four-tap copy scaled down, the blur rounds, and the composite that reads the
// resulting mask. The fixture puts its own shaders and a stamping kernel in place, so that the
// composite shows on the tape. Most tests change the record between frames and look at the
// textures held in the effect's variables, since a frame follows the record without a new
// switch-on. The data texture is made by the first frame, so cells can be written only after it.
constexpr const char* kFog = "QV/PostProcess/FogOfWar";
constexpr const char* kBlur = "QV/PostProcess/GaussianBlur";

class FogOfWar : public posttest::PostFixture {
 protected:
  FogOfWar() {
    // The composite and the mini map stamp their pass, so the tape shows that they drew.
    engine::Shader::AddToEngineSet(engine::Shader::Create(
        kFog, {"_MainTex", "_FogColor", "_FogDataTex", "_WorldToProjector", "_FrustumCorners"}, 2));
    engine::ShaderKernels::Register(kFog, posttest::Stamp(30));
    // No stamp is registered for the blur, because the mask test compares real blurred pixels.
    engine::Shader::AddToEngineSet(engine::Shader::Create(kBlur, {"_MainTex"}, 2));
    // Dark first, so that a step that drew nothing would hand on the work texture's old picture.
    post->postRenderOrders = {XPostType::Dark, XPostType::FogOfWar};
    post->set_dark(true);
    // Neither side is a power of two, so the data texture's size can be told from that of the
    // blur's textures.
    XPostFogOfWarParam& p = *post->fogOfWarParam;
    p.fogSizeX = 100;
    p.fogSizeZ = 60;
    p.fogDataTexW = 100;
    p.fogDataTexH = 60;
  }
  // Takes back the stamp registered by the constructor, so that it does not outlast the test.
  ~FogOfWar() override { engine::ShaderKernels::Unregister(kFog); }

  XPostFogOfWarParam& param() { return *post->fogOfWarParam; }
  XPostFogOfWarVar& var() { return *post->fogOfWarVar; }
  // What the composite's material holds, which is the texture the shader reads as its mask.
  engine::Texture* MaskGiven() { return XPostUtility::FogOfWarMat()->GetTexture("_FogDataTex"); }
};

TEST_F(FogOfWar, TheBlurRunsAtPowerOfTwoSizesAndTheShaderGetsTheTextureWrittenLast) {
  post->set_fogOfWar(true);
  // The effect stays on while the number of rounds changes; each frame has to pick up the new
  // value.
  for (int rounds : {0, 1, 2, 3}) {
    param().blurSamples = rounds;
    const long long mark = engine::RenderLog::appended();
    Frame();
    ASSERT_NE(var().dataTex2D, nullptr);
    EXPECT_EQ(var().dataTex2D->name(), "XPostFogOfWarDataTex2D");
    EXPECT_EQ(var().dataTex2D->width(), 100);
    EXPECT_EQ(var().dataTex2D->height(), 60);
    for (const auto* rt : {var().dataSrcRT.get(), var().dataWorkRT.get()}) {
      ASSERT_NE(rt, nullptr);
      // 100 x 60 comes down to 64 x 32 at the record's own down rate.
      EXPECT_EQ(rt->width(), 64);
      EXPECT_EQ(rt->height(), 32);
    }
    const auto blurs = Passes(mark, kBlur);
    // A round is two passes, one for each direction, so 3 rounds log 6.
    ASSERT_EQ(blurs.size(), static_cast<size_t>(2 * rounds)) << rounds;
    const auto taps = Passes(mark, "QV/PostProcess/MultiTap");
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].taps, (std::vector<engine::Vector2>{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}));
    // Without rounds the four-tap copy wrote last. An even number of blur passes after it ends in
    // the same texture, so the mask is the work texture in each case.
    const std::string last = rounds == 0 ? taps[0].destination : blurs.back().destination;
    ASSERT_NE(MaskGiven(), nullptr);
    EXPECT_EQ(MaskGiven()->name(), last) << rounds;
    EXPECT_EQ(MaskGiven(), var().dataWorkRT.get()) << rounds;
    EXPECT_EQ(Tape(), (Strings{"Dark:0", "?30:0"})) << rounds;  // 30: the composite's stamp
  }
}

TEST_F(FogOfWar, TheMaskIsTheFourTapMeanThenTheBinomialBlurOfTheCells) {
  constexpr int n = 16;  // a rate of 1 keeps the 16 x 16 grid, so the copy is exact
  param().fogDataTexW = param().fogDataTexH = n;
  param().blurDownRate = 1;
  param().blurSamples = 1;
  post->set_fogOfWar(true);
  Frame();  // makes the data texture
  // Cells in multiples of 4, so that each four-tap mean is a whole number.
  auto cell = [](int x, int y) {
    // The largest value is 4 * 63 = 252, which fits a byte. Red and green vary along both axes, so
    // swapped axes or a shifted row would show; blue is a hard edge at x = 8.
    return Color32(static_cast<std::uint8_t>(4 * ((x * 3 + y * 5) % 64)),
                   static_cast<std::uint8_t>(4 * ((x * y) % 64)), static_cast<std::uint8_t>(x < 8 ? 252 : 0),
                   255);
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) var().dataTex2D->SetPixel(x, y, engine::Color(cell(x, y)));
  Frame();

  using Grid = std::array<std::array<std::array<int, 4>, n>, n>;  // [y][x][channel]
  // Samples past the border repeat the edge cell: -1 reads 0, and 16 reads 15.
  auto clampAt = [](int i) { return i < 0 ? 0 : i >= n ? n - 1 : i; };
  Grid tap{}, across{}, mask{};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        // The four diagonal neighbours, without the cell itself. In blue at x = 7, two taps fall
        // on 252 and two on 0, so the mean is 126.
        for (auto [dx, dy] : {std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, 1}, std::pair{1, -1}}) {
          const Color32 v = cell(clampAt(x + dx), clampAt(y + dy));
          sum += c == 0 ? v.r : c == 1 ? v.g : c == 2 ? v.b : v.a;
        }
        tap[y][x][c] = sum / 4;
      }
  // The weights add up to 16, so an even area keeps its value. Blue at x = 7 after the copy: 252 +
  // 4 * 252 + 6 * 126 + 4 * 126 + 0 = 2520, and (2520 + 8) / 16 = 158.
  const int weights[5] = {1, 4, 6, 4, 1};
  for (int y = 0; y < n; ++y)  // pass 1: along the rows
    for (int x = 0; x < n; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int k = -2; k <= 2; ++k) sum += weights[k + 2] * tap[y][clampAt(x + k)][c];
        // Adding 8 rounds to the nearest whole number. Each pass stores bytes, so the rounding has
        // to happen after the rows and again after the columns, in the order the passes run.
        across[y][x][c] = (sum + 8) / 16;
      }
  for (int y = 0; y < n; ++y)  // pass 0: along the columns
    for (int x = 0; x < n; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int k = -2; k <= 2; ++k) sum += weights[k + 2] * across[clampAt(y + k)][x][c];
        mask[y][x][c] = (sum + 8) / 16;
      }
  // The mask must be a render texture here, since its pixels are read back directly.
  auto* given = dynamic_cast<engine::RenderTexture*>(MaskGiven());
  ASSERT_NE(given, nullptr);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const auto& m = mask[y][x];
      // Stops at the first wrong pixel instead of reporting up to 256 of them.
      ASSERT_EQ(given->GetPixel(x, y),
                Color32(static_cast<std::uint8_t>(m[0]), static_cast<std::uint8_t>(m[1]),
                        static_cast<std::uint8_t>(m[2]), static_cast<std::uint8_t>(m[3])))
          << x << "," << y;
    }
}

TEST_F(FogOfWar, WithoutBlurTheCellsThemselvesFeedTheShaderAndTheMiniMap) {
  auto* holder = engine::GameObject::Create("Mini");
  // Set before switching on, because that is when the image component is added to this object.
  var().miniImgParent = engine::Ref<engine::GameObject>(holder);
  // An offset of 0 turns the blur off whatever the number of rounds, and its two textures are not
  // made.
  param().blurOffset = 0;
  param().fogMini = true;
  param().fogMiniTexSize = 32;
  post->set_fogOfWar(true);
  auto* image = holder->GetComponent<engine::RawImage>();
  ASSERT_NE(image, nullptr);  // added off, hit by raycasts
  EXPECT_TRUE(image->raycastTarget());
  const long long mark = engine::RenderLog::appended();
  Frame();
  EXPECT_EQ(var().dataSrcRT, nullptr);
  EXPECT_EQ(var().dataWorkRT, nullptr);
  EXPECT_EQ(MaskGiven(), var().dataTex2D.get());
  const auto passes = Passes(mark, kFog);
  ASSERT_EQ(passes.size(), 2u);  // the mini map's copy, then the composite
  EXPECT_EQ(passes[0].pass, 1);
  // The mini map copies the data texture itself, as there is no blurred mask to take.
  EXPECT_EQ(passes[0].source, "XPostFogOfWarDataTex2D");
  EXPECT_EQ(passes[0].destination, "XPostFogOfWarDataMiniRT");
  EXPECT_EQ(passes[1].pass, 0);
  ASSERT_NE(var().dataMiniRT, nullptr);
  EXPECT_EQ(var().dataMiniRT->width(), 32);
  EXPECT_EQ(var().dataMiniRT->height(), 32);
  EXPECT_EQ(image->texture(), var().dataMiniRT.get());
  EXPECT_TRUE(image->enabled());

  param().fogMini = false;
  // Turning the mini map off takes effect with the next frame: the texture is released, and the
  // image lets go of it and is disabled.
  Frame();
  EXPECT_EQ(var().dataMiniRT, nullptr);
  EXPECT_EQ(image->texture(), nullptr);
  EXPECT_FALSE(image->enabled());
  engine::DestroyImmediate(holder);
}

TEST_F(FogOfWar, TheMatrixMapsTheRectangleToTheUnitSquareAndAddsHeightToV) {
  param().fogSizeX = 20;
  param().fogSizeZ = 8;
  param().fogCenterPos = engine::Vector3(10, 7, -4);  // its y has no part
  const engine::Matrix4x4 m = XPostEffectFogOfWar::WorldToProjector(param());
  // The rectangle spans x from 0 to 20 and z from -8 to 0. So u = (x - 10) / 20 + 0.5 and v = (z +
  // 4) / 8 + 0.5 + y, which at the centre and height 3 gives 0.5 and 3.5.
  auto uv = [&](float x, float y, float z) {
    const engine::Vector4 p = m * engine::Vector4(x, y, z, 1);
    return engine::Vector2(p.x, p.y);
  };
  EXPECT_EQ(uv(0, 0, -8), engine::Vector2(0, 0));
  EXPECT_EQ(uv(20, 0, 0), engine::Vector2(1, 1));
  EXPECT_EQ(uv(10, 0, -4), engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(uv(10, 3, -4), engine::Vector2(0.5f, 3.5f));
  post->set_fogOfWar(true);
  Frame();
  EXPECT_EQ(XPostUtility::FogOfWarMat()->GetMatrix("_WorldToProjector"), m);
  // The camera has not moved since the frame, so building the matrix again gives the same values.
  EXPECT_EQ(XPostUtility::FogOfWarMat()->GetMatrix("_FrustumCorners"),
            XPostUtility::CreateFrustumMatrix(cam));
}

TEST_F(FogOfWar, SettingsThatCannotBeDrawnPassTheImageThroughAndMakeNothing) {
  struct Case {
    const char* what;
    void (*set)(XPostFogOfWarParam&);
  };
  for (const Case& c : {
           // The matrix divides by both sizes, so a side of 0 has no mapping to draw with.
           Case{"size x 0", [](XPostFogOfWarParam& p) { p.fogSizeX = 0; }},
           Case{"size z 0", [](XPostFogOfWarParam& p) { p.fogSizeZ = 0; }},
           Case{"width 0", [](XPostFogOfWarParam& p) { p.fogDataTexW = 0; }},
           Case{"height past the cap",
                [](XPostFogOfWarParam& p) { p.fogDataTexH = engine::Texture::kMaxDimension + 1; }},
           Case{"negative width", [](XPostFogOfWarParam& p) { p.fogDataTexW = -3; }},
           Case{"mini map of 0",
                [](XPostFogOfWarParam& p) {
                  p.fogMini = true;
                  p.fogMiniTexSize = 0;
                }},
           Case{"no material", nullptr},
       }) {
    *post->fogOfWarParam = XPostFogOfWarParam{};
    param().fogSizeX = param().fogSizeZ = 10;
    param().fogDataTexW = param().fogDataTexH = 10;
    if (c.set) {
      c.set(param());
    } else {
      // Both steps are needed: with the shader still in the engine's set, the material could be
      // made again. This case comes last because the removal would carry over to the ones after
      // it.
      XPostUtility::ClearPostMaterials();
      engine::Shader::RemoveFromEngineSet(kFog);
    }
    post->set_fogOfWar(true);
    const long long mark = engine::RenderLog::appended();
    Frame();
    // The image that Dark produced leaves the chain unchanged, with no stamp of the composite.
    EXPECT_EQ(Tape(), (Strings{"Dark:0"})) << c.what;
    EXPECT_TRUE(Passes(mark, kFog).empty()) << c.what;
    EXPECT_EQ(var().dataTex2D, nullptr) << c.what;
    EXPECT_EQ(var().dataSrcRT, nullptr) << c.what;
    EXPECT_EQ(var().dataMiniRT, nullptr) << c.what;
    post->set_fogOfWar(false);
  }
}

TEST_F(FogOfWar, SteadyFramesAtFixedSizesMakeNoTextureAfterTheFirst) {
  param().fogMini = true;
  param().fogMiniTexSize = 16;
  post->set_fogOfWar(true);
  Frame();
  const auto* data = var().dataTex2D.get();
  const auto* src = var().dataSrcRT.get();
  const auto* work = var().dataWorkRT.get();
  const auto* mini = var().dataMiniRT.get();
  ASSERT_TRUE(data && src && work && mini);
  // Temporaries are counted apart, as one made and given back within a frame would leave no trace
  // in the pointers above.
  const int temporaries = engine::RenderTexture::temporaryStats().created;
  // Any engine object made from here on takes a higher id than this one.
  const int before = engine::Texture2D::Create(1, 1)->GetInstanceID();
  for (int i = 0; i < 1000; ++i) Frame();
  EXPECT_EQ(var().dataTex2D.get(), data);
  EXPECT_EQ(var().dataSrcRT.get(), src);
  EXPECT_EQ(var().dataWorkRT.get(), work);
  EXPECT_EQ(var().dataMiniRT.get(), mini);
  EXPECT_EQ(engine::RenderTexture::temporaryStats().created, temporaries);
  // The next id in line shows that no engine object was made in the 1000 frames. It also catches a
  // texture destroyed and made again at the same address, which the pointer checks would miss.
  EXPECT_EQ(engine::Texture2D::Create(1, 1)->GetInstanceID(), before + 1);
}

TEST_F(FogOfWar, EnablingAppliesTheColourDepthAndImageAndRefusesWithoutDepthTextures) {
  auto* holder = engine::GameObject::Create("Mini");
  var().miniImgParent = engine::Ref<engine::GameObject>(holder);
  param().fogColor = engine::Color(0.25f, 0.5f, 0.75f, 1);
  post->set_fogOfWar(true);
  EXPECT_EQ(XPostUtility::FogOfWarMat()->GetColor("_FogColor"), param().fogColor);
  EXPECT_TRUE(engine::HasFlag(cam->depthTextureMode(), engine::DepthTextureMode::Depth));
  EXPECT_TRUE(param().paramChanged);
  auto* image = holder->GetComponent<engine::RawImage>();
  ASSERT_NE(image, nullptr);
  // The image stays off until a frame has a mini map to show in it.
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(var().miniRawImg.Get(), image);

  engine::DeviceProfile noDepth;
  noDepth.depthTextures = false;
  engine::SystemInfo::SetDeviceProfile(noDepth);
  log.Clear();
  // The refusal is checked on the effect itself, with the shader and its material still available,
  // so the missing depth texture is what decides.
  EXPECT_FALSE(post->fogOfWarEffect->OnPostEffectEnable(false));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "depth texture not supported | "));
  engine::SystemInfo::SetDeviceProfile(engine::DeviceProfile{});
  engine::DestroyImmediate(holder);
}

TEST(FogOfWarParts, TheAgentAndTheMapComeFromTemplatesWithTheirFields) {
  engine::World world;
  // The component types have to be known before the bundle is loaded, since the template refers to
  // them by name.
  XRenderTypes::Register();
  std::vector<engine::jet::WriteObject> objects(1);
  objects[0].name = "Scout";
  objects[0].components = {
      engine::jet::WriteComponent{
          "XPostFogOfWarAgent", true, {{"viewRadius", engine::jet::WriteValue::Float(7.5f)}}},
      engine::jet::WriteComponent{"XPostFogOfWarMap", true, {}}};
  engine::jet::Writer w("fog_parts.jet");
  w.AddTemplate("assets/res/fog/scout.prefab", objects);
  // The bundle is built and loaded in memory; the template is then found by its short file name,
  // without folder or ending.
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("scout");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  ASSERT_NE(copy, nullptr);
  auto* agent = copy->GetComponent<XPostFogOfWarAgent>();
  ASSERT_NE(agent, nullptr);
  // The radius has to survive both steps, from the bundle into the template and from the template
  // into the copy.
  EXPECT_EQ(agent->viewRadius, 7.5f);
  EXPECT_NE(copy->GetComponent<XPostFogOfWarMap>(), nullptr);
  engine::DestroyImmediate(copy);
}

}  // namespace
