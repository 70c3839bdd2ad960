#pragma once
// Border strips between two points on the world map. XMapAreaLine colours its object's mesh,
// works out the strip's rectangle on the side its direction names, and stretches and turns the
// object from the first point to the second (the strip's length runs along its local y).
// XMapAreaLineBySprite keeps the values of a strip drawn with a sprite. Main thread only.

#include <memory>
#include <cstdint>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

enum class XMapAreaLineDir { Up = 0, Down = 1, Left = 2, Right = 3 };

class XMapAreaLine : public engine::MonoBehaviour {
 public:
  engine::Color areaLineColor = engine::Color::white();
  engine::Vector3 areaLineBeginPos;
  engine::Vector3 areaLineEndPos;
  float areaBorderWidth = 3;
  float areaBorderAlpha = 0.7f;      // for the material
  float areaBorderLineWidth = 0.6f;  // for the material
  float areaBorderLineAlpha = 1;     // for the material
  XMapAreaLineDir areaBorderDir = XMapAreaLineDir::Up;
  engine::Vector4 areaLineRect;  // computed by the draw
  bool drawAreaLineOnce = false;  // inspector only
  uint8_t _button1 = 0;           // inspector only

  void DrawAreaLine();

 protected:
  // A copy takes the stored settings.
  std::shared_ptr<engine::Component> Clone() const override;
  void Start() override { DrawAreaLine(); }
};

class XMapAreaLineBySprite : public engine::MonoBehaviour {
 public:
  engine::Color areaLineColor = engine::Color::white();
  engine::Vector3 areaLineBeginPos;
  engine::Vector3 areaLineEndPos;
  float areaBorderWidth = 3;
  float areaBorderLineWidth = 0.6f;
  engine::Vector2 areaBorderFlip;
  uint8_t _button1 = 0;  // inspector only

  void SetAreaLineArgs(engine::Vector3 inStart, engine::Vector3 inEnd, engine::Color inColor, float borderWidth,
                       float borderLineWidth);

 protected:
  // A copy takes the stored settings.
  std::shared_ptr<engine::Component> Clone() const override;
};
