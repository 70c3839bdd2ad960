/*
 * Registers a scene drawer while enabled, under the object's instance id, which OnDisable uses to
 * take it out again. Each draw finds the mesh through the MeshFilter, moves every vertex frame to
 * world space and draws it as three lines.
 */
#include "render/XMeshViewer.h"

#include "engine/DebugDraw.h"
#include "engine/Transform.h"

void XMeshViewer::OnEnable() {
  // The drawer holds a Ref, not this, and checks it on each call, so it does nothing once the
  // component is gone.
  engine::Ref<XMeshViewer> self(this);
  engine::Gizmos::AddSceneDrawer(GetInstanceID(), [self] {
    if (XMeshViewer* v = self.Get()) v->OnDrawGizmos();
  });
}

void XMeshViewer::OnDisable() { engine::Gizmos::RemoveSceneDrawer(GetInstanceID()); }

void XMeshViewer::OnDrawGizmos() {
  if (!mLookedUp) {
    mFilter = GetComponent<engine::MeshFilter>();
    // Set even when no filter was found, so a MeshFilter added after the first draw is not picked
    // up.
    mLookedUp = true;
  }
  engine::MeshFilter* filter = mFilter.Get();
  if (filter && filter->sharedMesh()) ShowTangentSpace(*filter->sharedMesh());
}

void XMeshViewer::ShowTangentSpace(const engine::Mesh& mesh) {
  const engine::Transform* t = transform();
  const auto& verts = mesh.vertices();
  const auto& normals = mesh.normals();
  const auto& tangents = mesh.tangents();
  for (std::size_t i = 0; i < verts.size(); ++i) {
    // A mesh may lack normals or tangents; default vectors stand in rather than reading past the
    // end.
    const engine::Vector3 n = i < normals.size() ? normals[i] : engine::Vector3();
    const engine::Vector4 tan = i < tangents.size() ? tangents[i] : engine::Vector4();
    ShowTangentSpace(t->TransformPoint(verts[i]), t->TransformDirection(n),
                     t->TransformDirection(engine::Vector3(tan)), tan.w);
  }
}

void XMeshViewer::ShowTangentSpace(engine::Vector3 vertex, engine::Vector3 normal, engine::Vector3 tangent,
                                   float binormalSign) {
  using engine::Gizmos;
  const engine::Vector3 start = vertex + normal * offset;
  Gizmos::set_color(engine::Color(0, 1, 0, 1));
  Gizmos::DrawLine(start, start + normal * scale);
  Gizmos::set_color(engine::Color(1, 0, 0, 1));
  Gizmos::DrawLine(start, start + tangent * scale);
  Gizmos::set_color(engine::Color(0, 0, 1, 1));
  // The sign from tangent.w turns the binormal round where the texture mapping is mirrored.
  Gizmos::DrawLine(start, start + engine::Vector3::Cross(normal, tangent) * binormalSign * scale);
}
