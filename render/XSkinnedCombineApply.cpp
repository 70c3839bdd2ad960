// The combiner's apply step, its bounds and buffer operations, and the static helpers that read
// a source object's renderer.
#include <algorithm>

#include "foundation/XLog.h"
#include "render/XSkinnedCombineSimple.h"

using engine::GameObject;

// Triangles, vertices and bones are requested on every call. Normals, tangents, uvs, uv3 and uv4
// follow the flags the last combine stored, so those channels match what the buffers hold; uv2 and
// colour come from doUV2() and doCol() instead.
void XSkinnedCombineSimple::Apply() {
  Apply(true, true, _doNormal, _doTangent, _doUV, doUV2(), _doUV3, _doUV4, doCol(), true, false);
}

// Builds one index list per submesh from the shown records alone. A hidden object loses its
// triangles but keeps its vertices, so the indices of the others stay valid and showing it again
// needs no new combine.
std::vector<XIntArray> XSkinnedCombineSimple::GetSizeMeshTrisWithVisibleApplied() const {
  const bool allShown = std::all_of(cacheSkinnedObjectsInCombinedMesh.begin(), cacheSkinnedObjectsInCombinedMesh.end(),
                                    [](const auto& rec) { return rec->show; });
  // An empty record list also counts as all shown and returns the stored lists unchanged.
  if (allShown) return arrRSubmeshTriangles;
  std::vector<XIntArray> lists(arrRSubmeshTriangles.size());
  for (std::size_t k = 0; k < lists.size(); ++k) {
    const std::vector<int>& from = arrRSubmeshTriangles[k].arrInt;
    for (const auto& rec : cacheSkinnedObjectsInCombinedMesh) {
      if (!rec->show || k >= rec->arrSubmeshTriangleIndexs.size()) continue;
      // Start and count are measured in indices, not triangles: start 6 and count 3 copy entries
      // 6, 7 and 8, which is one triangle.
      const auto start = static_cast<std::size_t>(rec->arrSubmeshTriangleIndexs[k]);
      const auto count = static_cast<std::size_t>(rec->arrSubmeshNumTriagnles[k]);
      // A range reaching past the end of the list is left out whole rather than cut short.
      if (start + count > from.size()) continue;
      lists[k].arrInt.insert(lists[k].arrInt.end(), from.begin() + static_cast<std::ptrdiff_t>(start),
                             from.begin() + static_cast<std::ptrdiff_t>(start + count));
    }
  }
  return lists;
}

// Copies the arrR buffers into the mesh and updates the renderer. The steps depend on their order:
// clear, vertices, triangles, other channels, then bounds.
void XSkinnedCombineSimple::Apply(bool triangles, bool vertices, bool normals, bool tangents, bool uvs, bool uv2,
                                  bool uv3, bool uv4, bool colors, bool bones, bool blendShapesFlag) {
  (void)blendShapesFlag;
  if (!_mesh) {
    XLog::LogError("Need to add objects before calling Apply or ApplyAll");
    return;
  }
  engine::Mesh& mesh = *_mesh;
  engine::SkinnedMeshRenderer* render = skinnedRender.Get();
  engine::Transform* place = render ? render->transform() : nullptr;
  // Remembered because the vertex step moves the transform to the origin. The last statement puts
  // it back, and no return lies between the two.
  const engine::Vector3 position = place ? place->position() : engine::Vector3();

  const bool anyChannel = vertices || normals || tangents || uvs || colors || uv2 || uv3 || uv4 || bones;
  // Old indices must be gone before a shorter vertex array arrives, or they would point past its
  // end. Without new triangles, the mesh is cleared only when the vertex count has changed.
  if (triangles)
    mesh.Clear(!anyChannel);
  else if (mesh.vertexCount() != static_cast<int>(arrRVerts.size()))
    mesh.Clear();

  if (vertices) {
    // The vertices were gathered relative to the world origin.
    if (!arrRVerts.empty() && place) place->set_position(engine::Vector3());
    mesh.set_vertices(arrRVerts);
  }
  // Empty submeshes are dropped together with their materials so both stay aligned. Lists of 6, 0
  // and 3 indices with materials A, B and C give two submeshes, using A and C.
  if (triangles) {
    const std::vector<XIntArray> lists = GetSizeMeshTrisWithVisibleApplied();
    if (lists.size() != arrMaterials.size())
      XLog::LogError("Mismatch between number of submeshes and number of result materials");
    Materials shown;
    int count = 0;
    for (const XIntArray& l : lists) count += l.arrInt.empty() ? 0 : 1;
    // Set before the loop so that each slot SetTriangles fills already exists.
    mesh.set_subMeshCount(count);
    int sub = 0;
    for (std::size_t k = 0; k < lists.size(); ++k) {
      if (lists[k].arrInt.empty()) continue;
      mesh.SetTriangles(lists[k].arrInt, sub++);
      if (k < arrMaterials.size()) shown.push_back(arrMaterials[k]);
    }
    if (render) render->set_sharedMaterials(std::move(shown));
  }
  // A channel that was requested but not collected is logged and skipped; the remaining steps
  // still run.
  auto channel = [](bool asked, bool collected, const char* name, auto&& set) {
    if (!asked) return;
    if (collected)
      set();
    else
      XLog::LogError(name, " channel was asked for in Apply but was not generated");
  };
  channel(normals, _doNormal, "normal", [&] { mesh.set_normals(arrRNormals); });
  channel(tangents, _doTangent, "tangent", [&] { mesh.set_tangents(arrRTangents); });
  channel(uvs, _doUV, "uv", [&] { mesh.set_uv(arrRUvs); });
  channel(colors, _doColor, "color", [&] { mesh.set_colors(arrRColors); });
  channel(uv3, _doUV3, "uv3", [&] { mesh.set_uv3(arrRUv3s); });
  channel(uv4, _doUV4, "uv4", [&] { mesh.set_uv4(arrRUv4s); });
  if (uv2) XLog::LogError("uv2 flag was set in Apply but light mapping option was set to ");

  if (render) {
    render->set_enabled(!arrRVerts.empty());
    // Toggled so the renderer refreshes its skinning for the new mesh.
    const bool offscreen = render->updateWhenOffscreen();
    render->set_updateWhenOffscreen(true);
    render->set_updateWhenOffscreen(offscreen);
  }
  // Weights hold positions in the bind pose list, so the two are replaced together.
  if (bones) {
    mesh.set_bindposes(arrRBindPoses);
    mesh.set_boneWeights(arrRBoneWeights);
  }
  if (triangles || vertices) {
    mesh.RecalculateBounds();
    // Keeps the size but moves the centre to the origin: a box centred at (0, 1, 0) with size 2
    // ends up centred at (0, 0, 0) with size 2.
    mesh.set_bounds(engine::Bounds(engine::Vector3(), mesh.bounds().size()));
  }
  if (place) place->set_position(position);
}

// Also forgets the result materials, so the next combine takes them from the first added object
// that has some.
void XSkinnedCombineSimple::Reset() {
  ClearBuffers();
  arrMaterials.clear();
}

// Records hold offsets into these arrays, so records, source list and id map are emptied with
// them. The materials stay and still bind the next combine.
void XSkinnedCombineSimple::ClearBuffers() {
  arrRVerts = {}, arrRNormals = {}, arrRTangents = {};
  arrRUvs = {}, arrRUv2s = {}, arrRUv3s = {}, arrRUv4s = {};
  arrRColors = {}, arrRBones = {}, arrRBindPoses = {}, arrRBoneWeights = {};
  arrRSubmeshTriangles = {};
  cacheSkinnedObjectsInCombinedMesh.clear();
  listCombinedOriginObject.clear();
  dictCombinedSkinnedObject.clear();
}

// The renderer is not told about the new mesh here; DoModifyCombineByGameObjectID assigns it after
// the next successful combine.
void XSkinnedCombineSimple::DestroyMesh() {
  if (_mesh) engine::DestroyImmediate(_mesh.get());
  _mesh = engine::Mesh::Create();
  ClearBuffers();
}

// Creates the mesh on first use. The returned pointer goes stale once DestroyMesh replaces it.
engine::Mesh* XSkinnedCombineSimple::GetMesh() {
  if (!_mesh) _mesh = engine::Mesh::Create();
  return _mesh.get();
}

// Leaves the mesh in place but drops the renderer, so DoCombined refuses to run until one is set
// again.
void XSkinnedCombineSimple::Dispose() {
  ClearBuffers();
  skinnedRender.Reset();
}

void XSkinnedCombineSimple::UpdateSkinnedMeshApproximateBoundsFromBounds() {
  if (arrRVerts.empty()) return;
  if (cacheSkinnedObjectsInCombinedMesh.empty()) {
    XLog::LogWarning("The skinned mesh renderer holds nothing: its bounds cannot be updated");
    return;
  }
  engine::SkinnedMeshRenderer* render = skinnedRender.Get();
  if (!render) {
    XLog::LogWarning("Target Renderer is not set. No point in calling UpdateSkinnedMeshApproximateBoundsFromBounds.");
    return;
  }
  UpdateSkinnedMeshApproximateBoundsFromBoundsStatic(listCombinedOriginObject, render);
}

// Merges the world bounds of the sources. The renderer is written only at the end, so one
// unreadable source leaves its old bounds untouched.
void XSkinnedCombineSimple::UpdateSkinnedMeshApproximateBoundsFromBoundsStatic(
    const std::vector<engine::Ref<GameObject>>& objects, engine::SkinnedMeshRenderer* renderer) {
  if (objects.empty() || !renderer) return;
  engine::Bounds all;
  // The merge starts from the first object's box, because a default box would pull the origin into
  // the result.
  if (!GetGoBounds(objects.front().Get(), all)) {
    XLog::LogError("Could not get bounds. Not updating skinned mesh bounds");
    return;
  }
  for (std::size_t i = 1; i < objects.size(); ++i) {
    engine::Bounds b;
    if (!GetGoBounds(objects[i].Get(), b)) {
      XLog::LogError("Could not get bounds. Not updating skinned mesh bounds");
      return;
    }
    all.Encapsulate(b);
  }
  // Only the size survives: boxes covering x 0 to 2 and 4 to 6 merge into 0 to 6, which is then
  // placed at -3 to 3.
  all.center = engine::Vector3();
  renderer->set_localBounds(all);
}

// Returns nullopt only for a dead object. A missing renderer or mesh gives an empty list, which
// DoCombined then catches through its mesh check.
std::optional<XSkinnedCombineSimple::Materials> XSkinnedCombineSimple::GetGOMaterials(GameObject* go) {
  if (!engine::IsAlive(go)) return std::nullopt;
  engine::SkinnedMeshRenderer* r = go->GetComponent<engine::SkinnedMeshRenderer>();
  if (!r) {
    XLog::LogError("Object ", go->name(), " does not have a MeshRenderer or a SkinnedMeshRenderer component");
    return Materials{};
  }
  engine::Mesh* mesh = r->sharedMesh();
  if (!mesh) {
    XLog::LogError("Object ", go->name(), " has a SkinnedMeshRenderer but no mesh");
    return Materials{};
  }
  Materials mats = r->sharedMaterials();
  if (static_cast<int>(mats.size()) > mesh->subMeshCount()) {
    XLog::LogWarning("Object ", go->name(), " (GameObject) has only ", mesh->subMeshCount(), " submeshes and has ",
                     static_cast<int>(mats.size()), " materials. Extra materials do nothing.");
    // Three materials on a mesh with two submeshes come back as the first two.
    mats.resize(static_cast<std::size_t>(mesh->subMeshCount()));
  }
  return mats;
}

engine::Mesh* XSkinnedCombineSimple::GetGOMesh(GameObject* go) {
  engine::SkinnedMeshRenderer* r = GetGOSkinnedMeshRender(go);
  if (!r) {
    if (engine::IsAlive(go)) XLog::LogError("Object ", go->name(), " does not have a SkinnedMeshRenderer");
    return nullptr;
  }
  return r->sharedMesh();
}

engine::SkinnedMeshRenderer* XSkinnedCombineSimple::GetGOSkinnedMeshRender(GameObject* go) {
  return engine::IsAlive(go) ? go->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
}

void XSkinnedCombineSimple::DisableRendererInSource(GameObject* go) {
  if (engine::SkinnedMeshRenderer* r = GetGOSkinnedMeshRender(go)) r->set_enabled(false);
}

// The output is reset first, so a failed call leaves a default box and not the caller's old value.
bool XSkinnedCombineSimple::GetGoBounds(GameObject* go, engine::Bounds& bounds) {
  bounds = engine::Bounds();
  if (!engine::IsAlive(go)) {
    XLog::LogError("go parameter was null");
    return false;
  }
  engine::SkinnedMeshRenderer* r = go->GetComponent<engine::SkinnedMeshRenderer>();
  if (!r) {
    XLog::LogError("GetBounds must be called on an object with a Renderer");
    return false;
  }
  bounds = r->worldBounds();
  return true;
}
