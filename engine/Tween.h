#pragma once
// The smallest tween registry: a tween calls its update with its progress (0..1) over a duration
// of game (or real) time and its completion at the end. Killing stops it, completing it first
// when asked; finished tweens go back to a pool that Clear empties.

#include <cstdint>
#include <functional>

namespace engine {

struct TweenHandle {
  std::uint64_t id = 0;
  bool IsActive() const;
  // Stops the tween; with complete it first jumps to the end (update(1), then completion).
  void Kill(bool complete = false) const;
};

class Tweens {
 public:
  static TweenHandle To(float duration, std::function<void(float)> onUpdate,
                        std::function<void()> onComplete = {}, bool ignoreTimeScale = false);
  // Kills every running tween; returns how many.
  static int KillAll(bool complete = false);
  // Kills every tween without completing it and empties the pool.
  static void Clear();
  static int PlayingCount();
  static int PooledCount();

 private:
  friend class World;
  friend struct TweenHandle;
  static void Step(double deltaTime, double unscaledDeltaTime);
  static void Reset();
};

}  // namespace engine
