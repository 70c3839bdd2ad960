/*
 * Drives legacy animations by changing the speed of their states or by choosing a clip to play.
 * XAnimationControl works on a cached list of animations, refilled on enable and at start, so its
 * play and pause calls reach only what was active at that time. XAnimationSpeed handles a single
 * animation, found in Awake, and writes its speed on enable, on disable and whenever the value
 * changes.
 */
#include "map/XAnimationControl.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "map/XSLGModelMeta.h"

namespace {

// Calls f on every state of the animations that still exist; references whose animation is gone
// are skipped, so the cache needs no clean-up.
template <class F>
void ForEachState(const std::vector<engine::Ref<engine::Animation>>& animations, F f) {
  for (const auto& a : animations)
    if (engine::Animation* anim = a.Get())
      for (engine::AnimationState& s : anim->states()) f(s);
}

}  // namespace

void XAnimationControl::CacheAnimations() {
  // Clearing first matters because both OnEnable and Start fill the list; without it each
  // animation would be listed twice.
  animations.clear();
  if (engine::GameObject* go = gameObject())
    for (engine::Animation* a : go->GetComponentsInChildren<engine::Animation>(false)) animations.emplace_back(a);
}

void XAnimationControl::OnEnable() {
  CacheAnimations();
  UpdateLayer();
}

void XAnimationControl::Start() {
  CacheAnimations();
  UpdateLayer();
}

void XAnimationControl::Play() {
  ForEachState(animations, [](engine::AnimationState& s) { s.set_speed(1); });
}

void XAnimationControl::Pause() {
  ForEachState(animations, [](engine::AnimationState& s) { s.set_speed(0); });
}

void XAnimationControl::UpdateLayer() {
  engine::GameObject* go = gameObject();
  if (!go) return;
  const int layer = go->layer();
  for (engine::Transform* t : go->GetComponentsInChildren<engine::Transform>(true)) {
    engine::GameObject* o = t->gameObject();
    o->set_layer(layer);
    if (XSLGModelMeta* model = o->GetComponent<XSLGModelMeta>()) model->modelSortingLayer = modelSortingLayer;
  }
}

float XAnimationControl::PlayAnim(int index) {
  float result = 0;
  for (const auto& a : animations) {
    engine::Animation* anim = a.Get();
    if (!anim) continue;
    const int count = anim->GetClipCount();
    // Writing the draw back to index is what carries it on. If the first animation has 3 states
    // and draws 2, the next one also uses 2 and is skipped if it has only 2 states. A draw of 0
    // plays state 0 here and lets the next animation draw again.
    if (index == 0 && count > 0) index = engine::Random::Range(0, count);
    if (index < 0 || index >= count) continue;
    engine::AnimationState& state = anim->states()[static_cast<std::size_t>(index)];
    state.set_speed(1);
    // The clip is set before Play, which takes no clip name.
    anim->set_clip(state.sharedClip());
    anim->Play();
    result = std::max(result, state.length());
  }
  return result;
}

void XAnimationControl::PauseAnim() {
  for (const auto& a : animations)
    if (engine::Animation* anim = a.Get()) anim->Stop();
}

// The cache is made again when the copy runs.
std::shared_ptr<engine::Component> XAnimationControl::Clone() const {
  auto c = std::make_shared<XAnimationControl>();
  c->modelSortingLayer = modelSortingLayer;
  c->set_enabled(enabled());
  return c;
}

// The copied animationCS is passed through RemapReferences, and mLastSpeed goes along so the
// copy's change check continues from the same value.
std::shared_ptr<engine::Component> XAnimationSpeed::Clone() const {
  auto c = std::make_shared<XAnimationSpeed>();
  c->animationCS = animationCS;
  c->animationSpeed = animationSpeed;
  c->mLastSpeed = mLastSpeed;
  c->set_enabled(enabled());
  return c;
}

void XAnimationSpeed::Awake() { animationCS = GetComponent<engine::Animation>(); }

void XAnimationSpeed::Apply(float speed) {
  if (engine::Animation* anim = animationCS.Get())
    for (engine::AnimationState& s : anim->states()) s.set_speed(speed);
}

void XAnimationSpeed::OnEnable() { Apply(animationSpeed); }

// Puts the states back to normal speed, so the setting lasts only while the component is enabled.
void XAnimationSpeed::OnDisable() { Apply(1); }

void XAnimationSpeed::Update() {
  // Skips the walk over the states while the value is unchanged. OnEnable does not record its
  // speed here, so a first Update with a speed other than 1 applies it once more, with the same
  // result.
  if (animationSpeed == mLastSpeed) return;
  mLastSpeed = animationSpeed;
  Apply(animationSpeed);
}
