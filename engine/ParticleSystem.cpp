#include "engine/ParticleSystem.h"

#include <limits>

#include "engine/GameObject.h"

namespace engine {

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  GameObject* go = gameObject();
  if (!withChildren || !go) {
    f(*this);
    return;
  }
  for (ParticleSystem* ps : go->GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    ps.mPlaying = true;
    ps.mEmitting = true;
    ps.mPaused = false;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
    ps.mEmitting = false;
    ps.mPaused = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.mParticleCount = 0;
    // Without clearing, the system plays on until its particles have died out.
    ps.mPlaying = ps.mParticleCount > 0;
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (ps.mPlaying) ps.mPaused = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    ps.mParticleCount = 0;
    if (!ps.mEmitting) ps.mPlaying = false;
  });
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  const int room = std::numeric_limits<int>::max() - mParticleCount;
  mParticleCount += count < room ? count : room;
}

std::shared_ptr<Component> ParticleSystem::Clone() const {
  auto c = std::make_shared<ParticleSystem>();
  c->mPlayOnAwake = mPlayOnAwake;
  c->mPlaying = mPlaying;
  c->mEmitting = mEmitting;
  c->mPaused = mPaused;
  c->mParticleCount = mParticleCount;
  return c;
}

}  // namespace engine
