/*
 * Creates, copies, finds, activates and destroys scene objects. Ownership runs downwards, from
 * scene roots through transforms to children and from objects to components, while links back up
 * are raw pointers that teardown must clear. New objects are hung into the active scene's roots,
 * and activation reaches components through AttachComponent or PropagateActive. Component
 * callbacks may change or destroy nearly anything, so the walks that call them hold shared
 * pointers and iterate over copies of the lists. Changes to the tree, the component lists or the
 * effective active state are reported through Transform::HierarchyChanged.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Exceptions.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"
#include "engine/Snapshot.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace engine {
namespace {

World& RequireWorld() {
  World* world = World::Current();
  if (!world) throw std::logic_error("no engine::World exists: create one before any scene object");
  return *world;
}

// Whether go's name and its ancestors' names end with the path's segments.
bool MatchesPath(const GameObject* go, const std::vector<std::string_view>& segments, bool anchored) {
  const Transform* t = go->transform();
  // Compares from the last segment upwards: for "a/b" the object must be named b and its parent a.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (!t || t->gameObject()->name() != *it) return false;
    t = t->parent();
  }
  // After the loop t is the parent of the object that matched the first segment; an anchored path
  // needs that object to be a root.
  return !anchored || t == nullptr;
}

}  // namespace

GameObject::GameObject(Key, std::string name) : Object(std::move(name)) {}

std::shared_ptr<GameObject> GameObject::MakeDetached(std::string name) {
  // A shared_ptr must own the object before the Transform goes on, because AttachComponent calls
  // shared_from_this on an active object.
  auto go = std::make_shared<GameObject>(Key{}, std::move(name));
  go->AttachComponent(std::make_shared<Transform>());
  return go;
}

// Copies without callbacks or registration, and records each original with its copy in remap.
// References inside the copies still point at the originals until RemapTree runs, which must wait
// for the whole tree because a component may refer to an object copied later.
std::shared_ptr<GameObject> GameObject::CopyTree(const GameObject* src, ObjectRemap& remap) {
  auto dst = std::make_shared<GameObject>(Key{}, src->name());
  remap.Add(src, dst.get());
  // mAssetRoot and mScene are not copied, so the copy of an asset template counts as a scene
  // object and its scene is set by Instantiate.
  dst->mActiveSelf = src->mActiveSelf;
  dst->mLayer = src->mLayer;
  dst->mTag = src->mTag;
  for (const auto& c : src->mComponents) {
    if (c->IsDestroyed()) continue;
    if (c.get() == src->mTransform) {
      auto t = std::static_pointer_cast<Transform>(src->mTransform->Clone());
      dst->mTransform = t.get();
      t->mGameObject = dst.get();
      dst->mComponents.push_back(t);
      remap.Add(c.get(), t.get());
    } else if (auto copy = c->Clone()) {
      // Linked by hand rather than through AttachComponent, which would wake the component at
      // once. A component whose Clone returns null is left out of the copy.
      copy->mGameObject = dst.get();
      dst->mComponents.push_back(copy);
      remap.Add(c.get(), copy.get());
    }
  }
  for (const auto& child : src->mTransform->mChildren) {
    if (child->IsDestroyed()) continue;
    auto childCopy = CopyTree(child.get(), remap);
    childCopy->mTransform->mParent = dst->mTransform;
    dst->mTransform->mChildren.push_back(childCopy);
  }
  return dst;
}

void GameObject::RemapTree(GameObject* root, const ObjectRemap& remap) {
  // Contained one by one, so a component that throws does not leave the rest pointing into the
  // original tree.
  for (const auto& c : root->mComponents) ENGINE_CONTAIN(c->RemapReferences(remap));
  for (const auto& child : root->mTransform->mChildren) RemapTree(child.get(), remap);
}

void GameObject::RegisterTree(World& world) {
  // CopyTree bypasses AttachComponent, where behaviours are otherwise registered, so copies are
  // registered here.
  for (const auto& c : mComponents)
    if (auto b = std::dynamic_pointer_cast<MonoBehaviour>(c)) world.RegisterBehaviour(b);
  for (const auto& child : mTransform->mChildren) child->RegisterTree(world);
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  ENGINE_ASSERT_MAIN_THREAD();
  World& world = RequireWorld();
  auto go = MakeDetached(std::move(name));
  go->mScene = world.activeSceneHandle();
  // The scene's list becomes the owner; without it the object would die with the local pointer on
  // return.
  world.ActiveSceneData().roots.push_back(go);
  Transform::HierarchyChanged();
  return go.get();
}

GameObject* GameObject::Find(std::string_view path) {
  ENGINE_ASSERT_MAIN_THREAD();
  World* world = World::Current();
  if (!world || path.empty()) return nullptr;
  bool anchored = path.front() == '/';
  if (anchored) path.remove_prefix(1);
  std::vector<std::string_view> segments;
  for (std::size_t start = 0;;) {
    std::size_t slash = path.find('/', start);
    segments.push_back(
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Rejects "/", "a//b" and "a/", each of which leaves an empty segment after splitting.
  if (std::any_of(segments.begin(), segments.end(), [](std::string_view s) { return s.empty(); }))
    return nullptr;
  GameObject* found = nullptr;
  for (World::SceneData* scene : world->Scenes()) {
    auto roots = scene->roots;
    for (const auto& root : roots) {
      root->VisitSubtree(false, [&](const GameObject* go) {
        // The last segment is compared first, so the climb through the ancestors runs only for
        // objects whose own name fits.
        if (go->name() == segments.back() && MatchesPath(go, segments, anchored))
          found = const_cast<GameObject*>(go);
        return found == nullptr;
      });
      if (found) return found;
    }
  }
  return nullptr;
}

GameObject* GameObject::parentObject() const {
  return mTransform && mTransform->parent() ? mTransform->parent()->gameObject() : nullptr;
}

int GameObject::childObjectCount() const { return mTransform ? mTransform->childCount() : 0; }

GameObject* GameObject::childObject(int index) const {
  Transform* child = mTransform ? mTransform->GetChild(index) : nullptr;
  return child ? child->gameObject() : nullptr;
}

Scene GameObject::scene() const {
  // Only a root's handle is kept up to date, so the answer comes from the topmost ancestor.
  const Transform* t = mTransform;
  while (t && t->parent()) t = t->parent();
  return Scene(t ? t->gameObject()->mScene : mScene);
}

bool GameObject::IsAsset() const {
  const Transform* t = mTransform;
  while (t && t->parent()) t = t->parent();
  return t ? t->gameObject()->mAssetRoot : mAssetRoot;
}

bool GameObject::activeInHierarchy() const {
  if (IsDestroyed()) return false;
  for (const Transform* t = mTransform; t; t = t->parent())
    if (!t->gameObject()->mActiveSelf) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (IsDestroyed() || mDestroying || mActiveSelf == active) return;
  // Asset trees keep the flag for later copies but run no callbacks.
  if (IsAsset()) {
    mActiveSelf = active;
    return;
  }
  // Under an inactive parent the flag changes but the effective state is false before and after,
  // so nothing is propagated.
  bool before = activeInHierarchy();
  mActiveSelf = active;
  bool after = activeInHierarchy();
  if (before != after) {
    Transform::HierarchyChanged();
    PropagateActive(after);
  }
}

void GameObject::PropagateActive(bool active) {
  // A component's callback may destroy this object (and its owner): hold it across them.
  auto keep = shared_from_this();
  // Only behaviours hear of activation; an object without one calls nothing out.
  if (std::any_of(mComponents.begin(), mComponents.end(),
                  [](const auto& c) { return c->TakesActivation(); })) {
    // Callbacks may add or remove components, so the loop does not run over the live list.
    const Snapshot<Component> components(mComponents);
    for (const auto& c : components) {
      // A callback may have flipped the state again; that change did its own propagation.
      if (activeInHierarchy() != active || mDestroying) return;
      if (!c->IsDestroyed()) c->EngineSetActive(active);
    }
  }
  const Snapshot<GameObject> children(mTransform->mChildren);
  for (const auto& child : children) {
    // A child switched off by its own flag stays inactive either way and hears nothing. The parent
    // test skips children that a callback has moved elsewhere.
    if (child->mActiveSelf && !child->IsDestroyed() && child->mTransform->parent() == mTransform)
      child->PropagateActive(active);
  }
}

bool GameObject::AttachComponent(std::shared_ptr<Component> component) {
  ENGINE_ASSERT_MAIN_THREAD();
  // A component belongs to one object for life: one already attached or destroyed is refused
  // without a log entry.
  if (!component || component->mGameObject || component->IsDestroyed()) return false;
  if (IsDestroyed() || mDestroying) {
    Debug::LogError("Can't add a component to the destroyed game object '" + name() + "'");
    return false;
  }
  if (auto* transform = dynamic_cast<Transform*>(component.get())) {
    if (mTransform) {
      Debug::LogError("The game object '" + name() + "' already has a Transform");
      return false;
    }
    mTransform = transform;
  }
  // The new component is not in the list yet, so this finds only an earlier RectTransform.
  if (dynamic_cast<RectTransform*>(component.get()) && GetComponent<RectTransform>()) {
    Debug::LogError("The game object '" + name() + "' already has a RectTransform");
    return false;
  }
  component->mGameObject = this;
  mComponents.push_back(component);
  Transform::HierarchyChanged();
  // Components of an asset are neither registered nor activated; that happens to the copies
  // Instantiate makes.
  if (IsAsset()) return true;
  if (auto behaviour = std::dynamic_pointer_cast<MonoBehaviour>(component)) {
    if (World* world = World::Current()) world->RegisterBehaviour(behaviour);
  }
  // Runs after registration. On an inactive object the component waits for PropagateActive. The
  // result stays true even if Awake destroys the component, which is why AddComponent checks
  // again.
  if (activeInHierarchy()) {
    auto keep = shared_from_this();  // Awake may destroy this object
    component->EngineSetActive(true);
  }
  return true;
}

void GameObject::RemoveComponent(Component* component) {
  // This may release the last owner, so the pointer must not be used afterwards unless the caller
  // holds the component.
  std::erase_if(mComponents, [component](const auto& c) { return c.get() == component; });
  Transform::HierarchyChanged();
}

void GameObject::DestroyObject() {
  ENGINE_ASSERT_MAIN_THREAD();
  if (mDestroying || IsDestroyed()) return;
  // Set before any callback: a nested destroy returns at once, AttachComponent refuses new
  // components and PropagateActive stops.
  mDestroying = true;
  Transform::HierarchyChanged();
  // Any callback below may destroy anything, this object's parent included (a child's OnDestroy
  // destroying its parent at once): the object and its parent stay alive until the walk ends.
  auto keep = shared_from_this();
  std::shared_ptr<Object> parentKeep;
  if (GameObject* parent = parentObject()) parentKeep = parent->shared_from_this();
  // Own components (OnDisable, OnDestroy), then the children, then the transform itself.
  auto components = mComponents;
  for (const auto& c : components) {
    // The transform is left out because the children still need the hierarchy while they are torn
    // down.
    if (c.get() != mTransform) c->DestroyObject();
  }
  // Copied after the component callbacks, so it includes children they added, and because the live
  // list may shrink as children are destroyed.
  auto children = mTransform->mChildren;
  for (const auto& child : children) child->DestroyObject();
  mTransform->TakeFromOwner();
  // Out of the hierarchy for good: no link to a parent that may go before this object does.
  mTransform->mParent = nullptr;
  // Marks what is still listed, such as the transform, without running its DestroyObject.
  for (const auto& c : mComponents) {
    if (!c->IsDestroyed()) c->MarkDestroyed();
  }
  // Others may still hold these components, and their raw link must not outlive this object.
  for (const auto& c : components) c->mGameObject = nullptr;
  // Comes last, so during the callbacks IsDestroying is true while IsDestroyed is still false.
  MarkDestroyed();
  Transform::HierarchyChanged();
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!IsAlive(original)) return nullptr;
  World& world = RequireWorld();

  // Read from the original because its ancestors are not copied, so the copy alone could not give
  // the world placement.
  Vector3 worldPos = original->transform()->position();
  Quaternion worldRot = original->transform()->rotation();
  ObjectRemap remap;
  auto copy = GameObject::CopyTree(original, remap);
  copy->set_name(original->name() + "(Clone)");
  GameObject::RemapTree(copy.get(), remap);
  // Placed while inactive, then activated once, so its behaviours wake up where they belong.
  bool active = copy->mActiveSelf;
  copy->mActiveSelf = false;
  copy->mScene = world.activeSceneHandle();
  world.ActiveSceneData().roots.push_back(copy);
  Transform::HierarchyChanged();
  // The local `copy` keeps the object alive to the end of the function, so the last check is valid
  // even after an Awake destroyed it.
  GameObject* raw = copy.get();
  if (IsAlive(parent)) {
    raw->transform()->SetParent(parent, false);
    if (instantiateInWorldSpace) raw->transform()->SetPositionAndRotation(worldPos, worldRot);
  } else {
    raw->transform()->SetPositionAndRotation(worldPos, worldRot);
  }
  raw->RegisterTree(world);
  // The flag is false here, so for an inactive original this returns early and its behaviours stay
  // asleep.
  raw->SetActive(active);
  // An Awake of the copy may have destroyed it.
  return raw->IsDestroyed() ? nullptr : raw;
}

void DestroyImmediate(Object* object) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!object || object->IsDestroyed()) return;
  object->DestroyObject();
}

void Destroy(Object* object, float delaySeconds) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!object || object->IsDestroyed()) return;
  if (World* world = World::Current()) {
    world->ScheduleDestroy(object, delaySeconds);
  } else {
    // Without a World there is nothing to schedule on, so the delay is ignored.
    DestroyImmediate(object);
  }
}

void DontDestroyOnLoad(Object* object) {
  ENGINE_ASSERT_MAIN_THREAD();
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
  World* world = World::Current();
  if (!IsAlive(go) || !world) return;
  // Scenes own roots only, so the whole tree around the object moves with it.
  Transform* root = go->transform()->root();
  world->MoveRootToScene(root->gameObject(), world->dontDestroyOnLoadHandle());
}

}  // namespace engine
