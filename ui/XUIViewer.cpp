/*
 * Builds the authoring scene under this object and puts new widgets into a working window.
 * InitUIViewer runs on each enabling and reuses what it finds, so it can be repeated. NewWnd must
 * have made a window before NewImage or NewText can add anything, because both attach to the first
 * child of the window root. The layer id found during set-up is shared by the objects created
 * later.
 */
#include "ui/XUIViewer.h"

#include "engine/LayerMask.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInputModule.h"
#include "foundation/XLog.h"
#include "ui/XUIText.h"

namespace {

// Immediate destruction shrinks the child count at once, which is what ends the loop; a deferred
// destroy would keep it running. A null transform is accepted.
void DestroyChildrenNow(engine::Transform* t) {
  while (t && t->childCount() > 0) engine::DestroyImmediate(t->GetChild(t->childCount() - 1)->gameObject());
}

}  // namespace

void XUIViewer::OnEnable() {
  InitUIViewer();
  using Handler = engine::Event<const std::string&, const engine::SpriteAtlasManager::AtlasAction&>::Handler;
  auto& requested = engine::SpriteAtlasManager::atlasRequested();
  const Handler h = Handler::Bind(this, &XUIViewer::OnSpriteAtlasRequested);
  // Keeps a repeated enabling from adding a second handler, as OnDisable removes by an equal
  // binding.
  if (!requested.Contains(h.key())) requested.Add(h);
}

void XUIViewer::OnDisable() {
  using Handler = engine::Event<const std::string&, const engine::SpriteAtlasManager::AtlasAction&>::Handler;
  engine::SpriteAtlasManager::atlasRequested().Remove(Handler::Bind(this, &XUIViewer::OnSpriteAtlasRequested));
}

void XUIViewer::OnSpriteAtlasRequested(const std::string& atlasTag, const engine::SpriteAtlasManager::AtlasAction&) {
  if (atlasTag.empty()) XLog::LogWarning("OnSpriteAtlasRequested atlasTag = null");
}

engine::GameObject* XUIViewer::ChildAt(const std::string& name, int siblingIndex) {
  if (engine::Transform* found = transform()->Find(name)) return found->gameObject();
  engine::GameObject* go = engine::GameObject::Create(name);
  // Passing false keeps the local transform, so the new child sits at the parent's origin.
  go->transform()->SetParent(transform(), false);
  go->transform()->SetSiblingIndex(siblingIndex);
  go->set_layer(uiLayerId);
  return go;
}

void XUIViewer::InitUIViewer() {
  // Must come before any ChildAt call, which puts new objects on this layer.
  uiLayerId = engine::LayerMask::NameToLayer(Work_Layer);
  gameObject()->set_layer(uiLayerId);
  for (int i = 0; i < transform()->childCount(); ++i) transform()->GetChild(i)->gameObject()->set_layer(uiLayerId);

  if (!uiEventSystem) {
    engine::GameObject* go = ChildAt(Work_UIEvent, 0);
    auto* es = go->GetComponent<engine::EventSystem>();
    // An existing component is reused, and the input module is checked separately, so a
    // half-equipped object is completed.
    uiEventSystem = es ? es : go->AddComponent<engine::EventSystem>();
    if (!go->GetComponent<engine::PointerInputModule>()) go->AddComponent<engine::PointerInputModule>();
  }
  if (!uiCamera) {
    engine::GameObject* go = ChildAt(Work_UICamera, 1);
    engine::Camera* cam = go->GetComponent<engine::Camera>();
    // Only a newly added camera gets these settings; one already on the object keeps its own.
    if (!cam) {
      cam = go->AddComponent<engine::Camera>();
      cam->set_clearFlags(engine::CameraClearFlags::SolidColor);
      cam->set_backgroundColor(engine::Color::black());
      cam->set_orthographic(true);
      cam->set_orthographicSize(1000);
      cam->set_nearClipPlane(-10);
      cam->set_farClipPlane(10);
      cam->set_allowMSAA(false);
      cam->set_allowHDR(false);
    }
    uiCamera = cam;
  }
  // Built only if neither the reference nor a child of that name exists, so the offset is applied
  // once, to a new object. It lands at y = -2020, clear of a window 1920 high centred on the
  // origin.
  if (!uiShowWnds && !transform()->Find(Work_ShowUIWnds)) {
    engine::GameObject* go = ChildAt(Work_ShowUIWnds, 2);
    go->transform()->Translate({0, static_cast<float>(ShowWndsPosY), 0});
    uiShowWnds = go;
  }
  if (!uiShowComponents && !transform()->Find(Work_ShowUIComponents)) {
    engine::GameObject* go = ChildAt(Work_ShowUIComponents, 3);
    go->transform()->Translate({0, static_cast<float>(ShowComponentsPosY), 0});
    uiShowComponents = go;
  }
  if (!uiWndRoot) uiWndRoot = ChildAt(Work_UIWnd, 4);
  XLog::Log("Ready To Work.");
}

engine::Transform* XUIViewer::WorkTransform() {
  engine::GameObject* root = uiWndRoot.Get();
  if (root && root->transform()->childCount() > 0) return root->transform()->GetChild(0);
  // Without a window this call only sets the scene up and still returns null, so the caller adds
  // nothing; NewWnd is what creates the window.
  InitUIViewer();
  return nullptr;
}

void XUIViewer::NewWnd() {
  if (!uiWndRoot) InitUIViewer();
  engine::Transform* root = uiWndRoot->transform();
  // The old window has to be gone at once, so that the new one becomes child 0, the one
  // WorkTransform returns.
  DestroyChildrenNow(root);
  engine::GameObject* wnd = engine::GameObject::Create(Work_Wnd);
  engine::RectTransform* rt = engine::RectTransform::Require(wnd);
  wnd->transform()->SetParent(root, false);
  wnd->set_layer(uiLayerId);
  auto* canvas = wnd->AddComponent<engine::Canvas>();
  canvas->set_renderMode(engine::RenderMode::WorldSpace);
  canvas->set_worldCamera(uiCamera.Get());
  wnd->transform()->set_localScale(engine::Vector3::one());
  wnd->transform()->set_localPosition({0, 0, 0});
  wnd->transform()->set_localRotation(engine::Quaternion::identity());
  rt->set_pivot({0.5f, 0.5f});
  rt->set_offsetMin({0, 0});
  rt->set_offsetMax({0, 0});
  rt->set_anchorMin({0, 0});
  rt->set_anchorMax({1, 1});
  rt->set_anchoredPosition({0, 0});
  // The size is set last because the offset setters also write the size delta. The root created by
  // ChildAt has no rectangle to stretch to, so the window measures 1080 by 1920.
  rt->set_sizeDelta({static_cast<float>(DesignWidth), static_cast<float>(DesignHeight)});
  uiEditWnd = wnd;
}

void XUIViewer::NewImage() {
  engine::Transform* work = WorkTransform();
  // No window yet means no image; the set-up has been done by then, but a window is still needed.
  if (!work) return;
  engine::GameObject* go = engine::GameObject::Create(Work_Image);
  engine::RectTransform::Require(go);
  go->transform()->SetParent(work, false);
  go->set_layer(uiLayerId);
  go->AddComponent<engine::Image>();
}

void XUIViewer::NewText() {
  engine::Transform* work = WorkTransform();
  if (!work) return;
  engine::GameObject* go = engine::GameObject::Create(Work_Text);
  engine::RectTransform::Require(go);
  go->transform()->SetParent(work, false);
  go->set_layer(uiLayerId);
  go->AddComponent<XUIText>();
}

// The result is dropped in these five calls; only the set-up that WorkTransform does when there is
// no window matters.
void XUIViewer::ShowComponents() { WorkTransform(); }
void XUIViewer::ShowWnds100() { WorkTransform(); }
void XUIViewer::ShowWnds200() { WorkTransform(); }
void XUIViewer::ShowWnds300() { WorkTransform(); }
void XUIViewer::ShowWnds400() { WorkTransform(); }

// Empties both display areas but keeps the areas themselves and the working window; an unset
// reference is skipped.
void XUIViewer::OnSceneSaving() {
  if (engine::GameObject* w = uiShowWnds.Get()) DestroyChildrenNow(w->transform());
  if (engine::GameObject* c = uiShowComponents.Get()) DestroyChildrenNow(c->transform());
}
