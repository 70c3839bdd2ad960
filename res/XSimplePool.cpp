/*
 * Hands out copies of a template and takes them back through a stack, with idle copies inactive
 * under the pool's transform. InitPool fills the stack, GetObjectFromPool pops from it and grows
 * it when no live copy is left, and ReturnObjectToPool pushes back. Activating, copying or
 * destroying objects can run their callbacks, so liveness is tested again after such calls.
 */
#include "res/XSimplePool.h"

#include "foundation/XLog.h"
#include "foundation/XUtility.h"

void XSimplePool::InitPool() {
  if (!IsValid()) {
    XLog::LogError("itemTemplate must set");
    return;
  }
  GlowUp(poolInitSize);
}

void XSimplePool::GlowUp(int addCount) {
  // A copy's own callbacks (its Awake, OnEnable) may destroy the pool or the template.
  auto keep = shared_from_this();
  for (int i = 0; i < addCount; ++i) {
    engine::GameObject* original = itemTemplate.Get();
    if (!original || IsDestroyed()) return;
    engine::GameObject* copy = engine::Instantiate(original);
    if (!engine::IsAlive(copy)) continue;
    copy->set_name(original->name());
    InsertObjectToPool(copy);
  }
}

void XSimplePool::InsertObjectToPool(engine::GameObject* go) {
  // Scripts may hand over nil or a destroyed object: nothing is pushed.
  if (!engine::IsAlive(go) || IsDestroyed() || !transform()) return;
  auto keep = shared_from_this();
  auto keepGo = go->shared_from_this();
  go->SetActive(false);
  if (!engine::IsAlive(go) || IsDestroyed()) return;
  objectStack.emplace_back(go);
  go->transform()->SetParent(transform(), false);
}

engine::GameObject* XSimplePool::GetObjectFromPool(bool bAutoActive) {
  if (!IsValid()) return nullptr;
  auto keep = shared_from_this();
  // Copies destroyed while pooled are no copies to hand out.
  auto dropDead = [this] {
    while (!objectStack.empty() && !objectStack.back()) objectStack.pop_back();
  };
  dropDead();
  if (objectStack.empty()) {
    int add = 0;
    switch (glowUpMode) {
      case GlowUpMode::Increment:
        add = 1;
        break;
      case GlowUpMode::Double:
        // With 10 copies out this adds 10; with none out it adds 0 and the call returns null.
        add = objectOutCount;
        break;
      case GlowUpMode::Custom:
        add = glowUpCustom;
        break;
    }
    // Handed-out copies still count toward the limit while they stay under this transform, since
    // popping does not reparent them.
    const bool grow = add >= 1 && (poolMaxSize <= 0 || GetPoolChildCount() < poolMaxSize);
    if (!grow) return nullptr;
    GlowUp(add);
    if (IsDestroyed()) return nullptr;
    dropDead();
    if (objectStack.empty()) return nullptr;
  }
  engine::Ref<engine::GameObject> top = objectStack.back();
  // Popped before activation, so an OnEnable that uses the pool cannot be given the same copy.
  objectStack.pop_back();
  ++objectOutCount;
  if (bAutoActive) top->SetActive(true);
  // Null when the activation destroyed the copy; the reference is asked again for that reason.
  return top.Get();
}

void XSimplePool::ReturnObjectToPool(engine::Transform* trans) {
  if (!engine::IsAlive(trans) || !engine::IsAlive(trans->gameObject())) return;
  --objectOutCount;
  InsertObjectToPool(trans->gameObject());
}

int XSimplePool::GetPoolChildCount() const { return transform() ? transform()->childCount() : 0; }

void XSimplePool::ClearPool() {
  // Moved out first, so callbacks run by the destruction cannot change the list being walked.
  // Copies still handed out are not destroyed, only no longer counted.
  auto stack = std::move(objectStack);
  objectStack.clear();
  for (const auto& copy : stack)
    if (engine::GameObject* go = copy.Get()) XUtility::Destroy(go);
  objectOutCount = 0;
}

std::shared_ptr<engine::Component> XSimplePool::Clone() const {
  // The stack is no stored field: a copy starts with none, like the engine's copy of it.
  auto c = std::make_shared<XSimplePool>();
  c->glowUpMode = glowUpMode;
  c->itemTemplate = itemTemplate;
  c->poolMaxSize = poolMaxSize;
  c->poolInitSize = poolInitSize;
  c->glowUpCustom = glowUpCustom;
  c->objectOutCount = objectOutCount;
  c->set_enabled(enabled());
  return c;
}

void XSimplePool::RemapReferences(const engine::ObjectRemap& map) { itemTemplate = map.Remap(itemTemplate); }
