/*
 * Checks the skinned-mesh combiner by feeding it small cylinders from the test kit and reading its
 * result arrays directly. A test builds source objects on one shared skeleton, passes lists of
 * objects to add or delete to ModifyCombineSkinned, then compares vertices, bones, bind poses and
 * triangles with numbers worked out by hand. Where the finished mesh matters, Apply is called
 * afterwards, since the arrays change on combining but the target's mesh contents are checked only
 * after Apply. Failures are judged by the returned bool, the captured log text and the arrays
 * staying as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/World.h"
#include "render/XSkinnedCombine.h"
#include "render/XSkinnedCombineSimple.h"
#include "render/tests/SkinTestKit.h"

namespace {

using engine::GameObject;
using engine::LogType;
using engine::Vector2;
using engine::Vector3;
using skintest::Cylinder;
using skintest::Source;
using Objects = std::vector<GameObject*>;

class SkinnedCombine : public ::testing::Test {
 protected:
  // The combiner needs its target before the first add; without one it refuses with "skinnedRender
  // must be set", as a later test shows.
  SkinnedCombine() {
    target = GameObject::Create("combined")->AddComponent<engine::SkinnedMeshRenderer>();
    simple.SetSkinnedRender(target);
  }
  // The same bone list goes to the mesh and to the renderer, so weight index i and bind pose i
  // both belong to bones[i]. The default 4 rings of 6 segments give 24 vertices and 18 quads, or
  // 108 triangle indices.
  GameObject* Make(const std::string& name, const std::vector<int>& bones, int rings = 4) {
    return Source(name, skel, Cylinder(skel, bones, rings), bones, mats);
  }
  // Looks up the combiner's record by instance ID. The at() call throws for an object that is not
  // combined, so use it only after a successful add and before that object is removed.
  const XCacheSkinnedObject& Rec(GameObject* go) { return *simple.dictCombinedSkinnedObject.at(go->GetInstanceID()); }
  // Follows weight slot k of combined vertex v to a transform. Tests compare transforms rather
  // than indices, because indices into arrRBones shift when bones are dropped.
  engine::Transform* BoneOf(int v, int k = 0) {
    return simple.arrRBones[static_cast<std::size_t>(simple.arrRBoneWeights[static_cast<std::size_t>(v)].boneIndex(k))].Get();
  }
  bool Add(const Objects& gos) { return simple.ModifyCombineSkinned(&gos, nullptr); }
  bool Remove(const Objects& gos) { return simple.ModifyCombineSkinned(nullptr, &gos); }
  std::vector<std::string> Errors() const { return log.Texts(LogType::Error); }
  // A list that lives as long as the test.
  const Objects* L(Objects gos) {
    // Held through unique_ptr, so a pointer handed out earlier stays valid when the outer vector
    // grows and moves its elements.
    lists.push_back(std::make_unique<Objects>(std::move(gos)));
    return lists.back().get();
  }
  std::vector<std::unique_ptr<Objects>> lists;

  // Members are built in the order declared and destroyed in reverse, so the world exists before
  // the skeleton creates its bones and outlives the combiner.
  engine::World world;
  engine::LogCapture log;
  skintest::Skeleton skel{8};
  std::vector<std::shared_ptr<engine::Material>> mats{engine::Material::Create("a"), engine::Material::Create("b")};
  engine::SkinnedMeshRenderer* target;
  XSkinnedCombineSimple simple;
};

TEST_F(SkinnedCombine, RemovingTheMiddleObjectCompactsTheOthersAndDropsItsBones) {
  GameObject* a = Make("a", {0, 1});
  GameObject* b = Make("b", {2, 3, 4}, 3);
  GameObject* c = Make("c", {5, 6, 7, 1});
  ASSERT_TRUE(Add({a, b, c}));
  // Vertex counts of a and b: 4 rings of 6 and 3 rings of 6. c therefore starts at 24 + 18 = 42.
  const int va = 24, vb = 18;
  EXPECT_EQ(Rec(c).vertIndex, va + vb);
  EXPECT_EQ(simple.arrRVerts.size(), 24u + 18u + 24u);
  // The three objects list 2 + 3 + 4 = 9 bones; bone 1 is used by both a and c, which leaves 8.
  EXPECT_EQ(simple.arrRBones.size(), 8u);  // bone 1 with one bind pose: shared
  // Every triangle goes to sub-mesh 0; the second result material's list stays empty.
  ASSERT_EQ(simple.arrRSubmeshTriangles.size(), 2u);
  EXPECT_TRUE(simple.arrRSubmeshTriangles[1].arrInt.empty());
  EXPECT_FALSE(a->GetComponent<engine::SkinnedMeshRenderer>()->enabled());
  EXPECT_EQ(target->sharedMesh(), simple._mesh.get());

  const std::vector<int>& before = simple.arrRSubmeshTriangles[0].arrInt;
  // Copied out now, because before is a reference into the array that the removal rewrites. The
  // record's start and count for sub-mesh 0 mark the slice belonging to c.
  const std::vector<int> cTris(before.begin() + Rec(c).arrSubmeshTriangleIndexs[0],
                               before.begin() + Rec(c).arrSubmeshTriangleIndexs[0] + Rec(c).arrSubmeshNumTriagnles[0]);
  std::vector<engine::Transform*> cBones;
  // Remembers the transform behind c's vertices while b is still present, for comparison once the
  // bone array has been compacted.
  for (int v = 0; v < 24; ++v) cBones.push_back(BoneOf(va + vb + v));

  ASSERT_TRUE(Remove({b}));
  EXPECT_EQ(Rec(c).vertIndex, va);
  EXPECT_EQ(simple.arrRVerts.size(), 48u);
  const std::vector<int>& after = simple.arrRSubmeshTriangles[0].arrInt;
  ASSERT_EQ(after.size(), Rec(a).arrSubmeshNumTriagnles[0] + cTris.size());
  // Indices are absolute positions in the combined vertex array, so they must drop by the 18
  // vertices b gave up: one that named vertex 42 now names 24.
  for (std::size_t i = 0; i < cTris.size(); ++i)
    EXPECT_EQ(after[static_cast<std::size_t>(Rec(c).arrSubmeshTriangleIndexs[0]) + i], cTris[i] - vb);
  // b's own bones 2, 3, 4 are gone; c's weights still name its own bones at their new places.
  EXPECT_EQ(simple.arrRBones.size(), 5u);
  for (int v = 0; v < 24; ++v) EXPECT_EQ(BoneOf(va + v), cBones[static_cast<std::size_t>(v)]);
  // The record's own list of used bones has to be renumbered together with the weights. An old
  // index such as 7 would point past the five bones left, and a later removal could then drop the
  // wrong bone.
  for (int u : Rec(c).arrBonesUsedIndex) EXPECT_LT(u, 5);
  EXPECT_EQ(simple.listCombinedOriginObject.size(), 2u);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(SkinnedCombine, BonesAreSharedOnlyWithAnEqualBindPose) {
  GameObject* a = Make("a", {0, 1});
  GameObject* b = Make("b", {1, 2});
  ASSERT_TRUE(Add({a, b}));
  // Bones 0, 1 and 2; bone 1 was bound in the same place by both objects and is listed once.
  EXPECT_EQ(simple.arrRBones.size(), 3u);

  // Moving bone 1 before c binds gives it another bind pose: the bone is listed twice.
  skel.bone(1)->set_localPosition({5, 5, 5});
  // Make reads the bind pose from the bone's current position, so c has to be created after the
  // move. It brings a second entry for bone 1 and a new one for bone 3, taking the total from 3 to
  // 5.
  GameObject* c = Make("c", {1, 3});
  ASSERT_TRUE(Add({c}));
  EXPECT_EQ(simple.arrRBones.size(), 5u);
  EXPECT_EQ(std::count_if(simple.arrRBones.begin(), simple.arrRBones.end(),
                          [&](const auto& r) { return r.Get() == skel.bone(1); }),
            2);
  // Vertex 48 is c's first, after 24 each from a and b, and it is weighted to bone 1. Its index
  // must lead to the moved bind pose, not to the one a and b share.
  EXPECT_EQ(simple.arrRBindPoses[static_cast<std::size_t>(simple.arrRBoneWeights[48].boneIndex0)], skel.bindPose(1));
}

TEST_F(SkinnedCombine, MirroredSourcesAreWoundBackwards) {
  GameObject* plain = Make("plain", {0});
  GameObject* mirrored = Make("mirrored", {0});
  // A negative scale on one axis turns triangles inside out, so the combiner swaps the first two
  // corners to keep them facing outwards.
  mirrored->transform()->set_localScale({-1, 1, 1});
  ASSERT_TRUE(Add({plain, mirrored}));
  const std::vector<int>& tris = simple.arrRSubmeshTriangles[0].arrInt;
  const int n = Rec(plain).arrSubmeshNumTriagnles[0];
  EXPECT_TRUE(Rec(mirrored).invertTriangles);
  // plain was added first, so its indices start at 0 and serve as the reference. Its first
  // triangle is (0, 6, 1); the mirrored copy has to be (6 + 24, 0 + 24, 1 + 24) = (30, 24, 25).
  for (int i = 0; i < n; i += 3) {
    EXPECT_EQ(tris[static_cast<std::size_t>(n + i)], tris[static_cast<std::size_t>(i + 1)] + 24);
    EXPECT_EQ(tris[static_cast<std::size_t>(n + i + 1)], tris[static_cast<std::size_t>(i)] + 24);
    EXPECT_EQ(tris[static_cast<std::size_t>(n + i + 2)], tris[static_cast<std::size_t>(i + 2)] + 24);
  }
}

// Colours are collected only when a subclass asks for them.
struct WithColours : XSkinnedCombineSimple {
  bool doCol() const override { return true; }
};

TEST_F(SkinnedCombine, MissingChannelsAreFilledIn) {
  WithColours combiner;
  combiner.SetSkinnedRender(target);
  // The last argument leaves the mesh without texture coordinates, and the cylinder has no colours
  // either, so both have to come from the combiner's defaults.
  GameObject* go = Source("bare", skel, Cylinder(skel, {0}, 4, 6, false), {0}, mats);
  const Objects add{go};
  ASSERT_TRUE(combiner.ModifyCombineSkinned(&add, nullptr));
  ASSERT_EQ(combiner.arrRUvs.size(), 24u);
  EXPECT_TRUE(std::all_of(combiner.arrRUvs.begin(), combiner.arrRUvs.end(), [](Vector2 uv) { return uv == Vector2(0.5f, 0.5f); }));
  EXPECT_TRUE(std::all_of(combiner.arrRColors.begin(), combiner.arrRColors.end(),
                          [](engine::Color c) { return c == engine::Color(1, 1, 1, 1); }));
  // The array keeps one entry per vertex even though no tangent could be computed, so it stays
  // parallel to the vertices; the entries are zero.
  EXPECT_EQ(combiner.arrRTangents.size(), 24u);
  // Half-UVs everywhere leave every triangle without area in texture space.
  EXPECT_TRUE(log.Contains(LogType::Error, "Could not compute tangents."));
  EXPECT_EQ(combiner.arrRTangents[0], engine::Vector4());
}

TEST(SkinnedCombineTangents, KnownQuad) {
  // A unit quad in the xy plane facing +z, u along x and v along y.
  const std::vector<Vector3> pos{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<Vector3> nrm(4, Vector3(0, 0, 1));
  const std::vector<Vector2> uv{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<int> tris{0, 2, 1, 0, 3, 2};
  // The tangent follows increasing u, and w is the sign that makes cross(normal, tangent) * w
  // point along increasing v. Here cross(+z, +x) is +y, which is the way v runs, so w is 1.
  for (const engine::Vector4& t : XSharedMeshChannel::GenerateTangents(pos, nrm, uv, tris))
    EXPECT_EQ(t, engine::Vector4(1, 0, 0, 1));
  // u running against x flips the bitangent's sign.
  const std::vector<Vector2> flipped{{1, 0}, {0, 0}, {0, 1}, {1, 1}};
  // With u reversed the tangent is -x and cross(+z, -x) is -y, while v still runs along +y, so w
  // has to be -1.
  for (const engine::Vector4& t : XSharedMeshChannel::GenerateTangents(pos, nrm, flipped, tris))
    EXPECT_EQ(t, engine::Vector4(-1, 0, 0, -1));
}

TEST_F(SkinnedCombine, AnObjectAddedAgainIsSkippedAndTheOthersCombine) {
  GameObject* a = Make("a", {0});
  GameObject* b = Make("b", {1});
  ASSERT_TRUE(Add({a}));
  // A duplicate of something already combined only warns and the call still succeeds, unlike a
  // duplicate inside one list, which refuses the whole call.
  ASSERT_TRUE(Add({a, b}));
  EXPECT_TRUE(log.Contains(LogType::Warning, "Object a has already been added"));
  EXPECT_EQ(simple.cacheSkinnedObjectsInCombinedMesh.size(), 2u);
  EXPECT_EQ(simple.arrRVerts.size(), 48u);
  // Removing and adding in one call is a re-add, not a duplicate.
  ASSERT_TRUE(simple.ModifyCombineSkinned(L({a}), L({a})));
  EXPECT_EQ(Rec(a).vertIndex, 24);
}

TEST_F(SkinnedCombine, EachRefusalLeavesTheCombinedMeshAsItWas) {
  GameObject* a = Make("a", {0});
  ASSERT_TRUE(Add({a}));
  // Copies, not references, so a refused call that changed the arrays would show up in the
  // comparison.
  const auto verts = simple.arrRVerts;
  const auto bones = simple.arrRBones.size();

  GameObject* noRenderer = GameObject::Create("plain");
  auto other = engine::Material::Create("c");
  other->set_name("c");
  GameObject* foreign = Source("foreign", skel, Cylinder(skel, {1}), {1}, {other});
  auto locked = Cylinder(skel, {1});
  // Passing true gives up the CPU copy of the mesh data, which makes the mesh unreadable for the
  // combiner.
  locked->UploadMeshData(true);
  GameObject* unreadable = Source("locked", skel, locked, {1}, mats);
  // A bundled mesh weighted to a bone its renderer lacks.
  GameObject* badBone = Source("badBone", skel, Cylinder(skel, {1, 2}), {1}, mats);
  GameObject* fresh = Make("fresh", {2});

  struct Case {
    Objects add;
    Objects del;
    std::string text;
  };
  // In the first and last rows the valid object fresh precedes the bad entry, so a combiner that
  // took objects in one by one before checking the whole list would leave traces. Positions in the
  // messages count from zero, hence "1th" for the second entry.
  const std::vector<Case> cases{
      {{fresh, nullptr}, {}, "The 1th object on the list of objects to combine is 'None'."},
      {{fresh, fresh}, {}, "appears twice in the list of objects to add"},
      {{}, {a, a}, "appears twice in the list of objects to delete"},
      {{noRenderer}, {}, "Object plain MeshFilter or SkinnedMeshRenderer had no mesh"},
      {{foreign}, {}, "Source object foreign used a material c (Material) that was not in the materials."},
      {{unreadable}, {}, "Object locked Mesh Importer has read/write flag set to 'false'."},
      {{fresh, badBone}, {}, "Object badBone has a bone weight naming bone 1 but only 1 bones"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a message from an earlier row cannot satisfy this one.
    log.Clear();
    EXPECT_FALSE(simple.ModifyCombineSkinned(&c.add, &c.del)) << c.text;
    EXPECT_TRUE(log.Contains(c.text)) << c.text;
    EXPECT_EQ(simple.arrRVerts, verts) << c.text;
    EXPECT_EQ(simple.arrRBones.size(), bones) << c.text;
    // A successful add disables the source renderer, so one that is still enabled shows that fresh
    // was not taken in halfway.
    EXPECT_TRUE(fresh->GetComponent<engine::SkinnedMeshRenderer>()->enabled()) << c.text;
  }
  // A null in the delete list is named and then not found.
  log.Clear();
  // Unlike a null in the add list, this does not refuse the call, which still returns true.
  EXPECT_TRUE(simple.ModifyCombineSkinned(nullptr, L({nullptr})));
  EXPECT_TRUE(log.Contains(LogType::Error, "The 0th object on the list of objects to delete is 'Null'"));
  EXPECT_TRUE(log.Contains(LogType::Warning, "Trying to delete an object that is not in combined mesh"));

  XSkinnedCombineSimple untargeted;
  EXPECT_FALSE(untargeted.ModifyCombineSkinned(L({a}), nullptr));
  EXPECT_TRUE(log.Contains(LogType::Error, "skinnedRender must be set"));
  // The only object offered has no renderer, so there is no material to build the result list
  // from, and the add stops there.
  XSkinnedCombineSimple bare;
  bare.SetSkinnedRender(target);
  EXPECT_FALSE(bare.ModifyCombineSkinned(L({noRenderer}), nullptr));
  EXPECT_TRUE(log.Contains(LogType::Warning, "no have any material in the game object"));
}

struct WithUv3 : XSkinnedCombineSimple {
  // Switched between calls to change the set of channels of a combiner already in use.
  bool on = false;
  bool doUV3() const override { return on; }
};

TEST_F(SkinnedCombine, ChannelsCannotGrowWhileObjectsAreCombined) {
  WithUv3 combiner;
  combiner.SetSkinnedRender(target);
  ASSERT_TRUE(combiner.ModifyCombineSkinned(L({Make("a", {0})}), nullptr));
  combiner.on = true;
  // The vertices already combined carry no third UV set, so accepting this object would leave that
  // array shorter than the vertex array.
  EXPECT_FALSE(combiner.ModifyCombineSkinned(L({Make("b", {1})}), nullptr));
  EXPECT_TRUE(log.Contains(LogType::Error, "The channels have changed. There are already objects in the combined mesh "
                                           "that were added with a different set of channels."));
  // Reset empties the combiner, after which the new channel set is allowed. The 24 entries counted
  // below belong to c alone.
  combiner.Reset();
  EXPECT_TRUE(combiner.ModifyCombineSkinned(L({Make("c", {1})}), nullptr));
  EXPECT_EQ(combiner.arrRUv3s.size(), 24u);
}

TEST_F(SkinnedCombine, AnAddPastTheVertexLimitChangesNothing) {
  // 65,000 vertices in one object, then 540 more reach 65,535.
  GameObject* big = Source("big", skel, Cylinder(skel, {0}, 650, 100), {0}, mats);
  ASSERT_TRUE(Add({big}));
  // Writes the mesh now, so that its vertex count can be checked after the refused add as well as
  // the arrays.
  simple.Apply();
  const auto verts = simple.arrRVerts;
  const auto tris = simple.arrRSubmeshTriangles[0].arrInt;
  // 9 rings of 60 make 540 vertices, so the total would be 65,540, more than a 16-bit index can
  // address.
  GameObject* more = Source("more", skel, Cylinder(skel, {1}, 9, 60), {1}, mats);
  EXPECT_FALSE(Add({more}));
  EXPECT_TRUE(log.Contains(LogType::Error, "Cannot add objects. Resulting mesh will have more than 64k vertices."));
  EXPECT_EQ(simple.arrRVerts, verts);
  EXPECT_EQ(simple.arrRSubmeshTriangles[0].arrInt, tris);
  EXPECT_EQ(simple.arrRBones.size(), 1u);
  EXPECT_EQ(simple._mesh->vertexCount(), 65000);
  EXPECT_TRUE(more->GetComponent<engine::SkinnedMeshRenderer>()->enabled());
}

TEST_F(SkinnedCombine, ApplyWritesTheDefaultChannelsAndCentresTheBounds) {
  // The target and the source stand away from the origin, so an offset leaking into the bounds or
  // a moved target would show below.
  target->transform()->set_position({3, 4, 5});
  GameObject* a = Make("a", {0, 1});
  a->transform()->set_position({10, 0, 0});
  ASSERT_TRUE(Add({a}));
  simple.Apply();
  const engine::Mesh& mesh = *simple._mesh;
  EXPECT_EQ(mesh.vertexCount(), 24);
  EXPECT_EQ(mesh.normals().size(), 24u);
  EXPECT_EQ(mesh.tangents().size(), 24u);
  EXPECT_EQ(mesh.uv().size(), 24u);
  EXPECT_EQ(mesh.bindposes().size(), 2u);
  EXPECT_EQ(mesh.boneWeights().size(), 24u);
  // Colours and the extra UV sets are off unless a subclass turns them on, so they must be absent
  // rather than filled with defaults.
  EXPECT_TRUE(mesh.colors().empty());
  EXPECT_TRUE(mesh.uv2().empty() && mesh.uv3().empty() && mesh.uv4().empty());
  // The empty second sub-mesh and its material are left out.
  EXPECT_EQ(mesh.subMeshCount(), 1);
  EXPECT_EQ(target->sharedMaterials().size(), 1u);
  // The cylinder's rings run from y 0 to 3, so without centring the middle would lie at y 1.5.
  EXPECT_EQ(mesh.bounds().center, Vector3());
  // x runs from -1 to 1, y from 0 to 3, and z reaches sin 60° on either side, 2 * 0.866 = sqrt(3).
  EXPECT_EQ(mesh.bounds().size(), Vector3(2, 3, std::sqrt(3.0f)));  // a hexagonal cylinder
  EXPECT_EQ(target->transform()->position(), Vector3(3, 4, 5));
  EXPECT_TRUE(target->enabled());
  EXPECT_EQ(target->localBounds().center, Vector3());

  ASSERT_TRUE(Remove({a}));
  simple.Apply();
  // With nothing left to draw, Apply switches the target renderer off.
  EXPECT_FALSE(target->enabled());
}

TEST_F(SkinnedCombine, ApplyLeavesOutHiddenObjectsAndEmptySubMeshes) {
  GameObject* a = Make("a", {0});
  GameObject* b = Make("b", {1});
  ASSERT_TRUE(Add({a, b}));
  simple.dictCombinedSkinnedObject.at(a->GetInstanceID())->show = false;
  // A first result list with no triangles: its material goes and the next moves down.
  auto third = engine::Material::Create("c");
  // The lists, the materials and the per-object start and count arrays are parallel by sub-mesh.
  // The two lists become empty, full, empty, and the extra material keeps the counts equal at
  // three.
  simple.arrMaterials.push_back(third);
  simple.arrRSubmeshTriangles.insert(simple.arrRSubmeshTriangles.begin(), XIntArray());
  // Without a zero entry at the front, each record's figures would describe the wrong list after
  // the insertion.
  for (const auto& rec : simple.cacheSkinnedObjectsInCombinedMesh) {
    rec->arrSubmeshTriangleIndexs.insert(rec->arrSubmeshTriangleIndexs.begin(), 0);
    rec->arrSubmeshNumTriagnles.insert(rec->arrSubmeshNumTriagnles.begin(), 0);
  }
  simple.Apply();
  const engine::Mesh& mesh = *simple._mesh;
  ASSERT_EQ(mesh.subMeshCount(), 1);
  const std::vector<int> drawn = mesh.GetTriangles(0);
  // b's count has moved from entry 0 to entry 1 because of the insertion.
  EXPECT_EQ(drawn.size(), static_cast<std::size_t>(Rec(b).arrSubmeshNumTriagnles[1]));
  // Indices below 24 are a's vertices. Hiding drops a's triangles but leaves b's vertices numbered
  // from 24.
  EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](int i) { return i >= 24; }));
  ASSERT_EQ(target->sharedMaterials().size(), 1u);
  // The full list now sits at position 1, so it is drawn with the second material.
  EXPECT_EQ(target->sharedMaterials()[0], mats[1]);
}

TEST_F(SkinnedCombine, TheComponentCombinesItsChildren) {
  GameObject* host = GameObject::Create("host");
  host->AddComponent<engine::SkinnedMeshRenderer>();
  auto* combine = host->AddComponent<XSkinnedCombine>();
  // With no children there is nothing to combine, and no mesh is created.
  combine->CombineChild();
  EXPECT_EQ(combine->simple->_mesh, nullptr);

  GameObject* a = Make("a", {0});
  GameObject* holder = GameObject::Create("holder");
  GameObject* nested = Make("nested", {1});
  GameObject* off = Make("off", {2});
  off->GetComponent<engine::SkinnedMeshRenderer>()->set_enabled(false);
  GameObject* empty = GameObject::Create("empty");
  // Two of these should be combined: a, a direct child, and nested, found one level deeper through
  // a holder that has no renderer. The disabled renderer and the object without one are passed
  // over.
  a->transform()->SetParent(host->transform());
  holder->transform()->SetParent(host->transform());
  nested->transform()->SetParent(holder->transform());
  off->transform()->SetParent(host->transform());
  empty->transform()->SetParent(host->transform());
  combine->CombineChild();
  const auto& objects = combine->simple->listCombinedOriginObject;
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].Get(), a);
  EXPECT_EQ(objects[1].Get(), nested);
  EXPECT_EQ(host->GetComponent<engine::SkinnedMeshRenderer>()->sharedMesh()->vertexCount(), 48);
  EXPECT_TRUE(combine->listGos.empty());

  // Keeps the combiner alive past the component, so its state can be read after the destruction,
  // which must release the target and empty the arrays.
  const std::shared_ptr<XSkinnedCombineSimple> owned = combine->simple;
  engine::DestroyImmediate(combine);
  EXPECT_FALSE(owned->skinnedRender);
  EXPECT_TRUE(owned->arrRVerts.empty());
}

}  // namespace
