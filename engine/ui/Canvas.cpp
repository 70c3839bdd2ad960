/*
 * Decides which canvas governs which, places root canvases, and owns the lists of graphics they
 * draw. Render mode, camera, display and scale are read through rootCanvas(), which caches both
 * the root and the sorting canvas until the transform hierarchy's version changes.
 * RefreshGraphics() collects the graphics and links each back to its canvas, and
 * GraphicHitShapes() derives screen areas from that list, so the list must be refreshed first.
 * Starting, stopping or changing the sorting raises the hierarchy version, which makes other
 * canvases look up their parents again.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/SortingLayer.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasCameraDraw.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Display.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {
namespace {

std::vector<Canvas*>& RunningList() {
  static std::vector<Canvas*> running;
  return running;
}

// Collects the running graphics below `go` in hierarchy order, leaving out the subtrees of
// nested running canvases.
void CollectGraphics(const GameObject* go, bool isRoot, std::vector<Graphic*>& out) {
  // An inactive object ends the walk for its whole subtree.
  if (!go->activeInHierarchy()) return;
  // The starting object carries the collecting canvas itself, so the nested test would reject it
  // and leave the list empty.
  if (!isRoot) {
    bool nested = false;
    go->VisitComponents([&nested](Component* c) {
      auto* canvas = dynamic_cast<Canvas*>(c);
      nested = canvas && canvas->isActiveAndEnabled();
      return !nested;
    });
    if (nested) return;
  }
  go->VisitComponents([&out](Component* c) {
    if (auto* g = dynamic_cast<Graphic*>(c); g && g->isActiveAndEnabled()) out.push_back(g);
    return true;
  });
  // A parent's graphics are added before its children's, so children are drawn later and appear on
  // top.
  for (int i = 0; i < go->childObjectCount(); ++i) CollectGraphics(go->childObject(i), false, out);
}

}  // namespace

// The graphics hold a raw pointer back to this canvas, so they are detached before it goes.
Canvas::~Canvas() {
  ReleaseGraphics();
  std::erase(RunningList(), this);
}

const std::vector<Canvas*>& Canvas::Running() { return RunningList(); }

const std::shared_ptr<Material>& Canvas::GetDefaultCanvasMaterial() {
  static std::shared_ptr<Material> material;
  // The shared pointer can outlive the engine object it holds, so a destroyed material is replaced
  // on the next request.
  if (!material || material->IsDestroyed()) {
    material = Material::Create("UI/Default");
    material->set_name("Default UI Material");
    material->set_hideFlags(HideFlags::HideAndDontSave);
  }
  return material;
}

Event<>& Canvas::willRenderCanvases() {
  static Event<> event;
  return event;
}

void Canvas::ForceUpdateCanvases() { CanvasUpdateRegistry::UpdateCanvases(); }

void Canvas::set_renderMode(RenderMode mode) {
  if (mRenderMode == mode) return;
  mRenderMode = mode;
  SortingChanged();
}

// On a nested canvas the setter still stores its own value, but this returns the root's. The
// stored value takes effect once the canvas becomes a root.
RenderMode Canvas::renderMode() const {
  const Canvas* root = rootCanvas();
  return root == this ? mRenderMode : root->mRenderMode;
}

Camera* Canvas::worldCamera() const {
  const Canvas* root = rootCanvas();
  return root == this ? mWorldCamera.Get() : root->mWorldCamera.Get();
}

int Canvas::targetDisplay() const {
  const Canvas* root = rootCanvas();
  return root == this ? mTargetDisplay : root->mTargetDisplay;
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  return root == this ? mScaleFactor : root->mScaleFactor;
}

float Canvas::referencePixelsPerUnit() const {
  const Canvas* root = rootCanvas();
  return root == this ? mReferencePixelsPerUnit : root->mReferencePixelsPerUnit;
}

void Canvas::set_worldCamera(Camera* camera) { mWorldCamera = Ref<Camera>(camera); }

void Canvas::set_scaleFactor(float f) {
  // NaN fails the test as well. PlaceRoot() divides by this factor, so it has to stay above zero.
  if (f > 0) mScaleFactor = f;
}

void Canvas::set_overrideSorting(bool on) {
  if (mOverrideSorting == on) return;
  mOverrideSorting = on;
  SortingChanged();
}

void Canvas::set_sortingLayerName(std::string_view name) {
  mSortingLayerName = SortingLayer::NameToID(name) >= 0 ? std::string(name) : std::string("Default");
}

int Canvas::sortingLayerID() const {
  const int id = SortingLayer::NameToID(mSortingLayerName);
  // The layer is stored by name, so its id is looked up on each call; a name that no longer
  // resolves falls back to "Default", then to 0.
  return id >= 0 ? id : std::max(0, SortingLayer::NameToID("Default"));
}

void Canvas::set_sortingLayerID(int id) {
  std::string name = SortingLayer::IDToName(id);
  mSortingLayerName = name.empty() ? std::string("Default") : std::move(name);
}

void Canvas::set_sortingOrder(int order) { mSortingOrder = order; }

// The version is raised before the notification, so listeners that ask for their sorting canvas
// get a fresh answer and not the cached one.
void Canvas::SortingChanged() {
  // Nested canvases and masks below find their sorting canvas again.
  Transform::HierarchyChanged();
  if (isActiveAndEnabled()) UIBehaviour::NotifyCanvasHierarchyChanged(gameObject());
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

Canvas* Canvas::rootCanvas() const {
  // One walk fills both mRootCanvas and mSortingCanvas, so the two always belong to the same
  // hierarchy version.
  if (mParentsVersion != Transform::hierarchyVersion()) {
    mRootCanvas = const_cast<Canvas*>(this);
    mSortingCanvas = nullptr;
    for (const GameObject* go = gameObject() ? gameObject()->parentObject() : nullptr; go; go = go->parentObject()) {
      go->VisitComponents([this](Component* c) {
        auto* canvas = dynamic_cast<Canvas*>(c);
        if (!canvas || !canvas->isActiveAndEnabled()) return true;
        mRootCanvas = canvas;
        // Returning false ends the visit of this object only. The outer loop goes on upward, so a
        // higher running canvas replaces this one and the topmost remains.
        return false;
      });
    }
    // The sorting canvas: itself when it overrides, else the nearest one above that does or
    // the root.
    if (mOverrideSorting || mRootCanvas == this) {
      mSortingCanvas = this;
    } else {
      // Here the nearest match wins. With A above B above C, C sorts with B if B overrides the
      // sorting, else with the root A.
      for (const GameObject* go = gameObject()->parentObject(); go && !mSortingCanvas; go = go->parentObject()) {
        go->VisitComponents([this](Component* c) {
          auto* canvas = dynamic_cast<Canvas*>(c);
          if (canvas && canvas->isActiveAndEnabled() && (canvas->mOverrideSorting || canvas == mRootCanvas))
            mSortingCanvas = canvas;
          return mSortingCanvas == nullptr;
        });
      }
      if (!mSortingCanvas) mSortingCanvas = mRootCanvas;
    }
    mParentsVersion = Transform::hierarchyVersion();
  }
  return mRootCanvas;
}

const Canvas* Canvas::sortingCanvas() const {
  // Called for its side effect: it brings mSortingCanvas up to date before it is read.
  rootCanvas();
  return mSortingCanvas ? mSortingCanvas : this;
}

bool Canvas::rendersAsOverlay() const {
  return renderMode() == RenderMode::ScreenSpaceOverlay ||
         (renderMode() == RenderMode::ScreenSpaceCamera && !worldCamera());
}

// Works out a position, rotation and scale in world space, then converts them to local values,
// because a root canvas may still sit below ordinary transforms. The fields are read directly
// since this canvas is its own root.
void Canvas::PlaceRoot() {
  if (!isRootCanvas() || mRenderMode == RenderMode::WorldSpace) return;
  GameObject* go = gameObject();
  RectTransform* rect = RectTransform::Require(go);
  Transform* t = transform();
  if (!rect || !t) return;
  Camera* cam = mRenderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr;
  Vector2 pixels;
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  float scale = mScaleFactor;
  if (!cam) {
    pixels = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const auto& displays = Display::displays();
    if (mTargetDisplay > 0 && mTargetDisplay < static_cast<int>(displays.size()))
      pixels = {static_cast<float>(displays[static_cast<std::size_t>(mTargetDisplay)].systemWidth),
                static_cast<float>(displays[static_cast<std::size_t>(mTargetDisplay)].systemHeight)};
    // The pivot is set to the middle below, so the position is the screen's centre: 1920 by 1080
    // gives (960, 540, 0).
    position = {pixels.x / 2, pixels.y / 2, 0};
  } else {
    const Rect pr = cam->pixelRect();
    pixels = {pr.width, pr.height};
    const Transform* ct = cam->transform();
    // Clamping keeps the canvas between the camera's clip planes, where it stays visible.
    const float d = std::clamp(mPlaneDistance, cam->nearClipPlane(), cam->farClipPlane());
    position = ct->position() + ct->forward() * d;
    rotation = ct->rotation();
    const float worldHeight = cam->orthographic()
                                  ? 2.0f * cam->orthographicSize()
                                  : 2.0f * d * std::tan(cam->fieldOfView() * 0.5f * Mathf::Deg2Rad);
    // Makes the canvas as tall as the view at that distance. With an orthographic size of 5, 1080
    // pixels and a factor of 2, the view is 10 units high, the canvas 540 and the scale 10 * 2 /
    // 1080, about 0.0185; 540 times that is 10 again.
    scale = pixels.y > 0 ? worldHeight * mScaleFactor / pixels.y : 1.0f;
  }
  const Vector2 size = pixels / mScaleFactor;
  // Only what differs is set: an unchanged placement keeps every cache built on it.
  if (rect->anchorMin() != Vector2::zero()) rect->set_anchorMin(Vector2::zero());
  if (rect->anchorMax() != Vector2::zero()) rect->set_anchorMax(Vector2::zero());
  if (rect->pivot() != Vector2(0.5f, 0.5f)) rect->set_pivot({0.5f, 0.5f});
  if (rect->sizeDelta() != size) rect->set_sizeDelta(size);
  const Transform* parent = t->parent();
  const Vector3 local = parent ? parent->InverseTransformPoint(position) : position;
  if (t->localPosition() != local) t->set_localPosition(local);
  const Quaternion localRot = parent ? Quaternion::Inverse(parent->rotation()) * rotation : rotation;
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared;
  // close to 1 means unchanged.
  if (std::fabs(Quaternion::Dot(t->localRotation(), localRot)) < 0.9999999f) t->set_localRotation(localRot);
  const Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
  // Dividing by the parent's scale cancels it out. A zero parent scale leaves the value undivided
  // and avoids an infinite one.
  auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
  const Vector3 localScale{div(scale, parentScale.x), div(scale, parentScale.y), div(scale, parentScale.z)};
  if (t->localScale() != localScale) t->set_localScale(localScale);
}

void Canvas::RefreshGraphics() {
  // Both counts must match: one moves with the hierarchy, the other when a graphic starts or
  // stops.
  if (mGraphicsHierarchy == Transform::hierarchyVersion() && mGraphicsDrawLists == gDrawListsVersion) return;
  // The old graphics are unlinked first, so one that is not collected again keeps neither this
  // canvas nor an old depth.
  for (Graphic* g : mGraphics) {
    g->set_drawCanvas(nullptr);
    g->set_depth(-1);
  }
  mGraphics.clear();
  if (GameObject* go = gameObject(); go && isActiveAndEnabled()) CollectGraphics(go, true, mGraphics);
  for (Graphic* g : mGraphics) {
    // The previous canvas must let go before the new link is set, because ForgetGraphic() clears
    // the graphic's canvas.
    if (Canvas* old = g->drawCanvas(); old && old != this) old->ForgetGraphic(g);
    g->set_drawCanvas(this);
  }
  mGraphicsHierarchy = Transform::hierarchyVersion();
  mGraphicsDrawLists = gDrawListsVersion;
  mHitShapesValid = false;
}

void Canvas::ForgetGraphic(Graphic* graphic) {
  auto it = std::find(mGraphics.begin(), mGraphics.end(), graphic);
  // A graphic not in this list is left untouched, since it may already belong to another canvas.
  if (it == mGraphics.end()) return;
  mGraphics.erase(it);
  graphic->set_drawCanvas(nullptr);
  graphic->set_depth(-1);
  mHitShapesValid = false;
}

// Forgetting the hierarchy version makes the next RefreshGraphics() collect again, even if nothing
// else has changed.
void Canvas::ReleaseGraphics() {
  for (Graphic* g : mGraphics) {
    g->set_drawCanvas(nullptr);
    g->set_depth(-1);
  }
  mGraphics.clear();
  mGraphicsHierarchy = 0;
  mHitShapesValid = false;
}

const std::vector<ScreenHitShape>& Canvas::GraphicHitShapes(const Camera* eventCamera) {
  const ScreenViewStamp now = ScreenViewStamp::Now(eventCamera);
  // Besides the flag, a change in the view's stamp or a differing number of graphics makes the
  // shapes stale. One stamp is kept, so alternating between cameras with different stamps rebuilds
  // them each time.
  if (!mHitShapesValid || !(now == mHitStamp) || mHitShapes.size() != mGraphics.size()) {
    mHitShapes.resize(mGraphics.size());
    for (std::size_t i = 0; i < mGraphics.size(); ++i) {
      if (const RectTransform* r = mGraphics[i]->rectTransform()) {
        mHitShapes[i].Build(*r, eventCamera);
      } else {
        // A graphic without a rectangle gets an empty shape, so that indices keep matching
        // mGraphics.
        mHitShapes[i] = ScreenHitShape{};
      }
    }
    mHitStamp = now;
    mHitShapesValid = true;
  }
  return mHitShapes;
}

// The running list is updated before the hierarchy version is raised and listeners are told, so
// whoever reacts sees the new state. On stopping, the graphics are released and are free for an
// outer canvas to collect.
void Canvas::EngineRunningChanged(bool running) {
  auto& list = RunningList();
  if (running) {
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    RectTransform::Require(gameObject());
    CanvasCameraDraw::Install();
  } else {
    std::erase(list, this);
    ReleaseGraphics();
  }
  Transform::HierarchyChanged();
  if (GameObject* go = gameObject()) UIBehaviour::NotifyCanvasHierarchyChanged(go);
}

void Canvas::EngineParentChanged(bool before) {
  if (!before) mHitShapesValid = false;
}

// Copies the settings only. The graphics, hit shapes, cached parents and render order start at
// their defaults, because they describe the original's place in the hierarchy. The copy refers to
// the same camera.
std::shared_ptr<Component> Canvas::Clone() const {
  auto c = std::make_shared<Canvas>();
  c->mRenderMode = mRenderMode;
  c->mWorldCamera = mWorldCamera;
  c->mPlaneDistance = mPlaneDistance;
  c->mTargetDisplay = mTargetDisplay;
  c->mScaleFactor = mScaleFactor;
  c->mReferencePixelsPerUnit = mReferencePixelsPerUnit;
  c->mOverrideSorting = mOverrideSorting;
  c->mSortingLayerName = mSortingLayerName;
  c->mSortingOrder = mSortingOrder;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
