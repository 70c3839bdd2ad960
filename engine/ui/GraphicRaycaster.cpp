/*
 * Turns a pointer position into sorted hits on one canvas. Raycast maps the position to the
 * canvas's display, tests it against the canvas's prebuilt screen shapes, sorts the surviving
 * graphics by depth and appends one result for each that also passes the facing and distance
 * checks. The two priorities let EventSystem order overlay canvases, which have no camera, among
 * themselves.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

void GraphicRaycaster::Awake() { RectTransform::Require(gameObject()); }

Canvas* GraphicRaycaster::canvas() const {
  if (!mCanvas) mCanvas = Ref<Canvas>(GetComponent<Canvas>());
  return mCanvas.Get();
}

Camera* GraphicRaycaster::eventCamera() const {
  const Canvas* c = canvas();
  if (!c) return nullptr;
  if (c->renderMode() == RenderMode::ScreenSpaceOverlay ||
      (c->renderMode() == RenderMode::ScreenSpaceCamera && !c->worldCamera()))
    return nullptr;
  if (Camera* cam = c->worldCamera()) return cam;
  return Camera::main();
}

// Overlays tie on camera depth, so their own sorting order decides between them; other canvases
// use the base value.
int GraphicRaycaster::sortOrderPriority() const {
  const Canvas* c = canvas();
  if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) return c->effectiveSortingOrder();
  return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
  const Canvas* c = canvas();
  if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) return c->rootCanvas()->renderOrder();
  return BaseRaycaster::renderOrderPriority();
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) {
  Canvas* c = canvas();
  if (!c || !c->isActiveAndEnabled() || c->graphics().empty()) return;
  Camera* camera = eventCamera();
  Vector2 position;
  int displayIndex = 0;
  if (!EventPositionOnDisplay(eventData, *c, camera, position, displayIndex)) return;
  Ray ray;
  if (camera) ray = camera->ScreenPointToRay({position.x, position.y, 0});

  // The hit test over the canvas's screen areas, which stay built while nothing moves.
  const std::vector<Graphic*>& graphics = c->graphics();
  const std::vector<ScreenHitShape>& shapes = c->GraphicHitShapes(camera);
  mHits.clear();
  const float farClip = camera ? camera->farClipPlane() : 0.0f;
  // The two lists run in parallel: shapes[i] belongs to graphics[i]. The plain flag tests come
  // before Graphic::Raycast, which climbs the hierarchy.
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    Graphic* g = graphics[i];
    if (!shapes[i].Contains(position, camera, [g] { return g->rectTransform(); })) continue;
    if (!g->raycastTarget() || g->cull() || g->depth() == -1) continue;
    // The far plane is judged by the pivot alone, so a graphic reaching across it counts or not as
    // a whole.
    if (camera && shapes[i].pivotDepth > farClip) continue;
    if (g->Raycast(position, camera)) mHits.push_back(g);
  }
  // A higher depth is drawn later and so lies on top; it must come first.
  std::sort(mHits.begin(), mHits.end(), [](const Graphic* a, const Graphic* b) { return a->depth() > b->depth(); });

  const bool overlay = c->renderMode() == RenderMode::ScreenSpaceOverlay;
  const int layer = c->effectiveSortingLayerID();
  const int order = c->effectiveSortingOrder();
  const Vector3 view = camera ? camera->transform()->forward() : Vector3::forward();
  for (Graphic* g : mHits) {
    const Transform* t = g->transform();
    const Vector3 forward = t->forward();
    // Without a camera the view is world forward, so a graphic turned by 180 degrees about y gives
    // -1 and is dropped. An edge-on one gives 0 and is dropped too.
    if (mIgnoreReversedGraphics && Vector3::Dot(view, forward) <= 0) continue;
    float distance = 0;
    if (camera && !overlay) {
      // Distance along the ray to the graphic's plane. A plane 10 units straight ahead and a ray
      // direction of (0.6, 0, 0.8) give 10 / 0.8 = 12.5. Zero over zero gives NaN, which the
      // negated comparison below rejects.
      distance = Vector3::Dot(forward, t->position() - camera->transform()->position()) /
                 Vector3::Dot(forward, ray.direction);
      // Behind the camera, or no single point (edge-on): no hit.
      if (!(distance >= 0) || !std::isfinite(distance) || distance >= std::numeric_limits<float>::max()) continue;
    }
    RaycastResult r;
    r.gameObject = Ref<GameObject>(g->gameObject());
    r.module = Ref<BaseRaycaster>(this);
    r.distance = distance;
    r.screenPosition = position;
    r.displayIndex = displayIndex;
    // Counts results already appended by other raycasters too, so the index keeps arrival order as
    // the last tie-break.
    r.index = static_cast<float>(resultAppendList.size());
    r.depth = g->depth();
    r.sortingLayer = layer;
    r.sortingOrder = order;
    r.worldPosition = ray.origin + ray.direction * distance;
    r.worldNormal = -forward;
    resultAppendList.push_back(std::move(r));
  }
}

// The cached canvas is not copied: the clone must find the one on its own object.
std::shared_ptr<Component> GraphicRaycaster::Clone() const {
  auto c = std::make_shared<GraphicRaycaster>();
  c->mIgnoreReversedGraphics = mIgnoreReversedGraphics;
  c->mBlockingObjects = mBlockingObjects;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
