#pragma once
// Scene components of the fog of war's vocabulary that carry data only: an agent's view radius
// and the marker of the fog's map. Nothing reads them; scenes and templates store them.

#include <memory>

#include "engine/MonoBehaviour.h"

class XPostFogOfWarAgent : public engine::MonoBehaviour {
 public:
  float viewRadius = 0;

 protected:
  std::shared_ptr<engine::Component> Clone() const override {
    auto c = std::make_shared<XPostFogOfWarAgent>();
    c->viewRadius = viewRadius;
    c->set_enabled(enabled());
    return c;
  }
};

class XPostFogOfWarMap : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override {
    auto c = std::make_shared<XPostFogOfWarMap>();
    c->set_enabled(enabled());
    return c;
  }
};
