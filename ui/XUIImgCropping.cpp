/*
 * Builds the on-screen cropper when the object has no children, and renders the framed part of the
 * picture on demand. DoImgCropping settles the output size, has BuildCroppingRig make a fresh
 * canvas, camera and picture, copies the on-screen picture's placement onto them, and calls Render
 * with a temporary render texture active. Render draws and reads the pixels back, and
 * DoImgCropping then undoes its temporary state on success and failure alike. The rig's references
 * are valid only after BuildCroppingRig has returned true, and each crop replaces them.
 */
#include "ui/XUIImgCropping.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/ZelmoraLauncher.h"
#include "engine/GL.h"
#include "engine/LayerMask.h"
#include "engine/RectTransform.h"
#include "engine/RenderTexture.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutRebuilder.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

enum class Place { Stretched, Centred };

// With both offsets at zero the anchors alone decide the rectangle: Stretched fills the parent,
// while Centred gives a zero-sized rectangle at the parent's middle that the caller has to size.
RectTransform* Child(const std::string& name, engine::Transform* parent, Place place) {
  GameObject* go = GameObject::Create(name);
  RectTransform* rt = RectTransform::Require(go);
  go->transform()->SetParent(parent, false);
  const Vector2 lo = place == Place::Stretched ? Vector2{0, 0} : Vector2{0.5f, 0.5f};
  const Vector2 hi = place == Place::Stretched ? Vector2{1, 1} : Vector2{0.5f, 0.5f};
  rt->set_anchorMin(lo);
  rt->set_anchorMax(hi);
  rt->set_offsetMin({0, 0});
  rt->set_offsetMax({0, 0});
  return rt;
}

void SetLayerRecursively(GameObject* go, int layer) {
  go->set_layer(layer);
  engine::Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) SetLayerRecursively(t->GetChild(i)->gameObject(), layer);
}

// The loop ends when childCount reaches 0, so the children must go at once; a destruction put off
// to the end of the frame would leave the count unchanged and the loop running.
void DestroyChildren(engine::Transform* t) {
  while (t->childCount() > 0) engine::DestroyImmediate(t->GetChild(t->childCount() - 1)->gameObject());
}

}  // namespace

void XUIImgCropping::Awake() {
  engine::Transform* self = transform();
  // An object that already has children keeps them, and the references to its parts stay as they
  // were set. The hierarchy below is built just for a bare object.
  if (self->childCount() > 0) return;
  RectTransform::Require(gameObject());
  RectTransform* view = Child("imgScrollview", self, Place::Stretched);
  imgScrollViewCs = view->gameObject()->AddComponent<UScrollRect>();
  imgBgCs = Child("imgBackground", view->transform(), Place::Stretched)->gameObject()->AddComponent<engine::Image>();
  RectTransform* source = Child("imgSource", view->transform(), Place::Centred);
  imgSourceCs = source->gameObject()->AddComponent<engine::RawImage>();
  RectTransform* lock = Child("imgLock", self, Place::Centred);
  imgLockCs = lock->gameObject()->AddComponent<engine::Image>();
  // The layer is set after all the parts exist, because the walk reaches only the children present
  // at that moment.
  SetLayerRecursively(gameObject(), engine::LayerMask::NameToLayer(XEngineConst::Layer_UI));
  imgBgCs->set_color(uiShowBgColor);
  imgScrollViewCs->set_content(source);
  lock->set_sizeDelta({static_cast<float>(cropLockWidth), static_cast<float>(cropLockHeight)});
}

void XUIImgCropping::SetImgSource(std::shared_ptr<engine::Texture> tex, bool bNativeSize) {
  engine::RawImage* source = imgSourceCs.Get();
  if (!source) return;
  source->set_texture(tex);
  // Without bNativeSize the rectangle keeps its size and the new picture is fitted into it.
  if (bNativeSize && tex)
    source->rectTransform()->set_sizeDelta({static_cast<float>(tex->width()), static_cast<float>(tex->height())});
}

bool XUIImgCropping::FixImgSize(Vector2& size) const {
  // Fractions are cut off, so 172.9 becomes 172, and a size that ends at zero or below becomes 3.
  // The argument is rewritten with these whole values even when the result is false.
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  if (w <= 0) w = 3;
  if (h <= 0) h = 3;
  const int max = cropTexMaxSize;
  if (w <= max && h <= max) {
    size = {static_cast<float>(w), static_cast<float>(h)};
    return false;
  }
  // a is the width when the height is brought to the limit, b the height when the width is. With a
  // limit of 1024, 2000 x 1000 gives a = 2048, which is too wide, so the size becomes 1024 x 512;
  // 1000 x 2000 gives a = 512 and becomes 512 x 1024.
  const int a = static_cast<int>(static_cast<float>(w * max) / static_cast<float>(h));
  const int b = static_cast<int>(static_cast<float>(h * max) / static_cast<float>(w));
  size = a > max ? Vector2{static_cast<float>(max), static_cast<float>(b)}
                 : Vector2{static_cast<float>(a), static_cast<float>(max)};
  return true;
}

bool XUIImgCropping::BuildCroppingRig() {
  GameObject* parent = croppingParentObj.Get();
  // An explicitly set parent wins; the launcher's object is used only while it is alive. With
  // neither there is nowhere to put the rig and the crop fails.
  if (!parent) {
    ZelmoraLauncher* launcher = ZelmoraLauncher::Instance();
    parent = launcher && !launcher->IsDestroyed() ? launcher->gameObject() : nullptr;
  }
  if (!parent) return false;
  engine::Transform* rootT = parent->transform()->Find(TAG);
  if (!rootT) {
    GameObject* go = GameObject::Create(TAG);
    go->transform()->SetParent(parent->transform(), false);
    rootT = go->transform();
  }
  croppingRootObj = rootT->gameObject();
  rootT->set_position(cropWorldPos);
  // The root found by TAG is reused, but its contents are not: the previous crop's canvas, camera
  // and picture are removed before new ones are made, so nothing old can be drawn.
  DestroyChildren(rootT);

  GameObject* canvasGo = GameObject::Create("CroppingCanvas");
  RectTransform* canvasRt = RectTransform::Require(canvasGo);
  canvasGo->transform()->SetParent(rootT, false);
  auto* canvas = canvasGo->AddComponent<engine::Canvas>();
  canvasGo->AddComponent<engine::CanvasScaler>();
  GameObject* camGo = GameObject::Create("CroppingCamera");
  camGo->transform()->SetParent(canvasGo->transform(), false);
  auto* cam = camGo->AddComponent<engine::Camera>();
  RectTransform* imgRoot = Child("CroppingImgRoot", canvasGo->transform(), Place::Stretched);
  croppingImgDest = Child("CroppingImgDest", imgRoot->transform(), Place::Centred)
                        ->gameObject()
                        ->AddComponent<engine::RawImage>();

  // The camera is a child of the canvas, so it moves and turns with it and keeps facing the canvas
  // plane. The size set here is provisional, as each crop sets the real one.
  canvasGo->transform()->set_localPosition({0, -100, 0});
  canvasGo->transform()->set_localEulerAngles({90, 0, 0});
  canvasRt->set_sizeDelta({1, 2});
  canvas->set_renderMode(engine::RenderMode::WorldSpace);
  canvas->set_worldCamera(cam);

  const int uiLayer = engine::LayerMask::NameToLayer(XEngineConst::Layer_UI);
  cam->set_clearFlags(engine::CameraClearFlags::Depth);
  // The camera draws just the UI layer, which is why the whole rig is moved to that layer below; a
  // part left on another layer would be missing from the crop.
  cam->set_cullingMask(1 << uiLayer);
  cam->set_orthographic(true);
  cam->set_orthographicSize(1);
  // The camera is placed in the canvas plane itself, at distance 0 from the picture. The near
  // plane has to lie behind the camera for the picture to fall inside the visible range of -5 to
  // 5.
  cam->set_nearClipPlane(-5);
  cam->set_farClipPlane(5);
  cam->set_allowHDR(false);
  cam->set_allowMSAA(false);
  croppingCanvas = canvas;
  croppingCamera = cam;

  SetLayerRecursively(rootT->gameObject(), uiLayer);
  rootT->gameObject()->SetActive(false);
  return true;
}

std::shared_ptr<engine::Texture2D> XUIImgCropping::DoImgCropping(bool bCropedTexReadable) {
  engine::RawImage* source = imgSourceCs.Get();
  if (!source || !source->texture()) {
    XLog::LogError("ImgCropping imgSourceCs is nil");
    return nullptr;
  }
  if (!BuildCroppingRig()) {
    XLog::LogError("ImgCropping build cropping struct failed");
    return nullptr;
  }
  RectTransform* lock = imgLockCs ? imgLockCs->rectTransform() : nullptr;
  // The frame's current size on screen decides the crop; the configured width and height serve
  // only when there is no frame.
  Vector2 size = lock ? lock->sizeDelta() : Vector2{static_cast<float>(cropLockWidth), static_cast<float>(cropLockHeight)};
  // FixImgSize is called first in the condition because it must run without a frame too. When it
  // scales the size down, the visible frame is centred and resized to match the picture that will
  // be produced.
  if (FixImgSize(size) && lock) {
    lock->set_anchoredPosition({0, 0});
    lock->set_sizeDelta(size);
  }
  const float w = size.x, h = size.y;

  engine::Canvas* canvas = croppingCanvas.Get();
  engine::Camera* cam = croppingCamera.Get();
  engine::RawImage* dest = croppingImgDest.Get();
  // The canvas takes the output's size, so a length on the canvas corresponds to the same number
  // of output pixels.
  engine::RectTransform::Of(canvas->gameObject())->set_sizeDelta({w, h});
  const Vector2 framePos = lock ? lock->anchoredPosition() : Vector2{};
  // The frame's offset from the centre becomes the camera's position: a frame moved 40 to the
  // right moves the view 40 to the right over the mirrored picture.
  cam->transform()->set_position(canvas->transform()->TransformPoint({framePos.x, framePos.y, 0}));
  // An orthographic size is half the visible height, so a crop 172 high needs 86. The visible
  // width follows from the target's aspect ratio.
  cam->set_orthographicSize(h / 2);

  RectTransform* srcRt = source->rectTransform();
  RectTransform* dstRt = dest->rectTransform();
  dest->set_texture(source->sharedTexture());
  // Size, position, scale and rotation are all copied in local terms, so the user's dragging,
  // zooming and turning reappear under the rig's own parent.
  dstRt->set_sizeDelta(srcRt->sizeDelta());
  dest->transform()->set_localPosition(source->transform()->localPosition());
  dest->transform()->set_localScale(source->transform()->localScale());
  dest->transform()->set_localRotation(source->transform()->localRotation());

  std::shared_ptr<engine::Texture2D> result;
  auto temp = engine::RenderTexture::GetTemporary(static_cast<int>(w), static_cast<int>(h), 24);
  // The active render texture is global state, so the current one is remembered here and put back
  // after the crop, whether or not it succeeded.
  engine::RenderTexture* previous = engine::RenderTexture::active();
  try {
    // The rig has to be active before the layout is rebuilt and the camera renders, since inactive
    // objects take part in neither.
    croppingRootObj->SetActive(true);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(engine::RectTransform::Of(canvas->gameObject()));
    engine::RenderTexture::set_active(temp.get());
    Render(temp, w, h, bCropedTexReadable, result);
  } catch (const std::exception& e) {
    XLog::LogError("tex cropped failed | ", e.what());
    // Render may fail after it has created the texture. The half-made one is destroyed here, and
    // the caller gets none.
    if (result) engine::DestroyImmediate(result.get());
    result.reset();
  }
  engine::RenderTexture::set_active(previous);
  engine::RenderTexture::ReleaseTemporary(temp.get());
  if (GameObject* root = croppingRootObj.Get()) root->SetActive(false);
  // The rig stays in the scene between crops, so it lets go of the user's picture and of the
  // temporary target, which has already been released for reuse.
  if (engine::RawImage* d = croppingImgDest.Get()) d->set_texture(nullptr);
  if (engine::Camera* c = croppingCamera.Get()) c->set_targetTexture(nullptr);
  return result;
}

void XUIImgCropping::Render(const std::shared_ptr<engine::RenderTexture>& target, float w, float h,
                            bool bCropedTexReadable, std::shared_ptr<engine::Texture2D>& result) {
  engine::Camera* cam = croppingCamera.Get();
  engine::RawImage* source = imgSourceCs.Get();
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  // A size past the engine's largest texture would come back as a 1 x 1 picture.
  if (target->width() != iw || target->height() != ih)
    throw std::runtime_error(std::to_string(iw) + "x" + std::to_string(ih) + " is past the largest texture");
  const bool transparent = cropTexBgColor.a > 0;
  if (transparent) {
    cam->set_clearFlags(engine::CameraClearFlags::Depth);
    cam->set_backgroundColor(engine::Color::clear());
    // Clearing by depth leaves colours untouched, and a temporary texture can still hold pixels
    // from an earlier use. The active target is therefore cleared to transparent by hand before
    // the camera draws.
    engine::GL::Clear(true, true, engine::Color::clear());
  } else {
    cam->set_clearFlags(engine::CameraClearFlags::SolidColor);
    cam->set_backgroundColor(cropTexBgColor);
  }
  cam->set_targetTexture(target);
  cam->Render();
  // The texture is stored in result before the pixels are read, so the caller can destroy it if a
  // later step throws. The alpha channel is kept only for a transparent background.
  result = engine::Texture2D::Create(iw, ih, transparent ? engine::TextureFormat::RGBA32 : engine::TextureFormat::RGB24,
                                     false);
  result->set_name(source->texture()->name());
  // Pixels are read from the active render texture, which the caller has set to target.
  result->ReadPixels({0, 0, w, h}, 0, 0);
  result->Apply(false, bCropedTexReadable);
}

void XUIImgCropping::OnDestroy() {
  if (engine::RawImage* d = croppingImgDest.Get()) d->set_texture(nullptr);
  if (engine::Camera* c = croppingCamera.Get()) c->set_targetTexture(nullptr);
  if (engine::RawImage* s = imgSourceCs.Get()) {
    // A shared reference keeps the picture reachable after it is detached, so the raw image has
    // already dropped it when it is destroyed.
    std::shared_ptr<engine::Texture> tex = s->sharedTexture();
    s->set_texture(nullptr);
    if (tex) engine::DestroyImmediate(tex.get());
  }
  if (GameObject* root = croppingRootObj.Get()) engine::Destroy(root);
}
