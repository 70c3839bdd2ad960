#pragma once
// XUIImage: the image type window assets use by name; the toolkit's image with nothing added.

#include <memory>

#include "engine/ui/Image.h"

class XUIImage : public engine::Image {
 protected:
  std::shared_ptr<engine::Component> Clone() const override {
    auto c = std::make_shared<XUIImage>();
    CopyImageState(*c);
    return c;
  }
};
