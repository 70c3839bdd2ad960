/*
 * Answers pointer queries with the rectangle areas under the pointer, deepest first. A query
 * gathers the areas, refreshes their screen shapes if the view stamp differs, tests the point,
 * sorts the hits and turns those that pass the facing and distance tests into results. The area
 * list follows the hierarchy counter and the shapes follow the stamp; both share one index order,
 * so a new area list always invalidates the shapes.
 */
#include "ui/XUIRectRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "engine/Transform.h"
#include "ui/XUIRectTrans.h"

namespace {

// Compares the viewing direction with the area's forward axis, using world forward without a
// camera. Turned half around, the dot product is -1 and the area faces away; seen exactly edge-on
// it is 0, which counts as away too.
bool FacesAway(const engine::Transform* area, const engine::Camera* camera) {
  const engine::Vector3 view = camera ? camera->transform()->forward() : engine::Vector3::forward();
  return engine::Vector3::Dot(view, area->forward()) <= 0;
}

}  // namespace

void XUIRectRaycaster::Start() { engine::BaseRaycaster::Start(); }

engine::Canvas* XUIRectRaycaster::canvas() const {
  // A failed lookup is not remembered, so a canvas added later is still found.
  if (!_canvas) _canvas = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
  return _canvas.Get();
}

engine::Camera* XUIRectRaycaster::eventCamera() const {
  const engine::Canvas* c = canvas();
  if (!c || c->renderMode() == engine::RenderMode::ScreenSpaceOverlay ||
      (c->renderMode() == engine::RenderMode::ScreenSpaceCamera && !c->worldCamera()))
    return nullptr;
  if (engine::Camera* cam = c->worldCamera()) return cam;
  return engine::Camera::main();
}

const std::vector<XUIRectTrans*>& XUIRectRaycaster::Areas() {
  if (mAreasVersion != engine::Transform::hierarchyVersion()) {
    mAreas.clear();
    // Areas on inactive objects are left out here; whether a component is enabled is tested at
    // each query.
    if (engine::GameObject* go = gameObject()) mAreas = go->GetComponentsInChildren<XUIRectTrans>(false);
    mAreasVersion = engine::Transform::hierarchyVersion();
    // The shapes are matched to areas by index, so they cannot outlive the old list.
    mShapesValid = false;
  }
  return mAreas;
}

// Sorts only the entries from `from` on, leaving hits that were there before in place. The
// original index breaks ties because std::sort is not stable: depths 3, 7, 3 become 7, then the
// first 3, then the second. The scratch list is static and shared by all instances, so calls must
// not overlap.
void XUIRectRaycaster::SortByDepth(std::vector<XUIRectTrans*>& hits, std::size_t from) {
  // Deepest first; equal depths keep their list order.
  auto& sorted = s_SortedRectTrans;
  sorted.clear();
  for (std::size_t i = from; i < hits.size(); ++i) sorted.emplace_back(static_cast<int>(i), hits[i]);
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a.second->uiRectDepth != b.second->uiRectDepth) return a.second->uiRectDepth > b.second->uiRectDepth;
    return a.first < b.first;
  });
  for (std::size_t i = 0; i < sorted.size(); ++i) hits[from + i] = sorted[i].second;
  sorted.clear();
}

void XUIRectRaycaster::Raycast(const engine::Canvas* canvas, const engine::Camera* eventCamera,
                               engine::Vector2 screenPoint, const std::vector<XUIRectTrans*>& hitAreas,
                               std::vector<XUIRectTrans*>& hits) {
  (void)canvas;
  // Remembers where this call's hits begin, so that those the caller already had are not sorted
  // in.
  const std::size_t from = hits.size();
  for (XUIRectTrans* area : hitAreas) {
    if (!engine::IsAlive(area) || !area->isActiveAndEnabled() || !area->raycastTarget) continue;
    if (!engine::RectTransformUtility::RectangleContainsScreenPoint(area->rectTransform(), screenPoint, eventCamera))
      continue;
    if (eventCamera &&
        eventCamera->WorldToScreenPoint(area->transform()->position()).z > eventCamera->farClipPlane())
      continue;
    hits.push_back(area);
  }
  SortByDepth(hits, from);
}

void XUIRectRaycaster::Raycast(engine::PointerEventData& eventData,
                               std::vector<engine::RaycastResult>& resultAppendList) {
  engine::Canvas* c = canvas();
  if (!c) return;
  const std::vector<XUIRectTrans*>& areas = Areas();
  if (areas.empty()) return;
  engine::Camera* camera = eventCamera();
  engine::Vector2 position;
  int displayIndex = 0;
  if (!EventPositionOnDisplay(eventData, *c, camera, position, displayIndex)) return;
  engine::Ray ray;
  if (camera) ray = camera->ScreenPointToRay({position.x, position.y, 0});

  // The static hit test over the screen rectangles kept since nothing moved.
  const engine::ScreenViewStamp now = engine::ScreenViewStamp::Now(camera);
  // Projecting every rectangle is the costly part, so it is repeated only for a new area list or a
  // changed view stamp.
  if (!mShapesValid || !(now == mShapesStamp)) {
    mShapes.resize(areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
      if (const engine::RectTransform* r = areas[i]->rectTransform()) {
        mShapes[i].Build(*r, camera);
      } else {
        // An empty shape replaces whatever an earlier build left in this slot.
        mShapes[i] = engine::ScreenHitShape{};
      }
    }
    mShapesStamp = now;
    mShapesValid = true;
  }
  m_RaycastResults.clear();
  // The 0 is never compared: the far-plane test below runs only with a camera.
  const float farClip = camera ? camera->farClipPlane() : 0.0f;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    XUIRectTrans* area = areas[i];
    if (!mShapes[i].Contains(position, camera, [area] { return area->rectTransform(); })) continue;
    if (!area->isActiveAndEnabled() || !area->raycastTarget) continue;
    if (camera && mShapes[i].pivotDepth > farClip) continue;
    m_RaycastResults.push_back(area);
  }
  SortByDepth(m_RaycastResults, 0);

  const bool overlay = c->renderMode() == engine::RenderMode::ScreenSpaceOverlay;
  const int layer = c->sortingLayerID();
  // The list keeps what passed the point test, so raycastResults can hold areas that the checks
  // below drop from the appended results.
  for (XUIRectTrans* area : m_RaycastResults) {
    const engine::Transform* t = area->transform();
    if (_ignoreReversedRectTrans && FacesAway(t, camera)) continue;
    float distance = 0;
    if (camera && !overlay) {
      const engine::Vector3 forward = t->forward();
      // Distance along the ray to the area's plane. With the camera at the origin looking along z,
      // an area at z 10 gives 10 and one at z -5 gives -5, which is dropped. A ray parallel to the
      // plane divides by zero; the negated comparison below also catches the NaN this can give.
      distance = engine::Vector3::Dot(forward, t->position() - camera->transform()->position()) /
                 engine::Vector3::Dot(forward, ray.direction);
      // Behind the camera, or no single point along the ray: no hit.
      if (!(distance >= 0) || !std::isfinite(distance) || distance >= std::numeric_limits<float>::max()) continue;
    }
    engine::RaycastResult r;
    r.gameObject = engine::Ref<engine::GameObject>(area->gameObject());
    r.module = engine::Ref<engine::BaseRaycaster>(this);
    r.distance = distance;
    r.screenPosition = position;
    // The list may already hold other results, so the index continues from its current size.
    r.index = static_cast<float>(resultAppendList.size());
    r.depth = area->uiRectDepth;
    r.sortingLayer = layer;
    r.sortingOrder = area->uiRectSortingOrder;
    resultAppendList.push_back(std::move(r));
  }
}

// Copies the facing option and the enabled state; the clone looks up its own canvas and gathers
// its own areas.
std::shared_ptr<engine::Component> XUIRectRaycaster::Clone() const {
  auto c = std::make_shared<XUIRectRaycaster>();
  c->_ignoreReversedRectTrans = _ignoreReversedRectTrans;
  c->set_enabled(enabled());
  return c;
}
