/*
 * Gives callers a named child object under a transform. FindOrNewChild tries FindLiveChild and
 * falls back to NewChild, so the layer and the reset of the local transform reach only a new
 * child; one that is found keeps what it has.
 */
#include "ai/XWayMeshTree.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

engine::GameObject* XWayMeshTree::FindLiveChild(const engine::Transform* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::GameObject* go = parent->GetChild(i)->gameObject();
    if (engine::IsAlive(go) && !go->IsDestroyPending() && go->name() == name) return go;
  }
  return nullptr;
}

engine::GameObject* XWayMeshTree::NewChild(engine::Transform* parent, std::string name, int layer) {
  engine::GameObject* go = engine::GameObject::Create(std::move(name));
  go->set_layer(layer);
  go->transform()->SetParent(parent, false);
  go->transform()->set_localPosition({});
  go->transform()->set_localRotation(engine::Quaternion::identity());
  go->transform()->set_localScale({1, 1, 1});
  return go;
}

engine::GameObject* XWayMeshTree::FindOrNewChild(engine::Transform* parent, std::string name, int layer) {
  // The name is moved only after the lookup has failed, so the lookup reads it whole.
  if (engine::GameObject* found = FindLiveChild(parent, name)) return found;
  return NewChild(parent, std::move(name), layer);
}

std::string XWayMeshTree::IndexedName(std::string_view base, int index) {
  // Base "road" with index 3 gives "road-3".
  return std::string(base) + "-" + std::to_string(index);
}
