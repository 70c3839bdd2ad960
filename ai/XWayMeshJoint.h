#pragma once
// XWayMeshJoint: an authored 3D mesh (fences, kerbs, rails) laid along a tagged way, every vertex
// bent into the frame of the way point under it: once from a part's start, repeated as whole
// copies, or stretched over the covered length. Each rebuild destroys the parts under
// "JointRoot" and makes new ones (the old stay until the frame's end, passed over by lookups),
// one for the whole way or one each curve; a part (XWayMeshJointPart) owns its mesh and a copy of
// the material. Main thread only; not visible to scripts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/XWayCurveMeta.h"
#include "ai/XWayMesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

class XWayMeshJoint : public engine::MonoBehaviour {
 public:
  static inline const std::string jointRootName = "JointRoot";
  static inline const std::string jointPartName = "JointPart";
  // Most vertices a repeated part is built with: more copies times source vertices log an error
  // and build no mesh.
  static inline int64_t gMaxPartVertices = int64_t{1} << 22;

  void InitWayJoints() {}
  bool IsValidJoints() const;
  std::shared_ptr<XWayCurveMetaPath> GetWayPathMeta() const;
  void RebuildJoints();

  engine::Ref<XWayCurveMeta> wayMeta;
  std::optional<std::string> wayTag;
  XWayMeshBendMode jointBendMode = XWayMeshBendMode::None;
  bool jointCombine = false;
  engine::Vector2 jointUVOffset{};     // y: u at the start in stretch mode
  engine::Vector2 jointUVScale{1, 1};  // y: u per unit of distance in stretch mode
  bool updateInPlayMode = false;
  std::shared_ptr<engine::Mesh> jointMesh;  // the scene's, never modified
  engine::Vector3 jointMeshOffset{};
  engine::Vector3 jointMeshRotate{};  // Euler angles, degrees
  engine::Vector3 jointMeshScale{1, 1, 1};
  std::shared_ptr<engine::Material> jointMat;
  bool needRebuildJoints = false;
  std::vector<engine::Ref<engine::Material>> jointPartMats;
  engine::Ref<engine::GameObject> _jointRoot;

 protected:
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override { wayMeta = map.Remap(wayMeta); }
};

class XWayMeshJointPart : public engine::MonoBehaviour {
 public:
  void InitJointPart(XWayMeshJoint* owner, engine::Vector2 uvOffset, int32_t partIndex, float rangeBegin,
                     float rangeEnd);
  bool IsValidJointPart() const;
  bool RebuildJointPart();
  std::shared_ptr<engine::Mesh> BuildMesh_JointPart_Once(const std::string& meshName);
  std::shared_ptr<engine::Mesh> BuildMesh_JointPart_Repeat(const std::string& meshName);
  std::shared_ptr<engine::Mesh> BuildMesh_JointPart_Stretch(const std::string& meshName);
  // The owned copy of the owner's material, made on first use (hidden and never saved).
  engine::Material* jointPartMat();

  engine::Ref<XWayMeshJoint> joints;
  engine::Ref<engine::MeshRenderer> jointPartMeshRender;
  engine::Ref<engine::MeshFilter> jointPartMeshFilter;
  std::shared_ptr<engine::Mesh> jointPartMesh;
  std::shared_ptr<XWayMeshBended> jointPartBendedMesh;
  std::shared_ptr<engine::Material> _jointPartMat;
  XWayMeshBendMode jointPartBendMode = XWayMeshBendMode::None;
  engine::Vector2 jointPartUVOffset{};
  int32_t jointPartIndex = -1;
  float jointPartRangeBegin = 0;
  float jointPartRangeEnd = 0;
  bool needRebuild = false;

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Build;
};
