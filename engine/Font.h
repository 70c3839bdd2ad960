#pragma once
// The UI toolkit's plain font: a named asset with the material its glyphs draw with. Glyph
// tables are not kept here (the plain text lays characters out an em apart).

#include <memory>
#include <string>

#include "engine/Material.h"
#include "engine/Object.h"

namespace engine {

class Font : public Object {
 public:
  using Object::Object;
  std::shared_ptr<Material> material;
};

}  // namespace engine
