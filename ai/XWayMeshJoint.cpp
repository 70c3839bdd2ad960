/*
 * Turns one source mesh into bent part meshes in two stages. The joint's update consumes its
 * rebuild flag, splits the way into distance ranges and sets up a child for each; the child's part
 * component builds its mesh at once, inside that call. A build transforms the source mesh, then a
 * builder chosen by the bend mode maps each vertex's x to a distance along the way and bends the
 * vertex by the way point there. Parts read the source mesh and the way through the joint, so it
 * must be valid whenever a part rebuilds.
 */
#include "ai/XWayMeshJoint.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include "ai/XWayMeshTree.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Quaternion.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "render/XShaderUtility.h"

using engine::Vector2;
using engine::Vector3;

// ---- XWayMeshJoint ----

void XWayMeshJoint::Update() {
  // The flag is left set here, so a request made during play waits until updateInPlayMode is
  // switched on or play ends.
  if (engine::Application::isPlaying() && !updateInPlayMode) return;
  if (!needRebuildJoints) return;
  // Cleared before the work, so a rebuild that returns early on invalid settings is not tried
  // again every frame.
  needRebuildJoints = false;
  RebuildJoints();
}

// jointMat is not required: without it the parts are still built, with a null material.
bool XWayMeshJoint::IsValidJoints() const {
  return isActiveAndEnabled() && wayMeta && wayTag && !wayTag->empty() && jointMesh;
}

std::shared_ptr<XWayCurveMetaPath> XWayMeshJoint::GetWayPathMeta() const {
  if (!wayMeta || !wayTag) return nullptr;
  return wayMeta->GetWayPathByTag(wayTag);
}

void XWayMeshJoint::RebuildJoints() {
  if (!IsValidJoints()) return;
  std::shared_ptr<XWayCurveMetaPath> path = GetWayPathMeta();
  if (!path) return;

  engine::GameObject* root = _jointRoot.Get();
  // The cached root counts only while it is alive, not about to be destroyed and still a direct
  // child; otherwise it is looked up by name or made anew.
  if (!root || root->IsDestroyPending() || root->transform()->parent() != transform())
    root = XWayMeshTree::FindOrNewChild(transform(), jointRootName, gameObject()->layer());
  _jointRoot = engine::Ref<engine::GameObject>(root);
  engine::Transform* rootT = root->transform();
  // Still children until the frame ends; lookups pass over them.
  for (int i = 0; i < rootT->childCount(); ++i) engine::Destroy(rootT->GetChild(i)->gameObject());
  jointPartMats.clear();

  struct Range {
    int32_t index;
    Vector2 uvOffset;
    float begin, end;
  };
  // Index -1 marks a part for the whole way. Otherwise b sums the lengths of valid curves only,
  // while the index stays the curve's place in wayCurves: lengths 10, invalid, 5 give part 0 over
  // 0 to 10 and part 2 over 10 to 15. The same b is added to the UV offset, so the texture can run
  // on from part to part.
  std::vector<Range> ranges;
  if (jointCombine) {
    ranges.push_back({-1, jointUVOffset, 0, path->wayLength});
  } else {
    float b = 0;
    for (size_t i = 0; i < path->wayCurves.size(); ++i) {
      const XWayCurveMetaBezier* curve = path->wayCurves[i].get();
      if (!curve || !curve->IsValidCurve()) continue;
      ranges.push_back(
          {static_cast<int32_t>(i), {jointUVOffset.x, jointUVOffset.y + b}, b, b + curve->curveLength});
      b += curve->curveLength;
    }
  }
  const int layer = gameObject()->layer();
  for (const Range& r : ranges) {
    engine::GameObject* child =
        XWayMeshTree::FindOrNewChild(rootT, XWayMeshTree::IndexedName(jointPartName, r.index + 1), layer);
    // Filter and renderer must be on the child before InitJointPart, which looks them up once and
    // builds the mesh straight away.
    if (!child->GetComponent<engine::MeshFilter>()) child->AddComponent<engine::MeshFilter>();
    auto* renderer = child->GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = child->AddComponent<engine::MeshRenderer>();
    if (renderer) {
      renderer->set_shadowCastingMode(engine::ShadowCastingMode::Off);
      renderer->set_receiveShadows(false);
    }
    auto* part = child->GetComponent<XWayMeshJointPart>();
    if (!part) part = child->AddComponent<XWayMeshJointPart>();
    if (!part) continue;
    part->InitJointPart(this, r.uvOffset, r.index, r.begin, r.end);
    // Called for its side effect: it fills _jointPartMat, which the renderer and the list below
    // then take.
    part->jointPartMat();
    if (renderer) renderer->set_sharedMaterial(part->_jointPartMat);
    jointPartMats.emplace_back(part->_jointPartMat);
  }
}

// Copies the settings but not the root or the material list, which belong to this joint's own
// children. The source mesh and material are shared, not duplicated.
std::shared_ptr<engine::Component> XWayMeshJoint::Clone() const {
  auto copy = std::make_shared<XWayMeshJoint>();
  copy->wayMeta = wayMeta;
  copy->wayTag = wayTag;
  copy->jointBendMode = jointBendMode;
  copy->jointCombine = jointCombine;
  copy->jointUVOffset = jointUVOffset;
  copy->jointUVScale = jointUVScale;
  copy->updateInPlayMode = updateInPlayMode;
  copy->jointMesh = jointMesh;
  copy->jointMeshOffset = jointMeshOffset;
  copy->jointMeshRotate = jointMeshRotate;
  copy->jointMeshScale = jointMeshScale;
  copy->jointMat = jointMat;
  copy->needRebuildJoints = needRebuildJoints;
  return copy;
}

// ---- XWayMeshJointPart ----

// What the three builders share: the way, its length, and the lookup of the way point under a
// distance, cached by the vertex's key.
struct XWayMeshJointPart::Build {
  const XWayCurveMetaPath& path;
  const XWayMeshBended& bended;
  float L;
  // Vertices with exactly the same key share one way lookup. This holds only while d depends on
  // nothing but the key, so one Build must not serve two ranges or mappings.
  std::unordered_map<float, XWayCurveMetaPoint> cache;
  bool missed = false;

  // The bent vertex, or nothing (and `missed`) when no way point lies at d.
  std::optional<XWayMeshVert> Bend(const XWayMeshVert& v, float key, float d) {
    auto it = cache.find(key);
    if (it == cache.end()) {
      int32_t node = -1, point = -1;
      std::optional<XWayCurveMetaPoint> p = path.FindPointAndIndexByDistance(d, node, point);
      if (!p) {
        missed = true;
        return std::nullopt;
      }
      it = cache.emplace(key, *p).first;
    }
    return XWayMeshUtility::GetMeshVertBendedByKeyPoint(v, it->second);
  }
  // d brought back into [0, L] by whole way lengths, as repeated subtraction would (d = 2L stays L).
  static float Wrap(float d, float L) {
    if (!(d > L)) return d;
    // A way without length has no laps to take off, and fmod by zero would give NaN.
    if (!(L > 0)) return 0;
    const float r = std::fmod(d, L);
    return r == 0 ? L : r;
  }
};

void XWayMeshJointPart::InitJointPart(XWayMeshJoint* owner, Vector2 uvOffset, int32_t partIndex,
                                      float rangeBegin, float rangeEnd) {
  joints = engine::Ref<XWayMeshJoint>(owner);
  jointPartUVOffset = uvOffset;
  jointPartIndex = partIndex;
  // A negative start is clamped to 0. An end of 0 is kept, because the repeat and stretch builders
  // read it as the end of the way.
  jointPartRangeBegin = rangeBegin > 0 ? rangeBegin : 0;
  jointPartRangeEnd = rangeEnd;
  // The bend mode is copied here, so a later change on the joint reaches this part only through
  // another InitJointPart. The mesh offset, rotation and scale are read from the joint at every
  // rebuild.
  jointPartBendMode = owner ? owner->jointBendMode : XWayMeshBendMode::None;
  jointPartMeshFilter = engine::Ref<engine::MeshFilter>(GetComponent<engine::MeshFilter>());
  jointPartMeshRender = engine::Ref<engine::MeshRenderer>(GetComponent<engine::MeshRenderer>());
  RebuildJointPart();
}

bool XWayMeshJointPart::IsValidJointPart() const {
  const XWayMeshJoint* owner = joints.Get();
  return isActiveAndEnabled() && owner && owner->IsValidJoints();
}

engine::Material* XWayMeshJointPart::jointPartMat() {
  const XWayMeshJoint* owner = joints.Get();
  // The copy is made once and kept, so giving the joint another material does not change a part
  // that already has its own.
  if (!_jointPartMat && owner && owner->jointMat) {
    _jointPartMat = engine::Material::CreateCopy(*owner->jointMat);
    _jointPartMat->set_hideFlags(engine::HideFlags::HideAndDontSave);
  }
  return _jointPartMat.get();
}

void XWayMeshJointPart::LateUpdate() {
  if (!needRebuild) return;
  needRebuild = false;
  RebuildJointPart();
}

// Returns false, with the shown mesh untouched, when the part or source mesh is invalid, the mode
// has no builder, or the builder gives null.
bool XWayMeshJointPart::RebuildJointPart() {
  if (!IsValidJointPart()) return false;
  std::shared_ptr<XWayMeshJoint> owner = joints.Lock();
  if (!XWayMeshBended::IsValidMesh(owner->jointMesh.get())) return false;
  auto bended = XWayMeshBended::NewWayMeshBended(owner->jointMesh);
  // Offset, scale and rotation go in before RebuildMeshBended; the builders then measure from the
  // resulting vertices, minimum x and size.
  bended->meshOffset = owner->jointMeshOffset;
  bended->meshScale = owner->jointMeshScale;
  bended->meshRotate = engine::Quaternion::Euler(owner->jointMeshRotate);
  bended->RebuildMeshBended();
  jointPartBendedMesh = bended;

  const std::string name = gameObject()->name();
  std::shared_ptr<engine::Mesh> mesh;
  switch (jointPartBendMode) {
    case XWayMeshBendMode::Stretch:
      mesh = BuildMesh_JointPart_Stretch(name);
      break;
    case XWayMeshBendMode::Repeat:
      mesh = BuildMesh_JointPart_Repeat(name);
      break;
    case XWayMeshBendMode::Once:
      mesh = BuildMesh_JointPart_Once(name);
      break;
    default:
      return false;
  }
  if (!mesh) {
    XLog::LogError("joint Build part Mesh failed | ", name);
    return false;
  }
  // The old mesh goes only once its replacement exists, which is what lets a failed build keep it.
  if (jointPartMesh) engine::Destroy(jointPartMesh.get());
  jointPartMesh = std::move(mesh);
  if (engine::MeshFilter* filter = jointPartMeshFilter.Get()) filter->set_sharedMesh(jointPartMesh);
  return true;
}

namespace {

std::shared_ptr<engine::Mesh> NewPartMesh(const std::string& name) {
  auto mesh = engine::Mesh::Create();
  mesh->set_name(name);
  mesh->set_hideFlags(engine::HideFlags::HideAndDontSave);
  return mesh;
}

// Filled in the order of the source vertices, so the triangle indices stay valid for the bent
// ones.
struct Channels {
  std::vector<Vector3> positions, normals;
  void Add(const XWayMeshVert& v) {
    positions.push_back(v.vertPos);
    normals.push_back(v.vertNormal);
  }
};

}  // namespace

// Lays the mesh down a single time at its own length. The part's range end is not used, so a long
// mesh can run on into the following curve.
std::shared_ptr<engine::Mesh> XWayMeshJointPart::BuildMesh_JointPart_Once(const std::string& meshName) {
  std::shared_ptr<XWayMeshJoint> owner = joints.Lock();
  std::shared_ptr<XWayCurveMetaPath> path = owner ? owner->GetWayPathMeta() : nullptr;
  if (!path || !jointPartBendedMesh) return nullptr;
  const XWayMeshBended& b = *jointPartBendedMesh;
  Build build{*path, b, path->wayLength, {}};
  Channels out;
  for (const XWayMeshVert& v : b.bendedVerts) {
    const float key = v.vertPos.x - b.bendedMinX;
    float d;
    if (jointPartIndex < 0) {
      // Vertices past the end of the way are all bent at its last point: with L = 10, keys 10 and
      // 12 both give d = 10.
      d = std::fmin(build.L, key);
    } else {
      d = key + jointPartRangeBegin;
      // With L = 10 and a part starting at 8, key 5 gives 13: a closed ring carries on at 3, an
      // open way stops at 10.
      if (d > build.L) d = path->pathCloseRing ? Build::Wrap(d, build.L) : build.L;
    }
    std::optional<XWayMeshVert> bent = build.Bend(v, key, d);
    // One vertex without a way point abandons the whole mesh, so no half-bent part is shown.
    if (!bent) return nullptr;
    out.Add(*bent);
  }
  auto mesh = NewPartMesh(meshName);
  XWayMeshUtility::MeshModify(true, owner->jointMesh.get(), *mesh, &b.bendedTriangles, &out.positions,
                              &out.normals, nullptr);
  return mesh;
}

// Fills the range with whole copies, never a partial one: a range of 10 and a mesh 3 long give
// three copies and leave the last unit bare.
std::shared_ptr<engine::Mesh> XWayMeshJointPart::BuildMesh_JointPart_Repeat(const std::string& meshName) {
  std::shared_ptr<XWayMeshJoint> owner = joints.Lock();
  std::shared_ptr<XWayCurveMetaPath> path = owner ? owner->GetWayPathMeta() : nullptr;
  if (!path || !jointPartBendedMesh) return nullptr;
  const XWayMeshBended& b = *jointPartBendedMesh;
  const bool combined = jointPartIndex < 0;
  const float L = path->wayLength;
  const float R = combined                 ? L
                  : jointPartRangeEnd == 0 ? L - jointPartRangeBegin
                                           : jointPartRangeEnd - jointPartRangeBegin;
  // In double and checked before any conversion: a size of 0 or a tiny one would ask for
  // unboundedly many copies. A mesh without length along the way repeats nothing.
  const double copies = b.bendedSizeX > 0 ? std::floor(static_cast<double>(R) / b.bendedSizeX) : 0;
  const double n = static_cast<double>(b.bendedVerts.size());
  if (copies * n > static_cast<double>(XWayMeshJoint::gMaxPartVertices)) {
    XLog::LogError("joint part is past the vertex cap | ", meshName, " | ", std::to_string(copies),
                   " copies of ", std::to_string(b.bendedVerts.size()), " vertices");
    return nullptr;
  }
  // With k = 0 the builder goes on with empty lists and still returns a mesh, so a range too short
  // for one copy is not reported as a failure.
  const int32_t k = n > 0 && copies >= 1 ? static_cast<int32_t>(copies) : 0;  // at most the cap

  const engine::Mesh& src = *owner->jointMesh;
  const int32_t verts = static_cast<int32_t>(b.bendedVerts.size());
  std::vector<int32_t> triangles;
  triangles.reserve(b.bendedTriangles.size() * static_cast<size_t>(k));
  std::vector<Vector2> uvs[engine::Mesh::kTexCoordSets];
  for (int c = 0; c < engine::Mesh::kTexCoordSets; ++c) {
    const std::vector<Vector2>& from = src.GetUVs(c);
    // Every UV set is repeated along with the vertices to keep the lengths equal; a set the source
    // lacks stays empty.
    for (int32_t copy = 0; copy < k; ++copy) uvs[c].insert(uvs[c].end(), from.begin(), from.end());
  }
  Channels out;
  out.positions.reserve(static_cast<size_t>(k) * b.bendedVerts.size());
  out.normals.reserve(static_cast<size_t>(k) * b.bendedVerts.size());
  float o = 0;
  for (int32_t copy = 0; copy < k; ++copy) {
    // Each copy's indices are shifted past the vertices before it: with 24 vertices, index 5 of
    // the third copy becomes 53.
    for (int32_t t : b.bendedTriangles) triangles.push_back(t + copy * verts);
    // A new Build for each copy keeps the cache down to one copy's keys.
    Build build{*path, b, L, {}};
    for (const XWayMeshVert& v : b.bendedVerts) {
      const float key = o + (v.vertPos.x - b.bendedMinX);
      const float d = combined ? std::fmin(L, key) : Build::Wrap(key + jointPartRangeBegin, L);
      std::optional<XWayMeshVert> bent = build.Bend(v, key, d);
      if (!bent) return nullptr;
      out.Add(*bent);
    }
    o += b.bendedSizeX;
  }
  auto mesh = NewPartMesh(meshName);
  XWayMeshUtility::MeshModify(true, &src, *mesh, &triangles, &out.positions, &out.normals, &uvs[0], &uvs[1],
                              &uvs[2], &uvs[3], &uvs[4], &uvs[5], &uvs[6], &uvs[7]);
  return mesh;
}

// Scales the mesh's x extent to the covered range, so key is a fraction from 0 to 1. For a mesh 4
// long on a range from 10 to 30, a vertex 1 from the left edge has key 0.25 and d = 15.
std::shared_ptr<engine::Mesh> XWayMeshJointPart::BuildMesh_JointPart_Stretch(const std::string& meshName) {
  std::shared_ptr<XWayMeshJoint> owner = joints.Lock();
  std::shared_ptr<XWayCurveMetaPath> path = owner ? owner->GetWayPathMeta() : nullptr;
  if (!path || !jointPartBendedMesh) return nullptr;
  const XWayMeshBended& b = *jointPartBendedMesh;
  const float L = path->wayLength;
  const float E = jointPartRangeEnd == 0 ? L : jointPartRangeEnd;
  const std::vector<Vector2>& srcUv = owner->jointMesh->uv();
  Build build{*path, b, L, {}};
  Channels out;
  std::vector<Vector2> uv;
  uv.reserve(b.bendedVerts.size());
  for (size_t i = 0; i < b.bendedVerts.size(); ++i) {
    const XWayMeshVert& v = b.bendedVerts[i];
    // A mesh with no extent along x would divide by zero; all its vertices go to the start of the
    // range instead.
    const float key = b.bendedSizeX == 0 ? 0 : std::fabs(v.vertPos.x - b.bendedMinX) / b.bendedSizeX;
    const float d =
        jointPartIndex < 0 ? L * key : std::fmin(L, jointPartRangeBegin + key * (E - jointPartRangeBegin));
    std::optional<XWayMeshVert> bent = build.Bend(v, key, d);
    if (!bent) return nullptr;
    out.Add(*bent);
    // The point's distance runs within its curve: u restarts at every curve of a combined part.
    const float pointDistance = build.cache.at(key).pointDistance;
    // For a part starting at 10 with no joint offset and a scale of 0.5, a point 4 into the curve
    // gets u = 0.5 * (4 + 10) = 7. The source's v is kept, or 0 where it has no UVs.
    uv.push_back(
        {owner->jointUVScale.y * (pointDistance + jointPartUVOffset.y), i < srcUv.size() ? srcUv[i].y : 0});
  }
  auto mesh = NewPartMesh(meshName);
  XWayMeshUtility::MeshModify(true, owner->jointMesh.get(), *mesh, &b.bendedTriangles, &out.positions,
                              &out.normals, &uv);
  return mesh;
}

// Releases just what the part made, its material copy and bent mesh; the joint's source mesh and
// material are left alone.
void XWayMeshJointPart::OnDestroy() {
  XShaderUtility::DestroyMaterial(_jointPartMat.get());
  _jointPartMat.reset();
  if (jointPartMesh) engine::DestroyImmediate(jointPartMesh.get());
  jointPartMesh.reset();
}
