#pragma once
// A camera: projection, viewport rectangle and the point conversions between world, viewport
// and screen. Nothing is drawn; in the World's cameras phase every running camera, lowest depth
// first, raises its render hooks (pre-render, image effects, post-render) for the rendering
// layers to record their work.
//
// Conventions as the engine has them: the camera looks along its transform's forward (+z);
// viewport coordinates run 0..1 from the bottom left, screen coordinates in pixels from the
// bottom left; the z of a viewport or screen point is the distance in front of the camera.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
 public:
  Camera() = default;
  ~Camera() override;

  // The first running camera tagged "MainCamera", or null.
  static Camera* main();
  // Running cameras in the order they started running.
  static std::vector<Camera*> allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  float fieldOfView() const { return mFieldOfView; }
  void set_fieldOfView(float degrees) { mFieldOfView = degrees; }
  float nearClipPlane() const { return mNear; }
  void set_nearClipPlane(float d) { mNear = d; }
  float farClipPlane() const { return mFar; }
  void set_farClipPlane(float d) { mFar = d; }
  bool orthographic() const { return mOrthographic; }
  void set_orthographic(bool o) { mOrthographic = o; }
  float orthographicSize() const { return mOrthographicSize; }
  void set_orthographicSize(float s) { mOrthographicSize = s; }
  float depth() const { return mDepth; }
  void set_depth(float d) { mDepth = d; }
  int cullingMask() const { return mCullingMask; }
  void set_cullingMask(int mask) { mCullingMask = mask; }
  CameraClearFlags clearFlags() const { return mClearFlags; }
  void set_clearFlags(CameraClearFlags f) { mClearFlags = f; }
  Color backgroundColor() const { return mBackground; }
  void set_backgroundColor(Color c) { mBackground = c; }
  // Normalised viewport rectangle on the screen.
  Rect rect() const { return mRect; }
  void set_rect(const Rect& r) { mRect = r; }
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4x4 projectionMatrix() const;
  // World to view space (right-handed, looking down -z).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
  }
  Vector3 WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
  }
  Ray ViewportPointToRay(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

  // Render hooks, raised for this camera in the cameras phase.
  Event<Camera*>& onPreRender() { return mPreRender; }
  Event<Camera*>& onRenderImage() { return mRenderImage; }
  Event<Camera*>& onPostRender() { return mPostRender; }
  // Raised for every camera before its own hooks.
  static Event<Camera*>& onPreCull();
  // Frames in which this camera rendered.
  int renderCount() const { return mRenderCount; }

  // The cameras phase of the frame: every running camera by depth (the World calls this).
  static void RenderAll();

 protected:
  void EngineRunningChanged(bool running) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  // The point at viewport (x, y) and distance z, in the camera's own axes (+z forward).
  Vector3 ViewportToLocal(Vector3 viewport) const;

  float mFieldOfView = 60.0f;
  float mNear = 0.3f;
  float mFar = 1000.0f;
  bool mOrthographic = false;
  float mOrthographicSize = 5.0f;
  float mDepth = 0.0f;
  int mCullingMask = -1;
  CameraClearFlags mClearFlags = CameraClearFlags::Skybox;
  Color mBackground{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  Rect mRect{0, 0, 1, 1};
  Event<Camera*> mPreRender, mRenderImage, mPostRender;
  int mRenderCount = 0;
};

}  // namespace engine
