#pragma once
// XEnvironManager: a scene component with no fields and no behaviour; scenes carry it.

#include <memory>

#include "engine/MonoBehaviour.h"

class XEnvironManager : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override {
    auto c = std::make_shared<XEnvironManager>();
    c->set_enabled(enabled());
    return c;
  }
};
