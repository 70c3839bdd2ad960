/*
 * Advances a texture offset by frame time on every Update and writes it to the sprite's material.
 */
#include "map/XMapLineBySprite.h"

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

void XMapLineBySprite::Update() {
  uvOffset += uvSpeed * engine::Time::deltaTime();
  // A single subtraction keeps the fraction: 0.95 plus a step of 0.1 becomes 0.05.
  if (uvOffset.x >= 1) uvOffset.x -= 1;
  if (uvOffset.y >= 1) uvOffset.y -= 1;
  auto* renderer = GetComponent<engine::SpriteRenderer>();
  if (engine::Material* material = renderer ? renderer->sharedMaterial() : nullptr)
    material->set_mainTextureOffset(uvOffset);
}

std::shared_ptr<engine::Component> XMapLineBySprite::Clone() const {
  auto copy = std::make_shared<XMapLineBySprite>();
  copy->uvSpeed = uvSpeed;
  copy->uvOffset = uvOffset;
  return copy;
}
