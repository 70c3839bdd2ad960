#pragma once
// A canvas: the root of a UI tree that is drawn as one batch. Its render mode places it:
//   - ScreenSpaceOverlay: over everything, its rectangle the screen (divided by the scale
//     factor), world units are screen pixels;
//   - ScreenSpaceCamera: the screen's rectangle placed planeDistance in front of its camera, and
//     scaled to fill the view (an overlay while it has no camera);
//   - WorldSpace: a rectangle in the scene like any other.
// A canvas below another one is nested: it draws with the sorting of the canvas above it unless
// it overrides the sorting. Its sorting layer and order (and the layer's value) place its batch
// among the others in the canvas pass (CanvasUpdateRegistry).
//
// The graphics a canvas draws are the running graphics below it, in hierarchy order, that no
// nested running canvas takes; their draw index in the last canvas pass is their depth. A
// graphic that stops or moves away leaves the list at once, so the list never names one gone.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/ui/ScreenHitShape.h"

namespace engine {

class Camera;
class Graphic;
class Material;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
 public:
  ~Canvas() override;

  // A nested canvas takes its render mode, camera, display and scale from its root canvas.
  RenderMode renderMode() const;
  void set_renderMode(RenderMode mode);
  Camera* worldCamera() const;
  void set_worldCamera(Camera* camera);
  float planeDistance() const { return mPlaneDistance; }
  void set_planeDistance(float d) { mPlaneDistance = d; }
  int targetDisplay() const;
  void set_targetDisplay(int display) { mTargetDisplay = display; }
  float scaleFactor() const;
  // Non-positive factors are ignored.
  void set_scaleFactor(float f);
  float referencePixelsPerUnit() const;
  void set_referencePixelsPerUnit(float v) { mReferencePixelsPerUnit = v; }

  bool overrideSorting() const { return mOverrideSorting; }
  void set_overrideSorting(bool on);
  // The layer by name (a name the project lacks means "Default") or by id.
  const std::string& sortingLayerName() const { return mSortingLayerName; }
  void set_sortingLayerName(std::string_view name);
  int sortingLayerID() const;
  void set_sortingLayerID(int id);
  int sortingOrder() const { return mSortingOrder; }
  void set_sortingOrder(int order);

  // No running canvas above it.
  bool isRootCanvas() const;
  // The topmost running canvas above it, or itself.
  Canvas* rootCanvas() const;
  // The canvas whose sorting it draws with: itself when it is a root or overrides the sorting,
  // else that of the canvas above it.
  const Canvas* sortingCanvas() const;
  // The layer id and order it draws with (those of its sorting canvas).
  int effectiveSortingLayerID() const { return sortingCanvas()->sortingLayerID(); }
  int effectiveSortingOrder() const { return sortingCanvas()->mSortingOrder; }
  // Screen overlay, or a camera canvas without a camera.
  bool rendersAsOverlay() const;
  // The drawing order among all canvases of the last canvas pass (overlays last), -1 before it.
  int renderOrder() const { return mRenderOrder; }

  // The graphics it draws, in draw order (as of the last canvas pass, less those gone since).
  const std::vector<Graphic*>& graphics() const { return mGraphics; }

  // The material UI graphics draw with when they have none: shader "UI/Default".
  static const std::shared_ptr<Material>& GetDefaultCanvasMaterial();
  // Raised at the start of the canvas pass, before anything is laid out or recorded.
  static Event<>& willRenderCanvases();
  // Runs the canvases' layout, rebuild and clipping steps now (without recording).
  static void ForceUpdateCanvases();

  // The running canvases in the order they started running.
  static const std::vector<Canvas*>& Running();

  // ---- Used by the canvas pass and the raycasters.
  // Places a root screen-space canvas on the screen or in front of its camera (nothing changes
  // when it is already there).
  void PlaceRoot();
  // Collects the graphics again when the hierarchy changed since the last time.
  void RefreshGraphics();
  // A graphic stopped, moved away or went: out of the list.
  void ForgetGraphic(Graphic* graphic);
  // The screen areas of its graphics for the raycaster's camera, rebuilt when stale; one entry
  // per graphic of graphics(), in the same order.
  const std::vector<ScreenHitShape>& GraphicHitShapes(const Camera* eventCamera);
  void set_renderOrder(int order) { mRenderOrder = order; }

  // A new change count for the lists of drawn graphics (a graphic started or stopped).
  static void DrawListsChanged() { ++gDrawListsVersion; }

 protected:
  void EngineRunningChanged(bool running) override;
  void EngineParentChanged(bool before) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  void ReleaseGraphics();
  void SortingChanged();

  RenderMode mRenderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> mWorldCamera;
  float mPlaneDistance = 100.0f;
  int mTargetDisplay = 0;
  float mScaleFactor = 1.0f;
  float mReferencePixelsPerUnit = 100.0f;
  bool mOverrideSorting = false;
  std::string mSortingLayerName = "Default";
  int mSortingOrder = 0;
  int mRenderOrder = -1;

  std::vector<Graphic*> mGraphics;
  std::uint64_t mGraphicsHierarchy = 0;
  std::uint64_t mGraphicsDrawLists = 0;
  std::vector<ScreenHitShape> mHitShapes;
  ScreenViewStamp mHitStamp;
  std::uint64_t mHitDrawLists = 0;
  bool mHitShapesValid = false;

  mutable const Canvas* mSortingCanvas = nullptr;
  mutable Canvas* mRootCanvas = nullptr;
  mutable std::uint64_t mParentsVersion = 0;

  static inline std::uint64_t gDrawListsVersion = 1;
};

}  // namespace engine
