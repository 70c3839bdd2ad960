#pragma once
// Scrolls the main texture of a sprite line: the offset grows by uvSpeed a second, each
// coordinate lowered by 1 once it reaches 1, and goes to the sprite renderer's shared material,
// so every object drawing with that material scrolls with it. Main thread only.

#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XMapLineBySprite : public engine::MonoBehaviour {
 public:
  engine::Vector2 uvSpeed;
  engine::Vector2 uvOffset;

 protected:
  // A copy takes the scroll speed and offset.
  std::shared_ptr<engine::Component> Clone() const override;
  void Update() override;
};
