/*
 * Prepares the given canvas object and its scaler, then adds one child canvas for each sorting
 * band from UIEffect upwards and records its layer in the root's list, in band order. An existing
 * canvas or root component is reused, while the scaler and the layers are added on each call. A
 * dead canvas object gives null.
 */
#include "ui/XUIRootBuilder.h"

#include "core/XEngineVarient.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"

namespace XUIRootBuilder {

XUICanvasRoot* Build(engine::GameObject* uiCanvas, engine::Camera* uiCamera) {
  if (!engine::IsAlive(uiCanvas)) return nullptr;
  auto* canvas = uiCanvas->GetComponent<engine::Canvas>();
  if (!canvas) canvas = uiCanvas->AddComponent<engine::Canvas>();
  canvas->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
  canvas->set_worldCamera(uiCamera);
  auto* scaler = uiCanvas->AddComponent<engine::CanvasScaler>();
  scaler->set_uiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->set_referenceResolution(kReferenceResolution);
  scaler->set_matchWidthOrHeight(0.5f);
  auto* root = uiCanvas->GetComponent<XUICanvasRoot>();
  if (!root) root = uiCanvas->AddComponent<XUICanvasRoot>();
  for (const XKVPair& band : XEngineVarient::XSortingLayerList()) {
    if (band.sortingLayer < XSortingLayer::UIEffect) continue;
    engine::GameObject* layerObj = engine::GameObject::Create(band.name);
    engine::RectTransform* rect = engine::RectTransform::Require(layerObj);
    layerObj->transform()->SetParent(uiCanvas->transform(), false);
    // Anchors on the parent's corners with a zero size delta keep the layer exactly as large as
    // the canvas at any resolution.
    rect->set_anchorMin({0, 0});
    rect->set_anchorMax({1, 1});
    rect->set_sizeDelta({0, 0});
    rect->set_anchoredPosition({0, 0});
    auto* layerCanvas = layerObj->AddComponent<engine::Canvas>();
    // A nested canvas sorts with its parent unless it overrides, so the band name needs this to
    // take effect.
    layerCanvas->set_overrideSorting(true);
    layerCanvas->set_sortingLayerName(band.name);
    root->uiCanvasList.emplace_back(layerObj->AddComponent<XUICanvasLayer>());
  }
  return root;
}

}  // namespace XUIRootBuilder
