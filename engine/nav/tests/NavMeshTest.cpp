/*
 * Builds navigation data from a small floor-and-wall scene and tests it from the outside: paths
 * and samples, rebuilding and destroying data in use, refused settings, joined tiles and the
 * stored byte form. Data answers queries only once it is added, and its instance follows later
 * changes without being added again. The damage cases patch a good copy of the stored bytes, so
 * they depend on the exact layout of the head and of Detour's tile sections.
 */
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/tests/NavTestKit.h"

namespace {

using engine::NavMesh;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::Vector3;

float Length(const std::vector<Vector3>& corners) {
  float l = 0;
  for (size_t i = 1; i < corners.size(); ++i) l += Vector3::Distance(corners[i - 1], corners[i]);
  return l;
}

TEST(NavMeshBuild, AFloorWithAWallGivesPathsRoundTheWall) {
  engine::World world;
  navtest::FloorWithWall scene;
  auto data = scene.Build();
  ASSERT_TRUE(data);
  EXPECT_GT(data->polygonCount(), 0);
  EXPECT_EQ(data->sourceBounds().center, scene.box.center);

  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));  // not added yet
  auto instance = NavMesh::AddNavMeshData(data);
  EXPECT_TRUE(instance.valid());

  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(path.corners.front().x, -5, 0.05f);
  EXPECT_NEAR(path.corners.back().z, 5, 0.05f);
  // The wall ends at x = 5, so a path round it needs a corner beyond that.
  bool roundTheEnd = false;
  for (size_t i = 1; i < path.corners.size(); ++i) {
    EXPECT_FALSE(navtest::ThroughWall(path.corners[i - 1], path.corners[i])) << i;
    roundTheEnd |= path.corners[i].x > 5.0f;
  }
  EXPECT_TRUE(roundTheEnd);
  // Round the end and back: at least 2 × the 10 from x = -5 to the wall's end.
  EXPECT_GT(Length(path.corners), 20.0f);

  // Off the mesh: no path.
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -50}, {-5, 0, 5}, NavMesh::AllAreas, path));
  // The path still held a complete result from the query before, so a failed query has to
  // overwrite the status.
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  // An area mask without area 0 passes nothing of this mesh.
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, 1 << 3, path));

  engine::NavMeshHit hit;
  // The floor is 1 below the point, within the reach of 2; the later query from 10 above is not.
  ASSERT_TRUE(NavMesh::SamplePosition({-5, 1, -5}, hit, 2, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 0, 0.2f);
  EXPECT_EQ(hit.mask, 1);
  EXPECT_FALSE(NavMesh::SamplePosition({-5, 10, -5}, hit, 2, NavMesh::AllAreas));

  instance.Remove();
  EXPECT_FALSE(instance.valid());
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
}

TEST(NavMeshBuild, RebuildingAddedDataChangesWhatItsInstanceAnswers) {
  engine::World world;
  navtest::FloorWithWall scene;
  auto data = scene.Build();
  ASSERT_TRUE(data);
  auto instance = NavMesh::AddNavMeshData(data);
  instance.set_owner(data.get());
  EXPECT_EQ(instance.owner(), data.get());
  // Rebuilt without the wall: the way is straight.
  std::vector<engine::NavMeshBuildSource> floorOnly = {scene.Sources()[0]};
  // The instance is not added again; the query below must see the new tiles through it.
  ASSERT_TRUE(engine::NavMeshBuilder::UpdateNavMeshData(*data, NavMesh::GetSettingsByID(0), floorOnly, scene.box));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.corners.size(), 2u);
  // Destroyed data leaves the system.
  engine::DestroyImmediate(data.get());
  EXPECT_FALSE(instance.valid());
}

TEST(NavMeshBuild, SettingsAndBoxesThatCannotBeBuiltAreRefused) {
  engine::World world;
  engine::LogCapture log;
  navtest::FloorWithWall scene;
  auto base = NavMesh::GetSettingsByID(0);
  EXPECT_EQ(base.agentTypeID, 0);
  // An id without settings comes back as agent type -1.
  EXPECT_EQ(NavMesh::GetSettingsByID(5).agentTypeID, -1);

  struct Case {
    const char* what;
    engine::NavMeshBuildSettings settings;
    engine::Bounds box;
  };
  auto with = [&](auto change) {
    auto s = base;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"voxel size 0", with([](auto& s) { s.overrideVoxelSize = true, s.voxelSize = 0; }), scene.box},
      {"negative voxel size", with([](auto& s) { s.overrideVoxelSize = true, s.voxelSize = -1; }), scene.box},
      {"tile size 0", with([](auto& s) { s.overrideTileSize = true, s.tileSize = 0; }), scene.box},
      {"empty box", base, engine::Bounds({0, 0, 0}, {0, 1, 0})},
      {"too many voxels", base, engine::Bounds({0, 0, 0}, {1e6f, 1, 1e6f})},
      {"not finite", base, engine::Bounds({NAN, 0, 0}, {10, 1, 10})},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or the warning of an earlier one would satisfy the check.
    log.Clear();
    EXPECT_FALSE(engine::NavMeshBuilder::BuildNavMeshData(c.settings, scene.Sources(), c.box, {}, {})) << c.what;
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Navigation mesh build refused")) << c.what;
  }
  // Past the tile budget of 32-bit references: an error, not an empty mesh.
  log.Clear();
  // One voxel of 1/6 per tile makes 1200 tiles along a side of 200, 1.44 million in all.
  auto tiny = with([](auto& s) { s.overrideTileSize = true, s.tileSize = 1; });
  EXPECT_FALSE(engine::NavMeshBuilder::BuildNavMeshData(tiny, scene.Sources(), engine::Bounds({}, {200, 6, 200}), {}, {}));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "more tiles"));
}

TEST(NavMeshBuild, TilesCoverTheBoxAndJoin) {
  engine::World world;
  navtest::FloorWithWall scene;
  auto s = NavMesh::GetSettingsByID(0);
  s.overrideTileSize = true;
  s.tileSize = 32;  // 32 voxels of 1/6: tiles of 5.33, a 4 × 4 grid over the box
  auto data = scene.Build(s);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->tiles()->tiles.size(), 16u);
  NavMesh::AddNavMeshData(data);
  NavMeshPath path;
  // From z = -8 to 8 is about three tile widths, so a complete path needs links across tile
  // borders.
  ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, -8}, {-8, 0, 8}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  for (size_t i = 1; i < path.corners.size(); ++i)
    EXPECT_FALSE(navtest::ThroughWall(path.corners[i - 1], path.corners[i]));
}

}  // namespace

namespace {

TEST(NavMeshData, TheStoredFormReadsBackAndRefusesDamagedBytes) {
  engine::World world;
  navtest::FloorWithWall scene;
  auto built = scene.Build();
  ASSERT_TRUE(built);
  const std::vector<unsigned char> bytes = built->Serialize();
  auto read = std::make_shared<engine::NavMeshData>();
  std::string error;
  ASSERT_TRUE(read->Deserialize(bytes.data(), bytes.size(), &error)) << error;
  EXPECT_EQ(read->polygonCount(), built->polygonCount());
  EXPECT_EQ(read->Serialize(), bytes);
  engine::NavMesh::AddNavMeshData(read);
  engine::NavMeshPath path;
  ASSERT_TRUE(engine::NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, engine::NavMesh::AllAreas, path));
  EXPECT_GE(path.corners.size(), 3u);

  // Damage: each refused with its reason, the data left as it was.
  auto damaged = [&](auto change) {
    // Patches a copy and reads it into fresh data, so cases stay independent; count and version
    // still at 0 show that a refused read changed nothing.
    std::vector<unsigned char> b = bytes;
    change(b);
    auto d = std::make_shared<engine::NavMeshData>();
    std::string why;
    const bool ok = d->Deserialize(b.data(), b.size(), &why);
    EXPECT_EQ(d->polygonCount(), 0);
    EXPECT_EQ(d->version(), 0u);
    // Damage that was accepted returns "read", which matches no expected reason and so fails the
    // case.
    return ok ? std::string("read") : why;
  };
  // Writes four bytes in the machine's byte order at any offset, aligned or not; the caller keeps
  // it inside the buffer.
  auto put32 = [](std::vector<unsigned char>& b, size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); };
  // The head takes 68 bytes and 12 more come before the tile, so it starts at byte 80.
  const size_t tile = 68 + 12;  // the first tile's bytes
  EXPECT_EQ(damaged([](auto& b) { b.resize(40); }), "shorter than the navigation data head");
  EXPECT_EQ(damaged([](auto& b) { b[0] = 'X'; }), "not navigation data");
  EXPECT_EQ(damaged([&](auto& b) { put32(b, 32, 1 << 20); }), "grid limits out of range");
  EXPECT_EQ(damaged([&](auto& b) { put32(b, 64, 1000); }), "more tiles than the grid holds");
  EXPECT_EQ(damaged([](auto& b) { b.pop_back(); }), "tile bytes cut short");
  EXPECT_EQ(damaged([](auto& b) { b.push_back(0); }), "bytes after the last tile");
  EXPECT_EQ(damaged([&](auto& b) { put32(b, tile, 0x1234); }), "not Detour tile data");
  // Detour header counts: polygons (offset 24), vertices (28).
  EXPECT_EQ(damaged([&](auto& b) { put32(b, tile + 28, 100000); }), "tile byte count does not match its sections");
  EXPECT_EQ(damaged([&](auto& b) { put32(b, tile + 24, -1); }), "tile count out of range");
  // A polygon's first vertex index far past the vertices.
  EXPECT_EQ(damaged([&](auto& b) {
              dtMeshHeader h;
              std::memcpy(&h, &b[tile], sizeof h);
              // Polygons follow the header, rounded up to a multiple of 4, and the vertices at
              // three floats each. With a 100-byte header and 50 vertices they start at 80 + 100 +
              // 600 = 780.
              const size_t polys = tile + ((sizeof(dtMeshHeader) + 3) & ~size_t{3}) + 12 * static_cast<size_t>(h.vertCount);
              // 65520 as an index; only the value changes, so the section sizes stay right and the
              // earlier checks pass.
              const unsigned short bad = 0xfff0;
              std::memcpy(&b[polys + offsetof(dtPoly, verts)], &bad, 2);
            }),
            "polygon vertex out of range");
  // Detail triangles without a boundary edge (the fuzzer's find: Detour read through null).
  EXPECT_EQ(damaged([&](auto& b) {
              dtMeshHeader h;
              std::memcpy(&h, &b[tile], sizeof h);
              size_t tris = tile + ((sizeof(dtMeshHeader) + 3) & ~size_t{3}) + 12 * static_cast<size_t>(h.vertCount) +
                            sizeof(dtPoly) * h.polyCount + sizeof(dtLink) * h.maxLinkCount +
                            sizeof(dtPolyDetail) * h.detailMeshCount + 12 * static_cast<size_t>(h.detailVertCount);
              // A detail triangle is four bytes, three vertex indices and the edge flags; zeroing
              // the flags of all of them leaves no polygon a boundary edge.
              for (int t = 0; t < h.detailTriCount; ++t) b[tris + 4 * static_cast<size_t>(t) + 3] = 0;
            }),
            "polygon without a boundary edge in its detail mesh");
}

}  // namespace
