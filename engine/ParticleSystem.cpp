/*
 * Keeps the live particles in one dense list and their trails in three arrays indexed by the same
 * slot. Whatever changes the list's length ends in FitTrails, which brings those arrays back in
 * step; Simulate and GetTrail index them on that promise. Play, Stop, Pause and Clear work on
 * flags and on whether particles are left, while Simulate reads none of the flags, so holding a
 * paused system still is up to its caller.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

float Particle::NormalizedAge() const {
  // No lifetime counts as fully aged, which also avoids dividing by zero. With 5 at the start and
  // 2 remaining, the age is 1 - 2/5 = 0.6.
  if (startLifetime <= 0) return 1.0f;
  return std::clamp(1.0f - remainingLifetime / startLifetime, 0.0f, 1.0f);
}

Sprite* ParticleTextureSheetAnimationModule::GetSprite(int index) const {
  if (index < 0 || index >= spriteCount()) return nullptr;
  return sprites[static_cast<std::size_t>(index)].get();
}

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  GameObject* go = gameObject();
  if (!withChildren || !go) {
    f(*this);
    return;
  }
  // f is not called on this system separately: the search from its own object has to return it
  // too.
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
    // Must come before mPlaying is set, which looks at what is left in the list.
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.ClearParticles();
    // Without clearing, the system plays on until its particles have died out.
    ps.mPlaying = !ps.mParticles.empty();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (ps.mPlaying) ps.mPaused = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    ps.ClearParticles();
    if (!ps.mEmitting) ps.mPlaying = false;
  });
}

void ParticleSystem::ClearParticles() {
  mParticles.clear();
  FitTrails();
}

void ParticleSystem::Emit(int count) {
  // maxParticles can be lowered below the live count, hence the floor at 0. With 990 of 1000
  // alive, Emit(20) adds 10.
  const int room = std::max(0, mMain.maxParticles - particleCount());
  count = std::min(count, room);
  if (count <= 0) return;
  Particle p;
  p.startSize = mMain.startSize;
  p.startColor = mMain.startColor;
  p.startLifetime = p.remainingLifetime = mMain.startLifetime;
  mParticles.insert(mParticles.end(), static_cast<std::size_t>(count), p);
  FitTrails();
}

void ParticleSystem::SetParticles(std::span<const Particle> particles) {
  const std::size_t n = std::min(particles.size(), static_cast<std::size_t>(std::max(0, mMain.maxParticles)));
  mParticles.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
  // FitTrails zeroes only added slots, so a reused slot would pass its old trail to the new
  // particle. The heads may stay: an empty ring can start anywhere.
  std::fill(mTrailCount.begin(), mTrailCount.end(), 0);
  FitTrails();
}

// New slots start with empty trails; the ring buffers grow with the particles only.
void ParticleSystem::FitTrails() {
  const std::size_t n = mParticles.size();
  mTrailHead.resize(n, 0);
  mTrailCount.resize(n, 0);
  mTrailPoints.resize(n * kTrailCapacity);
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that a NaN step is turned away too.
  if (!(dt > 0)) return;
  const bool trails = mTrails.enabled;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < mParticles.size(); ++i) {
    Particle p = mParticles[i];
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0) continue;
    int head = mTrailHead[i], count = mTrailCount[i];
    Vector3* ring = &mTrailPoints[i * kTrailCapacity];
    if (trails) {
      // The point it leaves goes in; a full ring drops its oldest.
      ring[(head + count) % kTrailCapacity] = p.position;
      if (count < kTrailCapacity) {
        ++count;
      } else {
        // In a full ring of 8 with head 3, the write went to (3 + 8) % 8 = 3, over the oldest
        // point, so the oldest is now at 4.
        head = (head + 1) % kTrailCapacity;
      }
    }
    p.position += p.velocity * dt;
    // The living move down over the dead, with their trails.
    mParticles[kept] = p;
    // kept never passes i, so this overwrites only slots already read. The whole ring moves,
    // unrotated, which keeps head valid.
    if (kept != i) std::copy_n(ring, kTrailCapacity, &mTrailPoints[kept * kTrailCapacity]);
    mTrailHead[kept] = head;
    mTrailCount[kept] = count;
    ++kept;
  }
  mParticles.resize(kept);
  FitTrails();
}

int ParticleSystem::GetTrail(int index, std::span<Vector3> out) const {
  if (index < 0 || index >= particleCount()) return 0;
  const auto i = static_cast<std::size_t>(index);
  // A short span gets the oldest points; the newest are left out.
  const int n = std::min(mTrailCount[i], static_cast<int>(out.size()));
  const Vector3* ring = &mTrailPoints[i * kTrailCapacity];
  for (int k = 0; k < n; ++k) out[static_cast<std::size_t>(k)] = ring[(mTrailHead[i] + k) % kTrailCapacity];
  return n;
}

std::shared_ptr<Component> ParticleSystem::Clone() const {
  auto c = std::make_shared<ParticleSystem>();
  c->mPlayOnAwake = mPlayOnAwake;
  c->mPlaying = mPlaying;
  c->mEmitting = mEmitting;
  c->mPaused = mPaused;
  c->mMain = mMain;
  c->mTrails = mTrails;
  c->mSheet = mSheet;
  c->mParticles = mParticles;
  c->mTrailPoints = mTrailPoints;
  c->mTrailHead = mTrailHead;
  c->mTrailCount = mTrailCount;
  return c;
}

}  // namespace engine
