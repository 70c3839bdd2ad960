/*
 * Merges skinned source objects into one set of vertex, triangle and bone arrays, and takes
 * earlier ones out again, so that a single renderer can draw them. DoModifyCombine turns objects
 * to delete into instance ids, DoModifyCombineByGameObjectID checks the lists, and DoCombined
 * rebuilds the arrays; after success the renderer gets the mesh, bones and bounds. The mesh itself
 * is filled only when Apply runs. Each source has a record with offsets into the shared arrays, so
 * records and arrays must change together. The record list and the source object list share one
 * order, and the id map points to the same records.
 */
#include "render/XSkinnedCombineSimple.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "foundation/XLog.h"

namespace {

using engine::GameObject;
using engine::Transform;

// Accepts null so that a log message can still be built for an empty material slot.
std::string ObjectText(const engine::Object* o, const char* type) {
  return o ? o->name() + " (" + type + ")" : std::string("null");
}

// A mirrored placement: the rows of the matrix's 3x3 part form a left-handed frame.
bool IsMirrored(const engine::Matrix4x4& m) {
  const engine::Vector3 r0 = engine::Vector3(m(0, 0), m(0, 1), m(0, 2)).normalized();
  const engine::Vector3 r1 = engine::Vector3(m(1, 0), m(1, 1), m(1, 2)).normalized();
  const engine::Vector3 r2 = engine::Vector3(m(2, 0), m(2, 1), m(2, 2)).normalized();
  // The sign of this triple product gives the handedness. A scale of (-1, 1, 1) gives -1, so it is
  // mirrored; (-1, -1, 1) gives +1, because two flips cancel out.
  return engine::Vector3::Dot(engine::Vector3::Cross(r0, r1), r2) < 0;
}

// Positions of (bone, bind pose) pairs, found by bone first: the bind-pose comparison is
// approximate, so pairs of one bone are told apart by comparing, never by hashing the pose.
class BonePairIndex {
 public:
  // Does not look for duplicates: the caller runs Find first, so the earliest position of a pair
  // is the one kept.
  void Add(Transform* bone, const engine::Matrix4x4& pose, int pos) { mByBone[bone].push_back({pose, pos}); }
  // Returns the first stored position whose pose matches, or -1 if the bone or the pose is
  // unknown.
  int Find(Transform* bone, const engine::Matrix4x4& pose) const {
    auto it = mByBone.find(bone);
    if (it == mByBone.end()) return -1;
    for (const auto& [p, pos] : it->second)
      if (p == pose) return pos;
    return -1;
  }

 private:
  std::unordered_map<Transform*, std::vector<std::pair<engine::Matrix4x4, int>>> mByBone;
};

}  // namespace

bool XSkinnedCombineSimple::DoModifyCombine(const Objects* gos, const Objects* deleteGOs,
                                            bool disableRendererInSource) {
  std::vector<int> ids;
  if (deleteGOs) {
    ids.reserve(deleteGOs->size());
    for (std::size_t i = 0; i < deleteGOs->size(); ++i) {
      GameObject* go = (*deleteGOs)[i];
      if (!engine::IsAlive(go)) {
        XLog::LogError("The ", static_cast<int>(i), "th object on the list of objects to delete is 'Null'");
        // The dead entry is passed on as id 0 instead of ending the call here; DoCombined warns
        // about ids that have no record and skips them.
        ids.push_back(0);
      } else {
        ids.push_back(go->GetInstanceID());
      }
    }
  }
  // Null and empty differ: a null list makes DoCombined fall back to arrDefaultIDs, while an empty
  // one deletes nothing.
  return DoModifyCombineByGameObjectID(gos, deleteGOs ? &ids : nullptr, disableRendererInSource);
}

bool XSkinnedCombineSimple::DoModifyCombineByGameObjectID(const Objects* gos,
                                                          const std::vector<int>* deleteGOinstanceIDs,
                                                          bool disableRendererInSource) {
  // Without a renderer the list checks are skipped, since DoCombined refuses that case itself.
  if (skinnedRender) {
    if (gos) {
      // Two records for one object would share a single entry in the id map, and only the later
      // one could be found for deletion.
      std::unordered_set<GameObject*> seen;
      for (std::size_t i = 0; i < gos->size(); ++i) {
        GameObject* go = (*gos)[i];
        if (!engine::IsAlive(go)) {
          XLog::LogError("The ", static_cast<int>(i),
                         "th object on the list of objects to combine is 'None'. Use Command-Delete on Mac OS X; "
                         "Delete or Shift-Delete on Windows to remove this one element.");
          return false;
        }
        if (!seen.insert(go).second) {
          XLog::LogError("The list of objects to add contains ", ObjectText(go, "GameObject"),
                         " twice: it appears twice in the list of objects to add.");
          return false;
        }
      }
    }
    if (deleteGOinstanceIDs) {
      // A repeated id would have its vertices, triangles and bone uses subtracted twice: an object
      // of 100 vertices would count as 200 removed.
      std::unordered_set<int> seen;
      for (int id : *deleteGOinstanceIDs) {
        if (!seen.insert(id).second) {
          XLog::LogError("The list of objects to delete contains the id ", id,
                         " twice: it appears twice in the list of objects to delete.");
          return false;
        }
      }
    }
  }
  if (!DoCombined(gos, deleteGOinstanceIDs, disableRendererInSource)) {
    XLog::LogError("Failed to add/delete objects to combined mesh");
    return false;
  }
  // Reached only after a successful combine, so a refused one leaves the renderer as it was. The
  // bones are set in the order of arrRBindPoses, which the bone weights index.
  if (engine::SkinnedMeshRenderer* render = skinnedRender.Get()) {
    render->set_sharedMesh(_mesh);
    render->set_bones(arrRBones);
    UpdateSkinnedMeshApproximateBoundsFromBounds();
    render->set_lightmapIndex(-1);
  }
  return true;
}

// Reads the source's bones, bind poses and weights into the record, notes which bones the weights
// name, and queues the pairs that the combined list will lack. Shared members are only read, so
// returning false leaves the combined state alone.
bool XSkinnedCombineSimple::CollectBones(XCacheSkinnedObject& rec, engine::SkinnedMeshRenderer& renderer,
                                         const XSharedMeshChannel& data,
                                         const std::unordered_map<Transform*, int>& bonePos,
                                         const std::vector<bool>& boneDeleted,
                                         std::vector<XStructBoneBindInfo>& bonesToAdd, const std::string& name) {
  rec._tmpArrCachedBones = renderer.bones();
  rec._tmpArrCachedBindposes.assign(data.arrBindPoses.begin(), data.arrBindPoses.end());
  rec._tmpArrCachedBoneWeights.assign(data.arrBoneWeights.begin(), data.arrBoneWeights.end());
  // Bundled meshes are outside input: a weight must name a bone the renderer has and the mesh
  // has a bind pose for.
  const int usable = static_cast<int>(std::min(rec._tmpArrCachedBones.size(), rec._tmpArrCachedBindposes.size()));
  std::vector<bool> used(static_cast<std::size_t>(usable), false);
  rec._tmpArrSourceBonesUsedIndexs.clear();
  for (const engine::BoneWeight& w : rec._tmpArrCachedBoneWeights) {
    // All four slots are checked, even those with zero weight, because DoCombined later maps each
    // slot through a table indexed by this number.
    for (int k = 0; k < 4; ++k) {
      const int b = w.boneIndex(k);
      if (b < 0 || b >= usable) {
        XLog::LogError("Object ", name, " has a bone weight naming bone ", b, " but only ", usable,
                       " bones with bind poses");
        return false;
      }
      if (!used[static_cast<std::size_t>(b)]) {
        used[static_cast<std::size_t>(b)] = true;
        rec._tmpArrSourceBonesUsedIndexs.push_back(b);
      }
    }
  }
  for (int i : rec._tmpArrSourceBonesUsedIndexs) {
    Transform* bone = rec._tmpArrCachedBones[static_cast<std::size_t>(i)].Get();
    const engine::Matrix4x4& pose = rec._tmpArrCachedBindposes[static_cast<std::size_t>(i)];
    // A bone already in the combined list is reused only if it survives this call's deletions and
    // its pose matches. If its last user is being deleted, the pair is queued again and gets a new
    // position at the end.
    if (auto it = bonePos.find(bone); it != bonePos.end()) {
      const auto p = static_cast<std::size_t>(it->second);
      if (!boneDeleted[p] && arrRBindPoses[p] == pose) continue;
    }
    const XStructBoneBindInfo pair{bone, pose};
    // The queue is shared by all objects added in this call, so two sources on the same skeleton
    // queue each common pair once.
    if (std::find(bonesToAdd.begin(), bonesToAdd.end(), pair) == bonesToAdd.end()) bonesToAdd.push_back(pair);
  }
  return true;
}

// The combine. Everything up to the vertex limit only reads the current state; from the new
// arrays' allocation on nothing can fail.
bool XSkinnedCombineSimple::DoCombined(const Objects* goToAdd, const std::vector<int>* goToDelete,
                                       bool disableRendererInSource) {
  // 1. The channel set must not grow while objects are combined.
  if (!cacheSkinnedObjectsInCombinedMesh.empty()) {
    // Objects already combined have no data for a newly requested channel. Dropping a channel is
    // allowed: its array simply ends up empty.
    if ((doNorm() && !_doNormal) || (doTan() && !_doTangent) || (doCol() && !_doColor) || (doUV() && !_doUV) ||
        (doUV3() && !_doUV3) || (doUV4() && !_doUV4)) {
      XLog::LogError(
          "The channels have changed. There are already objects in the combined mesh that were added with a "
          "different set of channels.");
      return false;
    }
  }
  _doNormal = doNorm(), _doTangent = doTan(), _doColor = doCol(), _doUV = doUV(), _doUV3 = doUV3(),
  _doUV4 = doUV4();
  // Not covered by the check above. If uv2 is turned on while objects are combined, the size test
  // further down fails and new arrays are built, with default uv2 values for the kept objects.
  const bool doUv2 = doUV2();

  // 2, 3.
  if (!skinnedRender) {
    XLog::LogError("skinnedRender must be set");
    return false;
  }
  // Working copies: entries of toAdd are set to null below when their object is already combined.
  // A null argument selects the defaults, an empty list selects nothing.
  Objects toAdd = goToAdd ? *goToAdd : defaultGos;
  const std::vector<int> toDelete = goToDelete ? *goToDelete : arrDefaultIDs;
  // DestroyMesh also clears the buffers and records, so a combiner without a mesh starts from
  // nothing. This has to happen before any state is gathered.
  if (!_mesh) DestroyMesh();
  // Mesh data read by an earlier call is dropped, so a source mesh changed since then is read
  // afresh.
  sharedMeshCache.RemoveAll();

  // 4. Result materials.
  if (arrMaterials.empty() && !toAdd.empty()) {
    // The first source with materials fixes the result list. Every other source must then use
    // materials from that list, or the combine is refused further down.
    for (GameObject* go : toAdd) {
      engine::SkinnedMeshRenderer* r = GetGOSkinnedMeshRender(go);
      if (r && !r->sharedMaterials().empty()) {
        arrMaterials = r->sharedMaterials();
        break;
      }
    }
    if (arrMaterials.empty()) {
      XLog::LogWarning("no have any material in the game object");
      return false;
    }
  }
  const int R = static_cast<int>(arrMaterials.size());

  // 5. Repair what an earlier clear or an outside change left inconsistent.
  if (cacheSkinnedObjectsInCombinedMesh.empty()) lightmapIndex = -1;
  if (!_mesh) _mesh = engine::Mesh::Create();
  // The records are the authority here: a map of a different size is rebuilt from them, and the
  // weights are read back from the mesh.
  if (dictCombinedSkinnedObject.size() != cacheSkinnedObjectsInCombinedMesh.size()) {
    dictCombinedSkinnedObject.clear();
    for (const auto& rec : cacheSkinnedObjectsInCombinedMesh) dictCombinedSkinnedObject[rec->instID] = rec;
    arrRBoneWeights = _mesh->boneWeights();
  }
  // The lists may be resized only while nothing is combined. With objects present, a different
  // material count is refused by the next check.
  if (listCombinedOriginObject.empty() && R != static_cast<int>(arrRSubmeshTriangles.size()))
    arrRSubmeshTriangles.assign(static_cast<std::size_t>(R), XIntArray());
  // An empty bone list in the first record is taken as the sign that all records lack theirs. They
  // are derived again from the stored weights, because the deletion step counts bone users from
  // these lists.
  if (!cacheSkinnedObjectsInCombinedMesh.empty() && cacheSkinnedObjectsInCombinedMesh.front()->arrBonesUsedIndex.empty() &&
      !arrRBoneWeights.empty()) {
    for (const auto& rec : cacheSkinnedObjectsInCombinedMesh) {
      std::vector<bool> used(arrRBones.size(), false);
      rec->arrBonesUsedIndex.clear();
      for (int v = rec->vertIndex; v < rec->vertIndex + rec->sizeVerts && v < static_cast<int>(arrRBoneWeights.size());
           ++v) {
        const engine::BoneWeight& w = arrRBoneWeights[static_cast<std::size_t>(v)];
        for (int k = 0; k < 4; ++k) {
          const int b = w.boneIndex(k);
          // Only slots with a positive weight count here, and a bone is noted once per record.
          if (w.weight(k) > 0 && b >= 0 && b < static_cast<int>(used.size()) && !used[static_cast<std::size_t>(b)]) {
            used[static_cast<std::size_t>(b)] = true;
            rec->arrBonesUsedIndex.push_back(b);
          }
        }
      }
    }
  }

  // 6, 7.
  if (R != static_cast<int>(arrRSubmeshTriangles.size())) {
    XLog::LogError("The number of sub meshes ", static_cast<int>(arrRSubmeshTriangles.size()),
                   " in the combined mesh was not equal to the number of result materials ", R);
    return false;
  }
  std::unordered_map<const engine::Material*, int> materialPos;
  // Walking backwards lets the first of equal materials win: for A, B, A the entry for A is set to
  // 2 and then overwritten with 0.
  for (int k = R - 1; k >= 0; --k) materialPos[arrMaterials[static_cast<std::size_t>(k)].get()] = k;

  // 8. What the deletions take away.
  const std::size_t boneCount = arrRBones.size();
  std::vector<bool> boneDeleted(boneCount, false);
  int bonesDeleted = 0;
  int deletedVerts = 0;
  std::vector<int> deletedTris(static_cast<std::size_t>(R), 0);
  std::unordered_set<int> deleteIds;
  if (!toDelete.empty()) {
    // Counts how many entries in the records refer to each bone, so a bone goes only when its last
    // user does.
    std::vector<int> users(boneCount, 0);
    for (const auto& rec : cacheSkinnedObjectsInCombinedMesh)
      for (int b : rec->arrBonesUsedIndex)
        if (b >= 0 && static_cast<std::size_t>(b) < boneCount) ++users[static_cast<std::size_t>(b)];
    for (int id : toDelete) {
      // An unknown id only causes a warning and takes nothing away; the other deletions go ahead.
      auto it = dictCombinedSkinnedObject.find(id);
      if (it == dictCombinedSkinnedObject.end()) {
        XLog::LogWarning("Trying to delete an object that is not in combined mesh");
        continue;
      }
      const XCacheSkinnedObject& rec = *it->second;
      deleteIds.insert(id);
      deletedVerts += rec.sizeVerts;
      for (int b : rec.arrBonesUsedIndex) {
        if (b < 0 || static_cast<std::size_t>(b) >= boneCount) continue;
        // A bone used by two records drops to 1 when one is deleted and stays; deleting both
        // brings it to 0 and marks it.
        if (--users[static_cast<std::size_t>(b)] == 0) {
          boneDeleted[static_cast<std::size_t>(b)] = true;
          ++bonesDeleted;
        }
      }
      for (int k = 0; k < R && k < static_cast<int>(rec.arrSubmeshNumTriagnles.size()); ++k)
        deletedTris[static_cast<std::size_t>(k)] += rec.arrSubmeshNumTriagnles[static_cast<std::size_t>(k)];
    }
  }

  // 9. A bone listed twice (two bind poses) keeps its first position here.
  std::unordered_map<Transform*, int> bonePos;
  // emplace never overwrites an existing key, which is what keeps the first position.
  for (std::size_t p = 0; p < boneCount; ++p) bonePos.emplace(arrRBones[p].Get(), static_cast<int>(p));

  // 10. The new objects' records.
  std::vector<std::shared_ptr<XCacheSkinnedObject>> added;
  // These lists run parallel to the new records: entry a of each describes the same source.
  std::vector<GameObject*> addedObjects;
  std::vector<const XSharedMeshChannel*> addedData;
  std::vector<XStructBoneBindInfo> bonesToAdd;
  std::vector<int> addedTris(static_cast<std::size_t>(R), 0);
  int addedVerts = 0;
  // Held locally so that a refusal further down leaves the member unchanged.
  int newLightmapIndex = lightmapIndex;
  // Taken by reference so that the null written for a skipped object stays in toAdd; the last step
  // then leaves that object's renderer alone.
  for (GameObject*& go : toAdd) {
    const int id = go->GetInstanceID();
    // An id that is both deleted and added in the same call is let through: its old record is
    // removed first and the new one appended, which replaces the object.
    if (dictCombinedSkinnedObject.count(id) && !deleteIds.count(id)) {
      XLog::LogWarning("Object ", go->name(), " has already been added");
      go = nullptr;
      continue;
    }
    const std::optional<Materials> mats = GetGOMaterials(go);
    if (!mats) {
      XLog::LogError("Object ", go->name(), " does not have a Renderer");
      return false;
    }
    engine::Mesh* mesh = GetGOMesh(go);
    if (!mesh) {
      XLog::LogError("Object ", go->name(), " MeshFilter or SkinnedMeshRenderer had no mesh");
      return false;
    }
    if (!mesh->isReadable()) {
      XLog::LogError("Object ", go->name(),
                     " Mesh Importer has read/write flag set to 'false'. This needs to be set to 'true' in order to "
                     "read data from this mesh.");
      return false;
    }
    // The address of this entry is kept until the copying step, so the cache must not be cleared
    // or move its entries before then.
    const XSharedMeshChannel& data = sharedMeshCache.GetSharedMeshChannel(*mesh);
    for (const auto& m : *mats) {
      if (!materialPos.count(m.get())) {
        XLog::LogWarning("Source object ", go->name(), " used a material ", ObjectText(m.get(), "Material"),
                         " that was not in the materials.");
        return false;
      }
    }
    engine::SkinnedMeshRenderer& renderer = *GetGOSkinnedMeshRender(go);
    auto rec = std::make_shared<XCacheSkinnedObject>();
    rec->goName = ObjectText(go, "GameObject") + " " + std::to_string(id);
    rec->instID = id;
    const std::size_t matCount = mats->size();
    rec->arrUVRects.assign(matCount, engine::Rect(0, 0, 1, 1));
    rec->arrEncapsulatingRect.assign(matCount, engine::Rect());
    rec->arrSourceMaterialTiling.assign(matCount, engine::Rect());
    rec->sizeVerts = mesh->vertexCount();
    if (!CollectBones(*rec, renderer, data, bonePos, boneDeleted, bonesToAdd, go->name())) return false;
    // The first added object with an index other than -1 supplies it, and only if the combined
    // mesh has none yet.
    if (newLightmapIndex == -1) newLightmapIndex = renderer.lightmapIndex();
    rec->lightmapIndex = renderer.lightmapIndex();
    rec->lightmapTilingOffset = renderer.lightmapScaleOffset();
    // Submeshes beyond the last material are not copied, though all the vertices are: three
    // submeshes with two materials contribute the triangles of the first two.
    const int subs = std::min(mesh->subMeshCount(), static_cast<int>(matCount));
    for (int s = 0; s < subs; ++s) {
      rec->arrTargetSubmeshIndexs.push_back(0);
      XIntArray tris;
      tris.arrInt = mesh->GetTriangles(s);
      rec->_tmpArrSubmeshTriangles.push_back(std::move(tris));
    }
    rec->meshSize = renderer.worldBounds().size();
    // Zero for now; the offsets and counts are filled in when the object's triangles are appended.
    rec->arrSubmeshNumTriagnles.assign(static_cast<std::size_t>(R), 0);
    rec->arrSubmeshTriangleIndexs.assign(static_cast<std::size_t>(R), 0);
    addedVerts += rec->sizeVerts;
    for (std::size_t s = 0; s < rec->_tmpArrSubmeshTriangles.size(); ++s)
      addedTris[static_cast<std::size_t>(rec->arrTargetSubmeshIndexs[s])] +=
          static_cast<int>(rec->_tmpArrSubmeshTriangles[s].arrInt.size());
    rec->invertTriangles = IsMirrored(go->transform()->localToWorldMatrix());
    added.push_back(std::move(rec));
    addedObjects.push_back(go);
    addedData.push_back(&data);
  }

  // 12. The vertex limit of 16-bit indices.
  const int currentVerts = static_cast<int>(arrRVerts.size());
  // Deletions are credited before the limit applies: 60000 present, 10000 added and 8000 deleted
  // give 62000, which passes.
  const int newVerts = currentVerts + addedVerts - deletedVerts;
  // The largest accepted result has 65534 vertices.
  if (newVerts >= 65535) {
    XLog::LogError(
        "Cannot add objects. Resulting mesh will have more than 64k vertices. Try using a Multi-MeshBaker "
        "component. This will split the combined mesh into several meshes. You don't have to re-configure the "
        "MB2_MeshBaker. Just remove the MB2_MeshBaker component and add a MB2_MultiMeshBaker component.");
    return false;
  }

  // 13. The arrays at their final size. Nothing fails from here on, so when the survivors lie in
  // order inside consistent arrays (as every combine leaves them) the arrays are compacted in
  // place and grown, their room reserved first: a removal moves only what follows it and touches
  // no fresh memory. Otherwise (an outside change left them inconsistent) new arrays are built.
  for (const auto& rec : cacheSkinnedObjectsInCombinedMesh) rec->_bDeletedFlag = deleteIds.count(rec->instID) > 0;
  // Compaction hands out new offsets in this order and subtracts the vertices deleted so far, so a
  // deleted record must come before the survivors that lie behind it.
  std::stable_sort(cacheSkinnedObjectsInCombinedMesh.begin(), cacheSkinnedObjectsInCombinedMesh.end(),
                   [](const auto& a, const auto& b) { return XCacheSkinnedObject::CompareTo(*a, *b) < 0; });
  const auto nv = static_cast<std::size_t>(newVerts);
  const auto cv = static_cast<std::size_t>(currentVerts);
  // Final lengths in indices. A negative difference wraps when cast, but the unsigned sum still
  // comes out right: 300 + (30 - 90) gives 240.
  std::vector<std::size_t> trisSize(static_cast<std::size_t>(R));
  for (int k = 0; k < R; ++k)
    trisSize[static_cast<std::size_t>(k)] = arrRSubmeshTriangles[static_cast<std::size_t>(k)].arrInt.size() +
                                            static_cast<std::size_t>(addedTris[static_cast<std::size_t>(k)] -
                                                                     deletedTris[static_cast<std::size_t>(k)]);
  // Each channel in use must hold exactly one entry per current vertex, or the offsets in the
  // records cannot be trusted for moving data.
  bool inPlace = arrRBoneWeights.size() == cv && (!_doNormal || arrRNormals.size() == cv) &&
                 (!_doTangent || arrRTangents.size() == cv) && (!_doUV || arrRUvs.size() == cv) &&
                 (!doUv2 || arrRUv2s.size() == cv) && (!_doUV3 || arrRUv3s.size() == cv) &&
                 (!_doUV4 || arrRUv4s.size() == cv) && (!_doColor || arrRColors.size() == cv);
  {
    // Simulates the compaction: at is where the next survivor would land. Its data must start
    // there or later, or moving it would overwrite something not yet read. The same test runs for
    // each submesh list through tat.
    int at = 0;
    std::vector<int> tat(static_cast<std::size_t>(R), 0);
    for (const auto& rec : cacheSkinnedObjectsInCombinedMesh) {
      if (!inPlace) break;
      if (rec->_bDeletedFlag) continue;
      inPlace = rec->vertIndex >= at && rec->vertIndex + rec->sizeVerts <= currentVerts &&
                rec->arrSubmeshTriangleIndexs.size() >= static_cast<std::size_t>(R) &&
                rec->arrSubmeshNumTriagnles.size() >= static_cast<std::size_t>(R);
      at += rec->sizeVerts;
      for (int k = 0; k < R && inPlace; ++k) {
        const auto ks = static_cast<std::size_t>(k);
        const int start = rec->arrSubmeshTriangleIndexs[ks], count = rec->arrSubmeshNumTriagnles[ks];
        inPlace = start >= tat[ks] && count >= 0 &&
                  static_cast<std::size_t>(start + count) <= arrRSubmeshTriangles[ks].arrInt.size();
        tat[ks] += count;
      }
    }
  }
  std::vector<engine::Vector3> nVerts, nNormals;
  std::vector<engine::Vector4> nTangents;
  std::vector<engine::Vector2> nUvs, nUv2s, nUv3s, nUv4s;
  std::vector<engine::Color> nColors;
  std::vector<engine::BoneWeight> nWeights;
  std::vector<XIntArray> nSubs;
  auto size = [nv](bool on) { return on ? nv : 0; };
  if (inPlace) {
    // Room first: a failed reservation leaves everything as it was.
    arrRVerts.reserve(nv), arrRBoneWeights.reserve(nv);
    if (_doNormal) arrRNormals.reserve(nv);
    if (_doTangent) arrRTangents.reserve(nv);
    if (_doUV) arrRUvs.reserve(nv);
    if (doUv2) arrRUv2s.reserve(nv);
    if (_doUV3) arrRUv3s.reserve(nv);
    if (_doUV4) arrRUv4s.reserve(nv);
    if (_doColor) arrRColors.reserve(nv);
    for (int k = 0; k < R; ++k)
      arrRSubmeshTriangles[static_cast<std::size_t>(k)].arrInt.reserve(trisSize[static_cast<std::size_t>(k)]);
    // The members are emptied into the locals, which then act as both source and target. They are
    // not usable again until the install step.
    nVerts = std::move(arrRVerts), nNormals = std::move(arrRNormals), nTangents = std::move(arrRTangents);
    nUvs = std::move(arrRUvs), nUv2s = std::move(arrRUv2s), nUv3s = std::move(arrRUv3s), nUv4s = std::move(arrRUv4s);
    nColors = std::move(arrRColors), nWeights = std::move(arrRBoneWeights), nSubs = std::move(arrRSubmeshTriangles);
  } else {
    nVerts.resize(nv), nNormals.resize(size(_doNormal)), nTangents.resize(size(_doTangent));
    nUvs.resize(size(_doUV)), nUv2s.resize(size(doUv2)), nUv3s.resize(size(_doUV3)), nUv4s.resize(size(_doUV4));
    nColors.resize(size(_doColor)), nWeights.resize(nv);
    nSubs.resize(static_cast<std::size_t>(R));
    for (int k = 0; k < R; ++k) nSubs[static_cast<std::size_t>(k)].arrInt.resize(trisSize[static_cast<std::size_t>(k)]);
  }
  // For example, 20 bones with 3 to add and 2 deleted give 21.
  const std::size_t nb = boneCount + bonesToAdd.size() - static_cast<std::size_t>(bonesDeleted);
  std::vector<engine::Ref<Transform>> nBones(nb);
  std::vector<engine::Matrix4x4> nPoses(nb);

  // 14, 15. Compaction of the survivors (in place, each moves only towards the front).
  int v = 0, d = 0, b = 0;
  std::vector<int> t(static_cast<std::size_t>(R), 0);
  // Does nothing for a channel that is switched off, whose target is empty, or for a source too
  // short to hold the range. Within one array the forward copy needs dst at or before src, which
  // the simulated pass has established.
  auto copyRange = [](const auto& from, auto& to, int src, int dst, int count) {
    if (to.empty() || count <= 0 || from.size() < static_cast<std::size_t>(src + count)) return;
    std::copy_n(from.begin() + src, count, to.begin() + dst);
  };
  for (const auto& rec : cacheSkinnedObjectsInCombinedMesh) {
    if (rec->_bDeletedFlag) {
      d += rec->sizeVerts;
      continue;
    }
    const int src = rec->vertIndex, n = rec->sizeVerts;
    copyRange(inPlace ? nVerts : arrRVerts, nVerts, src, v, n);
    copyRange(inPlace ? nNormals : arrRNormals, nNormals, src, v, n);
    copyRange(inPlace ? nTangents : arrRTangents, nTangents, src, v, n);
    copyRange(inPlace ? nUvs : arrRUvs, nUvs, src, v, n);
    copyRange(inPlace ? nUv2s : arrRUv2s, nUv2s, src, v, n);
    copyRange(inPlace ? nUv3s : arrRUv3s, nUv3s, src, v, n);
    copyRange(inPlace ? nUv4s : arrRUv4s, nUv4s, src, v, n);
    copyRange(inPlace ? nColors : arrRColors, nColors, src, v, n);
    copyRange(inPlace ? nWeights : arrRBoneWeights, nWeights, src, v, n);
    for (int k = 0; k < R; ++k) {
      const auto ks = static_cast<std::size_t>(k);
      const std::vector<int>& from = inPlace ? nSubs[ks].arrInt : arrRSubmeshTriangles[ks].arrInt;
      std::vector<int>& to = nSubs[ks].arrInt;
      const int start = rec->arrSubmeshTriangleIndexs[ks], count = rec->arrSubmeshNumTriagnles[ks];
      // Indices drop by the number of vertices deleted before this record: with 60 removed, index
      // 75 becomes 15.
      for (int i = 0; i < count; ++i)
        to[static_cast<std::size_t>(t[ks] + i)] = from[static_cast<std::size_t>(start + i)] - d;
      // Updated only after the old start has been used for reading; from here on the record
      // describes the new layout.
      rec->arrSubmeshTriangleIndexs[ks] = t[ks];
      t[ks] += count;
    }
    rec->vertIndex = v;
    rec->blendShapeIndex = b;
    b += rec->sizeBlendShapes;
    v += n;
  }

  // Resizing has to wait until the survivors have moved. If the first 60 of 100 vertices go, those
  // at 60 to 99 must reach the front before the array shrinks to 40.
  if (inPlace) {
    nVerts.resize(nv), nNormals.resize(size(_doNormal)), nTangents.resize(size(_doTangent));
    nUvs.resize(size(_doUV)), nUv2s.resize(size(doUv2)), nUv3s.resize(size(_doUV3)), nUv4s.resize(size(_doUV4));
    nColors.resize(size(_doColor)), nWeights.resize(nv);
    for (int k = 0; k < R; ++k) nSubs[static_cast<std::size_t>(k)].arrInt.resize(trisSize[static_cast<std::size_t>(k)]);
  }

  // 16. Bones kept, and the removed records dropped.
  if (bonesDeleted == 0) {
    std::copy(arrRBones.begin(), arrRBones.end(), nBones.begin());
    std::copy(arrRBindPoses.begin(), arrRBindPoses.end(), nPoses.begin());
  } else {
    // Maps old bone positions to new ones, with -1 for removed bones: if the middle one of three
    // goes, the table reads 0, -1, 1.
    std::vector<int> remap(boneCount, -1);
    int next = 0;
    for (std::size_t p = 0; p < boneCount; ++p) {
      if (boneDeleted[p]) continue;
      nBones[static_cast<std::size_t>(next)] = arrRBones[p];
      nPoses[static_cast<std::size_t>(next)] = arrRBindPoses[p];
      remap[p] = next++;
    }
    auto mapped = [&](int old) { return old >= 0 && static_cast<std::size_t>(old) < boneCount ? remap[static_cast<std::size_t>(old)] : -1; };
    // Covers the surviving vertices only; the weights of added objects are written later with
    // positions from the new list.
    for (int i = 0; i < currentVerts - deletedVerts; ++i) {
      engine::BoneWeight& w = nWeights[static_cast<std::size_t>(i)];
      // A slot naming a removed bone falls back to 0, so that every stored index stays within the
      // list.
      for (int k = 0; k < 4; ++k) w.boneIndex(k) = std::max(mapped(w.boneIndex(k)), 0);
    }
    // Deleted records are still in the list and may receive -1 here, but the next loop drops them.
    for (const auto& rec : cacheSkinnedObjectsInCombinedMesh)
      for (int& u : rec->arrBonesUsedIndex) u = mapped(u);
  }
  // Runs backwards so that an erase does not shift entries still to be visited. The source list is
  // erased at the same position, which relies on both lists having the same order.
  for (std::size_t i = cacheSkinnedObjectsInCombinedMesh.size(); i-- > 0;) {
    if (!cacheSkinnedObjectsInCombinedMesh[i]->_bDeletedFlag) continue;
    dictCombinedSkinnedObject.erase(cacheSkinnedObjectsInCombinedMesh[i]->instID);
    if (i < listCombinedOriginObject.size()) listCombinedOriginObject.erase(listCombinedOriginObject.begin() + static_cast<std::ptrdiff_t>(i));
    cacheSkinnedObjectsInCombinedMesh.erase(cacheSkinnedObjectsInCombinedMesh.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // 17. Install.
  const std::size_t kept = boneCount - static_cast<std::size_t>(bonesDeleted);
  // New pairs go behind the kept bones, so the indices already stored for survivors remain
  // correct.
  for (std::size_t i = 0; i < bonesToAdd.size(); ++i) {
    nBones[kept + i] = engine::Ref<Transform>(bonesToAdd[i].bone);
    nPoses[kept + i] = bonesToAdd[i].bindPose;
  }
  arrRVerts = std::move(nVerts), arrRNormals = std::move(nNormals), arrRTangents = std::move(nTangents);
  arrRUvs = std::move(nUvs), arrRUv2s = std::move(nUv2s), arrRUv3s = std::move(nUv3s), arrRUv4s = std::move(nUv4s);
  arrRColors = std::move(nColors), arrRBoneWeights = std::move(nWeights);
  arrRBones = std::move(nBones), arrRBindPoses = std::move(nPoses), arrRSubmeshTriangles = std::move(nSubs);
  lightmapIndex = newLightmapIndex;

  // 18. The new objects, appended.
  BonePairIndex pairs;
  // A pair that occurs twice is indexed at its first position only, so weights added from now on
  // all refer to that one.
  for (std::size_t p = 0; p < arrRBones.size(); ++p) {
    if (pairs.Find(arrRBones[p].Get(), arrRBindPoses[p]) < 0) pairs.Add(arrRBones[p].Get(), arrRBindPoses[p], static_cast<int>(p));
  }
  for (std::size_t a = 0; a < added.size(); ++a) {
    XCacheSkinnedObject& rec = *added[a];
    const XSharedMeshChannel& data = *addedData[a];
    const int n = rec.sizeVerts;
    copyRange(data.arrNormals, arrRNormals, 0, v, n);
    copyRange(data.arrTangents, arrRTangents, 0, v, n);
    copyRange(data.arrVertices, arrRVerts, 0, v, n);
    copyRange(data.arrUv0raw, arrRUvs, 0, v, n);
    copyRange(data.arrUv2, arrRUv2s, 0, v, n);
    copyRange(data.arrUv3, arrRUv3s, 0, v, n);
    copyRange(data.arrUv4, arrRUv4s, 0, v, n);
    copyRange(data.arrColors, arrRColors, 0, v, n);
    if (static_cast<int>(rec._tmpArrSubmeshTriangles.size()) < static_cast<int>(rec.arrUVRects.size()))
      XLog::LogWarning("Mesh ", rec.goName, " has fewer submeshes than materials");
    // Weights with their bones mapped into the new list.
    std::vector<int> map(rec._tmpArrCachedBones.size(), 0);
    rec.arrBonesUsedIndex.clear();
    for (int i : rec._tmpArrSourceBonesUsedIndexs) {
      // Finds a position for each used bone, since CollectBones either matched the pair to a
      // surviving bone or queued it for adding.
      const int j = pairs.Find(rec._tmpArrCachedBones[static_cast<std::size_t>(i)].Get(),
                               rec._tmpArrCachedBindposes[static_cast<std::size_t>(i)]);
      map[static_cast<std::size_t>(i)] = j;
      rec.arrBonesUsedIndex.push_back(j);
    }
    for (int i = 0; i < n && i < static_cast<int>(rec._tmpArrCachedBoneWeights.size()); ++i) {
      engine::BoneWeight w = rec._tmpArrCachedBoneWeights[static_cast<std::size_t>(i)];
      // Each slot index is within the table and its entry was filled above, because CollectBones
      // rejected or noted every slot.
      for (int k = 0; k < 4; ++k) w.boneIndex(k) = map[static_cast<std::size_t>(w.boneIndex(k))];
      arrRBoneWeights[static_cast<std::size_t>(v + i)] = w;
    }
    rec._tmpArrCachedBones.clear(), rec._tmpArrCachedBindposes.clear(), rec._tmpArrCachedBoneWeights.clear();
    rec._tmpArrSourceBonesUsedIndexs.clear();
    // Taken once before any triangles are written. Source submeshes with the same target are
    // written one after another, so this start and the summed count describe one unbroken range.
    rec.arrSubmeshTriangleIndexs = t;
    for (std::size_t s = 0; s < rec._tmpArrSubmeshTriangles.size(); ++s) {
      const auto target = static_cast<std::size_t>(rec.arrTargetSubmeshIndexs[s]);
      const std::vector<int>& src = rec._tmpArrSubmeshTriangles[s].arrInt;
      std::vector<int>& to = arrRSubmeshTriangles[target].arrInt;
      auto out = to.begin() + t[target];
      // Indices are shifted by the object's first vertex. A mirrored object has its first two
      // corners swapped to reverse the winding: triangle 0, 1, 2 at v = 100 is written as 101,
      // 100, 102.
      for (std::size_t i = 0; i + 2 < src.size(); i += 3) {
        const int i0 = src[i] + v, i1 = src[i + 1] + v, i2 = src[i + 2] + v;
        *out++ = rec.invertTriangles ? i1 : i0;
        *out++ = rec.invertTriangles ? i0 : i1;
        *out++ = i2;
      }
      const int count = static_cast<int>(src.size());
      rec.arrSubmeshNumTriagnles[target] += count;
      t[target] += count;
    }
    rec.vertIndex = v;
    rec.blendShapeIndex = b;
    rec._tmpArrSubmeshTriangles.clear();
    // Map, source list and record list grow together; later deletions look records up by id and
    // erase from both lists by position.
    dictCombinedSkinnedObject[rec.instID] = added[a];
    listCombinedOriginObject.emplace_back(addedObjects[a]);
    cacheSkinnedObjectsInCombinedMesh.push_back(added[a]);
    v += n;
  }

  // 11, done last: the sources go dark only once their objects show in the combined mesh.
  if (disableRendererInSource)
    for (GameObject* go : toAdd)
      if (go) DisableRendererInSource(go);

  // Can be cleared only now, because addedData pointed into the cache while the channels were
  // being copied.
  sharedMeshCache.RemoveAll();
  return true;
}
