#include "engine/bundle/TemplateBuilder.h"

#include "engine/Behaviour.h"
#include "engine/ComponentTypes.h"
#include "engine/Exceptions.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

namespace engine {
namespace {

class TreeResolver : public FieldResolver {
 public:
  TreeResolver(FieldResolver& assets, const std::vector<std::shared_ptr<GameObject>>& objects,
               const std::vector<std::vector<std::shared_ptr<Component>>>& components)
      : mAssets(assets), mObjects(objects), mComponents(components) {}

  std::shared_ptr<Object> ResolveAsset(const jet::AssetLink& link, const AssetType& type,
                                       const std::string& where) override {
    return mAssets.ResolveAsset(link, type, where);
  }
  std::shared_ptr<Object> ResolveObject(const jet::ObjectLink& link, const std::string& where) override {
    // The reader checked the indices against the tree.
    const auto o = static_cast<std::size_t>(link.object);
    if (link.component < 0) return mObjects[o];
    std::shared_ptr<Component> c = mComponents[o][static_cast<std::size_t>(link.component)];
    if (!c) Debug::LogWarning("Field '" + where + "': links to a component that was left out");
    return c;
  }

 private:
  FieldResolver& mAssets;
  const std::vector<std::shared_ptr<GameObject>>& mObjects;
  const std::vector<std::vector<std::shared_ptr<Component>>>& mComponents;
};

}  // namespace

std::vector<std::shared_ptr<GameObject>> TemplateBuilder::Build(const jet::TreeData& tree,
                                                                FieldResolver& assets,
                                                                const std::string& where, bool asAsset) {
  ENGINE_ASSERT_MAIN_THREAD();
  const std::size_t n = tree.objects.size();
  std::vector<std::shared_ptr<GameObject>> objects;
  std::vector<std::vector<std::shared_ptr<Component>>> components(n);
  objects.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const jet::ObjectData& od = tree.objects[i];
    auto go = GameObject::MakeDetached(std::string(od.name));
    go->mActiveSelf = od.active;
    go->mLayer = od.layer;
    go->mTag = std::string(od.tag);
    if (od.parent >= 0) {
      GameObject* parent = objects[static_cast<std::size_t>(od.parent)].get();
      go->mTransform->mParent = parent->mTransform;
      parent->mTransform->mChildren.push_back(go);
    } else {
      go->mAssetRoot = asAsset;
    }
    for (const jet::ComponentData& cd : od.components) {
      if (cd.type == "Transform") {
        components[i].push_back(std::static_pointer_cast<Component>(go->mTransform->shared_from_this()));
        continue;
      }
      const ComponentTypes::Entry* type = ComponentTypes::Find(cd.type);
      std::shared_ptr<Component> c = type && type->create ? type->create() : nullptr;
      if (!c) {
        Debug::LogWarning(where + ": component type '" + std::string(cd.type) + "' of object '" +
                          std::string(od.name) + "' is not registered: left out");
        components[i].push_back(nullptr);
        continue;
      }
      c->mGameObject = go.get();
      go->mComponents.push_back(c);
      if (auto* b = dynamic_cast<Behaviour*>(c.get()))
        b->set_enabled(cd.enabled);
      else if (auto* r = dynamic_cast<Renderer*>(c.get()))
        r->set_enabled(cd.enabled);
      components[i].push_back(std::move(c));
    }
    objects.push_back(std::move(go));
  }

  TreeResolver resolver(assets, objects, components);
  for (std::size_t i = 0; i < n; ++i) {
    const jet::ObjectData& od = tree.objects[i];
    for (std::size_t k = 0; k < od.components.size(); ++k) {
      const jet::ComponentData& cd = od.components[k];
      Component* c = components[i][k].get();
      if (!c) continue;
      SerializedFields fields(&cd.fields, &resolver, std::string(od.name) + "." + std::string(cd.type));
      if (cd.type == "Transform") {
        ENGINE_CONTAIN(ComponentTypes::ApplyTransform(*c, fields));
      } else if (const ComponentTypes::Entry* type = ComponentTypes::Find(cd.type); type && type->apply) {
        ENGINE_CONTAIN(type->apply(*c, fields));
      }
    }
  }
  return objects;
}

}  // namespace engine
