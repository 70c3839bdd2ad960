/*
 * A click becomes cuts in two stages: Update collects the overlapped objects, then SliceObject
 * carries the cutting plane into each object's space, has XMeshCut::Cut split the mesh and builds
 * an object from either half.
 */
#include "render/XSliceMesh.h"

#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/MeshCollider.h"
#include "engine/Physics.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "render/XMeshCut.h"

void XSliceMesh::Update() {
  if (!engine::Input::GetMouseButtonDown(0)) return;
  const int layer = engine::LayerMask::NameToLayer("XArea");
  // An unknown layer name gives a negative number, which must not reach the shift in 1 << layer.
  if (layer < 0) return;
  engine::Transform* t = transform();
  std::vector<engine::Ref<engine::GameObject>> targets;
  for (engine::Collider* c : engine::Physics::OverlapBox(t->position(), t->localScale() * 0.5f, t->rotation(), 1 << layer))
    targets.emplace_back(c->gameObject());
  for (const auto& target : targets)
    if (engine::GameObject* go = target.Get()) SliceObject(go);
}

std::vector<engine::GameObject*> XSliceMesh::SliceObject(engine::GameObject* go) {
  auto* filter = go ? go->GetComponent<engine::MeshFilter>() : nullptr;
  engine::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) return {};
  // The plane in the object's own space; normals go by the inverse transpose.
  const engine::Transform* self = transform();
  const engine::Transform* place = go->transform();
  const engine::Vector3 point = place->InverseTransformPoint(self->position());
  // At scale (2, 1, 1) the world plane x + y = 0 is 2x + y = 0 in local space, so (1, 1, 0)
  // becomes (2, 1, 0), which is no longer of unit length.
  const engine::Vector3 normal = place->localToWorldMatrix().transpose().MultiplyVector(self->right());
  auto halves = XMeshCut::Cut(*mesh, point, normal);
  if (!halves) return {};

  std::vector<std::shared_ptr<engine::Material>> mats;
  if (auto* r = go->GetComponent<engine::MeshRenderer>()) mats = r->sharedMaterials();
  // One slot per submesh, cut off or padded with null, puts cross at index subMeshCount: with two
  // submeshes and three materials the third is dropped and cross takes index 2.
  mats.resize(static_cast<std::size_t>(mesh->subMeshCount()));
  mats.push_back(cross);
  std::vector<engine::GameObject*> parts;
  for (auto& [part, suffix] : {std::pair{halves->lower, " lower"}, std::pair{halves->upper, " upper"}}) {
    engine::GameObject* obj = engine::GameObject::Create(go->name() + suffix);
    obj->transform()->set_position(place->position());
    obj->transform()->set_rotation(place->rotation());
    // No parent is set on the part, so the source's world scale serves as its local one.
    obj->transform()->set_localScale(place->lossyScale());
    obj->set_layer(go->layer());
    obj->AddComponent<engine::MeshFilter>()->set_sharedMesh(part);
    obj->AddComponent<engine::MeshRenderer>()->set_sharedMaterials(mats);
    auto* collider = obj->AddComponent<engine::MeshCollider>();
    collider->set_sharedMesh(part);
    collider->set_convex(true);
    parts.push_back(obj);
  }
  return parts;
}
