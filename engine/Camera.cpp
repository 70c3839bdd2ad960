/*
 * Keeps the list of running cameras, converts points between world, viewport and screen, and
 * renders the cameras by depth. EngineRunningChanged maintains the list, RenderAll sorts a copy of
 * it, and Render takes one camera from its pre-cull hooks through clear, meshes, command buffers
 * and image effects to its post-render hooks. Hooks may disable or destroy cameras or render
 * others, so the lists hold Refs and the state is checked again after hooks have run.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/RenderLog.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {
namespace {

std::vector<Ref<Camera>>& Running() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}

std::vector<Ref<Camera>>& FrameCameras() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}

Event<Camera*>& PreCull() {
  static Event<Camera*> event;
  return event;
}

}  // namespace

Camera::~Camera() = default;

// Takes the first tagged camera in running order; depth plays no part.
Camera* Camera::main() {
  for (Camera* c : allCameras())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

// Returns a fresh list, so a caller may switch cameras on and off while walking it.
std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  auto& running = Running();
  std::erase_if(running, [](const Ref<Camera>& r) { return !r; });
  for (const auto& r : running)
    if (r->isActiveAndEnabled()) out.push_back(r.Get());
  return out;
}

Event<Camera*>& Camera::onPreCull() { return PreCull(); }

Event<Camera*, RenderTexture*>& Camera::onDrawScene() {
  static Event<Camera*, RenderTexture*> event;
  return event;
}

void Camera::EngineRunningChanged(bool running) {
  auto& list = Running();
  // Drops the old entry in both cases: a camera is listed once, and one switched on again goes to
  // the end, behind others of equal depth.
  std::erase_if(list, [this](const Ref<Camera>& r) { return !r || r.Get() == this; });
  if (running) list.emplace_back(this);
}

void Camera::set_targetTexture(std::shared_ptr<RenderTexture> target) {
  mTarget = std::move(target);
  // Bound buffers take precedence over the target texture in pixelRect and Render, so they are
  // released here for the new target to take effect.
  mColorTarget.Reset();
  mDepthTarget.Reset();
}

void Camera::SetTargetBuffers(RenderBuffer colorBuffer, RenderBuffer depthBuffer) {
  mColorTarget = Ref<RenderTexture>(colorBuffer.target);
  mDepthTarget = Ref<RenderTexture>(depthBuffer.target);
  RenderTexture* c = mColorTarget.Get();
  RenderTexture* d = mDepthTarget.Get();
  if (!c || !d || (c->width() == d->width() && c->height() == d->height())) return;
  // Remembers the last pair warned about, so setting the same mismatched buffers every frame logs
  // once. The buffers stay bound either way.
  if (c->GetInstanceID() == mWarnedColorId && d->GetInstanceID() == mWarnedDepthId) return;
  mWarnedColorId = c->GetInstanceID();
  mWarnedDepthId = d->GetInstanceID();
  Debug::LogWarning("Camera.SetTargetBuffers: colour buffer " + std::to_string(c->width()) + "x" +
                    std::to_string(c->height()) + " and depth buffer " + std::to_string(d->width()) + "x" +
                    std::to_string(d->height()) + " differ in size");
}

void Camera::AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer) {
  if (buffer) mCommandBuffers.emplace_back(event, std::move(buffer));
}

// Removes every matching entry, so a buffer added twice for an event is gone after one call.
void Camera::RemoveCommandBuffer(CameraEvent event, const CommandBuffer* buffer) {
  std::erase_if(mCommandBuffers, [&](const auto& e) { return e.first == event && e.second.get() == buffer; });
}

void Camera::RemoveCommandBuffers(CameraEvent event) {
  std::erase_if(mCommandBuffers, [&](const auto& e) { return e.first == event; });
}

std::vector<std::shared_ptr<CommandBuffer>> Camera::GetCommandBuffers(CameraEvent event) const {
  std::vector<std::shared_ptr<CommandBuffer>> out;
  for (const auto& e : mCommandBuffers)
    if (e.first == event) out.push_back(e.second);
  return out;
}

// Scales the normalized rect by the bound colour buffer, else the target texture, else the screen.
// A rect of (0.5, 0, 0.5, 1) on 1920x1080 gives (960, 0, 960, 1080).
Rect Camera::pixelRect() const {
  const RenderTexture* target = mColorTarget ? mColorTarget.Get() : targetTexture();
  float w = static_cast<float>(target ? target->width() : Screen::width());
  float h = static_cast<float>(target ? target->height() : Screen::height());
  return {mRect.x * w, mRect.y * h, mRect.width * w, mRect.height * h};
}

// Rounds to the nearest pixel instead of cutting off: 426.67 becomes 427.
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  Rect p = pixelRect();
  // An empty rect counts as square, which avoids a division by zero.
  return p.height > 0 ? p.width / p.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (mOrthographic) {
    // The orthographic size is half the height of the view: size 5 at aspect 1.6 spans -8 to 8
    // across and -5 to 5 up.
    float h = mOrthographicSize, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, mNear, mFar);
  }
  return Matrix4x4::Perspective(mFieldOfView, aspect(), mNear, mFar);
}

// Builds the pose with a scale of one, so scaling the camera's object does not change the view.
// The z flip comes last, because view space looks along -z while the transform looks along +z: a
// point 10 in front ends at z -10.
Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  Matrix4x4 worldToLocal =
      t ? Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse() : Matrix4x4::identity();
  return Matrix4x4::Scale({1, 1, -1}) * worldToLocal;
}

// Takes z as the distance in front of the camera. In perspective the half height grows with it: a
// 60 degree field of view at z 10 gives about 5.77, so at aspect 2 the viewport point (1, 0.5)
// lies at x 11.55, y 0.
Vector3 Camera::ViewportToLocal(Vector3 v) const {
  float halfH = mOrthographic ? mOrthographicSize : std::tan(mFieldOfView * Mathf::Deg2Rad * 0.5f) * v.z;
  float halfW = halfH * aspect();
  return {(v.x * 2 - 1) * halfW, (v.y * 2 - 1) * halfH, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const Transform* t = transform();
  Vector3 local = ViewportToLocal(viewport);
  return t ? t->position() + t->rotation() * local : local;
}

// The inverse of ViewportToWorldPoint, with the distance in front of the camera as z. Behind a
// perspective camera z is negative and so are the half sizes, which mirrors x and y; a caller has
// to look at the sign of z before using them.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform* t = transform();
  Vector3 local = t ? Quaternion::Inverse(t->rotation()) * (world - t->position()) : world;
  float halfH = mOrthographic ? mOrthographicSize : std::tan(mFieldOfView * Mathf::Deg2Rad * 0.5f) * local.z;
  float halfW = halfH * aspect();
  // In the camera's own plane the perspective half sizes are 0; the centre is returned instead of
  // dividing by them.
  if (halfH == 0.0f || halfW == 0.0f) return {0.5f, 0.5f, local.z};
  return {local.x / halfW * 0.5f + 0.5f, local.y / halfH * 0.5f + 0.5f, local.z};
}

// Relative to the camera's own rect: with a rect starting at 960 and 960 wide, screen x 1440 gives
// 0.5. An empty side gives 0.
Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  Rect p = pixelRect();
  return {p.width != 0 ? (screen.x - p.x) / p.width : 0.0f,
          p.height != 0 ? (screen.y - p.y) / p.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  Rect p = pixelRect();
  return {p.x + viewport.x * p.width, p.y + viewport.y * p.height, viewport.z};
}

// An orthographic ray starts on the near plane and runs along the camera's forward direction. A
// perspective ray starts at the camera's position, not on the near plane, and passes through the
// near-plane point.
Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, mNear});
  if (mOrthographic) return Ray(nearPoint, transform() ? transform()->forward() : Vector3::forward());
  const Transform* t = transform();
  Vector3 origin = t ? t->position() : Vector3::zero();
  return Ray(origin, nearPoint - origin);
}

void Camera::RenderAll() {
  // The frame's list keeps its room from frame to frame; a nested call (a hook rendering every
  // camera) finds it taken and makes its own.
  std::vector<Ref<Camera>> cameras = std::move(FrameCameras());
  cameras.clear();
  auto& running = Running();
  std::erase_if(running, [](const Ref<Camera>& r) { return !r; });
  for (const auto& r : running)
    if (r->isActiveAndEnabled()) cameras.push_back(r);
  // By depth, equal depths in running order: an insertion sort, stable and without a buffer, for
  // a handful of cameras.
  for (std::size_t i = 1; i < cameras.size(); ++i) {
    Ref<Camera> ref = std::move(cameras[i]);
    // Get cannot be null here: dead entries were dropped above and no hook has run since.
    const float depth = ref.Get()->mDepth;
    std::size_t j = i;
    // The strict comparison stops at equal depths, which keeps the sort stable: depths 1, 0, 0
    // become 0, 0, 1 with the two zeros in their old order.
    for (; j > 0 && depth < cameras[j - 1].Get()->mDepth; --j) cameras[j] = std::move(cameras[j - 1]);
    cameras[j] = std::move(ref);
  }
  for (auto& ref : cameras) {
    Camera* c = ref.Get();
    if (!c || !c->isActiveAndEnabled()) continue;  // a hook switched it off
    c->Render();
  }
  // Emptied before it is handed back, so only the room is kept and no camera is referenced between
  // frames.
  cameras.clear();
  FrameCameras() = std::move(cameras);
}

namespace {
Ref<Camera>& CurrentCamera() {
  static Ref<Camera> current;
  return current;
}
}  // namespace

Camera* Camera::current() { return CurrentCamera().Get(); }

// Draws into the bound colour buffer, else the target texture, else the back buffer. With image
// effects and no colour buffer the picture goes to a temporary texture first, and the effects
// carry it to the target.
void Camera::Render() {
  ENGINE_ASSERT_MAIN_THREAD();
  // Hooks may destroy this camera: hold it.
  auto self = std::static_pointer_cast<Camera>(weak_from_this().lock());
  if (!self || IsDestroyed()) return;
  // A hook may render another camera: the outer one is current again after it.
  struct Current {
    // Initialized before the constructor's body replaces the current camera, so it holds the
    // previous one. The destructor puts that back on every way out, early returns included.
    Ref<Camera> outer = CurrentCamera();
    explicit Current(Camera* c) { CurrentCamera() = Ref<Camera>(c); }
    ~Current() { CurrentCamera() = outer; }
  } current(this);
  PreCull().InvokeAll(this);
  if (IsDestroyed()) return;
  mPreRender.InvokeAll(this);
  if (IsDestroyed()) return;

  // Bound target buffers take the picture, and the image effects read it from there.
  RenderTexture* colorTarget = mColorTarget.Get();
  RenderTexture* target = targetTexture();
  RenderTexture& drawn = colorTarget ? *colorTarget : target ? *target : *Graphics::backBuffer();
  std::shared_ptr<RenderTexture> temp;
  RenderTexture* image = &drawn;
  // Effects need a source apart from their destination. A bound colour buffer already serves as
  // one, so the temporary is made only without it.
  if (!mRenderImage.empty() && !colorTarget) {
    const bool hdr = mAllowHDR && SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGBHalf);
    // At least 1x1, even when the camera's rect is empty.
    temp = RenderTexture::GetTemporary(pixelWidth() > 0 ? pixelWidth() : 1, pixelHeight() > 0 ? pixelHeight() : 1,
                                       24, hdr ? RenderTextureFormat::ARGBHalf : RenderTextureFormat::ARGB32);
    temp->set_name("CameraTarget");
    // What the camera leaves uncleared is what the target showed.
    Graphics::DrawPass(drawn.image(), *temp, nullptr, 0, {}, nullptr);
    image = temp.get();
  }

  // Recorded for every clear mode, with the flags telling which; the fill below happens only for
  // two of them.
  RenderRecord r;
  r.frame = Time::frameCount();
  r.kind = RenderPassKind::Clear;
  r.destination = image->name();
  r.destinationId = image->GetInstanceID();
  r.clearFlags = static_cast<int>(mClearFlags);
  r.clearColor = mBackground;
  RenderLog::Append(std::move(r));
  // Skybox fills with the background colour as well. With other flags the image keeps what it
  // showed before.
  if (mClearFlags == CameraClearFlags::SolidColor || mClearFlags == CameraClearFlags::Skybox)
    image->Fill(Color32(mBackground));
  Graphics::RecordQueuedMeshes(*this, *image, colorTarget || target);
  // Raised only when drawing for a texture or a bound buffer, not for a camera that draws to the
  // screen.
  if (colorTarget || target) onDrawScene().InvokeAll(this, image);

  if (!mCommandBuffers.empty()) {
    // A buffer may be removed while another runs: hold them.
    auto buffers = mCommandBuffers;
    for (const auto& [event, buffer] : buffers)
      if (event == CameraEvent::AfterForwardOpaque) buffer->Execute(*this);
  }

  // The effects read the bound buffer and write to the target texture, or to the screen if there
  // is none.
  if (colorTarget && !mRenderImage.empty()) RenderImageEffects(colorTarget, target);
  if (temp) RenderImageEffects(temp.get(), target);
  // Released before the check for destruction, so a camera destroyed by an effect still gives its
  // temporary back.
  if (temp) RenderTexture::ReleaseTemporary(temp.get());
  if (IsDestroyed()) return;
  mPostRender.InvokeAll(this);
  // Counts completed renders only: a camera destroyed on the way returns before this.
  ++mRenderCount;
}

void Camera::RenderImageEffects(RenderTexture* source, RenderTexture* target) {
  // The camera's picture into the first handler, each output into the next, the last one into
  // the target (null: the screen).
  const auto handlers = mRenderImage.handlers();
  std::vector<std::shared_ptr<RenderTexture>> temps;
  RenderTexture* from = source;
  // Three handlers run source to first temporary, first to second temporary, second to target. A
  // single handler writes straight to the target and needs no temporary.
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    RenderTexture* to = target;
    if (i + 1 < handlers.size()) {
      temps.push_back(RenderTexture::GetTemporary(source->descriptor()));
      temps.back()->set_name("ImageEffectTarget");
      to = temps.back().get();
    }
    // A handler that throws is logged and the chain goes on, so the next one reads whatever its
    // input texture holds by then.
    try {
      handlers[i](this, from, to);
    } catch (...) {
      LogCaughtException();
    }
    // Leaves the loop rather than the method, so the temporaries are still released below.
    if (IsDestroyed()) break;
    from = to;
  }
  // Released after the whole chain, since each output is the next handler's input.
  for (auto& t : temps) RenderTexture::ReleaseTemporary(t.get());
}

// Takes over the view settings, targets and world pose; this camera's own command buffers and
// hooks stay. Fields are copied one by one, so a new setting has to be added here and in Clone.
void Camera::CopyFrom(const Camera& other) {
  if (&other == this) return;
  mFieldOfView = other.mFieldOfView;
  mNear = other.mNear;
  mFar = other.mFar;
  mOrthographic = other.mOrthographic;
  mOrthographicSize = other.mOrthographicSize;
  mDepth = other.mDepth;
  mCullingMask = other.mCullingMask;
  mClearFlags = other.mClearFlags;
  mBackground = other.mBackground;
  mRect = other.mRect;
  mTarget = other.mTarget;
  mColorTarget = other.mColorTarget;
  mDepthTarget = other.mDepthTarget;
  mDepthTextureMode = other.mDepthTextureMode;
  mAllowHDR = other.mAllowHDR;
  mAllowMSAA = other.mAllowMSAA;
  mAllowDynamicResolution = other.mAllowDynamicResolution;
  Transform* mine = transform();
  const Transform* theirs = other.transform();
  if (mine && theirs) {
    // Copies world values, so the two cameras match even under different parents.
    mine->set_position(theirs->position());
    mine->set_rotation(theirs->rotation());
  }
}

// The copy starts without command buffers, hooks or bound target buffers, and shares the target
// texture with the original.
std::shared_ptr<Component> Camera::Clone() const {
  auto c = std::make_shared<Camera>();
  c->mFieldOfView = mFieldOfView;
  c->mNear = mNear;
  c->mFar = mFar;
  c->mOrthographic = mOrthographic;
  c->mOrthographicSize = mOrthographicSize;
  c->mDepth = mDepth;
  c->mCullingMask = mCullingMask;
  c->mTargetDisplay = mTargetDisplay;
  c->mClearFlags = mClearFlags;
  c->mBackground = mBackground;
  c->mRect = mRect;
  c->mTarget = mTarget;
  c->mDepthTextureMode = mDepthTextureMode;
  c->mAllowHDR = mAllowHDR;
  c->mAllowMSAA = mAllowMSAA;
  c->mAllowDynamicResolution = mAllowDynamicResolution;
  // The copy has not been activated yet, so this only stores the flag; it enters the running list
  // once its object activates it.
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
