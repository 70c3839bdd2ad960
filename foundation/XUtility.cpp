/*
 * Creates, clones, moves and destroys scene objects, fits UI rectangles, casts rays and keeps a
 * table of named code modules. Several methods hold shared pointers to their arguments and ask
 * IsAlive again after a step, because callbacks run by that step may destroy them. The raycast
 * methods share one static hit list, which is cleared and refilled by each cast, so a result must
 * be read before the next one. The module table sits behind a mutex, and a name must be registered
 * before LoadAssembly can find it.
 */
#include "foundation/XUtility.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/Camera.h"
#include "engine/GUIUtility.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/LayerMask.h"
#include "engine/MainThread.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

const XStringList XUtility::StringListEmpty{};
std::array<engine::RaycastHit, 5> XUtility::raycastHitList{};
float XUtility::SetTransVisibleMaxY = 5000.0f;
// Takes the value of SetTransVisibleMaxY once, at start-up; changing that float later does not
// move this vector.
engine::Vector3 XUtility::SetTransVisibleMax{0, XUtility::SetTransVisibleMaxY, 0};
uint32_t XUtility::TransVisibleBehavNone = 0;
uint32_t XUtility::TransVisibleBehavParticle = 1;
uint32_t XUtility::TransVisibleBehavAnimator = 2;
uint32_t XUtility::TransVisibleBehavAnimation = 4;
uint32_t XUtility::TransVisibleBehavMeshRender = 8;
uint32_t XUtility::TransVisibleBehavAnimBaker = 16;
uint32_t XUtility::TransVisibleBehavSpine = 32;
uint32_t XUtility::TransVisibleBehavUIWnd = 64;

// Every operation is reachable from the scripts, so an absent object where one is needed makes
// the call do nothing (or give the empty answer) instead of crashing the client.
namespace {

GameObject* ObjectOf(Transform* t) { return engine::IsAlive(t) ? t->gameObject() : nullptr; }

// Shared ownership of a live transform's object, across a call that may destroy it.
std::shared_ptr<engine::Object> Hold(Transform* t) {
  // The shared pointer keeps the object's memory, not its alive state. Callers can therefore still
  // ask IsAlive about it after a callback has destroyed it.
  GameObject* go = ObjectOf(t);
  return go ? go->shared_from_this() : nullptr;
}

void Place(GameObject* go, GameObject* parent) {
  if (engine::IsAlive(parent)) go->transform()->SetParent(parent->transform(), true);
}

}  // namespace

// ---- Creating and cloning ----

GameObject* XUtility::NewGameObject(const std::string& name, GameObject* parent) {
  GameObject* go = GameObject::Create();
  Place(go, parent);
  go->set_name(name);
  Transform* t = go->transform();
  t->set_position(Vector3::zero());
  t->set_localScale(Vector3::one());
  // Set after the parent and after the world position, so this is the value that stays: the new
  // object ends at its parent's origin, not at the world's.
  t->set_localPosition(Vector3::zero());
  t->set_localRotation(engine::Quaternion::identity());
  return go;
}

Transform* XUtility::NewGameObjectTrans(const std::string& name, Transform* parent) {
  return NewGameObject(name, ObjectOf(parent))->transform();
}

GameObject* XUtility::CloneGameObject(GameObject* goOrigin, GameObject* parent) {
  // The copy's Awake and the move under the parent call out; they may destroy the copy or the
  // original, so both are held and checked.
  std::shared_ptr<engine::Object> originKeep, copyKeep;
  GameObject* copy;
  if (engine::IsAlive(goOrigin)) {
    originKeep = goOrigin->shared_from_this();
    copy = engine::Instantiate(goOrigin);
    // The copy's callbacks may already have destroyed the original, whose name and transform are
    // read below.
    if (!copy || !engine::IsAlive(goOrigin)) return nullptr;
    copy->set_name(goOrigin->name());
  } else {
    copy = GameObject::Create();
    // Without a live original the result is a new empty object. It stands in as its own original,
    // so the steps below need no second path.
    goOrigin = copy;
  }
  copyKeep = copy->shared_from_this();
  Place(copy, parent);
  if (!engine::IsAlive(copy) || !engine::IsAlive(goOrigin)) return nullptr;
  Transform* t = copy->transform();
  const Transform* o = goOrigin->transform();
  // Read before each write: for an object that is its own original the values move with it.
  t->set_position(o->position());
  t->set_localScale(o->localScale());
  // Written after the world position, so the local one wins: an original at local (1, 2, 3) under
  // its parent gives a copy at local (1, 2, 3) under the new parent, wherever that parent stands
  // in the world.
  t->set_localPosition(o->localPosition());
  t->set_localRotation(o->localRotation());
  return copy;
}

Transform* XUtility::CloneGameObjectTrans(GameObject* goOrigin, Transform* parent) {
  GameObject* copy = CloneGameObject(goOrigin, ObjectOf(parent));
  return copy ? copy->transform() : nullptr;
}

// ---- Fitting UI rectangles ----

void XUtility::SetTransForWnd(engine::RectTransform* wndTrans, Transform* parentTrans) {
  // Anchors at 0 and 1 on both axes, together with the zero offsets set by the other overload,
  // stretch the rectangle over its whole parent.
  SetTransForWnd(wndTrans, parentTrans, {0, 0}, {1, 1}, Vector3::one());
}

void XUtility::SetTransForWnd(engine::RectTransform* wndTrans, Transform* parentTrans, Vector2 anchMin,
                              Vector2 anchMax, Vector3 newScale) {
  if (!engine::IsAlive(wndTrans) || !wndTrans->transform()) return;
  Transform* t = wndTrans->transform();
  t->SetParent(parentTrans, false);
  t->set_localScale(newScale);
  t->set_localPosition(Vector3::zero());
  t->set_localRotation(engine::Quaternion::identity());
  wndTrans->set_pivot({0.5f, 0.5f});
  wndTrans->set_offsetMin(Vector2::zero());
  wndTrans->set_offsetMax(Vector2::zero());
  wndTrans->set_anchorMin(anchMin);
  wndTrans->set_anchorMax(anchMax);
  wndTrans->set_anchoredPosition(Vector2::zero());
  wndTrans->set_anchoredPosition3D(Vector3::zero());
}

void XUtility::SetTransForCustom(engine::RectTransform* wndTrans, Transform* parentTrans) {
  // Both anchors meet at the parent's centre, so the rectangle is pinned there instead of
  // stretched.
  SetTransForWnd(wndTrans, parentTrans, {0.5f, 0.5f}, {0.5f, 0.5f}, Vector3::one());
}

// ---- Hierarchy and layers ----

void XUtility::UpdateChildLayer(GameObject* go, int layer) {
  if (!engine::IsAlive(go)) return;
  go->VisitSubtree(true, [layer](const GameObject* o) {
    const_cast<GameObject*>(o)->set_layer(layer);
    return true;
  });
}

void XUtility::SetParentAllChildTrans(Transform* transRoot, Transform* transParent) {
  if (!engine::IsAlive(transRoot) || !engine::IsAlive(transParent)) return;
  // Each move may run activation callbacks, which may destroy any of these objects.
  const auto rootKeep = Hold(transRoot), parentKeep = Hold(transParent);
  // The children are listed before the first move, because a move shortens the live list: with A,
  // B and C, taking A out puts B at index 0 and a walk by index would go on to C.
  std::vector<engine::Ref<Transform>> children;
  for (int i = 0; i < transRoot->childCount(); ++i) children.emplace_back(transRoot->GetChild(i));
  for (const auto& child : children) {
    if (!engine::IsAlive(transRoot) || !engine::IsAlive(transParent)) return;
    // A callback of an earlier move may have destroyed this child or put it under another parent;
    // such a child is left alone.
    if (Transform* c = child.Get(); c && c->parent() == transRoot) c->SetParent(transParent, true);
  }
}

// Climbs from the child and puts each ancestor's name in front. For A/B/C the path of C is B/C
// with root A, and A/B/C without a live root. The root is matched by name, not identity, so the
// nearest ancestor of that name ends the climb, and its name is left out. If no ancestor matches,
// the path runs to the top.
std::string XUtility::GetChildPathByObject(GameObject* goChild, GameObject* goRoot) {
  if (!engine::IsAlive(goChild)) return {};
  const bool haveRoot = engine::IsAlive(goRoot);
  std::string path = goChild->name();
  for (Transform* t = goChild->transform()->parent(); t; t = t->parent()) {
    const std::string& name = t->gameObject()->name();
    if (haveRoot && name == goRoot->name()) break;
    path = XString::StringConcat(name, "/", path);
  }
  return path;
}

// Gives the object one step below the ancestor called rootName, or below the topmost ancestor when
// no name matches. In Root/Panel/Button, starting at Button, "Panel" gives Button, while "Root"
// and an unknown name both give Panel. An object without a parent gives null.
GameObject* XUtility::GetChildObjByParentRootName(GameObject* goChild, std::string_view rootName) {
  if (!engine::IsAlive(goChild)) return nullptr;
  Transform* cur = goChild->transform();
  while (Transform* parent = cur->parent()) {
    if (parent->gameObject()->name() == rootName || parent->parent() == nullptr) return cur->gameObject();
    cur = parent;
  }
  return nullptr;
}

int32_t XUtility::SetLayerMaskOff(int32_t mask, int32_t layer) {
  // The shift count is taken modulo 32 as the scripts' platform does, so -1 names bit 31.
  const uint32_t bit = uint32_t{1} << (static_cast<uint32_t>(layer) & 31u);
  // Works on unsigned values so that bit 31 is an ordinary bit. Mask 7 with layer 1 gives 5, and a
  // bit that is already off stays off.
  return static_cast<int32_t>(static_cast<uint32_t>(mask) & ~bit);
}

int32_t XUtility::SetLayerMaskOff(int32_t mask, std::string_view layer) {
  return SetLayerMaskOff(mask, engine::LayerMask::NameToLayer(layer));
}

// ---- Destroying ----

void XUtility::Destroy(engine::Object* uo) {
  if (engine::IsAlive(uo)) engine::Destroy(uo);
}

// Destroys the whole object that owns the transform, not just the transform.
void XUtility::Destroy(Transform* trans) { Destroy(static_cast<engine::Object*>(ObjectOf(trans))); }

void XUtility::DestroyImmediate(GameObject* go) { engine::DestroyImmediate(go); }

void XUtility::DestroyAllChild(GameObject* go, bool bWithRoot) {
  if (!engine::IsAlive(go)) return;
  Transform* t = go->transform();
  const int count = t->childCount();
  // Walking by index with a fixed count relies on engine::Destroy leaving the child list unchanged
  // during the loop. DestroyAllChildImmediate cannot rely on that and takes child 0 each time.
  for (int i = 0; i < count; ++i) {
    if (Transform* child = t->GetChild(i)) engine::Destroy(child->gameObject());
  }
  if (bWithRoot) engine::Destroy(go);
}

void XUtility::DestroyAllChildTrans(Transform* trans, bool bWithRoot) {
  DestroyAllChild(ObjectOf(trans), bWithRoot);
}

void XUtility::DestroyAllChildImmediate(GameObject* go) {
  if (!engine::IsAlive(go)) return;
  // A child's OnDestroy may destroy go itself: it is held, and the walk ends when it goes.
  const auto keep = go->shared_from_this();
  Transform* t = go->transform();
  const int count = t->childCount();
  // An immediately destroyed child leaves the list, so the next one moves to index 0. The count is
  // taken beforehand, so children added by callbacks cannot keep the loop running for ever.
  for (int i = 0; i < count && engine::IsAlive(go); ++i) {
    Transform* first = t->GetChild(0);
    if (!first) break;
    engine::DestroyImmediate(first->gameObject());
  }
}

// With bWithRoot the root goes under the trash and is destroyed as a whole. Otherwise its children
// are moved, which empties the root without waiting for the destroys, and then the trash's
// children are destroyed, including those that were there before the call.
void XUtility::DestroyAllChildOnTrash(Transform* trashTrans, Transform* rootTrans, bool bWithRoot) {
  if (!engine::IsAlive(trashTrans) || !engine::IsAlive(rootTrans)) return;
  // The moves run activation callbacks, which may destroy either object.
  const auto trashKeep = Hold(trashTrans), rootKeep = Hold(rootTrans);
  if (bWithRoot) {
    rootTrans->SetParent(trashTrans, true);
    if (engine::IsAlive(rootTrans)) engine::Destroy(rootTrans->gameObject());
    return;
  }
  SetParentAllChildTrans(rootTrans, trashTrans);
  if (!engine::IsAlive(trashTrans)) return;
  const int count = trashTrans->childCount();
  for (int i = 0; i < count; ++i) {
    if (Transform* child = trashTrans->GetChild(i)) engine::Destroy(child->gameObject());
  }
}

// ---- Raycasts ----

int XUtility::FillAndSort(const engine::Ray& ray, float maxDistance, int32_t layerMask) {
  // Clearing first keeps hits of an earlier cast from being sorted in among the new ones when this
  // cast finds fewer.
  for (auto& hit : raycastHitList) hit = engine::RaycastHit{};
  const int count = engine::Physics::RaycastNonAlloc(ray, raycastHitList, maxDistance, layerMask);
  std::stable_sort(raycastHitList.begin(), raycastHitList.end(),
                   [](const engine::RaycastHit& a, const engine::RaycastHit& b) {
                     const bool ha = static_cast<bool>(a.collider), hb = static_cast<bool>(b.collider);
                     // Entries with a collider go before empty ones, then nearer before farther:
                     // distances 7 and 2 with three empty entries become 2, 7 and the empties. Two
                     // empties compare as equal, which keeps the ordering valid for the sort.
                     if (ha != hb) return ha;
                     return ha && a.distance < b.distance;
                   });
  return count;
}

int XUtility::RaycastAllNonAlloc(const engine::Ray& ray, float maxDistance) {
  return FillAndSort(ray, maxDistance, engine::Physics::DefaultRaycastLayers);
}

int XUtility::RaycastAllNonAlloc(const engine::Camera* cam, Vector3 pos, float maxDistance) {
  return RaycastNonAlloc(cam, pos, maxDistance, engine::Physics::DefaultRaycastLayers);
}

int XUtility::RaycastNonAlloc(const engine::Camera* cam, Vector3 pos, float maxDistance, int32_t layerMask) {
  if (!engine::IsAlive(cam)) {
    // Emptied here too, so a caller that reads the list without looking at the count does not see
    // the previous cast.
    for (auto& hit : raycastHitList) hit = engine::RaycastHit{};
    return 0;
  }
  return FillAndSort(cam->ScreenPointToRay(pos), maxDistance, layerMask);
}

// ---- Cameras and geometry ----

void XUtility::SetCameraViewportRect(engine::Camera* csCamera, float x, float y, float w, float h) {
  if (engine::IsAlive(csCamera)) csCamera->set_rect(engine::Rect(x, y, w, h));
}

// Writes top left, top right, bottom left and bottom right, in that order, at the given distance
// from the camera. The caller sizes the list: a shorter one is logged and left as it was, and
// points after the fourth are not touched.
void XUtility::GetCamViewportCorners(const engine::Camera* cam, float distance,
                                     std::vector<Vector3>& corners) {
  if (!engine::IsAlive(cam)) return;
  if (corners.size() < 4) {
    XLog::LogError("GetCamViewportCorners needs a list of at least 4 points, got ", corners.size());
    return;
  }
  corners[0] = cam->ViewportToWorldPoint({0, 1, distance});
  corners[1] = cam->ViewportToWorldPoint({1, 1, distance});
  corners[2] = cam->ViewportToWorldPoint({0, 0, distance});
  corners[3] = cam->ViewportToWorldPoint({1, 0, distance});
}

void XUtility::TransWorldTranslate(Transform* trans, float x, float y, float z) {
  TransWorldTranslate(trans, Vector3(x, y, z));
}

void XUtility::TransWorldTranslate(Transform* trans, Vector3 delta) {
  if (engine::IsAlive(trans)) trans->set_position(trans->position() + delta);
}

void XUtility::TestTranslate(Transform* trans) {
  if (engine::IsAlive(trans)) trans->Translate({10, 0, 10}, engine::Space::Self);
}

void XUtility::DisableRenderWithShadow(engine::MeshRenderer* meshRender) {
  if (!engine::IsAlive(meshRender)) return;
  meshRender->set_lightProbeUsage(engine::LightProbeUsage::Off);
  meshRender->set_reflectionProbeUsage(engine::ReflectionProbeUsage::Off);
  meshRender->set_shadowCastingMode(engine::ShadowCastingMode::Off);
  meshRender->set_receiveShadows(false);
}

// ---- UI ----

void XUtility::SetUIImageAlpha(engine::Image* imgUI, bool b) {
  if (!engine::IsAlive(imgUI)) return;
  engine::Color c = imgUI->color();
  // Only alpha changes in the copied colour, so the tint survives hiding and showing the image.
  c.a = b ? 1.0f : 0.0f;
  imgUI->set_color(c);
}

bool XUtility::IsUITextureFormatETC(const engine::Image* csImage) {
  if (!engine::IsAlive(csImage)) return false;
  const engine::Sprite* sprite = csImage->sprite();
  const engine::Texture2D* tex = sprite ? sprite->texture() : nullptr;
  return tex && tex->format() == engine::TextureFormat::ETC_RGB4;
}

// ---- Scenes and references ----

engine::Scene XUtility::GetMainScene() { return engine::SceneManager::GetActiveScene(); }

Transform* XUtility::FindXSceneRootTrans(engine::Scene scene) {
  const std::vector<GameObject*> roots =
      scene.IsValid() ? scene.GetRootGameObjects() : std::vector<GameObject*>{};
  if (roots.empty()) return nullptr;
  std::string key = scene.name();
  const std::string& prefix = XEngineConst::LocalIgnorePrefix;
  if (!prefix.empty()) {
    // Each search starts again at the front, so a prefix that forms when another is cut out goes
    // too. An empty prefix would be found at 0 without end, hence the test above.
    for (std::size_t at; (at = key.find(prefix)) != std::string::npos;) key.erase(at, prefix.size());
  }
  for (GameObject* root : roots) {
    // The first root whose name contains the shortened scene name wins; if there is none, the last
    // root is the answer, so a scene with roots never gives null.
    if (root->name().find(key) != std::string::npos) return root->transform();
  }
  return roots.back()->transform();
}

Transform* XUtility::FindXSceneResRootTrans(engine::Scene scene) {
  Transform* root = FindXSceneRootTrans(scene);
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    Transform* child = root->GetChild(i);
    // Looks at direct children only and needs the exact name.
    if (child->gameObject()->name() == XEngineConst::SceneResourceName) return child;
  }
  return nullptr;
}

bool XUtility::IsValidObject(const engine::Ref<engine::Object>& uobj) { return static_cast<bool>(uobj); }

bool XUtility::IsValidReference(const engine::Ref<engine::Object>& reference) {
  // An empty weak pointer has no control block, while one whose object has gone still has its own.
  // Comparing owners in both directions therefore tells a reference that was never set, which
  // passes as valid, from one whose object has been destroyed, which is logged and refused.
  const std::weak_ptr<engine::Object> never;
  const auto& w = reference.Weak();
  const bool neverAssigned = !w.owner_before(never) && !never.owner_before(w);
  if (neverAssigned || reference) return true;
  XLog::LogWarning("The provided reference is missing!");
  return false;
}

// ---- Time and logging ----

float XUtility::LogTimeBegin() { return engine::Time::realtimeSinceStartup(); }

// t1 is the value LogTimeBegin returned. The caller keeps it, so measurements can nest or overlap.
void XUtility::LogTimeEnd(float t1, std::string_view msg, std::string_view title) {
  const float elapsed = engine::Time::realtimeSinceStartup() - t1;
  XLog::LogWarning(msg, " | ", title, " | ", elapsed);
}

// ---- Platform and system ----

namespace {

// The mutex guards the map. Modules are held by pointer, so their addresses stay fixed as the map
// grows, and std::less<> allows a lookup by string_view without building a string.
struct AssemblyTable {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<XCodeModule>, std::less<>> modules;
};

AssemblyTable& Assemblies() {
  // Built on first use, so a registration made during static initialisation finds the table ready.
  static AssemblyTable table;
  return table;
}

}  // namespace

bool XUtility::IsApplicationPlatform(engine::RuntimePlatform platform) {
  return engine::Application::platform() == platform;
}

void XUtility::RegisterBuiltInAssembly(std::string name) {
  if (name.empty()) return;
  AssemblyTable& table = Assemblies();
  std::lock_guard lock(table.mutex);
  auto& slot = table.modules[name];
  // The map has copied the name as its key by now, so moving it is fine. A name that is already
  // registered keeps its module, even if that one is a bare entry and the new one holds more.
  if (!slot) slot = std::make_unique<XCodeModule>(XCodeModule{std::move(name), {}});
}

void XUtility::RegisterBuiltInAssembly(XCodeModule module) {
  if (module.name.empty()) return;
  AssemblyTable& table = Assemblies();
  std::lock_guard lock(table.mutex);
  // The first registration stays: LoadAssembly's answers point at it.
  auto& slot = table.modules[module.name];
  if (!slot) slot = std::make_unique<XCodeModule>(std::move(module));
}

// Loads nothing: it looks up what was registered and gives null for an unknown name. The pointer
// stays good after the lock is released, because entries are neither replaced nor erased while the
// program runs.
const XCodeModule* XUtility::LoadAssembly(std::string_view assemblyName) {
  AssemblyTable& table = Assemblies();
  std::lock_guard lock(table.mutex);
  auto it = table.modules.find(assemblyName);
  return it == table.modules.end() ? nullptr : it->second.get();
}

bool XUtility::IsAssemblyExist(std::string_view assemblyName) {
  return LoadAssembly(assemblyName) != nullptr;
}

void XUtility::SysSetCopyBuffer(std::string str) { engine::GUIUtility::set_systemCopyBuffer(std::move(str)); }

std::string XUtility::SysGetCopyBuffer() { return engine::GUIUtility::systemCopyBuffer(); }

// The headless player has no editor console to clear.
void XUtility::ClearConsole() {}
