/*
 * Finds the sprite renderer on the component's own object at Awake and passes it with the sprite's
 * name to the handler, if one is set and the name is not empty.
 */
#include "res/XImageCompress.h"

void XImageCompress::Awake() {
  spriteRender = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
  engine::SpriteRenderer* renderer = spriteRender.Get();
  if (!renderer || !renderer->sprite() || renderer->sprite()->name().empty()) return;
  // Hold what the handler may destroy.
  auto keep = renderer->shared_from_this();
  // A copy, since the handler may replace the sprite that owns the name.
  const std::string name = renderer->sprite()->name();
  if (auto handler = imageCompressOnAwake) (*handler)(name, renderer);
}

std::shared_ptr<engine::Component> XImageCompress::Clone() const {
  auto c = std::make_shared<XImageCompress>();
  c->set_enabled(enabled());
  return c;
}
