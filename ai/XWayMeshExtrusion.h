#pragma once
// XWayMeshExtrusion: a road (or any strip or tube) swept along a tagged way by a 2D
// cross-section. Each rebuild moves the old segments under the inactive "TrashRoot" and destroys
// them there, so lookups under "ExtrusRoot" find only the new ones while the old ones wait for
// the frame's end; then one segment covers the whole way, or one each curve. A segment
// (XWayMeshExtrusSegment, on a child of "ExtrusRoot") builds its mesh in its next late update and
// owns that mesh and a copy of the road material; a per-segment colour and a scrolling texture
// offset reach the material through the renderer's property block. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/XWayCurveMeta.h"
#include "ai/XWayMesh.h"
#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ShaderProperties.h"
#include "engine/Vector.h"

namespace engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

class XWayMeshExtrusSegment;

struct XWayMeshExtrusSegArgs {
  engine::Color segColor{1, 1, 1, 1};
};

class XWayMeshExtrusion : public engine::MonoBehaviour {
 public:
  static inline const std::string trashRootName = "TrashRoot";
  static inline const std::string extrusRootName = "ExtrusRoot";
  static inline const std::string extrusSegmentName = "ExtrusSegment";
  // Most vertices one segment is built with: more (samples times section vertices) log an error
  // and keep the segment's previous mesh.
  static inline int64_t gMaxSegmentVertices = int64_t{1} << 22;

  // Asks for a rebuild in the next update, while playing only.
  void SetRebuildExtrus();
  void InitWayExtrusion() {}
  bool IsValidExtrusion() const;
  std::shared_ptr<XWayCurveMetaPath> GetWayPathMeta() const;
  void RebuildExtrusion();
  // Every period of extrusUvOffsetSetTime, the segments' texture offset moves back by this call's
  // delta.
  void OnUpdateTimer(float deltaTime);
  std::shared_ptr<XWayMeshExtrusSegArgs> FindExtrusSegArgs(int32_t index) const;
  std::shared_ptr<XWayMeshExtrusSegArgs> GetExtrusSegsArgsAt(int32_t index) const {
    return FindExtrusSegArgs(index);
  }

  engine::Ref<XWayCurveMeta> wayMeta;
  std::optional<std::string> wayTag;
  bool extrusCombine = true;
  float extrusSpacing = 0.5f;  // at least 0.1 is used
  std::shared_ptr<engine::Material> extrusMat;
  engine::Vector4 extrusUvScaleOffset{1, 1, 0, 0};  // y: texture v per unit of distance
  float extrusUvOffsetSetTime = 0;
  float extrusUvOffsetPastTime = 0;
  std::vector<std::shared_ptr<XWayMeshExtrusSegArgs>> extrusSegsArgs;
  std::shared_ptr<XWayMeshExtrusShape2D> extrusShape2D = std::make_shared<XWayMeshExtrusShape2D>();
  bool extrusRebuildExtrusion = false;
  std::vector<engine::Ref<XWayMeshExtrusSegment>> extrusSegments;
  engine::Ref<engine::GameObject> _trashRoot;
  engine::Ref<engine::GameObject> _extrusRoot;

 protected:
  void Awake() override;
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override { wayMeta = map.Remap(wayMeta); }

 private:
  engine::GameObject* Root(engine::Ref<engine::GameObject>& cache, const std::string& name);
};

class XWayMeshExtrusSegment : public engine::MonoBehaviour {
 public:
  void InitExtrusSegment(XWayMeshExtrusion* extrusion, bool bCombine, int32_t segmentIndex, float rangeBegin,
                         float rangeEnd);
  bool IsValidExtrusSegment() const;
  // False (keeping the previous mesh) for an invalid segment, an unknown way, or no samples.
  bool RebuildExtrusSegment();
  void UpdateRenderMatBlock();
  // The owned copy of the road material, made on first use (hidden and never saved).
  engine::Material* segmentMat();
  engine::MaterialPropertyBlock& segmentMatBlock();
  void set_segmentMatBlock(std::shared_ptr<engine::MaterialPropertyBlock> block) {
    _segmentMatBlock = std::move(block);
  }

  engine::Vector4 segmentUvScaleOffset{1, 1, 0, 0};  // w: the animated offset
  engine::Ref<XWayMeshExtrusion> extrusion;
  engine::Ref<engine::MeshRenderer> segmentMeshRender;
  engine::Ref<engine::MeshFilter> segmentMeshFilter;
  bool segmentCombine = true;
  int32_t segmentIndex = 0;
  float segmentRangeBegin = 0;
  float segmentRangeEnd = 0;
  bool needRebuildExtrusSegment = false;
  std::shared_ptr<engine::Mesh> segmentMesh;
  std::shared_ptr<engine::Material> _segmentMat;
  std::shared_ptr<engine::MaterialPropertyBlock> _segmentMatBlock;

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // The mesh of the samples swept by the section; null when there are none or too many.
  std::shared_ptr<engine::Mesh> BuildSegmentMesh(const std::vector<XWayCurveMetaPoint>& samples,
                                                 const XWayMeshExtrusion& owner);
};
