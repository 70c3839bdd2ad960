/*
 * Hands territory settings to the shader through a property block and colours the mesh through its
 * vertices. Changing a field alone shows nothing: DrawMapArea has to run again to recolour the
 * mesh, refill the block and set it on the renderer. XMapArea owns its quad and destroys it, while
 * XMapAreaClip only borrows the filter's mesh. Mesh, block, renderer reference and property ids
 * are obtained on first need and kept for later draws.
 */
#include "map/XMapArea.h"

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "render/XShaderUtility.h"

std::shared_ptr<engine::Mesh> XMapAreaMesh::CreateQuad(const std::string& name, bool recalculateNormals) {
  auto mesh = engine::Mesh::Create();
  mesh->set_name(name);
  mesh->set_vertices({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
  mesh->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Both triangles share the diagonal 0-2 and turn the same way: the cross product of their edges
  // is (0, 1, 0) for each, so the quad faces up.
  mesh->set_triangles({0, 2, 1, 0, 3, 2});
  if (recalculateNormals) mesh->RecalculateNormals();
  return mesh;
}

void XMapAreaMesh::Colour(engine::Mesh& mesh, engine::Color color) {
  // The list is sized from the vertex count, so the vertices must be set before this is called.
  mesh.set_colors(std::vector<engine::Color>(static_cast<std::size_t>(mesh.vertexCount()), color));
}

namespace {

// Appends behind what the list already holds; it does not overwrite or resize to the count.
void FillZeros(std::vector<engine::Vector4>& list, int count) { list.insert(list.end(), count, engine::Vector4()); }

}  // namespace

void XMapArea::DrawMapArea() {
  if (areaOtherOld.empty()) {
    FillZeros(areaOtherOld, areaVecCountMax);
    FillZeros(areaMyOld, areaVecCountMax);
    FillZeros(areaMyNew, areaVecCountMax);
  }
  // Built only while there is no quad, so later draws just recolour it and leave the filter alone.
  if (!mMesh) {
    mMesh = XMapAreaMesh::CreateQuad(kMeshName, true);
    if (auto* filter = GetComponent<engine::MeshFilter>()) filter->set_sharedMesh(mMesh);
  }
  XMapAreaMesh::Colour(*mMesh, areaColor);

  if (!mBlock) mBlock = std::make_unique<engine::MaterialPropertyBlock>();
  static const char* const kNames[11] = {"_BorderWidth",          "_BorderAlpha",    "_BorderLineWidth",
                                         "_BorderLineAlpha",      "_world_rect",     "_world_other_old_count",
                                         "_world_other_old",      "_world_my_old_count", "_world_my_old",
                                         "_world_my_new_count",   "_world_my_new"};
  // The position in kNames is also the slot in mIds where the id is kept, so the two orders and
  // the calls below must change together.
  auto id = [this](int i) { return XShaderUtility::GetShaderPropId(mIds[i], kNames[i]); };
  mBlock->Set(id(0), areaBorderWidth);
  mBlock->Set(id(1), areaBorderAlpha);
  mBlock->Set(id(2), areaBorderLineWidth);
  mBlock->Set(id(3), areaBorderLineAlpha);
  mBlock->Set(id(4), areaWorldRect);
  mBlock->Set(id(5), areaOtherOldCount);
  mBlock->Set(id(6), areaOtherOld);
  mBlock->Set(id(7), areaMyOldCount);
  mBlock->Set(id(8), areaMyOld);
  mBlock->Set(id(9), areaMyNewCount);
  mBlock->Set(id(10), areaMyNew);

  // Looked up again on each draw until a renderer is found.
  if (!mRenderer) mRenderer = GetComponent<engine::MeshRenderer>();
  if (auto* renderer = mRenderer.Get()) renderer->SetPropertyBlock(*mBlock);
}

void XMapArea::RebuildAreaMesh() {
  // The mesh must be destroyed while the pointer is still held; the reset then makes DrawMapArea
  // build a new quad and put it into the filter.
  if (mMesh) engine::Destroy(mMesh.get());
  mMesh.reset();
  DrawMapArea();
}

void XMapArea::SetMapAreaArgs(engine::Color inColor, int inPriority) {
  // Only stored: the colour reaches the mesh with the next DrawMapArea.
  areaColor = inColor;
  areaPriority = inPriority;
}

void XMapArea::OnDestroy() {
  if (mMesh) {
    // The filter is emptied only if it still shows this quad; a mesh that something else put there
    // stays.
    if (auto* filter = GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh() == mMesh.get())
      filter->set_sharedMesh(nullptr);
    engine::Destroy(mMesh.get());
    mMesh.reset();
  }
  if (mBlock) mBlock->Clear();
  mBlock.reset();
}

void XMapAreaClip::DrawMapArea() {
  if (areaClip.empty()) FillZeros(areaClip, areaVecCountMax);
  // This is the filter's shared mesh, so other filters that hold the same mesh take the colour
  // too. Without a filter or mesh the block is still written.
  if (auto* filter = GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh())
    XMapAreaMesh::Colour(*filter->sharedMesh(), areaColor);
  if (!mBlock) mBlock = std::make_unique<engine::MaterialPropertyBlock>();
  mBlock->Set(XShaderUtility::GetShaderPropId(mIds[0], "_world_rect"), areaWorldRect);
  mBlock->Set(XShaderUtility::GetShaderPropId(mIds[1], "_world_clip_count"), areaClipCount);
  mBlock->Set(XShaderUtility::GetShaderPropId(mIds[2], "_world_clip"), areaClip);
  if (!mRenderer) mRenderer = GetComponent<engine::MeshRenderer>();
  if (auto* renderer = mRenderer.Get()) renderer->SetPropertyBlock(*mBlock);
}

void XMapAreaClip::OnDestroy() {
  // Only the block is given up here; the coloured mesh belongs to others and is not destroyed.
  if (mBlock) mBlock->Clear();
  mBlock.reset();
}

std::shared_ptr<engine::Component> XMapArea::Clone() const {
  // The quad is not handed over, because the original destroys it in OnDestroy and the copy would
  // be left with a dead mesh.
  auto copy = std::make_shared<XMapArea>();
  copy->areaColor = areaColor;
  copy->areaPriority = areaPriority;
  copy->areaBorderWidth = areaBorderWidth;
  copy->areaBorderAlpha = areaBorderAlpha;
  copy->areaBorderLineWidth = areaBorderLineWidth;
  copy->areaBorderLineAlpha = areaBorderLineAlpha;
  copy->areaWorldRect = areaWorldRect;
  copy->areaOtherOldCount = areaOtherOldCount;
  copy->areaOtherOld = areaOtherOld;
  copy->areaMyOldCount = areaMyOldCount;
  copy->areaMyOld = areaMyOld;
  copy->areaMyNewCount = areaMyNewCount;
  copy->areaMyNew = areaMyNew;
  return copy;
}

std::shared_ptr<engine::Component> XMapAreaClip::Clone() const {
  // The renderer reference is left out as well, so the copy looks up the one on its own object.
  auto copy = std::make_shared<XMapAreaClip>();
  copy->areaColor = areaColor;
  copy->areaWorldRect = areaWorldRect;
  copy->areaClipCount = areaClipCount;
  copy->areaClip = areaClip;
  return copy;
}
