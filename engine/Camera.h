#pragma once
// A camera: projection, viewport rectangle and the point conversions between world, viewport
// and screen, and its render into its target texture (none: the screen's back buffer). In the
// World's cameras phase every running camera renders, lowest depth first; Render() renders one
// on request, enabled or not. A render raises the pre-cull and pre-render hooks, clears the
// target by the clear flags (a solid colour or skybox fills it with the background colour, as
// there is no sky; depth and nothing keep its picture) with a Clear record in the render log,
// runs its command buffers, then the image effects, then raises the post-render hook. Mesh draws
// queued for the camera (Graphics::DrawMesh, DrawMeshInstanced) are recorded right after the
// clear; rendering into a target texture, those whose shader has a surface kernel also leave
// their pixels, and then it raises onDrawScene so the UI it sees is drawn into the picture (on
// the CPU); other scene objects are not drawn.
//
// Image effects (onRenderImage handlers, in subscription order): with any, the camera renders
// into a temporary render texture of its pixel size (ARGBHalf when HDR is allowed and the device
// has half-float targets, else ARGB32; depth 24) and each handler gets a source and a
// destination: the first the camera's picture, the last the target, temporaries between. A
// handler draws its destination itself (a blit); the temporaries go back to the pool afterwards.
//
// Target buffers (SetTargetBuffers): a colour buffer and a depth buffer of render targets of its
// own; while they are bound the camera clears and draws into the colour buffer's texture, its
// pixel size is that texture's, and its image effects get that texture as their source and the
// screen as their destination. Command buffers added at an event run, in the order added, right
// after the clear of each render. The depth-texture mode says which depth textures the camera
// asks the engine to render (state only here).
//
// Conventions as the engine has them: the camera looks along its transform's forward (+z);
// viewport coordinates run 0..1 from the bottom left, screen coordinates in pixels from the
// bottom left; the z of a viewport or screen point is the distance in front of the camera.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/CommandBuffer.h"
#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

enum class DepthTextureMode { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };
constexpr DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
  return static_cast<DepthTextureMode>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(DepthTextureMode mode, DepthTextureMode flag) {
  return (static_cast<int>(mode) & static_cast<int>(flag)) != 0;
}

class Camera : public Behaviour {
 public:
  Camera() = default;
  ~Camera() override;

  // The first running camera tagged "MainCamera", or null.
  static Camera* main();
  // Running cameras in the order they started running.
  static std::vector<Camera*> allCameras();
  // The camera whose render is running (its hooks included), or null.
  static Camera* current();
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
  // The display it renders to (Display::displays()).
  int targetDisplay() const { return mTargetDisplay; }
  void set_targetDisplay(int display) { mTargetDisplay = display; }
  CameraClearFlags clearFlags() const { return mClearFlags; }
  void set_clearFlags(CameraClearFlags f) { mClearFlags = f; }
  Color backgroundColor() const { return mBackground; }
  void set_backgroundColor(Color c) { mBackground = c; }
  // The texture it renders into; null (or destroyed) for the screen.
  RenderTexture* targetTexture() const {
    return mTarget && !mTarget->IsDestroyed() ? mTarget.get() : nullptr;
  }
  // Also unbinds the target buffers.
  void set_targetTexture(std::shared_ptr<RenderTexture> target);
  // Binds the two buffers as the camera's targets; buffers of unequal sizes are kept as given,
  // with one warning per pair of textures.
  void SetTargetBuffers(RenderBuffer colorBuffer, RenderBuffer depthBuffer);
  // The bound buffers' textures, or null (none bound, or destroyed).
  RenderTexture* targetColorBuffer() const { return mColorTarget.Get(); }
  RenderTexture* targetDepthBuffer() const { return mDepthTarget.Get(); }

  DepthTextureMode depthTextureMode() const { return mDepthTextureMode; }
  void set_depthTextureMode(DepthTextureMode mode) { mDepthTextureMode = mode; }

  // Command buffers run at `event` in each render, in the order added (a buffer added twice
  // runs twice).
  void AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer);
  // Removes every entry of the buffer at the event.
  void RemoveCommandBuffer(CameraEvent event, const CommandBuffer* buffer);
  void RemoveCommandBuffers(CameraEvent event);
  std::vector<std::shared_ptr<CommandBuffer>> GetCommandBuffers(CameraEvent event) const;
  int commandBufferCount() const { return static_cast<int>(mCommandBuffers.size()); }
  bool allowHDR() const { return mAllowHDR; }
  void set_allowHDR(bool on) { mAllowHDR = on; }
  bool allowMSAA() const { return mAllowMSAA; }
  void set_allowMSAA(bool on) { mAllowMSAA = on; }
  bool allowDynamicResolution() const { return mAllowDynamicResolution; }
  void set_allowDynamicResolution(bool on) { mAllowDynamicResolution = on; }
  // Every setting of the other camera (projection, clear, depth, mask, viewport, target,
  // switches) and its transform's world position and rotation.
  void CopyFrom(const Camera& other);
  // Renders now (see above), whether the camera runs or not.
  void Render();

  // Normalised viewport rectangle on the screen.
  Rect rect() const { return mRect; }
  void set_rect(const Rect& r) { mRect = r; }
  // In pixels of the target texture, or of the screen.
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

  // Render hooks, raised for this camera when it renders.
  Event<Camera*>& onPreRender() { return mPreRender; }
  // Image effects: (camera, source, destination); a destination of null is the screen.
  Event<Camera*, RenderTexture*, RenderTexture*>& onRenderImage() { return mRenderImage; }
  Event<Camera*>& onPostRender() { return mPostRender; }
  // Raised for every camera before its own hooks.
  static Event<Camera*>& onPreCull();
  // Raised when a camera renders into a target texture, after the clear: whoever draws what
  // cameras see (the UI's canvases) draws into the picture given.
  static Event<Camera*, RenderTexture*>& onDrawScene();
  // Renders this camera has done.
  int renderCount() const { return mRenderCount; }

  // The cameras phase of the frame: every running camera by depth (the World calls this).
  static void RenderAll();

 protected:
  void EngineRunningChanged(bool running) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  // The point at viewport (x, y) and distance z, in the camera's own axes (+z forward).
  Vector3 ViewportToLocal(Vector3 viewport) const;
  void RenderImageEffects(RenderTexture* source, RenderTexture* target);

  float mFieldOfView = 60.0f;
  float mNear = 0.3f;
  float mFar = 1000.0f;
  bool mOrthographic = false;
  float mOrthographicSize = 5.0f;
  float mDepth = 0.0f;
  int mCullingMask = -1;
  int mTargetDisplay = 0;
  CameraClearFlags mClearFlags = CameraClearFlags::Skybox;
  Color mBackground{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  Rect mRect{0, 0, 1, 1};
  std::shared_ptr<RenderTexture> mTarget;
  Ref<RenderTexture> mColorTarget, mDepthTarget;
  int mWarnedColorId = 0, mWarnedDepthId = 0;
  DepthTextureMode mDepthTextureMode = DepthTextureMode::None;
  std::vector<std::pair<CameraEvent, std::shared_ptr<CommandBuffer>>> mCommandBuffers;
  bool mAllowHDR = true;
  bool mAllowMSAA = true;
  bool mAllowDynamicResolution = false;
  Event<Camera*> mPreRender, mPostRender;
  Event<Camera*, RenderTexture*, RenderTexture*> mRenderImage;
  int mRenderCount = 0;
};

}  // namespace engine
