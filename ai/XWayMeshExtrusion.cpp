/*
 * Extrudes a 2D cross-section along a tagged way into road meshes, one for each curve or a single
 * one for the whole way. The work has two stages: the extrusion's Update replaces its child
 * objects and initialises a segment on each, and each segment's LateUpdate then samples the curves
 * and builds its mesh. A segment keeps a reference to its extrusion and reads the spacing, shape
 * and way from it at build time, so the extrusion must still be alive and valid then. Between
 * rebuilds a timer shifts the texture offset through property blocks, without touching the meshes.
 */
#include "ai/XWayMeshExtrusion.h"

#include <string>
#include <utility>

#include "ai/XWayMeshTree.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "render/XShaderUtility.h"

using engine::Vector2;
using engine::Vector3;

// ---- XWayMeshExtrusion ----

void XWayMeshExtrusion::Awake() {
  if (engine::Application::isPlaying()) extrusRebuildExtrusion = true;
}

void XWayMeshExtrusion::SetRebuildExtrus() {
  // Only a flag is set, so several requests before the next Update cost one rebuild. Outside play
  // mode the request is dropped.
  if (engine::Application::isPlaying()) extrusRebuildExtrusion = true;
}

void XWayMeshExtrusion::Update() {
  if (extrusRebuildExtrusion) {
    // Cleared before the rebuild, so one that returns early is not repeated every frame; it takes
    // a new request to try again.
    extrusRebuildExtrusion = false;
    RebuildExtrusion();
  }
  OnUpdateTimer(engine::Time::deltaTime());
}

bool XWayMeshExtrusion::IsValidExtrusion() const {
  // Segments test this too, so disabling the extrusion also holds back their mesh builds.
  return isActiveAndEnabled() && wayMeta && wayTag && !wayTag->empty() && extrusShape2D &&
         extrusShape2D->IsValidExtrusShape2D();
}

std::shared_ptr<XWayCurveMetaPath> XWayMeshExtrusion::GetWayPathMeta() const {
  if (!wayMeta || !wayTag) return nullptr;
  return wayMeta->GetWayPathByTag(wayTag);
}

std::shared_ptr<XWayMeshExtrusSegArgs> XWayMeshExtrusion::FindExtrusSegArgs(int32_t index) const {
  // Null is an ordinary answer here, for an index out of range as for an empty entry;
  // UpdateRenderMatBlock then uses white.
  if (index < 0 || static_cast<size_t>(index) >= extrusSegsArgs.size()) return nullptr;
  return extrusSegsArgs[static_cast<size_t>(index)];
}

engine::GameObject* XWayMeshExtrusion::Root(engine::Ref<engine::GameObject>& cache, const std::string& name) {
  engine::GameObject* root = cache.Get();
  // The cached object counts only while it is alive, not about to be destroyed and still a child
  // of this transform. Otherwise the root is looked up by name, or created.
  if (!root || root->IsDestroyPending() || root->transform()->parent() != transform())
    root = XWayMeshTree::FindOrNewChild(transform(), name, gameObject()->layer());
  cache = engine::Ref<engine::GameObject>(root);
  return root;
}

void XWayMeshExtrusion::RebuildExtrusion() {
  // Both checks come before anything is removed, so an extrusion that is not valid or has no way
  // keeps its present segments.
  if (!IsValidExtrusion()) return;
  std::shared_ptr<XWayCurveMetaPath> path = GetWayPathMeta();
  if (!path) return;

  extrusSegments.clear();
  engine::Transform* extrusRoot = Root(_extrusRoot, extrusRootName)->transform();
  // Destruction is deferred, so old segments would still be found by name below and be reused
  // while dying. Moving them under an inactive object first takes them out of the search and out
  // of view.
  engine::GameObject* trash = Root(_trashRoot, trashRootName);
  trash->SetActive(false);
  while (extrusRoot->childCount() > 0) extrusRoot->GetChild(0)->SetParent(trash->transform(), false);
  // Counting upwards works because Destroy does not detach a child at once, so childCount and the
  // indices hold still during the loop.
  for (int i = 0; i < trash->transform()->childCount(); ++i)
    engine::Destroy(trash->transform()->GetChild(i)->gameObject());

  struct Range {
    int32_t index;
    float begin, end;
  };
  std::vector<Range> ranges;
  if (extrusCombine) {
    ranges.push_back({0, 0, path->wayLength});
  } else {
    float b = 0;
    for (size_t i = 0; i < path->wayCurves.size(); ++i) {
      const XWayCurveMetaBezier* curve = path->wayCurves[i].get();
      // The first missing or invalid curve ends the list, so curves behind it get no segment.
      // Valid curves of length 10 and 15 give the ranges 0 to 10 and 10 to 25.
      if (!curve || !curve->IsValidCurve()) break;
      ranges.push_back({static_cast<int32_t>(i), b, b + curve->curveLength});
      b += curve->curveLength;
    }
  }
  const int layer = gameObject()->layer();
  for (const Range& r : ranges) {
    engine::GameObject* child = XWayMeshTree::FindOrNewChild(
        extrusRoot, XWayMeshTree::IndexedName(extrusSegmentName, r.index), layer);
    auto* segment = child->GetComponent<XWayMeshExtrusSegment>();
    if (!segment) segment = child->AddComponent<XWayMeshExtrusSegment>();
    if (!segment) continue;
    segment->InitExtrusSegment(this, extrusCombine, r.index, r.begin, r.end);
    extrusSegments.emplace_back(segment);
  }
}

void XWayMeshExtrusion::OnUpdateTimer(float deltaTime) {
  // Written as a negation so that a NaN interval switches the timer off, as zero and negative ones
  // do.
  if (!(extrusUvOffsetSetTime > 0)) return;
  extrusUvOffsetPastTime += deltaTime;
  if (extrusUvOffsetPastTime < extrusUvOffsetSetTime) return;
  // The overshoot is dropped, not carried over: an interval of 0.05 with frames of 0.02 fires on
  // every third frame, at 0.06.
  extrusUvOffsetPastTime = 0;
  for (const auto& ref : extrusSegments) {
    // A segment destroyed since the last rebuild resolves to null and is passed over.
    if (XWayMeshExtrusSegment* segment = ref.Get()) {
      segment->segmentUvScaleOffset.w -= deltaTime;
      segment->UpdateRenderMatBlock();
    }
  }
}

std::shared_ptr<engine::Component> XWayMeshExtrusion::Clone() const {
  // The copy refers to the same way and material but gets its own shape and segment arguments, so
  // editing those leaves the source alone. Segments and cached roots are not carried over; the
  // copy fills its own when it rebuilds.
  auto copy = std::make_shared<XWayMeshExtrusion>();
  copy->wayMeta = wayMeta;
  copy->wayTag = wayTag;
  copy->extrusCombine = extrusCombine;
  copy->extrusSpacing = extrusSpacing;
  copy->extrusMat = extrusMat;
  copy->extrusUvScaleOffset = extrusUvScaleOffset;
  copy->extrusUvOffsetSetTime = extrusUvOffsetSetTime;
  copy->extrusUvOffsetPastTime = extrusUvOffsetPastTime;
  for (const auto& args : extrusSegsArgs)
    copy->extrusSegsArgs.push_back(args ? std::make_shared<XWayMeshExtrusSegArgs>(*args) : nullptr);
  copy->extrusShape2D = extrusShape2D ? std::make_shared<XWayMeshExtrusShape2D>(*extrusShape2D) : nullptr;
  copy->extrusRebuildExtrusion = extrusRebuildExtrusion;
  return copy;
}

// ---- XWayMeshExtrusSegment ----

void XWayMeshExtrusSegment::InitExtrusSegment(XWayMeshExtrusion* owner, bool bCombine, int32_t index,
                                              float rangeBegin, float rangeEnd) {
  // Set first, because segmentMat() below reaches the source material through this reference.
  extrusion = engine::Ref<XWayMeshExtrusion>(owner);
  segmentCombine = bCombine;
  segmentIndex = index;
  // A negative or NaN start becomes 0.
  segmentRangeBegin = rangeBegin > 0 ? rangeBegin : 0;
  segmentRangeEnd = rangeEnd;
  auto* filter = GetComponent<engine::MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<engine::MeshFilter>();
  segmentMeshFilter = engine::Ref<engine::MeshFilter>(filter);
  auto* renderer = GetComponent<engine::MeshRenderer>();
  // Shadow settings and material are applied only to a renderer added here; one already on the
  // object keeps its own.
  if (!renderer) {
    renderer = gameObject()->AddComponent<engine::MeshRenderer>();
    if (renderer) {
      renderer->set_shadowCastingMode(engine::ShadowCastingMode::Off);
      renderer->set_receiveShadows(false);
      // Called for its side effect of filling _segmentMat, which the next line hands over.
      segmentMat();
      renderer->set_sharedMaterial(_segmentMat);
    }
  }
  segmentMeshRender = engine::Ref<engine::MeshRenderer>(renderer);
  needRebuildExtrusSegment = true;
}

bool XWayMeshExtrusSegment::IsValidExtrusSegment() const {
  const XWayMeshExtrusion* owner = extrusion.Get();
  return isActiveAndEnabled() && owner && owner->IsValidExtrusion();
}

engine::Material* XWayMeshExtrusSegment::segmentMat() {
  const XWayMeshExtrusion* owner = extrusion.Get();
  // The copy is made once and then kept, so a later change of extrusMat does not reach this
  // segment. Without a source material the result is null, and the next call tries again.
  if (!_segmentMat && owner && owner->extrusMat) {
    _segmentMat = engine::Material::CreateCopy(*owner->extrusMat);
    _segmentMat->set_hideFlags(engine::HideFlags::HideAndDontSave);
  }
  return _segmentMat.get();
}

engine::MaterialPropertyBlock& XWayMeshExtrusSegment::segmentMatBlock() {
  if (!_segmentMatBlock) _segmentMatBlock = std::make_shared<engine::MaterialPropertyBlock>();
  return *_segmentMatBlock;
}

void XWayMeshExtrusSegment::LateUpdate() {
  if (!needRebuildExtrusSegment) return;
  needRebuildExtrusSegment = false;
  RebuildExtrusSegment();
}

bool XWayMeshExtrusSegment::RebuildExtrusSegment() {
  if (!IsValidExtrusSegment()) return false;
  // Held: a rebuild reads the owner and its way throughout.
  std::shared_ptr<XWayMeshExtrusion> owner = extrusion.Lock();
  std::shared_ptr<XWayCurveMetaPath> path = owner->GetWayPathMeta();
  if (!path) return false;

  // Not raised by std::max: a NaN spacing would stay NaN.
  const float spacing = owner->extrusSpacing > 0.1f ? owner->extrusSpacing : 0.1f;
  std::vector<XWayCurveMetaPoint> samples;
  // The spacing is first adjusted to divide the curve evenly, so no short strip is left at its
  // end. Length 10 with spacing 2.4 uses 2.5 and gives points at 0, 2.5, 5, 7.5 and 10.
  auto sample = [&](const XWayCurveMetaBezier* curve) {
    if (!curve) return;
    curve->GetSamplePointsByDistance(samples, curve->GetAverageSpacing(spacing), 0, curve->curveLength,
                                     XWayCurveMetaBezier::CurveSamplePointWithEndPoint);
  };
  if (segmentCombine) {
    // All curves append to one list, so a joint appears twice, as the end of one curve and the
    // start of the next. Each copy keeps its own curve and distance, which lets the texture
    // coordinate change there without smearing over a strip.
    for (int32_t i = 0; i < path->Count(); ++i) sample(path->FindCurveByIndex(i));
  } else {
    sample(path->FindCurveByIndex(segmentIndex));
  }

  // Built before the old mesh is released: the build reads that mesh's index format, and a failure
  // leaves it on display.
  std::shared_ptr<engine::Mesh> mesh = BuildSegmentMesh(samples, *owner);
  if (!mesh) {
    XLog::LogError("Extrusion BuildSegmentMesh failed | ", gameObject()->name());
    return false;
  }
  if (segmentMesh) engine::Destroy(segmentMesh.get());
  segmentMesh = std::move(mesh);
  if (engine::MeshFilter* filter = segmentMeshFilter.Get()) filter->set_sharedMesh(segmentMesh);
  UpdateRenderMatBlock();
  return true;
}

std::shared_ptr<engine::Mesh> XWayMeshExtrusSegment::BuildSegmentMesh(
    const std::vector<XWayCurveMetaPoint>& samples, const XWayMeshExtrusion& owner) {
  const auto& shape = owner.extrusShape2D->shapeVerts;
  // 64-bit, so the product cannot wrap before it is compared with the cap.
  const int64_t S = static_cast<int64_t>(samples.size()), V = static_cast<int64_t>(shape.size());
  if (S == 0) return nullptr;
  if (S * V > XWayMeshExtrusion::gMaxSegmentVertices) {
    XLog::LogError("Extrusion segment is past the vertex cap | ", gameObject()->name(), " | ",
                   std::to_string(S * V), " > ", std::to_string(XWayMeshExtrusion::gMaxSegmentVertices));
    return nullptr;
  }
  const size_t count = static_cast<size_t>(S * V);
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uvs;
  positions.reserve(count), normals.reserve(count), uvs.reserve(count);
  for (const XWayCurveMetaPoint& p : samples) {
    // pointDistance restarts at 0 on each curve, and the curve's own offset is added on top. Scale
    // 0.5, distance 6 and offset 1 give v = 4 for the whole ring.
    const float v =
        owner.extrusUvScaleOffset.y * p.pointDistance + (p.bezierCurve ? p.bezierCurve->curveUvOffset.y : 0);
    // Each sample adds one ring of V consecutive vertices, so vertex j of ring i sits at i * V +
    // j. The triangle indices below rely on this order.
    for (const auto& sv : shape) {
      const XWayMeshVert bent =
          XWayMeshUtility::GetMeshVertBendedByKeyPoint(XWayMeshUtility::GetMeshVertByShape2D(sv, v), p);
      positions.push_back(bent.vertPos);
      normals.push_back(bent.vertNormal);
      uvs.push_back(bent.vertUV);
    }
  }
  // Every ring is closed: the last section vertex joins the first (for the two-vertex plane the
  // closing quad repeats the strip with the other winding, so it shows from both sides).
  std::vector<int32_t> triangles;
  triangles.reserve(static_cast<size_t>((S - 1) * V * 6));
  const int32_t v32 = static_cast<int32_t>(V);
  for (int32_t i = 0; i + 1 < static_cast<int32_t>(S); ++i) {
    for (int32_t j = 0; j < v32; ++j) {
      // c leads to the next vertex in the ring, and from the last one back to the first. With V =
      // 2, ring 0 gives (1, 0, 2), (2, 3, 1) for j = 0 and, with c = -1, (0, 1, 3), (3, 2, 0) for
      // j = 1. A single sample gives no triangles.
      const int32_t n = i * v32 + j, c = j == v32 - 1 ? 1 - v32 : 1;
      triangles.insert(triangles.end(), {n + c, n, n + v32, n + v32, n + v32 + c, n + c});
    }
  }
  auto mesh = engine::Mesh::Create();
  mesh->set_name(gameObject()->name());
  mesh->set_hideFlags(engine::HideFlags::HideAndDontSave);
  // The previous mesh was uploaded and is no longer readable, so it passes on only its index
  // format: a segment that once needed 32-bit indices keeps them.
  XWayMeshUtility::MeshModify(true, segmentMesh.get(), *mesh, &triangles, &positions, &normals, &uvs);
  return mesh;
}

void XWayMeshExtrusSegment::UpdateRenderMatBlock() {
  const XWayMeshExtrusion* owner = extrusion.Get();
  const std::shared_ptr<XWayMeshExtrusSegArgs> args =
      owner ? owner->FindExtrusSegArgs(segmentIndex) : nullptr;
  engine::MaterialPropertyBlock& block = segmentMatBlock();
  // The values go into this renderer's property block, not into the material. A combined segment
  // has index 0 and so takes the first entry's colour.
  block.SetColor("_UvColor", args ? args->segColor : engine::Color(1, 1, 1, 1));
  block.SetVector("_UvScaleOffset", segmentUvScaleOffset);
  if (engine::MeshRenderer* renderer = segmentMeshRender.Get()) renderer->SetPropertyBlock(block);
}

void XWayMeshExtrusSegment::OnDestroy() {
  // The material and mesh were created by this segment and marked HideAndDontSave, so they are
  // destroyed explicitly here; dropping the pointers alone is not relied on.
  XShaderUtility::DestroyMaterial(_segmentMat.get());
  _segmentMat.reset();
  if (segmentMesh) engine::DestroyImmediate(segmentMesh.get());
  segmentMesh.reset();
  if (_segmentMatBlock) _segmentMatBlock->Clear();
  _segmentMatBlock.reset();
}
