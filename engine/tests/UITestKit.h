// Small builders for UI tests: a world with a known screen and sorting layers, canvases, and
// UI objects placed by pixel rectangles.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/SortingLayer.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasPass.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInputModule.h"

namespace uikit {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// A World with a 1000 x 800 screen and the project's sorting layers set (restored at the end).
struct UiWorld : ::testing::Test {
  engine::World world;
  UiWorld() {
    engine::SortingLayer::SetLayers({"Undefined", "Default", "UIBottom", "UIWnd", "UITop"});
    engine::Screen::SetSize(1000, 800);
  }
  ~UiWorld() override { engine::SortingLayer::SetLayers({}); }

  // A root overlay canvas with a graphic raycaster.
  static engine::Canvas* OverlayCanvas(const std::string& name, int order = 0, const std::string& layer = "Default") {
    GameObject* go = GameObject::Create(name);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->set_sortingLayerName(layer);
    canvas->set_sortingOrder(order);
    go->AddComponent<engine::GraphicRaycaster>();
    return canvas;
  }
  // A child placed by its pixel rectangle inside the parent's rectangle (anchors at the
  // parent's bottom-left corner, pivot at its own bottom-left).
  static GameObject* Placed(const std::string& name, GameObject* parent, Rect r) {
    GameObject* go = GameObject::Create(name);
    RectTransform* rt = RectTransform::Require(go);
    go->transform()->SetParent(parent->transform(), false);
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 0});
    rt->set_pivot({0, 0});
    rt->set_sizeDelta({r.width, r.height});
    rt->set_anchoredPosition({r.x, r.y});
    return go;
  }
  static engine::Image* ImageAt(const std::string& name, GameObject* parent, Rect r) {
    return Placed(name, parent, r)->AddComponent<engine::Image>();
  }
  // A full-screen child of a canvas (stretched over it).
  static GameObject* Stretched(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name);
    RectTransform* rt = RectTransform::Require(go);
    go->transform()->SetParent(parent->transform(), false);
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    rt->set_sizeDelta({0, 0});
    rt->set_anchoredPosition({0, 0});
    return go;
  }
  void Frame() { world.Step(1.0 / 60.0); }

  // The records' object names in draw order.
  static std::vector<std::string> DrawOrder() {
    std::vector<std::string> names;
    for (const auto& r : engine::CanvasPass::records()) names.push_back(r.graphic->gameObject()->name());
    return names;
  }
  static const engine::CanvasRecord* RecordOf(const std::string& name) {
    for (const auto& r : engine::CanvasPass::records())
      if (r.graphic->gameObject()->name() == name) return &r;
    return nullptr;
  }
};

}  // namespace uikit
