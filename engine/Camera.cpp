#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace engine {
namespace {

std::vector<Ref<Camera>>& Running() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}

Event<Camera*>& PreCull() {
  static Event<Camera*> event;
  return event;
}

}  // namespace

Camera::~Camera() = default;

Camera* Camera::main() {
  for (Camera* c : allCameras())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  auto& running = Running();
  std::erase_if(running, [](const Ref<Camera>& r) { return !r; });
  for (const auto& r : running)
    if (r->isActiveAndEnabled()) out.push_back(r.Get());
  return out;
}

Event<Camera*>& Camera::onPreCull() { return PreCull(); }

void Camera::EngineRunningChanged(bool running) {
  auto& list = Running();
  std::erase_if(list, [this](const Ref<Camera>& r) { return !r || r.Get() == this; });
  if (running) list.emplace_back(this);
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {mRect.x * w, mRect.y * h, mRect.width * w, mRect.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  Rect p = pixelRect();
  return p.height > 0 ? p.width / p.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (mOrthographic) {
    float h = mOrthographicSize, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, mNear, mFar);
  }
  return Matrix4x4::Perspective(mFieldOfView, aspect(), mNear, mFar);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  Matrix4x4 worldToLocal =
      t ? Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse() : Matrix4x4::identity();
  return Matrix4x4::Scale({1, 1, -1}) * worldToLocal;
}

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

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform* t = transform();
  Vector3 local = t ? Quaternion::Inverse(t->rotation()) * (world - t->position()) : world;
  float halfH = mOrthographic ? mOrthographicSize : std::tan(mFieldOfView * Mathf::Deg2Rad * 0.5f) * local.z;
  float halfW = halfH * aspect();
  if (halfH == 0.0f || halfW == 0.0f) return {0.5f, 0.5f, local.z};
  return {local.x / halfW * 0.5f + 0.5f, local.y / halfH * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  Rect p = pixelRect();
  return {p.width != 0 ? (screen.x - p.x) / p.width : 0.0f,
          p.height != 0 ? (screen.y - p.y) / p.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  Rect p = pixelRect();
  return {p.x + viewport.x * p.width, p.y + viewport.y * p.height, viewport.z};
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, mNear});
  if (mOrthographic) return Ray(nearPoint, transform() ? transform()->forward() : Vector3::forward());
  const Transform* t = transform();
  Vector3 origin = t ? t->position() : Vector3::zero();
  return Ray(origin, nearPoint - origin);
}

void Camera::RenderAll() {
  std::vector<Camera*> cameras = allCameras();
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->mDepth < b->mDepth; });
  std::vector<Ref<Camera>> refs(cameras.begin(), cameras.end());
  for (auto& ref : refs) {
    Camera* c = ref.Get();
    if (!c || !c->isActiveAndEnabled()) continue;  // a hook switched it off
    PreCull().InvokeAll(c);
    c->mPreRender.InvokeAll(c);
    c->mRenderImage.InvokeAll(c);
    c->mPostRender.InvokeAll(c);
    ++c->mRenderCount;
  }
}

std::shared_ptr<Component> Camera::Clone() const {
  auto c = std::make_shared<Camera>();
  c->mFieldOfView = mFieldOfView;
  c->mNear = mNear;
  c->mFar = mFar;
  c->mOrthographic = mOrthographic;
  c->mOrthographicSize = mOrthographicSize;
  c->mDepth = mDepth;
  c->mCullingMask = mCullingMask;
  c->mClearFlags = mClearFlags;
  c->mBackground = mBackground;
  c->mRect = mRect;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
