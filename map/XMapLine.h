#pragma once
// Route strips between two points: XMapLine on the world map (placed in world coordinates) and
// XStageLine on the stage screen (placed in local ones). The strip mesh is the object's own;
// its length runs along the object's local y, and the shader reads the tiling from the third
// texture coordinate set: (length / scaleFactor, speedFactor / scaleFactor) on every vertex.
// Main thread only; both expect a mesh filter and a mesh renderer on their object.

#include <cstdint>
#include <memory>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"
#include "foundation/XSortingLayer.h"

// The twins are one template, so each is a class of its own with its own members.
template <bool Local>
class XSceneLine : public engine::MonoBehaviour {
 public:
  static constexpr const char* kMeshName = Local ? "XStageLineMesh" : "XMapLineMesh";  // not used by the drawing

  engine::Vector3 startPos;
  engine::Vector3 endPos;
  engine::Color colorSet = engine::Color::white();
  float speedFactor = 1;
  bool moveBack = false;  // the strip runs from endPos to startPos
  float scaleFactor = 1;  // texture length per unit of strip length
  float sizeFactor = 1;   // strip width and thickness
  XSortingLayer sortingLayer = XSortingLayer::Default;
  int32_t sortingOrderId = 0;
  bool drawSceneLineOnce = false;  // inspector only
  uint8_t _button1 = 0;            // inspector only

  // Stores the values; draws nothing.
  void SetSceneLineArgs(engine::Vector3 inStart, engine::Vector3 inEnd, engine::Color inColor, float inSpeed,
                        bool inMoveBack);
  void DrawSceneLine();

 protected:
  void Start() override { DrawSceneLine(); }
  // A copy takes the stored settings.
  std::shared_ptr<engine::Component> Clone() const override {
    auto copy = std::make_shared<XSceneLine>();
    copy->startPos = startPos;
    copy->endPos = endPos;
    copy->colorSet = colorSet;
    copy->speedFactor = speedFactor;
    copy->moveBack = moveBack;
    copy->scaleFactor = scaleFactor;
    copy->sizeFactor = sizeFactor;
    copy->sortingLayer = sortingLayer;
    copy->sortingOrderId = sortingOrderId;
    return copy;
  }
};

extern template class XSceneLine<false>;
extern template class XSceneLine<true>;
using XMapLine = XSceneLine<false>;
using XStageLine = XSceneLine<true>;
