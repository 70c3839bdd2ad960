// Mesh draws through the CPU rasteriser: plain and instanced draws queued for the cameras'
// renders of a frame, immediate draws, surface kernels, and the device profile's instancing switches.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Camera.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/RenderLog.h"
#include "engine/RenderTexture.h"
#include "engine/ShaderKernels.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using namespace engine;

const Color32 kBlack{0, 0, 0, 255}, kGreen{0, 255, 0, 255};

class MeshDraw : public ::testing::Test {
 protected:
  MeshDraw() {
    ShaderKernels::RegisterSurface("Test/Solid", [](const SurfaceInput& in) { return in.properties->GetColor("_Color"); });
    mesh = Mesh::Create();
    mesh->set_name("quad");
    // A unit square in the xy plane, facing a camera that looks along +z.
    mesh->set_vertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    mesh->set_triangles({0, 1, 2, 2, 3, 0});
    mesh->UploadMeshData(true);  // the device's copy draws
    material = Material::Create("Test/Solid");
    material->SetColor("_Color", Color::green());
    material->set_enableInstancing(true);

    GameObject* go = GameObject::Create("cam");
    go->transform()->set_position({0, 0, -1});
    camera = go->AddComponent<Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(2);  // 4 world units over the 8 pixels
    camera->set_clearFlags(CameraClearFlags::SolidColor);
    camera->set_backgroundColor(Color::black());
    camera->set_enabled(false);
    target = RenderTexture::Create(8, 8);
    camera->set_targetTexture(target);
  }
  ~MeshDraw() override {
    ShaderKernels::UnregisterSurface("Test/Solid");
    SystemInfo::SetDeviceProfile({});
  }

  void Queue(Vector3 at, int layer = 0, Camera* only = nullptr) {
    const Matrix4x4 m = Matrix4x4::Translate(at);
    Graphics::DrawMeshInstanced(mesh.get(), 0, material.get(), std::span(&m, 1), 1, layer, only);
  }
  // Pixels the green covers, out of 64.
  int GreenPixels() const {
    int n = 0;
    for (const Color32& p : target->pixels()) n += p == kGreen;
    return n;
  }

  World world;
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  Camera* camera;
  std::shared_ptr<RenderTexture> target;
};

TEST_F(MeshDraw, QueuedInstancesDrawInEveryRenderOfTheFrameThatSeesTheirLayer) {
  const Matrix4x4 both[] = {Matrix4x4::Translate({-1, -1, 0}), Matrix4x4::Translate({1, 1, 0})};
  Graphics::DrawMeshInstanced(mesh.get(), 0, material.get(), both, 2);
  const long long mark = RenderLog::appended();
  camera->Render();
  // Each instance covers its 2 x 2 pixels: bottom left and top right of the middle.
  EXPECT_EQ(GreenPixels(), 8);
  EXPECT_EQ(target->GetPixel(2, 2), kGreen);
  EXPECT_EQ(target->GetPixel(5, 5), kGreen);
  EXPECT_EQ(target->GetPixel(4, 2), kBlack);
  auto records = RenderLog::Since(mark);
  ASSERT_EQ(records.size(), 2u);  // the clear, the draw
  EXPECT_EQ(records[1]->kind, RenderPassKind::MeshInstanced);
  EXPECT_EQ(records[1]->source, "quad");
  EXPECT_EQ(records[1]->shader, "Test/Solid");
  EXPECT_EQ(records[1]->instances, 2);

  // A second render of the same frame draws them again; a camera that does not see the layer,
  // or another camera's draw, leaves only the clear.
  camera->Render();
  EXPECT_EQ(GreenPixels(), 8);
  camera->set_cullingMask(~1);
  camera->Render();
  EXPECT_EQ(GreenPixels(), 0);
  camera->set_cullingMask(-1);
  GameObject* other = GameObject::Create("other");
  other->AddComponent<Camera>()->set_enabled(false);
  world.Step(0.02);
  Queue({}, 0, other->GetComponent<Camera>());
  camera->Render();
  EXPECT_EQ(GreenPixels(), 0);

  // A plain queued draw through the kernel leaves its pixels too, under the plain record.
  world.Step(0.02);
  Graphics::DrawMesh(mesh.get(), Matrix4x4::Translate({1, 1, 0}), material.get(), 0);
  camera->Render();
  EXPECT_EQ(GreenPixels(), 4);
  EXPECT_EQ(RenderLog::last()->kind, RenderPassKind::Mesh);

  // The frame's cameras phase empties the queue.
  Queue({});
  world.Step(0.02);
  camera->Render();
  EXPECT_EQ(GreenPixels(), 0);
}

TEST_F(MeshDraw, OnlySurfaceKernelsLeavePixelsAndABlankDeviceDrawsNothingButKeepsTheRecord) {
  struct Case {
    const char* shader;
    bool blank;
    int green;
  };
  for (const Case& c : {Case{"Test/Solid", false, 4}, Case{"Test/NoKernel", false, 0}, Case{"Test/Solid", true, 0}}) {
    DeviceProfile device;
    device.instancedDrawsDraw = !c.blank;
    SystemInfo::SetDeviceProfile(device);
    material->set_shaderName(c.shader);
    Queue({});
    const long long mark = RenderLog::appended();
    camera->Render();
    EXPECT_EQ(GreenPixels(), c.green) << c.shader << " " << c.blank;
    ASSERT_EQ(RenderLog::Since(mark).size(), 2u);
    EXPECT_EQ(RenderLog::last()->kind, RenderPassKind::MeshInstanced);
    world.Step(0.02);
  }
}

TEST_F(MeshDraw, InstancedDrawsRefuseWhatTheyCannotDraw) {
  const Matrix4x4 one = Matrix4x4::identity();
  auto plain = Material::Create("Test/Solid");
  auto tryDraw = [&](Mesh* m, Material* mat, int submesh, int count, int layer) {
    Graphics::DrawMeshInstanced(m, submesh, mat, std::span(&one, 1), count, layer);
  };
  EXPECT_THROW(tryDraw(nullptr, material.get(), 0, 1, 0), std::invalid_argument);
  EXPECT_THROW(tryDraw(mesh.get(), nullptr, 0, 1, 0), std::invalid_argument);
  EXPECT_THROW(tryDraw(mesh.get(), plain.get(), 0, 1, 0), std::invalid_argument);
  EXPECT_THROW(tryDraw(mesh.get(), material.get(), 1, 1, 0), std::invalid_argument);
  EXPECT_THROW(tryDraw(mesh.get(), material.get(), 0, 2, 0), std::invalid_argument);
  EXPECT_THROW(tryDraw(mesh.get(), material.get(), 0, 1, 32), std::invalid_argument);
  DeviceProfile device;
  device.instancing = false;
  SystemInfo::SetDeviceProfile(device);
  EXPECT_THROW(tryDraw(mesh.get(), material.get(), 0, 1, 0), std::logic_error);
  camera->Render();
  EXPECT_EQ(RenderLog::last()->kind, RenderPassKind::Clear);
}

TEST_F(MeshDraw, AnImmediateDrawLeavesItsPixelsThroughTheGLMatrices) {
  RenderTexture::set_active(target.get());
  GL::LoadProjectionMatrix(Matrix4x4::Ortho(-2, 2, -2, 2, -1, 1));
  ASSERT_TRUE(material->SetPass(0));
  Graphics::DrawMeshNow(*mesh, {1, 1, 0}, Quaternion::identity());
  EXPECT_EQ(RenderLog::last()->kind, RenderPassKind::MeshNow);
  EXPECT_EQ(GreenPixels(), 4);
  EXPECT_EQ(target->GetPixel(5, 5), kGreen);
  RenderTexture::set_active(nullptr);
}

TEST_F(MeshDraw, LinesDrawnAfterARenderAreKeptPerCameraAndFrame) {
  camera->set_enabled(true);
  GL::SetPassMaterial(material.get(), 1);
  int drawn = 0;
  auto draw = [&](Camera*) {
    ++drawn;
    GL::Begin(GL::LINES);
    GL::Color(Color::red());
    GL::Vertex3(0, 0, 0);
    GL::Vertex3(1, 0, 0);
    GL::Color(Color::blue());
    GL::Vertex3(0, 0, 1);
    GL::Vertex3(1, 0, 1);
    GL::Vertex3(5, 5, 5);  // no partner: no line
    GL::End();
  };
  camera->onPostRender() += Callback<void(Camera*)>(CallbackKey::Token(this, 1), draw);
  world.Step(0.02);
  world.Step(0.02);
  ASSERT_EQ(drawn, 2);
  const auto lines = GL::LinesOf(camera->GetInstanceID(), Time::frameCount());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].color, Color::red());
  EXPECT_EQ(lines[1].color, Color::blue());
  EXPECT_EQ(lines[1].start, Vector3(0, 0, 1));
  EXPECT_EQ(lines[1].end, Vector3(1, 0, 1));
  EXPECT_EQ(lines[0].materialId, material->GetInstanceID());
  EXPECT_EQ(lines[0].pass, 1);
  EXPECT_EQ(GL::DrawnLines().size(), 4u);
  EXPECT_EQ(Camera::current(), nullptr);

  // Bounded like the debug lines: the oldest go.
  GL::Begin(GL::LINES);
  for (std::size_t i = 0; i < kMaxDrawRecords + 1; ++i) GL::Vertex3(0, 0, 0), GL::Vertex3(float(i), 0, 0);
  GL::End();
  EXPECT_EQ(GL::DrawnLines().size(), kMaxDrawRecords);
  EXPECT_EQ(GL::DrawnLines().back().end.x, float(kMaxDrawRecords));
  EXPECT_EQ(GL::DrawnLines().front().cameraId, 0);
  // The draw's record names its lines: the kept ones.
  const auto own = GL::LinesOf(*RenderLog::last());
  ASSERT_EQ(own.size(), kMaxDrawRecords);
  EXPECT_EQ(own.front().end.x, 1.0f);
  EXPECT_TRUE(RenderLog::last()->vertices.empty());
}

TEST_F(MeshDraw, ALineTakesItsFirstVertexColourAndADrawNeverEndedKeepsNothing) {
  GL::Begin(GL::LINES);
  GL::Vertex3(0, 0, 0);
  GL::Color(Color::red());  // mid-line: from the next line on
  GL::Vertex3(1, 0, 0);
  GL::Vertex3(2, 0, 0);
  GL::Vertex3(3, 0, 0);
  GL::End();
  GL::Begin(GL::LINES);  // never ended
  GL::Color(Color::blue());
  GL::Vertex3(9, 9, 9);
  GL::Vertex3(9, 9, 9);
  GL::Begin(GL::LINES);
  GL::Vertex3(4, 0, 0);
  GL::Vertex3(5, 0, 0);
  GL::End();
  auto lines = GL::DrawnLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].color, Color::white());
  EXPECT_EQ(lines[1].color, Color::red());
  EXPECT_EQ(lines[1].start, Vector3(2, 0, 0));
  EXPECT_EQ(lines[2].color, Color::white());
  EXPECT_EQ(lines[2].end, Vector3(5, 0, 0));

  // With the ring full, a draw never ended took the slots of the oldest lines: one line went to
  // the ring's spare slot, the other two cost the two oldest.
  GL::ClearDrawnLines();
  GL::Begin(GL::LINES);
  for (std::size_t i = 1; i <= kMaxDrawRecords; ++i) GL::Vertex3(0, 0, 0), GL::Vertex3(float(i), 0, 0);
  GL::End();
  GL::Begin(GL::LINES);
  for (int i = 0; i < 3; ++i) GL::Vertex3(7, 7, 7), GL::Vertex3(7, 7, 7);
  GL::Begin(GL::LINES);
  GL::End();
  lines = GL::DrawnLines();
  ASSERT_EQ(lines.size(), kMaxDrawRecords - 2);
  EXPECT_EQ(lines.front().end.x, 3.0f);
  EXPECT_EQ(lines.back().end.x, float(kMaxDrawRecords));
}

}  // namespace
