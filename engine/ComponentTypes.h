#pragma once
// The component types that object templates and scenes in bundles can carry, by registered name:
// how to make one and how to fill it from its stored fields. The engine registers its own
// (SpriteRenderer, Image, RectTransform; "Transform" fills the object's own transform); higher
// layers register theirs at start-up, on the main thread. Registering a name again replaces its
// entry.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace engine {

class SerializedFields;

class ComponentTypes {
 public:
  struct Entry {
    std::string name;
    std::function<std::shared_ptr<Component>()> create;
    std::function<void(Component&, const SerializedFields&)> apply;
  };

  static void Register(std::string name, std::function<std::shared_ptr<Component>()> create,
                       std::function<void(Component&, const SerializedFields&)> apply);
  template <class T>
  static void Register(std::string name, std::function<void(T&, const SerializedFields&)> apply) {
    Register(
        std::move(name), [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); },
        [apply = std::move(apply)](Component& c, const SerializedFields& f) {
          if (apply) apply(static_cast<T&>(c), f);
        });
  }
  static const Entry* Find(std::string_view name);
  static std::vector<std::string> Names();
  // Fills a transform from its stored fields (localPosition, localRotation, localScale).
  static void ApplyTransform(Component& transform, const SerializedFields& fields);
};

}  // namespace engine
