/*
 * Tints, stretches, places and turns one strip mesh so that it spans two points. SetSceneLineArgs
 * only stores values, so a change after Start needs a DrawSceneLine call to show.
 */
#include "map/XMapLine.h"

#include <utility>
#include <vector>

#include "core/XEngineVarient.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "map/XMapArea.h"

template <bool Local>
void XSceneLine<Local>::SetSceneLineArgs(engine::Vector3 inStart, engine::Vector3 inEnd, engine::Color inColor,
                                  float inSpeed, bool inMoveBack) {
  startPos = inStart;
  endPos = inEnd;
  colorSet = inColor;
  speedFactor = inSpeed;
  moveBack = inMoveBack;
}

template <bool Local>
void XSceneLine<Local>::DrawSceneLine() {
  engine::Vector3 a = startPos, b = endPos;
  if (moveBack) std::swap(a, b);
  const float d = engine::Vector3::Distance(a, b);
  if (auto* filter = GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh()) {
    engine::Mesh& mesh = *filter->sharedMesh();
    XMapAreaMesh::Colour(mesh, colorSet);
    const auto n = static_cast<std::size_t>(mesh.vertexCount());
    // A distance of 20 with scaleFactor 2 and speedFactor 1 writes (10, 0.5).
    mesh.SetUVs(2, std::vector<engine::Vector2>(n, {d / scaleFactor, speedFactor / scaleFactor}));
  }
  engine::Transform* t = transform();
  t->set_localScale({sizeFactor, d, sizeFactor});
  const engine::Vector3 middle = (a + b) * 0.5f;
  if constexpr (Local) {
    t->set_localPosition(middle);
  } else {
    t->set_position(middle);
  }
  // Equal points give no direction to look along, so the previous rotation stays.
  if (a != b) {
    t->set_rotation(engine::Quaternion::LookRotation(b - a));
    // LookRotation points z along the line; the quarter turn about x brings y, the axis scaled to
    // the length, onto it.
    t->Rotate(engine::Vector3(1, 0, 0), 90);
  }
  if (auto* renderer = GetComponent<engine::Renderer>()) {
    renderer->set_sortingLayerName(XEngineVarient::FindXSortingLayer(sortingLayer));
    renderer->set_sortingOrder(sortingOrderId);
  }
  // Both variants end at local height 0, whatever the height of the middle point, so this has to
  // follow the placement above.
  const engine::Vector3 local = t->localPosition();
  t->set_localPosition({local.x, 0, local.z});
}

// The header declares both instantiations extern, so other sources link against these two.
template class XSceneLine<false>;
template class XSceneLine<true>;
