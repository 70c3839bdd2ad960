// The CPU rasteriser: nearest sampling through a matrix, alpha over the picture, each pixel of a
// shared edge covered once; and a camera drawing the world-space UI it sees into its target.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/RenderTexture.h"
#include "engine/SoftRasterizer.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/tests/UITestKit.h"

namespace {

using namespace engine;

const Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// 2 x 2: red, green on the bottom row; blue, white above.
std::shared_ptr<Texture2D> FourColours() {
  auto t = Texture2D::Create(2, 2);
  const Color32 px[] = {kRed, kGreen, kBlue, kWhite};
  t->SetPixels32(px);
  return t;
}

// A quad over (x0, y0)..(x1, y1) in clip space's -1..1 square, its uv 0..1.
void Quad(SoftRasterizer& r, float x0, float y0, float x1, float y1, Color c = Color::white(),
          const Matrix4x4& m = Matrix4x4::identity()) {
  const RasterVertex v[] = {{{x0, y0, 0}, c, {0, 0}}, {{x0, y1, 0}, c, {0, 1}}, {{x1, y1, 0}, c, {1, 1}},
                            {{x1, y0, 0}, c, {1, 0}}};
  const int idx[] = {0, 1, 2, 2, 3, 0};
  r.DrawTriangles(m, v, idx);
}

TEST(SoftRasterizer, SamplesNearestThroughTheMatrixAndBlendsAlphaOverOnceAcrossSharedEdges) {
  std::vector<Color32> px(4 * 4, Color32{0, 0, 0, 0});
  SoftRasterizer r(px, 4, 4);
  auto tex = FourColours();
  r.SetTexture(tex.get());
  Quad(r, -1, -1, 1, 1);
  auto at = [&](int x, int y) { return px[y * 4 + x]; };
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(3, 0), kGreen);
  EXPECT_EQ(at(1, 3), kBlue);
  EXPECT_EQ(at(2, 2), kWhite);

  // A quarter turn (counter-clockwise): the bottom-left texel ends at the bottom right.
  std::fill(px.begin(), px.end(), Color32{0, 0, 0, 0});
  Quad(r, -1, -1, 1, 1, Color::white(), Matrix4x4::TRS({}, Quaternion::Euler(0, 0, 90), Vector3::one()));
  EXPECT_EQ(at(3, 0), kRed);
  EXPECT_EQ(at(3, 3), kGreen);
  EXPECT_EQ(at(0, 0), kBlue);

  // Half-transparent white over opaque black, without a texture: the same grey everywhere, the
  // pixel centres on the shared diagonal included.
  std::fill(px.begin(), px.end(), Color32{0, 0, 0, 255});
  r.SetTexture(nullptr);
  Quad(r, -1, -1, 1, 1, Color{1, 1, 1, 0.5f});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, y), (Color32{128, 128, 128, 255})) << x << "," << y;
}

using CameraDraw = uikit::UiWorld;

TEST_F(CameraDraw, ACameraWithATargetDrawsTheWorldSpaceUIItSeesOverItsClearColour) {
  GameObject* cgo = GameObject::Create("canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  canvas->set_renderMode(RenderMode::WorldSpace);
  RectTransform::Require(cgo)->set_sizeDelta({4, 4});
  auto* image = Stretched("pic", cgo)->AddComponent<RawImage>();
  image->set_texture(FourColours());
  GameObject* hidden = Stretched("hidden", cgo);
  hidden->set_layer(5);
  hidden->AddComponent<RawImage>()->set_color(Color::blue());

  GameObject* camGo = GameObject::Create("cam");
  camGo->transform()->set_position({0, 0, -1});
  auto* cam = camGo->AddComponent<Camera>();
  cam->set_orthographic(true);
  cam->set_orthographicSize(4);  // the 4-unit picture in the middle of 8 x 8
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  cam->set_backgroundColor(Color::black());
  cam->set_cullingMask(~(1 << 5));
  auto target = RenderTexture::Create(8, 8);
  cam->set_targetTexture(target);
  cam->Render();
  EXPECT_EQ(target->GetPixel(0, 0), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel(2, 2), kRed);
  EXPECT_EQ(target->GetPixel(5, 5), kWhite);
  EXPECT_EQ(target->GetPixel(7, 7), (Color32{0, 0, 0, 255}));
  // A camera on the screen draws nothing into pixels.
  cam->set_targetTexture(nullptr);
  cam->Render();
}

}  // namespace
