#pragma once
// A particle system as far as the client drives it: playing, emitting and its live particle
// count. No particles move here; Emit stands for what the emitter would have made.

#include <memory>

#include "engine/Component.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem : public Component {
 public:
  bool isPlaying() const { return mPlaying; }
  bool isEmitting() const { return mEmitting; }
  bool isStopped() const { return !mPlaying && mParticleCount == 0; }
  bool isPaused() const { return mPaused; }
  int particleCount() const { return mParticleCount; }
  bool playOnAwake() const { return mPlayOnAwake; }
  void set_playOnAwake(bool p) { mPlayOnAwake = p; }

  // withChildren: also every particle system below this one's object (its sub-systems).
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Adds live particles (what emission would have made).
  void Emit(int count);

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f);

  bool mPlaying = false;
  bool mEmitting = false;
  bool mPaused = false;
  bool mPlayOnAwake = true;
  int mParticleCount = 0;
};

}  // namespace engine
