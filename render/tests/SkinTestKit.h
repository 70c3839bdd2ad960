// Skinned source objects for the combiner's tests: a shared skeleton of bone objects, and
// cylinders skinned to a few of its bones, with two sub-meshes drawn by two materials.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"

namespace skintest {

struct Skeleton {
  std::vector<engine::GameObject*> bones;
  explicit Skeleton(int count) {
    for (int i = 0; i < count; ++i) {
      auto* b = engine::GameObject::Create("bone" + std::to_string(i));
      b->transform()->set_localPosition({0, static_cast<float>(i), 0});
      bones.push_back(b);
    }
  }
  engine::Transform* bone(int i) const { return bones[static_cast<std::size_t>(i)]->transform(); }
  engine::Matrix4x4 bindPose(int i) const { return bone(i)->localToWorldMatrix().inverse(); }
};

// A cylinder of `rings` rings of `segments` vertices; ring r is weighted fully to bone
// useBones[r * useBones.size() / rings]. The first half of the quads form sub-mesh 0, the rest
// sub-mesh 1. With uvs false the mesh has no texture coordinates.
inline std::shared_ptr<engine::Mesh> Cylinder(const Skeleton& skel, const std::vector<int>& useBones, int rings = 4,
                                              int segments = 6, bool uvs = true) {
  auto mesh = engine::Mesh::Create();
  std::vector<engine::Vector3> verts;
  std::vector<engine::Vector2> uv;
  std::vector<engine::BoneWeight> weights;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
      verts.push_back({std::cos(a), static_cast<float>(r), std::sin(a)});
      uv.push_back({static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings)});
      engine::BoneWeight w;
      w.boneIndex0 = r * static_cast<int>(useBones.size()) / rings;
      w.weight0 = 1;
      weights.push_back(w);
    }
  }
  std::vector<int> sub0, sub1;
  const int quads = (rings - 1) * segments;
  int q = 0;
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s, ++q) {
      const int a = r * segments + s, b = r * segments + (s + 1) % segments, c = a + segments, d = b + segments;
      auto& to = q < quads / 2 ? sub0 : sub1;
      to.insert(to.end(), {a, c, b, b, c, d});
    }
  }
  mesh->set_vertices(std::move(verts));
  if (uvs) mesh->set_uv(std::move(uv));
  mesh->set_boneWeights(std::move(weights));
  std::vector<engine::Matrix4x4> poses;
  for (int b : useBones) poses.push_back(skel.bindPose(b));
  mesh->set_bindposes(std::move(poses));
  mesh->set_subMeshCount(2);
  mesh->SetTriangles(sub0, 0);
  mesh->SetTriangles(sub1, 1);
  mesh->RecalculateNormals();
  return mesh;
}

// An object drawing the mesh with the skeleton's bones `useBones` (in that order).
inline engine::GameObject* Source(const std::string& name, const Skeleton& skel, std::shared_ptr<engine::Mesh> mesh,
                                  const std::vector<int>& useBones,
                                  const std::vector<std::shared_ptr<engine::Material>>& mats) {
  auto* go = engine::GameObject::Create(name);
  auto* r = go->AddComponent<engine::SkinnedMeshRenderer>();
  r->set_sharedMesh(std::move(mesh));
  std::vector<engine::Ref<engine::Transform>> bones;
  for (int b : useBones) bones.emplace_back(skel.bone(b));
  r->set_bones(std::move(bones));
  r->set_sharedMaterials(mats);
  return go;
}

}  // namespace skintest
