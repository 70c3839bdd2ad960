/*
 * Plays a pooled effect at a touch and takes it back after a wait. Update spots the touch,
 * PlayEffect places and shows the effect, and the coroutine ReturnToPool ends its run. Effects and
 * the pool are held by reference and tested again after each point where other code may have
 * destroyed them.
 */
#include "ui/XUIClickEffect.h"

#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"
#include "ui/touch/XTouch.h"

// The instance that wakes last becomes the static one.
void XUIClickEffect::Awake() { gInstance = engine::Ref<XUIClickEffect>(this); }

void XUIClickEffect::OnDestroy() {
  if (XSimplePool* pool = effectPool.Get()) pool->ClearPool();
  // A later instance may have taken the place; it must stay reachable.
  if (gInstance.Get() == this) gInstance.Reset();
}

void XUIClickEffect::Update() {
  if (XTouch::touchCount() != 1) return;
  engine::Touch touch = XTouch::GetTouch(0);
  if (touch.phase != engine::TouchPhase::Began) return;
  PlayEffect({touch.position.x, touch.position.y, 0});
  // The scripts are told even when no effect was played, for example while effects are switched
  // off.
  if (!onClickEvent) return;
  try {
    (*onClickEvent)(XTouch::IsTouchOverUI());
  } catch (const std::exception& e) {
    engine::Debug::LogException(e.what());
  }
}

void XUIClickEffect::PlayEffect(engine::Vector3 toPosition) {
  engine::Camera* camera = uiCamera.Get();
  XSimplePool* pool = effectPool.Get();
  if (!_effectActive || !camera || !pool) return;
  engine::GameObject* effect = pool->GetObjectFromPool(false);
  if (!effect) return;
  // Placed before it is activated, so it does not show at the spot of its previous use.
  effect->transform()->set_position(camera->ScreenToWorldPoint(toPosition));
  engine::Ref<engine::GameObject> ref(effect);
  effect->SetActive(true);  // the effect's own callbacks may destroy it
  StartCoroutine(ReturnToPool(std::move(ref)));
}

engine::Task XUIClickEffect::ReturnToPool(engine::Ref<engine::GameObject> effect) {
  // The wait is read once here, so changing effectWaitTime does not affect effects already
  // waiting.
  co_await engine::WaitSeconds{effectWaitTime};
  // the effect may have been destroyed meanwhile; the pool takes no destroyed object
  XSimplePool* pool = effectPool.Get();
  engine::GameObject* go = effect.Get();
  if (pool && go) pool->ReturnObjectToPool(go->transform());
}

void XUIClickEffect::DoPlayEffect() {
  XUIClickEffect* effect = Instance();
  if (!effect || XTouch::touchCount() != 1) return;
  engine::Touch touch = XTouch::GetTouch(0);
  // Unlike Update, this does not call onClickEvent.
  effect->PlayEffect({touch.position.x, touch.position.y, 0});
}

void XUIClickEffect::set_effectActive(bool active) {
  if (active == _effectActive) return;
  _effectActive = active;
  XSimplePool* pool = effectPool.Get();
  // The pending returns are not cancelled: stopped effects still go back to the pool after their
  // wait.
  if (active || !pool || !pool->transform()) return;
  engine::Transform* root = pool->transform();
  std::vector<engine::Ref<engine::ParticleSystem>> systems;
  for (int i = 0; i < root->childCount(); ++i) {
    engine::GameObject* child = root->GetChild(i)->gameObject();
    // Inactive children are not showing, so they are skipped.
    if (!child->activeInHierarchy()) continue;
    for (engine::ParticleSystem* ps : child->GetComponentsInChildren<engine::ParticleSystem>(true))
      systems.emplace_back(ps);
  }
  // Collected first and stopped afterwards, so code run by a stop cannot disturb the walk over the
  // children.
  for (const auto& ps : systems)
    if (engine::ParticleSystem* p = ps.Get()) p->Stop(false);
}
