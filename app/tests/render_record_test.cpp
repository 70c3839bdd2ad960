// The player's render record: what each camera drew in a frame, as the demo reads it back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/RenderRecordFile.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/Renderer.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/World.h"
#include "map/XMapArea.h"
#include "map/XMapGridLines.h"

namespace {

// A file that cannot be opened gives an empty vector, so the line count check in the test catches
// a missing record.
std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Writes an array of n zero vectors as the record prints it: Zeros(2) gives [(0,0,0,0),(0,0,0,0)].
std::string Zeros(int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += i ? ",(0,0,0,0)" : "(0,0,0,0)";
  return s + "]";
}

struct RenderRecord : ::testing::Test {
  // The process id keeps test processes running side by side from writing to the same file.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zelmora_render_record_" + std::to_string(::getpid()) + ".tsv");
  // Runs before the test body, so the shader is already in the engine set when a test adds
  // XMapGridLines. The set outlives the fixture, hence the removal by the same name in the
  // destructor.
  RenderRecord() { engine::Shader::AddToEngineSet(engine::Shader::Create(XMapGridLines::kShaderName)); }
  ~RenderRecord() override {
    engine::Shader::RemoveFromEngineSet(XMapGridLines::kShaderName);
    std::filesystem::remove(path);
  }
};

TEST_F(RenderRecord, EachCameraListsItsMeshDrawsTheRenderersItSeesAndItsLines) {
  engine::World world;
  auto* mapCamera = engine::GameObject::Create("MapCamera");
  mapCamera->AddComponent<engine::Camera>();
  mapCamera->AddComponent<XMapGridLines>();
  // The UI camera sees only the UI layer: none of the scene below.
  engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>()->set_cullingMask(1 << 5);

  auto* area = engine::GameObject::Create("Area");
  area->AddComponent<engine::MeshFilter>();
  area->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(engine::Material::Create("QV/World/MapArea"));
  // No mesh is set on the filter, yet the record expects 4 vertices and 6 indices for Area: they
  // come from XMapArea. The rectangle returns in the record as _world_rect=(1,2,3,4).
  area->AddComponent<XMapArea>()->areaWorldRect = {1, 2, 3, 4};
  // Left out: an inactive object, a switched-off renderer, a renderer without a mesh.
  auto* hidden = engine::GameObject::Create("Hidden");
  // Hidden and Off both get a mesh, so that being inactive or switched off is the one thing that
  // can keep each out of the record.
  hidden->AddComponent<engine::MeshFilter>()->set_sharedMesh(XMapAreaMesh::CreateQuad("q", false));
  hidden->AddComponent<engine::MeshRenderer>();
  hidden->SetActive(false);
  auto* off = engine::GameObject::Create("Off");
  off->AddComponent<engine::MeshFilter>()->set_sharedMesh(XMapAreaMesh::CreateQuad("q", false));
  off->AddComponent<engine::MeshRenderer>()->set_enabled(false);
  engine::GameObject::Create("Bare")->AddComponent<engine::MeshRenderer>();

  ZelmoraBoot::RenderRecordFile record;
  ASSERT_TRUE(record.Open(path.string()));
  // A queued draw in the first frame only.
  auto quad = XMapAreaMesh::CreateQuad("batch", false);
  auto material = engine::Material::Create("QV/Test");
  material->SetFloat("_Gray", 0.5f);
  // Layer 0 is outside the UI camera's mask of 1 << 5, so the draw is expected under MapCamera
  // alone.
  engine::Graphics::DrawMesh(quad.get(), engine::Matrix4x4::identity(), material.get(), 0);
  world.Step(0.02);
  world.Step(0.02);

  // The block lists every value in a fixed order, and the arrays appear with all 16 entries even
  // though their counts are 0.
  const std::string block = "_BorderWidth=0.1 _BorderAlpha=0.5 _BorderLineWidth=0.005 _BorderLineAlpha=0.88 "
                            "_world_rect=(1,2,3,4) _world_other_old_count=0 _world_other_old=" + Zeros(16) +
                            " _world_my_old_count=0 _world_my_old=" + Zeros(16) + " _world_my_new_count=0 "
                            "_world_my_new=" + Zeros(16);
  // The record is still open here, so the rows of both steps must have reached the file by the
  // time Step returns.
  const std::vector<std::string> lines = Lines(path);
  // One header, three rows for frame 1 (mesh, renderer, lines) and two for frame 2. A wrong count
  // stops the test before the indexing below.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "frame\tcamera\tkind\tobject\tmaterial\tvertices\tindices\tlines\tvalues");
  EXPECT_EQ(lines[1], "1\tMapCamera\tmesh\tbatch\tQV/Test\t4\t6\t-\t_Gray=0.5");
  EXPECT_EQ(lines[2], "1\tMapCamera\trenderer\tArea\tQV/World/MapArea\t4\t6\t-\t" + block);
  // The grid's 11 + 11 lines through its one material.
  const std::string linesTail = "\t-\t-\t22\t-";
  // Checking just the start and the end leaves the material column open; the check after these
  // rules out a 0 there.
  EXPECT_TRUE(lines[3].starts_with("1\tMapCamera\tlines\t-\t")) << lines[3];
  EXPECT_TRUE(lines[3].ends_with(linesTail)) << lines[3];
  EXPECT_NE(lines[3], "1\tMapCamera\tlines\t-\t0" + linesTail);
  // The next frame queued nothing: the renderer and the lines again.
  EXPECT_EQ(lines[4], "2\tMapCamera\trenderer\tArea\tQV/World/MapArea\t4\t6\t-\t" + block);
  EXPECT_TRUE(lines[5].starts_with("2\tMapCamera\tlines\t-\t")) << lines[5];
}

}  // namespace
