/*
 * Keeps the object tree and derives world placement from it. Each object is owned by one list, its
 * parent's children or its scene's roots, and SetParent and SetSiblingIndex move the owning
 * pointer within or between those lists. World matrix and rotation are computed on demand up the
 * parent chain and cached against a global version counter, so code that writes a local value or a
 * parent directly must also call PlacementChanged or HierarchyChanged. Parent changes notify
 * components before and after the move, and those calls may alter the tree.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Snapshot.h"
#include "engine/World.h"

namespace engine {

Transform::~Transform() = default;

// For a root the list is looked up through the object's mScene, so that handle must be right
// before the call; a root whose scene is not found throws.
std::vector<std::shared_ptr<GameObject>>& Transform::OwnerList() const {
  if (mParent) return mParent->mChildren;
  World* world = World::Current();
  World::SceneData* scene = world ? world->FindScene(gameObject()->mScene) : nullptr;
  if (!scene) throw std::logic_error("scene object outside any scene");
  return scene->roots;
}

std::shared_ptr<GameObject> Transform::TakeFromOwner() {
  GameObject* go = gameObject();
  if (!go) return nullptr;
  // Tests for the scene first, so that a root outside any scene yields null here instead of the
  // exception from OwnerList.
  if (!mParent) {
    World* world = World::Current();
    if (!world || !world->FindScene(go->mScene)) return nullptr;
  }
  auto& list = OwnerList();
  auto it = std::find_if(list.begin(), list.end(), [go](const auto& p) { return p.get() == go; });
  if (it == list.end()) return nullptr;
  // The list may hold the last reference; this copy keeps the object alive across the erase.
  auto self = *it;
  list.erase(it);
  return self;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->mParent) t = t->mParent;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return mChildren[static_cast<std::size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
  GameObject* go = gameObject();
  if (!go || IsDestroyed()) return 0;
  const auto& list = OwnerList();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == go) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  ENGINE_ASSERT_MAIN_THREAD();
  GameObject* go = gameObject();
  if (!go || IsDestroyed()) return;
  auto& list = OwnerList();
  auto it = std::find_if(list.begin(), list.end(), [go](const auto& p) { return p.get() == go; });
  if (it == list.end()) return;
  const std::size_t from = static_cast<std::size_t>(it - list.begin());
  // The index is the place the object has afterwards: moving A to 2 in A B C D gives B C A D.
  // Out-of-range values are clamped, so 9 among four siblings means 3.
  const std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1));
  if (from == at) return;
  auto self = *it;
  list.erase(it);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
  HierarchyChanged();
}

void Transform::SetAsLastSibling() {
  GameObject* go = gameObject();
  if (!go || IsDestroyed()) return;
  // One past the end on purpose; SetSiblingIndex clamps it to the last place.
  SetSiblingIndex(static_cast<int>(OwnerList().size()));
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  if (path.empty()) return const_cast<Transform*>(t);
  std::size_t start = 0;
  while (t) {
    std::size_t slash = path.find('/', start);
    std::string_view step =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // An empty step comes from a leading, doubled or trailing slash and makes the whole path fail.
    if (step.empty()) return nullptr;
    const Transform* next = nullptr;
    // Takes the first living child with the name and never goes back: if that "a" has no "b",
    // "a/b" is null even when a later "a" has one.
    for (const auto& child : t->mChildren) {
      if (!child->IsDestroyed() && child->name() == step) {
        next = child->transform();
        break;
      }
    }
    t = next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  if (!ancestor) return false;
  // Starts at this transform itself, so an object counts as its own child; SetParent relies on
  // that to refuse an object as its own parent.
  for (const Transform* t = this; t; t = t->mParent)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  ENGINE_ASSERT_MAIN_THREAD();
  GameObject* go = gameObject();
  if (!go || IsDestroyed() || go->IsDestroying()) return;
  if (parent == mParent) return;
  if (parent && parent->IsChildOf(this)) {
    Debug::LogError("Can't make '" + go->name() + "' a child of itself or of one of its descendants");
    return;
  }
  if (parent && (parent->IsDestroyed() || !parent->gameObject() || parent->gameObject()->IsDestroying())) {
    Debug::LogError("Can't move '" + go->name() + "' under a destroyed object");
    return;
  }
  // World values must be read while the old parent is still in place, since they are derived from
  // it.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  bool wasActive = go->activeInHierarchy();
  int sceneHandle = go->scene().handle();

  auto keep = go->shared_from_this();  // the notifications may destroy anything
  NotifyParentChange(go, true);
  // Checked again because the notifications may have destroyed either object or already carried
  // out the move.
  if (go->IsDestroyed() || go->IsDestroying() || mParent == parent) return;
  if (parent && (parent->IsDestroyed() || !parent->gameObject() || parent->gameObject()->IsDestroying())) return;
  // Must come before mParent changes, as the owning list is found through the old parent.
  auto self = TakeFromOwner();
  if (!self) return;
  mParent = parent;
  HierarchyChanged();
  if (parent) {
    parent->mChildren.push_back(std::move(self));
  } else {
    // Set before OwnerList, which finds the scene's roots by this handle now that mParent is null.
    go->mScene = sceneHandle;
    OwnerList().push_back(std::move(self));
  }
  if (worldPositionStays) {
    set_position(worldPos);
    set_rotation(worldRot);
    // Divides out the new parent's scale per axis: world scale 6 under a parent scale of 2 becomes
    // local 3. Where the parent's scale is 0 the world value is stored as it is.
    Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
    mLocalScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    PlacementChanged();
  }
  NotifyParentChange(go, false);
  if (go->IsDestroyed() || go->IsDestroying()) return;
  bool nowActive = go->activeInHierarchy();
  if (wasActive != nowActive) go->PropagateActive(nowActive);
}

void NotifyParentChange(GameObject* root, bool before) {
  if (!root || root->IsDestroyed()) return;
  const Snapshot<Component> components(root->mComponents);
  for (const auto& c : components) {
    // An earlier component's callback may have destroyed this one or the root, so both are tested
    // around each call.
    if (!c->IsDestroyed() && c->gameObject() == root) c->EngineParentChanged(before);
    if (root->IsDestroyed()) return;
  }
  const Snapshot<GameObject> children(root->transform()->mChildren);
  for (const auto& child : children) {
    if (!child->IsDestroyed() && child->parentObject() == root) NotifyParentChange(child.get(), before);
  }
}

void Transform::DetachChildren() {
  // Iterates over a copy because each SetParent removes its child from mChildren.
  auto children = mChildren;
  for (const auto& child : children) child->transform()->SetParent(nullptr, true);
}

Vector3 Transform::ParentedPosition() const { return mParent->localToWorldMatrix().MultiplyPoint3x4(mLocalPosition); }

void Transform::SetParentedPosition(Vector3 p) {
  mLocalPosition = mParent->InverseTransformPoint(p);
  PlacementChanged();
}

Quaternion Transform::rotation() const {
  if (!mParent) return mLocalRotation;
  // The counter is global, so any placement change anywhere makes this stale. Versions start at 0
  // and the counter at 1, so the first read always computes.
  if (mWorldRotationVersion != gPlacementVersion) {
    mWorldRotation = (mParent->rotation() * mLocalRotation).normalized();
    mWorldRotationVersion = gPlacementVersion;
  }
  return mWorldRotation;
}

void Transform::set_rotation(const Quaternion& q) {
  mLocalRotation = mParent ? (Quaternion::Inverse(mParent->rotation()) * q).normalized() : q.normalized();
  PlacementChanged();
}

Vector3 Transform::lossyScale() const {
  return mParent ? Vector3::Scale(mParent->lossyScale(), mLocalScale) : mLocalScale;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (mWorldVersion != gPlacementVersion) {
    Matrix4x4 local = Matrix4x4::TRS(mLocalPosition, mLocalRotation, mLocalScale);
    // The recursive call refreshes stale ancestors first. The returned reference points at the
    // cache, which a later call may overwrite.
    mWorld = mParent ? mParent->localToWorldMatrix() * local : local;
    mWorldVersion = gPlacementVersion;
  }
  return mWorld;
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
  // In Self space the delta is turned by the world rotation but not scaled.
  set_position(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDeg, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulerDeg);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the World branch multiplies on
    // the left to turn about the world's.
    set_localRotation(mLocalRotation * q);
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::Rotate(Vector3 axis, float angleDeg, Space relativeTo) {
  if (relativeTo == Space::Self) {
    set_localRotation(mLocalRotation * Quaternion::AngleAxis(angleDeg, axis));
  } else {
    set_rotation(Quaternion::AngleAxis(angleDeg, axis) * rotation());
  }
}

void Transform::set_forward(Vector3 direction) {
  if (direction.sqrMagnitude() > 0.0f) set_rotation(Quaternion::LookRotation(direction, Vector3::up()));
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  Vector3 dir = worldPosition - position();
  if (dir.sqrMagnitude() > 0.0f) set_rotation(Quaternion::LookRotation(dir, worldUp));
}

// Copies the local placement only: the clone has no parent and no children, and its caches start
// out stale.
std::shared_ptr<Component> Transform::Clone() const {
  auto t = std::make_shared<Transform>();
  t->mLocalPosition = mLocalPosition;
  t->mLocalRotation = mLocalRotation;
  t->mLocalScale = mLocalScale;
  return t;
}

}  // namespace engine
