// The UI of the boot scene for window tests: the UI root with its band layers, the launcher's
// canvas root set (restored at the end), an event system, and windows opened on a band.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/SortingLayer.h"
#include "engine/World.h"
#include "engine/ui/CanvasPass.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInputModule.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUICanvasWnd.h"
#include "ui/XUIRectRaycaster.h"
#include "ui/XUIRectTrans.h"
#include "ui/XUIRootBuilder.h"

namespace uiwnd {

using engine::GameObject;

struct Windows : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  GameObject* uiRoot = nullptr;
  engine::Camera* uiCamera = nullptr;
  XUICanvasRoot* root = nullptr;
  engine::EventSystem* es = nullptr;

  Windows() {
    std::vector<std::string> bands;
    for (const XKVPair& band : XEngineVarient::XSortingLayerList()) bands.push_back(band.name);
    engine::SortingLayer::SetLayers(bands);
    engine::Screen::SetSize(1080, 1920);
    uiRoot = GameObject::Create("XUIRoot");
    GameObject* camObj = GameObject::Create("UICamera");
    camObj->transform()->SetParent(uiRoot->transform(), false);
    uiCamera = camObj->AddComponent<engine::Camera>();
    uiCamera->set_orthographic(true);
    GameObject* canvasObj = GameObject::Create("UICanvas");
    canvasObj->transform()->SetParent(uiRoot->transform(), false);
    root = XUIRootBuilder::Build(canvasObj, uiCamera);
    ZelmoraLauncher::Zelmora_uiCanvasRoot = engine::Ref<engine::Component>(root);
    GameObject* esObj = GameObject::Create("EventSystem");
    es = esObj->AddComponent<engine::EventSystem>();
    esObj->AddComponent<engine::PointerInputModule>();
    Frame();  // the layers start
  }
  ~Windows() override {
    ZelmoraLauncher::Zelmora_uiCanvasRoot = {};
    engine::SortingLayer::SetLayers({});
  }

  void Frame() { world.Step(1.0 / 60.0); }
  GameObject* Layer(const std::string& band) { return root->FindUICanvasLayer(band)->gameObject(); }

  // A window object under the band's layer with a canvas, both raycasters and its component,
  // stretched over the layer; started with InitWndStart unless told otherwise.
  XUICanvasWnd* NewWindow(const std::string& name, const std::string& band = "UIWnd", bool start = true) {
    GameObject* go = GameObject::Create(name);
    engine::RectTransform* r = engine::RectTransform::Require(go);
    go->transform()->SetParent(Layer(band)->transform(), false);
    r->set_anchorMin({0, 0});
    r->set_anchorMax({1, 1});
    r->set_sizeDelta({0, 0});
    r->set_anchoredPosition({0, 0});
    go->AddComponent<engine::Canvas>();
    go->AddComponent<engine::GraphicRaycaster>();
    go->AddComponent<XUIRectRaycaster>();
    auto* wnd = go->AddComponent<XUICanvasWnd>();
    if (start) {
      EXPECT_TRUE(wnd->InitWndStart(band, true));
    }
    return wnd;
  }
  // A child placed by a rectangle in canvas units from the window's bottom-left corner.
  static GameObject* Placed(const std::string& name, GameObject* parent, engine::Rect rect) {
    GameObject* go = GameObject::Create(name);
    engine::RectTransform* r = engine::RectTransform::Require(go);
    go->transform()->SetParent(parent->transform(), false);
    r->set_anchorMin({0, 0});
    r->set_anchorMax({0, 0});
    r->set_pivot({0, 0});
    r->set_sizeDelta({rect.width, rect.height});
    r->set_anchoredPosition({rect.x, rect.y});
    return go;
  }
  static std::vector<int> OrdersOf(XUICanvasLayer* layer) {
    std::vector<int> orders;
    for (const auto& w : layer->layerWndList) orders.push_back(w->sortingOrder());
    return orders;
  }
  // The screen point of a canvas point (canvas units from the screen's bottom-left).
  engine::Vector2 Screen(engine::Vector2 canvasPoint) const {
    const float scale = static_cast<float>(engine::Screen::width()) / XUIRootBuilder::kReferenceResolution.x;
    return canvasPoint * scale;
  }
  std::vector<std::string> HitsAt(engine::Vector2 screen) {
    engine::PointerEventData data(es);
    data.position = screen;
    std::vector<engine::RaycastResult> results;
    es->RaycastAll(data, results);
    std::vector<std::string> names;
    for (const auto& r : results) names.push_back(r.gameObject->name());
    return names;
  }
  // The object names of the canvas pass's records, in draw order.
  static std::vector<std::string> DrawOrder() {
    std::vector<std::string> names;
    for (const auto& r : engine::CanvasPass::records()) names.push_back(r.graphic->gameObject()->name());
    return names;
  }
};

}  // namespace uiwnd
