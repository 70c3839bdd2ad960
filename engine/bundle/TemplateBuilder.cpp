/*
 * Turns a stored tree into live objects in two passes that share one pair of tables. MakeObject
 * fills mObjects and mComponents, indexed exactly like the tree's own lists, and FillObject then
 * applies the stored fields through a TreeResolver that looks links up in those tables. No field
 * is applied before the last object exists, so a link may point forward as well as back. Step
 * drives both passes and can stop between objects; PlaceInScene needs a Scene build that has run
 * to the end.
 */
#include "engine/bundle/TemplateBuilder.h"

#include "engine/Behaviour.h"
#include "engine/ComponentTypes.h"
#include "engine/Exceptions.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Renderer.h"
#include "engine/SpriteAtlasManager.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace engine {
namespace {

// Passes asset links on and answers object links from the build's tables. It holds references, so
// it must not outlive them; FillObject makes a fresh one on its stack for each object.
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
    // A negative component index means the link is to the object itself.
    if (link.component < 0) return mObjects[o];
    std::shared_ptr<Component> c = mComponents[o][static_cast<std::size_t>(link.component)];
    // The slot is null when MakeObject could not create the component, so the field gets null and
    // the warning names it.
    if (!c) Debug::LogWarning("Field '" + where + "': links to a component that was left out");
    return c;
  }

 private:
  FieldResolver& mAssets;
  const std::vector<std::shared_ptr<GameObject>>& mObjects;
  const std::vector<std::vector<std::shared_ptr<Component>>>& mComponents;
};

}  // namespace

TreeBuild::TreeBuild(const jet::TreeData& tree, std::string where, Kind kind)
    : mTree(tree), mWhere(std::move(where)), mKind(kind) {
  // The size of mObjects is the making pass's position, so it is just reserved; mComponents is
  // indexed by object and needs its rows up front.
  mObjects.reserve(tree.objects.size());
  mComponents.resize(tree.objects.size());
}

float TreeBuild::progress() const {
  const std::size_t n = mTree.objects.size();
  if (n == 0) return 1.0f;
  // Each object counts twice, once made and once filled: with 4 objects all made and 1 filled this
  // is 5 / 8 = 0.625.
  return static_cast<float>(mObjects.size() + mFilled) / static_cast<float>(2 * n);
}

std::vector<std::shared_ptr<GameObject>> TreeBuild::roots() const {
  std::vector<std::shared_ptr<GameObject>> out;
  for (std::size_t i = 0; i < mObjects.size(); ++i)
    if (mTree.objects[i].parent < 0) out.push_back(mObjects[i]);
  return out;
}

bool TreeBuild::Step(FieldResolver& assets, const std::function<bool()>& more) {
  ENGINE_ASSERT_MAIN_THREAD();
  const std::size_t n = mTree.objects.size();
  while (mObjects.size() < n) {
    MakeObject(mObjects.size());
    // Asked after the object is finished, so each call makes headway even if the answer is no at
    // once.
    if (!more()) return done();
  }
  while (mFilled < n) {
    // mFilled moves on before the body of FillObject runs, so an object is not filled a second
    // time.
    FillObject(mFilled++, assets);
    if (!more()) return done();
  }
  return true;
}

void TreeBuild::MakeObject(std::size_t i) {
  const jet::ObjectData& od = mTree.objects[i];
  auto go = GameObject::MakeDetached(std::string(od.name));
  go->mActiveSelf = od.active;
  go->mLayer = od.layer;
  go->mTag = std::string(od.tag);
  // Parents must be stored before their children: only objects below i exist in mObjects at this
  // point.
  if (od.parent >= 0) {
    GameObject* parent = mObjects[static_cast<std::size_t>(od.parent)].get();
    go->mTransform->mParent = parent->mTransform;
    parent->mTransform->mChildren.push_back(go);
  } else {
    go->mAssetRoot = mKind == Kind::Asset;
    if (mKind == Kind::Scene) {
      // Pushed in stored order, as roots() collects them, so the two lists match by position:
      // roots at objects 0 and 3 get entries 0 and 1.
      mRootActive.push_back(go->mActiveSelf);
      go->mActiveSelf = false;
    }
  }
  for (const jet::ComponentData& cd : od.components) {
    // The object already has its transform, so that one takes the slot and no second one is
    // created.
    if (cd.type == "Transform") {
      mComponents[i].push_back(std::static_pointer_cast<Component>(go->mTransform->shared_from_this()));
      continue;
    }
    const ComponentTypes::Entry* type = ComponentTypes::Find(cd.type);
    std::shared_ptr<Component> c = type && type->create ? type->create() : nullptr;
    if (!c) {
      Debug::LogWarning(mWhere + ": component type '" + std::string(cd.type) + "' of object '" +
                        std::string(od.name) + "' is not registered: left out");
      // The empty slot keeps later indices right: if component 1 is left out, a link to component
      // 2 still finds its target.
      mComponents[i].push_back(nullptr);
      continue;
    }
    c->mGameObject = go.get();
    go->mComponents.push_back(c);
    // The stored enabled flag is applied to behaviours and renderers; for other components it is
    // not used.
    if (auto* b = dynamic_cast<Behaviour*>(c.get()))
      b->set_enabled(cd.enabled);
    else if (auto* r = dynamic_cast<Renderer*>(c.get()))
      r->set_enabled(cd.enabled);
    mComponents[i].push_back(std::move(c));
  }
  mObjects.push_back(std::move(go));
}

void TreeBuild::FillObject(std::size_t i, FieldResolver& assets) {
  TreeResolver resolver(assets, mObjects, mComponents);
  const jet::ObjectData& od = mTree.objects[i];
  for (std::size_t k = 0; k < od.components.size(); ++k) {
    const jet::ComponentData& cd = od.components[k];
    Component* c = mComponents[i][k].get();
    if (!c) continue;
    SerializedFields fields(&cd.fields, &resolver, std::string(od.name) + "." + std::string(cd.type));
    if (cd.type == "Transform") {
      ENGINE_CONTAIN(ComponentTypes::ApplyTransform(*c, fields));
    } else if (const ComponentTypes::Entry* type = ComponentTypes::Find(cd.type); type && type->apply) {
      ENGINE_CONTAIN(type->apply(*c, fields));
    }
  }
  // Registration comes after the fields are applied, so the World is handed behaviours that
  // already hold their stored values.
  if (mKind == Kind::Scene)
    if (World* world = World::Current())
      for (const auto& c : mObjects[i]->mComponents)
        if (auto b = std::dynamic_pointer_cast<MonoBehaviour>(c)) world->RegisterBehaviour(b);
}

std::vector<std::shared_ptr<GameObject>> TemplateBuilder::Build(const jet::TreeData& tree,
                                                                FieldResolver& assets,
                                                                const std::string& where, bool asAsset) {
  TreeBuild build(tree, where, asAsset ? TreeBuild::Kind::Asset : TreeBuild::Kind::Detached);
  // The test never says no, so this single call runs both passes to the end.
  build.Step(assets, [] { return true; });
  SpriteAtlasManager::RaisePendingRequests();
  return build.objects();
}

void TemplateBuilder::PlaceInScene(World& world, int sceneHandle, const TreeBuild& build) {
  ENGINE_ASSERT_MAIN_THREAD();
  World::SceneData* scene = world.FindScene(sceneHandle);
  if (!scene) return;
  // This copy of the shared pointers keeps the roots alive while the callbacks below run.
  const std::vector<std::shared_ptr<GameObject>> roots = build.roots();
  for (const auto& root : roots) {
    root->mScene = sceneHandle;
    scene->roots.push_back(root);
  }
  // A second loop, so that every root is in the scene's list before the first one is switched on
  // and its behaviours can look around.
  for (std::size_t i = 0; i < roots.size(); ++i)
    if (!roots[i]->IsDestroyed()) roots[i]->SetActive(build.rootActive()[i]);
}

}  // namespace engine
