#pragma once
// XFontMeta: a list of materials carried on a font object. Nothing in the player reads it; it
// comes with the fonts' scene data. Not script-visible.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"

class XFontMeta : public engine::MonoBehaviour {
 public:
  std::vector<std::shared_ptr<engine::Material>> matList;
  std::uint8_t _button1 = 0;  // an editor control, without meaning in the player

 protected:
  std::shared_ptr<engine::Component> Clone() const override {
    auto c = std::make_shared<XFontMeta>();
    c->matList = matList;
    c->_button1 = _button1;
    c->set_enabled(enabled());
    return c;
  }
};
