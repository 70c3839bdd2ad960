#pragma once
// A particle system as far as the client drives and draws it: playing, emitting, and its live
// particles (position, velocity, size, colour, lifetime) with the modules the drawing reads
// (main: simulation space, scaling mode, start values; trails; texture-sheet animation).
//
// Nothing emits or moves on its own: Emit stands for what the emitter would have made, and
// Simulate advances the particles by a time step (moving them by their velocity, ageing them,
// dropping the dead ones and, with the trail module on, recording the positions they leave).
// A particle's trail keeps its last kTrailCapacity positions, in a ring per particle slot, so
// simulating allocates nothing once the particles exist.

#include <memory>
#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Sprite.h"
#include "engine/Vector.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemSimulationSpace { Local = 0, World = 1, Custom = 2 };
// Hierarchy: the whole world scale applies to the particles; Local: only the object's own
// scale; Shape: only the emitter's shape is scaled, the particles keep their size.
enum class ParticleSystemScalingMode { Hierarchy = 0, Local = 1, Shape = 2 };
enum class ParticleSystemAnimationMode { Grid = 0, Sprites = 1 };

struct Particle {
  // In the simulation space: the system's local space, or the world.
  Vector3 position;
  Vector3 velocity;
  float startSize = 1.0f;
  Color startColor = Color::white();
  float startLifetime = 5.0f;
  float remainingLifetime = 5.0f;
  // 0 at birth, towards 1 at the end of its life.
  float NormalizedAge() const;
};

struct ParticleMainModule {
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;
  float startSize = 1.0f;
  Color startColor = Color::white();
  float startLifetime = 5.0f;
  // Emit and SetParticles keep at most this many particles.
  int maxParticles = 1000;
};

struct ParticleTrailModule {
  bool enabled = false;
  // The trail's width as a share of its particle's size.
  float widthOverTrail = 1.0f;
};

// Frames over each particle's lifetime, once: the tiles of a grid over the texture (left to
// right, top row first), or a list of sprites.
struct ParticleTextureSheetAnimationModule {
  bool enabled = false;
  ParticleSystemAnimationMode mode = ParticleSystemAnimationMode::Grid;
  int numTilesX = 1;
  int numTilesY = 1;
  std::vector<std::shared_ptr<Sprite>> sprites;

  int spriteCount() const { return static_cast<int>(sprites.size()); }
  // Null when out of range.
  Sprite* GetSprite(int index) const;
  void AddSprite(std::shared_ptr<Sprite> sprite) { sprites.push_back(std::move(sprite)); }
};

class ParticleSystem : public Component {
 public:
  static constexpr int kTrailCapacity = 8;

  bool isPlaying() const { return mPlaying; }
  bool isEmitting() const { return mEmitting; }
  bool isStopped() const { return !mPlaying && mParticles.empty(); }
  bool isPaused() const { return mPaused; }
  int particleCount() const { return static_cast<int>(mParticles.size()); }
  bool playOnAwake() const { return mPlayOnAwake; }
  void set_playOnAwake(bool p) { mPlayOnAwake = p; }

  ParticleMainModule& main() { return mMain; }
  const ParticleMainModule& main() const { return mMain; }
  ParticleTrailModule& trails() { return mTrails; }
  const ParticleTrailModule& trails() const { return mTrails; }
  ParticleTextureSheetAnimationModule& textureSheetAnimation() { return mSheet; }
  const ParticleTextureSheetAnimationModule& textureSheetAnimation() const { return mSheet; }

  // withChildren: also every particle system below this one's object (its sub-systems).
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Adds particles at the origin with the main module's start values, up to maxParticles.
  void Emit(int count);

  const std::vector<Particle>& particles() const { return mParticles; }
  // Replaces the live particles (the first maxParticles of them); their trails start empty.
  void SetParticles(std::span<const Particle> particles);
  // Advances every particle by dt seconds (see above); a step of 0 or less changes nothing.
  void Simulate(float dt);
  // The positions particle `index` left behind, oldest first, into `out` (up to its size); the
  // count written. Its current position is not among them.
  int GetTrail(int index, std::span<Vector3> out) const;

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f);
  void ClearParticles();
  void FitTrails();

  bool mPlaying = false;
  bool mEmitting = false;
  bool mPaused = false;
  bool mPlayOnAwake = true;
  ParticleMainModule mMain;
  ParticleTrailModule mTrails;
  ParticleTextureSheetAnimationModule mSheet;
  std::vector<Particle> mParticles;
  // Per particle slot: kTrailCapacity points, the index of the oldest and the count.
  std::vector<Vector3> mTrailPoints;
  std::vector<int> mTrailHead, mTrailCount;
};

}  // namespace engine
