/*
 * Checks engine-facing helpers on scenes small enough to work out by hand: raycasts, camera
 * corners, meshes, render flags, debug drawing, box corners and PNG output. Each test builds its
 * own World first and creates its objects after that. Results arrive as return values, as changes
 * to engine objects, or through shared static state: the hit list in XUtility and the draw logs in
 * Debug and Gizmos. The logs keep growing from call to call, so a test clears them before it
 * counts entries. PNG files go to the temporary cache folder and are read back as raw bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/DebugDraw.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/Mesh.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "foundation/XFileUtil.h"
#include "foundation/XMath.h"
#include "foundation/XUtility.h"

namespace {

using engine::Color32;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using U = XUtility;

// The collider keeps its default size, one unit along z as the raycast distances show: a box at z
// = 10 is hit at 9.5.
GameObject* Box(const char* name, Vector3 pos, int layer = 0) {
  GameObject* go = GameObject::Create(name);
  go->transform()->set_position(pos);
  go->set_layer(layer);
  go->AddComponent<engine::BoxCollider>();
  return go;
}

TEST(XUtilityRaycast, HitsFirstByDistanceEmptyRecordsLast) {
  engine::World world;
  engine::Screen::SetSize(200, 100);
  // Created in the order far, near, mid, so a hit list left in creation order would fail the
  // checks below.
  GameObject* far = Box("far", {0, 0, 30});
  GameObject* near = Box("near", {0, 0, 10});
  GameObject* mid = Box("mid", {0, 0, 20}, 8);

  // Stale records from an earlier cast are cleared first.
  U::raycastHitList[4].distance = 99;
  // The front faces lie at 9.5, 19.5 and 29.5, all within 100. The slots are only worth reading if
  // the count is right, hence the ASSERT.
  ASSERT_EQ(U::RaycastAllNonAlloc(engine::Ray({0, 0, 0}, {0, 0, 1}), 100), 3);
  EXPECT_EQ(U::raycastHitList[0].transform(), near->transform());
  EXPECT_EQ(U::raycastHitList[1].transform(), mid->transform());
  EXPECT_EQ(U::raycastHitList[2].transform(), far->transform());
  EXPECT_FLOAT_EQ(U::raycastHitList[0].distance, 9.5f);
  // Slots past the returned count must read as empty. Slot 4 was set to 99 above, so a cast that
  // only overwrote the slots it filled would fail here.
  for (int i = 3; i < 5; ++i) {
    EXPECT_FALSE(U::raycastHitList[i].collider);
    EXPECT_EQ(U::raycastHitList[i].distance, 0);
  }
  // A range of 15 reaches the near box at 9.5 but stops short of the next face at 19.5.
  EXPECT_EQ(U::RaycastAllNonAlloc(engine::Ray({0, 0, 0}, {0, 0, 1}), 15), 1);

  GameObject* camObj = GameObject::Create("cam");
  auto* cam = camObj->AddComponent<engine::Camera>();
  // On the 200 x 100 screen, pixel (100, 50) is the centre, so the unmoved camera casts straight
  // along +z and meets the same three boxes.
  EXPECT_EQ(U::RaycastAllNonAlloc(cam, {100, 50, 0}, 100), 3);
  // The mask 1 << 8 leaves only the box on layer 8. Slot 1 held a hit from the cast before, so it
  // also shows that the filtered cast clears old records.
  ASSERT_EQ(U::RaycastNonAlloc(cam, {100, 50, 0}, 100, 1 << 8), 1);
  EXPECT_EQ(U::raycastHitList[0].transform(), mid->transform());
  EXPECT_FALSE(U::raycastHitList[1].collider);
  EXPECT_EQ(U::RaycastNonAlloc(cam, {0, 0, 0}, 100, -1), 0);  // the corner ray misses
}

TEST(XUtilityCamera, CornersViewportRectAndScreenToGround) {
  engine::World world;
  engine::Screen::SetSize(1920, 1080);
  GameObject* go = GameObject::Create("cam");
  go->transform()->set_position({0, 10, 0});
  go->transform()->set_eulerAngles({90, 0, 0});  // looking down, +z is up on the screen
  auto* cam = go->AddComponent<engine::Camera>();
  cam->set_orthographic(true);
  cam->set_orthographicSize(5);

  // Filled with 7s to show which entries get written: the first four are overwritten and the fifth
  // must stay as it was.
  std::vector<Vector3> corners(5, Vector3(7, 7, 7));
  U::GetCamViewportCorners(cam, 10, corners);
  // The orthographic size is half the view height, so half the width is 5 * 1920 / 1080, about
  // 8.89. Ten units down from y = 10 puts the corners at y = 0.
  const float w = 5 * 1920.0f / 1080.0f;
  EXPECT_EQ(corners[0], Vector3(-w, 0, 5));   // top-left
  EXPECT_EQ(corners[1], Vector3(w, 0, 5));    // top-right
  EXPECT_EQ(corners[2], Vector3(-w, 0, -5));  // bottom-left
  EXPECT_EQ(corners[3], Vector3(w, 0, -5));   // bottom-right
  EXPECT_EQ(corners[4], Vector3(7, 7, 7));
  // With room for fewer than four corners nothing is written at all, not even the first entry.
  std::vector<Vector3> tooShort(3);
  U::GetCamViewportCorners(cam, 10, tooShort);
  EXPECT_EQ(tooShort[0], Vector3::zero());

  // Pixel (1920, 1080) is the top-right corner. Orthographic rays run parallel, so x and z match
  // corners[1] and only y follows the requested plane.
  EXPECT_EQ(XMath::CalcScreenToPlaneYCrossPoint(*cam, 1920, 1080, 2), Vector3(w, 2, 5));
  U::SetCameraViewportRect(cam, 0.5f, 0, 0.5f, 1);
  EXPECT_EQ(cam->rect(), engine::Rect(0.5f, 0, 0.5f, 1));
  U::SetCameraViewportRect(nullptr, 0, 0, 1, 1);

  U::TransWorldTranslate(go->transform(), 1, 2, 3);
  EXPECT_EQ(go->transform()->position(), Vector3(1, 12, 3));
  // The step is (10, 0, 10) in local axes. Local x is still world x, while local z points down, so
  // (1, 12, 3) becomes (11, 2, 3).
  U::TestTranslate(go->transform());  // along its own axes: +z of the camera is world down
  EXPECT_EQ(go->transform()->position(), Vector3(11, 2, 3));
}

TEST(XUtilityMesh, QuadPlane) {
  engine::World world;
  auto mesh = U::CreateMeshQuadPlane();
  EXPECT_EQ(mesh->name(), "QuadPlane");
  EXPECT_EQ(mesh->vertices(),
            (std::vector<Vector3>{{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}));
  // The first texture coordinate grows with z and the second with x: vertex 1, at +x, has (0, 1).
  EXPECT_EQ(mesh->uv(), (std::vector<Vector2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  // Both triangles share the diagonal from 0 to 2. The winding decides which side is the front, so
  // swapping two indices would turn the face over.
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
  EXPECT_EQ(mesh->bounds().size(), Vector3(1, 0, 1));
  EXPECT_EQ(U::CreateRectMesh("tile")->name(), "tile");
}

TEST(XUtilityRender, ShadowsImageAlphaAndEtcTest) {
  engine::World world;
  GameObject* go = GameObject::Create("go");
  auto* r = go->AddComponent<engine::MeshRenderer>();
  U::DisableRenderWithShadow(r);
  EXPECT_EQ(r->lightProbeUsage(), engine::LightProbeUsage::Off);
  EXPECT_EQ(r->reflectionProbeUsage(), engine::ReflectionProbeUsage::Off);
  EXPECT_EQ(r->shadowCastingMode(), engine::ShadowCastingMode::Off);
  EXPECT_FALSE(r->receiveShadows());

  auto* img = go->AddComponent<engine::Image>();
  img->set_color({0.2f, 0.4f, 0.6f, 0.5f});
  U::SetUIImageAlpha(img, false);
  EXPECT_EQ(img->color(), engine::Color(0.2f, 0.4f, 0.6f, 0));
  // Switching back on gives full alpha, not the 0.5 the image began with; the earlier value isn't
  // remembered.
  U::SetUIImageAlpha(img, true);
  EXPECT_EQ(img->color(), engine::Color(0.2f, 0.4f, 0.6f, 1));
  U::SetUIImageAlpha(nullptr, true);

  // An image without a sprite has no texture to ask about and counts as not ETC, as does a null
  // image below.
  EXPECT_FALSE(U::IsUITextureFormatETC(img));
  auto etc = engine::Texture2D::Create(4, 4, engine::TextureFormat::ETC_RGB4);
  img->set_sprite(engine::Sprite::Create(etc, {0, 0, 4, 4}));
  EXPECT_TRUE(U::IsUITextureFormatETC(img));
  img->set_sprite(engine::Sprite::Create(engine::Texture2D::Create(4, 4), {0, 0, 4, 4}));
  EXPECT_FALSE(U::IsUITextureFormatETC(img));
  EXPECT_FALSE(U::IsUITextureFormatETC(nullptr));
}

TEST(XUtilityDraw, LinesRectsGridsAndGizmos) {
  engine::World world;
  engine::Debug::ClearDrawnLines();
  // Half-size 1 around (10, 20) gives x from 9 to 11 and z from 19 to 21. The y of 7 is dropped
  // and the outline lies at 0; the last line returns to the first corner.
  U::UDrawRectByPosHoldY({10, 7, 20}, 1, engine::Color::red(), 2);
  auto lines = engine::Debug::DrawnLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].start, Vector3(9, 0, 19));
  EXPECT_EQ(lines[0].end, Vector3(11, 0, 19));
  EXPECT_EQ(lines[2].end, Vector3(9, 0, 21));
  EXPECT_EQ(lines[3].end, Vector3(9, 0, 19));
  EXPECT_EQ(lines[3].duration, 2);

  engine::Debug::ClearDrawnLines();
  // 4 wide and 2 deep with cells of 1: 5 lines along z, 3 along x.
  U::UDrawGrid(1, {0, 0, 2}, {0, 0, 0}, {4, 0, 2}, {4, 0, 0}, engine::Color::white(), 0);
  lines = engine::Debug::DrawnLines();
  ASSERT_EQ(lines.size(), 8u);
  // Index 4 is the last of the lines along z, at x = 4. The lines along x follow, from z = 0 up to
  // z = 2 at index 7.
  EXPECT_EQ(lines[4].start, Vector3(4, 0, 2));
  EXPECT_EQ(lines[4].end, Vector3(4, 0, 0));
  EXPECT_EQ(lines[7].start, Vector3(0, 0, 2));
  EXPECT_EQ(lines[7].end, Vector3(4, 0, 2));
  engine::Debug::ClearDrawnLines();
  // A cell size of 0 can't divide the area, so nothing may be drawn.
  U::UDrawGrid(0, {0, 0, 2}, {0, 0, 0}, {4, 0, 2}, {4, 0, 0}, engine::Color::white(), 0);
  EXPECT_TRUE(engine::Debug::DrawnLines().empty());

  engine::Gizmos::Clear();
  // The last argument lifts the drawing: centre height 1 plus 0.5 gives 1.5. Piece 58 ends
  // opposite the starting point.
  U::GizmosDrawCircle({0, 1, 0}, 2, engine::Color::green(), 0.5f);
  auto gizmos = engine::Gizmos::Drawn();
  ASSERT_EQ(gizmos.size(), 60u);
  EXPECT_EQ(gizmos[0].a, Vector3(-2, 1.5f, 0));
  EXPECT_EQ(gizmos[58].b, Vector3(2, 1.5f, 0));
  // The circle is centred on x = z = 0, so end points at radius 2 satisfy x² + z² = 4, with a
  // tolerance for rounding.
  for (const auto& g : gizmos) {
    EXPECT_NEAR(g.b.x * g.b.x + g.b.z * g.b.z, 4.0f, 1e-3f);
    EXPECT_EQ(g.color, engine::Color::green());
  }
  engine::Gizmos::Clear();
  U::GizmosDrawSphere({0, 0, 0}, 1, engine::Color::red(), 3, true);
  U::GizmosDrawWireCube({0, 0, 0}, {1, 2, 3}, engine::Color::red(), 3);
  gizmos = engine::Gizmos::Drawn();
  ASSERT_EQ(gizmos.size(), 2u);
  EXPECT_EQ(gizmos[0].kind, engine::GizmoKind::WireSphere);
  EXPECT_EQ(gizmos[1].a, Vector3(0, 3, 0));
}

TEST(XMathEngine, BoxCornersAndSpriteHeight) {
  engine::World world;
  GameObject* go = GameObject::Create("box");
  go->transform()->set_position({10, 0, 0});
  go->transform()->set_localScale({2, 1, 1});
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->set_center({0, 1, 0});
  box->set_size({2, 2, 4});
  // In world space the centre is (10, 1, 0) and the half extents are 2, 1 and 2, since the x scale
  // doubles the width. The corners thus span x 8 to 12, y 0 to 2 and z -2 to 2; the flag picks the
  // upper or lower face.
  EXPECT_EQ(XMath::GetBoxColliderVertPos(*box, 0, true), Vector3(12, 2, 2));
  EXPECT_EQ(XMath::GetBoxColliderVertPos(*box, 1, true), Vector3(8, 2, 2));
  EXPECT_EQ(XMath::GetBoxColliderVertPos(*box, 2, false), Vector3(8, 0, -2));
  EXPECT_EQ(XMath::GetBoxColliderVertPos(*box, 3, false), Vector3(12, 0, -2));
  // Corner numbers run from 0 to 3; beyond that the answer is zero.
  EXPECT_EQ(XMath::GetBoxColliderVertPos(*box, 4, true), Vector3::zero());
  auto cw = XMath::GetBoxColliderCornerOnY(*box, true);
  auto ccw = XMath::GetBoxColliderCornerOnY(*box, false);
  EXPECT_EQ(cw[0], ccw[3]);
  EXPECT_EQ(cw[3], Vector3(12, 2, 2));

  auto sprite = engine::Sprite::Create(engine::Texture2D::Create(64, 64), {0, 0, 64, 50}, {0.5f, 0.5f}, 100);
  // 50 pixels at 100 per unit make a height of 0.5. Half of that, 0.25, times sin 30° is 0.125.
  EXPECT_NEAR(XMath::CalcSpritePosYByAngle(*sprite, 30), 0.125f, 1e-6f);
}

// Stream-buffer iterators pass whitespace bytes through, which formatted reading would skip. A
// file that can't be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(XFileUtilPng, RenderTargetCutIsWrittenAndDecodesToTheSamePixels) {
  engine::World world;
  const std::string dir = engine::Application::temporaryCachePath() + "/shots";
  // The colours differ from pixel to pixel, so a shifted or flipped copy can't match. The largest
  // values, 200 and 180, still fit in a byte.
  auto rt = engine::RenderTexture::Create(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      rt->SetPixel(x, y,
                   Color32(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 7,
                           static_cast<uint8_t>(255 - x)));
  auto other = engine::RenderTexture::Create(2, 2);
  engine::RenderTexture::set_active(other.get());

  // A 2 x 3 cut centred across the width, starting one row up.
  ASSERT_TRUE(XFileUtil::SaveRenderTextureToPNG(rt.get(), dir + "/cut.png", engine::TextureFormat::RGBA32, 2,
                                                3, 99, 1));
  EXPECT_EQ(engine::RenderTexture::active(), other.get());  // the previous target is back
  engine::Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(ReadAll(dir + "/cut.png")));
  ASSERT_EQ(back.width(), 2);
  ASSERT_EQ(back.height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(back.GetPixel32(x, y), rt->GetPixel(x + 2, y + 1)) << x << "," << y;

  // Whole target, RGB: alpha dropped.
  ASSERT_TRUE(XFileUtil::SaveRenderTextureToPNG(rt.get(), dir + "/all.png", engine::TextureFormat::RGB24, 0,
                                                0, 0, 0));
  ASSERT_TRUE(back.LoadImage(ReadAll(dir + "/all.png")));
  EXPECT_EQ(back.width(), 6);
  // The source alpha here is 250, so 255 shows that RGB24 output reads back as opaque.
  EXPECT_EQ(back.GetPixel32(5, 3), Color32(200, 180, 7, 255));

  engine::Texture2D tex(2, 2);
  tex.SetPixel(1, 0, engine::Color::blue());
  ASSERT_TRUE(XFileUtil::SaveTexture2DToPNG(&tex, dir + "/tex.png"));
  engine::Texture2D tex2(1, 1);
  ASSERT_TRUE(tex2.LoadImage(ReadAll(dir + "/tex.png")));
  EXPECT_EQ(tex2.GetPixels32(), tex.GetPixels32());

  // A failed write answers false.
  std::filesystem::create_directories(dir + "/blocked.png");
  EXPECT_FALSE(XFileUtil::SaveTexture2DToPNG(&tex, dir + "/blocked.png"));
  EXPECT_FALSE(XFileUtil::SaveRenderTextureToPNG(rt.get(), dir + "/blocked.png",
                                                 engine::TextureFormat::RGBA32, 0, 0, 0, 0));
  EXPECT_FALSE(XFileUtil::SaveTexture2DToPNG(nullptr, dir + "/none.png"));
  engine::Texture2D etc(4, 4, engine::TextureFormat::ETC_RGB4);
  EXPECT_FALSE(XFileUtil::SaveTexture2DToPNG(&etc, dir + "/etc.png"));
}

}  // namespace
