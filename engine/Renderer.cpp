/*
 * Keeps a renderer's material slots, sorting layer and visibility, and gives clones their starting
 * state. Slots begin as shared materials; materials(), which material() goes through, swaps them
 * in place for copies and records the copies' instance ids, so that later calls hand back the same
 * copies. A visibility change is stored first and then passed to the behaviours of the object.
 */
#include "engine/Renderer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

#include "engine/SortingLayer.h"

namespace engine {

// The instance ids, the apply count and the visibility are left out, so a clone starts with their
// defaults. Its slots still point at the source's materials, own copies included: the clone's
// materials() copies them again, and "Rock (Instance)" becomes "Rock (Instance) (Instance)".
void Renderer::CopyRendererState(Renderer& to) const {
  to.mEnabled = mEnabled;
  to.mLightProbeUsage = mLightProbeUsage;
  to.mReflectionProbeUsage = mReflectionProbeUsage;
  to.mShadowCastingMode = mShadowCastingMode;
  to.mReceiveShadows = mReceiveShadows;
  to.mSharedMaterials = mSharedMaterials;
  to.mBlock = mBlock;
  to.mSortingLayer = mSortingLayer;
  to.mSortingOrder = mSortingOrder;
  to.mLightmapIndex = mLightmapIndex;
  to.mLightmapScaleOffset = mLightmapScaleOffset;
  to.mStaticBatched = mStaticBatched;
  to.mBounds = mBounds;
}

void Renderer::set_sortingLayerName(std::string_view name) {
  mSortingLayer = SortingLayer::NameToID(name) >= 0 ? std::string(name) : std::string("Default");
}

int Renderer::sortingLayerID() const {
  const int id = SortingLayer::NameToID(mSortingLayer);
  return id >= 0 ? id : 0;
}

void Renderer::set_sortingLayerID(int id) {
  std::string name = SortingLayer::IDToName(id);
  // An id that gives an empty name falls back to "Default", as an unknown name does in
  // set_sortingLayerName.
  mSortingLayer = name.empty() ? std::string("Default") : std::move(name);
}

Material* Renderer::sharedMaterial() const {
  if (mSharedMaterials.empty()) return nullptr;
  const auto& m = mSharedMaterials.front();
  return m && !m->IsDestroyed() ? m.get() : nullptr;
}

void Renderer::set_sharedMaterial(std::shared_ptr<Material> material) {
  if (mSharedMaterials.empty())
    mSharedMaterials.push_back(std::move(material));
  else
    mSharedMaterials.front() = std::move(material);
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (auto& slot : mSharedMaterials) {
    if (!slot || slot->IsDestroyed() || IsInstanceMaterial(slot.get())) continue;
    auto copy = Material::CreateCopy(*slot);
    copy->set_name(slot->name() + " (Instance)");
    // Without this id IsInstanceMaterial would not know the copy, and the next call would copy it
    // again.
    mInstanceIds.push_back(copy->GetInstanceID());
    slot = std::move(copy);
  }
  return mSharedMaterials;
}

Material* Renderer::material() {
  const auto& list = materials();
  return list.empty() || !list.front() || list.front()->IsDestroyed() ? nullptr : list.front().get();
}

bool Renderer::IsInstanceMaterial(const Material* material) const {
  return material && std::find(mInstanceIds.begin(), mInstanceIds.end(), material->GetInstanceID()) != mInstanceIds.end();
}

std::shared_ptr<Component> MeshRenderer::Clone() const {
  auto c = std::make_shared<MeshRenderer>();
  CopyRendererState(*c);
  return c;
}

std::shared_ptr<Component> TrailRenderer::Clone() const {
  auto c = std::make_shared<TrailRenderer>();
  CopyRendererState(*c);
  c->mPositions = mPositions;
  return c;
}

}  // namespace engine

namespace engine {

void Renderer::SetVisibleToCameras(bool visible) {
  if (visible == mIsVisible) return;
  // Set before the calls below, so a behaviour reading isVisible sees the new state and a nested
  // call with the same value returns at once.
  mIsVisible = visible;
  GameObject* go = gameObject();
  if (!go) return;
  // A behaviour's step may destroy the others: each is looked at again before its call.
  std::vector<Ref<MonoBehaviour>> behaviours;
  for (MonoBehaviour* b : go->GetComponents<MonoBehaviour>()) behaviours.emplace_back(b);
  for (const auto& b : behaviours)
    if (MonoBehaviour* live = b.Get()) live->EngineVisibilityChanged(visible);
}

}  // namespace engine
