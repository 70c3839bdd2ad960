#pragma once
// XSkinnedCombineSimple: merges the skinned meshes of source objects into one mesh with one bone
// list, drawn by one skinned mesh renderer. Objects are added and removed incrementally: each
// combined object keeps a record of where its vertices, triangles and bones lie, and a change
// compacts the survivors, drops bones nobody uses, appends the new objects and their bones. The
// apply step then writes the collected arrays into the mesh. Main thread only.
//
// A combine that fails changes no combined array: the new arrays are installed only once every
// check has passed, and the source renderers are switched off only after that.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/SkinnedMeshRenderer.h"
#include "render/XSkinnedCombineTypes.h"

class XSkinnedCombineSimple {
 public:
  using Objects = std::vector<engine::GameObject*>;
  using Materials = std::vector<std::shared_ptr<engine::Material>>;

  virtual ~XSkinnedCombineSimple() = default;

  engine::Ref<engine::SkinnedMeshRenderer> skinnedRender;
  Materials arrMaterials;
  XSharedMeshCache sharedMeshCache;
  std::vector<engine::Ref<engine::GameObject>> listCombinedOriginObject;
  int lightmapIndex = -1;
  std::vector<std::shared_ptr<XCacheSkinnedObject>> cacheSkinnedObjectsInCombinedMesh;
  std::unordered_map<int, std::shared_ptr<XCacheSkinnedObject>> dictCombinedSkinnedObject;
  std::vector<engine::Vector3> arrRVerts, arrRNormals;
  std::vector<engine::Vector4> arrRTangents;
  std::vector<engine::Vector2> arrRUvs, arrRUv2s, arrRUv3s, arrRUv4s;
  std::vector<engine::Color> arrRColors;
  std::vector<engine::Matrix4x4> arrRBindPoses;
  std::vector<engine::Ref<engine::Transform>> arrRBones;
  std::vector<XIntArray> arrRSubmeshTriangles;
  std::shared_ptr<engine::Mesh> _mesh;
  std::vector<engine::BoneWeight> arrRBoneWeights;
  bool _doNormal = true, _doTangent = true, _doColor = false, _doUV = true, _doUV3 = false, _doUV4 = false;
  const Objects defaultGos{};
  const std::vector<int> arrDefaultIDs{};

  // The channel switches as a combine sees them.
  virtual bool doNorm() const { return _doNormal; }
  virtual bool doTan() const { return _doTangent; }
  virtual bool doCol() const { return _doColor; }
  virtual bool doUV() const { return _doUV; }
  // The second texture coordinate set is never collected.
  virtual bool doUV2() const { return false; }
  virtual bool doUV3() const { return _doUV3; }
  virtual bool doUV4() const { return _doUV4; }

  void SetSkinnedRender(engine::SkinnedMeshRenderer* render) { skinnedRender = render; }
  bool ModifyCombineSkinned(const Objects* addGos, const Objects* delGos) {
    return DoModifyCombine(addGos, delGos, true);
  }
  // A null entry of the delete list is logged and stands as id 0.
  bool DoModifyCombine(const Objects* gos, const Objects* deleteGOs, bool disableRendererInSource);
  bool DoModifyCombineByGameObjectID(const Objects* gos, const std::vector<int>* deleteGOinstanceIDs,
                                     bool disableRendererInSource);

  void Apply();
  void Apply(bool triangles, bool vertices, bool normals, bool tangents, bool uvs, bool uv2, bool uv3, bool uv4,
             bool colors, bool bones, bool blendShapesFlag);
  // The sub-mesh lists to write: as collected when every record is shown, else only the shown
  // records' ranges.
  std::vector<XIntArray> GetSizeMeshTrisWithVisibleApplied() const;

  void Reset();
  void ClearBuffers();
  void DestroyMesh();
  engine::Mesh* GetMesh();
  int GetLightmapIndex() const { return -1; }
  // ClearBuffers and forget the target renderer.
  void Dispose();
  void UpdateSkinnedMeshApproximateBoundsFromBounds();

  // Null for no object; an empty list (and an error) for one without a renderer or mesh.
  static std::optional<Materials> GetGOMaterials(engine::GameObject* go);
  static engine::Mesh* GetGOMesh(engine::GameObject* go);
  static engine::SkinnedMeshRenderer* GetGOSkinnedMeshRender(engine::GameObject* go);
  static void DisableRendererInSource(engine::GameObject* go);
  static bool GetGoBounds(engine::GameObject* go, engine::Bounds& bounds);
  static void UpdateSkinnedMeshApproximateBoundsFromBoundsStatic(
      const std::vector<engine::Ref<engine::GameObject>>& objects, engine::SkinnedMeshRenderer* renderer);

 protected:
  bool DoCombined(const Objects* goToAdd, const std::vector<int>* goToDelete, bool disableRendererInSource);

 private:
  struct Pending;
  bool CollectBones(XCacheSkinnedObject& rec, engine::SkinnedMeshRenderer& renderer, const XSharedMeshChannel& data,
                    const std::unordered_map<engine::Transform*, int>& bonePos,
                    const std::vector<bool>& boneDeleted, std::vector<XStructBoneBindInfo>& bonesToAdd,
                    const std::string& name);
};
